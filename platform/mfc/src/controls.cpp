// The control classes' members that do more than send one message.
#include "mfc/controls.h"

#include <algorithm>
#include <cstring>

#include "gdi/image.h"
#include "gdi/objects.h"
#include "win32/resource.h"

// Wraps the standard controls, turning CString, CTime and reference arguments into the structures
// and pointers that window messages take. Creation registers the control window classes before a
// window is made. Owner-draw messages that the parent hands back arrive in OnChildNotify and go on
// to the virtual DrawItem, MeasureItem and CompareItem. CImageList holds a list handle together
// with the bitmaps that list draws from, and frees both in DeleteImageList.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CImageList, CObject)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

namespace {

BOOL CreateControl(CWnd* w, LPCSTR cls, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // A window can be created by class name only once that class is registered, so this comes first
  // on each creation.
  win32::RegisterControlClasses();
  return w->Create(cls, text, style, rect, parent, id);
}

}  // namespace

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_BUTTON, caption, style, rect, parent, id);
}

// Does nothing by default; an owner-draw button overrides it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // The result goes back as the answer to the message, while the return value only says that the
    // control took it.
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_EDIT, "", style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD a = 0, b = 0;
  // The positions come back through the two pointers, because the message's own return value packs
  // each into 16 bits and could not hold one above 65535.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  start = static_cast<int>(a);
  end = static_cast<int>(b);
}

int CEdit::GetLine(int line, LPSTR buffer, int maxLength) const {
  // EM_GETLINE reads the buffer's size from its first WORD, so a buffer too small for a WORD
  // cannot be used.
  if (!buffer || maxLength < static_cast<int>(sizeof(WORD))) return 0;
  // The size has to fit a WORD: 100000 is passed as 65535.
  WORD room = static_cast<WORD>(std::min(maxLength, 0xFFFF));
  // Copied bytewise because a char buffer need not be aligned for a WORD.
  std::memcpy(buffer, &room, sizeof room);
  return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_STATIC, text, style, rect, parent, id);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_COMBOBOX, "", style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const {
  int n = GetLBTextLen(index);
  // A negative length is the control's error value, as for an index out of range; the text is
  // emptied so no old value remains.
  if (n < 0) {
    text.Empty();
    return;
  }
  // GetBuffer(n) has room for n characters and the NUL; ReleaseBuffer(n) then records the known
  // length without searching for the NUL.
  GetLBText(index, text.GetBuffer(n));
  text.ReleaseBuffer(n);
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_LISTBOX, "", style, rect, parent, id);
}

void CListBox::GetText(int index, CString& text) const {
  // Works as CComboBox::GetLBText does: measure, empty the text on error, then fill the buffer
  // directly.
  int n = GetTextLen(index);
  if (n < 0) {
    text.Empty();
    return;
  }
  GetText(index, text.GetBuffer(n));
  text.ReleaseBuffer(n);
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_SCROLLBAR, "", style, rect, parent, id);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) const {
  if (!info) return FALSE;
  info->cbSize = sizeof(SCROLLINFO);
  // The mask picks which fields are fetched; the rest keep what the caller had in them.
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, TRACKBAR_CLASS, "", style, rect, parent, id);
}

void CSliderCtrl::GetRange(int& minPos, int& maxPos) const {
  minPos = GetRangeMin();
  maxPos = GetRangeMax();
}

void CSliderCtrl::SetRange(int minPos, int maxPos, BOOL redraw) {
  // The first message asks for no redraw, so the control repaints at most once, when both limits
  // are in place.
  SendMessage(TBM_SETRANGEMIN, FALSE, minPos);
  SendMessage(TBM_SETRANGEMAX, redraw, maxPos);
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, PROGRESS_CLASS, "", style, rect, parent, id);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE r{};
  // TRUE only chooses which limit the message returns; both are taken from the structure.
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
  lower = r.iLow;
  upper = r.iHigh;
}

namespace {

SYSTEMTIME ToSystemTime(const CTime& t) {
  // Day of week and milliseconds stay zero, since they are not filled in from CTime.
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(t.GetYear());
  st.wMonth = static_cast<WORD>(t.GetMonth());
  st.wDay = static_cast<WORD>(t.GetDay());
  st.wHour = static_cast<WORD>(t.GetHour());
  st.wMinute = static_cast<WORD>(t.GetMinute());
  st.wSecond = static_cast<WORD>(t.GetSecond());
  return st;
}

}  // namespace

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, DATETIMEPICK_CLASS, "", style, rect, parent, id);
}

BOOL CDateTimeCtrl::SetTime(const CTime& time) {
  SYSTEMTIME st = ToSystemTime(time);
  return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
}

BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME time) {
  // A null time selects GDT_NONE, which sets the control to "no date".
  return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, time ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(time)));
}

DWORD CDateTimeCtrl::GetTime(CTime& time) const {
  SYSTEMTIME st{};
  DWORD r = GetTime(&st);
  // With no date chosen, or on an error, time keeps its old value, so the caller must look at the
  // return value first.
  if (r == GDT_VALID) time = CTime(st);
  return r;
}

BOOL CDateTimeCtrl::SetRange(const CTime* minTime, const CTime* maxTime) {
  SYSTEMTIME range[2]{};
  // The flags tell the control which of the two entries count; a null limit leaves its entry
  // zeroed and its flag unset.
  DWORD flags = 0;
  if (minTime) {
    range[0] = ToSystemTime(*minTime);
    flags |= GDTR_MIN;
  }
  if (maxTime) {
    range[1] = ToSystemTime(*maxTime);
    flags |= GDTR_MAX;
  }
  return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  win32::RegisterControlClasses();
  // The tip window starts with no size or position; parent may be null, which leaves it without an
  // owner.
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | style, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr,
                  nullptr);
}

// Builds the key by which the control knows a tool. With idTool 0 the tool is the whole window:
// uId holds its handle and TTF_IDISHWND says so. Otherwise uId is the caller's number, for an area
// within the window. Later calls must pass the same wnd and idTool as AddTool did, or they name
// another tool.
void CToolTipCtrl::Fill(TOOLINFO* ti, CWnd* wnd, UINT_PTR idTool) const {
  *ti = TOOLINFO{};
  ti->cbSize = sizeof(TOOLINFO);
  ti->hwnd = wnd ? wnd->m_hWnd : nullptr;
  ti->uId = idTool ? idTool : reinterpret_cast<UINT_PTR>(ti->hwnd);
  ti->uFlags = idTool ? 0 : TTF_IDISHWND;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT toolRect, UINT_PTR idTool) {
  if (!wnd) return FALSE;
  TOOLINFO ti;
  Fill(&ti, wnd, idTool);
  // Lets the tooltip watch the window's mouse messages itself, so the program need not relay them.
  ti.uFlags |= TTF_SUBCLASS;
  // A given rectangle wins. Without one, a numbered tool gets the client area as it is now; after
  // a resize, SetToolRect must be called to match it.
  if (toolRect) ti.rect = *toolRect;
  else if (idTool) ::GetClientRect(wnd->m_hWnd, &ti.rect);
  ti.lpszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT idText, LPCRECT toolRect, UINT_PTR idTool) {
  CString text;
  // If the string is not found, text stays empty and the tool is added all the same.
  text.LoadString(idText);
  return AddTool(wnd, text, toolRect, idTool);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR idTool) {
  TOOLINFO ti;
  Fill(&ti, wnd, idTool);
  SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR idTool) {
  TOOLINFO ti;
  Fill(&ti, wnd, idTool);
  ti.lpszText = const_cast<LPSTR>(text);
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR idTool) const {
  TOOLINFO ti;
  Fill(&ti, wnd, idTool);
  // Zeroed first, so text becomes empty if the control writes nothing.
  char buf[256] = {};
  ti.lpszText = buf;
  SendMessage(TTM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(&ti));
  text = buf;
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR idTool, LPCRECT rect) {
  TOOLINFO ti;
  Fill(&ti, wnd, idTool);
  // A null rect sends an all-zero rectangle.
  if (rect) ti.rect = *rect;
  SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  // A list already held is not replaced: DeleteImageList or Detach has to come first.
  if (m_hImageList) return FALSE;
  m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
  return m_hImageList != nullptr;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  if (m_hImageList) return FALSE;
  HBITMAP bmp = ::LoadBitmap(win32::DefaultResourceModule(), MAKEINTRESOURCE(nBitmapID));
  BITMAP info{};
  // cx is checked here because the image count below divides by it.
  if (!bmp || !::GetObject(bmp, sizeof info, &info) || cx <= 0) {
    if (bmp) ::DeleteObject(bmp);
    return FALSE;
  }
  // The bitmap is a strip of images cx wide and as high as the bitmap: 64 pixels with cx 16 give
  // room for 4. A strip narrower than cx still asks for one.
  m_hImageList = ImageList_Create(cx, info.bmHeight, ILC_COLOR32 | ILC_MASK, std::max(1, info.bmWidth / cx), nGrow);
  if (m_hImageList && ImageList_AddMasked(m_hImageList, bmp, crMask) >= 0) {
    // The list goes on drawing from the bitmap, so it is kept until the list is destroyed.
    m_copies.push_back(bmp);
    return TRUE;
  }
  ::DeleteObject(bmp);
  // Serves both failures: with no list it does nothing, and with one it destroys it, so the object
  // is empty again.
  DeleteImageList();
  return FALSE;
}

// Adds copies, so the caller keeps its own bitmaps and may delete them. Returns the index of the
// first new image, or -1 with nothing kept.
int CImageList::AddCopy(HBITMAP image, HBITMAP mask, COLORREF key) {
  if (!m_hImageList || !image) return -1;
  auto copy = static_cast<HBITMAP>(::CopyImage(image, IMAGE_BITMAP, 0, 0, 0));
  auto maskCopy = mask ? static_cast<HBITMAP>(::CopyImage(mask, IMAGE_BITMAP, 0, 0, 0)) : nullptr;
  // A failed copy of either bitmap adds nothing. A mask takes precedence over the key colour; with
  // neither, the image goes in unmasked, and otherwise pixels of the key colour become
  // transparent.
  int first = !copy || (mask && !maskCopy) ? -1
              : mask || key == CLR_NONE    ? ImageList_Add(m_hImageList, copy, maskCopy)
                                           : ImageList_AddMasked(m_hImageList, copy, key);
  for (HBITMAP b : {copy, maskCopy}) {
    if (!b) continue;
    // On success the copies belong to m_copies; on failure they are deleted at once.
    if (first >= 0) m_copies.push_back(b);
    else ::DeleteObject(b);
  }
  return first;
}

void CImageList::FreeCopies() {
  for (HBITMAP b : m_copies) ::DeleteObject(b);
  m_copies.clear();
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // The list goes before its bitmaps, so it never refers to deleted ones.
  BOOL ok = ImageList_Destroy(m_hImageList);
  m_hImageList = nullptr;
  FreeCopies();
  return ok;
}

BOOL CImageList::Attach(HIMAGELIST list) {
  if (m_hImageList || !list) return FALSE;
  // From here the handle belongs to this object, and DeleteImageList will destroy it.
  m_hImageList = list;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  m_hImageList = nullptr;
  m_copies.clear();  // the detached list goes on drawing from them
  return h;
}

namespace {
// The owner-draw messages a list or combo box gets back from its parent.
template <class T>
BOOL OwnerDrawNotify(T* self, UINT message, LPARAM lParam, LRESULT* pResult) {
  // Shared by combo and list boxes. FALSE means the message is none of these three, and the
  // callers then pass it on to CWnd.
  switch (message) {
    case WM_DRAWITEM:
      self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      if (pResult) *pResult = TRUE;
      return TRUE;
    case WM_MEASUREITEM:
      self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      if (pResult) *pResult = TRUE;
      return TRUE;
    case WM_COMPAREITEM: {
      int r = self->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      // The comparison itself is the answer here, not TRUE: its sign gives the order of the two
      // items.
      if (pResult) *pResult = r;
      return TRUE;
    }
  }
  return FALSE;
}
}  // namespace

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero means equal, so sorting owner-drawn items needs an override.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The base class is asked only if the message was not an owner-draw one.
  return OwnerDrawNotify(this, message, lParam, pResult) || CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawNotify(this, message, lParam, pResult) || CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
