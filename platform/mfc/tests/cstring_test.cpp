#include "mfc/cstring.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(CStringTest, ConstructionAndBasics) {
  EXPECT_STREQ(CString(), "");
  EXPECT_STREQ(CString(static_cast<LPCTSTR>(nullptr)), "");
  EXPECT_STREQ(CString("abcdef", 3), "abc");
  EXPECT_STREQ(CString("ab\0cd", 5), "ab");
  EXPECT_STREQ(CString('x', 3), "xxx");
  EXPECT_STREQ(CString('x', 0), "");
  CString s("hello");
  EXPECT_EQ(s.GetLength(), 5);
  EXPECT_FALSE(s.IsEmpty());
  EXPECT_EQ(s[1], 'e');
  s.SetAt(0, 'j');
  EXPECT_STREQ(s, "jello");
  CString moved(std::move(s));
  EXPECT_STREQ(moved, "jello");
  EXPECT_TRUE(s.IsEmpty());
  moved.Empty();
  EXPECT_TRUE(moved.IsEmpty());
  EXPECT_STREQ(moved, "");
}

TEST(CStringTest, ConcatenationAndSelfAssignment) {
  CString a("ab");
  a += a;
  EXPECT_STREQ(a, "abab");
  a += 'c';
  a += "de";
  EXPECT_STREQ(a, "ababcde");
  a = static_cast<LPCTSTR>(a) + 2;  // a tail of itself
  EXPECT_STREQ(a, "abcde");
  EXPECT_STREQ("x" + CString("y") + 'z', "xyz");
  EXPECT_STREQ('w' + CString("v"), "wv");
  CString grow;
  for (int i = 0; i < 1000; ++i) grow += 'q';
  EXPECT_EQ(grow.GetLength(), 1000);
}

TEST(CStringTest, Comparisons) {
  CString b("Beta");
  EXPECT_TRUE(b == "Beta");
  EXPECT_TRUE("Beta" == b);
  EXPECT_TRUE(b != "beta");
  EXPECT_TRUE(b < "Gamma");
  EXPECT_TRUE("Alpha" < b);
  EXPECT_LT(b.Compare("Beta2"), 0);
  EXPECT_EQ(b.CompareNoCase("bETA"), 0);
  EXPECT_GT(b.CompareNoCase("ALPHA"), 0);
  EXPECT_LT(CString("a").CompareNoCase("B"), 0);  // folded, not raw byte order
  EXPECT_EQ(b.Collate("Beta"), 0);
}

struct FindCase {
  const char* s;
  const char* sub;
  int start;
  int expect;
};

TEST(CStringTest, FindTable) {
  const FindCase cases[] = {
      {"abcabc", "bc", 0, 1}, {"abcabc", "bc", 2, 4}, {"abcabc", "bc", 5, -1}, {"abcabc", "", 0, 0},
      {"abcabc", "", 6, 6},   {"abcabc", "x", 0, -1}, {"abcabc", "a", -1, -1}, {"abcabc", "a", 7, -1},
      {"", "a", 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CString(c.s).Find(c.sub, c.start), c.expect) << c.s << " / " << c.sub << " @" << c.start;
  CString s("a.b.c");
  EXPECT_EQ(s.Find('.'), 1);
  EXPECT_EQ(s.Find('.', 2), 3);
  EXPECT_EQ(s.Find('.', 4), -1);
  EXPECT_EQ(s.Find('.', 99), -1);
  EXPECT_EQ(s.ReverseFind('.'), 3);
  EXPECT_EQ(s.ReverseFind('x'), -1);
  EXPECT_EQ(s.FindOneOf("cb"), 2);
  EXPECT_EQ(s.FindOneOf("xyz"), -1);
  EXPECT_EQ(s.FindOneOf(""), -1);
}

struct MidCase {
  int first;
  int count;  // -99: Mid(first)
  const char* expect;
};

TEST(CStringTest, MidLeftRightClip) {
  const CString s("012345");
  const MidCase cases[] = {
      {2, 3, "234"}, {2, 99, "2345"}, {-3, 2, "01"}, {4, -1, ""}, {6, 1, ""}, {9, 1, ""},
      {3, -99, "345"}, {-1, -99, "012345"}, {7, -99, ""},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(c.count == -99 ? s.Mid(c.first) : s.Mid(c.first, c.count), c.expect)
        << c.first << "," << c.count;
  EXPECT_STREQ(s.Left(2), "01");
  EXPECT_STREQ(s.Left(-1), "");
  EXPECT_STREQ(s.Left(10), "012345");
  EXPECT_STREQ(s.Right(2), "45");
  EXPECT_STREQ(s.Right(-1), "");
  EXPECT_STREQ(s.Right(10), "012345");
  EXPECT_STREQ(s.SpanIncluding("0123"), "0123");
  EXPECT_STREQ(s.SpanIncluding("9"), "");
  EXPECT_STREQ(s.SpanExcluding("34"), "012");
  EXPECT_STREQ(s.SpanExcluding("x"), "012345");
}

TEST(CStringTest, TrimTable) {
  struct Case {
    const char* in;
    int kind;  // 0 blanks, 1 char 'x', 2 set "xy"
    const char* both;
    const char* left;
    const char* right;
  };
  const Case cases[] = {
      {" \t a b \r\n", 0, "a b", "a b \r\n", " \t a b"},
      {"   ", 0, "", "", ""},
      {"", 0, "", "", ""},
      {"xxaxx", 1, "a", "axx", "xxa"},
      {"xyaxby", 2, "axb", "axby", "xyaxb"},
      {"yxyx", 2, "", "", ""},
  };
  for (const auto& c : cases) {
    CString b(c.in), l(c.in), r(c.in);
    if (c.kind == 0) b.Trim(), l.TrimLeft(), r.TrimRight();
    if (c.kind == 1) b.Trim('x'), l.TrimLeft('x'), r.TrimRight('x');
    if (c.kind == 2) b.Trim("xy"), l.TrimLeft("xy"), r.TrimRight("xy");
    EXPECT_STREQ(b, c.both) << c.in;
    EXPECT_STREQ(l, c.left) << c.in;
    EXPECT_STREQ(r, c.right) << c.in;
  }
}

TEST(CStringTest, CaseReverseReplaceRemoveInsertDelete) {
  CString s("Mixed Case 1");
  EXPECT_STREQ(s.MakeUpper(), "MIXED CASE 1");
  EXPECT_STREQ(s.MakeLower(), "mixed case 1");
  EXPECT_STREQ(s.MakeReverse(), "1 esac dexim");

  CString r("a--b--c");
  EXPECT_EQ(r.Replace("--", "+"), 2);
  EXPECT_STREQ(r, "a+b+c");
  EXPECT_EQ(r.Replace("+", "+++"), 2);  // replacement containing the pattern
  EXPECT_STREQ(r, "a+++b+++c");
  EXPECT_EQ(r.Replace("", "x"), 0);
  EXPECT_EQ(r.Replace('+', '-'), 6);
  EXPECT_EQ(r.Remove('-'), 6);
  EXPECT_STREQ(r, "abc");
  EXPECT_EQ(r.Replace("abc", ""), 1);
  EXPECT_STREQ(r, "");

  CString i("ace");
  EXPECT_EQ(i.Insert(1, 'b'), 4);
  EXPECT_EQ(i.Insert(99, "fg"), 6);
  EXPECT_EQ(i.Insert(-5, ">"), 7);
  EXPECT_STREQ(i, ">abcefg");
  EXPECT_EQ(i.Delete(0), 6);
  EXPECT_EQ(i.Delete(3, 99), 3);
  EXPECT_EQ(i.Delete(5, 1), 3);
  EXPECT_EQ(i.Delete(1, 0), 3);
  EXPECT_STREQ(i, "abc");
}

TEST(CStringTest, FormatEdgeCases) {
  CString s;
  s.Format("%d-%s-%5.2f|%-4s|%c", 42, "x", 3.14159, "ab", 'z');
  EXPECT_STREQ(s, "42-x- 3.14|ab  |z");
  s.Format("%I64d %I64u %I64X %%", static_cast<LONGLONG>(-5000000000LL), static_cast<ULONGLONG>(1) << 40,
           static_cast<ULONGLONG>(0xABCDEF012ULL));
  EXPECT_STREQ(s, "-5000000000 1099511627776 ABCDEF012 %");
  s.Format("%ld|%lu|%lx", static_cast<LONG>(-7), static_cast<DWORD>(4000000000u), static_cast<LONG>(-1));
  EXPECT_STREQ(s, "-7|4000000000|ffffffff");  // "l" is 32-bit as on Windows
  s.Format("%s", "");
  EXPECT_TRUE(s.IsEmpty());
  std::string big(5000, 'k');
  s.Format("<%s>", big.c_str());
  EXPECT_EQ(s.GetLength(), 5002);
  s.AppendFormat("%03d", 7);
  EXPECT_STREQ(s.Right(4), ">007");
  s.Format("%s", static_cast<LPCTSTR>(s.Left(3)));
  EXPECT_STREQ(s, "<kk");
}

TEST(CStringTest, CStringThroughVarargs) {
  CString name("Channel"), out;
  out.Format("%s %d: %s", name, 5, CString("ok"));
  EXPECT_STREQ(out, "Channel 5: ok");
  out.Format("[%s]", out);  // formatting from itself
  EXPECT_STREQ(out, "[Channel 5: ok]");
  char buf[32];
  snprintf(buf, sizeof buf, "%s!", static_cast<LPCTSTR>(name));
  EXPECT_STREQ(buf, "Channel!");
}

TEST(CStringTest, GetBufferAndRelease) {
  CString s;
  char* p = s.GetBuffer(10);
  snprintf(p, 11, "%s", "0123456789");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 10);
  p = s.GetBuffer(0);
  p[3] = 0;
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "012");
  p = s.GetBuffer(20);
  EXPECT_STREQ(p, "012");  // content kept while growing
  s.ReleaseBuffer(2);
  EXPECT_STREQ(s, "01");
  p = s.GetBufferSetLength(4);
  p[2] = 'a';
  p[3] = 'b';
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "01ab");
  s.FreeExtra();
  EXPECT_EQ(s.GetAllocLength(), 4);
}

}  // namespace
