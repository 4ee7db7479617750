// The channel-list panel's element table, its lists created on the applied
// skin, the category buttons and the filling of the lists.
#include "panels/ProgramListPanel.h"

#include <cstring>

#include "app/MainFrame.h"
#include "mfc/app.h"
#include "mfc/controls.h"
#include "skin/SkinGroup.h"
#include "skin/SkinMessages.h"
#include "win32/commctrl.h"
#include "win32/metrics.h"

using namespace programlist;

namespace {

// The second field is the id by which the panel later finds an element with FindObjectById: kView
// supplies the rectangle for the lists, and the category ids supply the buttons to press, show or
// hide.
const SkinElementDesc kElements[] = {
    {"List_Close", kClose, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_Down", kDown, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_Up", kUp, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_Scramble", kScramble, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_FreeToAir", kFreeToAir, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_TV", kTv, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_Radio", kRadio, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_DST", kSatellite, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_DCT", kCable, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_DTT", kTerrestrial, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_SCT", kAnalog, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_FSTR", kAllTypes, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_Ascend", kAscend, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_Descend", kDescend, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_FM", kFm, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_Move", kMoveSlider, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_Move2", kMoveSlider2, 0, 0, "", 1, 0, 0, 0, "", 0.5},
    {"List_View", kView, 0, 0, "", 1, 0, 0, 0, "", 0.5},
};

// Widths of the icon, number, name and class columns, in the order in which InsertRow fills them.
constexpr int kColumnWidths[4] = {20, 50, 250, 60};
constexpr int kUnsetIcon = 1;  // a row's icon until its record's icon is known

}  // namespace

// The position in this array is also the index into m_pressed. A command that is not listed has no
// pressed state: IsPressed answers FALSE for it and SetPressed ignores it.
const UINT CProgramListPanel::kToggles[kToggleCount] = {kAscend, kDescend, kScramble, kFreeToAir, kTv, kRadio,
                                                        kSatellite, kCable, kTerrestrial, kAnalog, kFm};

// The range entries depend on the numeric order of the command ids. An id that falls inside a
// range but belongs to no category reaches OnFilter and is ignored there.
BEGIN_MESSAGE_MAP(CProgramListPanel, CSkinDialog)
  ON_WM_DESTROY()
  ON_MESSAGE(WM_PROGRAMLIST_CLICK, &CProgramListPanel::OnProgramListClick)
  ON_MESSAGE(WM_PROGRAMLIST_DBLCLK, &CProgramListPanel::OnProgramListDblClk)
  ON_MESSAGE(WM_SKINSLIDER_POS, &CProgramListPanel::OnSliderPos)
  ON_MESSAGE(WM_SKINBUTTON_HOVER, &CProgramListPanel::OnSkinButtonHover)
  ON_COMMAND(kClose, &CProgramListPanel::OnClose)
  ON_COMMAND(kUp, &CProgramListPanel::OnListUp)
  ON_COMMAND(kDown, &CProgramListPanel::OnListDown)
  ON_COMMAND_RANGE(kSatellite, kSatellite, &CProgramListPanel::OnFilter)
  ON_COMMAND_RANGE(kScramble, kRadio, &CProgramListPanel::OnFilter)
  ON_COMMAND_RANGE(kCable, kTerrestrial, &CProgramListPanel::OnFilter)
  ON_COMMAND_RANGE(kAnalog, kAnalog, &CProgramListPanel::OnFilter)
  ON_COMMAND_RANGE(kFm, kFm, &CProgramListPanel::OnFilter)
  ON_COMMAND(kAscend, &CProgramListPanel::OnAscend)
  ON_COMMAND(kDescend, &CProgramListPanel::OnDescend)
END_MESSAGE_MAP()

CProgramListPanel::CProgramListPanel(CMainFrame* frame, CSkinGroup* group) : CSkinDialog(frame, group), m_frame(frame) {
  // Despite the field's name, a non-zero m_nRecFavListAscend selects the descending button.
  // Without a frame the panel starts ascending, and exactly one of the two buttons is marked
  // pressed.
  BOOL descending = m_frame && m_frame->m_nRecFavListAscend != 0;
  m_pressed[ToggleIndex(kDescend)] = descending;
  m_pressed[ToggleIndex(kAscend)] = !descending;
}

CProgramListPanel::~CProgramListPanel() = default;

const SkinElementDesc* CProgramListPanel::ElementTable() { return kElements; }
int CProgramListPanel::ElementCount() { return static_cast<int>(std::size(kElements)); }

int CProgramListPanel::BindElementTable() { return skin::ApplyElementTable(m_group, kElements, ElementCount()); }

int CProgramListPanel::ToggleIndex(UINT command) const {
  for (int i = 0; i < kToggleCount; ++i)
    if (kToggles[i] == command) return i;
  return -1;
}

BOOL CProgramListPanel::IsPressed(UINT command) const {
  int i = ToggleIndex(command);
  return i >= 0 && m_pressed[i];
}

void CProgramListPanel::SetPressed(UINT command, BOOL pressed) {
  if (int i = ToggleIndex(command); i >= 0) m_pressed[i] = pressed;
}

// Copies m_pressed to the skin's buttons. SetPressed changes just the array, so a change becomes
// visible after this call.
void CProgramListPanel::UpdateFilterButtons() {
  if (!m_group) return;
  for (int i = 0; i < kToggleCount; ++i)
    if (CSkinObject* o = m_group->FindObjectById(static_cast<int>(kToggles[i]))) o->SetToggle(m_pressed[i]);
}

// Hides the button of a category whose list is missing or empty. It counts the rows in the
// controls, so the lists have to be filled first.
void CProgramListPanel::ShowFilterButtons() {
  if (!m_group) return;
  static const int kOrder[] = {5, 1, 2, 3, 4, 6, 7, 8, kFmCategory};
  for (int category : kOrder) {
    CProgramListCtrl* list = GetList(category);
    if (CSkinObject* o = m_group->FindObjectById(static_cast<int>(FilterCommand(category))))
      o->Show(list && list->GetItemCount() > 0);
  }
}

// Slot i of m_lists serves the category CategoryOfIndex(i). An unknown category gives a null
// pointer, as does a slot whose list has not been created.
CProgramListCtrl* CProgramListPanel::GetList(int category) const {
  int i = CategoryIndex(category);
  return i < 0 ? nullptr : m_lists[static_cast<size_t>(i)].get();
}

// IsWindowVisible also looks at the parent windows, so the result is null while the panel itself
// is hidden, even if one of its lists is marked as shown.
CProgramListCtrl* CProgramListPanel::GetVisibleList() const {
  for (const auto& list : m_lists)
    if (list && list->GetSafeHwnd() && list->IsWindowVisible()) return list.get();
  return nullptr;
}

// Both ends of the range are included.
bool CProgramListPanel::HasLists(int first, int last) const {
  for (int c = first; c <= last; ++c)
    if (!GetList(c)) return false;
  return true;
}

// Both accessors index their array without checking, so the category must be one that
// CategoryIndex knows. GetTopRow is the checked way to read, giving 0 for an unknown category.
int& CProgramListPanel::TopRow(int category) { return m_topRow[CategoryIndex(category)]; }
int& CProgramListPanel::RememberedRow(int category) { return m_rememberedRow[CategoryIndex(category)]; }

int CProgramListPanel::GetTopRow(int category) const {
  int i = CategoryIndex(category);
  return i < 0 ? 0 : m_topRow[i];
}

// Puts a new list into the first empty slot of m_lists, which takes ownership; the returned
// pointer is borrowed. A free slot is a precondition. On a failed Create the unique_ptr releases
// the object and the result is null.
CProgramListCtrl* CProgramListPanel::CreateListControl(const RECT& rect) {
  auto list = std::make_unique<CProgramListCtrl>(this);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER |
                LVS_NOSORTHEADER;
  // The list is a child of the background static rather than of the panel, which is why the panel
  // is handed to the constructor as owner: that is how clicks reach it. The lists share one
  // control id and are told apart by pointer.
  if (!list->Create(style, rect, &m_backgroundStatic, kListControlId)) return nullptr;
  list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
  for (int c = 0; c < 4; ++c) list->InsertColumn(c, "", LVCFMT_LEFT, kColumnWidths[c]);
  CProgramListCtrl* raw = list.get();
  for (auto& slot : m_lists)
    if (!slot) {
      slot = std::move(list);
      break;
    }
  return raw;
}

// Sets the panel up in a fixed order: lists, colour and font, window position, rows per page,
// starting category, then contents. The later steps rely on the earlier ones, and set-up ends
// early if the frame, the group or one of the view, ascend and descend elements is missing.
void CProgramListPanel::OnSkinApplied() {
  if (!m_frame) return;
  SetAccelerators(m_frame->m_hAccelTable);  // the frame's keys work while the panel has the focus
  if (!m_group) return;
  CSkinObject* view = m_group->FindObjectById(kView);
  if (!view || !m_group->FindObjectById(kAscend) || !m_group->FindObjectById(kDescend)) return;
  RECT rect;
  view->GetRect(&rect);
  // The lists lie on top of each other in the same rectangle and take turns being shown. If one
  // cannot be created, set-up ends here, which lets the code below use each list without a null
  // check.
  for (int i = 0; i < kCategoryCount; ++i)
    if (!CreateListControl(rect)) return;

  ReadBackgroundColor(rect);
  // Starts from the dialog's font, so that the fields not overwritten below, the face name among
  // them, keep its values.
  LOGFONT lf{};
  if (CFont* font = GetFont()) font->GetLogFont(&lf);
  lf.lfHeight = 14;
  lf.lfWidth = 0;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = FALSE;
  lf.lfUnderline = FALSE;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfCharSet = DEFAULT_CHARSET;
  CString face = m_group->GetFontFace();
  // A skin font named "System" leaves the dialog's own face in place.
  if (face.CompareNoCase("System") != 0) {
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    // strncpy adds no terminator when the name fills the space it is given.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  }
  m_listFont.CreateFontIndirect(&lf);
  m_icons = std::make_unique<CImageList>();
  // Cuts the bitmap into images 16 pixels wide and treats the colour (0, 128, 128) as transparent.
  // If this fails, the lists work without icons.
  if (!m_icons->Create(kIconBitmapId, 16, 0, RGB(0, 128, 128))) m_icons.reset();

  // InitializeFlatSB has to come first for each window, because the other FlatSB calls need it.
  // The vertical bar's range and position are set later by UpdateListScrollBar.
  for (auto& list : m_lists) {
    ::InitializeFlatSB(list->GetSafeHwnd());
    ::FlatSB_EnableScrollBar(list->GetSafeHwnd(), SB_BOTH, ESB_DISABLE_BOTH);
    ::FlatSB_ShowScrollBar(list->GetSafeHwnd(), SB_HORZ, FALSE);
    list->SetBkColor(m_listBackground);
    list->SetTextBkColor(m_listBackground);
    list->SetTextColor(m_group->GetFontColor());
    list->SetFont(&m_listFont, TRUE);
    if (m_icons) list->SetImageList(m_icons.get(), LVSIL_SMALL);
  }

  // At the right edge of the screen, centred vertically.
  CRect window;
  GetWindowRect(&window);
  // On a 1920 by 1080 screen a panel of 400 by 600 goes to x = 1520 and y = 240. A panel larger
  // than the screen is held at 0, so its top left corner stays visible.
  int x = std::max(0, ::GetSystemMetrics(SM_CXSCREEN) - window.Width());
  int y = std::max(0, (::GetSystemMetrics(SM_CYSCREEN) - window.Height()) / 2);
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateWindow();

  // Must run before RefreshAllLists, which uses the row count for the slider range and for
  // scrolling to the remembered row.
  MeasureRowsPerPage();

  m_category = m_frame->m_nBroadcastMode;
  // A broadcast mode that is no category falls back to 2, the unscrambled channels.
  if (CategoryIndex(m_category) < 0) m_category = 2;
  if (m_category == kAnalogCategory) {
    m_currentRow = m_frame->m_nPlayAnaproPos;
    Sorted(kAscend, kDescend, 1);
  } else {
    m_currentRow = 0;
  }
  // The lists are created visible, and EnterCategory returns early for a list that is already
  // visible. Without this step the first category would get no sorting and no scroll range.
  for (auto& list : m_lists) list->ShowWindow(SW_HIDE);
  RefreshAllLists();
  ShowFilterButtons();
}

// Samples the background picture at the crossings of its third lines within the view and averages
// them: a view 300 wide is read at 100 and 200 from its left edge. Without a loaded picture
// m_listBackground keeps its value.
void CProgramListPanel::ReadBackgroundColor(const RECT& view) {
  CDC dc;
  if (!m_loadedBackground.GetSafeHandle() || !dc.CreateCompatibleDC(nullptr)) return;
  CBitmap* old = dc.SelectObject(&m_loadedBackground);
  int w = view.right - view.left, h = view.bottom - view.top;
  COLORREF samples[4] = {
      dc.GetPixel(view.left + w / 3, view.top + h / 3),
      dc.GetPixel(view.left + 2 * (w / 3), view.top + h / 3),
      dc.GetPixel(view.left + w / 3, view.top + 2 * (h / 3)),
      dc.GetPixel(view.left + 2 * (w / 3), view.top + 2 * (h / 3)),
  };
  // The bitmap has to be deselected before the device context is destroyed, and it cannot be
  // selected into another one until then.
  dc.SelectObject(old);
  m_listBackground = AverageColor(samples);
}

void CProgramListPanel::MeasureRowsPerPage() {
  // Measured on a row of its own: the lists are still empty here, and an empty
  // list has no row to measure.
  CProgramListCtrl* list = m_lists[0].get();
  CRect window, label;
  list->GetWindowRect(&window);
  // The temporary row is removed again only if it was added here, so rows already in the list are
  // left alone. If no rectangle can be read, the height is 0 and RowsPerPage answers 0.
  bool added = list->GetItemCount() == 0 && list->InsertItem(0, "") == 0;
  int rowHeight = list->GetSubItemRect(0, 1, LVIR_LABEL, label) ? label.Height() : 0;
  if (added) list->DeleteItem(0);
  m_rowsPerPage = RowsPerPage(window.Height(), rowHeight);
}

// WM_DESTROY reaches a parent before its child windows are destroyed, so the list handles can
// still be used here. Emptying the slots also makes room for CreateListControl to fill them again.
void CProgramListPanel::OnDestroy() {
  CSkinDialog::OnDestroy();
  if (!m_frame) return;
  m_listFont.DeleteObject();
  for (auto& list : m_lists) {
    if (list && list->GetSafeHwnd()) list->DestroyWindow();
    list.reset();
  }
}

// The panel does not close itself but posts the favourite-list command to the frame, which handles
// it after this handler has returned.
void CProgramListPanel::OnClose() {
  if (m_frame && m_frame->GetSafeHwnd()) m_frame->PostMessage(WM_COMMAND, kFavoriteListCommand, 0);
}

// ---- Rows.

void CProgramListPanel::InsertRow(CProgramListCtrl* list, int row, int number, const CString& name,
                                  const CString& className, int icon) {
  // The control reports where the row really went, and the texts and icon follow that position,
  // while the item data keeps the requested row. A failed insert skips the row.
  int at = list->InsertItem(row, "", kUnsetIcon);
  if (at < 0) return;
  CString text;
  text.Format("%d", number);
  list->SetItemText(at, 1, text);
  list->SetItemText(at, 2, name);
  list->SetItemText(at, 3, className);
  list->SetItemData(at, static_cast<DWORD_PTR>(row));  // the index of the row's sort values
  list->SetItem(at, 0, LVIF_IMAGE, nullptr, icon, 0, 0, 0);
}

void CProgramListPanel::AddProgramRow(const ProgramRecord& record, CProgramListCtrl* list, int row) {
  // The field need not be terminated when it is full, so the length is limited to its size.
  CString className(record.className, static_cast<int>(::strnlen(record.className, sizeof record.className)));
  InsertRow(list, row, record.number, ServiceName(record), className, RowIcon(record));
}

void CProgramListPanel::SetFmRow(const ProgramRecord& record, CProgramListCtrl* list, int row) {
  if (list) InsertRow(list, row, record.number, FmLabel(record), "", kFmIcon);
}

// Rebuilds one category's rows from the frame's linked lists. If the source is not present, it
// returns before the old rows are deleted, so the list keeps what it showed.
void CProgramListPanel::FillCategoryList(int category) {
  CProgramListCtrl* list = GetList(category);
  if (!list || !m_frame) return;
  // Every category except FM and analog filters the same favourite list, so one record can appear
  // in several: a scrambled satellite channel with video is taken by categories 1, 3 and 5.
  const ProgramNode* source = category == kFmCategory       ? m_frame->m_pFmList
                              : category == kAnalogCategory ? m_frame->m_pAnalogList
                                                            : m_frame->m_pFavoriteList;
  // Analog goes by its flag instead of the list head, because the two AV input rows are added even
  // when no analog channel is stored.
  bool present = category == kAnalogCategory ? m_frame->m_bAnalogList != FALSE : source != nullptr;
  if (!present) return;
  list->DeleteAllItems();
  int row = 0;
  for (const ProgramNode* n = source; n; n = n->pNext) {
    // Records that are passed over do not advance row, so row numbers and item data stay without
    // gaps.
    if (!CategoryTakes(category, *n)) continue;
    if (category == kFmCategory) SetFmRow(*n, list, row);
    else AddProgramRow(*n, list, row);
    ++row;
  }
  if (category == kAnalogCategory)
    for (int number : {kSVideoNumber, kCompositeNumber})
      AddProgramRow(AvInputRecord(number, m_frame->m_nAvDevice, m_frame->m_nAnalogTvInput, m_frame->m_nSaveCountryCode),
                    list, row++);
}

// ---- Categories.

void CProgramListPanel::OnFilter(UINT command) {
  // Searches for the category whose button sends this command; a command without one changes
  // nothing.
  for (int i = 0; i < kCategoryCount; ++i) {
    int category = CategoryOfIndex(i);
    if (FilterCommand(category) == command) {
      EnterCategory(category);
      return;
    }
  }
}

// Switches the panel to a category. The buttons are updated even if its list is already on show,
// but in that case the sorting, the scroll position and the slider are left as they are.
void CProgramListPanel::EnterCategory(int category) {
  // Clears the category buttons alone; the ascending and descending buttons keep their state.
  for (int i = 0; i < kCategoryCount; ++i) SetPressed(FilterCommand(CategoryOfIndex(i)), FALSE);
  SetPressed(FilterCommand(category), TRUE);
  m_category = category;
  UpdateFilterButtons();
  CProgramListCtrl* list = GetList(category);
  if (!list || list->IsWindowVisible()) return;
  // The other lists are hidden first, since they share the rectangle and GetVisibleList returns
  // the first visible one it finds.
  for (auto& l : m_lists)
    if (l) l->ShowWindow(SW_HIDE);
  list->ShowWindow(SW_SHOW);
  if (category != kFmCategory) SortCurrentList();
  m_itemCount = list->GetItemCount();
  UpdateListScrollBar(list, m_itemCount, TopRow(category));
  UpdateScrollSlider(category, m_itemCount);
  SetSliderPos(kMoveSlider, 0);
}

void CProgramListPanel::UpdateListScrollBar(CProgramListCtrl* list, int count, int pos) {
  ::FlatSB_SetScrollRange(list->GetSafeHwnd(), SB_VERT, 0, count, TRUE);
  ::FlatSB_SetScrollPos(list->GetSafeHwnd(), SB_VERT, pos, TRUE);
}

// The range ends at the last row that can be at the top: 50 rows with 20 per page give 0 to 30,
// and a list shorter than a page gives 0 to 0. Categories 6 and FM pass a step of 0 instead of a
// page.
void CProgramListPanel::UpdateScrollSlider(int category, int count) {
  int step = category == 6 || category == kFmCategory ? 0 : m_rowsPerPage;
  SetSliderRange(kMoveSlider, 0, std::max(0, count - m_rowsPerPage), step);
}

// Refills every list, but enters just the current category, and does so after its rows are in
// place, because EnterCategory sorts and counts them.
void CProgramListPanel::RefreshAllLists() {
  for (int i = 0; i < kCategoryCount; ++i) {
    int category = CategoryOfIndex(i);
    CProgramListCtrl* list = GetList(category);
    if (!list) continue;
    FillCategoryList(category);
    if (category == m_category) {
      m_currentRow = RememberedRow(category);
      EnterCategory(category);
      // Calls OnListDown once for each row by which the remembered row lies beyond the first page:
      // row 25 with 20 rows per page starts n at 6 and makes up to 6 calls. A row on the first
      // page needs none.
      for (int n = m_currentRow - m_rowsPerPage + 1; m_currentRow >= m_rowsPerPage && n > 0; --n) OnListDown();
    }
    list->Invalidate();
  }
  RestoreSelection();
}
