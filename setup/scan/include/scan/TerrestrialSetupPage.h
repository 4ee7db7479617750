// CPageTerrestrialSetup: the "Terrestrial Setup" page (template 147) of the
// Channel Scan sheet: band, country-list and all-channel scans of the
// terrestrial receivers, their options and the signal bars.
#pragma once

#include <vector>

#include "mfc/controls.h"
#include "mfc/propsheet.h"
#include "scan/CountryTable.h"
#include "scan/SignalBars.h"

class CMainFrame;
struct ScanItem;

constexpr UINT kTerrestrialSetupPageId = 147;

// The controls of template 147 the page works with.
constexpr int kTerByFrequencyId = 1357;  // the radio group: scan modes 0, 1, 2
constexpr int kTerByCountryId = 1087;
constexpr int kTerAllChannelsId = 1084;
constexpr int kTerStartFrequencyId = 1047;  // kHz
constexpr int kTerEndFrequencyId = 1050;
constexpr int kTerBandwidthId = 1255;
constexpr int kTerIqId = 1066;   // hidden
constexpr int kTerFftId = 1069;  // hidden
constexpr int kTerStepId = 1072; // hidden
constexpr int kTerCountryNameId = 1969;  // "<name>  <code>", sorted
constexpr int kTerCountryCodeId = 1262;  // "<code>  <name>", by code
constexpr int kTerChannelListId = 1272;
constexpr int kTerSelectAllId = 1655;
constexpr int kTerUnselectAllId = 1656;
constexpr int kTerOffCentreId = 2127;
constexpr int kTerLcnId = 2129;
constexpr int kTerDeviceLabelId = 2277;
constexpr int kTerDeviceId = 2305;  // item data: the device index
constexpr int kTerInputLabelId = 2278;
constexpr int kTerInputId = 2306;   // item data: the tuner input
constexpr int kTerStrengthBarId = 1031;  // hidden placeholders of the two bars
constexpr int kTerQualityBarId = 1032;
constexpr int kTerStrengthTextId = 1340;
constexpr int kTerQualityTextId = 1341;
constexpr int kTerStartScanId = 1054;
constexpr int kTerResultColumn = 4;  // the channel list's scan result

class CPageTerrestrialSetup : public CPropertyPage {
  DECLARE_DYNCREATE(CPageTerrestrialSetup)
 public:
  CPageTerrestrialSetup();
  ~CPageTerrestrialSetup() override;

  // The frame's signal values, percentages, on the user-interface thread.
  void ShowSignal(int strength, int quality);

  static constexpr DWORD kTerrestrialTypes = 0x8 | 0x10 | 0x20 | 0x40;
  static constexpr UINT kLowestFrequency = 40000;   // kHz
  static constexpr UINT kHighestFrequency = 860000;

  // What the controls exchange.
  int m_nScanMode = 0;  // 0 by frequency, 1 the checked rows of the country's table, 2 all its rows
  UINT m_uStartFrequency = kLowestFrequency;
  UINT m_uEndFrequency = kHighestFrequency;
  int m_nBandwidthIndex = 0;
  int m_nFftIndex = 0;
  int m_nIqIndex = 0;
  int m_nStepIndex = 0;
  int m_nCountryIndex = -1;      // of the name combo
  int m_nCountryCodeIndex = -1;  // of the code combo
  int m_nOffCentre = 0;
  int m_nLcn = 0;
  BOOL m_bAtsc = FALSE;          // the chosen country's digital table is an ATSC one
  CString m_strCountryCode;      // the chosen country's code, as its entries show it
  CSignalBars m_bars;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnByFrequency();
  afx_msg void OnByCountry();
  afx_msg void OnAllChannels();
  afx_msg void OnCountryByCode();
  afx_msg void OnCountryByName();
  afx_msg void OnChanged();
  afx_msg void OnStartScan();
  afx_msg void OnSelectAll();
  afx_msg void OnUnselectAll();
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnOffCentre();
  afx_msg void OnLcn();
  afx_msg void OnDeviceChosen();
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSetupChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnSyncScanSettings(WPARAM code, LPARAM detail);
  afx_msg LRESULT OnPageScanItem(WPARAM index, LPARAM);
  afx_msg LRESULT OnPageScanFound(WPARAM found, LPARAM count);
  afx_msg LRESULT OnPageScanEnd(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // The layout of a scan mode, 1 by frequency, 2 country list, 3 all channels.
  void ApplyScanMode(int mode);
  void ReloadFromSettings();
  void FillCountryCombos();
  void InsertColumns();
  // The chosen name entry's country: its code remembered, the code combo in step,
  // "AnaRecCountryIndex" stored; null when nothing is chosen or it is not in the list.
  CountryRecord* TakeChosenCountry();
  // The country's digital table into the list, every row checked (nothing without a table).
  void FillChannelList(CountryRecord* country);
  void TakeCountryDefaults(CountryRecord* country);  // its LCN and off-centre defaults
  void PassOptionsToFrame();
  void FillReceivers();
  void FillTunerInputs();  // the chosen receiver's inputs (none on this system's receivers)
  int ChosenDevice() const;  // the device index of the chosen receiver, else the first; -1 none
  CString ComboText(int id);  // a combo's text as it shows
  void StoreSettings();      // the "DTT" values
  void AssignReceiver();
  // The items of a list scan, in row order (mode 1 the checked rows); the rows kept in m_scanRows.
  ScanItem* BuildScanItems(int mode);
  int RowOfScanItem(int index) const;  // 1-based item of the running scan; -1 none
  void SendToEasySetupPages(UINT message, WPARAM wParam, LPARAM lParam);
  void SendToTvVideoPage(UINT message, WPARAM wParam, LPARAM lParam);
  CComboBox* Combo(int id);  // the combo object of a combo box id, null for other ids

  CMainFrame* m_frame = nullptr;
  CCountryTable m_countryTable;  // its country and table lists live as long as the page's window
  CountryRecord* m_pCountries = nullptr;
  CListCtrl m_channelList;       // item data: the row's AnalogChannelNode
  CComboBox m_bandwidths, m_inversions, m_fftModes, m_steps;
  CComboBox m_countryNames, m_countryCodes;
  CComboBox m_receivers;         // item data: the device index
  CComboBox m_inputs;            // item data: the tuner input
  std::vector<int> m_scanRows;   // the row of each item of the running list scan
  int m_nMarkedRow = -1;         // the row "scanning..." is written into
};
