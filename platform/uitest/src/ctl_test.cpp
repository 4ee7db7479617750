// The control test driver.
#include "win32/ctl_test.h"

#include <strings.h>

#include "win32/thread.h"

namespace win32::test {
namespace {

POINT ClientPoint(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

POINT CellCentre(HWND list, int item, int sub, int code) {
  // The message takes its input in the rectangle it fills: the part wanted in left, the subitem in
  // top.
  RECT r{code, sub, 0, 0};
  if (!SendMessage(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r))) return POINT{-1, -1};
  // For subitem 0, LVIR_BOUNDS is the whole row, whose middle may lie in another column; the point
  // is then taken 2 pixels in from the left edge.
  if (sub > 0 || code != LVIR_BOUNDS) return ClientPoint(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return ClientPoint(list, r.left + 2, (r.top + r.bottom) / 2);
}

// Keys go to the window focused when they are injected: a click that moves the
// focus is handled first when the control is this thread's.
void Settle(HWND h) {
  if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) Pump();
}

}  // namespace

void SetText(HWND control, const std::string& text) {
  HWND target = control;
  // Window class names ignore case. The keys must reach the edit inside a combo box, not the combo
  // itself.
  if (strcasecmp(ClassNameOf(control).c_str(), WC_COMBOBOX) == 0)
    if (HWND e = GetDlgItem(control, IDC_COMBO_EDIT)) target = e;
  Click(target);
  Settle(target);
  // Home, then Shift+End, selects the line so that typing replaces it. Empty text would type
  // nothing, so Delete clears the selection instead.
  Key(VK_HOME);
  Key(VK_END, false, true);
  if (text.empty()) Key(VK_DELETE);
  else Type(text);
}

void Tick(HWND button) { Click(button); }

void ChooseEntry(HWND control, int index) {
  if (strcasecmp(ClassNameOf(control).c_str(), WC_COMBOBOX) == 0) {
    int itemHeight = static_cast<int>(SendMessage(control, CB_GETITEMHEIGHT, 0, 0));
    RECT r;
    GetClientRect(control, &r);
    // The low two style bits hold the combo's kind. A simple combo shows its list all the time, so
    // its rows can be clicked without dropping anything.
    if ((GetWindowLongPtr(control, GWL_STYLE) & 3) == CBS_SIMPLE) {
      int top = static_cast<int>(SendMessage(control, CB_GETTOPINDEX, 0, 0));
      // Index -1 asks for the height of the field above the list. With a field of 16 (22 with the
      // 6 added), rows of 16 and top row 2, entry 5 is clicked at y = 22 + 3 * 16 + 8 = 78.
      int field = static_cast<int>(SendMessage(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6;
      ClickAt(ClientPoint(control, r.right / 2, field + (index - top) * itemHeight + itemHeight / 2));
      return;
    }
    // The drop button, then the row in the dropped list, scrolled to where the user would see it.
    ClickAt(ClientPoint(control, r.right - 4, r.bottom / 2));
    // The click that drops the list has to be handled before the row is looked up and clicked.
    Settle(control);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!SendMessage(control, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)) || !info.hwndList) return;
    RECT row{};
    if (SendMessage(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row)) == LB_ERR)
      return;
    RECT shown{};
    GetClientRect(info.hwndList, &shown);
    // A row outside the list's client area cannot be clicked, so the list is scrolled to it and
    // the rectangle, now out of date, is asked for again.
    if (row.top < 0 || row.bottom > shown.bottom) {
      SendMessage(control, CB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
      SendMessage(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    }
    ClickAt(ClientPoint(info.hwndList, (row.left + row.right) / 2, (row.top + row.bottom) / 2));
    return;
  }
  // Nothing is scrolled for a plain list box: the row has to be in view already.
  RECT r{};
  SendMessage(control, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  ClickAt(ClientPoint(control, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

void ChooseRow(HWND list, int item, bool ctrl, bool shift) {
  RECT r{LVIR_LABEL, 0, 0, 0};
  SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
  // The modifiers go into the queue around the click, so they are down when it is handled, and are
  // let go in reverse order.
  if (ctrl) InjectKey(VK_CONTROL, true);
  if (shift) InjectKey(VK_SHIFT, true);
  ClickAt(ClientPoint(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  if (shift) InjectKey(VK_SHIFT, false);
  if (ctrl) InjectKey(VK_CONTROL, false);
}

void ClickCell(HWND list, int item, int sub, MouseButton button) {
  // Column 0 is aimed at by its label because its bounds would span the whole row.
  ClickAt(CellCentre(list, item, sub, sub == 0 ? LVIR_LABEL : LVIR_BOUNDS), button);
}

void DoubleClickCell(HWND list, int item, int sub) {
  POINT p = CellCentre(list, item, sub, sub == 0 ? LVIR_LABEL : LVIR_BOUNDS);
  ClickAt(p);
  // The second press comes without another mouse move, at the very point of the first, so that the
  // two can pair up as a double click.
  InjectMouseButton(MouseButton::Left, true, p.x, p.y);
  InjectMouseButton(MouseButton::Left, false, p.x, p.y);
}

void ClickCheckBox(HWND list, int item) {
  RECT r{LVIR_ICON, 0, 0, 0};
  SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
  // The check box stands left of the icon, so the click goes 8 pixels before it: an icon starting
  // at x = 20 is clicked at x = 12.
  ClickAt(ClientPoint(list, r.left - 8, (r.top + r.bottom) / 2));
}

void ClickColumn(HWND list, int column) {
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  int left = 0;
  // The widths are added up in index order, so the columns must be shown in that order.
  for (int c = 0; c < column; ++c) left += static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
  int w = static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  ClickAt(ClientPoint(header, left + w / 2, 10));
}

void DragColumnDivider(HWND list, int column, int width) {
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  int left = 0;
  for (int c = 0; c < column; ++c) left += static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
  int w = static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  // With columns 50 and 80 wide, making column 1 120 wide drags its divider from x = 130 to x =
  // 170.
  Drag(ClientPoint(header, left + w, 10), ClientPoint(header, left + width, 10));
}

void EditLabel(HWND list, int item, const std::string& text, bool commit) {
  HWND edit = reinterpret_cast<HWND>(SendMessage(list, LVM_EDITLABEL, static_cast<WPARAM>(item), 0));
  // No edit window means that editing did not start; typing now would send the keys to whatever
  // has the focus.
  if (!edit) return;
  Settle(edit);
  Key(VK_HOME);
  Key(VK_END, false, true);
  if (text.empty()) Key(VK_DELETE);
  else Type(text);
  Key(commit ? VK_RETURN : VK_ESCAPE);
}

void DragSlider(HWND trackbar, int pos) {
  RECT thumb{}, channel{};
  SendMessage(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessage(trackbar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  int min = static_cast<int>(SendMessage(trackbar, TBM_GETRANGEMIN, 0, 0));
  int max = static_cast<int>(SendMessage(trackbar, TBM_GETRANGEMAX, 0, 0));
  bool vert = (GetWindowLongPtr(trackbar, GWL_STYLE) & TBS_VERT) != 0;
  POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  POINT to = from;
  // An empty range would divide by zero below.
  int span = std::max(1, max - min);
  // The range is spread over the channel's length, multiplying in 64 bits so that large ranges do
  // not overflow. In a channel from 10 to 210 with range 0 to 100, position 25 lands at 10 + 25 *
  // 200 / 100 = 60.
  if (vert) to.y = channel.top + static_cast<int>(static_cast<long long>(pos - min) * (channel.bottom - channel.top) / span);
  else to.x = channel.left + static_cast<int>(static_cast<long long>(pos - min) * (channel.right - channel.left) / span);
  Drag(ClientPoint(trackbar, from.x, from.y), ClientPoint(trackbar, to.x, to.y));
}

void SetDateTime(HWND picker, const SYSTEMTIME& st) {
  // Sent, not posted, so st only needs to live until the call returns.
  SendMessage(picker, DTM_USERSET, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

}  // namespace win32::test
