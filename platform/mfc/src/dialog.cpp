// CDialog: modal and modeless dialogs over the raw dialog manager; AfxMessageBox.
#include "mfc/dialog.h"

#include <string>

#include "mfc/app.h"
#include "win32/resource.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {
  // An integer template arrives as a small number inside the pointer, so it can also serve as the
  // help id.
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpszTemplateName));
}

CDialog::~CDialog() { FreeTemplateImages(); }

// Dialog procedure shared by modal and modeless dialogs. DoModal and Create announce their object
// through AttachNextCreated before creating the window, and the lookup by handle finds it here.
// Pictures are loaded before OnInitDialog, so an override starts with them in place. FALSE leaves
// a message to the default dialog handling.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_NCDESTROY) {
    // The statics showing the template's pictures are gone: so are the pictures.
    if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd))) dlg->FreeTemplateImages();
    return FALSE;
  }
  if (message != WM_INITDIALOG) return FALSE;
  CWnd* p = CWnd::FromHandlePermanent(hWnd);
  if (!p || !p->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
  auto* dlg = static_cast<CDialog*>(p);
  dlg->LoadTemplateImages();
  return dlg->OnInitDialog();
}

// TRUE lets the dialog manager set the initial focus. A failed exchange returns FALSE, which keeps
// the focus where UpdateData put it.
BOOL CDialog::OnInitDialog() { return UpdateData(FALSE); }

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;  // the dialog stays open on the control that failed
  EndDialog(IDOK);
}
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

HWND CDialog::PreModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner)
    if (CWnd* w = AfxGetMainWnd()) owner = w->m_hWnd;
  // Disabling a child window would leave the rest of its top-level window usable, so the root is
  // taken as owner.
  return owner ? GetAncestor(owner, GA_ROOT) : nullptr;
}

INT_PTR CDialog::DoModal() {
  HWND owner = PreModal();
  // Only an owner that was enabled is enabled again later, so a nested dialog does not wake a
  // window that an outer one disabled.
  bool reenable = owner && ::IsWindowEnabled(owner);
  if (reenable) ::EnableWindow(owner, FALSE);
  // The result and the flag are set before creation because OnInitDialog may already call
  // EndDialog; the loop is then skipped and that result returned.
  m_nModalResult = -1;
  m_bInModal = true;
  AttachNextCreated(this);
  HWND h = CreateDialogParam(AfxGetResourceHandle(), m_lpszTemplateName, owner, AfxDlgProc, 0);
  AttachNextCreated(nullptr);
  if (h && m_bInModal && m_hWnd == h) {
    ::ShowWindow(h, SW_SHOWNORMAL);
    win32::ModalLoopOptions opt;
    opt.kickIdle = true;
    opt.pretranslate = [](MSG* m) { return AfxPreTranslateMessage(m) != FALSE; };
    opt.shown.caption = win32::WindowText(h);
    opt.shown.flags = static_cast<UINT>(::GetWindowLongPtr(h, GWL_STYLE));
    opt.shown.resourceId = static_cast<int>(m_nIDHelp);
    win32::RunModalLoop(h, [this] { return !m_bInModal; }, opt);
  }
  m_bInModal = false;
  // The owner is enabled before the dialog is destroyed, as Windows can't activate a disabled
  // owner and might bring another application forward.
  if (reenable) ::EnableWindow(owner, TRUE);
  if (owner && h && ::GetActiveWindow() == h) ::SetActiveWindow(owner);
  if (m_hWnd) DestroyWindow();
  return h ? m_nModalResult : -1;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDHelp = nIDTemplate;
  return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // A null argument keeps the parent given to the constructor; the main window is the next choice.
  if (pParentWnd) m_pParentWnd = pParentWnd;
  HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!parent)
    if (CWnd* w = AfxGetMainWnd()) parent = w->m_hWnd;
  AttachNextCreated(this);
  HWND h = CreateDialogParam(AfxGetResourceHandle(), lpszTemplateName, parent, AfxDlgProc, 0);
  AttachNextCreated(nullptr);
  return h != nullptr;
}

// Clearing m_bInModal ends DoModal's loop, whose stop test reads it. The result is stored only
// while the flag is set, so a second call can't overwrite it.
void CDialog::EndDialog(int nResult) {
  if (m_bInModal) {
    m_nModalResult = nResult;
    m_bInModal = false;
  }
  if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }
// With lParam 0, wParam 0 moves to the next control and 1 to the previous; GotoDlgCtrl passes TRUE
// to make wParam a window handle.
void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl) ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
BOOL CDialog::IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessage(m_hWnd, lpMsg); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // IsDialogMessage also dispatches what it processes, so only keyboard and mouse messages are
  // handed to it.
  bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
               (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
  return input && m_hWnd && ::IsDialogMessage(m_hWnd, pMsg);
}

// The dialog's own handlers come first, then the parent's, then the thread's. An unhandled IDOK,
// which is 1, lies below 0x8000 and stops here, while 0x8001 goes on.
BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Only command ids (not control ids, not system commands) go on to the owner and the thread.
  if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || nID < 0x8000 || nID > 0xDFFF) return FALSE;
  if (CWnd* owner = FromHandlePermanent(::GetParent(m_hWnd)); owner && owner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  CWinThread* thread = AfxGetThread();
  return thread && thread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
  HWND owner = nullptr;
  // An open popup of the main window becomes the owner, so the message box appears above it and
  // blocks it too.
  if (CWnd* w = AfxGetMainWnd(); w && w->m_hWnd) owner = GetLastActivePopup(w->m_hWnd);
  return ::MessageBox(owner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  std::string text;
  win32::FindResourceString(AfxGetResourceHandle(), nIDPrompt, &text);
  return AfxMessageBox(text.c_str(), nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
