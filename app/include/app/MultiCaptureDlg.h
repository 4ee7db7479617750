// The progress dialog of a picture series (template 196): a bar and two lines
// the frame's series timer fills; Cancel ends the series.
#pragma once

#include "mfc/controls.h"
#include "mfc/dialog.h"

class CMainFrame;

class CMultiCaptureDlg : public CDialog {
 public:
  static constexpr UINT IDD = 196;
  static constexpr int kProgressId = 1722, kIntervalTextId = 1723, kFileTextId = 1724;
  explicit CMultiCaptureDlg(CWnd* parent) : CDialog(IDD, parent) {}

  CProgressCtrl m_progress;
  CString m_intervalText;  // "Capture for every %d seconds."
  CString m_fileText;      // the names of the first and the last picture

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;  // TRUE when it has a frame to report to
  void OnCancel() override;      // the frame's series ends; the frame deletes the dialog

 private:
  CMainFrame* m_mainFrame = nullptr;
};
