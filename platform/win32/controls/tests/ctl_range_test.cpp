#include <gtest/gtest.h>

#include "ctl_fixture.h"

namespace {

using RangeTest = ctest::CtlTest;
using win32::test::Pump;

TEST_F(RangeTest, ProgressSixteenAndThirtyTwoBitRanges) {
  HWND p = Make(PROGRESS_CLASS, "", 0, {10, 10, 210, 30}, 1);
  PBRANGE r{};
  EXPECT_EQ(SendMessage(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), 0);
  EXPECT_EQ(r.iHigh, 100);
  // The 16-bit form takes unsigned halves: 40000 is a maximum, not a negative number.
  EXPECT_EQ(SendMessage(p, PBM_SETRANGE, 0, MAKELPARAM(0, 40000)), MAKELONG(0, 100));
  EXPECT_EQ(SendMessage(p, PBM_GETRANGE, FALSE, 0), 40000);
  SendMessage(p, PBM_SETRANGE32, 0, 100000);
  EXPECT_EQ(SendMessage(p, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&r)), 100000);
  EXPECT_EQ(r.iLow, 0);
  SendMessage(p, PBM_SETPOS, 70000, 0);
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 70000);
  // Setting the 16-bit range answers the old one cut to 16 bits, and clamps the position.
  EXPECT_EQ(SendMessage(p, PBM_SETRANGE, 0, MAKELPARAM(10, 50)), MAKELONG(0, static_cast<WORD>(100000)));
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 50);
  EXPECT_EQ(SendMessage(p, PBM_SETPOS, 5, 0), 50);
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 10);
}

TEST_F(RangeTest, ProgressStepsWrapAndColoursAreKept) {
  HWND p = Make(PROGRESS_CLASS, "", PBS_SMOOTH, {10, 10, 210, 30}, 1);
  EXPECT_EQ(SendMessage(p, PBM_SETSTEP, 30, 0), 10);
  int seen[5];
  for (int& s : seen) {
    SendMessage(p, PBM_STEPIT, 0, 0);
    s = static_cast<int>(SendMessage(p, PBM_GETPOS, 0, 0));
  }
  EXPECT_EQ(std::vector<int>(seen, seen + 5), (std::vector<int>{30, 60, 90, 20, 50}));
  EXPECT_EQ(SendMessage(p, PBM_DELTAPOS, 500, 0), 50);
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 100);
  EXPECT_EQ(win32::ProgressBarColour(p), static_cast<COLORREF>(CLR_DEFAULT));
  EXPECT_EQ(SendMessage(p, PBM_SETBARCOLOR, 0, RGB(0, 128, 0)), static_cast<LRESULT>(CLR_DEFAULT));
  EXPECT_EQ(win32::ProgressBarColour(p), RGB(0, 128, 0));
}

TEST_F(RangeTest, SliderDragReportsTrackThenPosition) {
  HWND t = Make(TRACKBAR_CLASS, "", TBS_AUTOTICKS, {10, 10, 226, 40}, 9);
  SendMessage(t, TBM_SETRANGE, FALSE, MAKELPARAM(0, 20));
  SendMessage(t, TBM_SETTICFREQ, 5, 0);
  EXPECT_EQ(SendMessage(t, TBM_GETNUMTICS, 0, 0), 5);
  SendMessage(t, TBM_SETPOS, TRUE, 50);  // clamped
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 20);
  SendMessage(t, TBM_SETPOS, TRUE, 4);
  EXPECT_TRUE(wtest::Entries(WM_HSCROLL).empty());  // setting is silent
  win32::test::DragSlider(t, 15);
  Pump();
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 15);
  std::vector<int> codes;
  int lastTrack = -1;
  for (auto& e : wtest::Entries(WM_HSCROLL)) {
    EXPECT_EQ(reinterpret_cast<HWND>(e.lParam), t);
    codes.push_back(LOWORD(e.wParam));
    if (LOWORD(e.wParam) == TB_THUMBTRACK) lastTrack = HIWORD(e.wParam);
  }
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front(), TB_THUMBTRACK);
  EXPECT_EQ(lastTrack, 15);
  EXPECT_EQ(codes[codes.size() - 2], TB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), TB_ENDTRACK);
}

TEST_F(RangeTest, SliderPagesAndKeys) {
  HWND t = Make(TRACKBAR_CLASS, "", TBS_VERT, {10, 10, 40, 226}, 9);
  SendMessage(t, TBM_SETRANGEMAX, FALSE, 100);
  EXPECT_EQ(SendMessage(t, TBM_SETPAGESIZE, 0, 25), 20);
  SendMessage(t, TBM_SETPOS, TRUE, 50);
  RECT thumb;
  SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  POINT below{(thumb.left + thumb.right) / 2, thumb.bottom + 30};
  ClientToScreen(t, &below);
  win32::test::ClickAt(below);
  Pump();
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 75);
  SetFocus(t);
  win32::test::Key(VK_UP);
  win32::test::Key(VK_HOME);
  Pump();
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 0);
  std::vector<int> codes;
  for (auto& e : wtest::Entries(WM_VSCROLL)) codes.push_back(LOWORD(e.wParam));
  EXPECT_EQ(codes, (std::vector<int>{TB_PAGEDOWN, TB_ENDTRACK, TB_LINEUP, TB_ENDTRACK, TB_TOP, TB_ENDTRACK}));
}

TEST_F(RangeTest, ScrollInfoForControlsAndWindowBars) {
  HWND bar = Make(WC_SCROLLBAR, "", SBS_HORZ, {10, 10, 210, 27}, 3);
  HWND plain = wtest::Make(WS_CHILD | WS_VISIBLE, parent_, {10, 50, 210, 250});
  for (auto [h, which] : {std::pair{bar, SB_CTL}, std::pair{plain, SB_VERT}}) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    EXPECT_EQ(SetScrollInfo(h, which, &si, TRUE), 90);  // the last page starts at 90
    EXPECT_EQ(SetScrollPos(h, which, 20, TRUE), 90);
    EXPECT_EQ(GetScrollPos(h, which), 20);
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(h, which, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 99);
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_TRUE(GetScrollInfo(h, which, &out));
    EXPECT_EQ(out.nPage, 10u);
  }
  // The thumb of 20 in 0..90, on two bars 200 pixels long: a control and a window's own.
  SCROLLBARINFO control{sizeof control, {}, 0, 0, 0, 0, {}}, own = control;
  ASSERT_TRUE(GetScrollBarInfo(bar, OBJID_CLIENT, &control));
  ASSERT_TRUE(GetScrollBarInfo(plain, OBJID_VSCROLL, &own));
  EXPECT_GT(own.xyThumbTop, own.dxyLineButton);
  EXPECT_LT(own.xyThumbBottom, 100);
  EXPECT_EQ(own.xyThumbTop, control.xyThumbTop);
  EXPECT_EQ(own.xyThumbBottom, control.xyThumbBottom);
  RECT client;
  GetClientRect(plain, &client);
  POINT corner{client.right, client.bottom};
  ClientToScreen(plain, &corner);
  EXPECT_EQ(own.rcScrollBar.left, corner.x) << "beside the client";
  EXPECT_EQ(own.rcScrollBar.bottom, corner.y);
  EXPECT_EQ(own.rgstate[0], 0u);
  ASSERT_TRUE(GetScrollBarInfo(plain, OBJID_HSCROLL, &own));
  EXPECT_EQ(own.rgstate[0], DWORD{STATE_SYSTEM_INVISIBLE});
  // A window's bar shows while its range is larger than its page.
  EXPECT_TRUE(GetWindowLongPtr(plain, GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO fits{sizeof fits, SIF_RANGE | SIF_PAGE, 0, 9, 20, 0, 0};
  SetScrollInfo(plain, SB_VERT, &fits, TRUE);
  EXPECT_FALSE(GetWindowLongPtr(plain, GWL_STYLE) & WS_VSCROLL);
  EXPECT_TRUE(InitializeFlatSB(plain));
  EXPECT_TRUE(FlatSB_SetScrollProp(plain, WSB_PROP_VSTYLE, FSB_FLAT_MODE, TRUE));
  int mode = 0;
  EXPECT_TRUE(FlatSB_GetScrollProp(plain, WSB_PROP_VSTYLE, &mode));
  EXPECT_EQ(mode, FSB_FLAT_MODE);
  EXPECT_TRUE(win32::IsFlatSB(plain));
  FlatSB_SetScrollPos(plain, SB_VERT, 0, TRUE);
  EXPECT_EQ(GetScrollPos(plain, SB_VERT), 0);
}

TEST_F(RangeTest, ScrollBarClicksReportToTheParent) {
  HWND bar = Make(WC_SCROLLBAR, "", SBS_VERT, {10, 10, 27, 210}, 3);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
  POINT top{8, 4}, bottom{8, 195};
  ClientToScreen(bar, &top);
  ClientToScreen(bar, &bottom);
  win32::test::ClickAt(top);
  win32::test::ClickAt(bottom);
  Pump();
  std::vector<int> codes;
  for (auto& e : wtest::Entries(WM_VSCROLL)) codes.push_back(LOWORD(e.wParam));
  EXPECT_EQ(codes, (std::vector<int>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);  // the parent moves it
}

TEST_F(RangeTest, UpDownStepsItsBuddy) {
  HWND buddy = Make(WC_EDIT, "", 0, {10, 10, 60, 30}, 4);
  HWND ud = Make(UPDOWN_CLASS, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT, {60, 10, 76, 30}, 5);
  SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  SendMessage(ud, UDM_SETRANGE32, 0, 3);
  SendMessage(ud, UDM_SETPOS32, 0, 2);
  EXPECT_EQ(win32::test::Text(buddy), "2");
  POINT up{8, 2};
  ClientToScreen(ud, &up);
  for (int i = 0; i < 3; ++i) win32::test::ClickAt(up);
  Pump();
  EXPECT_EQ(win32::test::Text(buddy), "3");
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 3);
  SetWindowText(buddy, "1");
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 1);
}

}  // namespace
