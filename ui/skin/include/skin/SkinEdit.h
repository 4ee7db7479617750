// CSkinEditCtrl: the text box of skinned windows; every change of its text is
// posted to the parent as WM_SKINEDIT_CHANGE instead of the edit-change command.
#pragma once

#include "mfc/controls.h"

class CSkinEditCtrl : public CEdit {
 public:
  CSkinEditCtrl();
  ~CSkinEditCtrl() override;

  void SetNotifyId(UINT id) { m_notifyId = id; }  // The id the change message carries (low 16 bits).
  UINT GetNotifyId() const { return m_notifyId; }
  void SetNumberOnly(BOOL digitsOnly);              // Setting adds ES_NUMBER; clearing keeps the style.
  BOOL IsNumberOnly() const { return m_numberOnly; }

 protected:
  afx_msg BOOL OnChange();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_numberOnly = FALSE;
  UINT m_notifyId = 0;
};
