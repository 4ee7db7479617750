/*
 * Drives the control panel through its setters and window messages and reads the result back from
 * what its elements show, from the window's region, or from the calls and commands the frame
 * recorded. Most tests open the panel on a ready test skin with OpenPanel(), while the two table
 * tests write a small skin of their own or use no group at all. Panel and frame share state: a
 * test sets frame members such as m_nVolume, m_bDiscRecording or the speaker modes first, and the
 * panel reads them when it opens or is told to update.
 */
#include "panels/ControlPanel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "ControlPanelSkin.h"
#include "app/AppGlobals.h"
#include "skin/SkinButton.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"
#include "win32/ui_test.h"

namespace {

using paneltest::ControlPanelTest;
using paneltest::PanelTest;

// A "Player" group with a few of the table's elements (names in other cases than
// the table's) and an object the table does not know.
const char kSmallSkin[] = R"([GROUP]
GROUP_NUM=1
[GROUP_0]
GROUP_NAME=Player
GROUP_SIZE=1
BTN_SIZE=3
INFO_SIZE=1
[GROUP_0_BASE]
BASE_0=Player_Base_Normal
[GROUP_0_BTN]
BTN_0=play[0,0,10,10]
BTN_1=EXIT[10,0,20,10]
BTN_2=Unknown[20,0,30,10]
[GROUP_0_INFO]
INFO_0=display_channel_name[0,10,30,20]
)";

// A suite of its own over PanelTest, where a test brings its own skin text or does without one.
class ControlPanelTableTest : public PanelTest {};

TEST_F(ControlPanelTableTest, BindingGivesTheNamedObjectsTheirCommandAndMaskAndLeavesOthers) {
  WriteSkin(kSmallSkin);
  WriteBmp("Player_Base_Normal.bmp", {"KKK", "WWW"}, 10, 10);
  ASSERT_TRUE(LoadSkin());
  CControlPanel* panel = Open<CControlPanel>("Player");
  ASSERT_TRUE(panel);
  CSkinGroup* g = panel->GetSkinGroup();
  struct Case {
    const char* name;
    int commandId, mask;
  } cases[] = {{"Play", 32771, 1}, {"Exit", 57665, 0}, {"Display_Channel_Name", 32800, 0}, {"Unknown", 0, 0}};
  // The lookup uses the table's spelling while the skin says "play" and "EXIT", so matching has to
  // ignore case. "Unknown" is in the skin but not in the table, and must keep command 0 and mask
  // 0.
  for (const Case& c : cases) {
    CSkinObject* o = g->FindObjectByName(c.name);
    ASSERT_TRUE(o) << c.name;
    EXPECT_EQ(o->GetCommandId(), c.commandId) << c.name;
    EXPECT_EQ(o->GetEnableMask(), c.mask) << c.name;
  }
  EXPECT_EQ(g->FindObjectByName("Display_Channel_Name")->GetLabel(), " ");
}

TEST_F(ControlPanelTableTest, WithoutAGroupNothingIsBoundOrShown) {
  // Built with a null group and never created, so each call below has to stop before it touches a
  // window or an element.
  CControlPanel panel(frame_, nullptr);
  EXPECT_FALSE(panel.BindElementTable());
  panel.SetChannelNumber(7);  // no window, no group: nothing happens, nothing fails
  panel.SetOperateState(1);
  panel.UpdateButtonStates();
  panel.ToggleExtendedShape();
  // From mode 0 a working toggle would set mode 1, so a 0 here shows that the call ended before it
  // wrote to the frame.
  EXPECT_EQ(frame_->GetPanelMode(), 0);
}

TEST_F(ControlPanelTest, ChannelNumberShowsFourDigitsAndKeepsADigitTheSkinLacks) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  const char* elements[4] = {"Display_Channel_1000", "Display_Channel_100", "Display_Channel_10",
                             "Display_Channel_0"};
  struct Case {
    int number;
    const char* digits;  // the skin has no bitmap of 3: '-' keeps the picture the digit had
  } cases[] = {{9999, "9999"}, {12345, "12-4"}, {7, "0007"}, {100000, "1000"}, {1030, "10-0"}};
  // Numbers of more than four digits are cut to their first four: 12345 shows 1, 2, 3, 4 and
  // 100000 shows 1000. Shorter ones are padded in front with zeros, so 7 shows 0007.
  for (const Case& c : cases) {
    HBITMAP before[4];
    // The cases run on one panel, so the pictures are taken afresh before each call. For 12345 the
    // tens place has no 3 to show and keeps the 9 left by 9999; for 1030 it keeps the 0 left by
    // 100000.
    for (int i = 0; i < 4; ++i) before[i] = Shown(panel, elements[i]);
    panel->SetChannelNumber(c.number);
    for (int i = 0; i < 4; ++i) {
      HBITMAP want = c.digits[i] == '-' ? before[i] : Named(panel, std::string("LCD_NO_") + c.digits[i]);
      EXPECT_EQ(Shown(panel, elements[i]), want) << c.number << " digit " << i;
    }
  }
}

TEST_F(ControlPanelTest, ClocksShowTensAndUnitsAndTheTimeShiftClockBlanksAtZero) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  const char* clock[6] = {"Display_Hour_10",   "Display_Hour_0",   "Display_Minute_10",
                          "Display_Minute_0",  "Display_Second_10", "Display_Second_0"};
  const char* shift[6] = {"Display_HourTS_10",  "Display_HourTS_0",  "Display_MinuteTS_10",
                          "Display_MinuteTS_0", "Display_SecondTS_10", "Display_SecondTS_0"};
  // Compares six elements with six letters, one for each place from the tens of hours to the units
  // of seconds. 'N' stands for the blank picture LCD_NO_NULL, other letters for the digit itself.
  auto expect = [&](const char* const* elements, const char* names, const char* what) {
    for (int i = 0; i < 6; ++i) {
      std::string name = names[i] == 'N' ? "LCD_NO_NULL" : std::string("LCD_NO_") + names[i];
      EXPECT_EQ(Shown(panel, elements[i]), Named(panel, name)) << what << " digit " << i;
    }
  };
  panel->SetClockTime(21, 5, 49);
  expect(clock, "210549", "clock");
  panel->SetTimeShiftTime(0, 0, 0);
  expect(shift, "NNNNNN", "time shift 0:00:00");
  // One second is enough to end the blanking, and then all six places show digits, leading zeros
  // included. Only a time with hours, minutes and seconds all zero is blank.
  panel->SetTimeShiftTime(0, 0, 1);
  expect(shift, "000001", "time shift 0:00:01");
  panel->SetTimeShiftTime(1, 42, 0);
  expect(shift, "014200", "time shift 1:42:00");
  expect(clock, "210549", "the clock is left alone");
}

TEST_F(ControlPanelTest, OperatingStatePictureByDeviceState) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  struct Case {
    int state;
    BOOL discRecording;
    const char* bitmap;  // null: no picture
  } cases[] = {
      {1, FALSE, "Display_Operate_State_Play"},  {5, FALSE, "Display_Operate_State_Play"},
      {2, FALSE, "Display_Operate_State_Stop"},  {3, FALSE, "Display_Operate_State_Pause"},
      {6, FALSE, "Display_Operate_State_Pause"}, {4, FALSE, "Display_Operate_State_Record"},
      {4, TRUE, "Display_Operate_State_Burn"},   {7, FALSE, "Display_Operate_State_Play_Shift"},
      {8, FALSE, "Display_Operate_State_FF"},    {10, FALSE, "Display_Operate_State_FF"},
      {9, FALSE, "Display_Operate_State_FB"},    {11, FALSE, "Display_Operate_State_FB"},
      {0, FALSE, nullptr},                       {12, FALSE, nullptr},
  };
  for (const Case& c : cases) {
    // Without this, states 0 and 12 would pass on an element that never had a picture; they have
    // to remove the one shown for state 2.
    panel->SetOperateState(2);  // a picture to replace
    // Set before the state, because the flag decides the picture for state 4: Burn while a disc is
    // recorded, Record otherwise.
    frame_->m_bDiscRecording = c.discRecording;
    panel->SetOperateState(c.state);
    EXPECT_EQ(Shown(panel, "Display_Operate_State"), c.bitmap ? Named(panel, c.bitmap) : nullptr) << c.state;
  }
}

TEST_F(ControlPanelTest, SignalBarsByLevelAndTooltipsWithTheValues) {
  // Both texts are in place before the panel opens. They become the words in front of the values
  // in the tooltips, as in "Signal: 4%".
  home_.Write("Language/Test.txt", "String184=Signal\nString185=Quality\n");
  g_strLanguageFile = "C:\\Language\\Test.txt";
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  struct Case {
    int reception, quality;
    int receptionBar, qualityBar;
  } cases[] = {{0, 100, 0, 20}, {4, 5, 1, 2}, {-3, 99, 0, 20}, {9, 1, 2, 1}};
  // The expected bars for levels above 0 follow level / 5 + 1, held at 20: 4 gives 1, 5 and 9 give
  // 2, 99 gives 20, and 100 would give 21 but stays at 20. Zero and negative levels give bar 0.
  for (const Case& c : cases) {
    panel->SetSignalLevels(c.reception, c.quality);
    EXPECT_EQ(Shown(panel, "Reception"), Named(panel, "Reception_Bitmap_" + std::to_string(c.receptionBar)))
        << c.reception;
    EXPECT_EQ(Shown(panel, "Quality"), Named(panel, "Quality_Bitmap_" + std::to_string(c.qualityBar))) << c.quality;
  }
  panel->SetSignalLevels(4, 5);
  CString tip;
  // The tooltip belongs to the window of DspReception, not to Reception, the element that shows
  // the bar. The same split holds for DspQuality and Quality.
  panel->GetToolTip()->GetText(tip, Element(panel, "DspReception")->GetWindow());
  EXPECT_STREQ(tip, "Signal: 4%");
  panel->GetToolTip()->GetText(tip, Element(panel, "DspQuality")->GetWindow());
  EXPECT_STREQ(tip, "Quality: 5%");
  // The file name is a global that outlives this test, so it is reset for the tests that run after
  // it.
  g_strLanguageFile.Empty();
}

TEST_F(ControlPanelTest, ChannelNameIsTheCaptionOfItsButton) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->SetChannelName("Kanal Eins"), 0);
  EXPECT_STREQ(Element(panel, "Display_Channel_Name")->GetButtonWindow()->GetCaption(), "Kanal Eins");
}

TEST_F(ControlPanelTest, SlidersStartAtTheFrameVolumeAndShowThePlaybackSpan) {
  // Has to precede OpenPanel(): the slider takes its starting position from the frame while the
  // panel opens.
  frame_->m_nVolume = 12;
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  CSLDWND* volume = Element(panel, "Volume")->GetSliderWindow();
  CSLDWND* playback = Element(panel, "PlaybackTime")->GetSliderWindow();
  ASSERT_TRUE(volume && playback);
  int lo = -1, hi = -1;
  volume->GetRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 25);
  EXPECT_EQ(volume->GetPos(), 12);
  panel->GetPlaybackRange(&lo, &hi);
  // Until a position is set the playback range ends at 0, which is also the state ResetSliders()
  // brings back below.
  EXPECT_EQ(hi, 0);

  // The arguments are the end of the range, the limit within it and the current position, as the
  // three checks on 600, 400 and 250 show.
  panel->SetPlaybackPosition(600, 400, 250);
  panel->GetPlaybackRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 600);
  EXPECT_EQ(playback->GetLimit(), 400);
  EXPECT_EQ(playback->GetPos(), 250);
  EXPECT_EQ(playback->GetMode(), 1);
  panel->ResetSliders();  // after a channel change
  panel->GetPlaybackRange(&lo, &hi);
  EXPECT_EQ(hi, 0);
}

TEST_F(ControlPanelTest, VolumeFollowsEveryPositionAndTheSeekWaitsForTheRelease) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  // Sends what a slider sends its panel: wParam identifies the slider by its window, the low word
  // of lParam is the position, and the high word is 1 once the thumb is released.
  auto slide = [&](const char* slider, int position, bool released) {
    WPARAM w = skin::ControlParam(Element(panel, slider)->GetSliderWindow());
    return panel->SendMessage(WM_SKINSLIDER_POS, w, MAKELPARAM(position, released ? 1 : 0));
  };
  EXPECT_EQ(slide("Volume", 7, false), 1);
  slide("Volume", 9, true);
  slide("PlaybackTime", 40, false);
  slide("PlaybackTime", 45, true);
  // Volume acts on both messages, with two frame calls each, while playback ignores position 40
  // during the drag and seeks just once, to 45 on release.
  EXPECT_EQ(frame_->calls, (std::vector<std::string>{"SetVolume 7 0", "SetVolumeLevel 7", "SetVolume 9 0",
                                                     "SetVolumeLevel 9", "SeekToPercent 45"}));
  EXPECT_EQ(frame_->GetVolume(), 9);
  frame_->calls.clear();
  // A wParam of 0 matches no slider. The message is still answered with 1, but even with the
  // release flag set nothing reaches the frame.
  EXPECT_EQ(panel->SendMessage(WM_SKINSLIDER_POS, 0, MAKELPARAM(3, 1)), 1);  // a slider that is gone
  EXPECT_TRUE(frame_->calls.empty());
}

TEST_F(ControlPanelTest, HeldFmStepButtonsStartAndStopTheFramesStepHold) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  struct Press {
    UINT message;
    int id;
  } presses[] = {{WM_SKINBUTTON_DOWN, 33148}, {WM_SKINBUTTON_UP, 33148}, {WM_SKINBUTTON_DOWN, 33146},
                 {WM_SKINBUTTON_UP, 33146},   {WM_SKINBUTTON_DOWN, 32771}, {WM_SKINBUTTON_UP, 33147}};
  // Six messages lead to four calls: 33148 holds with step 4 and 33146 with step 5, and releasing
  // either stops the hold. Pressing 32771 or releasing 33147 is answered with 0 too but starts and
  // stops nothing.
  for (const Press& p : presses) EXPECT_EQ(panel->SendMessage(p.message, 0, p.id), 0);
  EXPECT_EQ(frame_->calls,
            (std::vector<std::string>{"StartFmStepHold 4", "StopFmStepHold", "StartFmStepHold 5", "StopFmStepHold"}));
}

TEST_F(ControlPanelTest, ClickedButtonsSendTheirCommandsOnToTheFrame) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  for (const char* name : {"Power_Off", "Exit", "Play", "Extend_Pannel", "Mute"}) {
    CSkinObject* o = Element(panel, name);
    if (!o) continue;  // the test skin has no "Extend_Pannel"
    CWnd* button = o->GetWindow();
    ASSERT_TRUE(button) << name;
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Pumping after each click delivers a posted command before the next button is pressed, which
    // keeps the recorded order equal to the order of the names.
    mfc::test::Pump();
  }
  // Four commands for five names: Power_Off and Exit share 57665, and Extend_Pannel is skipped.
  EXPECT_EQ(frame_->commands, (std::vector<UINT>{57665, 57665, 32771, 32892}));
}

TEST_F(ControlPanelTest, ButtonsShowTheTooltipPartOfTheirCommandText) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  const struct {
    const char* element;
    const char* tip;
  } cases[] = {{"Play", "Play"}, {"Exit", "Exit"}, {"Left_Volume", "Left Speaker"}, {"LeftR_Volume", ""},
               {"Qua_Str", "Signal Source"}};
  for (const auto& c : cases) {
    // A new string for each case, so that "Left Speaker" from the case before cannot be mistaken
    // for the tip of LeftR_Volume, which has none.
    CString text;
    panel->GetToolTip()->GetText(text, Element(panel, c.element)->GetWindow());
    EXPECT_STREQ(text, c.tip) << c.element;
  }
}

TEST_F(ControlPanelTest, ExtendedShapeSwitchesBetweenTheTwoMasksAndBack) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  auto inRegion = [&](int x, int y) {
    CRgn rgn;
    // GetWindowRgn() copies into a region that already exists, so an empty one is made first. It
    // returns ERROR for a window without a region, which counts here as outside.
    rgn.CreateRectRgn(0, 0, 0, 0);
    return GetWindowRgn(panel->m_hWnd, rgn) != ERROR && rgn.PtInRegion(x, y);
  };
  EXPECT_TRUE(inRegion(150, 50));
  panel->ToggleExtendedShape();
  EXPECT_EQ(frame_->GetPanelMode(), 1);
  EXPECT_FALSE(inRegion(150, 50)) << "the second mask keeps the left half";
  EXPECT_TRUE(inRegion(50, 50));
  panel->ToggleExtendedShape();
  EXPECT_EQ(frame_->GetPanelMode(), 0);
  EXPECT_TRUE(inRegion(150, 50));
  // The toggle knows modes 0 and 1. With any other value it must leave both the mode and the
  // window's region alone.
  frame_->SetPanelMode(5);  // not a shape: nothing changes
  panel->ToggleExtendedShape();
  EXPECT_EQ(frame_->GetPanelMode(), 5);
  EXPECT_TRUE(inRegion(150, 50));
}

TEST_F(ControlPanelTest, SpeakerButtonsFollowTheFramesSpeakerModes) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  // IsWindowVisible() is true only if the parents are visible as well, so these checks need a
  // panel that is itself shown.
  auto visible = [&](const char* name) { return Element(panel, name)->GetWindow()->IsWindowVisible() != FALSE; };
  auto toggled = [&](const char* name) { return Element(panel, name)->GetToggle() != FALSE; };
  struct Case {
    int mode;
    BOOL on;
    bool firstVisible, secondVisible, firstToggled;
  } cases[] = {
      {2, TRUE, false, true, false},  // swapped: the second button stands in
      {2, FALSE, true, false, false},
      {1, TRUE, true, false, true},    // that side only: the first is toggled, nothing is shown or hidden
      {0, FALSE, true, false, false},  // normal: the first shown and untoggled; the second as it was
  };
  // The order of the cases matters, since each starts from the buttons the one before left. Mode 1
  // hides and shows nothing, so its visibility comes from the second case, and the last case has
  // to clear the toggle set by the third.
  for (const Case& c : cases) {
    frame_->m_nRightSpeakerMode = c.mode;
    panel->UpdateRightSpeakerButtons(c.on);
    EXPECT_EQ(visible("Right_Volume"), c.firstVisible) << c.mode << c.on;
    EXPECT_EQ(visible("RightL_Volume"), c.secondVisible) << c.mode << c.on;
    EXPECT_EQ(toggled("Right_Volume"), c.firstToggled) << c.mode << c.on;
  }
  frame_->m_nLeftSpeakerMode = 2;
  panel->UpdateLeftSpeakerButtons(TRUE);
  EXPECT_FALSE(visible("Left_Volume"));
  EXPECT_TRUE(visible("LeftR_Volume"));
  EXPECT_TRUE(visible("Right_Volume")) << "the other side is left alone";

  panel->SetSpeakerButtonsState(FALSE);  // muted
  EXPECT_FALSE(visible("Left_Volume") || visible("Right_Volume"));
  // Switching the sound back on shows and toggles the first button of both sides, although this
  // test left the left speaker mode at 2.
  panel->SetSpeakerButtonsState(TRUE);
  EXPECT_TRUE(visible("Left_Volume") && visible("Right_Volume"));
  EXPECT_TRUE(toggled("Left_Volume") && toggled("Right_Volume"));
}

}  // namespace
