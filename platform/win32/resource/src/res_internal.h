// Inside the resource-script reader: tokens after preprocessing, and the
// names a script may use without defining them.
#pragma once

#include <climits>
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

// Deepest nesting of parentheses and unary operators an expression may have.
constexpr int kMaxExprDepth = 256;

// l op r for the binary operators of expressions ("|", "<<", "/" ...); false
// with *why where C leaves the result undefined: a shift count outside 0..63,
// a division by zero or an overflow.
inline bool Arith(const std::string& op, long l, long r, long* out, std::string* why) {
  auto fail = [why](const char* w) { return *why = w, false; };
  if (op == "<<" || op == ">>") {
    if (r < 0 || r >= static_cast<long>(sizeof(long) * CHAR_BIT)) return fail("shift count out of range");
    *out = op == "<<" ? static_cast<long>(static_cast<unsigned long>(l) << r) : l >> r;
    return true;
  }
  if (op == "/" || op == "%") {
    if (r == 0) return fail("division by zero");
    if (l == LONG_MIN && r == -1) return fail("overflow in division");
    *out = op == "/" ? l / r : l % r;
    return true;
  }
  bool overflow = false;
  if (op == "+") overflow = __builtin_add_overflow(l, r, out);
  else if (op == "-") overflow = __builtin_sub_overflow(l, r, out);
  else if (op == "*") overflow = __builtin_mul_overflow(l, r, out);
  else *out = op == "|" ? (l | r) : op == "^" ? (l ^ r) : (l & r);
  return overflow ? fail("arithmetic overflow") : true;
}

// -v; false with *why for the one value whose negation overflows.
inline bool Negate(long v, long* out, std::string* why) {
  if (v == LONG_MIN) return *why = "arithmetic overflow", false;
  *out = -v;
  return true;
}

// "file:line: message" for a token.
std::string Where(const Tokens& t, const Token& tok);

}  // namespace win32::res
