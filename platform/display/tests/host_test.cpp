// The host window under Xvfb: it appears through SDL2, and a click on it made through
// the X server reaches the window under that desktop point. Skips where no X server starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "display/display.h"
#include "win32/message.h"
#include "win32/metrics.h"
#include "win32/window.h"

#ifdef SARN_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

// What the X and SDL libraries keep for the life of the process is theirs.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libX11\nleak:libxcb\nleak:libdbus\n"; }

namespace {

// An Xvfb of its own display number (Xvfb picks a free one and tells it through a pipe).
class Xvfb {
 public:
  Xvfb() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 1);
      dup2(devnull, 2);
      std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Clicks {
  int count = 0;
  POINT at{};
};

LRESULT CALLBACK ClickProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) {
    auto* c = reinterpret_cast<Clicks*>(GetWindowLongPtr(h, GWLP_USERDATA));
    ++c->count;
    c->at = POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
  }
  return DefWindowProc(h, msg, wp, lp);
}

#ifdef SARN_HAVE_XTEST
// Whether a viewable top-level window of that title is on the X screen.
bool Shown(Display* x, const char* title) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &kids, &n)) return false;
  bool found = false;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes a;
    if (XFetchName(x, kids[i], &name) && name && std::string(name) == title && XGetWindowAttributes(x, kids[i], &a))
      found = a.map_state == IsViewable;
    if (name) XFree(name);
  }
  if (kids) XFree(kids);
  return found;
}
#endif

TEST(Host, WindowAppearsAndAClickReachesTheWindowBelow) {
#ifndef SARN_HAVE_XTEST
  GTEST_SKIP() << "built without XTest";
#else
  Xvfb server;
  if (server.Display().empty()) GTEST_SKIP() << "no X server could start";
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  Display* x = XOpenDisplay(server.Display().c_str());
  if (!x) GTEST_SKIP() << "the X server does not answer";

  WNDCLASS wc{};
  wc.lpfnWndProc = ClickProc;
  wc.lpszClassName = "HostClick";
  RegisterClass(&wc);
  Clicks clicks;
  HWND w = CreateWindowEx(0, "HostClick", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&clicks));

  display::HostOptions opt;
  opt.title = "Sarnovite host test";
  opt.x = opt.y = 0;
  opt.width = GetSystemMetrics(SM_CXSCREEN) / 2;  // the desktop at half size
  opt.height = GetSystemMetrics(SM_CYSCREEN) / 2;
  ASSERT_TRUE(display::StartHost(opt));
  EXPECT_NE(display::HostWindowId(), 0u);

  bool shown = false;
  for (int i = 0; i < 100 && !(shown = Shown(x, opt.title.c_str())); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(shown);

  // Desktop point (150, 130) is host point (75, 65); the window's client (50, 30).
  for (int attempt = 0; attempt < 20 && clicks.count == 0; ++attempt) {
    XTestFakeMotionEvent(x, 0, 75, 65, 0);
    XTestFakeButtonEvent(x, 1, True, 0);
    XTestFakeButtonEvent(x, 1, False, 0);
    XFlush(x);
    for (int i = 0; i < 10 && clicks.count == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
  }
  display::StopHost();
  EXPECT_FALSE(display::HostRunning());
  ASSERT_GE(clicks.count, 1);
  EXPECT_NEAR(clicks.at.x, 50, 2);
  EXPECT_NEAR(clicks.at.y, 30, 2);
  XCloseDisplay(x);
  DestroyWindow(w);
  UnregisterClass("HostClick", nullptr);
#endif
}

}  // namespace
