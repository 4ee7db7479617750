/*
 * Finds handlers in message maps and routes commands and their user interface updates to them.
 * OnCmdMsg walks from the object's own map through the base maps and acts on the first matching
 * entry; an update takes the same walk with a CCmdUI as its extra data. DoUpdate first asks for an
 * update handler, then greys the item if no command handler exists either. IsCommandEnabled sends
 * the same update with a probe that touches no menu or control.
 */
#include "mfc/cmdtarget.h"

#include <strings.h>

#include "mfc/wnd.h"
#include "win32/menu.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The root of the chain: the AfxSig_end entry stops the inner loops, and the null base function
  // below stops the outer ones.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nSig != AfxSig_msg) continue;
      // A registered message gets its number at run time, so the entry points to a variable; while
      // that is 0 the entry matches nothing.
      if (e->pnRegistered ? (*e->pnRegistered != 0 && *e->pnRegistered == message) : e->nMessage == message)
        return e;
    }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT msg = 0, code = static_cast<UINT>(CN_UPDATE_COMMAND_UI);
  if (nCode != CN_UPDATE_COMMAND_UI) {
    // The high word carries the message and the low word the notification code: 0x004E0005 gives
    // message 0x4E and code 5, while a plain 5 gives message 0, read as WM_COMMAND below.
    msg = HIWORD(static_cast<UINT>(nCode));
    code = LOWORD(static_cast<UINT>(nCode));
  }
  if (msg == 0) msg = WM_COMMAND;
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nSig == AfxSig_msg || e->nMessage != msg || e->nCode != code || nID < e->nID || nID > e->nLastID)
        continue;
      // With pHandlerInfo the caller only asks who would handle the command, so the handler is
      // reported and not run.
      if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pEntry = e;
        return TRUE;
      }
      AFX_MSGCALL call;
      call.message = msg;
      call.nID = nID;
      call.pExtra = pExtra;
      switch (e->nSig) {
        case AfxSig_cmdEx:
          // A handler that returns 0 declines the command; the base maps are not tried after it,
          // and FALSE lets the caller route it elsewhere.
          return e->pfn(this, call) != 0;
        case AfxSig_cmdUI: {
          auto* ui = static_cast<CCmdUI*>(pExtra);
          // Cleared before the call, so a handler that sets it again passes the update on.
          ui->m_bContinueRouting = FALSE;
          e->pfn(this, call);
          return !ui->m_bContinueRouting;
        }
        default:
          e->pfn(this, call);
          return TRUE;
      }
    }
  return FALSE;
}

void CCmdUI::Enable(BOOL bOn) {
  if (m_hMenu) {
    EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
  } else if (m_pOther && m_pOther->m_hWnd) {
    // A control losing its enabled state must not keep the focus.
    if (!bOn && ::GetFocus() == m_pOther->m_hWnd)
      ::SendMessage(::GetParent(m_pOther->m_hWnd), WM_NEXTDLGCTL, 0, FALSE);
    ::EnableWindow(m_pOther->m_hWnd, bOn);
  }
  // Set for either value of bOn, and even with no menu or control, so DoUpdate knows that a
  // handler has decided.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_hMenu) {
    CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther && m_pOther->m_hWnd) {
    // Control messages are numbered per window class, so BM_SETCHECK goes only to windows that act
    // as buttons.
    bool button = strcasecmp(win32::ClassNameOf(m_pOther->m_hWnd).c_str(), "button") == 0 ||
                  win32::IsPlaceholderControl(m_pOther->m_hWnd) ||
                  (::SendMessage(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON);
    if (button) ::SendMessage(m_pOther->m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
  }
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCSTR lpszText) {
  if (!lpszText) lpszText = "";
  if (m_hMenu) {
    UINT state = GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION);
    if (state == static_cast<UINT>(-1)) return;
    // ModifyMenu replaces the item's flags as well as its text, so the grey, check and default
    // states are carried over.
    state &= MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT;
    ModifyMenu(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
  } else if (m_pOther && m_pOther->m_hWnd) {
    if (win32::WindowText(m_pOther->m_hWnd) != lpszText) ::SetWindowText(m_pOther->m_hWnd, lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || !pTarget) return TRUE;  // separators
  m_bEnableChanged = FALSE;
  BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // System commands are the window manager's, never greyed for want of a handler.
  if (bDisableIfNoHndler && !m_bEnableChanged && m_nID < 0xF000) {
    // Passing info makes OnCmdMsg look for a command handler without running it; otherwise
    // updating a menu would carry out its commands.
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}

namespace {
// Records only whether an update handler disabled the command.
class ProbeCmdUI : public CCmdUI {
 public:
  BOOL enabled = TRUE;
  void Enable(BOOL bOn) override {
    enabled = bOn;
    m_bEnableChanged = TRUE;
  }
  // Empty, so a handler that checks or renames its item leaves no trace; SetRadio ends here too,
  // through SetCheck.
  void SetCheck(int) override {}
  void SetText(LPCSTR) override {}
};
}  // namespace

bool mfc::IsCommandEnabled(CCmdTarget* target, UINT nID) {
  ProbeCmdUI probe;
  probe.m_nID = nID;
  // With no update handler, enabled stays TRUE; whether a command handler exists is not asked.
  target->OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  return probe.enabled != FALSE;
}
