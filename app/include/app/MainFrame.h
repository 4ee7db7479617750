// CMainFrame: the main window. For now it registers its class, carries the
// settings and lists it inherits, and saves its settings when it closes; the
// players, timers and commands come in with the frame's own files.
#pragma once

#include "app/MainFrameLists.h"
#include "mfc/frame.h"

class CMainFrame : public CFrameWnd, public CMainFrameLists {
 public:
  CMainFrame() = default;
  ~CMainFrame() override = default;

  // Registers the window class "SarnoviteClass" that other processes find; FALSE when it cannot.
  static BOOL RegisterWindowClass();
  // The text of a command: language key "<id>", else the string resource id; "" when neither has it.
  CString GetCommandText(UINT id) const;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;  // the frame is of class "SarnoviteClass"
  void PostNcDestroy() override;  // stops being the main window, then deletes the frame

  void BuildSetupSheet();  // runs the Configuration sheet modally
  void OnChannelScan();    // runs the Channel Scan sheet modally
  void OpenChannelScan();  // the first run's way into the Channel Scan sheet

  DWORD m_dwDeviceTypeWord = 0;  // OR of the receivers' type bits; set once devices are opened

 protected:
  FrameWindowState QueryWindowState() const override;  // the frame's own placement
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};
