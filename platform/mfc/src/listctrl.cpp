// CListCtrl members that do more than send one message.
#include "mfc/listctrl.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

// POSITION of item i: i + 1, so that null ends the walk.
// Attaches obj to h (a window of the list that has no object of its own).
template <class T>
T* Wrap(T& obj, HWND h) {
  if (!h) return nullptr;
  // The same window gives the same object back, so repeated calls keep an earlier pointer usable.
  if (obj.m_hWnd == h) return &obj;
  if (obj.m_hWnd) obj.Detach();
  // A window that already has a permanent object keeps it. If that object is not a T the cast
  // gives null, so callers must check the result.
  if (CWnd* own = CWnd::FromHandlePermanent(h)) return dynamic_cast<T*>(own);
  return obj.Attach(h) ? &obj : nullptr;
}

POSITION ToPos(int i) { return reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 1)); }
int FromPos(POSITION p) { return static_cast<int>(reinterpret_cast<uintptr_t>(p)) - 1; }

}  // namespace

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  win32::RegisterControlClasses();
  return CWnd::Create(WC_LISTVIEW, "", style, rect, parent, id);
}

int CListCtrl::InsertColumn(int col, const LVCOLUMN* column) {
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
}

int CListCtrl::InsertColumn(int col, LPCSTR heading, int format, int width, int subItem) {
  LVCOLUMN c{};
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.fmt = format;
  c.pszText = const_cast<LPSTR>(heading);
  // A width or subItem of -1 means not given: its mask bit stays off and the control ignores the
  // field.
  if (width != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (subItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = subItem;
  }
  return InsertColumn(col, &c);
}

BOOL CListCtrl::GetColumn(int col, LVCOLUMN* column) const {
  return static_cast<BOOL>(SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
}

BOOL CListCtrl::SetColumn(int col, const LVCOLUMN* column) {
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
}

BOOL CListCtrl::SetColumnWidth(int col, int width) {
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), MAKELPARAM(width, 0)));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  return Wrap(m_header, reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)));
}

int CListCtrl::InsertItem(const LVITEM* item) {
  return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}

int CListCtrl::InsertItem(int index, LPCSTR text) { return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0); }

int CListCtrl::InsertItem(int index, LPCSTR text, int image) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0);
}

// The mask decides which of the other arguments count; the shorter overloads pass 0 for the fields
// they leave out of it. Use the returned index afterwards, since a sorted list may place the item
// elsewhere than at index.
int CListCtrl::InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM data) {
  LVITEM it{};
  it.mask = mask;
  it.iItem = index;
  it.pszText = const_cast<LPSTR>(text);
  it.state = state;
  it.stateMask = stateMask;
  it.iImage = image;
  it.lParam = data;
  return InsertItem(&it);
}

BOOL CListCtrl::GetItem(LVITEM* item) const {
  return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItem(const LVITEM* item) {
  return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask,
                        LPARAM data) {
  LVITEM it{};
  it.mask = mask;
  it.iItem = index;
  it.iSubItem = subItem;
  it.pszText = const_cast<LPSTR>(text);
  it.iImage = image;
  it.state = state;
  it.stateMask = stateMask;
  it.lParam = data;
  return SetItem(&it);
}

int CListCtrl::GetItemText(int index, int subItem, LPSTR text, int len) const {
  LVITEM it{};
  it.iSubItem = subItem;
  it.pszText = text;
  it.cchTextMax = len;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}

CString CListCtrl::GetItemText(int index, int subItem) const {
  std::vector<char> buf(256);
  for (;;) {
    int n = GetItemText(index, subItem, buf.data(), static_cast<int>(buf.size()));
    // A result that fills the buffer may have been cut, so the size doubles and the text is read
    // again. With 256 bytes, 254 characters are accepted at once, while a result of 255 leads to a
    // second read with 512.
    if (n < static_cast<int>(buf.size()) - 1) return CString(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCSTR text) {
  LVITEM it{};
  it.iSubItem = subItem;
  it.pszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEM it{};
  it.mask = LVIF_PARAM;
  it.iItem = index;
  // A failed read gives 0, which cannot be told from a stored 0.
  return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  // With LVIF_PARAM alone the null text and the zeros are ignored, so text, image and state stay
  // as they are.
  return SetItem(index, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEM it{};
  it.state = state;
  it.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}

// The state image number sits in bits 12 to 15, where 1 is unchecked and 2 is checked. 0x2000
// gives 2 - 1 = 1, so TRUE; 0x1000 gives 0, so FALSE. An item with no state image does not give 1
// either and also counts as unchecked.
BOOL CListCtrl::GetCheck(int index) const { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }

BOOL CListCtrl::SetCheck(int index, BOOL check) {
  return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int i = GetNextItem(-1, LVNI_SELECTED);
  // Item 0 becomes position 1, so it is not mistaken for the null that means no selection.
  return i < 0 ? nullptr : ToPos(i);
}

// Returns the item that pos names and moves pos to the next selected one. With items 2 and 5
// selected, pos 3 returns 2 and becomes 6, then returns 5 and becomes null. Test pos for null
// before each call. As the next item is looked up in advance, the returned one may be deselected
// during the walk, but deleting it shifts the later indexes and makes pos wrong.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int i = FromPos(pos);
  int next = GetNextItem(i, LVNI_SELECTED);
  pos = next < 0 ? nullptr : ToPos(next);
  return i;
}

HIMAGELIST CListCtrl::SetImageList(HIMAGELIST list, int which) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
  SetImageList(list ? list->m_hImageList : nullptr, which);
  return nullptr;
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  if (!rect) return FALSE;
  // The message reads the wanted part of the item from left and then writes the rectangle over it,
  // so left is changed even if the call fails.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int area, CRect& rect) const {
  // On the way in, left carries the area and top the column. The local RECT leaves the caller's
  // rect untouched on failure.
  RECT r{area, subItem, 0, 0};
  BOOL ok = static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
  if (ok) rect = r;
  return ok;
}

int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
  LVHITTESTINFO hi{};
  hi.pt = pt;
  int i = HitTest(&hi);
  if (flags) *flags = hi.flags;
  return i;
}

CEdit* CListCtrl::EditLabel(int index) {
  // EditLabel and GetEditControl share m_labelEdit, so a pointer kept from one edit may refer to
  // another window after the next.
  return Wrap(m_labelEdit, reinterpret_cast<HWND>(SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(index))));
}

CEdit* CListCtrl::GetEditControl() const {
  return Wrap(m_labelEdit, reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL)));
}
