// Typed text becomes WM_CHAR in the ANSI code page, once per character.
#include <gtest/gtest.h>

#include "keys.h"
#include "win32/input.h"

namespace {

TEST(TypedChars, TextTheKeysDoNotMakeComesAsAnsiCharacters) {
  const struct {
    const char* utf8;
    UINT lastKey;
    const char* chars;
  } cases[] = {
      {"a", 'A', ""},          // the key's own character: TranslateMessage sends it
      {"A", 'A', ""},          // with shift
      {"!", '1', ""},
      {"a", 0, "a"},           // no key came with it (an input method)
      {"\xC3\xA4", 'A', "\xE4"},  // a dead key or compose: the ANSI byte
      {"\xE2\x82\xAC", 'E', "\x80"},  // the euro sign of code page 1252
      {"\xD0\x96", 0, "?"},    // a letter the page lacks
      {"ab", 'A', "ab"},       // several characters at once
  };
  for (const auto& c : cases) EXPECT_EQ(display::TypedChars(c.utf8, c.lastKey), c.chars) << c.utf8;
}

}  // namespace
