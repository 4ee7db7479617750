// The device release by reason and answer, the program a device started, and
// the positioner's lock retry: what the frame asks of the devices and does itself.
#include "DeviceMessagesFrame.h"

#include "win32/clock.h"

namespace {

using apptest::AsGraph;
using apptest::MessageBoxTexts;
using apptest::DeviceFrame;
using apptest::DeviceMessagesTest;
using apptest::Played;
using Calls = std::vector<std::string>;

// The release's own steps, in order.
Calls ReleaseSteps(const apptest::RecordingDeviceManager& devices) {
  Calls out;
  // rfind with position 0 can match only at the start, so this is a prefix test. No name is a
  // prefix of another, so a call is copied once at most, and calls outside the list, such as other
  // mixer controls, are dropped while the order is kept.
  for (const auto& c : devices.calls)
    for (const char* name : {"SetDeviceState(", "ControlTimeShift(", "SetMixerControl(24", "frame.StopDevice("})
      if (c.rfind(name, 0) == 0) out.push_back(c);
  return out;
}

TEST_F(DeviceMessagesTest, ADeviceReleaseActsByItsReasonAndTheAnswer) {
  const struct {
    const char* what;
    int device;
    LPARAM reason;
    INT_PTR answer;  // 0: no question
    Calls steps;
    bool refresh;
  } cases[] = {
      {"0: stopped", 1, 0, 0, {"frame.StopDevice(1)"}, false},
      {"an unknown reason: stopped", 2, 9, 0, {"frame.StopDevice(2)"}, false},
      {"1: in transition", 1, 1, 0, {"SetDeviceState(0,1)"}, false},
      {"2 of the current device: the AV sound line", 0, 2, 0, {"SetMixerControl(24,0,3,-1)"}, false},
      {"2 of another device: nothing", 1, 2, 0, {}, false},
      {"3, yes: the time shift ends", 1, 3, IDYES, {"ControlTimeShift(2,1)", "SetDeviceState(1,1)"}, true},
      {"3, no: it goes on", 1, 3, IDNO, {}, false},
      {"4, yes: the analog time shift ends", 0, 4, IDYES, {"ControlTimeShift(2,0)", "SetDeviceState(1,0)"}, true},
      {"4, no", 0, 4, IDNO, {}, false},
  };
  // Devices 0 and 1 start in time shift (7), the state that reasons 3 and 4 ask about. Device 0 is
  // the current one, which is why reason 2 acts on it and not on device 1.
  DeviceFrame* frame = Open({7, 7, 1, 2, 2});
  ASSERT_TRUE(frame);
  frame->m_nAvAudioInput = 1;
  frame->m_nAvAudioSelect = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.calls.clear();
    // An answer left over from an earlier row must not serve this one.
    win32::ClearModalScripts();
    frame->m_bMainTickRefresh = FALSE;
    // IDYES and IDNO are both non-zero, which leaves 0 free to mean that no question is expected.
    if (c.answer) Answer(c.answer);
    EXPECT_EQ(frame->SendMessage(WM_DEVICE_RELEASE, c.device, c.reason), 0);
    EXPECT_EQ(ReleaseSteps(devices_), c.steps);
    // Checks both ways: the question comes exactly once where an answer is scripted, and not at
    // all for the other reasons.
    EXPECT_EQ(MessageBoxTexts(), c.answer ? Calls{"String70"} : Calls{});
    EXPECT_EQ(frame->m_bMainTickRefresh != FALSE, c.refresh);
    // A release may have changed the states, so both devices go back to time shift before the next
    // row.
    devices_.states[0] = devices_.states[1] = 7;
  }
}

TEST_F(DeviceMessagesTest, TheEndOfTheCurrentDevicesTimeShiftResetsItsPanelAndProgressTimer) {
  DeviceFrame* frame = Open({7, 1, 2, 2, 2});
  ASSERT_TRUE(frame);
  // A non-zero timer id stands for a running progress timer; the release has to bring it back to
  // 0.
  frame->m_deviceActivity[0].progressTimer = static_cast<uint32_t>(TIMER_PROGRESS_BASE);
  // The slider starts away from zero, so the three zeros expected below can come only from the
  // reset.
  frame->m_pControlPanel->SetPlaybackPosition(100, 80, 50);
  Answer(IDYES);
  frame->SendMessage(WM_DEVICE_RELEASE, 0, 3);
  EXPECT_EQ(frame->m_deviceActivity[0].progressTimer, 0u);
  EXPECT_EQ(frame->PanelSlider(), (std::vector<int>{0, 0, 0}));
}

TEST_F(DeviceMessagesTest, TheProgramStartedIsCopiedAndShownAndANullOneChangesNothing) {
  DeviceFrame* frame = Open();
  ASSERT_TRUE(frame);
  // Channel 4 is a marker: it is still there after the null message only if the frame left its
  // record alone.
  frame->m_currentProgram = Played(kSourceCable, 4, "Before");
  EXPECT_EQ(frame->SendMessage(WM_PROGRAM_STARTED, 0, 0), 0);
  EXPECT_EQ(frame->m_currentProgram.number, 4);

  {
    ProgramRecord started = Played(kSourceAnalog, 21, "Kanal 21", "21 Kanal");
    frame->SendMessage(WM_PROGRAM_STARTED, reinterpret_cast<WPARAM>(&started), 0);
  }  // the sender's record is gone: the frame kept a copy
  EXPECT_EQ(frame->m_currentProgram.number, 21);
  EXPECT_EQ(frame->m_lastProgram.number, 21);
  EXPECT_STREQ(frame->m_currentProgram.name, "Kanal 21");
  // The panel takes the name, "Kanal 21", and not the display name "21 Kanal".
  EXPECT_EQ(std::string(frame->m_strPanelText), "Kanal 21");
  EXPECT_EQ(frame->PanelName(), "Kanal 21");
}

TEST_F(DeviceMessagesTest, ALockFailureRetriesAsTheUserChose) {
  const struct {
    const char* what;
    WPARAM show;
    // -1 cancels, 0 tunes again at once, and 1 first sends the dish to its reference and then
    // tunes again.
    int choice;
    int slot;  // the satellite position aimed at, degree -81 .. 30
    Calls steps;
    // The wait is 2000 ms plus 35 ms for each degree of travel. Slot 2 stands at -81, so out and
    // back is 162 degrees and the timer runs 2000 + 5670 = 7670 ms. At degree 0 only the 2000 ms
    // remain and the motor dialog is left out.
    DWORD timerMs;  // 0: no timer
  } cases[] = {
      {"cancelled", 1, -1, 2, {"frame.LockFailDialog(monitor 1)"}, 0},
      {"retry", 1, 0, 2, {"frame.LockFailDialog(monitor 1)", "frame.PlayChannel(8)"}, 0},
      {"zero and retry: the dish turns there and back",
       1,
       1,
       2,
       {"frame.LockFailDialog(monitor 1)", "PositionerGotoReference(1)", "SetTuneRetry(1)",
        "frame.DrivingMotorDialog(162,monitor 0)", "frame.PlayChannel(8)"},
       2000 + 35 * 162},
      {"zero and retry at the reference itself: no wait",
       1,
       1,
       3,
       {"frame.LockFailDialog(monitor 1)", "PositionerGotoReference(1)", "SetTuneRetry(1)", "frame.PlayChannel(8)"},
       2000},
      {"not a lock failure", 0, 1, 2, {}, 0},
  };
  DeviceFrame* frame = Open({1, 2, 2, 2, 2});
  ASSERT_TRUE(frame);
  // Slots count from 1 and this array from 0: slot 2 reads entry 1 (-81) and slot 3 reads entry 2
  // (0).
  frame->m_nSatDegree[1] = -81;
  frame->m_nSatDegree[2] = 0;
  frame->m_currentProgram = Played(kSourceSatellite, 8, "Polar");
  // With the virtual clock the test steps through waits of up to 7670 ms without spending them. It
  // is switched off again at the end so that later tests get real time.
  win32::UseVirtualClock(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame->m_nPositionerSlot = c.slot;
    frame->lockChoice = c.choice;
    devices_.calls.clear();
    frame->PostMessage(WM_MOTOR_WAIT, c.show, 1);
    mfc::test::Pump();
    Calls steps;
    // The timer's own entry is left out here because it is checked separately, by the moment at
    // which it appears.
    for (const auto& call : devices_.calls)
      if (call != "frame.LockRetryTimer") steps.push_back(call);
    EXPECT_EQ(steps, c.steps);
    // The monitor is off while the motor dialog is up ("monitor 0" in its entry), so each path has
    // to leave it on again.
    EXPECT_TRUE(frame->m_bMonitorEnabled.load());
    if (c.timerMs) {
      // Stops one millisecond short, where the timer must still be silent; the last millisecond
      // then has to fire it. Together the two steps pin the exact delay.
      mfc::test::AdvanceAndPump(c.timerMs - 1, 10);
      EXPECT_FALSE(devices_.Called("frame.LockRetryTimer"));
      mfc::test::AdvanceAndPump(1, 1);
      EXPECT_TRUE(devices_.Called("frame.LockRetryTimer"));
    }
  }
  win32::UseVirtualClock(false);
}

}  // namespace
