/*
 * Puts the language file's texts on an existing dialog window; ids the dialog has no control for
 * are passed over.
 */
#include "app/DialogTexts.h"

#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "mfc/wnd.h"

void ApplyDialogTexts(CWnd* dialog, const CString& dialogKey, bool exitIsCancel) {
  if (!dialog || !dialog->m_hWnd) return;
  DialogTexts texts = LoadDialogTexts(g_strLanguageFile, dialogKey, exitIsCancel);
  if (texts.hasCaption) dialog->SetWindowText(texts.caption);
  for (const auto& [id, text] : texts.controls)
    if (dialog->GetDlgItem(id)) dialog->SetDlgItemText(id, text);
}
