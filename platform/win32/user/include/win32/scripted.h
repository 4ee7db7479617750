// Scripted modal UI: message boxes, pop-up menus and modal dialogs take their
// answers from scripts that tests queue, and record what they showed while a
// test has the record on; without a script they wait for the user. Any
// later modal (file dialogs ...) uses the same queue under a kind of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/types.h"

namespace win32 {

// Modal kinds of this layer.
inline constexpr const char kModalMessageBox[] = "MessageBox";
inline constexpr const char kModalMenu[] = "menu";
inline constexpr const char kModalDialog[] = "dialog";

// One item of what was shown (a menu item, a button ...); depth for sub-menus.
struct ModalItem {
  std::string text;
  UINT id = 0;
  UINT flags = 0;
  int depth = 0;
};

struct ModalShown {
  std::string kind;
  HWND owner = nullptr;
  HWND window = nullptr;  // the dialog, when the modal is a window
  std::string caption;
  std::string text;
  UINT flags = 0;  // MB_* / TPM_* / the dialog's style
  int resourceId = 0;  // template id of a dialog, 0 when not known
  std::vector<ModalItem> items;
  INT_PTR answer = 0;  // what the modal answered (filled in when recorded)
  bool scripted = false;
};

// Answers the next modal of a kind: the script sees what is shown (a dialog
// script runs at the dialog's first idle and may end it) and returns the answer.
using ModalScript = std::function<INT_PTR(const ModalShown&)>;
void QueueModalScript(const std::string& kind, ModalScript script);
void QueueModalAnswer(const std::string& kind, INT_PTR answer);
// For modal implementations: takes the next script of a kind; false when none waits.
bool TakeModalScript(const std::string& kind, ModalScript* script);
size_t PendingModalScripts(const std::string& kind);
// The record of what modals showed is kept only while recording is on: from the
// start when SARNOVITE_RECORD_MODALS=1 (the test main sets it), or as a test sets it.
void SetModalRecording(bool on);
void RecordModal(const ModalShown& shown);
std::vector<ModalShown> ModalHistory();  // oldest first
void ClearModalScripts();  // scripts and history (tests)

}  // namespace win32
