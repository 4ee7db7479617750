// SDL key codes to virtual keys.
#pragma once

#include "win32/types.h"

namespace display {
UINT VirtualKeyOf(int sdlKeycode, bool* extended);  // 0 for a key without one
}
