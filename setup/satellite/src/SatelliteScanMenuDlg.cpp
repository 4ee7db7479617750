// The satellite scan menu.
#include "satellite/SatelliteScanMenuDlg.h"

#include <algorithm>
#include <vector>

#include "app/AppFrame.h"
#include "app/AppGlobals.h"
#include "app/DialogTexts.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "mfc/dc.h"
#include "mfc/ddx.h"
#include "satellite/Diseqc12Panel.h"
#include "satellite/SatelliteEditDlg.h"
#include "satellite/SatellitePanel.h"
#include "scan/ScanMessages.h"
#include "scan/ScanRequest.h"
#include "scan/ScanRowMarks.h"
#include "win32/msgbox.h"

namespace {

constexpr int kRememberedTicks = 1000;  // ticks kept over an edit, by row
constexpr int kEditAdd = 1;
constexpr int kEditChange = 2;

// Joins frequency, symbol rate and a polarization letter: 11778, 27500 and 1 give "11778/27500/H".
// Only 1 reads as H, everything else as V.
CString TransponderText(const TransponderEntry& entry) {
  CString frequency, rate, text;
  frequency.Format("%d", static_cast<int>(entry.frequency));
  rate.Format("%d", static_cast<int>(entry.symbolRate));
  text.Format(entry.polarization == 1 ? "%s/%s/H" : "%s/%s/V", static_cast<const char*>(frequency),
              static_cast<const char*>(rate));
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSatelliteScanMenuDlg, CDialog)
  ON_BN_CLICKED(kMenuStartScanId, &CSatelliteScanMenuDlg::OnStartScan)
  ON_BN_CLICKED(kMenuEditId, &CSatelliteScanMenuDlg::OnEdit)
  ON_BN_CLICKED(kMenuAddId, &CSatelliteScanMenuDlg::OnAdd)
  ON_BN_CLICKED(kMenuSelectAllId, &CSatelliteScanMenuDlg::OnSelectAll)
  ON_BN_CLICKED(kMenuUnselectAllId, &CSatelliteScanMenuDlg::OnUnselectAll)
  ON_BN_CLICKED(kMenuSelectHorizontalId, &CSatelliteScanMenuDlg::OnSelectHorizontal)
  ON_BN_CLICKED(kMenuSelectVerticalId, &CSatelliteScanMenuDlg::OnSelectVertical)
  ON_NOTIFY(NM_CLICK, kMenuListId, &CSatelliteScanMenuDlg::OnListClick)
  ON_MESSAGE(WM_PAGE_SCAN_ITEM, &CSatelliteScanMenuDlg::OnPageScanItem)
  ON_MESSAGE(WM_PAGE_SCAN_FOUND, &CSatelliteScanMenuDlg::OnPageScanFound)
  ON_MESSAGE(WM_PAGE_SCAN_END, &CSatelliteScanMenuDlg::OnPageScanEnd)
  ON_WM_PAINT()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSatelliteScanMenuDlg::CSatelliteScanMenuDlg(CWnd* parent) : CDialog(IDD, parent) {}

// OnOK and OnClose null the pointer after freeing the list, so a list released there is not
// released again here.
CSatelliteScanMenuDlg::~CSatelliteScanMenuDlg() {
  m_bars.Destroy();
  CSatelliteDatabase::FreeTransponderList(m_pTransponders);
}

// The owning panel must be handed in before the dialog opens, because OnInitDialog fills the list
// from it. Which of the five pointers is set also tells RefillList and OwnerScanParams what kind
// of switch they deal with.
void CSatelliteScanMenuDlg::SetOwnerPanel(CSingleLnbPanel* panel) { m_pSingle = panel; }
void CSatelliteScanMenuDlg::SetOwnerPanel(CToneSwitchPanel* panel) { m_pTone = panel; }
void CSatelliteScanMenuDlg::SetOwnerPanel(CSimpleDiseqcPanel* panel) { m_pSimple = panel; }
void CSatelliteScanMenuDlg::SetOwnerPanel(CDiseqc10Panel* panel) { m_pDiseqc10 = panel; }
void CSatelliteScanMenuDlg::SetOwnerPanel(CDiseqc12Panel* panel) { m_pDiseqc12 = panel; }

// The first pointer set wins. The last one is returned untested, so the result is null when no
// panel was handed in, and callers check for that.
CSatellitePanel* CSatelliteScanMenuDlg::Owner() const {
  if (m_pSingle) return m_pSingle;
  if (m_pTone) return m_pTone;
  if (m_pSimple) return m_pSimple;
  if (m_pDiseqc10) return m_pDiseqc10;
  return m_pDiseqc12;
}

void CSatelliteScanMenuDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kMenuListId, m_list);
}

// The base call attaches m_list through DoDataExchange, so it has to come before the columns and
// rows are made. Without a main frame the setup stops early and the list stays empty.
BOOL CSatelliteScanMenuDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_frame = AppMainFrame();
  if (!m_frame) return FALSE;
  if (m_frame->m_bDiscRecording) GetDlgItem(kMenuStartScanId)->EnableWindow(FALSE);
  ApplyDialogTexts(this, "Dialog20");
  SetDlgItemText(IDOK, GetLanguageText(g_strLanguageFile, "32788"));

  // Column 0 carries just the check box, with an empty text. Columns 1 and 2 take the transponder
  // and modulation texts from RefillList.
  int column = 0;
  for (auto [key, width] : {std::pair{"String126", 30}, std::pair{"String128", 120}, std::pair{"String205", 160},
                            std::pair{"String127", 230}})
    m_list.InsertColumn(column++, GetLanguageText(g_strLanguageFile, key), LVCFMT_LEFT, width);
  RefillList();

  m_bars.Create(this, kPanelStrengthBarId, kPanelQualityBarId, kPanelStrengthTextId, kPanelQualityTextId);
  ShowSignal(m_frame->m_nSignalStrength, m_frame->m_nSignalQuality);
  // Freshly inserted rows start unticked, so this must follow RefillList. The menu opens with
  // every transponder chosen.
  TickRows(-1);

  CRect place;
  GetWindowRect(&place);
  MoveWindow(place.left + 30, place.top + 100, place.Width(), place.Height());
  UpdateData(FALSE);
  return TRUE;
}

// Rereads the owner's current section and rebuilds the rows from the database. It runs at opening
// and again after each edit. When it returns early, the list, m_section, name and position all
// stay as they were.
void CSatelliteScanMenuDlg::RefillList() {
  CSatellitePanel* owner = Owner();
  if (!owner) return;
  const int section = owner->GetScanSection();
  if (section == 0 && !m_pDiseqc12) return;  // no Scan pressed; the positioner's slot 0 is Sat1
  m_section = owner->GetSectionValues(section);

  // "<name>  (<position>)": the position counts four characters.
  const CString& text = m_section.satellite;
  // "Name  (19.2E)" has its brackets at 6 and 12, so the position is "19.2E" cut to "19.2" and the
  // name is "Name" without its trailing blanks. With neither bracket present, Find gives -1 for
  // both: the position becomes the first four characters of the text and the name the whole text.
  const int open = text.Find('(');
  const int close = text.Find(')');
  m_strPosition = (close > open ? text.Mid(open + 1, close - open - 1) : text.Mid(open + 1)).Left(4);
  m_strName = open >= 0 ? text.Left(open) : text;
  m_strName.TrimRight(' ');

  CSatelliteDatabase database;
  // The rows hold only texts, not pointers to entries, so the old chain can go before the new one
  // is read.
  CSatelliteDatabase::FreeTransponderList(m_pTransponders);
  m_pTransponders = database.ReadTransponderList(m_strPosition);

  m_list.DeleteAllItems();
  int row = 0;
  // Row n stands for the nth entry of the chain. TickRows and OnStartScan walk both side by side
  // and rely on this, so the rows must not be sorted or removed on their own.
  for (const TransponderEntry* entry = m_pTransponders; entry; entry = entry->next, ++row) {
    m_list.InsertItem(row, "");
    m_list.SetItemText(row, 1, TransponderText(*entry));
    m_list.SetItemText(row, 2, SatelliteModulationText(static_cast<int>(entry->modulation)));
  }
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
}

// May be called before the window exists, in which case the values are dropped. The lock state is
// read from the frame at the moment of drawing, not passed in.
void CSatelliteScanMenuDlg::ShowSignal(int strength, int quality) {
  if (!GetSafeHwnd()) return;
  m_bars.Show(strength, quality, m_frame && m_frame->m_bSignalLocked);
}

void CSatelliteScanMenuDlg::OnPaint() {
  CPaintDC dc(this);
  m_bars.Paint(m_frame && m_frame->m_bSignalLocked);
}

// A negative argument ticks all rows, 0 the vertical ones and any other value the horizontal ones.
// Rows that don't match lose their tick: TickRows(1) on an entry with polarization 0 compares
// false with true and clears the box, while polarization 1 compares false with false and sets it.
void CSatelliteScanMenuDlg::TickRows(int polarization) {
  int row = 0;
  for (const TransponderEntry* entry = m_pTransponders; entry && row < m_list.GetItemCount();
       entry = entry->next, ++row)
    m_list.SetCheck(row, polarization < 0 || (polarization == 0) == (entry->polarization == 0));
}

void CSatelliteScanMenuDlg::OnSelectAll() { TickRows(-1); }

void CSatelliteScanMenuDlg::OnUnselectAll() {
  for (int row = 0; row < m_list.GetItemCount(); ++row) m_list.SetCheck(row, FALSE);
}

void CSatelliteScanMenuDlg::OnSelectHorizontal() { TickRows(1); }

void CSatelliteScanMenuDlg::OnSelectVertical() { TickRows(0); }

// A click on the text of a row flips its tick. In column 0 the list control already flips the box
// itself, so a second flip here would cancel the first. A click below the last row hits nothing
// and gives -1.
void CSatelliteScanMenuDlg::OnListClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
  LVHITTESTINFO hit{};
  hit.pt = click->ptAction;
  const int row = m_list.SubItemHitTest(&hit);
  // The check box column keeps its own clicks.
  if (row < 0 || hit.iSubItem == 0) return;
  m_list.SetCheck(row, !m_list.GetCheck(row));
}

// Turns the number of a scan item, counted from 1, into its row. With rows 0, 2 and 5 ticked,
// number 2 gives row 2 and number 4 gives -1. This holds only while the ticks are the ones the
// scan was started with.
int CSatelliteScanMenuDlg::TickedRow(int number) const {
  int ticked = 0;
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (m_list.GetCheck(row) && ++ticked == number) return row;
  return -1;
}

// Builds one scan item for each ticked row and runs the scan inside this call. The user can still
// back out at the recording question, before devices are stopped and old results are erased.
void CSatelliteScanMenuDlg::OnStartScan() {
  if (m_bScanning || !m_pTransponders || !m_frame || !m_frame->GetDeviceManager()) return;
  if (!m_frame->AskToFinishRecording()) return;
  m_frame->StopDevicesForSetup();
  for (int row = 0; row < m_list.GetItemCount(); ++row) m_list.SetItemText(row, kMenuResultColumn, "");
  UpdateData(FALSE);

  ScanItem* chain = nullptr;
  // tail points at the link to be filled next, first chain itself and then the next field of the
  // last item. Items are thus appended in row order, which TickedRow needs to find their rows
  // again.
  ScanItem** tail = &chain;
  int count = 0;
  int row = 0;
  for (const TransponderEntry* entry = m_pTransponders; entry && row < m_list.GetItemCount();
       entry = entry->next, ++row) {
    if (!m_list.GetCheck(row)) continue;
    ScanItem* item = NewScanItem();
    // When no further item can be had, the scan goes on with those already chained. If the very
    // first one fails, count stays 0 and the branch for an empty choice is taken.
    if (!item) break;
    item->frequency = static_cast<int32_t>(entry->frequency);
    item->symbolRate = static_cast<int32_t>(entry->symbolRate);
    item->polarisation = static_cast<int32_t>(entry->polarization);
    item->modulation = static_cast<int32_t>(entry->modulation);
    *tail = item;
    tail = &item->next;
    ++count;
  }
  if (count == 0) {
    FreeScanItems(chain);
    MessageBox(GetLanguageText(g_strLanguageFile, "String88"));
    return;
  }

  // The request of the last scan has ended: its scan returned before this one.
  m_request.reset(NewScanRequest());
  // The frame only borrows the request. m_request keeps owning it, also after the scan has
  // returned.
  m_frame->m_pSatelliteScan = m_request.get();
  m_request->SetScanParameters(OwnerScanParams());
  m_request->m_nItemCount = count;
  // The frame's progress dialog leaves this menu enabled: no tick, edit or
  // second scan while the scan writes into its rows.
  m_bScanning = true;
  // Disabling blocks mouse and keyboard input but not messages, so the WM_PAGE_SCAN handlers can
  // still write into the rows.
  EnableWindow(FALSE);
  m_request->ScanTransponders(chain, this);  // the request takes the chain
  // The window must be enabled again before SetActiveWindow, so that it can take input when it
  // comes to the front.
  EnableWindow(TRUE);
  m_bScanning = false;
  if (m_frame->m_pSatelliteScan == m_request.get()) m_frame->m_pSatelliteScan = nullptr;  // no end came
  SetActiveWindow();
}

// Translates list positions of the panel into scan values. Power is the clearest case: position 0
// means on for the single LNB, position 1 for the others, and both give lnbPower 1.
SatelliteScanParams CSatelliteScanMenuDlg::OwnerScanParams() const {
  SatelliteScanParams params;
  params.position = m_strPosition;
  params.name = m_strName;
  params.lnb1 = m_section.lnb1;
  params.lnb2 = m_section.lnb2;
  // The custom type is passed on unchanged only for the DiSEqC 1.2 panel; the other panels send it
  // as circular.
  params.lnbType = m_section.lnbType == kLnbCustom && !m_pDiseqc12 ? kLnbCircular : m_section.lnbType;
  // The single LNB lists "ON" first, the others "OFF".
  params.lnbPower = m_section.power == (m_pSingle ? 0 : 1) ? 1 : 0;
  const CSatellitePanel* owner = Owner();
  const int section = owner ? owner->GetScanSection() : 0;
  if (m_pTone) params.toneMode = section == 1 ? 2 : 1;  // "22KHz Tone" on, "0KHz" off
  if (m_pSimple) {
    params.toneBurstA = section == 1 ? 1 : 0;
    params.toneBurstB = section == 2 ? 1 : 0;
  }
  if (m_pDiseqc10) params.diseqcPort = section;
  // For the positioner the port is the slot kept in the frame, not the section number used for
  // DiSEqC 1.0.
  if (m_pDiseqc12 && m_frame) params.diseqcPort = m_frame->m_nScanPositionerSlot;
  return params;
}

LRESULT CSatelliteScanMenuDlg::OnPageScanItem(WPARAM index, LPARAM) {
  const int row = TickedRow(static_cast<int>(index));
  if (row >= 0) MarkScanningRow(m_list, row, kMenuResultColumn);
  return 0;
}

// The message carries only the found programs, so the item number comes from the frame. It counts
// from 1 over the ticked rows, as in OnPageScanItem.
LRESULT CSatelliteScanMenuDlg::OnPageScanFound(WPARAM found, LPARAM) {
  const int row = m_frame ? TickedRow(m_frame->m_nScanItemIndex) : -1;
  if (row >= 0) m_list.SetItemText(row, kMenuResultColumn, ScanFoundText(reinterpret_cast<const ProgramNode*>(found)));
  return 0;
}

LRESULT CSatelliteScanMenuDlg::OnPageScanEnd(WPARAM, LPARAM) {
  ClearScanningMark(m_list, kMenuResultColumn);
  return 0;
}

// Changing needs a selected row, adding does not. The ticks are collected before the editor opens
// because RefillList brings all rows back unticked. Ticks from row 1000 onwards are not
// remembered.
void CSatelliteScanMenuDlg::RunEditor(int mode) {
  if (!m_frame) return;
  if (mode == kEditChange && m_list.GetSelectedCount() == 0) return;
  std::vector<int> ticked;
  for (int row = 0; row < std::min(m_list.GetItemCount(), kRememberedTicks); ++row)
    if (m_list.GetCheck(row)) ticked.push_back(row);
  m_nEditMode = mode;
  CSatelliteEditDlg editor(this);
  editor.SetOwner(this);
  editor.DoModal();
  RefillList();
  // The ticks stay with the row positions.
  for (int row : ticked)
    if (row < m_list.GetItemCount()) m_list.SetCheck(row, TRUE);
}

void CSatelliteScanMenuDlg::OnEdit() { RunEditor(kEditChange); }

void CSatelliteScanMenuDlg::OnAdd() { RunEditor(kEditAdd); }

// The pointer is nulled because the object outlives its window: the destructor frees the list
// again, and TickRows and OnStartScan take null as an empty list.
void CSatelliteScanMenuDlg::OnOK() {
  CSatelliteDatabase::FreeTransponderList(m_pTransponders);
  m_pTransponders = nullptr;
  CDialog::OnOK();
}

void CSatelliteScanMenuDlg::OnClose() {
  CSatelliteDatabase::FreeTransponderList(m_pTransponders);
  m_pTransponders = nullptr;
  CDialog::OnClose();
}

// The destructor destroys the bars as well, so Destroy has to bear a second call.
void CSatelliteScanMenuDlg::OnDestroy() {
  CDialog::OnDestroy();
  m_bars.Destroy();
}
