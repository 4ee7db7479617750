// The frame's on-screen messages: which window shows what, the "OSD" setting,
// the status line's clear on the virtual clock and the volume bar text.
#include <gtest/gtest.h>

#include "audio_frame.h"

namespace {

using apptest::AudioFrameTest;
using Osd = CMainFrame;

// The second text comes at 2.0 seconds. At 4.9 it is still there, though the first text's three
// seconds are long over; at 5.1 it has been cleared, along with the busy flag and the timer id.
TEST_F(AudioFrameTest, StatusLineClearsThreeSecondsAfterItsLastText) {
  frame_.m_nOsd = 0;  // the status line shows regardless
  frame_.m_bOsdBusy = TRUE;
  frame_.ShowStatusText("Tuning failed");
  EXPECT_STREQ(Shown(Osd::kOsdStatus), "Tuning failed");
  mfc::test::AdvanceAndPump(2000, 100);
  frame_.ShowStatusText("Channel busy");  // restarts the clear
  mfc::test::AdvanceAndPump(2900, 100);
  // Both uses of Osd are meant: before "::" the compiler looks only for types and namespaces and
  // finds the alias for CMainFrame, while the call finds the fixture's method.
  EXPECT_STREQ(Osd(Osd::kOsdStatus).GetText(), "Channel busy");
  EXPECT_TRUE(frame_.m_bOsdBusy);
  mfc::test::AdvanceAndPump(200, 100);
  EXPECT_STREQ(Osd(Osd::kOsdStatus).GetText(), "");
  EXPECT_FALSE(frame_.m_bOsdBusy);
  EXPECT_EQ(frame_.m_uTimerOsdClear, 0u);
}

TEST_F(AudioFrameTest, OsdSettingOffShowsOnlyTheStatusAndSignalTexts) {
  const struct {
    const char* what;
    int role;
    // The lambdas capture nothing, so they convert to this plain function pointer; one that
    // captured would not compile here.
    void (*show)(CMainFrame&);
    const char* text;
    bool withOsdOff;
  } cases[] = {
      {"command label", Osd::kOsdMessage, [](CMainFrame& f) { f.SendCommandOsd(32892); }, "Mute", false},
      {"message", Osd::kOsdMessage, [](CMainFrame& f) { f.ShowOsdMessage("RR", 0); }, "RR", false},
      {"programme information", Osd::kOsdProgramInfo,
       [](CMainFrame& f) { f.ShowOsdMessage("Line 1\nLine 2", 1); }, "Line 1\nLine 2", false},
      {"volume bar", Osd::kOsdVolumeBar, [](CMainFrame& f) { f.ShowVolumeOsd("Volume  3", 0); }, "Volume  3", false},
      {"status line", Osd::kOsdStatus, [](CMainFrame& f) { f.ShowStatusText("Busy"); }, "Busy", true},
      {"no signal", Osd::kOsdSignal, [](CMainFrame& f) { f.ShowSignalMessage(TRUE, 1); }, "No signal", true},
      {"weak signal", Osd::kOsdSignal, [](CMainFrame& f) { f.ShowSignalMessage(TRUE, 2); }, "Weak signal", true},
  };
  for (int osd : {1, 0}) {
    for (const auto& c : cases) {
      CMainFrame& f = frame_;
      // Without this the texts from the pass with OSD on would remain, failing rows that expect an
      // empty text and letting the status and signal rows pass on old text.
      for (CSkOSD& w : f.m_osd) w.ShowTextLines("", 0);  // forget the last text
      f.m_nOsd = osd;
      c.show(f);
      const bool shown = osd || c.withOsdOff;
      EXPECT_STREQ(Osd(c.role).GetText(), shown ? c.text : "") << c.what << " with OSD " << osd;
    }
  }
}

// The CSkOSD object stays the same while its window is replaced, so the first handle is saved to
// see that the old window is gone.
TEST_F(AudioFrameTest, MessageLineIsMadeAnewOverTheFrameForEachMessage) {
  frame_.ShowOsdMessage("first", 0);
  const CSkOSD& line = Osd(Osd::kOsdMessage);
  ASSERT_NE(line.GetSafeHwnd(), nullptr);
  const HWND first = line.GetSafeHwnd();
  EXPECT_EQ(::GetParent(first), frame_.m_hWnd);
  EXPECT_STREQ(Shown(Osd::kOsdMessage), "first");
  frame_.ShowOsdMessage("second", 0);
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_STREQ(Shown(Osd::kOsdMessage), "second");

  frame_.ShowWindow(SW_MINIMIZE);  // minimised: the line of its own
  frame_.ShowOsdMessage("third", 0);
  EXPECT_STREQ(Osd(Osd::kOsdMinimizedMessage).GetText(), "third");
  // The normal line keeps its earlier text, which shows that the message went to the minimised
  // line alone.
  EXPECT_STREQ(Osd(Osd::kOsdMessage).GetText(), "second");
}

TEST_F(AudioFrameTest, ProgrammeInformationTakesItsTimeFromTheSetting) {
  frame_.m_nShowProgramInfoTime = 8;
  frame_.ShowOsdMessage("a\nb\nc", 1);
  // The setting is in seconds and the window's time in milliseconds, so 8 becomes 8000. The block
  // has seven lines even though the text fills three.
  EXPECT_EQ(Osd(Osd::kOsdProgramInfo).GetDisplayTime(), 8000);
  EXPECT_EQ(Osd(Osd::kOsdProgramInfo).GetLineCount(), 7);
  EXPECT_STREQ(Osd(Osd::kOsdProgramInfo).GetText(), "a\nb\nc");
  frame_.m_nShowProgramInfoTime = 0;  // 0: the block is not shown
  frame_.ShowOsdMessage("x", 1);
  // The earlier text is still there because a time of 0 leaves the window untouched.
  EXPECT_STREQ(Osd(Osd::kOsdProgramInfo).GetText(), "a\nb\nc");
}

TEST_F(AudioFrameTest, SignalMessageIsHeldUntilHidden) {
  CSkOSD& signal = frame_.m_osd[Osd::kOsdSignal];
  frame_.ShowSignalMessage(TRUE, 1);
  mfc::test::AdvanceAndPump(10000, 500);
  EXPECT_STREQ(Shown(Osd::kOsdSignal), "No signal");
  frame_.ShowSignalMessage(FALSE, 1);
  EXPECT_FALSE(signal.IsWindowVisible());
}

// By MFC custom a command's string holds its prompt, a line feed and the tooltip; only the prompt
// is shown.
TEST_F(AudioFrameTest, CommandLabelIsTheTextBeforeTheLineFeed) {
  frame_.SendCommandOsd(32881);
  EXPECT_STREQ(Shown(Osd::kOsdMessage), "Left Speaker ON");
}

// Marks and dots together make 25 places, followed by a closing bar: level 10 gives ten marks and
// fifteen dots. Level 30 is cut to 25 in the number as well as in the bar. No frame is needed,
// since the text is made by a static method.
TEST(AudioVolumeBarTest, BarHoldsTwentyFiveMarksAfterTheLevel) {
  const struct {
    int level;
    const char* text;
  } cases[] = {
      {10, "Volume  10||||||||||...............|"},
      {0, "Volume  0.........................|"},
      {25, "Volume  25|||||||||||||||||||||||||" "|"},
      {30, "Volume  25|||||||||||||||||||||||||" "|"},
  };
  for (const auto& c : cases) EXPECT_STREQ(CMainFrame::VolumeBarText(c.level), c.text) << c.level;
}

}  // namespace
