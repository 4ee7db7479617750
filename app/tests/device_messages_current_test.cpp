// The current-device change on a frame with its windows and a real control
// panel: the title renumbered in PIP / POP, the records, panel texts, sound
// and slider of a device that becomes current, the video windows it moves,
// and device indices from a worker that lie outside the frame's five.
#include "DeviceMessagesFrame.h"

namespace {

using apptest::AsGraph;
using apptest::DeviceFrame;
using apptest::DeviceMessagesTest;
using apptest::Played;

// Both indices start at 1 and the message names 1, so the title is all that can change. The number
// shown is the index plus one, so device 1 gives "#2". In POP the old "#1" is cut before "#2" is
// added. A "#" at position 0 does not count as an old number, so "#5" stays and becomes "#5 #2".
TEST_F(DeviceMessagesTest, TheCurrentDeviceAgainOnlyRenumbersTheTitleInPipOrPop) {
  const struct {
    const char* what;
    BOOL pip, pop;
    const char* before;
    const char* after;
  } cases[] = {
      {"neither PIP nor POP", FALSE, FALSE, "Quorvane digital TV", "Quorvane digital TV"},
      {"PIP", TRUE, FALSE, "Quorvane digital TV", "Quorvane digital TV #2"},
      {"POP, the number replaced", FALSE, TRUE, "Quorvane digital TV #1", "Quorvane digital TV #2"},
      {"a mark only at the start", TRUE, FALSE, "#5", "#5 #2"},
  };
  // The list gives the starting states of devices 0 to 4: here 0 and 1 are live (1) and the other
  // three idle (2).
  DeviceFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame->m_bPipOn = c.pip;
    frame->m_bPopOn = c.pop;
    frame->m_nCurrentDevice = devices_.current = 1;
    frame->SetWindowText(c.before);
    devices_.calls.clear();
    EXPECT_EQ(frame->SendMessage(WM_CURRENT_DEVICE_CHANGED, 1, 0), 0);
    EXPECT_EQ(frame->Title(), c.after);
    EXPECT_TRUE(devices_.calls.empty());  // nothing else changes
  }
}

TEST_F(DeviceMessagesTest, AnotherDeviceBecomesCurrentWithItsRecordSoundAndPanelTexts) {
  const struct {
    const char* what;
    ProgramRecord record;
    // The digital and AV rows expect the plain name, "Nordlicht" and not "12 Nordlicht". Only the
    // FM row expects the display name, because its plain name "FM" would not tell one station from
    // another.
    const char* panelText;
    bool syncsSound, routesAvLine;
  } cases[] = {
      {"a digital service", Played(kSourceSatellite, 12, "Nordlicht", "12 Nordlicht"), "Nordlicht", true, false},
      {"an FM station: its display name", Played(kSourceFM, 3, "FM", "FM:99.5 MHZ"), "FM:99.5 MHZ", true, false},
      {"an AV input: its sound line", Played(kSourceAnalog, kCompositeNumber, "Composite"), "Composite", false, true},
  };
  DeviceFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  // Set for the AV row, which compares the mixer call argument by argument: the 3 chosen here has
  // to come back as the third argument of SetMixerControl(24,0,3,-1).
  frame->m_nAvAudioInput = 1;
  frame->m_nAvAudioSelect = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Going back to device 0 makes every row a real change. Left on 1, the second row would take
    // the same-device path, which touches nothing but the title.
    frame->m_nCurrentDevice = devices_.current = 0;
    // The table is const and the fake device keeps a pointer, so each row plays a local copy that
    // lives until the end of its pass.
    ProgramRecord playing = c.record;
    devices_.playing[1] = AsGraph(&playing);
    devices_.calls.clear();
    frame->SendMessage(WM_CURRENT_DEVICE_CHANGED, 1, 0);

    EXPECT_EQ(frame->m_nCurrentDevice, 1);
    EXPECT_TRUE(devices_.Called("SelectDeviceByWindow(0,1)"));  // the frame's own change reaches the devices
    EXPECT_EQ(frame->m_currentProgram.number, c.record.number);
    EXPECT_EQ(frame->m_lastProgram.number, c.record.number);
    EXPECT_EQ(frame->m_pendingProgram.number, c.record.number);
    EXPECT_EQ(std::string(frame->m_strPanelText), c.panelText);
    EXPECT_EQ(frame->PanelName(), c.panelText);
    EXPECT_EQ(!devices_.CallsOf("SetAudioSettings(").empty(), c.syncsSound);
    EXPECT_EQ(devices_.Called("SetMixerControl(24,0,3,-1)"), c.routesAvLine);
    // The message carries 0 and the frame is not minimised, so neither reason for hiding the video
    // applies.
    EXPECT_FALSE(devices_.Called("ShowVideo(0)"));
  }
  // The last pass's local record is gone by now. Without this the fake would still hand out its
  // address to whatever the frame asks while it is torn down.
  devices_.playing[1] = nullptr;
}

TEST_F(DeviceMessagesTest, ADeviceWithoutARecordShowsItsOwnNameAndNumber) {
  DeviceFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  // Device 2 has a label but no playing record, so the panel text has to be built from the label
  // and the index plus one: "Card B #3".
  std::snprintf(devices_.records[2].label, sizeof devices_.records[2].label, "Card B");
  devices_.records[2].deviceType = 8;
  frame->SendMessage(WM_CURRENT_DEVICE_CHANGED, 2, 0);
  EXPECT_EQ(frame->m_nCurrentDevice, 2);
  EXPECT_EQ(frame->PanelName(), "Card B #3");
  EXPECT_TRUE(devices_.CallsOf("SetAudioSettings(").empty());  // nothing plays: the sound is left alone
}

TEST_F(DeviceMessagesTest, ThePanelSliderFollowsTheFileOrTimeShiftOfTheNewDevice) {
  const struct {
    const char* what;
    int state, bufferPercent, ticks;
    // Playback of a file has a limit of 100 whatever bufferPercent says, as the rows with 0 show.
    // In time shift the limit is bufferPercent capped at 100: 150 gives 100, 60 stays 60. The live
    // row carries 60 and 20 as well, yet must end with three zeros, so old activity figures do not
    // leak into the slider.
    std::vector<int> slider;  // maximum, limit, position
  } cases[] = {
      {"file playback", 5, 0, 40, {100, 100, 40}},
      {"paused file", 3, 0, 7, {100, 100, 7}},
      {"time shift, the ring wrapped", 7, 150, 30, {100, 100, 30}},
      {"time shift, the ring filling", 8, 60, 20, {100, 60, 20}},
      {"live: the slider reset", 1, 60, 20, {0, 0, 0}},
  };
  DeviceFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this return to device 0 only the first row would be a change of device, and the
    // later ones would find the slider of the row before.
    frame->m_nCurrentDevice = devices_.current = 0;
    devices_.states[1] = c.state;
    frame->m_deviceActivity[1].bufferPercent = c.bufferPercent;
    frame->m_deviceActivity[1].progressTicks = c.ticks;
    frame->m_deviceActivity[1].playSeconds = 3725;
    frame->SendMessage(WM_CURRENT_DEVICE_CHANGED, 1, 0);
    EXPECT_EQ(frame->PanelSlider(), c.slider);
  }
}

TEST_F(DeviceMessagesTest, DeviceIndicesOutsideTheFiveChangeNothingAndNegativeOnesMeanTheFirst) {
  DeviceFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  // With PIP on, an accepted index would put a number in the title, so the bare title below also
  // proves the rejection.
  frame->m_bPipOn = TRUE;
  // Starting from 1 and not 0 keeps the two outcomes apart: an ignored index leaves 1, while one
  // pulled to the first device gives 0.
  frame->m_nCurrentDevice = devices_.current = 1;
  // 5 is the smallest index beyond the five devices, 0 to 4.
  for (WPARAM device : {WPARAM(5), WPARAM(15), WPARAM(1000)}) {
    SCOPED_TRACE(device);
    frame->SendMessage(WM_CURRENT_DEVICE_CHANGED, device, 0);
    EXPECT_EQ(frame->m_nCurrentDevice, 1);
    EXPECT_EQ(frame->Title(), "Quorvane digital TV");
    EXPECT_TRUE(devices_.calls.empty());
  }
  // As a WPARAM, -3 is a huge unsigned number. It ends at device 0 only if the frame looks at the
  // sign before the upper bound; compared unsigned, it would be dropped like 1000.
  frame->SendMessage(WM_CURRENT_DEVICE_CHANGED, static_cast<WPARAM>(-3), 0);
  EXPECT_EQ(frame->m_nCurrentDevice, 0);
  EXPECT_TRUE(devices_.Called("SelectDeviceByWindow(0,0)"));
}

TEST_F(DeviceMessagesTest, TheVideoStaysHiddenWhenAskedOrWhenMinimisedWithMuteMinimize) {
  const struct {
    const char* what;
    LPARAM hide;
    bool minimised;
    int muteMinimize;
    bool hidden;
  } cases[] = {
      {"shown", 0, false, 0, false},
      {"asked to stay hidden", 1, false, 0, true},
      {"minimised", 0, true, 0, false},
      {"minimised with MuteMinimize", 0, true, 1, true},
  };
  DeviceFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row sets the window state anew, so a minimised row does not carry over into the next.
    frame->ShowWindow(c.minimised ? SW_MINIMIZE : SW_RESTORE);
    frame->m_nMuteMinimize = c.muteMinimize;
    frame->m_nCurrentDevice = devices_.current = 0;
    devices_.calls.clear();
    frame->SendMessage(WM_CURRENT_DEVICE_CHANGED, 1, c.hide);
    // Either a non-zero LPARAM or being minimised together with MuteMinimize hides the video.
    // Being minimised alone does not, as the third row shows.
    EXPECT_EQ(devices_.Called("ShowVideo(0)"), c.hidden);
  }
}

TEST_F(DeviceMessagesTest, InPopTheNewCurrentWindowFillsTheFrameAndTheOldOneGoesToASubWindow) {
  DeviceFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  frame->SwitchPipPop();  // as constructed it stands on POP: off
  frame->SwitchPipPop();  // PIP
  frame->SwitchPipPop();  // POP
  ASSERT_TRUE(frame->m_bPopOn);
  CVideoWnd** video = frame->m_pVideoWnd;
  // Device 0 is current, so device 1 is the first non-current one and sits in sub window 0. The
  // change below has to swap the two.
  ASSERT_EQ(video[1]->GetParent(), frame->m_pSubPlayDlg[0]);

  frame->SendMessage(WM_CURRENT_DEVICE_CHANGED, 1, 0);
  EXPECT_EQ(video[1]->GetParent(), frame);
  EXPECT_TRUE(video[1]->IsWindowVisible());
  CRect client, placed;
  frame->GetClientRect(&client);
  video[1]->GetWindowRect(&placed);
  // GetWindowRect answers in screen coordinates and GetClientRect in client ones, so the rectangle
  // is converted before the two are compared.
  frame->ScreenToClient(&placed);
  EXPECT_EQ(placed, client);
  EXPECT_EQ(video[0]->GetParent(), frame->m_pSubPlayDlg[0]);  // device 0 is the first non-current one now
  EXPECT_TRUE(video[0]->IsWindowVisible());
  EXPECT_EQ(frame->Title(), "Quorvane digital TV #2");
}

TEST_F(DeviceMessagesTest, ThePreviousWindowHidesOnlyWhenItsDeviceIsIdleOrInTransition) {
  const struct {
    int previousState;
    bool stillShown;
  } cases[] = {{1, true}, {4, true}, {2, false}, {0, false}};
  DeviceFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  frame->SwitchPipPop();  // off
  frame->SwitchPipPop();  // PIP
  for (const auto& c : cases) {
    SCOPED_TRACE(c.previousState);
    frame->m_nCurrentDevice = devices_.current = 0;
    // Lays device 0 out as the current one again, since the row before may have left its window
    // hidden.
    frame->LayoutPip();
    // Set after the layout, so that LayoutPip still sees a live device and only the change message
    // meets the state under test.
    devices_.states[0] = c.previousState;
    frame->SendMessage(WM_CURRENT_DEVICE_CHANGED, 1, 0);
    EXPECT_EQ(frame->m_pVideoWnd[0]->IsWindowVisible() != FALSE, c.stillShown);
    // Back to live for the next pass, whose LayoutPip runs before the row's state is set.
    devices_.states[0] = 1;
  }
}

TEST_F(DeviceMessagesTest, ADoubleClickOnARunningSmallWindowMakesItsDeviceCurrent) {
  DeviceFrame* frame = Open({1, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  frame->SwitchPipPop();  // off
  frame->SwitchPipPop();  // PIP
  CVideoWnd* small = frame->m_pVideoWnd[1];
  // Device 1 is live, so PIP shows its small window. A hidden one would make the double click
  // below meaningless.
  ASSERT_TRUE(small->IsWindowVisible());
  small->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(frame->m_nCurrentDevice, 1);
  // The frame and the device manager each keep a current index, and both have to move.
  EXPECT_EQ(devices_.current, 1);
  EXPECT_EQ(frame->ActivateVideoWindow(small), FALSE);  // now current: nothing more
  EXPECT_EQ(frame->ActivateVideoWindow(frame->m_pVideoWnd[3]), FALSE);  // idle
}

}  // namespace
