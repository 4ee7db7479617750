/*
 * Checks text handling against tables of fixed bytes: conversion between code pages and wide text,
 * stepping through double-byte characters, case folding, bounded copies, number text and
 * printf-style formatting. Most tests loop over a local array and stream the row's name or input
 * into the failure message, so a broken row can be found from the log. The active code page is
 * shared state: the tables for CP_ACP and for case folding assume 1252, and the one test that
 * switches to 936 switches back at its end. Expected bytes are hex escapes, so the source file's
 * encoding does not affect them.
 */
#include "win32/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win32/codepage.h"

namespace {

// The same text in both forms. Both strings end in a zero, because the test converts with length
// -1 and counts the terminator.
struct ToWideCase {
  UINT page;
  const char* bytes;
  const wchar_t* wide;
};

TEST(CodePageTest, MultiByteToWideCharPages) {
  const ToWideCase cases[] = {
      {1252, "Caf\xE9 \x80 \x9F", L"Caf\u00E9 \u20AC \u0178"},
      {CP_ACP, "\xC4rger", L"\u00C4rger"},
      {CP_UTF8, "Caf\xC3\xA9 \xE2\x82\xAC", L"Caf\u00E9 \u20AC"},
      {CP_UTF8, "\xF0\x9F\x93\xBA", L"\U0001F4FA"},
      {CP_OEMCP, "\x81", L"\u00FC"},  // 437 goes with 1252
      {936, "\xD6\xD0\xCE\xC4", L"\u4E2D\u6587"},
      {950, "\xA4\xA4\xA4\xE5", L"\u4E2D\u6587"},
      {932, "\x93\xFA\x96\x7B", L"\u65E5\u672C"},
      {1251, "\xCF\xF0\xE8", L"\u041F\u0440\u0438"},
  };
  // Plain widening of bytes would pass for 0xE9, which is U+00E9, but not for 0x80 and 0x9F in the
  // first row, which must become U+20AC and U+0178.
  for (const auto& c : cases) {
    wchar_t buf[32] = {};
    int n = MultiByteToWideChar(c.page, 0, c.bytes, -1, buf, 32);
    // Taking the count from the wide literal keeps the U+1F4FA row right whether wchar_t holds it
    // in one unit or needs a surrogate pair.
    EXPECT_EQ(n, static_cast<int>(std::wcslen(c.wide)) + 1) << c.page << " " << c.bytes;
    EXPECT_EQ(std::wstring(buf), c.wide) << c.page;
    // A null buffer with size 0 only measures, and must answer the same count as the real
    // conversion or callers would allocate the wrong size.
    EXPECT_EQ(MultiByteToWideChar(c.page, 0, c.bytes, -1, nullptr, 0), n) << c.page;
    // Round trip.
    char back[64] = {};
    // Starts as TRUE so that the later check proves the call cleared it.
    BOOL used = TRUE;
    // CP_UTF8 refuses a used-default pointer with ERROR_INVALID_PARAMETER, so that page has to
    // pass null here.
    BOOL* usedArg = c.page == CP_UTF8 ? nullptr : &used;
    EXPECT_EQ(WideCharToMultiByte(c.page, 0, c.wide, -1, back, 64, nullptr, usedArg),
              static_cast<int>(std::strlen(c.bytes)) + 1)
        << c.page;
    EXPECT_STREQ(back, c.bytes) << c.page;
    if (usedArg) {
      EXPECT_FALSE(used) << c.page;
    }
  }
}

// One row serves both directions, since each character of the text is a single byte in 1252 and
// the counts agree.
struct SizeCase {
  const char* name;
  int srcLen;      // -1: with the terminator
  int outSize;     // 0: size query
  int answer;      // what the call answers
  DWORD error;     // GetLastError when answer is 0
};

TEST(CodePageTest, SizeConventions) {
  const char* text = "abc\xE9";  // 4 bytes, 4 characters
  const SizeCase cases[] = {
      {"query with terminator", -1, 0, 5, 0},
      {"query without", 4, 0, 4, 0},
      {"exact with terminator", -1, 5, 5, 0},
      {"exact without", 4, 4, 4, 0},
      {"one short", -1, 4, 0, ERROR_INSUFFICIENT_BUFFER},
      {"part of the input", 2, 2, 2, 0},
      {"zero-length input", 0, 8, 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    wchar_t wbuf[8];
    char cbuf[8];
    // Cleared before each call so an error left by an earlier row cannot satisfy the check.
    SetLastError(0);
    // With length -1 the text needs 5 units, so a size of 4 answers 0. With length 4 a size of 4
    // is enough but no terminator is stored, so the buffers are not read as strings.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, text, c.srcLen, c.outSize ? wbuf : nullptr, c.outSize), c.answer)
        << c.name;
    if (c.answer == 0) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"abc\u00E9", c.srcLen, c.outSize ? cbuf : nullptr, c.outSize,
                                  nullptr, nullptr),
              c.answer)
        << "to 8-bit: " << c.name;
    if (c.answer == 0) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
  }
}

TEST(CodePageTest, DefaultCharAndInvalidInput) {
  char out[16];
  BOOL used = FALSE;
  // U+4E2D has no form in 1252 and becomes the given '#': three characters and the terminator make
  // 4.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"a\u4E2Db", -1, out, 16, "#", &used), 4);
  EXPECT_STREQ(out, "a#b");
  EXPECT_TRUE(used);
  // With no default given, the unmapped U+0E01 becomes '?'. One byte, two bytes for U+4E2D and the
  // terminator make 4.
  EXPECT_EQ(WideCharToMultiByte(936, 0, L"\u0E01\u4E2D", -1, out, 16, nullptr, &used), 4);
  EXPECT_STREQ(out, "?\xD6\xD0");
  EXPECT_TRUE(used);

  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"x", -1, out, 16, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  wchar_t w[8];
  // 0xC3 opens a two-byte sequence, but '(' cannot continue it. Only the 0xC3 is replaced and '('
  // is kept, giving 3 units.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xC3(", 3, w, 8), 3);
  EXPECT_EQ(w[1], L'\uFFFD');
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3(", 3, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  // C0 AF spells '/' (0x2F) in two bytes where one is enough, which strict decoding must refuse.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC0\xAF", 2, w, 8), 0) << "overlong";
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePageTest, SetCodePage) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  // Both refused pages must leave 1252 in force, which the GetACP check after them confirms.
  EXPECT_FALSE(win32::SetCodePage(4242));
  EXPECT_FALSE(win32::SetCodePage(CP_UTF8));
  EXPECT_EQ(GetACP(), 1252u);
  // 0xD6 is an ordinary letter in 1252 and becomes a lead byte only under 936.
  EXPECT_FALSE(IsDBCSLeadByte(0xD6));

  // Fatal on failure, because the double-byte checks below mean nothing under another page.
  ASSERT_TRUE(win32::SetCodePage(936));
  EXPECT_EQ(GetACP(), 936u);
  EXPECT_TRUE(IsDBCSLeadByte(0xD6));
  EXPECT_FALSE(IsDBCSLeadByte('a'));
  // "\xD6\x61" is one character: its trail byte is not a letter to fold.
  const unsigned char* s = reinterpret_cast<const unsigned char*>("\xD6\x61" "B\xD6\xD0");
  // Five bytes form three characters: D6 61, then B, then D6 D0.
  EXPECT_EQ(_mbslen(s), 3u);
  EXPECT_EQ(_mbsinc(s), s + 2);
  // Stepping back from the end must land on the lead byte at offset 3, not on the trail byte at
  // offset 4.
  EXPECT_EQ(_mbsdec(s, s + 5), s + 3);
  EXPECT_EQ(_mbsdec(s, s + 2), s);
  EXPECT_EQ(_mbsdec(s, s), nullptr);
  // The only 0x61 in the string is the trail byte of the first character, so a bytewise search
  // would wrongly find it.
  EXPECT_EQ(_mbschr(s, 'a'), nullptr);
  EXPECT_EQ(_mbschr(s, 0xD6D0), s + 3);
  // 0x41 and 0x61 differ only by letter case as single bytes. Here they are trail bytes, so the
  // characters differ; in the next check only B against b folds.
  EXPECT_NE(_mbsicmp(s, reinterpret_cast<const unsigned char*>("\xD6\x41" "b\xD6\xD0")), 0);
  EXPECT_EQ(_mbsicmp(s, reinterpret_cast<const unsigned char*>("\xD6\x61" "b\xD6\xD0")), 0);
  char field[4];
  // The field has room for three bytes and the terminator, so D6 would fit without its trail byte
  // D0.
  EXPECT_FALSE(win32::CopyField(field, "ab\xD6\xD0"));
  EXPECT_STREQ(field, "ab") << "a cut double-byte character is dropped";
  // The checks above use EXPECT, which does not return, so the page is restored even when one of
  // them fails.
  ASSERT_TRUE(win32::SetCodePage(1252));
}

// Only the sign is kept, because the compare functions do not promise a particular magnitude.
struct CompareCase {
  const char* a;
  const char* b;
  int sign;
};

TEST(StringsTest, CaseInsensitiveCompareFollowsTheCodePage) {
  const CompareCase cases[] = {
      {"Abc", "aBC", 0},
      {"\xC9t\xE9", "\xE9T\xC9", 0},    // Été
      {"\xC4rger", "\xE4RGER", 0},       // Ärger
      {"\x8A\x8C\x9F", "\x9A\x9C\xFF", 0},  // Š Œ Ÿ
      {"\xD7", "\xF7", -1},              // × and ÷ are not a case pair
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      {"\xE9", "f", 1},                  // bytes compare unsigned
      {"_", "a", -1},                    // lower-case forms compare
  };
  // The "_" row settles which way letters fold: 0x5F is below 'a' (0x61) but above 'A' (0x41), so
  // folding to upper case would turn the sign around.
  for (const auto& c : cases) {
    auto ua = reinterpret_cast<const unsigned char*>(c.a);
    auto ub = reinterpret_cast<const unsigned char*>(c.b);
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(_mbsicmp(ua, ub)), c.sign) << c.a << " / " << c.b;
    // Swapping the arguments must flip the sign, which catches a compare that folds only one side.
    EXPECT_EQ(sign(_mbsicmp(ub, ua)), -c.sign) << c.b << " / " << c.a;
    EXPECT_EQ(sign(_stricmp(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(sign(lstrcmpiA(c.a, c.b)), c.sign) << c.a << " / " << c.b;
  }
  EXPECT_EQ(_strnicmp("ABCx", "abcy", 3), 0);
  // The limit of 2 stops the compare before x and y, which differ.
  EXPECT_EQ(_mbsnbicmp(reinterpret_cast<const unsigned char*>("\xC9tx"),
                       reinterpret_cast<const unsigned char*>("\xE9Ty"), 2),
            0);
}

TEST(StringsTest, CaseChanges) {
  char s[] = "Caf\xE9 \xFF\x9A \xDF\xB5 x";
  // Each call changes the array in place and works on the previous result. 0xFF pairs with 0x9F,
  // outside the usual offset of 0x20, while 0xDF and 0xB5 have no upper-case form in 1252 and
  // stay.
  EXPECT_STREQ(_strupr(s), "CAF\xC9 \x9F\x8A \xDF\xB5 X");
  EXPECT_STREQ(_strlwr(s), "caf\xE9 \xFF\x9A \xDF\xB5 x");
  EXPECT_STREQ(CharUpperA(s), "CAF\xC9 \x9F\x8A \xDF\xB5 X");
  // A pointer argument whose upper bits are zero is taken as one character, and the folded
  // character comes back in the same form.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(0xE9)))), 0xC9u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>('Q')))),
            static_cast<uintptr_t>('q'));
}

TEST(StringsTest, SearchAndStep) {
  auto s = reinterpret_cast<const unsigned char*>("a\\b\\c");
  EXPECT_EQ(_mbschr(s, '\\'), s + 1);
  EXPECT_EQ(_mbsrchr(s, '\\'), s + 3);
  EXPECT_EQ(_mbsrchr(s, 'x'), nullptr);
  // Searching for 0 finds the terminator, not null.
  EXPECT_EQ(_mbschr(s, 0), s + 5);
  EXPECT_EQ(_mbslen(s), 5u);
  const char* t = "ab";
  // Stepping stops at both ends: next stays on the terminator and previous stays on the start.
  EXPECT_EQ(CharNextA(t + 2), t + 2);
  EXPECT_EQ(CharPrevA(t, t), t);
}

TEST(StringsTest, BoundedCopies) {
  char field[6];
  EXPECT_TRUE(win32::CopyField(field, "hello"));
  EXPECT_STREQ(field, "hello");
  // Six bytes hold five characters and the terminator. A cut copy answers false but still leaves a
  // terminated string.
  EXPECT_FALSE(win32::CopyField(field, "hello world"));
  EXPECT_STREQ(field, "hello");
  // A null source empties the field and counts as success.
  EXPECT_TRUE(win32::CopyField(field, static_cast<const char*>(nullptr)));
  EXPECT_STREQ(field, "");
  char buf[4] = "xyz";
  // The count of 3 includes the terminator, so two characters are copied.
  EXPECT_EQ(lstrcpynA(buf, "abcdef", 3), buf);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(lstrlenA(nullptr), 0);
}

struct NumberCase {
  long long value;
  int radix;
  const char* text;
  int bits;  // 32: _itoa, 64: _i64toa
};

TEST(StringsTest, NumbersToText) {
  const NumberCase cases[] = {
      {0, 10, "0", 32},          {-42, 10, "-42", 32},      {255, 16, "ff", 32},
      {-1, 16, "ffffffff", 32},  {5, 2, "101", 32},         {-1, 16, "ffffffffffffffff", 64},
      {INT64_MIN, 10, "-9223372036854775808", 64},          {35, 36, "z", 64},
  };
  for (const auto& c : cases) {
    // Large enough for 64 binary digits and the terminator.
    char buf[72];
    if (c.bits == 32) {
      EXPECT_STREQ(_itoa(static_cast<int>(c.value), buf, c.radix), c.text);
      // The -1 row expects eight f digits, so the value is taken as 32 bits even where the host's
      // long is wider.
      EXPECT_STREQ(_ltoa(static_cast<long>(c.value), buf, c.radix), c.text);
    } else {
      EXPECT_STREQ(_i64toa(c.value, buf, c.radix), c.text);
    }
  }
  char buf[16];
  EXPECT_STREQ(_ultoa(4000000000ul, buf, 10), "4000000000");
  // Leading spaces are skipped and parsing stops at x. The value does not fit in 32 bits.
  EXPECT_EQ(_atoi64("  -9000000000x"), -9000000000ll);
  EXPECT_EQ(_atoi64("+12"), 12);
  EXPECT_EQ(_atoi64("x1"), 0);
}

TEST(StringsTest, SnprintfWindowsAnswers) {
  struct Case {
    size_t count;
    int answer;
    const char* stored;  // the first count bytes
  } cases[] = {
      {8, 5, "ab-12\0"},
      {6, 5, "ab-12\0"},
      {5, 5, "ab-12"},  // full: no terminator
      {3, -1, "ab-"},
      {0, -1, ""},
  };
  for (const auto& c : cases) {
    char buf[8];
    // The fill shows which bytes the call wrote.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(_snprintf(buf, c.count, "%s%d", "ab", -12), c.answer) << c.count;
    // Text and terminator take 6 bytes. For a count of 8 bytes 6 and 7 must still be '#', so the
    // rest is not padded; for a count of 5 only the text is compared.
    size_t shown = c.count < 6 ? c.count : 6;
    EXPECT_EQ(std::string(buf, shown), std::string(c.stored, shown)) << c.count;
    for (size_t i = shown; i < sizeof buf; ++i) EXPECT_EQ(buf[i], '#') << "written past the text at " << i;
  }
}

TEST(StringsTest, FormatUsesWindowsSizes) {
  // %lu reads 32 bits (a DWORD), %I64d and %lld 64 bits.
  DWORD dw = 4000000000u;
  LONG neg = -5;
  // %hd keeps the low 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(win32::Format("%lu %ld %I64d %lld %hd", dw, neg, -9000000000ll, 7ll, 70000), "4000000000 -5 -9000000000 7 4464");
  // In %5.1s the precision first cuts "xyz" to "x", then the width pads it with four spaces.
  EXPECT_EQ(win32::Format("%-4s|%04X|%.2f|%c|%%|%5.1s", "ab", 0xBEEFu, 2.5, 'z', "xyz"), "ab  |BEEF|2.50|z|%|    x");
  // Wide arguments go through the active code page, so U+4E2D turns into '?' under 1252.
  EXPECT_EQ(win32::Format("%S %ls %C", L"Caf\u00E9", L"\u4E2D", L'\u00E9'), "Caf\xE9 ? \xE9");
  EXPECT_EQ(win32::Format("%*d|%.*s", 4, 7, 2, "abc"), "   7|ab");
  char buf[1100];
  std::string big(2000, 'x');
  // Output stops at 1024 bytes with the terminator, which the 1100-byte buffer can hold.
  EXPECT_EQ(wsprintfA(buf, "%s", big.c_str()), 1023);
  EXPECT_EQ(std::strlen(buf), 1023u);
  EXPECT_EQ(wsprintfA(buf, "%d-%s", 3, "ok"), 4);
  EXPECT_STREQ(buf, "3-ok");
}

}  // namespace
