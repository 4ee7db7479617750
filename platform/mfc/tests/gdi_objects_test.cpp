// A drawing object that already holds a handle refuses a second one without
// leaving the new handle behind.
#include <gtest/gtest.h>

#include <functional>

#include "mfc/dc.h"

namespace {

TEST(GdiObjectCreate, ASecondCreateFailsAndLeaksNothing) {
  struct Case {
    const char* what;
    std::function<bool()> createTwice;  // true when the second create was refused
  } cases[] = {
      {"region", [] { CRgn r; r.CreateRectRgn(0, 0, 4, 4); return !r.CreateRectRgn(0, 0, 2, 2); }},
      {"brush", [] { CBrush b(RGB(1, 2, 3)); return !b.CreateSolidBrush(RGB(4, 5, 6)); }},
      {"pen", [] { CPen p(PS_SOLID, 1, 0); return !p.CreatePen(PS_SOLID, 2, 0); }},
      {"bitmap", [] { CBitmap b; b.CreateBitmap(2, 2, 1, 32, nullptr); return !b.CreateBitmap(3, 3, 1, 32, nullptr); }},
      {"font", [] {
         LOGFONT lf{};
         lf.lfHeight = 10;
         CFont f;
         f.CreateFontIndirect(&lf);
         return !f.CreateFontIndirect(&lf);
       }},
  };
  for (const Case& c : cases) {
    size_t before = gdi::LiveObjects();
    EXPECT_TRUE(c.createTwice()) << c.what;
    EXPECT_EQ(gdi::LiveObjects(), before) << c.what;
  }
}

}  // namespace
