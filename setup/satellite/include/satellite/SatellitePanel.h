// The switch panels of the satellite page: one child dialog per way the
// receiver reaches its LNBs. Every panel is made of sections, one per LNB
// (switch port, positioner slot), each with its satellite, LNB type, two
// oscillator frequencies, power item and Scan button; beside them the
// receiver chooser and the two signal bars.
//
// A panel keeps no settings of its own: it starts from the frame's, writes a
// few back itself, and the page copies the rest into the frame on a Scan and
// on OK (CopyToFrame).
#pragma once

#include <vector>

#include "mfc/controls.h"
#include "mfc/dialog.h"
#include "scan/SignalBars.h"

class CMainFrame;
class CSatelliteScanMenuDlg;
struct SatelliteLnbSetting;

// LnbType: the index of an item of every "LNB Type:" combo.
enum LnbType : int { kLnbNormal = 0, kLnbUniversal = 1, kLnbCircular = 2, kLnbLinear = 3, kLnbCustom = 4 };
struct LnbTypeEntry {
  const char* text;
  int lnb1;  // MHz
  int lnb2;  // MHz, 0 for a single oscillator
};
constexpr LnbTypeEntry kLnbTypes[] = {
    {"Normal", 5150, 5750}, {"Universal", 9750, 10600}, {"Circular", 11250, 0}, {"Linear", 10750, 0}, {"Custom", 0, 0},
};
constexpr int kCustomLnb1 = 11300;  // a Custom LNB's start when nothing is stored
constexpr int kCustomLnb2 = 0;

// The controls of one section.
struct LnbSectionIds {
  int satellite;  // combo: "<name>  (<position>)"
  int lnbType;    // combo: the LnbType items
  int lnb1;       // numeric edits, MHz
  int lnb2;
  int power;      // combo: "ON" / "OFF" (single LNB), "OFF" / "ON" hidden (the others)
  int scan;       // button; 0 for the positioner, whose one Scan serves the chosen slot
};

// The receiver controls of a panel.
struct PanelReceiverIds {
  int device, deviceLabel;
  int input, inputLabel;  // Signal Source, hidden
};

// What the controls of one section exchange.
struct LnbSection {
  int satellite = -1;  // selection of the satellite combo
  int lnbType = kLnbNormal;
  int lnb1 = 5150;
  int lnb2 = 5750;
  int power = 0;  // selection of the power combo
  BOOL custom = FALSE;  // the type is Custom: LNB 1 / LNB 2 are the user's and are stored
};

// The values the scan menu takes from the section that opened it.
struct LnbSectionValues {
  CString satellite;  // the satellite entry's text
  int lnb1 = 0;
  int lnb2 = 0;
  int power = 0;  // power combo selection
  int lnbType = 0;
};

constexpr int kPanelStrengthBarId = 1031;  // hidden placeholders of the bars
constexpr int kPanelQualityBarId = 1032;
constexpr int kPanelStrengthTextId = 1033;  // "%d%%"
constexpr int kPanelQualityTextId = 1034;

// The device types of the satellite receivers.
constexpr DWORD kSatelliteReceiverTypes = 0x1 | 0x2 | 0x100;

class CSatellitePanel : public CDialog {
 public:
  // number: the panel's place on the page, 0 .. 4, also its "Sat<number> Device" setting.
  CSatellitePanel(UINT templateId, int number, CWnd* page, std::vector<LnbSectionIds> sections,
                  PanelReceiverIds receiver);
  ~CSatellitePanel() override;

  BOOL CreatePanel();  // a child of the page, from the panel's template, hidden
  int GetNumber() const { return m_nNumber; }

  // The frame's strength and quality, 0 .. 100 after clamping; also to the open scan menu.
  virtual void ShowSignal(int strength, int quality);

  // The section whose Scan was pressed last, 1-based; 0 before any (the
  // positioner: its chosen slot, 0 .. 4).
  virtual int GetScanSection() const { return m_nScanSection; }
  // The values of a section for the scan menu (section as GetScanSection counts).
  virtual LnbSectionValues GetSectionValues(int section) const;
  int GetSectionCount() const { return static_cast<int>(m_sectionIds.size()); }
  const LnbSection& GetSection(int index) const { return m_sections[index]; }  // 0-based
  int GetDeviceSelection() const;  // of the device combo; -1 none

  // The page's copy into the frame: every section's satellite and LNB-type
  // texts, power index and, when Custom, its two frequencies; not the device.
  virtual void CopyToFrame(CMainFrame* frame);

 protected:
  // The frame's setting of a section (0-based), where its values come from and go.
  virtual SatelliteLnbSetting& SectionSetting(CMainFrame* frame, int index) = 0;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // The section controls' notifications that the panel's own map leaves (every
  // family member alike: LNB types, satellites, power, edits, Scan, receivers).
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A panel has no OK or Cancel: Enter and Esc go to the sheet it sits in.
  void OnOK() override;
  void OnCancel() override;

  // Steps of the family's initialisation and handlers, for the positioner too.
  void FillSatelliteCombos();
  void SelectStoredSections();       // satellites, LNB types, frequencies and Custom flags from the frame
  void FillReceivers();              // the satellite receivers, "Sat<number> Device" chosen
  void FillInputs();                 // Signal Source of the chosen receiver
  void LnbTypeChanged(int index);    // a section's LNB type combo changed
  void NotifyPageChanged(LPARAM scan = 0);  // WM_SETUP_CHANGED to the page
  void AssignScanDevice();
  int ScanDevice() const;            // the device index of the chosen satellite receiver; -1 none
  void RunScanMenu();                // modal, this panel the owner
  void Scan(int section);            // a section's Scan button (0-based)
  void PowerChanged(int section);    // a section's power combo changed (0-based)

  afx_msg void OnPaint();
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnDestroy();
  afx_msg void OnReceiverChange();
  afx_msg void OnChanged();
  DECLARE_MESSAGE_MAP()

  CMainFrame* m_frame = nullptr;
  int m_nNumber;
  CWnd* m_page;
  std::vector<LnbSectionIds> m_sectionIds;
  PanelReceiverIds m_receiverIds;
  std::vector<LnbSection> m_sections;
  int m_nReceiver = -1;      // device combo selection
  int m_nInput = -1;         // Signal Source selection
  int m_nScanSection = 0;
  std::vector<int> m_satelliteDevices;  // device index of each device combo entry
  CSignalBars m_bars;
  CSatelliteScanMenuDlg* m_pScanMenu = nullptr;  // while it runs
  bool m_bStoredPower = false;  // the power item comes from and goes to the frame ("ON", "OFF"); else "OFF", "ON" at "ON"

 private:
  bool SectionCommand(int id, int code);
  void ApplyLnbType(int section);  // the section's frequencies and edits for its LNB type
  CString ComboText(int id) const;  // the chosen entry's text; "" for none
  void AddInput(int number);        // "LNB-in #<number>" unless listed

  CComboBox m_devices;  // item data: the device index
  CComboBox m_inputs;   // item data: the tuner input
};

// "None": one LNB (template 187).
class CSingleLnbPanel : public CSatellitePanel {
 public:
  static constexpr UINT IDD = 187;
  explicit CSingleLnbPanel(CWnd* page = nullptr);

 protected:
  SatelliteLnbSetting& SectionSetting(CMainFrame* frame, int index) override;
  afx_msg void OnLnbPowerChange();
  DECLARE_MESSAGE_MAP()
};

// "22KHz": two LNBs chosen by the 22 kHz tone (template 139); section 1 "22KHz Tone", 2 "0KHz".
class CToneSwitchPanel : public CSatellitePanel {
 public:
  static constexpr UINT IDD = 139;
  explicit CToneSwitchPanel(CWnd* page = nullptr);

 protected:
  SatelliteLnbSetting& SectionSetting(CMainFrame* frame, int index) override;
  DECLARE_MESSAGE_MAP()
};

// "Simple DiSEqC": two LNBs chosen by tone burst A / B (template 140).
class CSimpleDiseqcPanel : public CSatellitePanel {
 public:
  static constexpr UINT IDD = 140;
  explicit CSimpleDiseqcPanel(CWnd* page = nullptr);

 protected:
  SatelliteLnbSetting& SectionSetting(CMainFrame* frame, int index) override;
  DECLARE_MESSAGE_MAP()
};

// "DiSEqC1.0": four LNBs on switch ports A to D (template 142).
class CDiseqc10Panel : public CSatellitePanel {
 public:
  static constexpr UINT IDD = 142;
  explicit CDiseqc10Panel(CWnd* page = nullptr);

 protected:
  SatelliteLnbSetting& SectionSetting(CMainFrame* frame, int index) override;
  BOOL OnInitDialog() override;  // also its 1000 ms signal timer
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
