// System metrics of the virtual desktop and the parameters programs set.
#include "win32/metrics.h"

#include <mutex>

#include "fonts/face.h"
#include "win32/window.h"

namespace {

// Answers queries about one desktop: its size, work area, screen saver settings and the fixed
// sizes of window parts. One Desktop object holds everything that can change, guarded by a single
// mutex; the exported functions that touch it take the lock, while Work expects it to be held.
// SetDesktopSize and SystemParametersInfo change that state, GetSystemMetrics derives its answers
// from a snapshot of it, and ResetSystemParameters returns it to the defaults.
struct Desktop {
  int width = 1920;
  int height = 1080;
  bool workSet = false;
  RECT work{};
  win32::ScreenSaverState saver;
};

constexpr int kTaskBar = 40;

std::mutex& M() {
  static std::mutex m;
  return m;
}

Desktop& D() {
  static Desktop d;
  return d;
}

// The caller must hold M(): the mutex is not recursive, so this cannot lock it again. Until a
// program sets a work area, the task bar strip is taken off the bottom: 1920 by 1080 gives 0, 0,
// 1920, 1040.
RECT Work() {
  Desktop& d = D();
  return d.workSet ? d.work : RECT{0, 0, d.width, d.height - kTaskBar};
}

}  // namespace

namespace win32 {

void SetDesktopSize(int width, int height) {
  std::lock_guard<std::mutex> l(M());
  D().width = width;
  D().height = height;
  // A work area set for the old size is dropped, so Work derives it from the new one.
  D().workSet = false;
}

RECT WorkArea() {
  std::lock_guard<std::mutex> l(M());
  return Work();
}

ScreenSaverState ScreenSaver() {
  std::lock_guard<std::mutex> l(M());
  return D().saver;
}

void ResetSystemParameters() {
  std::lock_guard<std::mutex> l(M());
  D() = Desktop{};
}

SIZE DialogBaseUnits(const char* fontName, int pointSize) {
  fonts::Units u = fonts::DialogUnits(fontName ? fontName : "", pointSize);
  return SIZE{u.cx, u.cy};
}

}  // namespace win32

int GetSystemMetrics(int index) {
  std::unique_lock<std::mutex> l(M());
  // Copies taken under one lock keep size and work area consistent with each other, and the switch
  // then runs unlocked.
  const Desktop d = D();
  RECT work = Work();
  int ww = work.right - work.left, wh = work.bottom - work.top;
  l.unlock();
  constexpr int frame = 4, caption = 23;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN: return d.width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return d.height;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return caption;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return frame;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXFULLSCREEN: return ww;
    // With the default desktop: 1040 - 23 = 1017.
    case SM_CYFULLSCREEN: return wh - caption;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 136;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 39;
    case SM_CXSIZE: return 36;
    case SM_CYSIZE: return 22;
    case SM_CYSMCAPTION: return 17;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return 22;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 19;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 15;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 28;
    // The frame is added on both sides of the work area: 1920 + 2 * 4 = 1928 by default.
    case SM_CXMAXIMIZED: return ww + 2 * frame;
    case SM_CYMAXIMIZED: return wh + 2 * frame;
    // Based on the whole desktop, not the work area: 1920 + 8 + 12 = 1940 by default.
    case SM_CXMAXTRACK: return d.width + 2 * frame + 12;
    case SM_CYMAXTRACK: return d.height + 2 * frame + 12;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
    case SM_NETWORK: return 1;
  }
  // An index not listed gives 0, which callers cannot tell from a real 0 such as
  // SM_XVIRTUALSCREEN.
  return 0;
}

BOOL SystemParametersInfo(UINT action, UINT ui, PVOID pv, UINT) {
  std::lock_guard<std::mutex> l(M());
  auto& s = D().saver;
  // A null pv makes the query fail with FALSE and leaves the last error as it was.
  auto putBool = [&](BOOL v) {
    if (!pv) return FALSE;
    *static_cast<BOOL*>(pv) = v;
    return TRUE;
  };
  auto putUint = [&](UINT v) {
    if (!pv) return FALSE;
    *static_cast<UINT*>(pv) = v;
    return TRUE;
  };
  switch (action) {
    case SPI_GETWORKAREA:
      if (!pv) return FALSE;
      *static_cast<RECT*>(pv) = Work();
      return TRUE;
    case SPI_SETWORKAREA:
      if (!pv) return FALSE;
      // The rectangle is stored as given and holds until SetDesktopSize or ResetSystemParameters
      // drops it.
      D().work = *static_cast<RECT*>(pv);
      D().workSet = true;
      return TRUE;
    case SPI_GETSCREENSAVEACTIVE: return putBool(s.active);
    // Any nonzero ui is stored as TRUE, so 5 reads back as 1.
    case SPI_SETSCREENSAVEACTIVE: s.active = ui ? TRUE : FALSE; return TRUE;
    case SPI_GETSCREENSAVETIMEOUT: return putUint(s.timeoutSeconds);
    case SPI_SETSCREENSAVETIMEOUT: s.timeoutSeconds = ui; return TRUE;
    case SPI_GETLOWPOWERACTIVE: return putBool(s.lowPowerActive);
    case SPI_SETLOWPOWERACTIVE: s.lowPowerActive = ui ? TRUE : FALSE; return TRUE;
    case SPI_GETLOWPOWERTIMEOUT: return putUint(s.lowPowerTimeout);
    case SPI_SETLOWPOWERTIMEOUT: s.lowPowerTimeout = ui; return TRUE;
    case SPI_GETPOWEROFFACTIVE: return putBool(s.powerOffActive);
    case SPI_SETPOWEROFFACTIVE: s.powerOffActive = ui ? TRUE : FALSE; return TRUE;
    case SPI_GETPOWEROFFTIMEOUT: return putUint(s.powerOffTimeout);
    case SPI_SETPOWEROFFTIMEOUT: s.powerOffTimeout = ui; return TRUE;
    case SPI_SETSCREENSAVERRUNNING:
      // The old state goes out before the new one replaces it; here pv may be null.
      if (pv) *static_cast<BOOL*>(pv) = s.running;
      s.running = ui ? TRUE : FALSE;
      return TRUE;
    case SPI_GETSCREENSAVERRUNNING: return putBool(s.running);
    case SPI_GETWHEELSCROLLLINES: return putUint(3);
    case SPI_GETKEYBOARDDELAY: return putUint(1);
    case SPI_GETKEYBOARDSPEED: return putUint(31);
    case SPI_GETBEEP: return putBool(TRUE);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

LONG GetDialogBaseUnits() {
  fonts::Units u = fonts::SystemUnits();
  return MAKELONG(u.cx, u.cy);
}
UINT GetDoubleClickTime() { return 500; }
