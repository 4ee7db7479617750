// The window-rectangle texts of the settings: "top,bottom,left,right,flag".
#include <gtest/gtest.h>

#include "app/MainFrameSettings.h"
#include "win32/rect.h"

namespace {

TEST(WindowRectTest, ParsesFourFieldsBeforeTheirCommasAndTheFlagAfter) {
  const struct {
    const char* text;
    BOOL ok;
    RECT rc;  // left, top, right, bottom
    int flag;
  } cases[] = {
      {"20,220,10,310,0", TRUE, {10, 20, 310, 220}, 0},
      {"-30,400,5,600,1", TRUE, {5, -30, 600, 400}, 1},
      {"1,2,3,4,", TRUE, {3, 1, 4, 2}, 0},              // nothing after the fourth comma: flag 0
      {"1,2,3,4,7,9", TRUE, {3, 1, 4, 2}, 7},           // the flag is the number the rest starts with
      {"1,2,3,4", FALSE, {}, 0},                        // only three commas
      {"1,,3,4,1", FALSE, {}, 0},                       // an empty field
      {",2,3,4,1", FALSE, {}, 0},
      {"", FALSE, {}, 0},
      {"x,2,3,4,1", TRUE, {3, 0, 4, 2}, 1},             // a field without digits reads as 0
      {"99999999999,2,3,4,1", TRUE, {3, 2147483647, 4, 2}, 1},  // kept within int
  };
  for (const auto& c : cases) {
    RECT rc{111, 222, 333, 444};
    int flag = 5;
    EXPECT_EQ(CMainFrameSettings::ParseWindowRect(c.text, &rc, &flag), c.ok) << c.text;
    EXPECT_EQ(rc.left, c.rc.left) << c.text;
    EXPECT_EQ(rc.top, c.rc.top) << c.text;
    EXPECT_EQ(rc.right, c.rc.right) << c.text;
    EXPECT_EQ(rc.bottom, c.rc.bottom) << c.text;
    EXPECT_EQ(flag, c.flag) << c.text;
  }
  RECT rc{1, 1, 1, 1};
  int flag = 1;
  EXPECT_FALSE(CMainFrameSettings::ParseWindowRect(nullptr, &rc, &flag));
  EXPECT_EQ(rc.right, 0);
  EXPECT_EQ(flag, 0);
}

TEST(WindowRectTest, FormattedRectanglesParseBack) {
  RECT rc{-5, 10, 800, 600};
  RECT back{};
  int flag = 0;
  ASSERT_TRUE(CMainFrameSettings::ParseWindowRect(CMainFrameSettings::FormatWindowRect(rc, 1), &back, &flag));
  EXPECT_TRUE(EqualRect(&rc, &back));
  EXPECT_EQ(flag, 1);
}

}  // namespace
