// The control panel's element states for the frame's device state, play mode,
// current program and flags, over the default home's receivers; and the CAM
// indicator set from another thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ControlPanelSkin.h"
#include "panels/ControlPanel.h"
#include "skin/SkinButton.h"

namespace {

// Checks which control panel elements are enabled, visible or labelled for a given frame and
// device state. Most tests put the frame and the device manager into a known state with Set,
// change a few fields, call UpdateButtonStates and then read the skin elements. One test instead
// lets the frame trigger the refresh, and another detaches the device manager to show that the
// panel then keeps its state. The CAM test needs no receivers and checks that a change made on a
// second thread waits for the panel's message loop.
class ControlPanelStatesTest : public paneltest::ControlPanelTest {
 protected:
  // The order matters: the base creates the frame, StartDevices attaches the device manager to it,
  // and only then is the panel opened on that frame.
  void SetUp() override {
    ControlPanelTest::SetUp();
    StartDevices();
    panel_ = OpenPanel();
    ASSERT_TRUE(panel_);
  }
  void TearDown() override {
    fmList_.reset();
    ControlPanelTest::TearDown();
  }

  // A frame in its first state, then the device state, play mode and current program.
  void Set(int D, int P, int K, int N) {
    CMainFrame& f = *frame_;
    // Everything a case may change is put back here, since all cases of the table share one frame
    // and one panel. A field newly used by a case belongs in this list too, or its value leaks
    // into the cases after it.
    f.m_nCurrentDevice = 0;
    f.m_dwCapabilityBits = 0;
    f.m_nRightSpeakerMode = f.m_nLeftSpeakerMode = 0;
    f.m_bMute = f.m_bMultiCaptureRunning = f.m_bMultiCaptureAllowed = f.m_bCaptureFolderRequest = FALSE;
    f.m_bFmActive = f.m_bFmAutoScanForward = f.m_bFmAutoScanBackward = f.m_bPipOn = f.m_bPopOn = FALSE;
    f.m_nPipMode = f.m_nSubtitleAvailable = f.m_suspendPolicy = 0;
    f.m_bPlayedFileIsTv = FALSE;
    f.m_nUiUseHva = 0;
    f.m_nEnableTeletext = 1;
    // The frame only borrows the station list. The fixture's fmList_ owns the node.
    f.m_pFmList = nullptr;
    f.m_currentProgram = ProgramRecord{};
    f.m_currentProgram.kind = K;
    f.m_currentProgram.number = N;
    // These calls go to the device manager and not through the frame, so a test calls
    // UpdateButtonStates itself before it looks at the panel.
    devices_->SetDeviceState(D, -1);
    devices_->SetPlayMode(P, -1);
  }
  bool Enabled(const char* name) {
    CSkinObject* o = Element(panel_, name);
    // Both the skin object's own flag and its window must be enabled. An element the skin does not
    // have counts as not enabled.
    return o && o->IsEnabled() && o->GetWindow()->IsWindowEnabled();
  }

  CControlPanel* panel_ = nullptr;
  std::unique_ptr<ProgramNode> fmList_;
};

// One row of the table: D, P, K and N go to Set as device state, play mode, program kind and
// program number. The optional function then adjusts the frame before the panel is updated.
// Elements in neither list are not checked for that row.
struct Case {
  const char* what;
  int D, P, K, N;
  std::function<void(CMainFrame&)> more;
  std::vector<const char*> enabled, disabled;
};

TEST_F(ControlPanelStatesTest, ElementsEnabledByDeviceStatePlayModeProgramAndFlags) {
  // Shared by the FM rows. The row "no FM input" leaves this bit out and expects the FM button
  // disabled although a station list is present.
  auto fmReceiver = [](CMainFrame& f) { f.m_dwCapabilityBits = 0x1000; };
  const Case cases[] = {
      {"stopped on a digital channel", 2, 1, 3, 1, nullptr,
       {"Play", "Channel_Up", "Channel_Down", "EPG", "Exit", "About", "PIP"},
       {"Stop", "Record", "TimeShifting", "Capture", "Pause", "AdvEPG", "Teletext", "Fast_Forward", "PlaybackTime",
        "POP", "Multi_Capture", "Qua_Str", "FM"}},
      {"live digital TV", 1, 1, 3, 1, nullptr,
       {"Stop", "Record", "Channel_Up", "TimeShifting", "Capture", "EPG", "AdvEPG", "Teletext"},
       {"Play", "Pause", "Fast_Forward", "Fast_Backward", "PlaybackTime"}},
      {"live analog channel", 1, 1, 4, 5, nullptr, {"Teletext", "AdvEPG", "Record", "TimeShifting"}, {"EPG"}},
      {"live composite input", 1, 1, 4, 999, nullptr, {"AdvEPG"}, {"Teletext", "EPG"}},
      {"live open cable", 1, 1, 5, 1, nullptr, {"EPG"}, {"Teletext"}},
      {"teletext switched off", 1, 1, 3, 1, [](CMainFrame& f) { f.m_nEnableTeletext = 0; }, {}, {"Teletext"}},
      {"recording", 4, 1, 3, 1, nullptr, {"Record", "Stop", "Capture", "Teletext"},
       {"Channel_Up", "TimeShifting", "Play", "AdvEPG"}},
      {"file playback", 5, 3, 3, 1, nullptr, {"Pause", "Fast_Forward", "Fast_Backward", "PlaybackTime", "Stop", "Capture"},
       {"Play", "Record", "Channel_Up"}},
      {"file playback paused", 3, 3, 3, 1, nullptr, {"Play", "Stop"}, {"Pause", "Fast_Forward", "PlaybackTime"}},
      {"radio file fast forward", 10, 4, 3, 1, nullptr, {}, {"Pause", "Fast_Forward", "Capture"}},
      {"time shift playing", 7, 1, 3, 1, nullptr, {"Fast_Forward", "PlaybackTime"}, {"Pause"}},
      {"no signal", 1, 5, 3, 1, nullptr, {"Stop", "Channel_Up", "Channel_Down"},
       {"Record", "TimeShifting", "Capture"}},
      {"multi-capture running", 1, 1, 3, 1,
       [](CMainFrame& f) { f.m_bMultiCaptureRunning = f.m_bMultiCaptureAllowed = TRUE; }, {"Multi_Capture"},
       {"Stop", "Channel_Up", "Channel_Down"}},
      {"FM radio playing", 1, 6, 10, 1,
       [&](CMainFrame& f) {
         fmReceiver(f);
         // With FM already active the FM button itself is expected disabled, while the scan and
         // step buttons work.
         f.m_bFmActive = TRUE;
       },
       {"FMSet", "FMStepScanForward", "FMStepScanBackward", "FMAutoScanForward", "FMAutoScanBackward", "Qua_Str"},
       {"TimeShifting", "Capture", "Teletext", "Language_Section", "EPG", "FM"}},
      {"FM seeking forward", 1, 6, 10, 1,
       [&](CMainFrame& f) {
         fmReceiver(f);
         // During a forward scan only the backward scan button stays available of the two, and
         // FMSet is disabled until the scan ends.
         f.m_bFmAutoScanForward = TRUE;
       },
       {"FMAutoScanBackward", "FMStepScanForward"}, {"FMSet", "FMAutoScanForward"}},
      {"FM stations to go to from TV", 1, 1, 3, 1,
       [&](CMainFrame& f) {
         fmReceiver(f);
         // Read when the row runs, not when the table is built, so it is enough that fmList_ is
         // filled just before the loop. One empty node makes the list non-null.
         f.m_pFmList = fmList_.get();
       },
       {"FM"}, {"FMStepScanForward", "FMAutoScanForward", "FMSet"}},
      {"no FM input", 1, 6, 10, 1, [&](CMainFrame& f) { f.m_pFmList = fmList_.get(); }, {},
       {"FM", "FMSet", "FMStepScanForward", "FMAutoScanBackward", "Qua_Str"}},
      {"two audio tracks", 1, 1, 3, 1,
       [](CMainFrame& f) {
         // Two track ids enable the language button. The row with a single id expects it disabled.
         f.m_currentProgram.audioPids[0] = 0x101;
         f.m_currentProgram.audioPids[1] = 0x102;
       },
       {"Language_Section"}, {}},
      {"two audio tracks, no signal", 1, 5, 3, 1,
       [](CMainFrame& f) {
         // The same two tracks as above, but play mode 5 keeps the button disabled, so the missing
         // signal outweighs the track count.
         f.m_currentProgram.audioPids[0] = 0x101;
         f.m_currentProgram.audioPids[1] = 0x102;
       },
       {}, {"Language_Section"}},
      {"one audio track", 1, 1, 3, 1, [](CMainFrame& f) { f.m_currentProgram.audioPids[0] = 0x101; }, {},
       {"Language_Section"}},
      {"picture to adjust", 1, 1, 3, 1, [](CMainFrame& f) { f.m_currentProgram.videoPid = 0x100; },
       {"Vedio_Effect_Cab"}, {}},
      {"picture decoded by the card", 1, 1, 3, 1,
       [](CMainFrame& f) {
         f.m_currentProgram.videoPid = 0x100;
         // The video id alone would enable the effect button, as the row before shows. This
         // setting takes it away again.
         f.m_nUiUseHva = 1;
       },
       {}, {"Vedio_Effect_Cab"}},
      {"TV recording played", 5, 3, 3, 1, [](CMainFrame& f) { f.m_bPlayedFileIsTv = TRUE; }, {"Vedio_Effect_Cab"}, {}},
      {"radio recording played", 5, 4, 3, 1, nullptr, {}, {"Vedio_Effect_Cab"}},
      {"subtitles on the main picture", 1, 1, 3, 1, [](CMainFrame& f) { f.m_nSubtitleAvailable = 1; },
       {"SubTitle"}, {}},
      {"subtitles on another device", 1, 1, 3, 1,
       [](CMainFrame& f) {
         f.m_nSubtitleAvailable = 1;
         // Subtitles are available as in the earlier row, where Set's device 0 enables the button.
         // Only the current device differs here.
         f.m_nCurrentDevice = 1;
       },
       {}, {"SubTitle"}},
      {"no subtitles", 1, 1, 3, 1, nullptr, {}, {"SubTitle"}},
      {"subtitles of a played file", 5, 3, 3, 1, [](CMainFrame& f) { f.m_nSubtitleAvailable = 1; }, {"SubTitle"},
       {}},
      {"flags of the frame", 1, 1, 3, 1,
       [](CMainFrame& f) {
         // Several independent flags are combined in one row. Multi_Capture is expected disabled
         // because Set left m_bMultiCaptureAllowed FALSE.
         f.m_suspendPolicy = 1;
         f.m_bCaptureFolderRequest = TRUE;
         f.m_bPipOn = TRUE;
         f.m_dwCapabilityBits = 0x10000;  // an AV input
       },
       {"POP", "Qua_Str"}, {"Hibernate", "Hyper_Capture", "Multi_Capture"}},
  };
  fmList_ = std::make_unique<ProgramNode>();
  for (const Case& c : cases) {
    // Set comes first because it would wipe out whatever the row's own function changes.
    Set(c.D, c.P, c.K, c.N);
    if (c.more) c.more(*frame_);
    panel_->UpdateButtonStates();
    // The row's description and the element name go into the message, since a failure in the loop
    // would otherwise not tell which row it came from.
    for (const char* name : c.enabled) EXPECT_TRUE(Enabled(name)) << c.what << ": " << name;
    for (const char* name : c.disabled) EXPECT_FALSE(Enabled(name)) << c.what << ": " << name;
  }
}

TEST_F(ControlPanelStatesTest, SpeakerAndMuteButtonsFollowTheFrame) {
  // Dereferences the element without a check, so it may be used only for names the test skin
  // contains.
  auto visible = [&](const char* name) { return Element(panel_, name)->GetWindow()->IsWindowVisible() != FALSE; };
  Set(1, 1, 3, 1);
  frame_->m_nRightSpeakerMode = 2;  // swapped: the second right button stands in
  frame_->m_bMute = TRUE;
  panel_->UpdateButtonStates();
  EXPECT_FALSE(visible("Right_Volume"));
  EXPECT_TRUE(visible("RightL_Volume"));
  // The left mode is still 0 from Set, so the swap on the right must not touch the left pair.
  EXPECT_TRUE(visible("Left_Volume"));
  EXPECT_FALSE(visible("LeftR_Volume"));
  EXPECT_TRUE(Element(panel_, "Mute")->GetButtonWindow()->GetToggle());
  frame_->m_nRightSpeakerMode = 1;  // that side only: left as it was
  frame_->m_bMute = FALSE;
  panel_->UpdateButtonStates();
  EXPECT_FALSE(visible("Right_Volume"));
  EXPECT_FALSE(visible("RightL_Volume"));
  EXPECT_FALSE(Element(panel_, "Mute")->GetButtonWindow()->GetToggle());
  frame_->m_nRightSpeakerMode = 0;
  panel_->UpdateButtonStates();
  EXPECT_TRUE(visible("Right_Volume"));
}

TEST_F(ControlPanelStatesTest, PipTooltipFollowsThePictureInPictureMode) {
  const struct {
    int mode;
    const char* tip;
  } cases[] = {{0, "PIP"}, {1, "POP"}, {2, "Close"}};
  Set(1, 1, 3, 1);
  for (const auto& c : cases) {
    frame_->m_nPipMode = c.mode;
    // The tip is rewritten by the update, so it has to run after the mode changes and before the
    // text is read.
    panel_->UpdateButtonStates();
    CString text;
    panel_->GetToolTip()->GetText(text, Element(panel_, "PIP")->GetWindow());
    EXPECT_STREQ(text, c.tip) << c.mode;
  }
}

TEST_F(ControlPanelStatesTest, ANewDeviceStateThroughTheFrameRefreshesThePanel) {
  Set(1, 1, 3, 1);
  // The frame reaches the panel through this pointer. No UpdateButtonStates call follows in this
  // test, so the changes below can only come from the frame's own refresh.
  frame_->m_pControlPanel = panel_;
  frame_->SetDeviceState(2, FALSE, -1);  // stopped
  EXPECT_EQ(devices_->GetDeviceState(-1), 2);
  EXPECT_TRUE(Enabled("Play"));
  EXPECT_FALSE(Enabled("Stop"));
  // Pause and the time slider depend on state and mode together, so they are checked only after
  // both are set: state 5 with mode 3 is the table's "file playback" row.
  frame_->SetPlayMode(3, FALSE, -1);
  frame_->SetDeviceState(5, FALSE, -1);  // playing a recorded file
  EXPECT_TRUE(Enabled("Pause"));
  EXPECT_TRUE(Enabled("PlaybackTime"));
  // The base TearDown destroys the panel before the frame, which must not keep a pointer to it.
  frame_->m_pControlPanel = nullptr;
}

TEST_F(ControlPanelStatesTest, WithoutADeviceManagerNothingChanges) {
  Set(1, 1, 3, 1);
  panel_->UpdateButtonStates();
  ASSERT_TRUE(Enabled("Stop"));
  frame_->m_pDeviceManager = nullptr;
  // State 2 would disable Stop if the panel could read it, so Stop still being enabled proves that
  // the update changed nothing.
  devices_->SetDeviceState(2, -1);
  panel_->UpdateButtonStates();
  EXPECT_TRUE(Enabled("Stop"));
}

class ControlPanelCamTest : public paneltest::ControlPanelTest {};

TEST_F(ControlPanelCamTest, TheMonitorThreadsCamStateShowsOnThePanelsThread) {
  CControlPanel* panel = OpenPanel();
  ASSERT_TRUE(panel);
  std::thread monitor([panel] { panel->SetCamState(TRUE); });
  // The join ends before messages are pumped, so SetCamState must return without waiting for the
  // panel's thread, or the test would hang here.
  monitor.join();
  EXPECT_EQ(Shown(panel, "Display_CAM"), nullptr) << "the picture changes on the panel's thread only";
  // Handles the message left by the other thread, and only then does the picture appear.
  mfc::test::Pump();
  EXPECT_EQ(Shown(panel, "Display_CAM"), Named(panel, "Display_CAM_Enable"));
  panel->SetCamState(FALSE);  // on the panel's thread: at once
  EXPECT_EQ(Shown(panel, "Display_CAM"), Named(panel, "Display_CAM_Disable"));
}

}  // namespace
