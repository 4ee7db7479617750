// The switch panels' family and the single-LNB, 22 kHz, tone-burst and
// DiSEqC 1.0 panels.
#include "satellite/SatellitePanel.h"

#include <algorithm>
#include <iterator>

#include "app/AppFrame.h"
#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "mfc/dc.h"
#include "mfc/ddx.h"
#include "satellite/Diseqc12Panel.h"
#include "satellite/SatelliteDatabase.h"
#include "satellite/SatelliteScanMenuDlg.h"
#include "scan/ReceiverChoice.h"
#include "scan/SetupMessages.h"

namespace {

// Compared with whole combo entries, so it has to keep the exact form DisplayForm builds, with two
// spaces before the bracket.
constexpr char kDefaultSatellite[] = "Astra  (0192)";
// The power is kept as an item index, and the two lists run in opposite order: ON is 0 here but 1
// in the list below. m_bStoredPower selects the list, and an index means nothing without it.
constexpr const char* kStoredPowerItems[] = {"ON", "OFF"};
constexpr const char* kHiddenPowerItems[] = {"OFF", "ON"};
constexpr int kHiddenPowerOn = 1;

// A panel's copy of the dialog texts: no caption, only the controls it has.
void ApplyPanelTexts(CWnd* panel) {
  const DialogTexts texts = LoadDialogTexts(g_strLanguageFile, CString());
  for (const auto& [id, text] : texts.controls)
    if (panel->GetDlgItem(id)) panel->SetDlgItemText(id, text);
}

// Runs use with the combo box's object: its own when it has one, else one
// attached for the call.
template <class Use>
void WithCombo(HWND control, Use use) {
  // A window handle can have only one permanent object in MFC, so an existing one is used and no
  // second one attached.
  if (auto* own = dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(control))) {
    use(*own);
    return;
  }
  CComboBox local;
  if (!control || !local.Attach(control)) return;
  use(local);
  // Without this the local object's destructor would destroy the dialog's control.
  local.Detach();
}

int FindEntryNoCase(const CComboBox& combo, const CString& text) {
  // The first match wins; -1 means none.
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString entry;
    combo.GetLBText(i, entry);
    if (entry.CompareNoCase(text) == 0) return i;
  }
  return -1;
}

// The entry equal to the stored text ignoring case, else the first; for an
// empty text the default satellite, or none when the list lacks it.
int StoredSatelliteEntry(const CComboBox& combo, const CString& stored) {
  if (stored.IsEmpty()) return FindEntryNoCase(combo, kDefaultSatellite);
  const int found = FindEntryNoCase(combo, stored);
  return found >= 0 ? found : combo.GetCount() > 0 ? 0 : -1;
}

// Universal when the text names no type at all (case matters); else the item
// it equals ignoring case, or Normal.
int StoredLnbType(const CString& stored) {
  // A text that contains a type name but equals none, such as one with extra words, gets past this
  // test and ends as Normal. The result is an index into kLnbTypes, and so also the item index in
  // the type combo.
  const bool namesOne = std::any_of(std::begin(kLnbTypes), std::end(kLnbTypes),
                                    [&](const LnbTypeEntry& t) { return stored.Find(t.text) >= 0; });
  if (!namesOne) return kLnbUniversal;
  for (int i = 0; i < static_cast<int>(std::size(kLnbTypes)); ++i)
    if (stored.CompareNoCase(kLnbTypes[i].text) == 0) return i;
  return kLnbNormal;
}

// The menu's owner slot of the panel's own class.
void SetMenuOwner(CSatelliteScanMenuDlg& menu, CSatellitePanel* panel) {
  // SetOwnerPanel is picked by the concrete class, so the base pointer has to be cast. A new panel
  // class needs a branch here, or its menu gets no owner.
  if (auto* single = dynamic_cast<CSingleLnbPanel*>(panel)) menu.SetOwnerPanel(single);
  else if (auto* tone = dynamic_cast<CToneSwitchPanel*>(panel)) menu.SetOwnerPanel(tone);
  else if (auto* simple = dynamic_cast<CSimpleDiseqcPanel*>(panel)) menu.SetOwnerPanel(simple);
  else if (auto* diseqc10 = dynamic_cast<CDiseqc10Panel*>(panel)) menu.SetOwnerPanel(diseqc10);
  else if (auto* diseqc12 = dynamic_cast<CDiseqc12Panel*>(panel)) menu.SetOwnerPanel(diseqc12);
}

}  // namespace

// The number is the panel's index in the frame's m_nSatNDevice. m_sections takes its size from
// m_sectionIds, as the parameter has been moved from, so m_sectionIds must be declared before it.
CSatellitePanel::CSatellitePanel(UINT templateId, int number, CWnd* page, std::vector<LnbSectionIds> sections,
                                 PanelReceiverIds receiver)
    : CDialog(templateId, page),
      m_nNumber(number),
      m_page(page),
      m_sectionIds(std::move(sections)),
      m_receiverIds(receiver),
      m_sections(m_sectionIds.size()) {}

// OnDestroy already does this when the window goes, so Destroy has to bear a second call.
CSatellitePanel::~CSatellitePanel() { m_bars.Destroy(); }

// CDialog's constructor keeps the template id in m_nIDHelp, so the modeless panel is created from
// the template given there.
BOOL CSatellitePanel::CreatePanel() { return Create(m_nIDHelp, m_page); }

// While RunScanMenu has the menu open, it shows the same values as the panel's own bars.
void CSatellitePanel::ShowSignal(int strength, int quality) {
  m_bars.Show(strength, quality, m_frame && m_frame->m_bSignalLocked);
  if (m_pScanMenu) m_pScanMenu->ShowSignal(strength, quality);
}

// Sections count from 1 here, as in m_nScanSection; any other number gives default values. The
// satellite name is read from the combo at the time of the call, the rest is what the last data
// exchange or type change left in m_sections.
LnbSectionValues CSatellitePanel::GetSectionValues(int section) const {
  LnbSectionValues values;
  if (section < 1 || section > GetSectionCount()) return values;
  const LnbSection& s = m_sections[section - 1];
  values.satellite = ComboText(m_sectionIds[section - 1].satellite);
  values.lnb1 = s.lnb1;
  values.lnb2 = s.lnb2;
  values.power = s.power;
  values.lnbType = s.lnbType;
  return values;
}

int CSatellitePanel::GetDeviceSelection() const {
  return m_devices.GetSafeHwnd() ? m_devices.GetCurSel() : m_nReceiver;
}

// Needs the window, because satellite and type are stored as texts taken from the combos.
void CSatellitePanel::CopyToFrame(CMainFrame* frame) {
  if (!frame || !GetSafeHwnd()) return;
  for (int i = 0; i < GetSectionCount(); ++i) {
    const LnbSection& s = m_sections[i];
    SatelliteLnbSetting& stored = SectionSetting(frame, i);
    stored.satellite = ComboText(m_sectionIds[i].satellite);
    stored.lnb = ComboText(m_sectionIds[i].lnbType);
    stored.power = s.power;
    // A type from the table keeps the Custom pair stored before.
    if (s.custom) {
      stored.frequency1 = s.lnb1;
      stored.frequency2 = s.lnb2;
    }
  }
}

void CSatellitePanel::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The two combos get their objects at the first exchange, before the code that fills them calls
  // their methods.
  DDX_Control(pDX, m_receiverIds.device, m_devices);
  DDX_Control(pDX, m_receiverIds.input, m_inputs);
  for (int i = 0; i < GetSectionCount(); ++i) {
    const LnbSectionIds& ids = m_sectionIds[i];
    LnbSection& s = m_sections[i];
    DDX_CBIndex(pDX, ids.satellite, s.satellite);
    DDX_CBIndex(pDX, ids.lnbType, s.lnbType);
    // A text that is not a number ends the whole exchange, and the controls listed after it keep
    // their old values in the members. LnbTypeChanged allows for this.
    DDX_Text(pDX, ids.lnb1, s.lnb1);
    DDX_Text(pDX, ids.lnb2, s.lnb2);
    DDX_CBIndex(pDX, ids.power, s.power);
  }
  DDX_CBIndex(pDX, m_receiverIds.device, m_nReceiver);
  DDX_CBIndex(pDX, m_receiverIds.input, m_nInput);
}

// The base call attaches the controls first. The satellite lists must be filled before the stored
// names are looked up in them, and the final UpdateData puts the chosen indexes and frequencies on
// screen. Without a frame it returns FALSE with m_frame null, which the later handlers test for.
BOOL CSatellitePanel::OnInitDialog() {
  CDialog::OnInitDialog();
  m_frame = AppMainFrame();
  if (!m_frame) return FALSE;
  ApplyPanelTexts(this);
  for (const LnbSectionIds& ids : m_sectionIds) {
    for (const LnbTypeEntry& type : kLnbTypes)
      SendDlgItemMessage(ids.lnbType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.text));
    for (const char* item : m_bStoredPower ? kStoredPowerItems : kHiddenPowerItems)
      SendDlgItemMessage(ids.power, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  FillSatelliteCombos();
  SelectStoredSections();
  m_bars.Create(this, kPanelStrengthBarId, kPanelQualityBarId, kPanelStrengthTextId, kPanelQualityTextId);
  ShowSignal(m_frame->m_nSignalStrength, m_frame->m_nSignalQuality);
  FillReceivers();
  UpdateData(FALSE);
  return TRUE;
}

BOOL CSatellitePanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Message map entries go first; a command they handle does not reach SectionCommand, so it is
  // not processed twice.
  if (CDialog::OnCommand(wParam, lParam)) return TRUE;
  // Control notifications carry the control's handle in lParam; menu and accelerator commands have
  // 0 there and are left alone.
  return lParam && SectionCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
}

// Matches a notification against the receiver combos and then the ids of each section, and returns
// true once one is handled.
bool CSatellitePanel::SectionCommand(int id, int code) {
  if (code == CBN_SELCHANGE && id == m_receiverIds.device) {
    OnReceiverChange();
    return true;
  }
  if (code == CBN_SELCHANGE && id == m_receiverIds.input) {
    OnChanged();
    return true;
  }
  for (int i = 0; i < GetSectionCount(); ++i) {
    const LnbSectionIds& ids = m_sectionIds[i];
    if (code == CBN_SELCHANGE && id == ids.lnbType) {
      LnbTypeChanged(i);
    } else if (code == CBN_SELCHANGE && id == ids.power) {
      PowerChanged(i);
    } else if ((code == CBN_SELCHANGE && id == ids.satellite) ||
               (code == EN_SETFOCUS && (id == ids.lnb1 || id == ids.lnb2))) {
      OnChanged();
    } else if (code == BN_CLICKED && ids.scan && id == ids.scan) {
      Scan(i);
    } else {
      continue;
    }
    return true;
  }
  return false;
}

void CSatellitePanel::OnOK() {
  // The panel is a child of the page, so Enter must not close it alone; the command goes to the
  // top-level window. The test against this keeps the panel from sending the command to itself
  // without end.
  if (CWnd* top = GetTopLevelParent(); top && top != this) top->SendMessage(WM_COMMAND, IDOK);
}

void CSatellitePanel::OnCancel() {
  if (CWnd* top = GetTopLevelParent(); top && top != this) top->SendMessage(WM_COMMAND, IDCANCEL);
}

void CSatellitePanel::FillSatelliteCombos() {
  CSatelliteDatabase database;
  for (const LnbSectionIds& ids : m_sectionIds) {
    // Each combo gets its own pass through the database file.
    WithCombo(::GetDlgItem(m_hWnd, ids.satellite), [&](CComboBox& combo) { database.FillSatelliteCombo(&combo); });
  }
}

void CSatellitePanel::SelectStoredSections() {
  for (int i = 0; i < GetSectionCount(); ++i) {
    LnbSection& s = m_sections[i];
    // Starts from defaults, so nothing from an earlier selection remains.
    s = LnbSection{};
    const SatelliteLnbSetting& stored = SectionSetting(m_frame, i);
    WithCombo(::GetDlgItem(m_hWnd, m_sectionIds[i].satellite),
              [&](CComboBox& combo) { s.satellite = StoredSatelliteEntry(combo, stored.satellite); });
    s.lnbType = StoredLnbType(stored.lnb);
    // A negative stored power becomes item 0, "ON" in the stored list. The other panels ignore the
    // stored value and start at item 1, which is "ON" in theirs.
    s.power = m_bStoredPower ? std::max(stored.power, 0) : kHiddenPowerOn;
    ApplyLnbType(i);
  }
}

// Sets the section's two frequencies from its type and enables the edits just for Custom. It
// changes members only, so the caller runs UpdateData(FALSE) afterwards to show them.
void CSatellitePanel::ApplyLnbType(int section) {
  LnbSection& s = m_sections[section];
  const bool custom = s.lnbType == kLnbCustom;
  s.custom = custom ? TRUE : FALSE;
  if (custom) {
    const SatelliteLnbSetting& stored = SectionSetting(m_frame, section);
    // Only when both are 0 does the pair count as never stored; a single 0 is kept as it is.
    const bool none = stored.frequency1 == 0 && stored.frequency2 == 0;
    s.lnb1 = none ? kCustomLnb1 : stored.frequency1;
    s.lnb2 = none ? kCustomLnb2 : stored.frequency2;
  } else if (s.lnbType >= 0 && s.lnbType < static_cast<int>(std::size(kLnbTypes))) {
    s.lnb1 = kLnbTypes[s.lnbType].lnb1;
    s.lnb2 = kLnbTypes[s.lnbType].lnb2;
  }
  for (int id : {m_sectionIds[section].lnb1, m_sectionIds[section].lnb2})
    if (CWnd* edit = GetDlgItem(id)) edit->EnableWindow(custom ? TRUE : FALSE);
}

void CSatellitePanel::FillReceivers() {
  m_satelliteDevices.clear();
  CDeviceManager* devices = m_frame->GetDeviceManager();
  if (!devices) return;
  const int count = FillReceiverCombo(&m_devices, devices, kSatelliteReceiverTypes);
  // The item data is kept apart from the entry index: the data names the device, while
  // m_nSatNDevice holds the entry.
  for (int entry = 0; entry < count; ++entry) m_satelliteDevices.push_back(static_cast<int>(m_devices.GetItemData(entry)));
  if (count >= 2) {
    const int stored = m_frame->m_nSatNDevice[m_nNumber];
    // The list may have become shorter since the setting was stored; an entry beyond it falls back
    // to the first.
    m_nReceiver = stored >= 0 && stored < count ? stored : 0;
    m_devices.SetCurSel(m_nReceiver);
    FillInputs();
    return;
  }
  // The one receiver is the chosen one, so that its setting stays a real entry.
  m_nReceiver = count == 1 ? 0 : -1;
  m_devices.SetCurSel(m_nReceiver);
  // With fewer than two receivers there is nothing to choose, so the combo and its label are
  // hidden.
  for (int id : {m_receiverIds.device, m_receiverIds.deviceLabel})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
}

void CSatellitePanel::AddInput(int number) {
  CString label;
  label.Format("LNB-in #%d", number);
  // FillInputs can produce the same number twice, and the second is dropped here. The item data is
  // the number less one.
  if (m_inputs.FindStringExact(-1, label) >= 0) return;
  m_inputs.SetItemData(m_inputs.AddString(label), static_cast<DWORD_PTR>(number - 1));
}

void CSatellitePanel::FillInputs() {
  if (!m_inputs.GetSafeHwnd()) return;
  m_inputs.ResetContent();
  m_nInput = -1;
  CDeviceManager* devices = m_frame ? m_frame->GetDeviceManager() : nullptr;
  const int device = ScanDevice();
  const int count = devices && device >= 0 ? devices->GetTunerInputCount(device) : 0;
  if (count <= 0) return;
  const int chosen = std::max(m_devices.GetCurSel(), 0);
  // The number matching the chosen receiver goes in first. With entry 1 chosen, instance 1 and two
  // inputs, this adds #2; the loop then gives 0 + 1 - 1 + 1 = #1 and 1 + 1 - 1 + 1 = #2, and the
  // second #2 is skipped.
  AddInput(chosen + 1);
  const int instance = m_frame->GetDeviceInstanceNumber(device);
  for (int input = 0; input < count; ++input) AddInput(input + chosen - instance + 1);
  const int current = devices->CheckTunerInput(device);
  // An input number outside the list selects the first entry.
  m_nInput = current >= 0 && current < m_inputs.GetCount() ? current : 0;
  m_inputs.SetCurSel(m_nInput);
}

void CSatellitePanel::LnbTypeChanged(int index) {
  if (!m_frame) return;
  // Takes in what was typed in the other fields, which the UpdateData(FALSE) at the end would
  // otherwise overwrite.
  UpdateData(TRUE);
  // The changed combo's choice even when another control's text did not read.
  const int chosen = static_cast<int>(SendDlgItemMessage(m_sectionIds[index].lnbType, CB_GETCURSEL));
  if (chosen >= 0) m_sections[index].lnbType = chosen;
  // Done before the page is told, so a page that asks for the section's values gets the new
  // frequencies.
  ApplyLnbType(index);
  NotifyPageChanged();
  UpdateData(FALSE);
}

void CSatellitePanel::PowerChanged(int section) {
  if (!m_frame) return;
  UpdateData(TRUE);
  // Stored at once where the frame's setting decides the power; elsewhere the change stays in the
  // panel until CopyToFrame.
  if (m_bStoredPower) SectionSetting(m_frame, section).power = m_sections[section].power;
  NotifyPageChanged();
}

void CSatellitePanel::NotifyPageChanged(LPARAM scan) {
  CWnd* page = m_page ? m_page : GetParent();
  // Sent, not posted: the page has finished handling the change when this returns. Scan passes 1,
  // the plain changes the default value.
  if (page && page->GetSafeHwnd()) page->SendMessage(WM_SETUP_CHANGED, 0, scan);
}

void CSatellitePanel::AssignScanDevice() {
  if (!m_frame) return;
  // Keeps the combo entry, which FillReceivers reads back. Without a selection the earlier setting
  // stays.
  if (m_devices.GetSafeHwnd() && m_devices.GetCurSel() >= 0) m_frame->m_nSatNDevice[m_nNumber] = m_devices.GetCurSel();
  CDeviceManager* devices = m_frame->GetDeviceManager();
  const int device = ScanDevice();
  if (!devices || device < 0) return;
  // The receiver's number is its device index, the entry's data: a label's last
  // digit is wrong from "#10" on.
  devices->AssignDeviceInput(ChosenTunerInput(m_frame, devices, device, m_inputs), device, device, 0);
}

int CSatellitePanel::ScanDevice() const { return ChosenReceiver(m_devices); }

void CSatellitePanel::RunScanMenu() {
  CSatelliteScanMenuDlg menu(nullptr);
  SetMenuOwner(menu, this);
  // Lets ShowSignal reach the menu while DoModal runs its message loop. It is cleared right after,
  // because the menu is a local object and the pointer would dangle.
  m_pScanMenu = &menu;
  menu.DoModal();
  m_pScanMenu = nullptr;
}

// The order matters: the typed values are read, a Custom pair goes to the frame, the page is told
// and the receiver assigned, all before the menu opens. The parameter counts from 0, while
// m_nScanSection counts from 1 as GetSectionValues expects.
void CSatellitePanel::Scan(int section) {
  if (!m_frame || section < 0 || section >= GetSectionCount()) return;
  UpdateData(TRUE);
  const LnbSection& s = m_sections[section];
  if (s.custom) {
    SatelliteLnbSetting& stored = SectionSetting(m_frame, section);
    stored.frequency1 = s.lnb1;
    stored.frequency2 = s.lnb2;
  }
  NotifyPageChanged(1);
  AssignScanDevice();
  m_nScanSection = section + 1;
  RunScanMenu();
}

// Empty when nothing is selected or the control is missing.
CString CSatellitePanel::ComboText(int id) const {
  CString text;
  WithCombo(::GetDlgItem(m_hWnd, id), [&](CComboBox& combo) {
    if (combo.GetCurSel() >= 0) combo.GetLBText(combo.GetCurSel(), text);
  });
  return text;
}

void CSatellitePanel::OnPaint() {
  // Needed even though the bars are painted without it: it validates the window, and without that
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  m_bars.Paint(m_frame && m_frame->m_bSignalLocked);
}

void CSatellitePanel::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  if (!show || !m_frame || !m_frame->GetDeviceManager()) return;
  // The two controls are hidden again each time the panel is shown, matching what FillReceivers
  // decided.
  if (m_satelliteDevices.size() < 2) {
    for (int id : {m_receiverIds.device, m_receiverIds.deviceLabel})
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  } else if (m_inputs.GetSafeHwnd() && m_inputs.GetCount() > 0 && ScanDevice() != 0) {
    FillInputs();
  }
}

void CSatellitePanel::OnDestroy() {
  CDialog::OnDestroy();
  m_bars.Destroy();
}

void CSatellitePanel::OnReceiverChange() {
  NotifyPageChanged();
  UpdateData(TRUE);
  // The inputs depend on the receiver, so the list is built anew and the earlier input choice is
  // dropped.
  FillInputs();
}

void CSatellitePanel::OnChanged() { NotifyPageChanged(); }

BEGIN_MESSAGE_MAP(CSatellitePanel, CDialog)
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

// ---- The single LNB.

CSingleLnbPanel::CSingleLnbPanel(CWnd* page)
    : CSatellitePanel(IDD, 0, page, {{1376, 1375, 1377, 1378, 1380, 1379}}, {2321, 2322, 2324, 2323}) {
  // Set in the constructor because OnInitDialog uses it to pick the power items and their starting
  // index.
  m_bStoredPower = true;
}

SatelliteLnbSetting& CSingleLnbPanel::SectionSetting(CMainFrame* frame, int) { return frame->m_satNoSwitch; }

// The panel has one section, index 0. The map entry below takes this command before SectionCommand
// sees it.
void CSingleLnbPanel::OnLnbPowerChange() { PowerChanged(0); }

BEGIN_MESSAGE_MAP(CSingleLnbPanel, CSatellitePanel)
  ON_CBN_SELCHANGE(1380, &CSingleLnbPanel::OnLnbPowerChange)
END_MESSAGE_MAP()

// ---- The 22 kHz tone switch: section 1 "22KHz Tone", 2 "0KHz".

CToneSwitchPanel::CToneSwitchPanel(CWnd* page)
    : CSatellitePanel(IDD, 1, page, {{1297, 1295, 1386, 1387, 1457, 1269}, {1301, 1299, 1390, 1391, 1458, 1030}},
                      {2325, 2326, 2328, 2327}) {}

SatelliteLnbSetting& CToneSwitchPanel::SectionSetting(CMainFrame* frame, int index) {
  // Section index 0, the 22 kHz one, maps to element 1, and index 1 to element 0.
  return frame->m_sat22k[index == 0 ? 1 : 0];  // the frame keeps "0" before "22"
}

BEGIN_MESSAGE_MAP(CToneSwitchPanel, CSatellitePanel)
END_MESSAGE_MAP()

// ---- The tone-burst switch: "Simple A", "Simple B".

CSimpleDiseqcPanel::CSimpleDiseqcPanel(CWnd* page)
    : CSatellitePanel(IDD, 2, page, {{1303, 1305, 1399, 1400, 1459, 1270}, {1307, 1309, 1401, 1403, 1460, 1271}},
                      {2338, 2337, 2340, 2339}) {}

SatelliteLnbSetting& CSimpleDiseqcPanel::SectionSetting(CMainFrame* frame, int index) {
  // Index 0 is "Simple A" and 1 "Simple B", in the same order as the section ids.
  return frame->m_satSimpleDiseqc[index];
}

BEGIN_MESSAGE_MAP(CSimpleDiseqcPanel, CSatellitePanel)
END_MESSAGE_MAP()

// ---- The DiSEqC 1.0 switch: ports A to D.

namespace {
constexpr UINT_PTR kSignalTimer = 0;
constexpr UINT kSignalTimerMs = 1000;
}  // namespace

// The first two sections have the same control ids as the tone-burst panel. Ids are looked up
// within one dialog, so the two do not clash.
CDiseqc10Panel::CDiseqc10Panel(CWnd* page)
    : CSatellitePanel(IDD, 3, page,
                      {{1303, 1305, 1399, 1400, 1459, 1270},
                       {1307, 1309, 1401, 1403, 1460, 1271},
                       {1313, 1311, 1405, 1407, 1462, 1048},
                       {1317, 1315, 1409, 1411, 1463, 1064}},
                      {2330, 2329, 2332, 2331}) {}

SatelliteLnbSetting& CDiseqc10Panel::SectionSetting(CMainFrame* frame, int index) { return frame->m_satDiseqc10[index]; }

BOOL CDiseqc10Panel::OnInitDialog() {
  // No timer is started when the base found no frame.
  if (!CSatellitePanel::OnInitDialog()) return FALSE;
  SetTimer(kSignalTimer, kSignalTimerMs, nullptr);
  return TRUE;
}

void CDiseqc10Panel::OnTimer(UINT_PTR) {
  // Takes the latest values from the frame once a second, also for a scan menu that is open.
  if (m_frame) ShowSignal(m_frame->m_nSignalStrength, m_frame->m_nSignalQuality);
}

void CDiseqc10Panel::OnDestroy() {
  KillTimer(kSignalTimer);
  // This handler replaces the base's in the message map, so it has to call it, or the bars would
  // outlive the window.
  CSatellitePanel::OnDestroy();
}

BEGIN_MESSAGE_MAP(CDiseqc10Panel, CSatellitePanel)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()
