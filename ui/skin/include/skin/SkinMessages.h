// Messages the skinned controls post to their parent. Where a control is
// named in wParam or lParam it is its window handle, never the object, so a
// message still queued when the skin is rebuilt cannot reach a freed control:
// the receiver looks the control up with SkinControlFrom and gets null.
#pragma once

#include "mfc/wnd.h"

#define WM_SKINSLIDER_POS (WM_USER + 3008)      // wParam slider window, lParam position (+0x10000 on release)
#define WM_SKINBUTTON_DOWN (WM_USER + 3009)     // wParam button window, lParam command id (low 16 bits)
#define WM_SKINBUTTON_UP (WM_USER + 3010)       // as WM_SKINBUTTON_DOWN
#define WM_SKINBUTTON_DBLCLK (WM_USER + 3011)   // as WM_SKINBUTTON_DOWN
#define WM_SKINBUTTON_SETCURSOR (WM_USER + 3012)  // as WM_SKINBUTTON_DOWN
#define WM_SKINBUTTON_HOVER (WM_USER + 3013)    // wParam command id, lParam button window
#define WM_SKINBUTTON_WHEEL (WM_USER + 3014)    // wParam command id, lParam button window
#define WM_SKINEDIT_CHANGE (WM_USER + 3015)     // wParam edit window, lParam notify id (low 16 bits)

namespace skin {

// The handle a control puts in a message parameter.
inline UINT_PTR ControlParam(const CWnd* control) { return reinterpret_cast<UINT_PTR>(control->GetSafeHwnd()); }

// The live control of type T that a message parameter names; null once its window is gone.
template <class T>
T* SkinControlFrom(UINT_PTR param) {
  return dynamic_cast<T*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(param)));
}

}  // namespace skin
