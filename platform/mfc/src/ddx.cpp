// Dialog data exchange functions.
#include "mfc/ddx.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "mfc/dialog.h"
#include "mfc/wnd.h"
#include "win32/commctrl.h"

namespace {

// Finds the control and records it in pDX as the last one touched, so a later failure puts the
// focus there. Fail throws when the control is missing, so callers get a non-null handle.
HWND Control(CDataExchange* pDX, int nIDC, bool edit) {
  HWND h = edit ? pDX->PrepareEditCtrl(nIDC) : pDX->PrepareCtrl(nIDC);
  if (!h) pDX->Fail();
  return h;
}

// The message comes before the throw, because UpdateData moves the focus as soon as it catches the
// exception.
[[noreturn]] void FailWith(CDataExchange* pDX, const CString& prompt) {
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  pDX->Fail();
}

// Parses the control's whole text (spaces around allowed) as a number in [lo, hi].
bool Parse(const CString& text, bool isSigned, long long lo, long long hi, long long* out) {
  const char* s = text;
  while (*s == ' ' || *s == '\t') ++s;
  if (!*s || (!isSigned && *s == '-')) return false;
  char* end = nullptr;
  // strtoll reports overflow through errno and never resets it, so an old error would reject a
  // good number.
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  if (end == s || errno) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Anything left after the trailing blanks makes the text invalid: "12 " gives 12, while "12a"
  // and "1 2" fail.
  if (*end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Shared body of the numeric DDX_Text overloads. On save, value is written only after the whole
// text has passed, so a failure leaves the member as it was. On load, value is formatted into the
// edit control, and format must match T.
template <class T>
void Number(CDataExchange* pDX, int nIDC, T& value, bool isSigned, long long lo, long long hi, const char* prompt,
            const char* format) {
  HWND h = Control(pDX, nIDC, true);
  if (pDX->m_bSaveAndValidate) {
    CString text;
    CWnd::FromHandle(h)->GetWindowText(text);
    long long v = 0;
    if (!Parse(text, isSigned, lo, hi, &v)) FailWith(pDX, prompt);
    value = static_cast<T>(v);
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    ::SetWindowText(h, buf);
  }
}

// Checks on save only, and accepts both bounds. It works on a copy of a value already exchanged,
// so a failure does not restore the member.
template <class T>
void MinMax(CDataExchange* pDX, T value, T minVal, T maxVal, const char* format) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char lo[32], hi[32];
  std::snprintf(lo, sizeof lo, format, minVal);
  std::snprintf(hi, sizeof hi, format, maxVal);
  CString prompt;
  prompt.Format("Please enter an integer between %s and %s.", lo, hi);
  FailWith(pDX, prompt);
}

bool IsRadio(HWND h) {
  char cls[16] = {};
  GetClassName(h, cls, sizeof cls);
  // The type bits hold a number and not separate flags, so they are masked out and compared whole.
  DWORD type = static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)) & BS_TYPEMASK;
  return CString(cls).CompareNoCase(WC_BUTTON) == 0 && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  Number(pDX, nIDC, value, true, INT32_MIN, INT32_MAX, "Please enter an integer.", "%d");
}
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  Number(pDX, nIDC, value, false, 0, UINT32_MAX, "Please enter a positive integer.", "%u");
}
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  // strtoll already keeps to 64 bits, so these limits reject nothing more; text that overflows
  // fails through errno.
  Number(pDX, nIDC, value, true, INT64_MIN, INT64_MAX, "Please enter an integer.", "%ld");
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = Control(pDX, nIDC, true);
  if (pDX->m_bSaveAndValidate) CWnd::FromHandle(h)->GetWindowText(value);
  else ::SetWindowText(h, value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = Control(pDX, nIDC, false);
  if (pDX->m_bSaveAndValidate) value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
  else ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// Maps a radio group to the zero-based index of its checked button, walking the sibling windows
// from nIDC on. -1 stands for no checked button in both directions: on load it matches no index,
// so every button in the group is cleared.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND first = Control(pDX, nIDC, false);
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    // The first button normally carries WS_GROUP itself and is exempt; the next window with that
    // style begins another group.
    if (h != first && (GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP)) break;
    // Other controls within the group take no index: radio, static, radio are counted as 0 and 1.
    if (!IsRadio(h)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessage(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = Control(pDX, nIDC, false);
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
  else ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = Control(pDX, nIDC, false);
  if (pDX->m_bSaveAndValidate) {
    CWnd::FromHandle(h)->GetWindowText(value);
    return;
  }
  // CB_SELECTSTRING picks an item that begins with value, searching from the top. When none does,
  // the text goes into the edit part, which a drop-down list lacks.
  if (::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value))) ==
          CB_ERR &&
      (GetWindowLongPtr(h, GWL_STYLE) & 3) != CBS_DROPDOWNLIST)
    ::SetWindowText(h, value);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = Control(pDX, nIDC, false);
  if (pDX->m_bSaveAndValidate) value = static_cast<int>(::SendMessage(h, TBM_GETPOS, 0, 0));
  else ::SendMessage(h, TBM_SETPOS, TRUE, value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // DoDataExchange runs again on each UpdateData, so a wrapper that is already attached is left as
  // it is.
  if (rControl.m_hWnd) return;
  Control(pDX, nIDC, false);
  if (!rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd)) pDX->Fail();
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value) {
  HWND h = Control(pDX, nIDC, false);
  SYSTEMTIME st{};
  if (pDX->m_bSaveAndValidate) {
    // On another answer, such as GDT_NONE from an unticked date, value keeps its former content.
    if (::SendMessage(h, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID) value = CTime(st);
    return;
  }
  st.wYear = static_cast<WORD>(value.GetYear());
  st.wMonth = static_cast<WORD>(value.GetMonth());
  st.wDay = static_cast<WORD>(value.GetDay());
  st.wHour = static_cast<WORD>(value.GetHour());
  st.wMinute = static_cast<WORD>(value.GetMinute());
  st.wSecond = static_cast<WORD>(value.GetSecond());
  ::SendMessage(h, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { MinMax(pDX, value, minVal, maxVal, "%d"); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) { MinMax(pDX, value, minVal, maxVal, "%u"); }
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) { MinMax(pDX, value, minVal, maxVal, "%ld"); }
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  MinMax(pDX, value, minVal, maxVal, "%u");
}

// Has to follow the DDX_Text call for the same control, since on load it limits typing in the last
// edit control recorded in pDX. On save it checks the length itself, because EM_LIMITTEXT does not
// restrict text set by the program.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (!pDX->m_bSaveAndValidate) {
    if (pDX->m_hWndLastControl && pDX->m_bEditLastControl)
      ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    return;
  }
  if (value.GetLength() <= nChars) return;
  CString prompt;
  prompt.Format("Please enter no more than %d characters.", nChars);
  FailWith(pDX, prompt);
}
