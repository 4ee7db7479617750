/*
 * Checks tooltips, date and time pickers and image lists through the messages and calls that
 * programs use. The tooltip tests share a fixture with one tip window and one button as its tool;
 * they bring the mouse over the button, move time on with AdvanceAndPump and read the text shown.
 * Picker tests tell a value set by the program from one changed by the user, as only the second is
 * to notify the parent. The image list test replaces bitmap measuring with a hook, so it needs no
 * real bitmaps.
 */
#include <gtest/gtest.h>

#include "ctl_fixture.h"
#include "win32/clock.h"

namespace {

using CommonTest = ctest::CtlTest;
using win32::test::AdvanceAndPump;
using win32::test::Pump;

class TooltipTest : public ctest::CtlTest {
 protected:
  // The base set-up runs first because both windows are created under parent_.
  void SetUp() override {
    CtlTest::SetUp();
    tip_ = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent_, nullptr,
                          nullptr, nullptr);
    target_ = Make(WC_BUTTON, "Record", BS_PUSHBUTTON, {10, 10, 110, 40}, 7);
  }
  // Moves the mouse over a window and relays the move as a program's message loop would.
  void Hover(HWND over) {
    // A relayed mouse message needs the point twice: client coordinates in lParam and screen
    // coordinates in pt. The cursor is moved as well, so both sources agree on where the mouse is.
    POINT c = win32::test::Center(over);
    POINT client = c;
    ScreenToClient(over, &client);
    SetCursorPos(c.x, c.y);
    MSG m{over, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), 0, c};
    SendMessage(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  // Describes the button as a tool. With TTF_IDISHWND the id is the window handle itself. The text
  // pointer is the caller's: a literal when setting a text, a writable buffer when asking for one.
  TOOLINFO Tool(LPSTR text, UINT flags = TTF_IDISHWND) {
    TOOLINFO ti{sizeof(TOOLINFO), flags, parent_, reinterpret_cast<UINT_PTR>(target_), {}, nullptr, text, 0, nullptr};
    return ti;
  }
  HWND tip_ = nullptr, target_ = nullptr;
};

TEST_F(TooltipTest, ToolTextsShowAfterTheDelayAndHideOnClick) {
  TOOLINFO ti = Tool(const_cast<LPSTR>("Start recording"));
  ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
  char buf[80] = {};
  TOOLINFO q = Tool(buf);
  SendMessage(tip_, TTM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(&q));
  EXPECT_STREQ(buf, "Start recording");
  Hover(target_);
  // 100 ms is too early for the tip; another 500 in steps of 50 takes the total to 600, past the
  // delay.
  AdvanceAndPump(100);
  EXPECT_EQ(win32::TooltipShownText(tip_), "");
  AdvanceAndPump(500, 50);
  EXPECT_EQ(win32::TooltipShownText(tip_), "Start recording");
  EXPECT_TRUE(IsWindowVisible(tip_));
  // Changing the text of a tip on show takes effect at once, without another hover.
  TOOLINFO up = Tool(const_cast<LPSTR>("Stop recording"));
  SendMessage(tip_, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&up));
  EXPECT_EQ(win32::TooltipShownText(tip_), "Stop recording");
  // This press is only relayed to the tip, not sent to the button, so the hiding comes from the
  // relay alone.
  MSG click{target_, WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, {}};
  SendMessage(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(win32::TooltipShownText(tip_), "");
  AdvanceAndPump(1000, 100);
  EXPECT_EQ(win32::TooltipShownText(tip_), "");  // not again until the mouse leaves the tool
  SendMessage(tip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(TooltipTest, CallbackTextsAreAskedForAndInactiveTipsStayHidden) {
  TOOLINFO ti = Tool(LPSTR_TEXTCALLBACK);
  SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  answers_.clear();
  HWND asked = nullptr;
  // The parent answers TTN_NEEDTEXT through its own handler.
  wtest::Handlers()[parent_] = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    // Other messages are passed on with nullopt. Other notifications are answered with 0.
    if (m != WM_NOTIFY) return std::nullopt;
    auto* di = reinterpret_cast<NMTTDISPINFO*>(l);
    if (di->hdr.code != TTN_NEEDTEXT) return LRESULT{0};
    // With TTF_IDISHWND idFrom holds the tool's window handle, so the test can check which tool
    // was asked about.
    asked = reinterpret_cast<HWND>(di->hdr.idFrom);
    std::snprintf(di->szText, sizeof di->szText, "%s", "Channel 5");
    return LRESULT{0};
  };
  SendMessage(tip_, TTM_ACTIVATE, FALSE, 0);
  Hover(target_);
  AdvanceAndPump(1000, 100);
  EXPECT_EQ(win32::TooltipShownText(tip_), "");
  SendMessage(tip_, TTM_ACTIVATE, TRUE, 0);
  // Leaving for the parent first makes the next hover a new arrival on the tool, after the one
  // that an inactive tip ignored.
  Hover(parent_);
  Hover(target_);
  AdvanceAndPump(1000, 100);
  EXPECT_EQ(win32::TooltipShownText(tip_), "Channel 5");
  EXPECT_EQ(asked, target_);
  AdvanceAndPump(6000, 500);
  EXPECT_EQ(win32::TooltipShownText(tip_), "");  // popped after the auto-pop delay
}

TEST_F(TooltipTest, SubclassedToolsSeeTheMouseThemselves) {
  TOOLINFO ti = Tool(const_cast<LPSTR>("Mute"), TTF_IDISHWND | TTF_SUBCLASS);
  SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  POINT c = win32::test::Center(target_);
  // No TTM_RELAYEVENT is sent here: with TTF_SUBCLASS the tip has to notice this injected move by
  // itself.
  win32::InjectMouseMove(c.x, c.y);
  AdvanceAndPump(600, 50);
  EXPECT_EQ(win32::TooltipShownText(tip_), "Mute");
  win32::test::Click(target_);  // the button still works beneath
  Pump();
  EXPECT_EQ(win32::TooltipShownText(tip_), "");
  EXPECT_EQ(Commands(7), std::vector<int>{BN_CLICKED});
}

TEST_F(CommonTest, DateTimePickerValueTextAndChange) {
  HWND date = Make(DATETIMEPICK_CLASS, "", DTS_SHORTDATEFORMAT, {10, 10, 110, 30}, 3);
  HWND time = Make(DATETIMEPICK_CLASS, "", DTS_TIMEFORMAT | DTS_UPDOWN, {10, 40, 110, 60}, 4);
  // The fields are year, month, weekday, day and then the time: 19 December 2026, 18:05:09. The
  // weekday is passed as 0 on purpose, since the picker must work it out and return 6.
  SYSTEMTIME st{2026, 12, 0, 19, 18, 5, 9, 0};
  EXPECT_TRUE(SendMessage(date, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
  EXPECT_TRUE(SendMessage(time, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
  EXPECT_EQ(win32::test::Text(date), "12/19/2026");
  EXPECT_EQ(win32::test::Text(time), "6:05:09 PM");
  SYSTEMTIME out{};
  EXPECT_EQ(SendMessage(date, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&out)), GDT_VALID);
  EXPECT_EQ(out.wDayOfWeek, 6);  // a Saturday
  // Setting a value by message must not notify the parent; SetDateTime below, which stands for the
  // user, must do so exactly once.
  EXPECT_TRUE(Notices(DTN_DATETIMECHANGE).empty());
  SendMessage(date, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>("dd'.'MM'.'yyyy"));
  EXPECT_EQ(win32::test::Text(date), "19.12.2026");
  // 30 February does not exist, so the whole value is refused.
  SYSTEMTIME bad{2026, 2, 0, 30, 0, 0, 0, 0};
  EXPECT_FALSE(SendMessage(date, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
  EXPECT_FALSE(SendMessage(date, DTM_SETSYSTEMTIME, GDT_NONE, 0));  // only with DTS_SHOWNONE
  SYSTEMTIME user{2027, 1, 0, 2, 20, 15, 0, 0};
  win32::test::SetDateTime(date, user);
  auto changes = Notices(DTN_DATETIMECHANGE);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].id, 3u);
  SendMessage(date, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&out));
  EXPECT_EQ(out.wYear, 2027);
  EXPECT_EQ(out.wDay, 2);
}

TEST_F(CommonTest, ImageListsCountTheImagesOfTheirBitmaps) {
  win32::ControlDrawHooks hooks;
  // Gives each bitmap the same size, whatever its handle. At 16 pixels per image the strip is cut
  // into 64 / 16 = 4.
  hooks.imageSize = [](HANDLE, UINT, SIZE* s) {
    *s = SIZE{64, 16};  // a strip of four 16x16 images
    return true;
  };
  win32::SetControlDrawHooks(hooks);
  HIMAGELIST l = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
  ASSERT_TRUE(l);
  auto strip = reinterpret_cast<HBITMAP>(0x7000);
  // Adding returns the index of the first new image: 0 for the first strip and 4 for the second,
  // making 8 in all.
  EXPECT_EQ(ImageList_AddMasked(l, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_Add(l, strip, nullptr), 4);
  EXPECT_EQ(ImageList_GetImageCount(l), 8);
  EXPECT_TRUE(ImageList_Remove(l, 0));
  std::vector<win32::ImageListEntry> e;
  ASSERT_TRUE(win32::ImageListEntries(l, &e));
  ASSERT_EQ(e.size(), 7u);
  // After image 0 is removed the entries move down, and the first one left is slice 1 of the first
  // strip, still with its mask colour.
  EXPECT_EQ(e[0].slice, 1);
  EXPECT_EQ(e[0].maskColour, RGB(255, 0, 255));
  EXPECT_EQ(e[0].source, strip);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(l, &cx, &cy));
  EXPECT_EQ(cx, 16);
  // An index of -1 removes all the images but keeps the list itself.
  EXPECT_TRUE(ImageList_Remove(l, -1));
  EXPECT_EQ(ImageList_GetImageCount(l), 0);
  EXPECT_TRUE(ImageList_Destroy(l));
  // A destroyed handle must be recognised and refused, here and in the Add that follows.
  EXPECT_FALSE(ImageList_Destroy(l));
  EXPECT_EQ(ImageList_Add(l, strip, nullptr), -1);
  EXPECT_FALSE(ImageList_Create(0, 16, ILC_COLOR32, 1, 1));
  // Puts back empty hooks so that the made-up bitmap size does not outlast this test.
  win32::SetControlDrawHooks({});
}

}  // namespace
