#include "skin/SkinDialog.h"

// pending K1: the slider window; until it exists no object has a slider to reach.
int CSkinDialog::GetSliderPos(int) { return 0; }
void CSkinDialog::SetSliderPos(int, int) {}
void CSkinDialog::SetSliderRange(int, int, int, int) {}
