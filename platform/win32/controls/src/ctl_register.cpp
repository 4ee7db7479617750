// Registration of the control classes and what the controls share.
#include <strings.h>

#include <mutex>

#include "ctl_internal.h"
#include "win32/input.h"

namespace win32 {
namespace {

// Allocated once and never deleted, so the mutex and the hooks stay usable by code that still runs
// while static objects are destroyed at exit.
std::mutex& HookMutex() {
  static auto* m = new std::mutex;
  return *m;
}
ControlDrawHooks& Hooks() {
  static auto* h = new ControlDrawHooks;
  return *h;
}
// The lock covers only the copy. Callers run a hook after it is released, so a hook may itself
// call SetControlDrawHooks without deadlocking on this non-recursive mutex.
ControlDrawHooks HooksCopy() {
  std::lock_guard<std::mutex> g(HookMutex());
  return Hooks();
}

struct ClassDef {
  const char* name;
  WNDPROC proc;
  UINT style;
};

}  // namespace

void SetControlDrawHooks(ControlDrawHooks hooks) {
  std::lock_guard<std::mutex> g(HookMutex());
  Hooks() = std::move(hooks);
}

// Callers may repeat this from several places and threads: the first registers, concurrent ones
// wait until it has finished, later ones return at once.
void RegisterControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // CS_GLOBALCLASS lets any module in the process create the controls. Classes without
    // CS_DBLCLKS get the second press of a double click as another button-down.
    const ClassDef defs[] = {
        {WC_BUTTON, ctl::ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS},
        {WC_EDIT, ctl::EditProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS},
        {WC_STATIC, ctl::StaticProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS},
        {WC_LISTBOX, ctl::ListBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS},
        {WC_COMBOBOX, ctl::ComboProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS},
        {WC_COMBOLBOX, ctl::ComboListProc, CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS},
        {WC_SCROLLBAR, ctl::ScrollBarProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS},
        {WC_LISTVIEW, ctl::ListViewProc, CS_DBLCLKS | CS_GLOBALCLASS},
        {WC_HEADER, ctl::HeaderProc, CS_DBLCLKS | CS_GLOBALCLASS},
        {TRACKBAR_CLASS, ctl::TrackbarProc, CS_GLOBALCLASS},
        {PROGRESS_CLASS, ctl::ProgressProc, CS_GLOBALCLASS},
        {TOOLTIPS_CLASS, ctl::TooltipProc, CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS},
        {DATETIMEPICK_CLASS, ctl::DateTimeProc, CS_DBLCLKS | CS_GLOBALCLASS},
        {UPDOWN_CLASS, ctl::UpDownProc, CS_GLOBALCLASS},
    };
    for (const ClassDef& d : defs) {
      WNDCLASS wc{};
      // A class already known under this name keeps its own procedure.
      if (GetClassInfo(nullptr, d.name, &wc)) continue;
      wc.style = d.style;
      wc.lpfnWndProc = d.proc;
      wc.cbWndExtra = ctl::kExtraBytes;
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.lpszClassName = d.name;
      RegisterClass(&wc);
    }
  });
}

namespace ctl {

// A child reports to its parent, a top-level window to its owner. The answer is null when there is
// neither, so callers must check it.
HWND NotifyTarget(HWND h) {
  if (Style(h) & WS_CHILD) return GetParent(h);
  return GetWindow(h, GW_OWNER);
}

// The id goes in the low word and the code in the high word: id 7 with code 1 gives 0x00010007.
LRESULT Command(HWND h, int code) {
  HWND p = NotifyTarget(h);
  if (!p) return 0;
  return SendMessage(p, WM_COMMAND, MAKEWPARAM(Id(h), code), reinterpret_cast<LPARAM>(h));
}

// hdr is usually the head of a larger struct. The send is synchronous, so that struct can live on
// the caller's stack and the receiver can write its answers into it.
LRESULT NotifyFrom(HWND from, HWND to, NMHDR* hdr, UINT code) {
  if (!to) return 0;
  hdr->hwndFrom = from;
  hdr->idFrom = static_cast<UINT_PTR>(Id(from));
  hdr->code = code;
  return SendMessage(to, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

LRESULT Notify(HWND h, NMHDR* hdr, UINT code) { return NotifyFrom(h, NotifyTarget(h), hdr, code); }

LRESULT DefControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  static const char kFont[] = "win32.control.font";
  if (msg == WM_SETFONT) {
    // The font is kept as a window property, without taking ownership of the handle. WM_GETFONT
    // answers null until one is set.
    SetProp(h, kFont, reinterpret_cast<HANDLE>(wp));
    if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
    return 0;
  }
  if (msg == WM_GETFONT) return reinterpret_cast<LRESULT>(GetProp(h, kFont));
  return DefWindowProc(h, msg, wp, lp);
}

int CopyOut(const std::string& s, LPSTR buf, int size) {
  if (!buf) return 0;
  size_t n = s.size();
  // A positive size includes the terminator: "hello" with size 4 copies "hel" and returns 3.
  if (size > 0) n = std::min(n, static_cast<size_t>(size - 1));
  else if (size < 0) return 0;
  std::memcpy(buf, s.data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}

LRESULT Paint(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto hooks = HooksCopy();
  if (hooks.paint && hooks.paint(h, ClassNameOf(h))) {
    // A hook that painted leaves the update region in place, and without this WM_PAINT would keep
    // coming back.
    ValidateRect(h, nullptr);
    return 0;
  }
  return DefControlProc(h, msg, wp, lp);
}

HDC OwnerDrawDC(HWND h) {
  auto hooks = HooksCopy();
  return hooks.getDC ? hooks.getDC(h) : nullptr;
}

void ReleaseOwnerDrawDC(HWND h, HDC dc) {
  auto hooks = HooksCopy();
  if (dc && hooks.releaseDC) hooks.releaseDC(h, dc);
}

bool ImageSize(HANDLE image, UINT type, SIZE* size) {
  auto hooks = HooksCopy();
  return image && hooks.imageSize && hooks.imageSize(image, type, size);
}

int TextWidth(HWND h, const std::string& text) {
  auto hooks = HooksCopy();
  if (hooks.textWidth) return hooks.textWidth(h, text);
  // Without a hook each byte counts as 6 units, so "Hello" measures 30. Multibyte characters count
  // once per byte.
  return static_cast<int>(text.size()) * 6;
}

int CompareNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

// An empty prefix matches every text.
bool PrefixNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace ctl
}  // namespace win32

void InitCommonControls() { win32::RegisterControlClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  // A struct smaller than expected is refused before other fields are read. The requested class
  // set is not consulted: all classes are registered together.
  if (!icc || icc->dwSize < sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  win32::RegisterControlClasses();
  return TRUE;
}
