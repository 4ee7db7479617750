// SDL key codes to virtual keys, and typed text to the characters a window gets.
#pragma once

#include <SDL.h>

#include <string>

#include "win32/input.h"
#include "win32/types.h"

namespace display {
UINT VirtualKeyOf(int sdlKeycode, bool* extended);  // 0 for a key without one
// The ANSI bytes to send as WM_CHAR for typed UTF-8 text: none when it is the one
// character the last key down makes anyway (TranslateMessage sends that one);
// characters the code page lacks become '?'.
std::string TypedChars(const std::string& utf8, UINT lastKeyDown);
win32::MouseButton ButtonOf(uint8_t sdlButton);
// Injects a wheel, key or text event into the layer; lastKeyDown is the
// backend's record of the key pressed last. False for any other event.
bool InjectKeyOrWheel(const SDL_Event& e, UINT* lastKeyDown);
}
