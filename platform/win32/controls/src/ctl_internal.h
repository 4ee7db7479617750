// What the control classes share: per-window state behind the first extra
// bytes, notifications to the parent, the draw hooks and class registration.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "win32/commctrl.h"
#include "win32/controls.h"
#include "win32/input.h"

namespace win32::ctl {

constexpr int kStateSlot = 0;               // extra bytes: the state object
constexpr int kExtraBytes = sizeof(void*);  // each control class's cbWndExtra

// A date-time picker's value set as by the user (the test driver): DTN_DATETIMECHANGE follows.
constexpr UINT kDtmUserSet = DTM_USERSET;

// The state object of a control: made at WM_NCCREATE, deleted at WM_NCDESTROY.
template <class S>
S* StateOf(HWND h) {
  return reinterpret_cast<S*>(GetWindowLongPtr(h, kStateSlot));
}
template <class S>
S* MakeState(HWND h) {
  S* s = new S;
  SetWindowLongPtr(h, kStateSlot, reinterpret_cast<LONG_PTR>(s));
  return s;
}
template <class S>
void FreeState(HWND h) {
  delete StateOf<S>(h);
  SetWindowLongPtr(h, kStateSlot, 0);
}

inline DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)); }
inline DWORD ExStyle(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_EXSTYLE)); }
inline int Id(HWND h) { return static_cast<int>(GetWindowLongPtr(h, GWLP_ID)); }
inline int XOf(LPARAM l) { return static_cast<short>(LOWORD(l)); }
inline int YOf(LPARAM l) { return static_cast<short>(HIWORD(l)); }
inline bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The parent that gets notifications (the owner for a popup).
HWND NotifyTarget(HWND h);
// WM_COMMAND with the control's id and a notification code.
LRESULT Command(HWND h, int code);
// WM_NOTIFY with hdr filled from the control; answers the parent's result.
LRESULT Notify(HWND h, NMHDR* hdr, UINT code);
LRESULT NotifyFrom(HWND from, HWND to, NMHDR* hdr, UINT code);

// DefWindowProc with what every control adds: the font of WM_SETFONT kept for WM_GETFONT.
LRESULT DefControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// Copies text into a caller's buffer of size chars (0 = unbounded, as some
// messages define it); answers the length copied.
int CopyOut(const std::string& s, LPSTR buf, int size);

// WM_PAINT through the draw hook; DefWindowProc validates otherwise.
LRESULT Paint(HWND h, UINT msg, WPARAM wp, LPARAM lp);
HDC OwnerDrawDC(HWND h);
void ReleaseOwnerDrawDC(HWND h, HDC dc);
bool ImageSize(HANDLE image, UINT type, SIZE* size);
int TextWidth(HWND h, const std::string& text);  // the hook, else 6 px per character

// Case-insensitive comparisons of the list controls.
int CompareNoCase(const std::string& a, const std::string& b);
bool PrefixNoCase(const std::string& text, const std::string& prefix);

// Class procedures.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK HeaderProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK DateTimeProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UpDownProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace win32::ctl
