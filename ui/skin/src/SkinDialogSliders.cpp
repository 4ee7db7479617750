/*
 * Reads and sets a slider by command id through one lookup that gives null when the group, the
 * object or its slider window is absent.
 */
#include "skin/SkinDialog.h"
#include "skin/SkinSlider.h"

CSLDWND* CSkinDialog::SliderOf(int commandId) const {
  CSkinObject* o = m_group ? m_group->FindObjectById(commandId) : nullptr;
  return o ? o->GetSliderWindow() : nullptr;
}

// A result of 0 can mean no slider as well as position 0.
int CSkinDialog::GetSliderPos(int commandId) {
  CSLDWND* s = SliderOf(commandId);
  return s ? s->GetPos() : 0;
}

void CSkinDialog::SetSliderPos(int commandId, int pos) {
  if (CSLDWND* s = SliderOf(commandId)) {
    s->SetPos(pos);
    if (s->GetSafeHwnd()) s->Invalidate(FALSE);
  }
}

void CSkinDialog::SetSliderRange(int commandId, int minimum, int maximum, int step) {
  if (CSLDWND* s = SliderOf(commandId)) {
    s->SetRange(minimum, maximum, TRUE);
    s->SetStep(step);
    if (s->GetSafeHwnd()) s->Invalidate(FALSE);
  }
}
