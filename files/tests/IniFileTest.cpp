/*
 * Checks CIniFile through real files in the fixture's home folder, mostly by writing a value and
 * reading it back. Some tests also look at the raw file text, to confirm the form in which names,
 * numbers and line breaks reach the disk. A fresh folder per test is not assumed here beyond what
 * each test writes itself.
 */
#include "files/IniFile.h"

#include <gtest/gtest.h>

#include <string>

#include "sarn/temp_home.h"

namespace {

const char kFile[] = "C:\\test.ini";

class IniFileTest : public sarn::test::HomeTest {};

TEST_F(IniFileTest, PrefixesAddressNestedSectionsAndKeys) {
  CIniFile w(kFile, 0);
  EXPECT_EQ(w.IsReadMode(), 0);
  EXPECT_EQ(w.SetSectionPrefix("GROUP_0"), "");
  EXPECT_EQ(w.SetKeyPrefix("Btn"), "");
  // The prefixes are put in front as they stand, with no separator: section "GROUP_0" + "_BTN" and
  // key "Btn" + "Name".
  EXPECT_TRUE(w.WriteString("_BTN", "Name", "Play"));
  EXPECT_EQ(w.SetSectionPrefix("GROUP_1"), "GROUP_0");
  EXPECT_EQ(w.SetKeyPrefix(""), "Btn");
  // An empty section part leaves the prefix alone as the section name, here "GROUP_1".
  EXPECT_TRUE(w.WriteInt("", "Count", 2));

  CIniFile r(kFile, 1);
  EXPECT_EQ(r.IsReadMode(), 1);
  CString s;
  // This reader has no prefixes, so it gives the joined names in full. The different letter case
  // shows that the lookup ignores case.
  EXPECT_EQ(r.GetString("group_0_btn", "BTNNAME", s), 4);
  EXPECT_EQ(s, "Play");
  int n = 0;
  r.GetInt("GROUP_1", "Count", n);
  EXPECT_EQ(n, 2);
  // The file text keeps the case used by the writer.
  EXPECT_EQ(home_.Read("test.ini").find("[GROUP_0_BTN]") != std::string::npos, true);
}

TEST_F(IniFileTest, NumbersKeepTheirBitsAndStopAtTheFirstNonDigit) {
  struct Case {
    const char* text;
    int asInt;
    UINT asUInt;
  } cases[] = {
      {"-1", -1, 0xFFFFFFFFu},
      {"", 0, 0},
      {"12px", 12, 12},
      {"abc", 0, 0},
      {"  +7", 7, 7},
      {"2147483648", static_cast<int>(0x80000000u), 0x80000000u},
      {"4294967295", -1, 0xFFFFFFFFu},
      {"3000000000", static_cast<int>(3000000000u), 3000000000u},
  };
  CIniFile w(kFile, 0);
  for (size_t i = 0; i < std::size(cases); ++i) w.WriteString("N", std::to_string(i).c_str(), cases[i].text);
  CIniFile r(kFile, 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The outputs start at 99, a result no case expects, so a getter that left its output
    // untouched would be noticed.
    int v = 99;
    UINT u = 99;
    COLORREF c = 99;
    std::string key = std::to_string(i);
    r.GetInt("N", key.c_str(), v);
    r.GetUInt("N", key.c_str(), u);
    r.GetColor("N", key.c_str(), c);
    EXPECT_EQ(v, cases[i].asInt) << cases[i].text;
    EXPECT_EQ(u, cases[i].asUInt) << cases[i].text;
    EXPECT_EQ(c, cases[i].asUInt) << cases[i].text;
  }
  int v = 5;
  UINT u = 5;
  // A missing key and a missing section both answer 0 characters and overwrite the old 5 with 0.
  EXPECT_EQ(r.GetInt("N", "missing", v), 0);
  EXPECT_EQ(r.GetUInt("Nope", "0", u), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(u, 0u);
}

TEST_F(IniFileTest, WrittenNumbersReadBack) {
  CIniFile w(kFile, 0);
  w.WriteUInt("S", "U", 4000000000u);
  w.WriteInt("S", "I", -123456);
  // RGB(1, 2, 3) is 0x030201, so the file holds the decimal text 197121.
  w.WriteColor("S", "C", RGB(1, 2, 3));
  EXPECT_NE(home_.Read("test.ini").find("U=4000000000"), std::string::npos);
  UINT u = 0;
  int i = 0;
  COLORREF c = 0;
  // The object was created with mode 0 and still reads, since the mode is just a stored value.
  w.GetUInt("S", "U", u);
  w.GetInt("S", "I", i);
  w.GetColor("S", "C", c);
  EXPECT_EQ(u, 4000000000u);
  EXPECT_EQ(i, -123456);
  EXPECT_EQ(c, RGB(1, 2, 3));
}

TEST_F(IniFileTest, LongValuesReadWhole) {
  CIniFile f(kFile, 0);
  // The lengths sit around the first buffer of 256 bytes: 255 fills it together with the
  // terminator, 256 is cut, 1000 needs 1024 bytes and 5000 needs 8192.
  for (int len : {255, 256, 1000, 5000}) {
    // The folder prefix has 11 characters, so the filler brings the whole value to exactly len.
    std::string value = "C:\\Gallery\\" + std::string(static_cast<size_t>(len) - 11, 'x');
    f.WriteString("Long", "Path", value.c_str());
    CString back;
    EXPECT_EQ(f.GetString("Long", "Path", back), len);
    EXPECT_EQ(std::string(back), value);
  }
}

TEST_F(IniFileTest, MissingFileReadsDefaults) {
  CIniFile r("C:\\absent.ini", 1);
  CString s = "old";
  NamedRect nr;
  nr.name = "x";
  nr.rect = {9, 9, 9, 9};
  EXPECT_EQ(r.GetString("A", "B", s), 0);
  EXPECT_EQ(r.GetNamedRect("A", "B", nr), 0);
  EXPECT_EQ(s, "");
  EXPECT_EQ(nr.name, "");
  // The OR of the four fields is 0 only when each of them is 0, so one check covers the rectangle.
  EXPECT_EQ(nr.rect.left | nr.rect.top | nr.rect.right | nr.rect.bottom, 0);
}

TEST_F(IniFileTest, NamedRectangles) {
  struct Case {
    const char* text;
    const char* name;
    RECT rect;
  } cases[] = {
      {"Logo[1,2,3,4]", "Logo", {1, 2, 3, 4}},
      {"Logo", "", {0, 0, 0, 0}},
      {"Bar[-5,10,300,40]", "Bar", {-5, 10, 300, 40}},
      {"[7,8,9,10]", "", {7, 8, 9, 10}},
      {"Part[1,2]", "Part", {1, 2, 0, 0}},
  };
  CIniFile w(kFile, 0);
  for (const Case& c : cases) {
    w.WriteString("R", "V", c.text);
    NamedRect nr;
    w.GetNamedRect("R", "V", nr);
    EXPECT_EQ(nr.name, c.name) << c.text;
    EXPECT_EQ(nr.rect.left, c.rect.left) << c.text;
    EXPECT_EQ(nr.rect.top, c.rect.top) << c.text;
    EXPECT_EQ(nr.rect.right, c.rect.right) << c.text;
    EXPECT_EQ(nr.rect.bottom, c.rect.bottom) << c.text;
  }
  NamedRect out;
  out.name = "Slider";
  out.rect = {10, 20, 110, 40};
  w.WriteNamedRect("R", "W", out);
  CString raw;
  w.GetString("R", "W", raw);
  EXPECT_EQ(raw, "Slider[10,20,110,40]");
}

}  // namespace

namespace {

TEST_F(IniFileTest, LineBreaksInValuesCannotAddKeysOrSections) {
  CIniFile w(kFile, 0);
  // Holds the three kinds of line break: the pair, a lone line feed and a lone carriage return.
  // Each must come back as one space.
  w.WriteString("Item0", "Title", "News\r\n[Item9]\nStart=0\rEnd");
  w.WriteString("Item0", "Channel", "One");
  CIniFile r(kFile, 1);
  CString title, channel, injected;
  r.GetString("Item0", "Title", title);
  r.GetString("Item0", "Channel", channel);
  EXPECT_EQ(title, "News [Item9] Start=0 End");
  EXPECT_EQ(channel, "One");
  EXPECT_EQ(r.GetString("Item9", "Start", injected), 0);
  // The bracketed text remains in the file inside the title, followed by a space, so the search
  // includes the line feed that a real section line would have.
  EXPECT_EQ(home_.Read("test.ini").find("[Item9]\n"), std::string::npos);
}

}  // namespace
