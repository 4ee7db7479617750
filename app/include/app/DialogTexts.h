// The language texts of a dialog, applied from its OnInitDialog. Every dialog
// of the system calls this with its own "Dialog<n>" key.
#pragma once

#include "mfc/cstring.h"

class CWnd;

// Sets the caption and the control texts of dialog from the language file
// g_strLanguageFile (LoadDialogTexts's rules); controls the dialog lacks are
// skipped. Nothing changes when the file cannot be read. exitIsCancel: keys
// beginning with "Exit" also set the Cancel button.
void ApplyDialogTexts(CWnd* dialog, const CString& dialogKey, bool exitIsCancel = false);
