// CSatelliteScanMenuDlg: the "Satellite Scan Menu" (template 144) a panel's
// Scan button opens: the stored transponders of the section's satellite with
// check boxes, their editor, and the scan of the ticked ones with the
// section's LNB and switch values.
#pragma once

#include <memory>

#include "mfc/controls.h"
#include "mfc/dialog.h"
#include "satellite/SatelliteDatabase.h"
#include "satellite/SatellitePanel.h"
#include "scan/SignalBars.h"

class CDiseqc12Panel;

constexpr int kMenuListId = 1130;
constexpr int kMenuSelectAllId = 1138;
constexpr int kMenuSelectHorizontalId = 1137;
constexpr int kMenuSelectVerticalId = 1132;
constexpr int kMenuUnselectAllId = 1133;
constexpr int kMenuEditId = 1135;
constexpr int kMenuAddId = 1136;
constexpr int kMenuStartScanId = 1054;
constexpr int kMenuResultColumn = 3;

class CSatelliteScanMenuDlg : public CDialog {
 public:
  static constexpr UINT IDD = 144;
  explicit CSatelliteScanMenuDlg(CWnd* parent = nullptr);
  ~CSatelliteScanMenuDlg() override;  // the request of the last scan, the transponder list

  // Exactly one owner is set before DoModal.
  void SetOwnerPanel(CSingleLnbPanel* panel);
  void SetOwnerPanel(CToneSwitchPanel* panel);
  void SetOwnerPanel(CSimpleDiseqcPanel* panel);
  void SetOwnerPanel(CDiseqc10Panel* panel);
  void SetOwnerPanel(CDiseqc12Panel* panel);

  CString GetPosition() const { return m_strPosition; }  // four characters
  CListCtrl& GetList() { return m_list; }
  int m_nEditMode = 0;  // 1 add, 2 edit (the editor reads it)

  // Clamped to 0 .. 100; may come from the frame's status-monitor thread.
  void ShowSignal(int strength, int quality);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnStartScan();
  afx_msg void OnEdit();
  afx_msg void OnAdd();
  afx_msg void OnSelectAll();
  afx_msg void OnUnselectAll();
  afx_msg void OnSelectHorizontal();
  afx_msg void OnSelectVertical();
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnPageScanItem(WPARAM index, LPARAM);
  afx_msg LRESULT OnPageScanFound(WPARAM found, LPARAM count);
  afx_msg LRESULT OnPageScanEnd(WPARAM, LPARAM);
  afx_msg void OnPaint();
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // The request of a Start Scan (a test stands in for the scan).
  virtual CSatelliteDatabase* NewScanRequest() { return new CSatelliteDatabase; }

 private:
  CSatellitePanel* Owner() const;
  void RefillList();
  SatelliteScanParams OwnerScanParams() const;  // the owner section's switch and LNB values
  void TickRows(int polarization);              // -1 every row, else the rows of that polarization
  int TickedRow(int number) const;              // the row of the 1-based ticked row number; -1 none
  void RunEditor(int mode);

  CMainFrame* m_frame = nullptr;
  std::unique_ptr<CSatelliteDatabase> m_request;  // the last Start Scan's; the frame's slot points to it while it runs
  CSingleLnbPanel* m_pSingle = nullptr;
  CToneSwitchPanel* m_pTone = nullptr;
  CSimpleDiseqcPanel* m_pSimple = nullptr;
  CDiseqc10Panel* m_pDiseqc10 = nullptr;
  CDiseqc12Panel* m_pDiseqc12 = nullptr;
  TransponderEntry* m_pTransponders = nullptr;  // one per row, in row order
  CListCtrl m_list;
  CSignalBars m_bars;
  CString m_strPosition, m_strName;
  LnbSectionValues m_section;  // the owner section's values, taken when the list is filled
  bool m_bScanning = false;    // Start Scan runs: the menu is disabled until the scan's dialogs close
};
