// The scheduled stop on the main tick: a recording that reached its end stops
// by the kind of what it records, is finished, and with "/w" the receiver stops.
#include <gtest/gtest.h>

#include "ScheduleFrame.h"

namespace apptest {
namespace {

using Calls = std::vector<std::string>;

// Puts receivers into the recording state with an end time, runs the main tick past that end and
// compares the calls the stop makes. The tick looks at each receiver's recordEnd; what the
// receiver plays selects the stop call, and g_bSwitchW decides whether the receiver itself is
// stopped afterwards. StopCalls reduces the shared call log to those steps, so their order is
// checked without the rest. The last test goes the whole way, from a schedule item's start to the
// stop its end brings about.
class ScheduleStopTest : public ScheduleTest {
 protected:
  // The stop's own calls, in order.
  Calls StopCalls() const {
    Calls out;
    // rfind with position 0 tests for a prefix. The open bracket in most names keeps longer names
    // from matching, and cutting at @ drops the time stamp; a call without one is kept whole.
    for (const auto& call : devices_->calls)
      for (const char* name : {"SetDeviceState(", "StopAnalogRecording(", "StopFmRecording(", "StopSourceRecording(",
                               "frame.FinishRecording(", "frame.StopAndReturnToLive", "frame.StopDevice(",
                               "frame.Hibernate"})
        if (call.rfind(name, 0) == 0) out.push_back(call.substr(0, call.find('@')));
    return out;
  }
};

TEST_F(ScheduleStopTest, RecordingsStopAtTheirEndByWhatTheyRecord) {
  struct Case {
    const char* what;
    int device;      // the recording receiver (0 is current)
    int kind;        // of what it plays; 0 nothing
    bool switchW, hibernate;
    // The arguments of SetDeviceState are the new state, then the receiver: (1,2) puts receiver 2
    // back to live. Hibernation needs /w as well, as the last case shows.
    Calls stop;
  } cases[] = {
      {"digital", 0, kSourceTerrestrial, false, false,
       {"SetDeviceState(1,0)", "StopSourceRecording(0)", "frame.FinishRecording(0)"}},
      {"nothing played", 1, 0, false, false,
       {"SetDeviceState(1,1)", "StopSourceRecording(1)", "frame.FinishRecording(1)"}},
      {"analog", 1, kSourceAnalog, false, false,
       {"SetDeviceState(1,1)", "StopAnalogRecording(1)", "frame.FinishRecording(1)"}},
      {"FM", 0, kSourceFM, false, false, {"SetDeviceState(1,0)", "StopFmRecording(9)", "frame.FinishRecording(0)"}},
      {"/w, current device", 0, kSourceTerrestrial, true, false,
       {"SetDeviceState(1,0)", "StopSourceRecording(0)", "frame.FinishRecording(0)", "frame.StopAndReturnToLive"}},
      {"/w, another device, hibernate", 2, kSourceTerrestrial, true, true,
       {"SetDeviceState(1,2)", "StopSourceRecording(2)", "frame.FinishRecording(2)", "frame.StopDevice(2)",
        "frame.Hibernate"}},
      {"hibernate without /w", 0, kSourceTerrestrial, false, true,
       {"SetDeviceState(1,0)", "StopSourceRecording(0)", "frame.FinishRecording(0)"}},
  };
  const CTime end = Local(2024, 5, 6, 21, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(CTime(end.GetTime() - 3)));
    ProgramRecord played{};
    played.kind = c.kind;
    // FM is stopped by this program number and not by the receiver, hence StopFmRecording(9) for
    // receiver 0.
    played.number = 9;
    // With nothing played the pointer is null, and the stop is expected to take the same way as
    // for a digital source.
    devices_->playing[c.device] = c.kind ? reinterpret_cast<GraphProgram*>(&played) : nullptr;
    devices_->states[c.device] = 4;
    frame_->m_deviceActivity[c.device].recordEnd = end.GetTime();
    frame_->m_bHibernateAfterRecord = c.hibernate;
    g_bSwitchW = c.switchW;
    RunTo(CTime(end.GetTime() - 1));
    EXPECT_TRUE(StopCalls().empty()) << "still recording a second before";
    // Opened three seconds before the end, the frame has ticked twice by now.
    EXPECT_EQ(frame_->m_deviceActivity[c.device].recordSeconds, 2);
    RunTo(CTime(end.GetTime() + 5));
    // The run went five seconds past the end, so an exact match also shows that the stop is not
    // repeated on later ticks.
    EXPECT_EQ(StopCalls(), c.stop);
    // The tick at the end still counts, making three; the five after it add nothing.
    EXPECT_EQ(frame_->m_deviceActivity[c.device].recordSeconds, 3);
    // The pointer leads to the local record above, so it is cleared before that record goes out of
    // scope.
    devices_->playing[c.device] = nullptr;
    Close();
  }
}

TEST_F(ScheduleStopTest, OnlyScheduledRecordingsOfTheReceiversStop) {
  const CTime end = Local(2024, 5, 6, 21, 0);
  ASSERT_TRUE(Open(CTime(end.GetTime() - 2)));
  devices_->states[0] = 4;  // recording without an end: the Record command's
  devices_->states[1] = 4;  // the file-playback device is no receiver
  devices_->playbackDevice = 1;
  // Receiver 1 has both the recording state and an end that passes; only its role as playback
  // device keeps it from being stopped.
  frame_->m_deviceActivity[1].recordEnd = end.GetTime();
  RunTo(CTime(end.GetTime() + 3));
  EXPECT_TRUE(StopCalls().empty());
  // Two seconds before the end and three after it: a recording without an end is still counted.
  EXPECT_EQ(frame_->m_deviceActivity[0].recordSeconds, 5);
  EXPECT_EQ(frame_->m_deviceActivity[1].recordSeconds, 0);
}

TEST_F(ScheduleStopTest, AScheduledRecordingRunsFromItsStartToItsEnd) {
  const CTime start = Local(2024, 5, 6, 20, 0);
  ASSERT_TRUE(Open(CTime(start.GetTime() - 2)));
  const ProgramNode* channel = AddFavorite(7, "Seven");
  frame_->m_currentProgram = *channel;
  AddItem(channel, CScheduleItem::kDaily, start, Local(2024, 5, 6, 20, 2));
  g_bSwitchW = TRUE;
  RunTo(Local(2024, 5, 6, 20, 3));
  // No PlayChannel, as the channel is already tuned. The daily item has its next start a day
  // later, so one minute past the end brings no second recording.
  EXPECT_EQ(FrameCalls(), (Calls{"frame.OnCurrentDeviceChanged(0)", "frame.BeginRecording(7,2,06 20:02:00)@06 20:00:00",
                                 "frame.FinishRecording(0)@06 20:02:00", "frame.StopAndReturnToLive"}));
}

}  // namespace
}  // namespace apptest
