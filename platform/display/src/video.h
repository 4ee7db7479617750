// The SDL video subsystem as both display backends start it.
#pragma once

#include <SDL.h>

namespace display {

// Starts SDL video for software-rendered windows. Without the first hint the first
// window surface tries an accelerated framebuffer, which destroys the window just
// shown and makes it again (a flicker, and for a moment a host window about to
// vanish). Without the second a click that comes just after a window took the focus
// is dropped; the layer activates a window on a click itself and then gets the click.
inline bool StartVideo() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace display
