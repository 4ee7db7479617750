// Test windows: one class whose procedure logs every message and lets a test
// answer any message per window; the fixture gives each test its own home.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "sarn/temp_home.h"
#include "win32/input.h"
#include "win32/scripted.h"
#include "win32/window.h"

namespace wtest {

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}
inline std::vector<Logged>& Log() {
  static std::vector<Logged> v;
  return v;
}
inline std::map<HWND, Handler>& Handlers() {
  static std::map<HWND, Handler> m;
  return m;
}
// Thread-local because CreateWindowEx delivers a window's first messages on the calling thread
// before it returns the handle. Make parks the handler here until TestProc learns the handle.
inline Handler& Pending() {
  thread_local Handler h;
  return h;
}

// Logs the message and looks up the window's handler under the lock, then runs a copy of that
// handler after the lock is released. The mutex is not recursive, so a handler that sends a
// message or reads the log would otherwise block on itself.
inline LRESULT CALLBACK TestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Handler fn;
  {
    std::lock_guard<std::mutex> g(LogMutex());
    Log().push_back(Logged{h, m, w, l});
    auto it = Handlers().find(h);
    if (it == Handlers().end() && Pending()) {
      it = Handlers().emplace(h, Pending()).first;
      Pending() = nullptr;  // only the window being made takes it
    }
    if (it != Handlers().end()) fn = it->second;
  }
  // An empty optional passes the message on to DefWindowProc; a contained value, even 0, is the
  // final answer.
  if (fn)
    if (auto r = fn(h, m, w, l)) return *r;
  return DefWindowProc(h, m, w, l);
}

// Messages of one window (or all with null), in order.
inline std::vector<UINT> MessagesOf(HWND h, std::initializer_list<UINT> only = {}) {
  std::lock_guard<std::mutex> g(LogMutex());
  std::vector<UINT> out;
  for (auto& e : Log()) {
    if (h && e.hwnd != h) continue;
    if (only.size() && std::find(only.begin(), only.end(), e.msg) == only.end()) continue;
    out.push_back(e.msg);
  }
  return out;
}

inline std::vector<Logged> Entries(UINT msg) {
  std::lock_guard<std::mutex> g(LogMutex());
  std::vector<Logged> out;
  for (auto& e : Log())
    if (e.msg == msg) out.push_back(e);
  return out;
}

inline void ClearLog() {
  std::lock_guard<std::mutex> g(LogMutex());
  Log().clear();
}

constexpr const char kClass[] = "SarnTestWnd";
constexpr const char kDblClass[] = "SarnTestDbl";

inline void RegisterTestClasses() {
  WNDCLASS wc{};
  // Both classes are registered in this one branch, so finding the first means the second was
  // registered too.
  if (!GetClassInfo(nullptr, kClass, &wc)) {
    wc = WNDCLASS{0, TestProc, 0, 16, nullptr, nullptr, LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr, kClass};
    RegisterClass(&wc);
    // Windows receives double-click messages only in classes with this style, hence the second
    // class.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kDblClass;
    RegisterClass(&wc);
  }
}

// Makes a window of the test class; its handler sees every message first.
inline HWND Make(DWORD style, HWND parent = nullptr, RECT r = {100, 100, 500, 400}, int id = 0, Handler h = {},
                 DWORD ex = 0, const char* cls = kClass, const char* title = "") {
  RegisterTestClasses();
  Pending() = h;
  // The rectangle holds edges, not a size: the default makes a window 400 wide and 300 high. For a
  // child window the menu argument carries its id.
  HWND w = CreateWindowEx(ex, cls, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  // Clears a handler that no message picked up, as when creation fails early; the next window
  // would take it otherwise.
  Pending() = nullptr;
  return w;
}

class WndTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    RegisterTestClasses();
    ClearLog();
    win32::ClearModalScripts();
    win32::ResetInputState();
  }
  void TearDown() override {
    std::vector<HWND> tops;
    EnumWindows([](HWND h, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
                reinterpret_cast<LPARAM>(&tops));
    for (HWND h : tops)
      if (IsWindow(h)) DestroyWindow(h);
    // Locked only after the loop, since DestroyWindow sends messages through TestProc, which takes
    // the same mutex.
    std::lock_guard<std::mutex> g(LogMutex());
    Handlers().clear();
    Log().clear();
  }
};

}  // namespace wtest
