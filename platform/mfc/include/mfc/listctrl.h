// CListCtrl: the class library's list view object (included by mfc/controls.h).
#pragma once

#include "mfc/collections.h"
#include "mfc/controls.h"

// Drives a list view window by messages: the inline methods pack their arguments into WPARAM and
// LPARAM, send one LVM_* message and cast the result back to the declared type. Items, columns,
// selection and colours are therefore read from the control on each call and not cached here, and
// the window has to exist before these calls mean anything. The only data members are two wrapper
// objects, for the header and the label editor. Rows are addressed by zero-based index, which
// inserting, deleting or sorting can change.
class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Columns.
  int InsertColumn(int col, const LVCOLUMN* column);
  int InsertColumn(int col, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int col) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(col))); }
  BOOL GetColumn(int col, LVCOLUMN* column) const;
  BOOL SetColumn(int col, const LVCOLUMN* column);
  int GetColumnWidth(int col) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col))); }
  BOOL SetColumnWidth(int col, int width);  // FALSE when the header refused (HDN_ITEMCHANGING)
  CHeaderCtrl* GetHeaderCtrl() const;
  // Items.
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  int InsertItem(const LVITEM* item);
  int InsertItem(int index, LPCSTR text);
  int InsertItem(int index, LPCSTR text, int image);
  int InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM data);
  // Later rows move down by one index, so after deleting row 2 the old row 3 is row 2; delete
  // several rows from the highest index to the lowest.
  BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  BOOL GetItem(LVITEM* item) const;
  BOOL SetItem(const LVITEM* item);
  BOOL SetItem(int index, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask, LPARAM data);
  CString GetItemText(int index, int subItem) const;
  int GetItemText(int index, int subItem, LPSTR text, int len) const;
  BOOL SetItemText(int index, int subItem, LPCSTR text);
  DWORD_PTR GetItemData(int index) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  UINT GetItemState(int index, UINT mask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask)); }
  // Only the bits in mask change: state 0 with mask LVIS_SELECTED deselects and leaves focus
  // alone.
  BOOL SetItemState(int index, UINT state, UINT mask);  // -1: every item
  BOOL GetCheck(int index) const;                        // the state image is "checked"
  BOOL SetCheck(int index, BOOL check = TRUE);
  // Selection.
  UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
  // The search begins after start, so -1 includes row 0; feed each result back in as start until
  // -1 comes back.
  int GetNextItem(int start, int flags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags)); }
  int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
  int SetSelectionMark(int index) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index)); }  // the previous mark
  POSITION GetFirstSelectedItemPosition() const;  // null when nothing is selected
  int GetNextSelectedItem(POSITION& pos) const;   // the item at pos; pos moves on (null at the end)
  // Styles and images.
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // The zero WPARAM is the style mask and means that the whole set is replaced; to add one style,
  // combine it with GetExtendedStyle() first.
  DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style)); }
  HIMAGELIST SetImageList(HIMAGELIST list, int which);
  CImageList* SetImageList(CImageList* list, int which);  // answers null (the previous list is not wrapped)
  HIMAGELIST GetImageList(int which) const { return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(which))); }
  BOOL SetBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }
  BOOL SetTextColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c))); }
  BOOL SetTextBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(c))); }
  // Geometry, scrolling, hit tests.
  BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
  BOOL GetSubItemRect(int index, int subItem, int area, CRect& rect) const;
  int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
  // In report view this counts fully visible rows: with a top index of 10 and a count of 5, rows
  // 10 to 14 are in full view.
  int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
  BOOL EnsureVisible(int index, BOOL partialOK) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOK)); }
  // The size is a distance from the current scroll position, not a target position.
  BOOL Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
  // The caller fills info->pt in client coordinates; the control writes the flags and the item
  // into the same structure, and the result is -1 when no item is hit.
  int HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  int HitTest(CPoint pt, UINT* flags = nullptr) const;
  int SubItemHitTest(LVHITTESTINFO* info) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  BOOL RedrawItems(int first, int last) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last)); }
  BOOL Update(int index) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index))); }
  // Sorting, searching, label editing.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) { return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, data, reinterpret_cast<LPARAM>(compare))); }
  int FindItem(LVFINDINFO* info, int start = -1) const { return static_cast<int>(SendMessage(LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info))); }
  CEdit* EditLabel(int index);       // the label's edit control, null when refused
  CEdit* GetEditControl() const;     // while a label is edited, else null

 private:
  // Objects for the header and the label editor, attached when asked for.
  mutable CHeaderCtrl m_header;
  // Mutable so that the const GetEditControl can attach it.
  mutable CEdit m_labelEdit;
};
