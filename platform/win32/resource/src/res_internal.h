// Inside the resource-script reader: tokens after preprocessing, and the
// names a script may use without defining them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win32/resource.h"

namespace win32::res {

struct Token {
  enum Kind { Ident, Number, String, Punct, End } kind = End;
  std::string text;  // identifier, punctuation, or the string's value after escapes
  std::string raw;   // a string as written between the quotes (file names)
  long num = 0;
  UINT codePage = 0;  // a string's code page (#pragma code_page); 0 the ANSI page
  int file = 0;      // index into Tokens::files
  int line = 0;

  bool Is(Kind k, const char* t) const { return kind == k && text == t; }
};

struct Tokens {
  std::vector<Token> list;           // ends with an End token
  std::vector<std::string> files;    // host paths, [0] the script
  std::vector<std::pair<std::string, std::vector<Token>>> defines;  // object-like macros, expanded
};

// Preprocesses the script (#include, #define, #if ...) into tokens with
// macros expanded. False with *error "file:line: message".
bool Preprocess(const std::string& text, const std::string& hostPath, Tokens* out, std::string* error);

// Value of a predefined name (WS_*, DS_*, BS_*, VK_*, IDOK ...); false when unknown.
bool BuiltinValue(const std::string& name, long* value);

// "file:line: message" for a token.
std::string Where(const Tokens& t, const Token& tok);

}  // namespace win32::res
