// The terrestrial page: its controls and settings, the countries and their
// channel tables, the options and the receiver choice. The scan, the row marks
// and the signal bars are in TerrestrialSetupPageScan.cpp.
#include "scan/TerrestrialSetupPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/AppFrame.h"
#include "app/AppGlobals.h"
#include "app/DialogTexts.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "mfc/ddx.h"
#include "scan/ReceiverChoice.h"
#include "scan/ScanMessages.h"
#include "scan/SetupMessages.h"

namespace {

// In these four tables the position is the combo index: FillCombo adds the entries in this order,
// and ReloadFromSettings turns a stored text into an index by looking it up here. The first entry
// is also the fallback for an unknown text, so reordering changes the default.
constexpr const char* kBandwidths[] = {"Auto", "6", "7", "8"};
constexpr const char* kInversions[] = {"Auto", "Normal", "Swapped"};
constexpr const char* kFftModes[] = {"Auto", "2", "8"};
constexpr const char* kSteps[] = {"1000", "500", "250", "125"};

// What each layout shows (S) and hides (H); the ids the layouts name stay as they are otherwise.
constexpr int kFrequencyControls[] = {kTerBandwidthId, kTerStartFrequencyId, kTerEndFrequencyId, 1279, 1278, 1285,
                                      1291, 1273, 1274};
constexpr int kCountryControls[] = {kTerChannelListId, kTerCountryCodeId, kTerCountryNameId, 1325, 1327,
                                    kTerOffCentreId, kTerLcnId, kTerSelectAllId, kTerUnselectAllId};
// This list and the next split kFrequencyControls between them: four of its nine ids stay visible
// and five are hidden. An id added there needs a place in one of these two as well.
constexpr int kAllChannelsShown[] = {kTerBandwidthId, 1285, 1291, 1274};
constexpr int kAllChannelsHidden[] = {kTerStartFrequencyId, kTerEndFrequencyId, 1279, 1278, 1273};
constexpr int kNeverShown[] = {1249};


template <size_t N>
void FillCombo(CComboBox& combo, const char* const (&entries)[N]) {
  combo.ResetContent();
  for (const char* entry : entries) combo.AddString(entry);
}

// The entry equal to the stored text, else the first.
template <size_t N>
int IndexOfText(const char* const (&entries)[N], const CString& text) {
  for (size_t i = 0; i < N; ++i)
    if (text == entries[i]) return static_cast<int>(i);
  return 0;
}

// "<name>  <code>" into its name and code: the code follows the last blank.
void SplitNameEntry(const CString& entry, CString* name, CString* code) {
  // Trailing blanks go first, or the last blank would stand at the end and the code would come out
  // empty. "USA  1" has its last blank at index 4, which gives the code "1" and the name "USA "
  // before the trim. Splitting at the last blank lets a name contain blanks; an entry without one
  // is all name.
  CString text = entry;
  text.TrimRight();
  const int blank = text.ReverseFind(' ');
  *code = blank < 0 ? CString() : text.Mid(blank + 1);
  *name = blank < 0 ? text : text.Left(blank);
  name->Trim();
}

// The two blanks between name and code are part of the format: OnCountryByCode builds the same
// text to find the entry with an exact search.
CString NameEntry(const CountryRecord& c) {
  CString entry;
  entry.Format("%s  %d", c.name, c.code);
  return entry;
}

// TakeChosenCountry rebuilds this text, again with two blanks, to select the matching entry, so
// both must change together.
CString CodeEntry(const CountryRecord& c) {
  CString entry;
  entry.Format("%d  %s", c.code, c.name);
  return entry;
}

}  // namespace

IMPLEMENT_DYNCREATE(CPageTerrestrialSetup, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageTerrestrialSetup, CPropertyPage)
  ON_BN_CLICKED(kTerByFrequencyId, &CPageTerrestrialSetup::OnByFrequency)
  ON_BN_CLICKED(kTerByCountryId, &CPageTerrestrialSetup::OnByCountry)
  ON_BN_CLICKED(kTerAllChannelsId, &CPageTerrestrialSetup::OnAllChannels)
  ON_CBN_SELCHANGE(kTerCountryCodeId, &CPageTerrestrialSetup::OnCountryByCode)
  ON_CBN_SELCHANGE(kTerCountryNameId, &CPageTerrestrialSetup::OnCountryByName)
  ON_EN_CHANGE(kTerStartFrequencyId, &CPageTerrestrialSetup::OnChanged)
  ON_EN_CHANGE(kTerEndFrequencyId, &CPageTerrestrialSetup::OnChanged)
  ON_CBN_SELCHANGE(kTerBandwidthId, &CPageTerrestrialSetup::OnChanged)
  ON_CBN_SELCHANGE(kTerIqId, &CPageTerrestrialSetup::OnChanged)
  ON_CBN_SELCHANGE(kTerFftId, &CPageTerrestrialSetup::OnChanged)
  ON_CBN_SELCHANGE(kTerStepId, &CPageTerrestrialSetup::OnChanged)
  ON_CBN_SELCHANGE(kTerInputId, &CPageTerrestrialSetup::OnChanged)
  ON_BN_CLICKED(kTerStartScanId, &CPageTerrestrialSetup::OnStartScan)
  ON_BN_CLICKED(kTerSelectAllId, &CPageTerrestrialSetup::OnSelectAll)
  ON_BN_CLICKED(kTerUnselectAllId, &CPageTerrestrialSetup::OnUnselectAll)
  ON_NOTIFY(NM_CLICK, kTerChannelListId, &CPageTerrestrialSetup::OnListClick)
  ON_BN_CLICKED(kTerOffCentreId, &CPageTerrestrialSetup::OnOffCentre)
  ON_BN_CLICKED(kTerLcnId, &CPageTerrestrialSetup::OnLcn)
  ON_CBN_SELCHANGE(kTerDeviceId, &CPageTerrestrialSetup::OnDeviceChosen)
  ON_WM_SHOWWINDOW()
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_SETUP_CHANGED, &CPageTerrestrialSetup::OnSetupChanged)
  ON_MESSAGE(WM_SYNC_SCAN_SETTINGS, &CPageTerrestrialSetup::OnSyncScanSettings)
  ON_MESSAGE(WM_PAGE_SCAN_ITEM, &CPageTerrestrialSetup::OnPageScanItem)
  ON_MESSAGE(WM_PAGE_SCAN_FOUND, &CPageTerrestrialSetup::OnPageScanFound)
  ON_MESSAGE(WM_PAGE_SCAN_END, &CPageTerrestrialSetup::OnPageScanEnd)
END_MESSAGE_MAP()

CPageTerrestrialSetup::CPageTerrestrialSetup() : CPropertyPage(kTerrestrialSetupPageId) {}

// After OnDestroy the bars are already gone and this does nothing; it covers a page that did not
// get that far.
CPageTerrestrialSetup::~CPageTerrestrialSetup() { m_bars.Destroy(); }

// Gives the member behind a combo's control id, or null for an id that is not listed.
// DoDataExchange dereferences the result unchecked, so an id in its loop must have a case here.
CComboBox* CPageTerrestrialSetup::Combo(int id) {
  switch (id) {
    case kTerBandwidthId: return &m_bandwidths;
    case kTerIqId: return &m_inversions;
    case kTerFftId: return &m_fftModes;
    case kTerStepId: return &m_steps;
    case kTerCountryNameId: return &m_countryNames;
    case kTerCountryCodeId: return &m_countryCodes;
    case kTerDeviceId: return &m_receivers;
    case kTerInputId: return &m_inputs;
    default: return nullptr;
  }
}

void CPageTerrestrialSetup::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, kTerChannelListId, m_channelList);
  for (int id : {kTerBandwidthId, kTerIqId, kTerFftId, kTerStepId, kTerCountryNameId, kTerCountryCodeId, kTerDeviceId,
                 kTerInputId})
    DDX_Control(pDX, id, *Combo(id));
  // The radio buttons give 0 for frequency, 1 for country and 2 for all channels, counted from the
  // first button of the group.
  DDX_Radio(pDX, kTerByFrequencyId, m_nScanMode);
  DDX_Text(pDX, kTerStartFrequencyId, m_uStartFrequency);
  // Each range check must directly follow the exchange of its own field, as it reports on the
  // control handled last. A refused value ends the exchange there and makes UpdateData return
  // FALSE, so the fields further down keep their old values.
  DDV_MinMaxUInt(pDX, m_uStartFrequency, kLowestFrequency, kHighestFrequency);
  DDX_Text(pDX, kTerEndFrequencyId, m_uEndFrequency);
  DDV_MinMaxUInt(pDX, m_uEndFrequency, kLowestFrequency, kHighestFrequency);
  DDX_CBIndex(pDX, kTerBandwidthId, m_nBandwidthIndex);
  DDX_CBIndex(pDX, kTerFftId, m_nFftIndex);
  DDX_CBIndex(pDX, kTerIqId, m_nIqIndex);
  DDX_CBIndex(pDX, kTerStepId, m_nStepIndex);
  DDX_CBIndex(pDX, kTerCountryNameId, m_nCountryIndex);
  DDX_CBIndex(pDX, kTerCountryCodeId, m_nCountryCodeIndex);
  DDX_Check(pDX, kTerOffCentreId, m_nOffCentre);
  DDX_Check(pDX, kTerLcnId, m_nLcn);
}

// Builds the page in an order that matters: the fixed combos are filled before the settings select
// entries in them, the countries and columns are ready before a country is taken, and the options
// are settled before they go to the frame and the controls.
BOOL CPageTerrestrialSetup::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_frame = AppMainFrame();
  if (!m_frame) return FALSE;
  // No scan can be started from here while a device is in state 4 or a disc is being recorded.
  CDeviceManager* devices = m_frame->GetDeviceManager();
  if ((devices && devices->FindDeviceInState(4)) || m_frame->m_bDiscRecording)
    GetDlgItem(kTerStartScanId)->EnableWindow(FALSE);
  ApplyDialogTexts(this, "Dialog14");

  FillCombo(m_bandwidths, kBandwidths);
  FillCombo(m_inversions, kInversions);
  FillCombo(m_fftModes, kFftModes);
  FillCombo(m_steps, kSteps);
  // A stored type outside 0 to 2 is pulled to the nearest end, so there is a radio button for it:
  // 7 becomes 2.
  m_nScanMode = std::clamp(m_frame->m_nTerScanType, 0, 2);

  const CString file = m_frame->GetInstallPath() + "\\KXDB_NEW.txt";
  // The records belong to m_countryTable; m_pCountries only points to them and is valid until
  // OnDestroy frees them.
  m_pCountries = m_countryTable.LoadCountryList(file);
  ReloadFromSettings();
  FillCountryCombos();
  InsertColumns();

  m_bars.Create(this, kTerStrengthBarId, kTerQualityBarId, kTerStrengthTextId, kTerQualityTextId);
  ShowSignal(m_frame->m_nSignalStrength, m_frame->m_nSignalQuality);

  // Needs the selection made by FillCountryCombos, and sets m_bAtsc, which FillChannelList uses to
  // number its rows.
  CountryRecord* country = TakeChosenCountry();
  // Options never chosen on this home take the country's defaults; chosen ones stay.
  if (country && m_frame->m_nTMainFre == kNotChosen) m_frame->m_nTMainFre = country->offCentreDefault == 1;
  if (country && m_frame->m_nTLcn == kNotChosen) m_frame->m_nTLcn = country->lcnDefault == 1;
  FillChannelList(country);
  GetDlgItem(kTerAllChannelsId)->EnableWindow(FALSE);

  // Read back from the frame only now, so that defaults taken just above are included.
  m_nOffCentre = m_frame->m_nTMainFre == 1;
  m_nLcn = m_frame->m_nTLcn == 1;
  PassOptionsToFrame();
  FillReceivers();
  // Shows the options and the two country indexes that TakeChosenCountry has left in the members.
  UpdateData(FALSE);
  return TRUE;
}

void CPageTerrestrialSetup::ReloadFromSettings() {
  // 0 is the whole band; so is a stored value outside it, which the range check would refuse at every turn.
  auto inBand = [](UINT kHz, UINT otherwise) { return kHz >= kLowestFrequency && kHz <= kHighestFrequency ? kHz : otherwise; };
  m_uStartFrequency = inBand(m_frame->m_uTerFreqFrom, kLowestFrequency);
  m_uEndFrequency = inBand(m_frame->m_uTerFreqTo, kHighestFrequency);
  m_nBandwidthIndex = IndexOfText(kBandwidths, m_frame->m_strTerBandWidth);
  m_nFftIndex = IndexOfText(kFftModes, m_frame->m_strTerFft);
  m_nIqIndex = IndexOfText(kInversions, m_frame->m_strTerIq);
  m_nStepIndex = IndexOfText(kSteps, m_frame->m_strTerStep);
  // The controls must show the settings before a handler below runs, since OnByCountry reads them
  // back into the members.
  UpdateData(FALSE);
  switch (m_nScanMode) {
    case 0: OnByFrequency(); break;
    case 1: OnByCountry(); break;
    default: OnAllChannels(); break;
  }
}

// Fills the name combo in list order and the code combo by code, then selects a country. The
// stored index counts positions in the name combo; the code combo has a different order and is
// matched by text in TakeChosenCountry.
void CPageTerrestrialSetup::FillCountryCombos() {
  auto* names = Combo(kTerCountryNameId);
  auto* codes = Combo(kTerCountryCodeId);
  if (!names || !codes) return;
  names->ResetContent();
  codes->ResetContent();
  std::vector<const CountryRecord*> byCode;
  for (const CountryRecord* c = m_pCountries; c; c = c->pNext) {
    names->AddString(NameEntry(*c));
    byCode.push_back(c);
  }
  // The stable sort keeps countries that share a code in their list order.
  std::stable_sort(byCode.begin(), byCode.end(), [](auto* a, auto* b) { return a->code < b->code; });
  for (const CountryRecord* c : byCode) codes->AddString(CodeEntry(*c));
  if (names->GetCount() == 0) return;

  // Index 0 counts as not chosen, just like one past the end. The country code then decides: with
  // code 49, the first entry whose last word is "49" is taken. Without a code or a match, the
  // first entry stays selected.
  int chosen = m_frame->m_nAnaRecCountryIndex;
  if (chosen <= 0 || chosen >= names->GetCount()) {
    chosen = 0;
    if (m_frame->m_nCountryCode != 0) {
      CString want;
      want.Format("%d", m_frame->m_nCountryCode);
      for (int i = 0; i < names->GetCount(); ++i) {
        CString entry, name, code;
        names->GetLBText(i, entry);
        SplitNameEntry(entry, &name, &code);
        // Code 1 is shared by North America: it means the entry "USA  1".
        if (m_frame->m_nCountryCode == 1 ? entry.CompareNoCase("USA  1") == 0 : code == want) {
          chosen = i;
          break;
        }
      }
    }
  }
  m_nCountryIndex = chosen;
  // The frame gets the index that was really chosen, so a bad stored value is not used again.
  m_frame->m_nAnaRecCountryIndex = chosen;
  names->SetCurSel(chosen);
}

// Column 0 has no heading and holds the check box. The texts start in column 1, and
// FillChannelList relies on this numbering for the name, the frequency and the channel.
void CPageTerrestrialSetup::InsertColumns() {
  m_channelList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT | LVS_EX_CHECKBOXES |
                                 LVS_EX_GRIDLINES);
  m_channelList.InsertColumn(0, "", LVCFMT_LEFT, 25);
  int column = 1;
  for (auto [key, width] : {std::pair{"String142", 80}, std::pair{"String143", 80}, std::pair{"String144", 80},
                            std::pair{"String145", 200}})
    m_channelList.InsertColumn(column++, GetLanguageText(g_strLanguageFile, key), LVCFMT_LEFT, width);
}

// Shows the controls of one layout and hides those of the others. The modes are one higher than
// the radio values in m_nScanMode: 1 is frequency, 2 is country, and any other value shows all
// channels.
void CPageTerrestrialSetup::ApplyScanMode(int mode) {
  auto showAll = [this](const auto& ids, bool visible) {
    for (int id : ids)
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
  };
  switch (mode) {
    case 1:
      showAll(kFrequencyControls, true);
      showAll(kCountryControls, false);
      showAll(kNeverShown, false);
      break;
    case 2:
      showAll(kFrequencyControls, false);
      showAll(kCountryControls, true);
      break;
    default:
      showAll(kAllChannelsShown, true);
      showAll(kAllChannelsHidden, false);
      showAll(kCountryControls, false);
      showAll(kNeverShown, false);
      break;
  }
}

void CPageTerrestrialSetup::OnByFrequency() {
  ApplyScanMode(1);
  SetModified();
}

void CPageTerrestrialSetup::OnByCountry() {
  // A start or end frequency outside the band makes this exchange fail. The layout then stays as
  // it was, and the page is not marked as changed here.
  if (!UpdateData(TRUE)) {
    UpdateData(FALSE);
    return;
  }
  ApplyScanMode(2);
  SetModified();
}

void CPageTerrestrialSetup::OnAllChannels() {
  ApplyScanMode(3);
  SetModified();
}

void CPageTerrestrialSetup::OnChanged() { SetModified(); }

// Makes the entry selected in the name combo the current country: it stores the code and both
// indexes, passes the index to the frame, moves the code combo along and notes whether the
// country's table is an ATSC one. The result is null when nothing is selected, in which case
// nothing is changed, or when the list has no such country.
CountryRecord* CPageTerrestrialSetup::TakeChosenCountry() {
  auto* names = Combo(kTerCountryNameId);
  auto* codes = Combo(kTerCountryCodeId);
  const int chosen = names ? names->GetCurSel() : -1;
  if (chosen < 0) return nullptr;
  CString entry, name;
  names->GetLBText(chosen, entry);
  SplitNameEntry(entry, &name, &m_strCountryCode);
  m_nCountryIndex = chosen;
  m_frame->m_nAnaRecCountryIndex = chosen;
  // Turns the entry round for the other combo: "USA  1" is split into "USA" and "1" and becomes "1
  // USA".
  CString codeEntry = m_strCountryCode + "  " + name;
  // Without an exact match the index is -1, which clears the selection in the code combo.
  m_nCountryCodeIndex = codes ? codes->FindStringExact(-1, codeEntry) : -1;
  if (codes) codes->SetCurSel(m_nCountryCodeIndex);
  CountryRecord* country = CCountryTable::FindCountry(m_pCountries, name, atoi(m_strCountryCode));
  m_bAtsc = country && std::strstr(country->digitalTable, "ATSC") != nullptr;
  return country;
}

// Replaces both options, in the page and in the frame's settings, with the country's defaults; a
// default other than 1 means off. The country must not be null. The frame's switches are not
// touched, so the callers follow up with PassOptionsToFrame.
void CPageTerrestrialSetup::TakeCountryDefaults(CountryRecord* country) {
  m_nLcn = country->lcnDefault == 1;
  m_nOffCentre = country->offCentreDefault == 1;
  m_frame->m_nTLcn = m_nLcn;
  m_frame->m_nTMainFre = m_nOffCentre;
}

// Lists the channels of the country's digital table, one checked row for each record. A null
// country leaves the present rows alone. m_bAtsc must already belong to this country, so
// TakeChosenCountry has to run first.
void CPageTerrestrialSetup::FillChannelList(CountryRecord* country) {
  if (!country || !m_channelList.GetSafeHwnd()) return;
  AnalogChannelNode* rows = m_countryTable.GetChannelTable(m_countryTable.GetTableList(), country->digitalTable, 2);
  // A country without a table leaves no rows of the country before: they are not its channels.
  m_channelList.DeleteAllItems();
  int row = 0;
  for (AnalogChannelNode* record = rows; record; record = record->pNext, ++row) {
    CString text;
    // The numbers start at 2 for an ATSC table and at 1 for others, so row 0 reads "Provider 2" or
    // "Provider 1".
    text.Format("%s %d", "Provider", row + (m_bAtsc ? 2 : 1));
    m_channelList.InsertItem(row, "");
    m_channelList.SetItemText(row, 1, text);
    text.Format("%d", record->frequency);
    m_channelList.SetItemText(row, 2, text);
    text.Format("%d", record->channel);
    m_channelList.SetItemText(row, 3, text);
    // The row only borrows the record, which stays in m_countryTable; the rows must therefore be
    // gone before the tables are freed.
    m_channelList.SetItemData(row, reinterpret_cast<DWORD_PTR>(record));
    m_channelList.SetCheck(row, TRUE);
  }
  m_frame->m_nAnaScanChannelNum = row + 1;
}

// Takes the newly selected country with its default options and channels. If nothing is selected,
// the index members are unchanged, and the closing UpdateData puts the previous selection back.
void CPageTerrestrialSetup::OnCountryByName() {
  CountryRecord* country = TakeChosenCountry();
  if (country) {
    TakeCountryDefaults(country);
    SendToEasySetupPages(WM_SYNC_SCAN_SETTINGS, 1, 1);
    PassOptionsToFrame();
    FillChannelList(country);
  }
  SendToTvVideoPage(WM_SYNC_SCAN_SETTINGS, 0, 0);
  UpdateData(FALSE);
}

// Selects the same country in the name combo and leaves the rest to OnCountryByName, so both
// combos lead through one path.
void CPageTerrestrialSetup::OnCountryByCode() {
  auto* names = Combo(kTerCountryNameId);
  auto* codes = Combo(kTerCountryCodeId);
  const int chosen = codes ? codes->GetCurSel() : -1;
  if (chosen >= 0 && names) {
    CString entry;
    codes->GetLBText(chosen, entry);
    entry.Trim();
    // The code ends at the first blank, as the name may contain blanks itself: "1  USA" gives "1"
    // and, once trimmed, "USA", which is searched for as "USA  1".
    const int blank = entry.Find(' ');
    CString code = blank < 0 ? entry : entry.Left(blank);
    CString name = blank < 0 ? CString() : entry.Mid(blank);
    name.Trim();
    names->SetCurSel(names->FindStringExact(-1, name + "  " + code));
  }
  OnCountryByName();
  SetModified();
}

// Sets the frame's two switches from the page's members. The stored settings m_nTLcn and
// m_nTMainFre are separate and have to be written by the caller.
void CPageTerrestrialSetup::PassOptionsToFrame() {
  m_frame->SetLcnEnabled(m_nLcn ? TRUE : FALSE);
  m_frame->SetOffsetScanEnabled(m_nOffCentre ? TRUE : FALSE);
}

void CPageTerrestrialSetup::OnOffCentre() {
  UpdateData(TRUE);
  SetModified();
  // The option goes to the frame at once instead of waiting for OK, as StoreSettings does not
  // carry it. OnLcn does the same.
  m_frame->m_nTMainFre = m_nOffCentre ? 1 : 0;
  m_frame->SetOffsetScanEnabled(m_nOffCentre ? TRUE : FALSE);
  SendToEasySetupPages(WM_SYNC_SCAN_SETTINGS, 0, 0);
}

void CPageTerrestrialSetup::OnLcn() {
  UpdateData(TRUE);
  SetModified();
  m_frame->m_nTLcn = m_nLcn ? 1 : 0;
  m_frame->SetLcnEnabled(m_nLcn ? TRUE : FALSE);
  SendToEasySetupPages(WM_SYNC_SCAN_SETTINGS, 0, 0);
}

// Takes over options and country from the frame. Code 1 with detail 1 stands for a new country:
// its defaults then replace the options just read, and the channel list is filled again. With
// other values the rows and their check marks stay.
LRESULT CPageTerrestrialSetup::OnSyncScanSettings(WPARAM code, LPARAM detail) {
  if (!m_frame) return 0;
  m_nOffCentre = m_frame->m_nTMainFre == 1;
  m_nLcn = m_frame->m_nTLcn == 1;
  auto* names = Combo(kTerCountryNameId);
  // An index that does not fit this combo leaves the selection as it is.
  if (names && m_frame->m_nAnaRecCountryIndex >= 0 && m_frame->m_nAnaRecCountryIndex < names->GetCount())
    names->SetCurSel(m_frame->m_nAnaRecCountryIndex);
  CountryRecord* country = TakeChosenCountry();
  if (code == 1 && detail == 1 && country) {
    TakeCountryDefaults(country);
    FillChannelList(country);
  }
  PassOptionsToFrame();
  UpdateData(FALSE);
  return 0;
}

// Offers a choice of receiver only when there is more than one; otherwise the combo and its label
// are hidden. m_nTerDevice is a position in this combo, not a device index, and falls back to the
// first entry when it no longer fits.
void CPageTerrestrialSetup::FillReceivers() {
  auto* receivers = Combo(kTerDeviceId);
  if (!receivers) return;
  if (FillReceiverCombo(receivers, m_frame->GetDeviceManager(), kTerrestrialTypes) > 1) {
    const int chosen = m_frame->m_nTerDevice;
    receivers->SetCurSel(chosen >= 0 && chosen < receivers->GetCount() ? chosen : 0);
    FillTunerInputs();
    return;
  }
  for (int id : {kTerDeviceId, kTerDeviceLabelId})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
}

int CPageTerrestrialSetup::ChosenDevice() const { return ChosenReceiver(m_receivers); }

// Lists the tuner inputs of the chosen receiver and selects the one in use. Without a device
// manager or a chosen receiver the combo stays empty.
void CPageTerrestrialSetup::FillTunerInputs() {
  auto* inputs = Combo(kTerInputId);
  CDeviceManager* devices = m_frame ? m_frame->GetDeviceManager() : nullptr;
  if (!inputs) return;
  inputs->ResetContent();
  const int device = ChosenDevice();
  const int count = devices && device >= 0 ? devices->GetTunerInputCount(device) : 0;
  for (int input = 0; input < count; ++input) {
    CString label;
    label.Format("TV-RF-in #%d", input + 1);
    if (inputs->FindStringExact(-1, label) >= 0) continue;
    // The label counts from 1 and the entry's data from 0: "TV-RF-in #1" carries input 0.
    inputs->SetItemData(inputs->AddString(label), static_cast<DWORD_PTR>(input));
  }
  if (inputs->GetCount() == 0) return;
  // The device manager cannot be null here, as entries are added only when it exists.
  const int current = devices->GetCurrentTunerInput(device);
  inputs->SetCurSel(current >= 0 && current < inputs->GetCount() ? current : 0);
}

void CPageTerrestrialSetup::OnDeviceChosen() {
  UpdateData(TRUE);
  SetModified();
  FillTunerInputs();
}

void CPageTerrestrialSetup::OnShowWindow(BOOL show, UINT status) {
  CPropertyPage::OnShowWindow(show, status);
  // Each showing selects the device's current input again, so a choice not yet assigned does not
  // survive hiding the page.
  if (show && m_frame) FillTunerInputs();
}

CString CPageTerrestrialSetup::ComboText(int id) {
  CString text;
  if (CWnd* combo = GetDlgItem(id)) combo->GetWindowText(text);
  return text;
}

// Copies the page into the frame's settings; writing them out is left to the caller.
// UpdateData(TRUE) must have succeeded before, as the scan type and frequencies come from the
// members. The combo settings are kept as text, which IndexOfText looks up on loading.
void CPageTerrestrialSetup::StoreSettings() {
  m_frame->m_nTerScanType = m_nScanMode;
  m_frame->m_uTerFreqFrom = m_uStartFrequency;
  m_frame->m_uTerFreqTo = m_uEndFrequency;
  m_frame->m_strTerBandWidth = ComboText(kTerBandwidthId);
  m_frame->m_strTerFft = ComboText(kTerFftId);
  m_frame->m_strTerIq = ComboText(kTerIqId);
  m_frame->m_strTerStep = ComboText(kTerStepId);
  m_frame->m_strTerNation = ComboText(kTerCountryNameId);
}

// Makes the chosen receiver and its input the assigned ones. With no receiver chosen, the existing
// assignment is left alone.
void CPageTerrestrialSetup::AssignReceiver() {
  CDeviceManager* devices = m_frame->GetDeviceManager();
  const int device = ChosenDevice();
  if (!devices || device < 0) return;
  const int input = ChosenTunerInput(m_frame, devices, device, m_inputs);
  devices->ReplaceTunerRecord(3, device);
  // The receiver's number is its device index, kept as the entry's data: a label's
  // last digit is wrong from "#10" on.
  devices->AssignDeviceInput(input, device, device, 0);
}

// Stores the settings only if something was changed, but assigns the receiver in either case.
// Input that fails the range check stops both.
LRESULT CPageTerrestrialSetup::OnSetupChanged(WPARAM, LPARAM) {
  if (!m_frame || !UpdateData(TRUE)) return 0;
  if (IsModified()) {
    StoreSettings();
    m_frame->ExchangeIniSettings(1);
  }
  AssignReceiver();
  return 0;
}

void CPageTerrestrialSetup::OnOK() {
  if (m_frame && UpdateData(TRUE) && IsModified()) {
    StoreSettings();
    auto* receivers = Combo(kTerDeviceId);
    // Stored as the combo position, which is how FillReceivers reads it; with no selection the old
    // value stays.
    if (receivers && receivers->GetCurSel() >= 0) m_frame->m_nTerDevice = receivers->GetCurSel();
    m_frame->ExchangeIniSettings(1);
    m_frame->SaveSettings();
  }
  CPropertyPage::OnOK();
}

// Takes things down while the page's window still exists: the bars first, then the rows, whose
// data points into the channel tables, and only then the countries and tables. m_pCountries is
// cleared because its records are gone.
void CPageTerrestrialSetup::OnDestroy() {
  m_bars.Destroy();
  if (m_channelList.GetSafeHwnd()) m_channelList.DeleteAllItems();
  m_countryTable.FreeCountries(m_countryTable.m_pCountries);
  m_countryTable.FreeTables(m_countryTable.m_pTables);
  m_pCountries = nullptr;
  CPropertyPage::OnDestroy();
}

void CPageTerrestrialSetup::SendToEasySetupPages(UINT, WPARAM, LPARAM) {
  // pending C5: the Easy Setup page and the wizard page it embeds take the settings again
}

void CPageTerrestrialSetup::SendToTvVideoPage(UINT, WPARAM, LPARAM) {
  // pending C4: the TV-Video page takes the country again
}
