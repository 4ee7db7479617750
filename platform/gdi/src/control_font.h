// The font the standard controls draw their texts in, selected for one painting.
#pragma once

#include "gdi/gdi.h"

namespace gdi {

// Selects font (the control's own from WM_SETFONT), else the 8 points of the dialogs'
// base units, with a transparent background; both are put back at the end.
class ControlFont {
 public:
  ControlFont(HDC dc, HFONT font) : dc_(dc) {
    made_ = font ? nullptr : CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
    old_ = SelectObject(dc, font ? font : made_);
    mode_ = SetBkMode(dc, TRANSPARENT);
  }
  ~ControlFont() {
    SetBkMode(dc_, mode_);
    SelectObject(dc_, old_);
    if (made_) DeleteObject(made_);
  }
  ControlFont(const ControlFont&) = delete;
  ControlFont& operator=(const ControlFont&) = delete;

 private:
  HDC dc_;
  HFONT made_;
  HGDIOBJ old_;
  int mode_;
};

}  // namespace gdi
