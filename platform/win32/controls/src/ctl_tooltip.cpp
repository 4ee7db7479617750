// "tooltips_class32": tools by window and id or by rectangle, texts (fixed,
// from a string resource or asked for with TTN_NEEDTEXT), relayed mouse
// messages, the initial and auto-pop delays on the clock, shown tips readable by tests.
#include <map>
#include <mutex>
#include <vector>

#include "ctl_internal.h"
#include "win32/resource.h"
#include "win32/timer.h"

namespace win32::ctl {
namespace {

constexpr UINT_PTR kShowTimer = 1, kPopTimer = 2;

// hwnd and id together identify a tool. With TTF_IDISHWND the id is itself a window handle and the
// whole window is the tool, so rect plays no part in hit tests.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE inst = nullptr;
  std::string text;
  // When set, text is empty and the owner is asked each time the tip needs its text.
  bool callback = false;
  LPARAM param = 0;
};

struct TipState {
  std::vector<Tool> tools;
  bool active = true;
  int initial = 500, autopop = 5000, reshow = 100;
  int maxWidth = -1;
  // An index into tools, so deleting an entry must adjust it.
  int current = -1;  // the tool under the mouse
  bool shown = false;
  bool suppressed = false;  // a click hid the tip until the mouse leaves the tool
  std::string shownText;
};

std::string TextFrom(HINSTANCE inst, LPCSTR text) {
  if (!text) return {};
  // A small integer in place of a pointer is a string resource id. Loaded text is limited to 511
  // bytes, and a failed load gives an empty string.
  if (IS_INTRESOURCE(text)) {
    char buf[512] = {0};
    int n = LoadString(inst, static_cast<UINT>(reinterpret_cast<uintptr_t>(text)), buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(std::max(0, n)));
  }
  return text;
}

// The text is copied, so the caller's buffer need not outlive the call. Resource ids are resolved
// now, with the module from ti.
void SetToolText(Tool* t, const TOOLINFO* ti) {
  t->callback = ti->lpszText == LPSTR_TEXTCALLBACK;
  t->text = t->callback ? std::string() : TextFrom(ti->hinst, ti->lpszText);
}

// With duplicate tools the earliest one added wins.
int FindTool(const TipState* s, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < s->tools.size(); ++i)
    if (s->tools[i].hwnd == hwnd && s->tools[i].id == id) return static_cast<int>(i);
  return -1;
}

// lpszText is left alone, because it may point to the caller's buffer for the text.
void Fill(const Tool& t, TOOLINFO* ti) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->hinst = t.inst;
  ti->lParam = t.param;
}

// The tool a mouse message over window w at client point pt falls on, or -1.
int ToolAt(const TipState* s, HWND w, POINT pt) {
  // Tools are tried in the order they were added. Right and bottom edges lie outside: a rectangle
  // from 0 to 10 contains 9 but not 10.
  for (size_t i = 0; i < s->tools.size(); ++i) {
    const Tool& t = s->tools[i];
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == w) return static_cast<int>(i);
    } else if (t.hwnd == w && pt.x >= t.rect.left && pt.x < t.rect.right && pt.y >= t.rect.top && pt.y < t.rect.bottom) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Goes to the tool's own window rather than the tip's owner, and idFrom carries the tool's id.
LRESULT NotifyTool(HWND tip, const Tool& t, NMHDR* hdr, UINT code) {
  hdr->hwndFrom = tip;
  hdr->idFrom = t.id;
  hdr->code = code;
  return SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(hdr));
}

void Pop(HWND tip, TipState* s) {
  // Both timers stop even when nothing is shown, which also cancels a tip that is still waiting
  // for its delay.
  KillTimer(tip, kShowTimer);
  KillTimer(tip, kPopTimer);
  if (!s->shown) return;
  // The state is cleared before TTN_POP goes out, so a handler that calls back finds the tip
  // already hidden. current must still name the old tool here, so callers change it only
  // afterwards.
  s->shown = false;
  s->shownText.clear();
  ShowWindow(tip, SW_HIDE);
  if (s->current >= 0 && static_cast<size_t>(s->current) < s->tools.size()) {
    NMHDR hdr{};
    NotifyTool(tip, s->tools[static_cast<size_t>(s->current)], &hdr, TTN_POP);
  }
}

// current must be a valid index; callers check it first.
std::string CurrentText(HWND tip, TipState* s) {
  Tool& t = s->tools[static_cast<size_t>(s->current)];
  if (!t.callback) return t.text;
  NMTTDISPINFO di{};
  di.hinst = t.inst;
  di.uFlags = t.flags;
  di.lParam = t.param;
  // The owner answers during this call with a string pointer, a resource id or text in szText. The
  // result is copied at once, since a pointer belongs to the owner.
  NotifyTool(tip, t, &di.hdr, TTN_GETDISPINFO);
  std::string text;
  if (di.lpszText && !IS_INTRESOURCE(di.lpszText) && di.lpszText != LPSTR_TEXTCALLBACK) text = di.lpszText;
  else if (di.lpszText && IS_INTRESOURCE(di.lpszText)) text = TextFrom(di.hinst, di.lpszText);
  else text = std::string(di.szText, strnlen(di.szText, sizeof di.szText));
  // The owner asked for its answer to be kept, so the tool becomes one with fixed text and is not
  // asked about again.
  if (di.uFlags & TTF_DI_SETITEM) {
    t.text = text;
    t.callback = false;
  }
  return text;
}

void Show(HWND tip, TipState* s) {
  // Window timers repeat until killed; this makes the delay fire once.
  KillTimer(tip, kShowTimer);
  if (!s->active || s->current < 0 || static_cast<size_t>(s->current) >= s->tools.size()) return;
  std::string text = CurrentText(tip, s);
  // Checked again because asking for the text runs the owner's code, which may have deleted the
  // tool.
  if (text.empty() || s->current < 0) return;
  s->shown = true;
  s->shownText = text;
  DefWindowProc(tip, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  POINT c;
  GetCursorPos(&c);
  // Placed 20 pixels below the pointer. The width is the text plus 8, at least 16: at 6 per
  // character "Open" gets 32, while "A" would get 14 and is widened to 16.
  SetWindowPos(tip, HWND_TOPMOST, c.x, c.y + 20, std::max(16, TextWidth(tip, text) + 8), 18,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  NMHDR hdr{};
  NotifyTool(tip, s->tools[static_cast<size_t>(s->current)], &hdr, TTN_SHOW);
  // Each showing starts the auto-pop time afresh, including one caused by TTM_UPDATE.
  SetTimer(tip, kPopTimer, static_cast<UINT>(s->autopop), nullptr);
}

void Relay(HWND tip, TipState* s, const MSG* m) {
  switch (m->message) {
    case WM_MOUSEMOVE: {
      int t = ToolAt(s, m->hwnd, POINT{XOf(m->lParam), YOf(m->lParam)});
      // Moves within one tool neither restart the delay nor bring back a tip that was clicked
      // away.
      if (t == s->current) return;
      // Read before Pop clears it. Going straight from a tool with a visible tip to another uses
      // the short reshow delay, by default 100 instead of 500.
      bool wasShown = s->shown;
      Pop(tip, s);
      s->current = t;
      s->suppressed = false;
      if (t >= 0 && s->active) SetTimer(tip, kShowTimer, static_cast<UINT>(wasShown ? s->reshow : s->initial), nullptr);
      return;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MOUSEWHEEL:
      Pop(tip, s);
      // Set after Pop and cleared when the mouse reaches a different tool or none.
      s->suppressed = true;
      return;
  }
}

// TTF_SUBCLASS: the tool's window relays its own mouse messages to its tips.
struct Subclass {
  WNDPROC old = nullptr;
  std::vector<HWND> tips;
};
std::mutex& SubMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<HWND, Subclass>& Subclassed() {
  static auto* m = new std::map<HWND, Subclass>;
  return *m;
}

LRESULT CALLBACK RelayProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Subclass sub;
  {
    // The entry is copied and the lock released before any message is sent, because a tip's
    // handler may add a tool and reach SubclassTool, which takes the same mutex.
    std::lock_guard<std::mutex> g(SubMutex());
    auto it = Subclassed().find(h);
    if (it == Subclassed().end()) return DefWindowProc(h, msg, wp, lp);
    sub = it->second;
    // The last message still reaches the old procedure through the copy, while a new window that
    // reuses the handle starts without an entry.
    if (msg == WM_NCDESTROY) Subclassed().erase(it);
  }
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
    MSG m{h, msg, wp, lp, static_cast<DWORD>(GetMessageTime()), {}};
    GetCursorPos(&m.pt);
    // Destroyed tips stay in the list and are skipped here.
    for (HWND tip : sub.tips)
      if (IsWindow(tip)) SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  return CallWindowProc(sub.old, h, msg, wp, lp);
}

void SubclassTool(HWND tip, const Tool& t) {
  HWND target = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
  if (!IsWindow(target)) return;
  std::lock_guard<std::mutex> g(SubMutex());
  auto it = Subclassed().find(target);
  // A window is subclassed once, and further tips only join its list. Doing it twice would store
  // RelayProc as its own old procedure and make it call itself forever.
  if (it == Subclassed().end()) {
    Subclass sub;
    sub.old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(target, GWLP_WNDPROC));
    it = Subclassed().emplace(target, sub).first;
    SetWindowLongPtr(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RelayProc));
  }
  if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
    it->second.tips.push_back(tip);
}

}  // namespace

LRESULT CALLBACK TooltipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) MakeState<TipState>(h);
  auto* s = StateOf<TipState>(h);
  if (!s) return DefWindowProc(h, msg, wp, lp);
  // Only meaningful for messages whose lParam is a TOOLINFO; the other cases must not read it.
  auto* ti = reinterpret_cast<TOOLINFO*>(lp);
  switch (msg) {
    case WM_NCDESTROY:
      FreeState<TipState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case TTM_ADDTOOL: {
      if (!ti) return FALSE;
      Tool t;
      t.flags = ti->uFlags;
      t.hwnd = ti->hwnd;
      t.id = ti->uId;
      t.rect = ti->rect;
      t.inst = ti->hinst;
      t.param = ti->lParam;
      SetToolText(&t, ti);
      s->tools.push_back(t);
      if (t.flags & TTF_SUBCLASS) SubclassTool(h, t);
      return TRUE;
    }
    case TTM_DELTOOL: {
      int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i < 0) return 0;
      if (i == s->current) {
        // Must come before the erase, since TTN_POP is sent with the tool's data.
        Pop(h, s);
        s->current = -1;
      } else if (i < s->current) {
        // Entries after the erased one move down: with current at 3, deleting tool 1 makes it 2.
        --s->current;
      }
      s->tools.erase(s->tools.begin() + i);
      return 0;
    }
    case TTM_NEWTOOLRECT: {
      int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i >= 0) s->tools[static_cast<size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_GETTOOLINFO: {
      int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i < 0) return FALSE;
      Fill(s->tools[static_cast<size_t>(i)], ti);
      // The text is copied only when the caller supplied a real buffer, taken to hold 80 bytes
      // with the terminator. A callback tool gives an empty text.
      if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText) && ti->lpszText != LPSTR_TEXTCALLBACK)
        CopyOut(s->tools[static_cast<size_t>(i)].text, ti->lpszText, 80);
      return TRUE;
    }
    case TTM_SETTOOLINFO: {
      int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i < 0) return 0;
      Tool& t = s->tools[static_cast<size_t>(i)];
      // The window and id are the key just searched for, so they stay.
      t.flags = ti->uFlags;
      t.rect = ti->rect;
      t.inst = ti->hinst;
      t.param = ti->lParam;
      SetToolText(&t, ti);
      return 0;
    }
    case TTM_UPDATETIPTEXT: {
      int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i < 0) return 0;
      SetToolText(&s->tools[static_cast<size_t>(i)], ti);
      // A visible tip changes its text in place and keeps its position, size and remaining time.
      if (s->shown && i == s->current) {
        s->shownText = CurrentText(h, s);
        DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->shownText.c_str()));
      }
      return 0;
    }
    case TTM_GETTEXT: {
      int i = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (i < 0 || !ti->lpszText) return 0;
      return CopyOut(s->tools[static_cast<size_t>(i)].text, ti->lpszText, wp ? static_cast<int>(wp) : 80);
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(s->tools.size());
    case TTM_ENUMTOOLS:
      if (!ti || wp >= s->tools.size()) return FALSE;
      Fill(s->tools[wp], ti);
      return TRUE;
    case TTM_GETCURRENTTOOL:
      // A tool whose tip is still waiting or was hidden does not count as current.
      if (s->current < 0 || !s->shown) return FALSE;
      if (ti) Fill(s->tools[static_cast<size_t>(s->current)], ti);
      return TRUE;
    case TTM_HITTEST: {
      auto* hi = reinterpret_cast<TTHITTESTINFO*>(lp);
      int i = hi ? ToolAt(s, hi->hwnd, hi->pt) : -1;
      if (i < 0) return FALSE;
      Fill(s->tools[static_cast<size_t>(i)], &hi->ti);
      return TRUE;
    }
    case TTM_RELAYEVENT:
      if (lp) Relay(h, s, reinterpret_cast<const MSG*>(lp));
      return 0;
    case TTM_ACTIVATE:
      s->active = wp != 0;
      if (!s->active) Pop(h, s);
      return 0;
    case TTM_SETDELAYTIME: {
      // The low word is read as signed, so 0xFFFF becomes -1; a negative value restores the
      // default. The longest delay is 32767.
      int ms = static_cast<short>(LOWORD(lp));
      switch (wp) {
        case TTDT_AUTOMATIC:
          // One value sets all three delays in fixed proportion: 200 gives an auto-pop of 2000 and
          // a reshow of 40. The default 500 gives 5000 and 100.
          if (ms < 0) ms = 500;
          s->initial = ms;
          s->autopop = ms * 10;
          s->reshow = ms / 5;
          break;
        case TTDT_INITIAL: s->initial = ms < 0 ? 500 : ms; break;
        case TTDT_AUTOPOP: s->autopop = ms < 0 ? 5000 : ms; break;
        case TTDT_RESHOW: s->reshow = ms < 0 ? 100 : ms; break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return wp == TTDT_AUTOPOP ? s->autopop : wp == TTDT_RESHOW ? s->reshow : s->initial;
    case TTM_SETMAXTIPWIDTH: {
      int old = s->maxWidth;
      s->maxWidth = static_cast<int>(lp);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return s->maxWidth;
    case TTM_POP:
      Pop(h, s);
      return 0;
    case TTM_UPDATE:
      // Runs the full showing again, so the text is fetched anew and the tip moves to the pointer.
      if (s->shown) Show(h, s);
      return 0;
    case WM_TIMER:
      if (wp == kShowTimer) {
        if (!s->suppressed) Show(h, s);
        else KillTimer(h, kShowTimer);
      } else if (wp == kPopTimer) {
        Pop(h, s);
        // After its time runs out the tip stays away while the mouse rests on the same tool.
        s->suppressed = true;
      }
      return 0;
    case WM_NCHITTEST:
      // The tip never takes the mouse, so the tool under it keeps getting the moves that drive it.
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT:
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl

namespace win32 {

std::string TooltipShownText(HWND tooltip) {
  // The class is checked first because the state of another kind of control must not be read as a
  // TipState.
  if (ctl::CompareNoCase(ClassNameOf(tooltip), TOOLTIPS_CLASS) != 0) return {};
  auto* s = ctl::StateOf<ctl::TipState>(tooltip);
  return s && s->shown ? s->shownText : std::string();
}

}  // namespace win32
