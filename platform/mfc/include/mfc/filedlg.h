// CFileDialog: the open and save dialogs. The dialog window carries the
// system's controls (the file-name label 1090, the file-name edit 1152, the
// type combo box 1136, IDOK, IDCANCEL); the object sits on a child dialog of
// it, so GetParent() is the dialog the hook functions change. Headless: a
// test script changes the folder and chooses a file (mfc::test below).
#pragma once

#include <functional>

#include "mfc/cstring.h"
#include "mfc/dialog.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000
#define stc2 0x0441
#define stc3 0x0442
#define edt1 0x0480
#define cmb1 0x0470
#define lst1 0x0460
#define chx1 0x0410
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETFILEPATH (CDM_FIRST + 1)
#define CDM_GETFOLDERPATH (CDM_FIRST + 2)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 4)
#define CDM_HIDECONTROL (CDM_FIRST + 5)

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of NUL-ended strings, ending in an empty one
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPSTR lpstrFile;     // in: the initial name; out: the chosen path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};
typedef OPENFILENAME OPENFILENAMEA;

namespace mfc::detail {
struct FileDialogDriver;
}

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // Filter in the class library's form: "Text (*.txt)|*.txt|All Files (*.*)|*.*||".
  explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
  OPENFILENAME m_ofn{};

  INT_PTR DoModal() override;  // IDOK with the chosen path, IDCANCEL
  CString GetPathName() const;  // folder and file of the choice
  CString GetFileName() const;  // the file's name with its extension
  CString GetFileExt() const;   // without the dot
  CString GetFileTitle() const; // the name without its extension
  CString GetFolderPath() const;  // the folder shown now (while the dialog runs)
  void SetControlText(int nID, LPCSTR lpsz);  // a control of the dialog (1090, IDOK ...)
  void HideControl(int nID);
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

 protected:
  virtual void OnInitDone();       // the dialog is up
  virtual void OnFolderChange();   // the folder shown changed
  virtual void OnFileNameChange();
  virtual void OnTypeChange();
  virtual BOOL OnFileNameOK();     // TRUE refuses the chosen name: the dialog stays open

 private:
  friend struct mfc::detail::FileDialogDriver;
  bool Choose(const CString& name);  // as OK with name in the edit; false when refused
  void SetFolder(const CString& folder);
  BOOL m_bOpenFileDialog;
  CString m_strFilter, m_strDefExt, m_strFolder, m_strPath, m_strTitle;
  char m_szFileName[260] = {0};
  HWND m_outer = nullptr;
  bool m_bRunning = false;
};

namespace mfc::detail {
// What the user does in a file dialog: its own buttons and the test driver go through here.
struct FileDialogDriver {
  static void Folder(CFileDialog* d, const char* folder) { d->SetFolder(folder); }
  static bool Choose(CFileDialog* d, const char* name) { return d->Choose(name); }
  static void Cancel(CFileDialog* d) { d->m_bRunning = false; }
  static CFileDialog* FromWindow(HWND outer);  // the object of a shown dialog's window, or null
};
}  // namespace mfc::detail
