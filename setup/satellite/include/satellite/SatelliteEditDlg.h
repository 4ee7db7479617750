// CSatelliteEditDlg: "Satellite Edit" / "Satellite Add" (template 153), one
// transponder of the scan menu's satellite, written to the database at once.
#pragma once

#include "mfc/dialog.h"
#include "satellite/SatelliteDatabase.h"

class CSatelliteScanMenuDlg;

constexpr int kEditFrequencyId = 1139;     // MHz, digits only
constexpr int kEditSymbolRateId = 1140;    // ksps, digits only
constexpr int kEditPolarizationId = 1354;  // "V", "H"
constexpr int kEditModulationId = 2179;    // the modulation items
constexpr int kEditDeleteId = 1028;        // hidden when adding

class CSatelliteEditDlg : public CDialog {
 public:
  static constexpr UINT IDD = 153;
  explicit CSatelliteEditDlg(CWnd* parent = nullptr);
  void SetOwner(CSatelliteScanMenuDlg* menu) { m_pOwner = menu; }

  UINT m_uFrequency = 0;     // MHz
  UINT m_uSymbolRate = 0;    // ksps
  int m_nPolarization = 1;   // 0 "V", 1 "H"
  int m_nModulation = -1;    // index of the modulation items
  TransponderValues m_old;   // the row being edited

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  CSatelliteScanMenuDlg* m_pOwner = nullptr;
};
