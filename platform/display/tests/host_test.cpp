// The host window under Xvfb: it appears through SDL2, and a click on it made through
// the X server reaches the window under that desktop point. Skips where no X server starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "display/display.h"
#include "gdi/gdi.h"
#include "sarn/temp_home.h"
#include "win32/input.h"
#include "win32/menu.h"
#include "win32/message.h"
#include "win32/modal_ui.h"
#include "win32/rect.h"
#include "win32/msgbox.h"
#include "win32/metrics.h"
#include "win32/window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>


using namespace std::chrono_literals;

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
  // One server for the program: the video subsystem stays connected to the first it used.
  static Xvfb& Shared() {
    static Xvfb server;
    return server;
  }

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

// A connection to the shared Xvfb. Xlib is used from several threads here (the
// host's, the test's, the user's), which it must know before its first call.
Display* OpenX() {
  static const Status threads = XInitThreads();
  (void)threads;
  return XOpenDisplay(Xvfb::Shared().Display().c_str());
}

// Windows listed by XQueryTree may be gone by the next request; X errors are not failures here.
void IgnoreGoneWindows() {
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

// The X top-level window of a title, 0 when none is viewable.
Window TopLevel(Display* x, const char* title) {
  Window root, parent, *kids = nullptr, found = 0;
  unsigned n = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes a;
    if (XFetchName(x, kids[i], &name) && name && std::string(name) == title && XGetWindowAttributes(x, kids[i], &a) &&
        a.map_state == IsViewable)
      found = kids[i];
    if (name) XFree(name);
  }
  if (kids) XFree(kids);
  return found;
}

// The viewable X top-level window that covers exactly that screen rectangle, 0 when none.
Window MappedAt(Display* x, const RECT& r) {
  Window root, parent, *kids = nullptr, found = 0;
  unsigned n = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(x, kids[i], &a) && a.map_state == IsViewable && a.x == r.left && a.y == r.top &&
        a.width == r.right - r.left && a.height == r.bottom - r.top)
      found = kids[i];
  }
  if (kids) XFree(kids);
  return found;
}

// Whether a point of the window is in its shape.
bool InShape(Display* x, Window w, int px, int py) {
  int count = 0, ordering = 0;
  XRectangle* r = XShapeGetRectangles(x, w, ShapeBounding, &count, &ordering);
  bool in = false;
  for (int i = 0; i < count; ++i)
    in = in || (px >= r[i].x && px < r[i].x + r[i].width && py >= r[i].y && py < r[i].y + r[i].height);
  if (r) XFree(r);
  return in;
}

// How long a test waits for the X server and the host thread to show a change: it
// only bounds a failure, as each wait ends as soon as its condition is met.
constexpr auto kSettle = std::chrono::seconds(30);

// Runs this thread's messages until done answers true or the time is up.
bool PumpFor(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  return true;
}

// Waits on a thread without windows (the test's other one) until done answers true.
bool WaitFor(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + kSettle;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void XClick(Display* x, POINT p) {
  XTestFakeMotionEvent(x, 0, p.x, p.y, 0);
  XTestFakeButtonEvent(x, 1, True, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
}

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The tests below skip only where an installed Xvfb cannot start.
TEST(Host, XvfbIsInstalled) {
  EXPECT_EQ(access("/usr/bin/Xvfb", X_OK), 0) << "no /usr/bin/Xvfb (scripts/setup installs xvfb)";
}

TEST(Host, WindowAppearsAndAClickReachesTheWindowBelow) {
  Xvfb& server = Xvfb::Shared();
  if (server.Display().empty()) GTEST_SKIP() << "no X server could start";
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  Display* x = OpenX();
  if (!x) GTEST_SKIP() << "the X server does not answer";
  IgnoreGoneWindows();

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

  // The click waits until the host window is where it goes on the X server.
  RECT host{0, 0, opt.width, opt.height};
  EXPECT_TRUE(PumpFor(kSettle, [&] { return TopLevel(x, opt.title.c_str()) && MappedAt(x, host); }));

  // Desktop point (150, 130) is host point (75, 65); the window's client (50, 30).
  XClick(x, POINT{75, 65});
  PumpFor(kSettle, [&] { return clicks.count > 0; });
  display::StopHost();
  EXPECT_FALSE(display::HostRunning());
  ASSERT_GE(clicks.count, 1);
  EXPECT_NEAR(clicks.at.x, 50, 2);
  EXPECT_NEAR(clicks.at.y, 30, 2);
  XCloseDisplay(x);
  DestroyWindow(w);
  UnregisterClass("HostClick", nullptr);
}

// The native-window tests: a runtime folder of their own, as the layer's FindWindow
// also finds the windows (menus, message boxes) of other processes of the folder;
// the shared Xvfb, and a connection to it.
class NativeWindows : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    Xvfb& server = Xvfb::Shared();
    if (server.Display().empty()) GTEST_SKIP() << "no X server could start";
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    x = OpenX();
    if (!x) GTEST_SKIP() << "the X server does not answer";
    IgnoreGoneWindows();
  }
  void TearDown() override {
    display::StopNativeWindows();
    win32::SetDesktopSize(1920, 1080);
    if (x) XCloseDisplay(x);
  }
  Display* x = nullptr;
};

struct Moves {
  int count = 0;
  POINT at{};
};

LRESULT CALLBACK MoveProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOVE)
    if (auto* m = reinterpret_cast<Moves*>(GetWindowLongPtr(h, GWLP_USERDATA))) {
      ++m->count;
      m->at = POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(NativeWindows, EachTopLevelWindowIsAHostWindowAtItsPlaceShapedByItsRegion) {
  WNDCLASS wc{};
  wc.lpfnWndProc = MoveProc;
  wc.lpszClassName = "NativeMoves";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClass(&wc);
  Moves moves;
  HWND frame = CreateWindowEx(0, "NativeMoves", "Native frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtr(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&moves));
  HWND panel = CreateWindowEx(WS_EX_TOOLWINDOW, "NativeMoves", "Native panel", WS_POPUP | WS_VISIBLE, 500, 100, 200, 120,
                              frame, nullptr, nullptr, nullptr);
  SetWindowRgn(panel, CreateEllipticRgn(0, 0, 200, 120), FALSE);

  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);  // to see host windows made and destroyed
  XSync(x, False);
  ASSERT_TRUE(display::StartNativeWindows());
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);  // the host's screen
  Window xf = 0, xp = 0;
  PumpFor(kSettle, [&] { return (xf = TopLevel(x, "Native frame")) && (xp = TopLevel(x, "Native panel")); });
  ASSERT_TRUE(xf && xp);
  auto position = [&](Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(x, w, &a);
    return POINT{a.x, a.y};
  };
  PumpFor(kSettle, [&] { return position(xf).x == 50 && position(xp).x == 500; });
  EXPECT_EQ(position(xf).x, 50);
  EXPECT_EQ(position(xf).y, 40);
  EXPECT_EQ(position(xp).x, 500);
  EXPECT_EQ(position(xp).y, 100);

  // The panel's shape is its elliptic region: the corner is out, the middle in.
  PumpFor(kSettle, [&] { return !InShape(x, xp, 2, 2); });
  EXPECT_FALSE(InShape(x, xp, 2, 2));
  EXPECT_TRUE(InShape(x, xp, 100, 60));
  EXPECT_TRUE(InShape(x, xf, 2, 2));  // the frame stays a rectangle

  // The layer moves the host window; an X client's move reaches the layer as WM_MOVE.
  SetWindowPos(frame, nullptr, 80, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PumpFor(kSettle, [&] { return position(xf).x == 80; });
  EXPECT_EQ(position(xf).x, 80);
  EXPECT_EQ(position(xf).y, 60);
  moves = Moves{};
  XMoveWindow(x, xf, 200, 150);
  XFlush(x);
  RECT r{};
  PumpFor(kSettle, [&] { return GetWindowRect(frame, &r) && r.left == 200 && moves.count > 0; });
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 150);
  EXPECT_GE(moves.count, 1);
  POINT client{0, 0};
  ClientToScreen(frame, &client);
  EXPECT_EQ(moves.at.x, client.x);  // WM_MOVE carries the client area's corner

  // Activation in the layer raises the host window: the panel's, then the frame's.
  auto stackIndex = [&](Window w) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    int at = -1;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &kids, &n))
      for (unsigned i = 0; i < n; ++i)
        if (kids[i] == w) at = static_cast<int>(i);  // bottom first
    if (kids) XFree(kids);
    return at;
  };
  SetForegroundWindow(panel);
  PumpFor(kSettle, [&] { return stackIndex(xp) > stackIndex(xf); });
  EXPECT_GT(stackIndex(xp), stackIndex(xf));
  SetForegroundWindow(frame);
  PumpFor(kSettle, [&] { return stackIndex(xf) > stackIndex(xp); });
  EXPECT_GT(stackIndex(xf), stackIndex(xp));

  // Each layer window had the one host window all along, none made and thrown away
  // on the way (the raises above were seen, so the host's earlier requests were done).
  int destroyed = 0;
  while (XPending(x)) {
    XEvent e;
    XNextEvent(x, &e);
    destroyed += e.type == DestroyNotify;
  }
  EXPECT_EQ(destroyed, 0);

  display::StopNativeWindows();
  EXPECT_FALSE(display::NativeWindowsRunning());
  DestroyWindow(panel);
  DestroyWindow(frame);
  UnregisterClass("NativeMoves", nullptr);
}

struct MenuFrame {
  std::atomic<int> command{0};
  std::atomic<int> answer{0};
  int deactivatedInMenu = 0;
};

LRESULT CALLBACK MenuFrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* f = reinterpret_cast<MenuFrame*>(GetWindowLongPtr(h, GWLP_USERDATA));
  // The frame keeps the activation while its menu is open.
  if (msg == WM_ACTIVATE && f && LOWORD(wp) == WA_INACTIVE && f->command == 0) ++f->deactivatedInMenu;
  if (msg == WM_COMMAND && f && LOWORD(wp) == 201) {
    f->command = 201;
    f->answer = MessageBox(h, "Show the teletext?", "Viewer", MB_YESNO | MB_DEFBUTTON2);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(NativeWindows, RealClicksOpenTheMenuBarAndEnterAnswersTheMessageBox) {
  WNDCLASS wc{};
  wc.lpfnWndProc = MenuFrameProc;
  wc.lpszClassName = "NativeMenus";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClass(&wc);
  MenuFrame state;
  HMENU file = CreatePopupMenu(), view = CreatePopupMenu(), bar = CreateMenu();
  AppendMenu(file, MF_STRING, 101, "E&xit");
  AppendMenu(view, MF_STRING, 201, "&Teletext");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
  HWND frame = CreateWindowEx(0, "NativeMenus", "Native menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 50, 420, 300, nullptr,
                              bar, nullptr, nullptr);
  SetWindowLongPtr(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  ASSERT_TRUE(display::StartNativeWindows());

  // The user's side: another X client clicking and typing while this thread runs the
  // loops. Each step waits until what it acts on is on the X server, so one click or
  // key does it.
  std::atomic<bool> menuSeen{false}, boxSeen{false}, userDone{false}, loopsDone{false};
  std::thread user([&] {
    Display* u = OpenX();
    // Where a window is, read again while waiting: the layer may still place it.
    auto shown = [&](HWND h) {
      RECT at{};
      return GetWindowRect(h, &at) ? MappedAt(u, at) : 0;
    };
    RECT r{};
    HWND popup = nullptr, box = nullptr;
    if (u && WaitFor([&] { return shown(frame) != 0; }) && GetMenuItemRect(frame, bar, 1, &r)) {
      XClick(u, Middle(r));
      menuSeen = WaitFor([&] { return (popup = FindWindow(WC_POPUPMENU, nullptr)) != nullptr; });
    }
    if (popup && WaitFor([&] { return shown(popup) != 0; }) && GetMenuItemRect(nullptr, view, 0, &r)) {
      XClick(u, Middle(r));
      if (WaitFor([&] { return state.command != 0; }))
        boxSeen = WaitFor([&] { return (box = FindWindow(WC_MESSAGEBOX, nullptr)) != nullptr; });
    }
    // Keys go to the X input focus, which the box's host window takes when it shows.
    auto focused = [&](Window w) {
      Window f = 0;
      int revert;
      XGetInputFocus(u, &f, &revert);
      return w && f == w;
    };
    if (box && WaitFor([&] { return focused(shown(box)); })) {
      KeyCode enter = XKeysymToKeycode(u, XK_Return);
      XTestFakeKeyEvent(u, enter, True, 0);
      XTestFakeKeyEvent(u, enter, False, 0);
      XFlush(u);
      WaitFor([&] { return state.answer != 0; });
    }
    if (u) XCloseDisplay(u);
    userDone = true;
    // What a failed step left open waits for a user: close it (the box answering Yes,
    // which the test does not take for the key), so the test fails instead of hanging.
    WaitFor([&] {
      if (HWND menu = FindWindow(WC_POPUPMENU, nullptr)) PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      if (HWND open = FindWindow(WC_MESSAGEBOX, nullptr)) PostMessage(open, WM_CHAR, 'y', 0);
      return loopsDone.load();
    });
  });
  // The user's side bounds its own waits; this thread is in the menu's and the box's
  // loops until they end.
  while (!PumpFor(kSettle, [&] { return userDone.load(); })) {
  }
  loopsDone = true;
  user.join();
  display::StopNativeWindows();
  EXPECT_TRUE(menuSeen);
  EXPECT_EQ(state.command, 201);
  EXPECT_EQ(state.deactivatedInMenu, 0) << "the popup menu's host window took the activation";
  EXPECT_TRUE(boxSeen);
  EXPECT_EQ(state.answer, IDNO);  // the default button
  DestroyWindow(frame);
  UnregisterClass("NativeMenus", nullptr);
}

// Paints what needs painting in the colour kept in its user data.
LRESULT CALLBACK FillProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(h, GWLP_USERDATA)));
    FillRect(dc, &ps.rcPaint, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// The host window's pixel as 0x00RRGGBB.
uint32_t HostPixel(Display* x, Window w, int px, int py) {
  XImage* img = XGetImage(x, w, px, py, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0xFFFFFFFF;
  uint32_t v = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
  XDestroyImage(img);
  return v;
}

// Pumps until the window's counters stayed the same for a while; the settled counters.
display::NativeStats Settled(HWND h) {
  display::NativeStats last = display::NativeWindowStats(h);
  for (int i = 0; i < 40; ++i) {
    PumpFor(300ms, [] { return false; });
    display::NativeStats now = display::NativeWindowStats(h);
    if (now.composed == last.composed && now.uploaded == last.uploaded && now.uploaded > 0) return now;
    last = now;
  }
  return last;
}

TEST_F(NativeWindows, OnlyWhatChangedIsComposedAndUploaded) {
  WNDCLASS wc{};
  wc.lpfnWndProc = FillProc;
  wc.lpszClassName = "NativeFill";
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "NativeFill", "Native fill", WS_POPUP | WS_VISIBLE, 120, 90, 160, 100, nullptr, nullptr,
                          nullptr, nullptr);
  SetWindowLongPtr(h, GWLP_USERDATA, RGB(0, 0, 255));
  ASSERT_TRUE(display::StartNativeWindows());
  Window xw = 0;
  PumpFor(kSettle, [&] { return (xw = TopLevel(x, "Native fill")) != 0; });
  ASSERT_NE(xw, 0u);

  // Idle ticks compose and upload nothing.
  display::NativeStats idle = Settled(h);
  ASSERT_GT(idle.uploaded, 0u);
  PumpFor(600ms, [] { return false; });
  display::NativeStats still = display::NativeWindowStats(h);
  EXPECT_EQ(still.composed, idle.composed);
  EXPECT_EQ(still.uploaded, idle.uploaded);
  PumpFor(kSettle, [&] { return HostPixel(x, xw, 5, 5) == 0x0000FF; });
  EXPECT_EQ(HostPixel(x, xw, 5, 5), 0x0000FFu);

  // A repainted rectangle is what is uploaded, and the host shows it there and only there.
  SetWindowLongPtr(h, GWLP_USERDATA, RGB(255, 0, 0));
  RECT invalid{20, 30, 70, 60};
  InvalidateRect(h, &invalid, FALSE);
  PumpFor(kSettle, [&] { return display::NativeWindowStats(h).uploaded > idle.uploaded; });
  display::NativeStats after = Settled(h);
  // One upload, or two when a pass came while the paint's DC was out (the whole
  // window then, as it may be drawing anywhere); the last is the rectangle.
  EXPECT_GE(after.uploaded, idle.uploaded + 1);
  EXPECT_LE(after.uploaded, idle.uploaded + 2);
  EXPECT_TRUE(EqualRect(&after.lastUpload, &invalid)) << after.lastUpload.left << "," << after.lastUpload.top << " "
                                                      << after.lastUpload.right << "," << after.lastUpload.bottom;
  PumpFor(kSettle, [&] { return HostPixel(x, xw, 21, 31) == 0xFF0000; });
  EXPECT_EQ(HostPixel(x, xw, 21, 31), 0xFF0000u);
  EXPECT_EQ(HostPixel(x, xw, 69, 59), 0xFF0000u);
  EXPECT_EQ(HostPixel(x, xw, 19, 31), 0x0000FFu);
  EXPECT_EQ(HostPixel(x, xw, 70, 45), 0x0000FFu);

  // A resize changes the whole picture.
  SetWindowPos(h, nullptr, 0, 0, 180, 110, SWP_NOMOVE | SWP_NOZORDER);
  PumpFor(kSettle, [&] { return display::NativeWindowStats(h).uploaded > after.uploaded; });
  display::NativeStats resized = Settled(h);
  RECT whole{0, 0, 180, 110};
  EXPECT_TRUE(EqualRect(&resized.lastUpload, &whole));

  display::StopNativeWindows();
  DestroyWindow(h);
  UnregisterClass("NativeFill", nullptr);
}

constexpr COLORREF kKey = RGB(255, 0, 255);

// A skinned panel: the key colour all round, a blue plate with a key-coloured hole.
LRESULT CALLBACK KeyedProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT all{0, 0, 200, 120}, plate{40, 20, 160, 100}, hole{90, 50, 110, 70};
    HBRUSH key = CreateSolidBrush(kKey), blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, key);
    FillRect(dc, &plate, blue);
    FillRect(dc, &hole, key);
    DeleteObject(key);
    DeleteObject(blue);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(NativeWindows, AColourKeyedPanelIsShapedByItsKey) {
  WNDCLASS wc{};
  wc.lpfnWndProc = KeyedProc;
  wc.lpszClassName = "NativeKeyed";
  RegisterClass(&wc);
  HWND panel = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, "NativeKeyed", "Native keyed", WS_POPUP | WS_VISIBLE, 300,
                              200, 200, 120, nullptr, nullptr, nullptr, nullptr);
  SetLayeredWindowAttributes(panel, kKey, 0, LWA_COLORKEY);
  ASSERT_TRUE(display::StartNativeWindows());
  Window xw = 0;
  PumpFor(kSettle, [&] { return (xw = TopLevel(x, "Native keyed")) != 0; });
  ASSERT_NE(xw, 0u);

  struct Case {
    POINT at;
    bool in;
  };
  const Case cases[] = {
      {{5, 5}, false},     // key colour round the plate
      {{39, 60}, false},   // just left of the plate
      {{40, 20}, true},    // the plate's corner
      {{159, 99}, true},   // its other corner
      {{60, 60}, true},    // inside, left of the hole
      {{100, 60}, false},  // the key-coloured hole
      {{160, 60}, false},  // just right of the plate
  };
  PumpFor(kSettle, [&] { return !InShape(x, xw, 5, 5) && InShape(x, xw, 60, 60); });
  for (const Case& c : cases) EXPECT_EQ(InShape(x, xw, c.at.x, c.at.y), c.in) << c.at.x << "," << c.at.y;

  // Without the key the panel is a rectangle again.
  SetLayeredWindowAttributes(panel, 0, 255, LWA_ALPHA);
  PumpFor(kSettle, [&] { return InShape(x, xw, 5, 5); });
  EXPECT_TRUE(InShape(x, xw, 5, 5));
  EXPECT_TRUE(InShape(x, xw, 100, 60));

  display::StopNativeWindows();
  DestroyWindow(panel);
  UnregisterClass("NativeKeyed", nullptr);
}

// The window manager's side of full screen, as much as the test needs: takes the
// _NET_WM_STATE requests for one window and gives it the screen while it asks for it.
struct FullscreenWm {
  Display* x;
  Window target = 0;
  bool full = false;
  int requests = 0;
  explicit FullscreenWm(Display* d) : x(d) {
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, False);  // selected before any request it is to take
  }
  void Pump() {
    Atom state = XInternAtom(x, "_NET_WM_STATE", False), fs = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
    while (XPending(x)) {
      XEvent e;
      XNextEvent(x, &e);
      if (e.type != ClientMessage || e.xclient.window != target || e.xclient.message_type != state) continue;
      if (static_cast<Atom>(e.xclient.data.l[1]) != fs && static_cast<Atom>(e.xclient.data.l[2]) != fs) continue;
      ++requests;
      full = e.xclient.data.l[0] == 1;  // add; 0 removes
      if (full) XMoveResizeWindow(x, target, 0, 0, 1024, 768);
      XFlush(x);
    }
  }
};

TEST_F(NativeWindows, AWindowCoveringTheScreenIsFullScreenOnTheHost) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "NativeFull";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "NativeFull", "Native full", WS_POPUP | WS_VISIBLE, 100, 80, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_TRUE(display::StartNativeWindows());
  Window xw = 0;
  PumpFor(kSettle, [&] { return (xw = TopLevel(x, "Native full")) != 0; });
  ASSERT_NE(xw, 0u);
  FullscreenWm wm(x);
  wm.target = xw;
  PumpFor(300ms, [&] { wm.Pump(); return false; });
  EXPECT_EQ(wm.requests, 0);

  // Sized to the host's screen (a frame's border may hang over it): full screen, then back.
  struct Case {
    RECT layer;
    bool full;
  };
  const Case cases[] = {
      {{0, 0, 1024, 768}, true},
      {{100, 80, 400, 280}, false},
      {{-4, -4, 1028, 772}, true},
      {{0, 0, 1024, 700}, false},
  };
  for (const Case& c : cases) {
    SetWindowPos(h, nullptr, c.layer.left, c.layer.top, c.layer.right - c.layer.left, c.layer.bottom - c.layer.top,
                 SWP_NOZORDER);
    RECT host = c.full ? RECT{0, 0, 1024, 768} : c.layer;
    PumpFor(kSettle, [&] { wm.Pump(); return wm.full == c.full && MappedAt(x, host); });
    EXPECT_EQ(wm.full, c.full) << c.layer.left << "," << c.layer.top;
    EXPECT_TRUE(MappedAt(x, host)) << c.layer.left << "," << c.layer.top;
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_TRUE(EqualRect(&r, &c.layer));  // the host's full screen does not move the layer's window
  }

  display::StopNativeWindows();
  DestroyWindow(h);
  UnregisterClass("NativeFull", nullptr);
}

}  // namespace
