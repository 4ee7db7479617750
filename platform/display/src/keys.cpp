// SDL key codes to virtual keys.
#include <SDL.h>

#include "keys.h"
#include "win32/codepage.h"
#include "win32/input.h"

namespace display {

// Contiguous key ranges are computed, the rest looked up in the table. The flag is cleared first,
// so callers may pass it uninitialised.
UINT VirtualKeyOf(int sym, bool* extended) {
  *extended = false;
  // SDL letter codes are lower case while virtual keys use upper case ASCII: SDLK_c gives 'A' + 2,
  // 'C'.
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + (sym - SDLK_F1);
  // SDL places keypad 0 after keypad 9, so it cannot join this range and has its own table row.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return VK_NUMPAD1 + (sym - SDLK_KP_1);
  struct Pair {
    int sym;
    UINT vk;
    bool ext;
  };
  // The third value separates keys that share a virtual key: Return from keypad Enter, left Ctrl
  // from right.
  static const Pair pairs[] = {
      {SDLK_RETURN, VK_RETURN, false},   {SDLK_ESCAPE, VK_ESCAPE, false},   {SDLK_BACKSPACE, VK_BACK, false},
      {SDLK_TAB, VK_TAB, false},         {SDLK_SPACE, VK_SPACE, false},     {SDLK_LEFT, VK_LEFT, true},
      {SDLK_RIGHT, VK_RIGHT, true},      {SDLK_UP, VK_UP, true},            {SDLK_DOWN, VK_DOWN, true},
      {SDLK_HOME, VK_HOME, true},        {SDLK_END, VK_END, true},          {SDLK_PAGEUP, VK_PRIOR, true},
      {SDLK_PAGEDOWN, VK_NEXT, true},    {SDLK_INSERT, VK_INSERT, true},    {SDLK_DELETE, VK_DELETE, true},
      {SDLK_LSHIFT, VK_SHIFT, false},    {SDLK_RSHIFT, VK_SHIFT, false},    {SDLK_LCTRL, VK_CONTROL, false},
      {SDLK_RCTRL, VK_CONTROL, true},    {SDLK_LALT, VK_MENU, false},       {SDLK_RALT, VK_MENU, true},
      {SDLK_KP_0, VK_NUMPAD0, false},    {SDLK_KP_PLUS, VK_ADD, false},     {SDLK_KP_MINUS, VK_SUBTRACT, false},
      {SDLK_KP_MULTIPLY, VK_MULTIPLY, false}, {SDLK_KP_DIVIDE, VK_DIVIDE, true}, {SDLK_KP_ENTER, VK_RETURN, true},
      {SDLK_PAUSE, VK_PAUSE, false},     {SDLK_CAPSLOCK, VK_CAPITAL, false}, {SDLK_MINUS, VK_OEM_MINUS, false},
      {SDLK_EQUALS, VK_OEM_PLUS, false}, {SDLK_COMMA, VK_OEM_COMMA, false}, {SDLK_PERIOD, VK_OEM_PERIOD, false},
      {SDLK_SLASH, VK_OEM_2, false},     {SDLK_SEMICOLON, VK_OEM_1, false}, {SDLK_QUOTE, VK_OEM_7, false},
      {SDLK_LEFTBRACKET, VK_OEM_4, false}, {SDLK_RIGHTBRACKET, VK_OEM_6, false}, {SDLK_BACKSLASH, VK_OEM_5, false},
      {SDLK_BACKQUOTE, VK_OEM_3, false}, {SDLK_AUDIOMUTE, VK_VOLUME_MUTE, true},
  };
  for (const Pair& p : pairs)
    if (p.sym == sym) {
      *extended = p.ext;
      return p.vk;
    }
  return 0;
}

std::string TypedChars(const std::string& utf8, UINT lastKeyDown) {
  std::string ansi = win32::FromWide(win32::ToWide(utf8, CP_UTF8));
  if (ansi.size() == 1) {
    // The low byte is the virtual key, the high byte the shift state. Masking lets both "a" and
    // "A" match the A key; -1 means no key types the character.
    SHORT k = VkKeyScan(ansi[0]);
    if (k != -1 && lastKeyDown && static_cast<UINT>(k & 0xFF) == lastKeyDown) return {};
  }
  return ansi;
}

// Buttons other than right and middle, extra side buttons included, count as left.
win32::MouseButton ButtonOf(uint8_t sdlButton) {
  return sdlButton == SDL_BUTTON_RIGHT    ? win32::MouseButton::Right
         : sdlButton == SDL_BUTTON_MIDDLE ? win32::MouseButton::Middle
                                          : win32::MouseButton::Left;
}

bool InjectKeyOrWheel(const SDL_Event& e, UINT* lastKeyDown) {
  switch (e.type) {
    case SDL_MOUSEWHEEL: {
      // The wheel event's y is a scroll amount, so the position comes from the cursor. One notch
      // is 120: y of -2 injects -240.
      POINT p{};
      GetCursorPos(&p);
      win32::InjectMouseWheel(e.wheel.y * 120, p.x, p.y);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool ext;
      UINT vk = VirtualKeyOf(e.key.keysym.sym, &ext);
      // Stored even when 0, so an unmapped key replaces the previous one and its text is not
      // mistaken for that key's character.
      if (e.type == SDL_KEYDOWN) *lastKeyDown = vk;
      if (vk) win32::InjectKey(vk, e.type == SDL_KEYDOWN, ext);
      return true;
    }
    case SDL_TEXTINPUT:
      // The record is used before it is cleared, so one key press holds back at most one text
      // event; later text without a new key down is sent in full.
      for (char c : TypedChars(e.text.text, *lastKeyDown)) win32::InjectChar(c);
      *lastKeyDown = 0;
      return true;
  }
  return false;
}

}  // namespace display
