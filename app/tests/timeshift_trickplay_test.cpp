// Fast forward and backward in a time shift and in a played file: five presses
// step 2 X, 4 X, 8 X, 16 X and then return to normal play; the other direction
// ends the running one first, muted; captions and subtitles of the main
// picture go off for the run; outside a playing stream nothing runs fast; the
// FM + fast keys take the fast commands except between a push end's notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "popup_window.h"
#include "devices/DeviceMessages.h"
#include "timeshift_frame.h"

namespace {

using apptest::TimeShiftTest;
using Calls = std::vector<std::string>;

// Matched as prefixes: "StartFast" and "EndFast" have no parenthesis so that they catch both
// directions, and a start in the wrong direction shows up as a wrong call instead of being
// filtered away.
const std::set<std::string> kTrickCalls = {"SetDeviceState(", "frame.Wait(", "SetPlaybackRate(", "StartFast",
                                           "EndFast",         "ControlAudio(", "SetClosedCaptions(", "frame.SubTitle("};

class TrickPlayTest : public TimeShiftTest {};

// The first press enters the run's state, waits, sets rate 2 and then starts the run. Presses two
// to four wait and double the rate, without a new start or state. The fifth ends the run and
// restores the state it came from.
TEST_F(TrickPlayTest, FivePressesStepEachSpeedThenNormalPlay) {
  struct Case {
    const char* what;
    bool forward;
    int from;  // the state the presses start in
    int run;   // the state of the fast run
  } cases[] = {
      {"forward in a time shift", true, kStateTimeShiftPlaying, kStateTimeShiftForward},
      {"backward in a time shift", false, kStateTimeShiftPlaying, kStateTimeShiftBackward},
      {"forward in a file", true, kStateFilePlaying, kStateFileForward},
      {"backward in a file", false, kStateFilePlaying, kStateFileBackward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(c.from, c.from == kStateFilePlaying ? kPlayFileTv : kPlayLiveTv), nullptr);
    const UINT command = c.forward ? 32872 : 32873;
    const std::string start = c.forward ? "StartFastForward(-1)" : "StartFastBackward(-1)";
    const std::string end = c.forward ? "EndFastForward(0,-1)" : "EndFastBackward(0,-1)";
    // The last text is String153 of the language file that the fixture writes in SetUp, not a text
    // built into the frame.
    const char* shown[] = {"2 X", "4 X", "8 X", "16 X", "Fast forward or backward ended."};
    // One list per press. The 200 ms wait comes before the rate change in the first four; the
    // fifth has no wait and no rate call.
    const Calls calls[] = {
        {"SetDeviceState(" + std::to_string(c.run) + ",-1)", "frame.Wait(200)", "SetPlaybackRate(2,-1)", start},
        {"frame.Wait(200)", "SetPlaybackRate(4,-1)"},
        {"frame.Wait(200)", "SetPlaybackRate(8,-1)"},
        {"frame.Wait(200)", "SetPlaybackRate(16,-1)"},
        {end, "SetDeviceState(" + std::to_string(c.from) + ",-1)", "SetClosedCaptions(0,0)"},
    };
    for (int press = 0; press < 5; ++press) {
      SCOPED_TRACE(press + 1);
      // Without this the log would grow from press to press, and the second list would also hold
      // the calls of the first.
      devices_->calls.clear();
      mfc::test::Command(frame_, command);
      EXPECT_EQ(Message(), shown[press]);
      EXPECT_EQ(Only(kTrickCalls), calls[press]);
      EXPECT_EQ(devices_->states[0], press < 4 ? c.run : c.from);
    }
    // The speed was 16 at the fourth press; the end of the run has to set it back, or the next
    // first press would not begin at 2 X.
    EXPECT_EQ(c.forward ? frame_->m_nFastForwardSpeed : frame_->m_nFastBackwardSpeed, 2) << "the next run starts slow";
  }
}

// A press against the running direction is an end and a first press in one: the old run ends, the
// state goes back to playing, a second passes, and the new run starts at rate 2. The sound is
// muted before the end and comes back after the new start.
TEST_F(TrickPlayTest, TheOtherDirectionEndsTheRunningOneFirst) {
  struct Case {
    const char* what;
    bool forward;  // the command pressed
    int running;   // the other direction's run
    int played;    // the state its end returns to
    bool muted;
    // The states stand here as numbers: 7, 8 and 9 are the time shift playing, forward and
    // backward; 5, 10 and 11 the same for a file. A renumbering in DeviceStates.h has to be
    // carried over to these lists.
    Calls calls;
  } cases[] = {
      {"backward while a time shift runs forward", false, kStateTimeShiftForward, kStateTimeShiftPlaying, false,
       {"ControlAudio(1,1,0,-1)", "EndFastForward(0,-1)", "SetDeviceState(7,-1)", "SetClosedCaptions(0,0)",
        "frame.Wait(1000)",
        "SetDeviceState(9,-1)", "frame.Wait(200)", "SetPlaybackRate(2,-1)", "StartFastBackward(-1)",
        "ControlAudio(1,0,0,-1)"}},
      {"forward while a file runs backward", true, kStateFileBackward, kStateFilePlaying, false,
       {"ControlAudio(1,1,0,-1)", "EndFastBackward(0,-1)", "SetDeviceState(5,-1)", "SetClosedCaptions(0,0)",
        "frame.Wait(1000)",
        "SetDeviceState(10,-1)", "frame.Wait(200)", "SetPlaybackRate(2,-1)", "StartFastForward(-1)",
        "ControlAudio(1,0,0,-1)"}},
      // The muted frame stays muted: only the end of trick play's own mute, no unmute.
      {"backward while a time shift runs forward, muted", false, kStateTimeShiftForward, kStateTimeShiftPlaying, true,
       {"EndFastForward(0,-1)", "SetDeviceState(7,-1)", "SetClosedCaptions(0,0)", "ControlAudio(1,1,0,-1)",
        "frame.Wait(1000)",
        "SetDeviceState(9,-1)", "frame.Wait(200)", "SetPlaybackRate(2,-1)", "StartFastBackward(-1)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(c.running), nullptr);
    frame_->m_bMute = c.muted;
    // Both start at 8 so that the reset is visible: a new run that took over the old speed would
    // ask for a rate above 2, and a speed left alone would still read 8 below.
    frame_->m_nFastForwardSpeed = frame_->m_nFastBackwardSpeed = 8;
    mfc::test::Command(frame_, c.forward ? 32872 : 32873);
    EXPECT_EQ(Only(kTrickCalls), c.calls);
    EXPECT_EQ(Message(), "2 X");
    EXPECT_EQ(frame_->m_nFastForwardSpeed, 2);
    EXPECT_EQ(frame_->m_nFastBackwardSpeed, 2);
  }
}

// The current device is 0. With main device 0 it is the main picture and its captions go off,
// between the state change and the wait. With main device 1 the captions and the subtitle window
// are left alone, although both are on.
TEST_F(TrickPlayTest, CaptionsAndSubtitlesOfTheMainPictureGoOffForTheRun) {
  struct Case {
    const char* what;
    int mainDevice;
    bool subtitleWindow;
    Calls calls;
    // True where the run itself switched subtitles off. Captions going off does not set it, as the
    // second row shows.
    bool remembered;
  } cases[] = {
      {"main picture", 0, true,
       {"SetDeviceState(8,-1)", "SetClosedCaptions(0,0)", "frame.SubTitle()", "frame.Wait(200)",
        "SetPlaybackRate(2,-1)", "StartFastForward(-1)"},
       true},
      {"main picture without subtitles", 0, false,
       {"SetDeviceState(8,-1)", "SetClosedCaptions(0,0)", "frame.Wait(200)", "SetPlaybackRate(2,-1)",
        "StartFastForward(-1)"},
       false},
      {"second picture", 1, true,
       {"SetDeviceState(8,-1)", "frame.Wait(200)", "SetPlaybackRate(2,-1)", "StartFastForward(-1)"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(kStateTimeShiftPlaying), nullptr);
    devices_->mainDevice = c.mainDevice;
    frame_->m_bClosedCaptions = TRUE;
    CWnd subtitles;
    if (c.subtitleWindow) {
      ASSERT_TRUE(apptest::AttachPopupWindow(subtitles));
      frame_->m_pSubtitleDlg = &subtitles;
    }
    mfc::test::Command(frame_, 32872);
    // The frame under test just notes OnSubTitle, so the window stays attached and is taken down
    // by the test below.
    EXPECT_EQ(Only(kTrickCalls), c.calls);
    EXPECT_EQ(static_cast<bool>(frame_->m_bSubtitleOffForTrickPlay), c.remembered)
        << "the end of the run switches them on again";
    // The frame outlives this pass of the loop: the next Open or TearDown closes it, after the
    // local window object is gone. It must not keep the pointer until then.
    frame_->m_pSubtitleDlg = nullptr;
    if (c.subtitleWindow) apptest::DetachPopupWindow(subtitles);
  }
}

// Every pair of state and command gets its own frame, so one press cannot hide the effect of
// another. Not even the 200 ms wait may appear, which shows that the state is checked before
// anything else in the run's start.
TEST_F(TrickPlayTest, NothingRunsFastOutsideAPlayingStream) {
  for (int state : {kStateLive, kStateIdle, kStateFilePaused, kStateRecording, kStateTimeShiftPaused}) {
    SCOPED_TRACE(state);
    for (UINT command : {32872u, 32873u, 33152u, 33153u}) {
      ASSERT_NE(Open(state), nullptr);
      frame_->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);  // past the enabling, as a panel button sends it
      EXPECT_EQ(Only(kTrickCalls), Calls{}) << command;
      EXPECT_EQ(devices_->states[0], state);
    }
  }
}

// 33153 leads to the forward command and 33152 to the backward one, with the same calls as a first
// press of the buttons. The push-end row differs from the first row in the notice alone, so its
// empty list comes from the notice and not from the state.
TEST_F(TrickPlayTest, FmAndFastKeysRunTheFastCommandsOutsideAPushEnd) {
  struct Case {
    const char* what;
    UINT command;
    int state;
    bool pushEndDone;  // no push end is between its two notices
    Calls calls;
  } cases[] = {
      {"N in a time shift", 33153, kStateTimeShiftPlaying, true,
       {"SetDeviceState(8,-1)", "frame.Wait(200)", "SetPlaybackRate(2,-1)", "StartFastForward(-1)"}},
      {"I in a file", 33152, kStateFilePlaying, true,
       {"SetDeviceState(11,-1)", "frame.Wait(200)", "SetPlaybackRate(2,-1)", "StartFastBackward(-1)"}},
      {"N during a push end", 33153, kStateTimeShiftPlaying, false, {}},
      {"I while idle", 33152, kStateIdle, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(c.state, c.state == kStateFilePlaying ? kPlayFileTv : kPlayLiveTv), nullptr);
    // SendMessage returns after the frame has handled the notice, so the key press below falls
    // between the two notices; the second one is not sent here.
    if (!c.pushEndDone) frame_->SendMessage(WM_TIMESHIFT_PUSH_END, 0, 100);  // the first notice
    // Open has already emptied the log; this drops whatever the notice added, so that just the
    // key's own calls are compared.
    devices_->calls.clear();
    mfc::test::Command(frame_, c.command);
    EXPECT_EQ(Only(kTrickCalls), c.calls);
  }
}

}  // namespace
