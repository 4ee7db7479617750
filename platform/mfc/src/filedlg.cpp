// CFileDialog over a dialog window of the system's controls, driven by scripts in tests.
#include "mfc/filedlg.h"

#include "win32/input.h"

#include <algorithm>
#include <cstring>

#include "mfc/app.h"
#include "mfc/controls.h"
#include "win32/folders.h"
#include "win32/strings.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Window property under which the outer window keeps its CFileDialog pointer, from just after
// creation until just before destruction.
constexpr char kObjectProp[] = "mfc.filedialog";

INT_PTR CALLBACK OuterProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// Handles nothing: messages to the inner dialog get the default treatment.
INT_PTR CALLBACK InnerProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The result has no trailing backslash, and is empty when the path has none at all.
CString FolderOf(const CString& path) {
  int slash = path.ReverseFind('\\');
  return slash < 0 ? CString() : path.Left(slash);
}

// True for directories too, which lets the same test serve for files and folders.
bool Exists(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(static_cast<LPCSTR>(nullptr), pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLEHOOK;
  // Strings that m_ofn points to are copied into members first, so the pointers stay valid after
  // the caller's arguments are gone.
  if (lpszDefExt) {
    m_strDefExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_strDefExt;
  }
  if (lpszFileName) {
    // A name that is too long is cut to leave room for the terminator.
    size_t n = std::min(std::strlen(lpszFileName), sizeof m_szFileName - 1);
    std::memcpy(m_szFileName, lpszFileName, n);
    m_szFileName[n] = 0;
  }
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.nFilterIndex = 1;
  if (lpszFilter) {
    m_strFilter = lpszFilter;
    // Turns "Text|*.txt||" into the Win32 form, where each string ends in a zero byte and an empty
    // string ends the list.
    m_strFilter.Replace('|', '\0');
    m_ofn.lpstrFilter = m_strFilter;
  }
}

CString CFileDialog::GetPathName() const { return m_strPath; }

CString CFileDialog::GetFileName() const {
  int slash = m_strPath.ReverseFind('\\');
  return slash < 0 ? m_strPath : m_strPath.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const { return m_strFolder; }

void CFileDialog::SetControlText(int nID, LPCSTR lpsz) {
  // Does nothing unless the dialog is on screen, as m_outer is null outside DoModal.
  if (m_outer) ::SetDlgItemText(m_outer, nID, lpsz);
}

void CFileDialog::HideControl(int nID) {
  if (HWND h = m_outer ? ::GetDlgItem(m_outer, nID) : nullptr) ::ShowWindow(h, SW_HIDE);
}

void CFileDialog::OnInitDone() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnTypeChange() {}
// FALSE accepts the chosen name. An override returns TRUE to keep the dialog open.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }

void CFileDialog::SetFolder(const CString& folder) {
  m_strFolder = folder;
  OnFolderChange();
}

// Takes a typed name through to a final path. It returns false, leaving the dialog running, when a
// check fails, the user declines to overwrite or OnFileNameOK objects.
bool CFileDialog::Choose(const CString& typed) {
  if (m_outer) ::SetDlgItemText(m_outer, edt1, typed);
  CString name = typed;
  // The default extension is added only if the last component has no dot. "a.b\c" has its dot at 1
  // and its backslash at 3, so it gets one, while "c.txt" does not.
  if (!m_strDefExt.IsEmpty() && name.ReverseFind('.') <= name.ReverseFind('\\')) name += CString(".") + m_strDefExt;
  // A name with a colon or a leading backslash is taken as it stands, and anything else is joined
  // to the current folder.
  CString path = name.Find(':') >= 0 || name.Left(1) == "\\" ? name : m_strFolder + "\\" + name;
  m_strPath = path;
  HWND owner = m_outer;
  if ((m_ofn.Flags & OFN_FILEMUSTEXIST) && m_bOpenFileDialog && !Exists(path)) {
    ::MessageBox(owner, path + "\nFile not found.\nCheck the file name and try again.", m_strTitle, MB_OK | MB_ICONWARNING);
    return false;
  }
  // Only the folder part must exist, so a new file name is acceptable when saving.
  if ((m_ofn.Flags & OFN_PATHMUSTEXIST) && !Exists(FolderOf(path))) {
    ::MessageBox(owner, path + "\nPath does not exist.\nCheck the path and try again.", m_strTitle, MB_OK | MB_ICONWARNING);
    return false;
  }
  if ((m_ofn.Flags & OFN_OVERWRITEPROMPT) && !m_bOpenFileDialog && Exists(path) &&
      ::MessageBox(owner, path + " already exists.\nDo you want to replace it?", m_strTitle,
                   MB_YESNO | MB_ICONWARNING) != IDYES)
    return false;
  // Limits the copy to the caller's buffer less one byte. The zero case keeps the subtraction from
  // wrapping.
  size_t n = std::min(static_cast<size_t>(path.GetLength()), static_cast<size_t>(m_ofn.nMaxFile ? m_ofn.nMaxFile - 1 : 0));
  if (m_ofn.lpstrFile && m_ofn.nMaxFile) {
    std::memcpy(m_ofn.lpstrFile, static_cast<LPCSTR>(path), n);
    m_ofn.lpstrFile[n] = 0;
  }
  int slash = path.ReverseFind('\\');
  // Offsets as OPENFILENAME defines them. For "C:\d\a.txt" the name starts at 5 and the extension
  // at 7. Without an extension the second one is the length of the path.
  m_ofn.nFileOffset = static_cast<WORD>(slash + 1);
  int dot = path.ReverseFind('.');
  m_ofn.nFileExtension = static_cast<WORD>(dot > slash ? dot + 1 : path.GetLength());
  // Called once m_strPath and m_ofn are filled in, so an override can inspect the final choice.
  if (OnFileNameOK()) return false;
  // Only a running modal loop is ended. The result is set before the flag that stops it.
  if (m_bRunning) {
    m_nModalResult = IDOK;
    m_bRunning = false;
  }
  return true;
}

INT_PTR CFileDialog::DoModal() {
  HWND owner = PreModal();
  // Remembers whether the owner was enabled, so that one which was already disabled is not enabled
  // at the end.
  bool reenable = owner && ::IsWindowEnabled(owner);
  if (reenable) ::EnableWindow(owner, FALSE);
  m_strTitle = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_bOpenFileDialog ? "Open" : "Save As");
  CString initial = m_szFileName;
  // The starting folder is the given directory, else the folder part of the initial name, else the
  // current directory.
  if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir) m_strFolder = m_ofn.lpstrInitialDir;
  else if (!FolderOf(initial).IsEmpty()) m_strFolder = FolderOf(initial);
  else {
    char cwd[260] = {0};
    GetCurrentDirectoryA(sizeof cwd, cwd);
    m_strFolder = cwd;
  }
  win32::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.cx = 280;
  t.cy = 120;
  t.caption = m_strTitle.GetString();
  // The edit shows just the name, since the folder has gone into m_strFolder. Without a backslash
  // the index is -1 and the whole string is kept.
  CString fileName = initial.Mid(initial.ReverseFind('\\') + 1);
  t.items = {
      {"STATIC", "File &name:", stc3, SS_LEFT | WS_VISIBLE, 0, 7, 80, 50, 8, {}},
      {"EDIT", fileName.GetString(), edt1, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 60, 78, 150, 12, {}},
      {"STATIC", "Files of &type:", stc2, SS_LEFT | WS_VISIBLE, 0, 7, 98, 50, 8, {}},
      {"COMBOBOX", "", cmb1, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 60, 96, 150, 60, {}},
      {"BUTTON", m_bOpenFileDialog ? "&Open" : "&Save", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 220, 78, 50, 14, {}},
      {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 220, 96, 50, 14, {}},
  };
  win32::RegisterControlClasses();
  m_outer = CreateDialogIndirectParam(AfxGetResourceHandle(), &t, owner, OuterProc, 0);
  // Stays -1 if the window could not be created, which callers can tell from a cancel.
  INT_PTR result = -1;
  if (m_outer) {
    ::SetProp(m_outer, kObjectProp, this);
    // The filter list alternates descriptions and patterns. Only descriptions go into the combo
    // box, and the second step skips the pattern. An empty string ends the walk.
    for (const char* p = m_ofn.lpstrFilter; p && *p;) {
      ::SendDlgItemMessage(m_outer, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
      p += std::strlen(p) + 1;
      if (*p) p += std::strlen(p) + 1;
    }
    ::SendDlgItemMessage(m_outer, cmb1, CB_SETCURSEL, m_ofn.nFilterIndex ? m_ofn.nFilterIndex - 1 : 0, 0);
    win32::DialogTemplate inner;
    inner.style = WS_CHILD | DS_CONTROL | WS_VISIBLE;
    // The attach request is set just before the inner dialog is created and cleared right after,
    // so it covers this one creation.
    AttachNextCreated(this);
    CreateDialogIndirectParam(AfxGetResourceHandle(), &inner, m_outer, InnerProc, 0);
    AttachNextCreated(nullptr);
    // Cancel is the result until Choose sets IDOK, so ending the loop by the flag alone counts as
    // a cancel.
    m_nModalResult = IDCANCEL;
    m_bRunning = true;
    ::ShowWindow(m_outer, SW_SHOWNORMAL);
    // The hooks run once the controls exist and the window is shown, so an override can change
    // them.
    OnInitDone();
    OnFolderChange();
    win32::ModalLoopOptions opt;
    opt.kickIdle = true;
    HWND outer = m_outer;
    opt.pretranslate = [this, outer](MSG* m) {
      // Enter is taken here, before normal dispatch, if it is meant for this dialog or one of its
      // children. The key is consumed even when Choose refuses the name, and the dialog then stays
      // open.
      if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN && (m->hwnd == outer || ::IsChild(outer, m->hwnd))) {
        char buf[260] = {0};
        ::GetDlgItemText(outer, edt1, buf, sizeof buf);
        Choose(buf);
        return true;
      }
      if (m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) {
        m_bRunning = false;
        return true;
      }
      return AfxPreTranslateMessage(m) != FALSE;
    };
    opt.shown.caption = m_strTitle.GetString();
    opt.shown.flags = m_ofn.Flags;
    // The loop is given a condition that becomes true when Choose, Escape or Cancel clears
    // m_bRunning.
    win32::RunModalLoop(m_outer, [this] { return !m_bRunning; }, opt);
    result = m_nModalResult;
    ::RemoveProp(m_outer, kObjectProp);
    ::DestroyWindow(m_outer);
    m_outer = nullptr;
  }
  m_bRunning = false;
  if (reenable) ::EnableWindow(owner, TRUE);
  return result;
}

namespace mfc::detail {

CFileDialog* FileDialogDriver::FromWindow(HWND outer) { return static_cast<CFileDialog*>(::GetProp(outer, kObjectProp)); }

}  // namespace mfc::detail

using mfc::detail::FileDialogDriver;

namespace {

// The dialog's own buttons: OK chooses what the edit holds, Cancel ends.
INT_PTR CALLBACK OuterProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
  // This arrives while the window is being created, before the property is set, so it is answered
  // without the object. TRUE lets the system set the initial focus.
  if (msg == WM_INITDIALOG) return TRUE;
  auto* d = static_cast<CFileDialog*>(::GetProp(h, kObjectProp));
  if (msg != WM_COMMAND || !d) return FALSE;
  // Clicking the default button takes the same route through Choose as pressing Enter.
  if (LOWORD(wp) == IDOK) {
    char buf[260] = {0};
    ::GetDlgItemText(h, edt1, buf, sizeof buf);
    FileDialogDriver::Choose(d, buf);
    return TRUE;
  }
  if (LOWORD(wp) == IDCANCEL) {
    FileDialogDriver::Cancel(d);
    return TRUE;
  }
  return FALSE;
}

}  // namespace


