// The scheduled start: which stop comes first, the analog start after its
// wait, and the digital start that a worker hands back to the interface
// thread once the channel change ended.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ScheduleFrame.h"

namespace apptest {
namespace {

using Calls = std::vector<std::string>;

// Runs the main tick over a schedule item's start and compares the log of frame calls it leaves.
// For an analog channel the whole start happens in the tick, with a fixed wait between tuning and
// recording. For a digital one that needs a channel change the tick only tunes; a worker then
// polls m_bChannelReady on the virtual clock, and the recording begins after the test has set that
// flag and pumped the interface thread. Those tests must keep both the clock and the message loop
// moving, or the start stands still.
CTime Start() { return Local(2024, 5, 6, 20, 0); }

using ScheduleStartTest = ScheduleTest;

TEST_F(ScheduleStartTest, AnAnalogChannelStartsAfterTheStopsItsReceiverNeeds) {
  // State 1 is live, 2 idle. StopAndReturnToLive is expected where the current receiver is live
  // and PIP is off; with PIP on, or with the current receiver idle, tuning comes without it.
  struct Case {
    const char* what;
    int chosen, chosenState, currentState;
    bool pip;
    // The stamp after @ stays at 20:00:00 although Wait(1500) comes first: the logged wait does
    // not move the virtual clock, or it would read 20:00:01.
    Calls steps;
  } cases[] = {
      {"the live current receiver on another channel", 0, 1, 1, false,
       {"frame.OnCurrentDeviceChanged(0)", "frame.StopAndReturnToLive", "frame.PlayChannel(3)", "frame.Wait(1500)",
        "frame.OnCurrentDeviceChanged(0)", "frame.BeginRecording(3,30,06 20:30:00)@06 20:00:00"}},
      {"the same with PIP on", 0, 1, 1, true,
       {"frame.OnCurrentDeviceChanged(0)", "frame.PlayChannel(3)", "frame.Wait(1500)",
        "frame.OnCurrentDeviceChanged(0)", "frame.BeginRecording(3,30,06 20:30:00)@06 20:00:00"}},
      {"an idle receiver beside the live one", 1, 2, 1, false,
       {"frame.StopAndReturnToLive", "frame.PlayChannel(3)", "frame.Wait(1500)", "frame.OnCurrentDeviceChanged(1)",
        "frame.BeginRecording(3,30,06 20:30:00)@06 20:00:00"}},
      {"an idle receiver, the current one idle too", 1, 2, 2, false,
       {"frame.PlayChannel(3)", "frame.Wait(1500)", "frame.OnCurrentDeviceChanged(1)",
        "frame.BeginRecording(3,30,06 20:30:00)@06 20:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(CTime(Start().GetTime() - 2)));
    const ProgramNode* channel = AddAnalog(3, "Regional Three");
    frame_->m_currentProgram = *AddFavorite(7, "Seven");
    CScheduleItem* item = AddItem(channel, CScheduleItem::kOnce, Start(), Local(2024, 5, 6, 20, 30));
    // Differs from the list's name in case only; the item must still find channel 3.
    item->ChannelName("REGIONAL THREE");
    devices_->findDevice = c.chosen;
    devices_->states[c.chosen] = c.chosenState;
    // Receiver 0 is the current one. When it is also the chosen one, chosenState counts and the
    // case's currentState is ignored.
    devices_->states[0] = c.chosen == 0 ? c.chosenState : c.currentState;
    frame_->m_bPipOn = c.pip;
    RunTo(Start());
    EXPECT_EQ(FrameCalls(), c.steps);
    EXPECT_FALSE(frame_->parentalAtPlay) << "a scheduled start asks no password";
    EXPECT_TRUE(devices_->Called("FindDeviceForType(0,0,4)"));
    // The scheduled stop works from recordEnd, so it has to be set on the chosen receiver, which
    // need not be the current one.
    EXPECT_EQ(frame_->m_deviceActivity[c.chosen].recordEnd, Local(2024, 5, 6, 20, 30).GetTime());
    Close();
  }
}

// The worker runs on a real thread; the clock stays virtual, so its polls wait for the test.
class ScheduledRecordThreadedTest : public ScheduleTest {
 protected:
  // Pumps the interface thread and moves the clock in the worker's poll steps until done() or 10 s of real time.
  template <class Done>
  bool PumpUntil(Done done) {
    // The limit is taken from the steady clock because the virtual one moves only when the test
    // advances it, here by 100 ms a round.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      mfc::test::Pump();
      // The result is ignored on purpose: with no worker polling, the clock must still advance so
      // that the main tick goes on.
      win32::WaitForClockWaiters(1, 10);  // a worker's poll, when one runs
      win32::AdvanceClock(100);
    }
    return true;
  }
  // Leaves the test at 20:00:00 with channel 7 tuned and its recording still pending. It returns
  // void because the ASSERT macros need that.
  void StartDigital() {
    ASSERT_TRUE(Open(CTime(Start().GetTime() - 2)));
    const ProgramNode* channel = AddFavorite(7, "Seven");
    frame_->m_currentProgram = *AddFavorite(8, "Eight");  // another transponder: a channel change
    AddItem(channel, CScheduleItem::kOnce, Start(), Local(2024, 5, 6, 20, 30));
    // Cleared before the tick that starts the worker, so that its first poll cannot find the
    // channel ready.
    frame_->m_bChannelReady = false;
    RunTo(Start());
    ASSERT_EQ(FrameCalls(), (Calls{"frame.OnCurrentDeviceChanged(0)", "frame.StopAndReturnToLive", "frame.PlayChannel(7)"}));
  }
  bool Begun() const { return !devices_->CallsOf("frame.BeginRecording").empty(); }
};

TEST_F(ScheduledRecordThreadedTest, RecordingBeginsOnTheInterfaceThreadOnceTheChannelIsReady) {
  StartDigital();
  // Advancing before the worker waits on the clock would spend the steps without it ever having
  // polled.
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  for (int i = 0; i < 5; ++i) {
    win32::AdvanceClock(100);
    mfc::test::Pump();
  }
  EXPECT_FALSE(Begun()) << "the channel change still runs";
  frame_->m_bChannelReady = true;
  ASSERT_TRUE(PumpUntil([this] { return Begun(); }));
  // The first call is the one from tuning, the second belongs to the hand-over that begins the
  // recording.
  EXPECT_EQ(devices_->CallsOf("frame.OnCurrentDeviceChanged"),
            (Calls{"frame.OnCurrentDeviceChanged(0)", "frame.OnCurrentDeviceChanged(0)"}));
  // 39 characters reach up to and including the @. The time behind it depends on which poll saw
  // the flag, so it is left out.
  EXPECT_EQ(devices_->CallsOf("frame.BeginRecording")[0].substr(0, 39), "frame.BeginRecording(7,30,06 20:30:00)@");
  EXPECT_TRUE(PumpUntil([this] { return frame_->m_workers.Running() == 0; }));
}

TEST_F(ScheduledRecordThreadedTest, ASecondItemDueMeanwhileStartsOnceTheFirstRecords) {
  StartDigital();
  AddItem(AddFavorite(9, "Nine"), CScheduleItem::kOnce, Start(), Local(2024, 5, 6, 21, 0));
  ASSERT_TRUE(win32::WaitForClockWaiters(1));
  // Thirty steps of 100 ms bring the clock to 20:00:03, several ticks in which the second item is
  // due but must not tune.
  for (int i = 0; i < 30; ++i) {
    win32::AdvanceClock(100);
    mfc::test::Pump();
  }
  EXPECT_EQ(devices_->CallsOf("frame.PlayChannel").size(), 1u) << "the second waits for the first's channel";
  devices_->findDevice = 1;  // the first records on 0: the second takes the next receiver
  devices_->states[1] = 1;
  frame_->m_bChannelReady = true;
  ASSERT_TRUE(PumpUntil([this] { return Begun(); }));
  ASSERT_TRUE(PumpUntil([this] { return devices_->CallsOf("frame.BeginRecording").size() == 2; }));
  EXPECT_TRUE(notices_.empty());
  const Calls begun = devices_->CallsOf("frame.BeginRecording");
  EXPECT_EQ(begun[0].substr(0, 39), "frame.BeginRecording(7,30,06 20:30:00)@");
  EXPECT_EQ(begun[1].substr(0, 39), "frame.BeginRecording(9,60,06 21:00:00)@");
  // Compares text, which works because the stamps have a fixed width and fall on the same day.
  EXPECT_GT(begun[1].substr(39), "06 20:00:02") << "late by the first one's wait";
  EXPECT_EQ(frame_->m_deviceActivity[0].recordEnd, Local(2024, 5, 6, 20, 30).GetTime());
  EXPECT_EQ(frame_->m_deviceActivity[1].recordEnd, Local(2024, 5, 6, 21, 0).GetTime());
  EXPECT_TRUE(PumpUntil([this] { return frame_->m_workers.Running() == 0; }));
}

TEST_F(ScheduledRecordThreadedTest, AChannelThatNeverBecomesReadyIsTold) {
  StartDigital();
  // Nothing sets the flag here, so the worker has to give up by itself, within the virtual time
  // that PumpUntil gets through.
  ASSERT_TRUE(PumpUntil([this] { return !notices_.empty(); }));
  EXPECT_FALSE(Begun());
  EXPECT_EQ(notices_, std::vector<std::string>{"The scheduled recording of 7 Seven at 2024-05-06 20:00 was not made: "
                                               "the recording did not start."});
  // A start that failed must leave no end behind, or the scheduled stop would act on a recording
  // that never began.
  EXPECT_EQ(frame_->m_deviceActivity[0].recordEnd, 0);
}

TEST_F(ScheduledRecordThreadedTest, AReceiverNoLongerLiveDoesNotRecord) {
  StartDigital();
  // Changed after tuning but before the flag, so the channel does become ready and only the
  // receiver's state can prevent the recording.
  devices_->states[0] = 2;  // stopped while the channel changed
  frame_->m_bChannelReady = true;
  ASSERT_TRUE(PumpUntil([this] { return !notices_.empty(); }));
  EXPECT_FALSE(Begun());
}

}  // namespace
}  // namespace apptest
