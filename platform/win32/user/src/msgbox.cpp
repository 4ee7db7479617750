// Message boxes answer from the script queue, else as the user answers their window.
#include "win32/msgbox.h"

#include "modal_internal.h"

#include "win32/window.h"

namespace win32 {

// The order is the one shown on screen, and the default button is counted in it. An unknown type
// gives an empty list, which MessageBox turns into an error.
std::vector<int> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
  }
  return {};
}

}  // namespace win32

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::vector<int> buttons = win32::MessageBoxButtons(type);
  if (buttons.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Indexed by button id, from IDOK as 1 to IDCONTINUE as 11.
  static const char* const kNames[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No",
                                       "Close", "Help", "Try Again", "Continue"};
  // MB_DEFBUTTON2 is 0x100, which gives index 1. MB_DEFBUTTON3 gives 2, which is out of range for
  // a box with two buttons, so the first one becomes the default.
  size_t def = (type & MB_DEFMASK) >> 8;
  if (def >= buttons.size()) def = 0;
  win32::ModalShown shown;
  shown.kind = win32::kModalMessageBox;
  shown.owner = owner;
  shown.text = text ? text : "";
  // Only a null caption becomes "Error"; an empty one stays empty.
  shown.caption = caption ? caption : "Error";
  shown.flags = type;
  for (int b : buttons) shown.items.push_back(win32::ModalItem{kNames[b], static_cast<UINT>(b), 0, 0});
  INT_PTR answer;
  win32::ModalScript script;
  // A script takes the place of the window, so no window is created and nothing waits for the
  // user.
  if (win32::TakeModalScript(win32::kModalMessageBox, &script)) {
    shown.scripted = true;
    answer = script(shown);
  } else {
    answer = win32::detail::RunMessageBoxWindow(owner, shown.text, shown.caption, type, buttons, def);
  }
  shown.answer = answer;
  // Recorded after the answer is known, so the entry includes it on both paths.
  win32::RecordModal(shown);
  return static_cast<int>(answer);
}

// Makes no sound; the call is only recorded.
BOOL MessageBeep(UINT type) {
  win32::ModalShown shown;
  shown.kind = "beep";
  shown.flags = type;
  win32::RecordModal(shown);
  return TRUE;
}
