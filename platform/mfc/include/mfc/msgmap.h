// Message maps: static tables from message, notification code and command id
// to a thunk that calls the handler with the class library's signature.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>

#include "win32/message.h"
#include "win32/types.h"

class CCmdTarget;
class CCmdUI;
struct NMHDR;  // laid out by the common controls: hwndFrom, idFrom, code

#define afx_msg

// Codes of OnCmdMsg beside the control notification codes.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)
// Messages a parent reflects to the control that sent them are offset by this.
#define WM_REFLECT_BASE 0xBC00
// Sent to every descendant of a frame on idle so bars update their controls.
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_CTLCOLOR 0x0019

// What a thunk sees of the message or command being dispatched.
struct AFX_MSGCALL {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT nID = 0;        // command id, or the id of a range entry's command
  void* pExtra = nullptr;  // CCmdUI* for updates, AFX_NOTIFY* for WM_NOTIFY
};

// pExtra of a WM_NOTIFY command.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

using AFX_MSGTHUNK = LRESULT (*)(CCmdTarget*, const AFX_MSGCALL&);

// How the dispatcher reads a thunk's answer.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_msg,      // a window message: the answer is its result
  AfxSig_cmd,      // a command: handled
  AfxSig_cmdEx,    // a command: handled when the answer is non-zero
  AfxSig_cmdUI,    // an update: handled unless the handler asked to continue routing
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;       // WM_COMMAND, WM_NOTIFY, a window message, WM_REFLECT_BASE + ...
  UINT nCode;          // notification code (WORD), CN_UPDATE_COMMAND_UI, or 0
  UINT nID;            // first command id
  UINT nLastID;        // last command id
  UINT_PTR nSig;       // AfxSig
  AFX_MSGTHUNK pfn;
  const UINT* pnRegistered = nullptr;  // ON_REGISTERED_MESSAGE: the variable holding the number
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Handler calls through pointers to members: argument types come from the
// member's own declaration, so classes only declared here (CDC, CScrollBar,
// CMenu ...) are needed only where a map uses them.
namespace afxmap {

template <class F>
struct Pmf;
template <class C, class R, class... A>
struct Pmf<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct Pmf<R (C::*)(A...) const> {
  using Ret = R;
  using Args = std::tuple<A...>;
};
template <auto F, size_t I>
using Arg = std::tuple_element_t<I, typename Pmf<decltype(F)>::Args>;

template <class R>
LRESULT ToResult(R r) {
  if constexpr (std::is_pointer_v<R>)
    return reinterpret_cast<LRESULT>(r);
  else
    return static_cast<LRESULT>(r);
}

template <class T, auto F, class... X>
LRESULT Call(CCmdTarget* t, X... x) {
  using R = typename Pmf<decltype(F)>::Ret;
  T* self = static_cast<T*>(t);
  if constexpr (std::is_void_v<R>) {
    (self->*F)(x...);
    return 0;
  } else {
    return ToResult((self->*F)(x...));
  }
}

template <class T, auto F>
LRESULT Cmd(CCmdTarget* t, const AFX_MSGCALL&) { return Call<T, F>(t); }
template <class T, auto F>
LRESULT CmdId(CCmdTarget* t, const AFX_MSGCALL& m) { return Call<T, F>(t, m.nID); }
template <class T, auto F>
LRESULT CmdUI(CCmdTarget* t, const AFX_MSGCALL& m) { return Call<T, F>(t, static_cast<CCmdUI*>(m.pExtra)); }
template <class T, auto F>
LRESULT Notify(CCmdTarget* t, const AFX_MSGCALL& m) {
  auto* n = static_cast<AFX_NOTIFY*>(m.pExtra);
  return Call<T, F>(t, n->pNMHDR, n->pResult);
}
template <class T, auto F>
LRESULT NotifyId(CCmdTarget* t, const AFX_MSGCALL& m) {
  auto* n = static_cast<AFX_NOTIFY*>(m.pExtra);
  return Call<T, F>(t, m.nID, n->pNMHDR, n->pResult);
}
template <class T, auto F>
LRESULT Message(CCmdTarget* t, const AFX_MSGCALL& m) { return Call<T, F>(t, m.wParam, m.lParam); }

}  // namespace afxmap

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                   \
    typedef theClass ThisClass;                                                       \
    typedef baseClass TheBaseClass;                                                   \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                           \
  {0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};                                      \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                               \
  }

// Commands (menu items, accelerators, buttons): handlers are given as &Class::Member.
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_cmd, &afxmap::Cmd<ThisClass, memberFxn>},
#define ON_COMMAND_EX(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_cmdEx, &afxmap::CmdId<ThisClass, memberFxn>},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig_cmd, &afxmap::CmdId<ThisClass, memberFxn>},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig_cmdEx, &afxmap::CmdId<ThisClass, memberFxn>},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                           \
  {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(id), \
   AfxSig_cmdUI, &afxmap::CmdUI<ThisClass, memberFxn>},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                 \
  {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(idLast), \
   AfxSig_cmdUI, &afxmap::CmdUI<ThisClass, memberFxn>},

// Control notifications by WM_COMMAND code: void Handler().
#define ON_CONTROL(code, id, memberFxn)                                                               \
  {WM_COMMAND, static_cast<UINT>(static_cast<WORD>(code)), static_cast<UINT>(id), static_cast<UINT>(id), \
   AfxSig_cmd, &afxmap::Cmd<ThisClass, memberFxn>},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                                     \
  {WM_COMMAND, static_cast<UINT>(static_cast<WORD>(code)), static_cast<UINT>(id), static_cast<UINT>(idLast), \
   AfxSig_cmd, &afxmap::CmdId<ThisClass, memberFxn>},
#define ON_CONTROL_REFLECT(code, memberFxn) \
  {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(static_cast<WORD>(code)), 0, 0, AfxSig_cmd, &afxmap::Cmd<ThisClass, memberFxn>},
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
  {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(static_cast<WORD>(code)), 0, 0, AfxSig_cmdEx, &afxmap::Cmd<ThisClass, memberFxn>},

// WM_NOTIFY: void Handler(NMHDR*, LRESULT*); the range form gets the id first.
#define ON_NOTIFY(code, id, memberFxn)                                                               \
  {WM_NOTIFY, static_cast<UINT>(static_cast<WORD>(code)), static_cast<UINT>(id), static_cast<UINT>(id), \
   AfxSig_cmd, &afxmap::Notify<ThisClass, memberFxn>},
#define ON_NOTIFY_EX(code, id, memberFxn)                                                            \
  {WM_NOTIFY, static_cast<UINT>(static_cast<WORD>(code)), static_cast<UINT>(id), static_cast<UINT>(id), \
   AfxSig_cmdEx, &afxmap::NotifyId<ThisClass, memberFxn>},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                     \
  {WM_NOTIFY, static_cast<UINT>(static_cast<WORD>(code)), static_cast<UINT>(id), static_cast<UINT>(idLast), \
   AfxSig_cmd, &afxmap::NotifyId<ThisClass, memberFxn>},
#define ON_NOTIFY_EX_RANGE(code, id, idLast, memberFxn)                                                  \
  {WM_NOTIFY, static_cast<UINT>(static_cast<WORD>(code)), static_cast<UINT>(id), static_cast<UINT>(idLast), \
   AfxSig_cmdEx, &afxmap::NotifyId<ThisClass, memberFxn>},
#define ON_NOTIFY_REFLECT(code, memberFxn) \
  {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(static_cast<WORD>(code)), 0, 0, AfxSig_cmd, &afxmap::Notify<ThisClass, memberFxn>},
#define ON_NOTIFY_REFLECT_EX(code, memberFxn) \
  {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(static_cast<WORD>(code)), 0, 0, AfxSig_cmdEx, &afxmap::Notify<ThisClass, memberFxn>},

// Any message: LRESULT Handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
  {static_cast<UINT>(message), 0, 0, 0, AfxSig_msg, &afxmap::Message<ThisClass, memberFxn>},
// A message whose number RegisterWindowMessage gave: the variable is read at dispatch.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000, 0, 0, 0, AfxSig_msg, &afxmap::Message<ThisClass, memberFxn>, &nMessageVariable},
#define ON_THREAD_MESSAGE(message, memberFxn) \
  {static_cast<UINT>(message), 0, 0, 0, AfxSig_msg, &afxmap::Message<ThisClass, memberFxn>},
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000, 0, 0, 0, AfxSig_msg, &afxmap::Message<ThisClass, memberFxn>, &nMessageVariable},

// Control notification shorthands (the codes of the button, edit, combo and list box classes).
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(6, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(7, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(0x0100, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(0x0200, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(0x0300, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(0x0400, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(0x0500, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(0x0501, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(0x0601, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(0x0602, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(6, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(7, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(8, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(9, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(10, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(1, id, memberFxn)
