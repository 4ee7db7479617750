// Texts of the language file "<install>\Language\<name>.txt": lines of
// key=value. Keys "String<n>" hold message and on-screen texts, "Dialog<n>"
// dialog captions, decimal keys the texts of controls and commands with that
// id, keys beginning with "Ok" / "Cancel" the texts of the IDOK / IDCANCEL
// buttons; keys beginning with "Page" are not dialog texts.
#pragma once

#include <map>

#include "mfc/cstring.h"

// The value of the first line whose key equals key without regard to case
// (no blanks trimmed), or "" when the file or the key is missing.
CString GetLanguageText(CString file, CString key);

// "<install>\Language\<language>.txt".
CString LanguageFilePath(const CString& installPath, const CString& language);

// What a dialog takes from the language file: its caption and the texts of
// its controls by id (IDOK 1 and IDCANCEL 2 included). Several lines for one
// control: the last wins.
struct DialogTexts {
  bool hasCaption = false;
  CString caption;
  std::map<int, CString> controls;
};

// The texts for the dialog whose caption key is dialogKey ("Dialog0" for the
// About box); empty when the file cannot be read. With exitIsCancel, keys
// beginning with "Exit" also hold the IDCANCEL button's text.
DialogTexts LoadDialogTexts(const CString& file, const CString& dialogKey, bool exitIsCancel = false);
