// Open menus: popup windows laid out from their menus, the menu bar's items, and
// the menu loop that the mouse and keys drive (sub-menus, mnemonics, Esc).
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "modal_internal.h"
#include "win32/input.h"
#include "win32/rect.h"
#include "win32/menu.h"
#include "win32/message.h"
#include "win32/metrics.h"
#include "win32/window.h"

namespace {

// Lays menus out as popup windows and runs the modal loop in which mouse and keys pick an item.
// RunMenuLoop opens the first popup or bar item through a MenuLoop, whose Run then takes messages
// until a choice, a cancel or the closing of the menu. The open popups form a stack with the first
// at the bottom and sub-menus above it. Their laid-out items sit in a shared map keyed by window,
// where the loop marks the hot item and GetPopupMenuView reads them. The result is a command id,
// or 0 for no choice.
constexpr int kBorder = 3, kItemH = 20, kSeparatorH = 9, kGutter = 20, kArrow = 16, kAccelGap = 24;

struct Views {
  // Not recursive, and PopupProc takes it on WM_NCDESTROY, so it must not be held while a popup is
  // destroyed.
  std::mutex m;
  struct Shown {
    HMENU menu = nullptr;
    std::vector<win32::MenuItemView> items;
  };
  std::map<HWND, Shown> popups;
  std::map<HWND, int> barHot;  // the bar item whose popup is open, per window
};
Views& V() {
  static auto* v = new Views;
  return *v;
}
using Lock = std::lock_guard<std::mutex>;

bool Selectable(const win32::MenuItemView& it) { return !(it.flags & MF_SEPARATOR); }
bool Enabled(const win32::MenuItemView& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }

// Returns the lower-case letter after the first single ampersand, or 0. A doubled one is a literal
// character and is skipped: "Cut && &Paste" gives 'p'.
char Mnemonic(const std::string& t) {
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != '&') continue;
    if (t[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(t[i + 1])));
  }
  return 0;
}

// The items of a menu, each with its text split at the tab (label, accelerator).
std::vector<win32::MenuItemView> ItemsOf(HMENU menu) {
  std::vector<win32::MenuItemView> out;
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    win32::MenuItemView v;
    v.flags = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & 0xFFFF;
    // For a sub-menu GetMenuState puts the item count above the low byte, where it would pass for
    // flags. Two items give 0x210, which is cut to 0x10.
    if (GetSubMenu(menu, i)) v.flags = (v.flags & 0xFF) | MF_POPUP;
    else v.id = GetMenuItemID(menu, i);
    char text[256] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    std::string t = text;
    size_t tab = t.find('\t');
    // Without a tab the position is npos, and substr then takes the whole text.
    v.text = t.substr(0, tab);
    if (tab != std::string::npos) v.accel = t.substr(tab + 1);
    out.push_back(v);
  }
  return out;
}

// Lays a popup's items out in client coordinates; its window size in *size.
std::vector<win32::MenuItemView> LayoutPopup(HMENU menu, SIZE* size) {
  std::vector<win32::MenuItemView> items = ItemsOf(menu);
  // The widest label and accelerator must be known before any rectangle can be set, hence two
  // passes over the items.
  int label = 0, accel = 0;
  for (auto& it : items) {
    if (it.flags & MF_SEPARATOR) continue;
    label = std::max<int>(label, win32::MeasureUiText(it.text).cx);
    if (!it.accel.empty()) accel = std::max<int>(accel, win32::MeasureUiText(it.accel).cx);
  }
  // A label of 50 with an accelerator of 40 gives 20 + 50 + 24 + 40 + 16 = 150, and 156 with both
  // borders. A lone label of 30 comes to 66, is raised to 80 and ends at 86.
  int width = std::max(kGutter + label + (accel ? kAccelGap + accel : 0) + kArrow, 80) + 2 * kBorder;
  int y = kBorder;
  for (auto& it : items) {
    int h = (it.flags & MF_SEPARATOR) ? kSeparatorH : kItemH;
    it.rect = RECT{kBorder, y, width - kBorder, y + h};
    y += h;
  }
  *size = SIZE{width, y + kBorder};
  return items;
}

LRESULT CALLBACK PopupProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      win32::detail::PaintThrough(h, win32::detail::ModalHooksCopy().paintMenu);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, so the painting alone has to cover the whole popup.
      return 1;
    case WM_MOUSEACTIVATE:
      // A click in a popup must not take activation away from the owner.
      return MA_NOACTIVATE;
    case WM_NCDESTROY: {
      // Tied to the window's end, so the entry goes however the popup is destroyed.
      Lock l(V().m);
      V().popups.erase(h);
      break;
    }
  }
  return DefWindowProc(h, msg, wp, lp);
}

void RegisterPopupClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = WC_POPUPMENU;
    RegisterClass(&wc);
  });
}

struct Open {
  HWND hwnd = nullptr;
  HMENU menu = nullptr;
  int hot = -1;
  int subOf = -1;  // the item of this popup whose sub-menu is open above it
};

// One run of the menu loop on this thread.
class MenuLoop {
 public:
  MenuLoop(HWND owner, UINT flags, HWND bar) : owner_(owner), flags_(flags), bar_(bar) {}

  bool OpenPopup(HMENU menu, int index, POINT at, const RECT* beside) {
    // Sent before the layout so the owner can still add or grey items and have them measured and
    // shown. The index is the item's position in the parent menu or bar.
    if (!(flags_ & TPM_NONOTIFY) && IsWindow(owner_))
      SendMessage(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(index, FALSE));
    SIZE size;
    std::vector<win32::MenuItemView> items = LayoutPopup(menu, &size);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = at.x, y = at.y;
    if (beside) {
      // A sub-menu overlaps its parent by one border and flips to the left if it would pass the
      // screen's edge. With an item from 750 to 900, a width of 200 and a screen of 1024, x is
      // first 897 and then 553.
      x = beside->right - kBorder;
      y = beside->top - kBorder;
      if (x + size.cx > sw) x = beside->left - size.cx + kBorder;
    } else if (stack_.empty() && !bar_) {
      // The alignment flags apply only to the first popup of a menu that does not hang from a bar.
      if (flags_ & TPM_RIGHTALIGN) x -= size.cx;
      else if (flags_ & TPM_CENTERALIGN) x -= size.cx / 2;
      if (flags_ & TPM_BOTTOMALIGN) y -= size.cy;
      else if (flags_ & TPM_VCENTERALIGN) y -= size.cy / 2;
    }
    // A popup that would pass the bottom is placed above its anchor: y 700 with height 100 on a
    // screen of 768 becomes 600.
    if (y + size.cy > sh) y = std::max<int>(0, (beside ? beside->bottom + kBorder : at.y) - size.cy);
    // The upper bound is kept at 0 or more because clamp needs ordered bounds; a popup wider than
    // the screen starts at 0.
    x = std::clamp(x, 0, std::max<int>(0, sw - size.cx));
    y = std::max(y, 0);
    RegisterPopupClass();
    HWND h = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WC_POPUPMENU, "", WS_POPUP, x, y,
                            size.cx, size.cy, owner_, nullptr, nullptr, nullptr);
    if (!h) return false;
    {
      // The window is still hidden here, so its items are in place before it is shown and painted.
      Lock l(V().m);
      V().popups[h] = Views::Shown{menu, std::move(items)};
    }
    stack_.push_back(Open{h, menu, -1, -1});
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Capture stays with the bottom popup however many are open. Mouse works from screen points,
    // so it does not matter which window a message names.
    SetCapture(stack_.front().hwnd);
    return true;
  }

  void FocusPopup() {
    if (!stack_.empty()) SetFocus(stack_.front().hwnd);
  }

  void CloseAbove(size_t depth) {
    // Keeps popups 0 to depth and destroys the rest from the top down; a depth of 0 leaves only
    // the first.
    while (stack_.size() > depth + 1) {
      DestroyWindow(stack_.back().hwnd);
      stack_.pop_back();
    }
    if (!stack_.empty()) stack_.back().subOf = -1;
    if (!stack_.empty()) SetCapture(stack_.front().hwnd);
  }

  void CloseAll() {
    CloseAbove(0);
    if (!stack_.empty()) DestroyWindow(stack_.front().hwnd);
    stack_.clear();
  }

  // Opens the bar item's popup under it (keyboard: its first item hot).
  bool OpenBarItem(int item, bool keyboard) {
    std::vector<win32::MenuItemView> bar = win32::MenuBarView(bar_);
    if (bar.empty()) return false;
    // Wraps in both directions. The remainder of a negative number is negative in C++, so the size
    // is added once more: with 4 items, -1 becomes 3 and 4 becomes 0.
    item = ((item % static_cast<int>(bar.size())) + static_cast<int>(bar.size())) % static_cast<int>(bar.size());
    CloseAll();
    barItem_ = item;
    {
      Lock l(V().m);
      V().barHot[bar_] = item;
    }
    HMENU sub = GetSubMenu(GetMenu(bar_), item);
    if (!sub) return true;  // a command on the bar itself
    RECT w{};
    GetWindowRect(bar_, &w);
    // Bar rectangles count from the window's corner, so adding the window's position gives screen
    // coordinates.
    POINT at{w.left + bar[item].rect.left, w.top + bar[item].rect.bottom};
    if (!OpenPopup(sub, item, at, nullptr)) return false;
    if (keyboard) Move(0, +1);
    return true;
  }

  UINT Run() {
    bool idleSent = false;
    unsigned generation = win32::detail::ModalGeneration();
    MSG msg;
    // An open bar item without a popup leaves the stack empty, so barItem_ keeps the loop alive
    // for the arrow keys.
    while (!done_ && (!stack_.empty() || barItem_ >= 0)) {
      // The owner hears WM_ENTERIDLE once when the queue runs empty, and the next round then
      // blocks in GetMessage. Paint and timer messages do not rearm it, or a running timer would
      // send one at each tick.
      if (!idleSent && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        idleSent = true;
        if (IsWindow(owner_) && !stack_.empty())
          SendMessage(owner_, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(stack_.back().hwnd));
        if (done_ || win32::detail::ModalCancelled(generation)) break;
        continue;
      }
      if (!GetMessage(&msg, nullptr, 0, 0)) {
        // The quit message has been taken from the queue here, so it is posted again for the loop
        // outside this one.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (msg.message != WM_PAINT && msg.message != WM_TIMER) idleSent = false;
      // Mouse and key messages are used up here and not dispatched, so the windows under the menu
      // do not react to them.
      if (IsMouse(msg.message)) Mouse(msg);
      else if (IsKey(msg.message)) Key(msg);
      else {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      if (win32::detail::ModalCancelled(generation)) break;
    }
    ReleaseCapture();
    CloseAll();
    if (bar_) {
      {
        Lock l(V().m);
        V().barHot.erase(bar_);
      }
    }
    return choice_;
  }

 private:
  static bool IsMouse(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
  }
  static bool IsKey(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

  // Returns a copy, so callers can go on to SetHot, which takes the same lock, or close popups
  // while they still read the items.
  std::vector<win32::MenuItemView> Items(size_t depth) {
    Lock l(V().m);
    auto it = V().popups.find(stack_[depth].hwnd);
    return it == V().popups.end() ? std::vector<win32::MenuItemView>{} : it->second.items;
  }

  void SetHot(size_t depth, int index) {
    Open& o = stack_[depth];
    // Repeated mouse moves over one item end here without a repaint.
    if (o.hot == index) return;
    o.hot = index;
    {
      Lock l(V().m);
      auto& items = V().popups[o.hwnd].items;
      for (int i = 0; i < static_cast<int>(items.size()); ++i) items[i].hot = i == index;
    }
    InvalidateRect(o.hwnd, nullptr, TRUE);
  }

  // Moves the hot item of the top popup by step over separators.
  void Move(int from, int step) {
    if (stack_.empty()) return;
    size_t d = stack_.size() - 1;
    auto items = Items(d);
    int n = static_cast<int>(items.size());
    if (!n) return;
    // With nothing hot the start lies just outside the list, so the first step lands on an end:
    // down goes from -1 to 0, up from n to n - 1.
    int i = stack_[d].hot < 0 ? (step > 0 ? -1 : n) + from : stack_[d].hot;
    // At most n steps, so a popup holding nothing but separators ends without a hot item. Greyed
    // items can become hot, though Choose refuses them.
    for (int k = 0; k < n; ++k) {
      i = ((i + step) % n + n) % n;
      if (Selectable(items[i])) {
        SetHot(d, i);
        return;
      }
    }
  }

  // Opens the sub-menu of the hot item of popup depth, closing any other above it.
  bool OpenSub(size_t depth, bool keyboard) {
    Open& o = stack_[depth];
    auto items = Items(depth);
    if (o.hot < 0 || o.hot >= static_cast<int>(items.size())) return false;
    const auto& it = items[o.hot];
    if (!(it.flags & MF_POPUP) || !Enabled(it)) return false;
    // The wanted sub-menu is already open. Without this test each mouse move over the item would
    // close it and open it again.
    if (o.subOf == o.hot && stack_.size() > depth + 1) return true;
    CloseAbove(depth);
    HMENU sub = GetSubMenu(o.menu, o.hot);
    RECT r = it.rect;
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ClientToScreen(o.hwnd, &tl);
    ClientToScreen(o.hwnd, &br);
    RECT screen{tl.x, tl.y, br.x, br.y};
    // Copied because OpenPopup pushes onto stack_, which may move its elements and leave o
    // dangling. For the same reason the entry is looked up again afterwards.
    int hot = o.hot;
    if (!OpenPopup(sub, hot, tl, &screen)) return false;
    stack_[depth].subOf = hot;
    if (keyboard) Move(0, +1);
    return true;
  }

  void Choose(const win32::MenuItemView& it) {
    // Refused items leave done_ unset, so the menu stays open.
    if (!Enabled(it) || (it.flags & MF_POPUP)) return;
    choice_ = it.id;
    done_ = true;
  }

  // The popup (from the top) and its item under a screen point; false when none.
  bool Hit(POINT pt, size_t* depth, int* item) {
    // Goes from the top down because a sub-menu overlaps its parent's edge. A point on a popup's
    // border is a hit with item -1.
    for (size_t d = stack_.size(); d-- > 0;) {
      RECT w;
      GetWindowRect(stack_[d].hwnd, &w);
      if (!PtInRect(&w, pt)) continue;
      *depth = d;
      *item = -1;
      auto items = Items(d);
      POINT c{pt.x - w.left, pt.y - w.top};
      for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (PtInRect(&items[i].rect, c)) *item = i;
      return true;
    }
    return false;
  }

  int BarItemAt(POINT pt) {
    if (!bar_) return -1;
    RECT w;
    GetWindowRect(bar_, &w);
    auto bar = win32::MenuBarView(bar_);
    for (int i = 0; i < static_cast<int>(bar.size()); ++i) {
      RECT r = bar[i].rect;
      OffsetRect(&r, w.left, w.top);
      if (PtInRect(&r, pt)) return i;
    }
    return -1;
  }

  void Mouse(const MSG& m) {
    size_t d;
    int i;
    bool inside = Hit(m.pt, &d, &i);
    int barAt = inside ? -1 : BarItemAt(m.pt);
    // Non-client messages run parallel to the client ones, so a shift maps them: WM_NCLBUTTONDOWN,
    // 0xA1, becomes 0xA1 - 0xA0 + 0x200 = 0x201, WM_LBUTTONDOWN. The tests below then need only
    // one set of names.
    UINT msg = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK ? m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE
                                                                               : m.message;
    bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
                 msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
    bool release = msg == WM_LBUTTONUP || (msg == WM_RBUTTONUP && (flags_ & TPM_RIGHTBUTTON));
    if (msg == WM_MOUSEMOVE) {
      if (inside && i >= 0) {
        auto items = Items(d);
        if (Selectable(items[i])) {
          // Moving to another item closes the sub-menu of the old one. Coming back to the item
          // whose sub-menu is open leaves that in place but closes anything above it through the
          // hot item's own check.
          if (stack_[d].subOf != i) CloseAbove(d);
          SetHot(d, i);
          OpenSub(d, false);
        }
      } else if (barAt >= 0 && barAt != barItem_) {
        OpenBarItem(barAt, false);
      }
      return;
    }
    if (press) {
      // A press inside does nothing, since the choice falls on release. That also lets the user
      // press on the bar, drag to an item and let go.
      if (inside) return;
      if (barAt >= 0) {
        if (barAt == barItem_) done_ = true;
        else OpenBarItem(barAt, false);
        return;
      }
      done_ = true;  // a click outside closes the menu
      return;
    }
    // A release elsewhere is ignored, so letting go after the click that opened the menu does not
    // close it.
    if (release && inside && i >= 0) {
      auto items = Items(d);
      if (items[i].flags & MF_POPUP) {
        SetHot(d, i);
        OpenSub(d, false);
      } else {
        Choose(items[i]);
      }
    }
  }

  void Key(const MSG& m) {
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) return;
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
      if (stack_.empty()) return;
      char c = static_cast<char>(std::tolower(static_cast<int>(m.wParam & 0xFF)));
      size_t d = stack_.size() - 1;
      auto items = Items(d);
      for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        // The first item with the letter wins, and separators are passed over.
        if (!Selectable(items[i]) || Mnemonic(items[i].text) != c) continue;
        SetHot(d, i);
        if (items[i].flags & MF_POPUP) OpenSub(d, true);
        else Choose(items[i]);
        return;
      }
      return;
    }
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return;
    if (stack_.empty()) {  // a bar item without a popup is selected
      switch (m.wParam) {
        case VK_LEFT: OpenBarItem(barItem_ - 1, true); return;
        case VK_RIGHT: OpenBarItem(barItem_ + 1, true); return;
        case VK_RETURN: {
          UINT id = GetMenuItemID(GetMenu(bar_), barItem_);
          // An item with a sub-menu has no command id and yields -1, which must not be returned as
          // a choice.
          if (id != static_cast<UINT>(-1)) choice_ = id;
          done_ = true;
          return;
        }
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10: done_ = true; return;
      }
      return;
    }
    size_t d = stack_.size() - 1;
    // Key messages are not dispatched, so they are translated here to produce the WM_CHAR that the
    // mnemonic search above relies on.
    TranslateMessage(&m);
    switch (m.wParam) {
      case VK_DOWN: Move(0, +1); return;
      case VK_UP: Move(0, -1); return;
      case VK_RIGHT:
        // Right opens a sub-menu if the hot item has one and otherwise moves on to the next bar
        // item.
        if (!OpenSub(d, true) && bar_) OpenBarItem(barItem_ + 1, true);
        return;
      case VK_LEFT:
        // Closes just the top popup: with three open d is 2, and CloseAbove(1) keeps two. In the
        // first popup, left moves to the previous bar item instead.
        if (d > 0) CloseAbove(d - 1);
        else if (bar_) OpenBarItem(barItem_ - 1, true);
        return;
      case VK_RETURN: {
        auto items = Items(d);
        int hot = stack_[d].hot;
        if (hot < 0) return;
        if (items[hot].flags & MF_POPUP) OpenSub(d, true);
        else Choose(items[hot]);
        return;
      }
      case VK_ESCAPE:
        // Esc goes back one level at a time and ends the menu only from the first popup.
        if (d > 0) CloseAbove(d - 1);
        else done_ = true;
        return;
      case VK_MENU:
      case VK_F10: done_ = true; return;
    }
  }

  HWND owner_;
  UINT flags_;
  HWND bar_;
  int barItem_ = -1;
  std::vector<Open> stack_;
  bool done_ = false;
  UINT choice_ = 0;
};

}  // namespace

namespace win32 {

bool GetPopupMenuView(HWND popup, std::vector<MenuItemView>* items) {
  Lock l(V().m);
  auto it = V().popups.find(popup);
  if (it == V().popups.end() || !items) return false;
  *items = it->second.items;
  return true;
}

std::vector<MenuItemView> MenuBarView(HWND hwnd) {
  std::vector<MenuItemView> out;
  HMENU menu = GetMenu(hwnd);
  if (!menu) return out;
  RECT w{}, c{};
  GetWindowRect(hwnd, &w);
  GetClientRect(hwnd, &c);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  // The bar lies directly above the client area, measured from the window's corner. A client
  // origin 50 down with a bar height of 20 gives top 30 and bottom 50.
  int left = o.x - w.left, bottom = o.y - w.top, top = bottom - GetSystemMetrics(SM_CYMENU);
  int hot;
  {
    Lock l(V().m);
    auto it = V().barHot.find(hwnd);
    hot = it == V().barHot.end() ? -1 : it->second;
  }
  // The lock is released by now; the hot index was copied out above.
  out = ItemsOf(menu);
  int x = left;
  for (int i = 0; i < static_cast<int>(out.size()); ++i) {
    int width = MeasureUiText(out[i].text).cx + 12;
    out[i].rect = RECT{x, top, x + width, bottom};
    out[i].hot = i == hot;
    x += width;
  }
  return out;
}

}  // namespace win32

namespace win32::detail {

UINT RunMenuLoop(HWND owner, HMENU menu, int x, int y, UINT flags, int barItem, bool keyboard) {
  // A bar item of 0 or more selects bar mode, in which the menu and the point passed in are not
  // used.
  HWND bar = barItem >= 0 ? owner : nullptr;
  MenuLoop loop(owner, flags, bar);
  bool open = bar ? loop.OpenBarItem(barItem, keyboard) : loop.OpenPopup(menu, 0, POINT{x, y}, nullptr);
  if (!open) return 0;
  // Keys reach the loop through the focus: an owner that has none (a hidden one) lends it to the popup.
  if (!GetFocus()) loop.FocusPopup();
  return loop.Run();
}

}  // namespace win32::detail

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect) {
  if (!rect) return FALSE;
  // The window's own bar is tried first. Any other menu has a rectangle only while one of its
  // popups is open, so a closed one gives FALSE.
  if (hwnd && GetMenu(hwnd) == menu) {
    auto bar = win32::MenuBarView(hwnd);
    if (item >= bar.size()) return FALSE;
    RECT w;
    GetWindowRect(hwnd, &w);
    *rect = bar[item].rect;
    OffsetRect(rect, w.left, w.top);
    return TRUE;
  }
  Lock l(V().m);
  for (auto& [popup, shown] : V().popups) {
    if (shown.menu != menu || item >= shown.items.size()) continue;
    RECT w;
    GetWindowRect(popup, &w);
    *rect = shown.items[item].rect;
    OffsetRect(rect, w.left, w.top);
    return TRUE;
  }
  return FALSE;
}

namespace win32::detail {

int MenuBarItemAt(HWND hwnd, POINT pt) {
  RECT w;
  if (!GetWindowRect(hwnd, &w)) return -1;
  auto bar = win32::MenuBarView(hwnd);
  for (int i = 0; i < static_cast<int>(bar.size()); ++i) {
    RECT r = bar[i].rect;
    // Moves the rectangle from the window's corner to the screen, since the point is in screen
    // coordinates.
    OffsetRect(&r, w.left, w.top);
    if (PtInRect(&r, pt)) return i;
  }
  return -1;
}

int MenuBarItemOf(HWND hwnd, char c) {
  auto bar = win32::MenuBarView(hwnd);
  // Mnemonic returns lower case, so the key is lowered too; the first matching bar item wins.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < static_cast<int>(bar.size()); ++i)
    if (Mnemonic(bar[i].text) == c) return i;
  return -1;
}

}  // namespace win32::detail
