// Raw dialogs over templates: modeless and modal creation with a plain dialog
// procedure, the dialog manager's keys (Tab, Enter, Esc), control access by id,
// dialog units, and the modal loop (WM_KICKIDLE when idle) others build on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/msgbox.h"
#include "win32/types.h"
#include "win32/window.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_USER DWLP_USER
#define DLGWINDOWEXTRA 30

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B
#define WM_NEXTDLGCTL 0x0028

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Buttons as far as the dialog manager needs them.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5

#define WC_DIALOG (MAKEINTATOM(0x8002))

namespace win32 {

// A dialog template as the resource layer parses it (positions in dialog units).
struct DialogItemTemplate {
  std::string className;  // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "msctls_trackbar32" ...
  std::string text;
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::vector<std::string> initData;  // DLGINIT strings (combo box items)
};
struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  std::string className;  // empty: the system dialog class
  std::string menuName;
  std::string fontName = "MS Shell Dlg";
  int pointSize = 8;
  std::vector<DialogItemTemplate> items;
};

// Where CreateDialogParam/DialogBoxParam find templates by name or
// MAKEINTRESOURCE id instead of the module's resource script (win32/resource.h);
// null: the scripts again.
void SetDialogTemplateLookup(std::function<const DialogTemplate*(HINSTANCE, LPCSTR)> lookup);
// Control classes not registered by anyone yet get a placeholder window that
// keeps text, style, id and a check state, and sends BN_CLICKED when clicked.
bool IsPlaceholderControl(HWND hwnd);

// Modal loop for a window: runs until ended() answers true. While the queue is
// empty it sends WM_KICKIDLE (MSGF_DIALOGBOX, idle count) to hwnd until that
// answers 0, and a queued "dialog" script runs at the first idle. pretranslate
// sees each message first (true = handled). Answers false when WM_QUIT came
// (it is posted again for the outer loop).
struct ModalLoopOptions {
  bool kickIdle = true;
  bool enterIdle = false;  // WM_ENTERIDLE to the owner as the raw dialog manager sends
  bool runScript = true;   // false: a queued "dialog" script waits for a dialog (message boxes)
  std::function<bool(MSG*)> pretranslate;
  ModalShown shown;  // what a "dialog" script sees
};
bool RunModalLoop(HWND hwnd, const std::function<bool()>& ended, const ModalLoopOptions& options);

// Whether EndDialog was called for a dialog, and with what result.
bool DialogEnded(HWND dlg, INT_PTR* result = nullptr);

}  // namespace win32

HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE inst, const win32::DialogTemplate* t, HWND owner, DLGPROC proc,
                               LPARAM param);
inline HWND CreateDialog(HINSTANCE i, LPCSTR n, HWND o, DLGPROC p) { return CreateDialogParam(i, n, o, p, 0); }
// Runs the dialog modally: the owner is disabled meanwhile; answers EndDialog's
// result, or -1 when the dialog could not be made.
INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParam(HINSTANCE inst, const win32::DialogTemplate* t, HWND owner, DLGPROC proc,
                               LPARAM param);
inline INT_PTR DialogBox(HINSTANCE i, LPCSTR n, HWND o, DLGPROC p) { return DialogBoxParam(i, n, o, p, 0); }
BOOL EndDialog(HWND dlg, INT_PTR result);
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dlg, LPMSG msg);  // Tab, Enter (default button / IDOK), Esc (IDCANCEL)
HWND GetDlgItem(HWND dlg, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text);
UINT GetDlgItemText(HWND dlg, int id, LPSTR buf, int size);
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
BOOL CheckRadioButton(HWND dlg, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
BOOL MapDialogRect(HWND dlg, LPRECT rect);  // dialog units of the dialog's font to pixels
inline BOOL SetDlgItemTextA(HWND d, int i, LPCSTR t) { return SetDlgItemText(d, i, t); }
inline UINT GetDlgItemTextA(HWND d, int i, LPSTR b, int s) { return GetDlgItemText(d, i, b, s); }
