// The ON_WM_* entries: each unpacks its message into the handler's arguments.
// Handlers have the class library's fixed names and signatures.
#pragma once

#include <type_traits>

#include "mfc/msgmap.h"

namespace afxmap {

inline int LoX(LPARAM l) { return static_cast<short>(LOWORD(l)); }
inline int HiY(LPARAM l) { return static_cast<short>(HIWORD(l)); }
inline CPoint PointOf(LPARAM l) { return CPoint(LoX(l), HiY(l)); }

// A window argument: the object of a window (temporary if need be), cast to the
// handler's parameter type, which must be CWnd or derived from it.
template <class P>
P WndArg(WPARAM h) {
  return static_cast<P>(CWnd::FromHandle(reinterpret_cast<HWND>(h)));
}
template <class P>
P WndArg(LPARAM h) {
  return static_cast<P>(CWnd::FromHandle(reinterpret_cast<HWND>(h)));
}
// A device-context argument: the drawing layer's class makes its object.
template <class P>
P DcArg(WPARAM h) {
  return std::remove_pointer_t<P>::FromHandle(reinterpret_cast<HDC>(h));
}
template <class P>
P MenuArg(WPARAM h) {
  return std::remove_pointer_t<P>::FromHandle(reinterpret_cast<HMENU>(h));
}
template <class P>
P PtrArg(LPARAM l) {
  return reinterpret_cast<P>(l);
}

#define SARN_CRACK(name, ...)                                   \
  template <class T, auto F>                                    \
  LRESULT name(CCmdTarget* t, const AFX_MSGCALL& m) {           \
    [[maybe_unused]] WPARAM w = m.wParam;                       \
    [[maybe_unused]] LPARAM l = m.lParam;                       \
    return Call<T, F>(t __VA_OPT__(, ) __VA_ARGS__);            \
  }

SARN_CRACK(Void)
SARN_CRACK(Create, PtrArg<Arg<F, 0>>(l))
SARN_CRACK(Timer, static_cast<UINT_PTR>(w))
SARN_CRACK(Size, static_cast<UINT>(w), static_cast<int>(LOWORD(l)), static_cast<int>(HIWORD(l)))
SARN_CRACK(Move, LoX(l), HiY(l))
SARN_CRACK(Mouse, static_cast<UINT>(w), PointOf(l))
SARN_CRACK(Wheel, static_cast<UINT>(LOWORD(w)), static_cast<short>(HIWORD(w)), PointOf(l))
SARN_CRACK(Key, static_cast<UINT>(w), static_cast<UINT>(LOWORD(l)), static_cast<UINT>(HIWORD(l)))
SARN_CRACK(SysCommand, static_cast<UINT>(w), l)
SARN_CRACK(PtrL, PtrArg<Arg<F, 0>>(l))
SARN_CRACK(HitTest, PointOf(l))
SARN_CRACK(SetCursor, WndArg<Arg<F, 0>>(w), static_cast<UINT>(LOWORD(l)), static_cast<UINT>(HIWORD(l)))
SARN_CRACK(CtlColor, DcArg<Arg<F, 0>>(w), WndArg<Arg<F, 1>>(l), static_cast<UINT>(m.message - WM_CTLCOLORMSGBOX))
SARN_CRACK(CtlColorReflect, DcArg<Arg<F, 0>>(w), static_cast<UINT>(m.message - WM_CTLCOLORMSGBOX))
SARN_CRACK(EraseBkgnd, DcArg<Arg<F, 0>>(w))
SARN_CRACK(Scroll, static_cast<UINT>(LOWORD(w)), static_cast<UINT>(static_cast<short>(HIWORD(w))), WndArg<Arg<F, 2>>(l))
SARN_CRACK(ScrollReflect, static_cast<UINT>(LOWORD(w)), static_cast<UINT>(static_cast<short>(HIWORD(w))))
SARN_CRACK(IdPtr, static_cast<int>(w), PtrArg<Arg<F, 1>>(l))
SARN_CRACK(ShowWindow, static_cast<BOOL>(w), static_cast<UINT>(l))
SARN_CRACK(Activate, static_cast<UINT>(LOWORD(w)), WndArg<Arg<F, 1>>(l), static_cast<BOOL>(HIWORD(w)))
SARN_CRACK(ActivateApp, static_cast<BOOL>(w), static_cast<DWORD>(l))
SARN_CRACK(Focus, WndArg<Arg<F, 0>>(w))
SARN_CRACK(ContextMenu, WndArg<Arg<F, 0>>(w), PointOf(l))
SARN_CRACK(PowerBroadcast, static_cast<UINT>(w), l)
SARN_CRACK(DeviceChange, static_cast<UINT>(w), static_cast<DWORD_PTR>(l))
SARN_CRACK(RawInput, static_cast<UINT>(w & 0xff), PtrArg<Arg<F, 1>>(l))
SARN_CRACK(AppCommand, WndArg<Arg<F, 0>>(w), static_cast<UINT>(HIWORD(l) & ~0xF000u),
           static_cast<UINT>(HIWORD(l) & 0xF000u), static_cast<UINT>(LOWORD(l)))
SARN_CRACK(NcMouse, static_cast<UINT>(w), PointOf(l))
SARN_CRACK(CopyData, WndArg<Arg<F, 0>>(w), PtrArg<Arg<F, 1>>(l))
SARN_CRACK(InitMenuPopup, MenuArg<Arg<F, 0>>(w), static_cast<UINT>(LOWORD(l)), static_cast<BOOL>(HIWORD(l)))
SARN_CRACK(Bool, static_cast<BOOL>(w))
SARN_CRACK(MouseActivate, WndArg<Arg<F, 0>>(w), static_cast<UINT>(LOWORD(l)), static_cast<UINT>(HIWORD(l)))
SARN_CRACK(UintPtr, static_cast<UINT>(w), PtrArg<Arg<F, 1>>(l))
SARN_CRACK(HotKey, static_cast<UINT>(w), static_cast<UINT>(LOWORD(l)), static_cast<UINT>(HIWORD(l)))
SARN_CRACK(WndW, WndArg<Arg<F, 0>>(l))
SARN_CRACK(ParentNotify, static_cast<UINT>(LOWORD(w)), l)
SARN_CRACK(MenuSelect, static_cast<UINT>(LOWORD(w)), static_cast<UINT>(HIWORD(w)), reinterpret_cast<HMENU>(l))
SARN_CRACK(EnterIdle, static_cast<UINT>(w), WndArg<Arg<F, 1>>(l))
SARN_CRACK(SettingChange, static_cast<UINT>(w), reinterpret_cast<LPCSTR>(l))
SARN_CRACK(DropFiles, PtrArg<Arg<F, 0>>(static_cast<LPARAM>(w)))

#undef SARN_CRACK

}  // namespace afxmap

#define SARN_ON_WM(msg, crack, fn) {msg, 0, 0, 0, AfxSig_msg, &afxmap::crack<ThisClass, &ThisClass::fn>},

#define ON_WM_CREATE() SARN_ON_WM(WM_CREATE, Create, OnCreate)                       // int OnCreate(LPCREATESTRUCT)
#define ON_WM_NCCREATE() SARN_ON_WM(WM_NCCREATE, Create, OnNcCreate)                 // BOOL OnNcCreate(LPCREATESTRUCT)
#define ON_WM_DESTROY() SARN_ON_WM(WM_DESTROY, Void, OnDestroy)                      // void OnDestroy()
#define ON_WM_NCDESTROY() SARN_ON_WM(WM_NCDESTROY, Void, OnNcDestroy)                // void OnNcDestroy()
#define ON_WM_CLOSE() SARN_ON_WM(WM_CLOSE, Void, OnClose)                            // void OnClose()
#define ON_WM_TIMER() SARN_ON_WM(WM_TIMER, Timer, OnTimer)                           // void OnTimer(UINT_PTR)
#define ON_WM_SIZE() SARN_ON_WM(WM_SIZE, Size, OnSize)                               // void OnSize(UINT, int, int)
#define ON_WM_MOVE() SARN_ON_WM(WM_MOVE, Move, OnMove)                               // void OnMove(int, int)
#define ON_WM_PAINT() SARN_ON_WM(WM_PAINT, Void, OnPaint)                            // void OnPaint()
#define ON_WM_NCPAINT() SARN_ON_WM(WM_NCPAINT, Void, OnNcPaint)                      // void OnNcPaint()
#define ON_WM_ERASEBKGND() SARN_ON_WM(WM_ERASEBKGND, EraseBkgnd, OnEraseBkgnd)       // BOOL OnEraseBkgnd(CDC*)
#define ON_WM_LBUTTONDOWN() SARN_ON_WM(WM_LBUTTONDOWN, Mouse, OnLButtonDown)         // void (UINT nFlags, CPoint)
#define ON_WM_LBUTTONUP() SARN_ON_WM(WM_LBUTTONUP, Mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() SARN_ON_WM(WM_LBUTTONDBLCLK, Mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() SARN_ON_WM(WM_RBUTTONDOWN, Mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() SARN_ON_WM(WM_RBUTTONUP, Mouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() SARN_ON_WM(WM_RBUTTONDBLCLK, Mouse, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() SARN_ON_WM(WM_MBUTTONDOWN, Mouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() SARN_ON_WM(WM_MBUTTONUP, Mouse, OnMButtonUp)
#define ON_WM_MOUSEMOVE() SARN_ON_WM(WM_MOUSEMOVE, Mouse, OnMouseMove)
#define ON_WM_MOUSEHOVER() SARN_ON_WM(WM_MOUSEHOVER, Mouse, OnMouseHover)
#define ON_WM_MOUSELEAVE() SARN_ON_WM(WM_MOUSELEAVE, Void, OnMouseLeave)
#define ON_WM_MOUSEWHEEL() SARN_ON_WM(WM_MOUSEWHEEL, Wheel, OnMouseWheel)            // BOOL (UINT, short zDelta, CPoint)
#define ON_WM_KEYDOWN() SARN_ON_WM(WM_KEYDOWN, Key, OnKeyDown)                       // void (UINT nChar, UINT nRepCnt, UINT nFlags)
#define ON_WM_KEYUP() SARN_ON_WM(WM_KEYUP, Key, OnKeyUp)
#define ON_WM_SYSKEYDOWN() SARN_ON_WM(WM_SYSKEYDOWN, Key, OnSysKeyDown)
#define ON_WM_SYSKEYUP() SARN_ON_WM(WM_SYSKEYUP, Key, OnSysKeyUp)
#define ON_WM_CHAR() SARN_ON_WM(WM_CHAR, Key, OnChar)
#define ON_WM_SYSCHAR() SARN_ON_WM(WM_SYSCHAR, Key, OnSysChar)
#define ON_WM_SYSCOMMAND() SARN_ON_WM(WM_SYSCOMMAND, SysCommand, OnSysCommand)       // void (UINT nID, LPARAM)
#define ON_WM_GETMINMAXINFO() SARN_ON_WM(WM_GETMINMAXINFO, PtrL, OnGetMinMaxInfo)    // void (MINMAXINFO*)
#define ON_WM_NCHITTEST() SARN_ON_WM(WM_NCHITTEST, HitTest, OnNcHitTest)             // LRESULT (CPoint)
#define ON_WM_SETCURSOR() SARN_ON_WM(WM_SETCURSOR, SetCursor, OnSetCursor)           // BOOL (CWnd*, UINT nHitTest, UINT message)
#define ON_WM_CTLCOLOR() SARN_ON_WM(WM_CTLCOLOR, CtlColor, OnCtlColor)               // HBRUSH (CDC*, CWnd*, UINT nCtlColor)
#define ON_WM_CTLCOLOR_REFLECT() \
  {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, AfxSig_msg, &afxmap::CtlColorReflect<ThisClass, &ThisClass::CtlColor>},
#define ON_WM_HSCROLL() SARN_ON_WM(WM_HSCROLL, Scroll, OnHScroll)                    // void (UINT nSBCode, UINT nPos, CScrollBar*)
#define ON_WM_VSCROLL() SARN_ON_WM(WM_VSCROLL, Scroll, OnVScroll)
#define ON_WM_HSCROLL_REFLECT() \
  {WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, AfxSig_msg, &afxmap::ScrollReflect<ThisClass, &ThisClass::HScroll>},
#define ON_WM_VSCROLL_REFLECT() \
  {WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, AfxSig_msg, &afxmap::ScrollReflect<ThisClass, &ThisClass::VScroll>},
#define ON_WM_DRAWITEM() SARN_ON_WM(WM_DRAWITEM, IdPtr, OnDrawItem)                  // void (int nIDCtl, LPDRAWITEMSTRUCT)
#define ON_WM_MEASUREITEM() SARN_ON_WM(WM_MEASUREITEM, IdPtr, OnMeasureItem)         // void (int, LPMEASUREITEMSTRUCT)
#define ON_WM_SHOWWINDOW() SARN_ON_WM(WM_SHOWWINDOW, ShowWindow, OnShowWindow)       // void (BOOL bShow, UINT nStatus)
#define ON_WM_ACTIVATE() SARN_ON_WM(WM_ACTIVATE, Activate, OnActivate)               // void (UINT nState, CWnd*, BOOL bMinimized)
#define ON_WM_ACTIVATEAPP() SARN_ON_WM(WM_ACTIVATEAPP, ActivateApp, OnActivateApp)   // void (BOOL, DWORD)
#define ON_WM_SETFOCUS() SARN_ON_WM(WM_SETFOCUS, Focus, OnSetFocus)                  // void (CWnd* pOldWnd)
#define ON_WM_KILLFOCUS() SARN_ON_WM(WM_KILLFOCUS, Focus, OnKillFocus)               // void (CWnd* pNewWnd)
#define ON_WM_CONTEXTMENU() SARN_ON_WM(WM_CONTEXTMENU, ContextMenu, OnContextMenu)   // void (CWnd*, CPoint)
#define ON_WM_POWERBROADCAST() SARN_ON_WM(WM_POWERBROADCAST, PowerBroadcast, OnPowerBroadcast)  // UINT (UINT, LPARAM)
#define ON_WM_DEVICECHANGE() SARN_ON_WM(WM_DEVICECHANGE, DeviceChange, OnDeviceChange)  // BOOL (UINT, DWORD_PTR)
#define ON_WM_INPUT() SARN_ON_WM(WM_INPUT, RawInput, OnRawInput)                     // void (UINT nInputcode, HRAWINPUT)
#define ON_WM_APPCOMMAND() SARN_ON_WM(WM_APPCOMMAND, AppCommand, OnAppCommand)       // void (CWnd*, UINT nCmd, UINT nDevice, UINT nKey)
#define ON_WM_NCLBUTTONDOWN() SARN_ON_WM(WM_NCLBUTTONDOWN, NcMouse, OnNcLButtonDown) // void (UINT nHitTest, CPoint)
#define ON_WM_NCLBUTTONUP() SARN_ON_WM(WM_NCLBUTTONUP, NcMouse, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() SARN_ON_WM(WM_NCLBUTTONDBLCLK, NcMouse, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() SARN_ON_WM(WM_NCRBUTTONDOWN, NcMouse, OnNcRButtonDown)
#define ON_WM_NCMOUSEMOVE() SARN_ON_WM(WM_NCMOUSEMOVE, NcMouse, OnNcMouseMove)
#define ON_WM_WINDOWPOSCHANGED() SARN_ON_WM(WM_WINDOWPOSCHANGED, PtrL, OnWindowPosChanged)     // void (WINDOWPOS*)
#define ON_WM_WINDOWPOSCHANGING() SARN_ON_WM(WM_WINDOWPOSCHANGING, PtrL, OnWindowPosChanging)
#define ON_WM_COPYDATA() SARN_ON_WM(WM_COPYDATA, CopyData, OnCopyData)               // BOOL (CWnd*, COPYDATASTRUCT*)
#define ON_WM_INITMENUPOPUP() SARN_ON_WM(WM_INITMENUPOPUP, InitMenuPopup, OnInitMenuPopup)  // void (CMenu*, UINT, BOOL)
#define ON_WM_ENABLE() SARN_ON_WM(WM_ENABLE, Bool, OnEnable)                         // void (BOOL)
#define ON_WM_NCACTIVATE() SARN_ON_WM(WM_NCACTIVATE, Bool, OnNcActivate)             // BOOL (BOOL)
#define ON_WM_ENDSESSION() SARN_ON_WM(WM_ENDSESSION, Bool, OnEndSession)             // void (BOOL)
#define ON_WM_QUERYENDSESSION() SARN_ON_WM(WM_QUERYENDSESSION, Void, OnQueryEndSession)  // BOOL ()
#define ON_WM_MOUSEACTIVATE() SARN_ON_WM(WM_MOUSEACTIVATE, MouseActivate, OnMouseActivate)  // int (CWnd*, UINT, UINT)
#define ON_WM_SIZING() SARN_ON_WM(WM_SIZING, UintPtr, OnSizing)                      // void (UINT fwSide, LPRECT)
#define ON_WM_MOVING() SARN_ON_WM(WM_MOVING, UintPtr, OnMoving)
#define ON_WM_NCCALCSIZE() SARN_ON_WM(WM_NCCALCSIZE, UintPtr, OnNcCalcSize)          // void (BOOL, NCCALCSIZE_PARAMS*)
#define ON_WM_STYLECHANGED() SARN_ON_WM(WM_STYLECHANGED, IdPtr, OnStyleChanged)      // void (int, LPSTYLESTRUCT)
#define ON_WM_ENTERSIZEMOVE() SARN_ON_WM(WM_ENTERSIZEMOVE, Void, OnEnterSizeMove)
#define ON_WM_EXITSIZEMOVE() SARN_ON_WM(WM_EXITSIZEMOVE, Void, OnExitSizeMove)
#define ON_WM_HOTKEY() SARN_ON_WM(WM_HOTKEY, HotKey, OnHotKey)                       // void (UINT, UINT, UINT)
#define ON_WM_CAPTURECHANGED() SARN_ON_WM(WM_CAPTURECHANGED, WndW, OnCaptureChanged) // void (CWnd*)
#define ON_WM_PARENTNOTIFY() SARN_ON_WM(WM_PARENTNOTIFY, ParentNotify, OnParentNotify)  // void (UINT message, LPARAM)
#define ON_WM_MENUSELECT() SARN_ON_WM(WM_MENUSELECT, MenuSelect, OnMenuSelect)       // void (UINT nItemID, UINT nFlags, HMENU)
#define ON_WM_ENTERIDLE() SARN_ON_WM(WM_ENTERIDLE, EnterIdle, OnEnterIdle)           // void (UINT nWhy, CWnd*)
#define ON_WM_SETTINGCHANGE() SARN_ON_WM(WM_SETTINGCHANGE, SettingChange, OnSettingChange)  // void (UINT, LPCSTR)
#define ON_WM_SYSCOLORCHANGE() SARN_ON_WM(WM_SYSCOLORCHANGE, Void, OnSysColorChange)
#define ON_WM_CANCELMODE() SARN_ON_WM(WM_CANCELMODE, Void, OnCancelMode)
#define ON_WM_GETDLGCODE() SARN_ON_WM(WM_GETDLGCODE, Void, OnGetDlgCode)             // UINT ()
#define ON_WM_DROPFILES() SARN_ON_WM(WM_DROPFILES, DropFiles, OnDropFiles)           // void (HDROP)
