#include "satellite/PressButton.h"

void CPressButton::OnLButtonDown(UINT flags, CPoint point) { CButton::OnLButtonDown(flags, point); }  // pending S3
void CPressButton::OnLButtonUp(UINT flags, CPoint point) { CButton::OnLButtonUp(flags, point); }      // pending S3

BEGIN_MESSAGE_MAP(CPressButton, CButton)
END_MESSAGE_MAP()
