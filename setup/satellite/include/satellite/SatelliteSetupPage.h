// CPageSatelliteSetup: the "Satellite Setup" page (template 138) of the
// Channel Scan sheet. Five radio buttons choose how the receiver reaches its
// LNBs; the page shows that mode's panel in its "Satellite Position" frame,
// hands the signal to the panels and copies their settings into the frame.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "mfc/controls.h"
#include "mfc/propsheet.h"

class CMainFrame;
class CSatellitePanel;

constexpr UINT kSatelliteSetupPageId = 138;
constexpr int kSatModeNoneId = 1022;  // the radio group: modes 0 .. 4
constexpr int kSatPositionFrameId = 1027;
constexpr int kSatDeviceLabelId = 2275;
constexpr int kSatDeviceId = 2296;
constexpr int kSatInputLabelId = 2276;
constexpr int kSatInputId = 2297;

class CPageSatelliteSetup : public CPropertyPage {
  DECLARE_DYNCREATE(CPageSatelliteSetup)
 public:
  CPageSatelliteSetup();
  ~CPageSatelliteSetup() override;

  void ShowPanel(int mode);  // the panel of the mode shown, the others hidden
  // To every panel with a window. From another thread the values are posted
  // to the page and shown from its own thread.
  void ShowSignal(int strength, int quality);
  void CollectPanels();  // the panels' settings into the frame, without the receivers
  CSatellitePanel* GetPanel(int mode) const;  // null before OnInitDialog

  int m_nMode = -1;
  BOOL m_bModified = FALSE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnMode(UINT id);
  afx_msg void OnDeviceChange();
  afx_msg void OnInputChange();
  afx_msg LRESULT OnSetupChanged(WPARAM, LPARAM scan);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  afx_msg LRESULT OnSignalPosted(WPARAM strength, LPARAM quality);
  void CreatePanels();
  void DestroyPanels();
  void FillDevices();
  void FillInputs();  // of the chosen receiver; no receiver reports inputs
  void MarkModified();
  void UpdatePanels();
  void CopyToFrame(bool devices);

  CMainFrame* m_frame = nullptr;
  struct PanelEntry {
    int number;  // 1-based; belongs to mode number - 1
    std::unique_ptr<CSatellitePanel> panel;
  };
  std::vector<PanelEntry> m_panels;
  CRect m_panelRect;
  CComboBox m_devices, m_inputs;
  std::atomic<HWND> m_hPage{nullptr};  // the page's window while it lives, for other threads
};
