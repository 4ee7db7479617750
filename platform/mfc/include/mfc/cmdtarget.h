// CCmdTarget: objects with a message map that take part in command routing;
// CCmdUI: the state an update handler sets for a menu item or a control.
#pragma once

#include "mfc/msgmap.h"
#include "mfc/object.h"

class CMenu;
class CWnd;

// Filled by OnCmdMsg instead of calling the handler (asks "who would handle it?").
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  const AFX_MSGMAP_ENTRY* pEntry;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  // Routes a command (nCode CN_COMMAND, CN_UPDATE_COMMAND_UI, a control code, or
  // MAKELONG(code, WM_NOTIFY / WM_REFLECT_BASE + ...)) to this object's map;
  // TRUE when a handler took it. Frames and dialogs pass it on to other targets.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  // The entry of this object's maps (most derived first) for a window message, or null.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;          // position in the menu
  HMENU m_hMenu = nullptr;    // the pop-up holding the item, or null
  HMENU m_hSubMenu = nullptr; // the item's own pop-up, or null
  CMenu* m_pMenu = nullptr;   // m_hMenu as an object
  CWnd* m_pOther = nullptr;   // the control being updated, or null
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
  UINT m_nIndexMax = 0;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);     // greys a menu item / disables the control
  virtual void SetCheck(int nCheck = 1);    // 0 clear, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);   // as SetCheck for this layer
  virtual void SetText(LPCSTR lpszText);    // menu item text / window text
  void ContinueRouting() { m_bContinueRouting = TRUE; }  // let the next target update too
  // Runs the update handler of pTarget's route; with no handler and
  // bDisableIfNoHndler, a command nobody handles is disabled. TRUE when a handler ran.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

namespace mfc {
// Whether the command would be enabled now by the update handlers of target's route.
bool IsCommandEnabled(CCmdTarget* target, UINT nID);
}  // namespace mfc
