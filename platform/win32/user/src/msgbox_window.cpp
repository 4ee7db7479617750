// The message box as a modal window of its own: icon, wrapped text and the
// buttons of its type; Enter, Esc, Tab, arrows, mnemonics and clicks answer it.
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "modal_internal.h"
#include "win32/input.h"
#include "win32/rect.h"
#include "win32/dialog.h"
#include "win32/metrics.h"
#include "win32/msgbox.h"
#include "win32/system.h"
#include "win32/window.h"

namespace {

constexpr int kMargin = 12, kIcon = 32, kButtonW = 75, kButtonH = 23, kGap = 6, kMaxText = 420;

// State of one open box, guarded by BoxMutex. focus and pressed are indexes into view.buttons, and
// answer counts only once ended is set.
struct Box {
  win32::MessageBoxView view;
  int focus = 0;
  int pressed = -1;  // the button the mouse went down on
  int answer = 0;
  bool ended = false;
};

// Recursive because the end test in RunMessageBoxWindow calls Answer, which locks again, while it
// already holds the lock.
std::recursive_mutex& BoxMutex() {
  static std::recursive_mutex m;
  return m;
}
std::map<HWND, Box>& Boxes() {
  // Never deleted, so the map stays usable while static objects are being destroyed at exit.
  static auto* m = new std::map<HWND, Box>;
  return *m;
}
using Lock = std::lock_guard<std::recursive_mutex>;

// Labels with their mnemonic marks, indexed by button id: 6, IDYES, gives "&Yes". Ids outside the
// table give an empty label.
const char* ButtonText(int id) {
  static const char* const kNames[] = {"",       "OK",      "Cancel", "&Abort",     "&Retry",    "&Ignore",
                                       "&Yes",   "&No",     "&Close", "&Help",      "&Try Again", "&Continue"};
  return id > 0 && id < 12 ? kNames[id] : "";
}

char Mnemonic(const std::string& t) {
  size_t a = t.find('&');
  // "&Try Again" gives 't'; a label without a mark, or with the mark at its end, gives 0. The cast
  // matters because tolower is undefined for negative char values.
  return a != std::string::npos && a + 1 < t.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(t[a + 1]))) : 0;
}

bool Has(const Box& b, int id) {
  for (auto& x : b.view.buttons)
    if (x.id == id) return true;
  return false;
}

// What Esc and the close box answer: Cancel, or OK when it is the only button.
int EscapeAnswer(const Box& b) {
  if (Has(b, IDCANCEL)) return IDCANCEL;
  if (b.view.buttons.size() == 1 && b.view.buttons[0].id == IDOK) return IDOK;
  // A Yes/No box has neither button, so Esc and the close box get 0, which Answer ignores, and the
  // box stays open.
  return 0;
}

// What a box answers when the program ends it: the Esc answer, else No, else the default.
int QuitAnswer(const Box& b) {
  if (int e = EscapeAnswer(b)) return e;
  // Abort/Retry/Ignore has neither Cancel nor No and ends up here. The button taken is the one
  // focused at that moment, which starts as the default but moves with Tab, arrows and clicks.
  return Has(b, IDNO) ? IDNO : b.view.buttons[b.focus].id;
}

void Answer(HWND h, int id) {
  Lock l(BoxMutex());
  auto it = Boxes().find(h);
  // The first answer stands, and an id of 0 means there is nothing to answer, so callers can pass
  // on their result untested.
  if (it == Boxes().end() || it->second.ended || !id) return;
  it->second.ended = true;
  it->second.answer = id;
  // The empty message wakes the modal loop, which may be waiting for input, so that it tests for
  // the end.
  PostMessage(h, WM_NULL, 0, 0);
}

// Returns an index, not an id; -1 for a point between or outside the buttons.
int ButtonAt(const Box& b, POINT p) {
  for (size_t i = 0; i < b.view.buttons.size(); ++i)
    if (PtInRect(&b.view.buttons[i].rect, p)) return static_cast<int>(i);
  return -1;
}

void SetFocusIndex(HWND h, Box& b, int i) {
  int n = static_cast<int>(b.view.buttons.size());
  // Wraps in both directions. With three buttons, -1 % 3 is -1 in C++, and adding 3 gives 2, the
  // last button; 3 gives 0. There must be at least one button, and the caller holds the lock.
  b.focus = ((i % n) + n) % n;
  for (int k = 0; k < n; ++k) b.view.buttons[k].focused = k == b.focus;
  InvalidateRect(h, nullptr, TRUE);
}

// Input is worked out under the lock and passed to Answer afterwards. Messages that come before
// the box has its entry, during creation, or after it is erased find nothing in the map.
LRESULT CALLBACK BoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      win32::detail::PaintThrough(h, win32::detail::ModalHooksCopy().paintMessageBox);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, which leaves all drawing to WM_PAINT.
      return 1;
    case WM_GETDLGCODE:
      // Claims every key, so Tab, arrows, Enter and Esc reach WM_KEYDOWN here instead of being
      // used for dialog navigation.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
      int answer = 0;
      {
        Lock l(BoxMutex());
        auto it = Boxes().find(h);
        if (it == Boxes().end()) return 0;
        Box& b = it->second;
        bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (wp) {
          case VK_RETURN:
          case VK_SPACE: answer = b.view.buttons[b.focus].id; break;
          case VK_ESCAPE: answer = EscapeAnswer(b); break;
          case VK_TAB: SetFocusIndex(h, b, b.focus + (shift ? -1 : 1)); break;
          case VK_LEFT:
          case VK_UP: SetFocusIndex(h, b, b.focus - 1); break;
          case VK_RIGHT:
          case VK_DOWN: SetFocusIndex(h, b, b.focus + 1); break;
        }
      }
      Answer(h, answer);
      return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      int answer = 0;
      {
        Lock l(BoxMutex());
        auto it = Boxes().find(h);
        if (it == Boxes().end()) return 0;
        // Letters work with Alt, as WM_SYSCHAR, and without it, as WM_CHAR; 'Y' and 'y' both
        // answer "&Yes".
        char c = static_cast<char>(std::tolower(static_cast<int>(wp & 0xFF)));
        for (auto& x : it->second.view.buttons)
          if (c && Mnemonic(x.text) == c) answer = x.id;
      }
      Answer(h, answer);
      // An Alt combination that matches no button keeps its default meaning.
      if (!answer && msg == WM_SYSCHAR) return DefWindowProc(h, msg, wp, lp);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      Lock l(BoxMutex());
      auto it = Boxes().find(h);
      if (it == Boxes().end()) return 0;
      Box& b = it->second;
      b.pressed = ButtonAt(b, p);
      if (b.pressed >= 0) {
        b.view.buttons[b.pressed].pushed = true;
        SetFocusIndex(h, b, b.pressed);
        // With the capture the release arrives here even when the mouse has left the window;
        // otherwise the button would stay drawn as pushed.
        SetCapture(h);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      // Captured positions can be negative: a low word of 0xFFF6 must read as -10, not 65526.
      POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      int answer = 0;
      {
        Lock l(BoxMutex());
        auto it = Boxes().find(h);
        if (it == Boxes().end()) return 0;
        Box& b = it->second;
        if (b.pressed >= 0) {
          b.view.buttons[b.pressed].pushed = false;
          // Only a release over the button that was pressed answers; sliding off it first cancels
          // the click.
          if (ButtonAt(b, p) == b.pressed) answer = b.view.buttons[b.pressed].id;
          InvalidateRect(h, nullptr, TRUE);
        }
        b.pressed = -1;
      }
      ReleaseCapture();
      Answer(h, answer);
      return 0;
    }
    // Closing only sets the answer. The window is destroyed by RunMessageBoxWindow once its loop
    // has ended.
    case WM_CLOSE: {
      int answer;
      {
        Lock l(BoxMutex());
        auto it = Boxes().find(h);
        answer = it == Boxes().end() ? 0 : EscapeAnswer(it->second);
      }
      Answer(h, answer);
      return 0;
    }
    case WM_NCDESTROY: {
      Lock l(BoxMutex());
      // From here on the end test finds no entry and treats the box as ended.
      Boxes().erase(h);
      break;
    }
  }
  return DefWindowProc(h, msg, wp, lp);
}

void RegisterBoxClass() {
  static std::once_flag once;
  // Boxes may open on several threads; the others wait here until the class is registered.
  std::call_once(once, [] {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = BoxProc;
    wc.lpszClassName = WC_MESSAGEBOX;
    RegisterClass(&wc);
  });
}

// Lays the box out in client coordinates; the client size in *size.
win32::MessageBoxView Layout(const std::string& text, UINT type, const std::vector<int>& ids, size_t def, SIZE* size) {
  win32::MessageBoxView v;
  v.text = text;
  v.icon = type & MB_ICONMASK;
  // Text starts at 12 without an icon and at 12 + 32 + 12 = 56 with one.
  int textLeft = kMargin + (v.icon ? kIcon + kMargin : 0);
  SIZE t = win32::MeasureUiText(text, kMaxText);
  int body = std::max<int>(t.cy, v.icon ? kIcon : 0);
  if (v.icon) v.iconRect = RECT{kMargin, kMargin, kMargin + kIcon, kMargin + kIcon};
  // Centres short text beside the icon: 16 high in a body of 32 starts at 12 + 8 = 20. Text taller
  // than the icon starts at the margin.
  int textTop = kMargin + (body - t.cy) / 2;
  v.textRect = RECT{textLeft, textTop, textLeft + t.cx, textTop + t.cy};
  int n = static_cast<int>(ids.size());
  int row = n * kButtonW + (n - 1) * kGap;
  // The widest of text, button row and 160 decides. Three buttons make a row of 3 * 75 + 2 * 6 =
  // 237 and need 261; a lone OK needs only 99, so with short text the box is 160 wide and the
  // button starts at 42.
  int width = std::max({textLeft + static_cast<int>(t.cx) + kMargin, row + 2 * kMargin, 160});
  int top = kMargin + body + kMargin;
  int x = (width - row) / 2;
  for (int i = 0; i < n; ++i, x += kButtonW + kGap) {
    win32::MessageBoxButtonView b;
    b.id = ids[i];
    b.text = ButtonText(ids[i]);
    b.rect = RECT{x, top, x + kButtonW, top + kButtonH};
    b.isDefault = b.focused = static_cast<size_t>(i) == def;
    v.buttons.push_back(b);
  }
  *size = SIZE{width, top + kButtonH + kMargin};
  return v;
}

}  // namespace

namespace win32 {

// Hands out a copy taken under the lock, so the caller's view does not follow later changes. False
// for a window that is not an open box.
bool GetMessageBoxView(HWND box, MessageBoxView* view) {
  Lock l(BoxMutex());
  auto it = Boxes().find(box);
  if (it == Boxes().end() || !view) return false;
  *view = it->second.view;
  return true;
}

}  // namespace win32

namespace win32::detail {

int RunMessageBoxWindow(HWND owner, const std::string& text, const std::string& caption, UINT type,
                        const std::vector<int>& buttons, size_t def) {
  RegisterBoxClass();
  // A child window given as owner is replaced by its top-level window, so the whole window is
  // disabled, not just one control.
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  SIZE client;
  MessageBoxView view = Layout(text, type, buttons, def, &client);
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU, ex = WS_EX_DLGMODALFRAME;
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) ex |= WS_EX_TOPMOST;
  RECT r{0, 0, client.cx, client.cy};
  // Layout gives the client size; the frame and caption are added around it, which moves left and
  // top below zero, so the size is taken from the differences.
  AdjustWindowRectEx(&r, style, FALSE, ex);
  HWND h = CreateWindowEx(ex, WC_MESSAGEBOX, caption.c_str(), style, 0, 0, r.right - r.left, r.bottom - r.top, owner,
                          nullptr, nullptr, nullptr);
  if (!h) return 0;
  {
    Lock l(BoxMutex());
    // The entry must exist before the window is shown, because key and mouse handling look it up.
    Box& b = Boxes()[h];
    b.view = std::move(view);
    b.focus = static_cast<int>(def);
  }
  CenterWindow(h, owner && IsWindowVisible(owner) ? owner : nullptr);
  // An owner that was already disabled, for example by another modal window, is left disabled at
  // the end.
  bool reenable = owner && IsWindowEnabled(owner);
  if (reenable) EnableWindow(owner, FALSE);
  ShowWindow(h, SW_SHOWNORMAL);
  SetForegroundWindow(h);
  SetFocus(h);
  // Read before the loop starts, so that the end test can tell whether modal windows were
  // cancelled since.
  unsigned generation = ModalGeneration();
  auto ended = [h, generation] {
    Lock l(BoxMutex());
    auto it = Boxes().find(h);
    // Answer sets ended at once, so a cancelled box is reported as ended in this same call.
    if (ModalCancelled(generation) && it != Boxes().end()) Answer(h, QuitAnswer(it->second));
    return it == Boxes().end() || it->second.ended;
  };
  ModalLoopOptions opt;
  opt.kickIdle = false;
  opt.enterIdle = true;
  opt.runScript = false;
  bool quit = !RunModalLoop(h, ended, opt);
  int answer = 0;
  {
    Lock l(BoxMutex());
    auto it = Boxes().find(h);
    if (it != Boxes().end()) {
      // A given answer counts even if the loop was quit. A box destroyed without an answer returns
      // 0.
      if (it->second.ended) answer = it->second.answer;
      else if (quit) answer = QuitAnswer(it->second);
    }
  }
  // The owner is enabled before the box goes away; a disabled window can't be activated, and
  // Windows would pick some other window instead.
  if (reenable) EnableWindow(owner, TRUE);
  // Destroying the window erases its entry, so the answer had to be read first.
  if (IsWindow(h)) DestroyWindow(h);
  // Checked again because the owner may have been destroyed or hidden while the loop ran.
  if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  return answer;
}

}  // namespace win32::detail
