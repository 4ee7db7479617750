// The end of a channel change as the receiver reports it: WM_CHANNEL_STATUS
// (the device that could not play, its recording and the reason's text),
// WM_CHANNEL_CHANGED (no signal, weak, good but without picture, played; the
// automatic time shift) and WM_CHANNEL_VIDEO_READY, with the channel-ready
// bookkeeping that PlayChannel begins.
#include <gtest/gtest.h>

#include "channel_messages_frame.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using apptest::ChannelMessagesTest;
using Calls = std::vector<std::string>;

// Beginnings of the calls that end something; Only picks the matching ones out of the common list
// and keeps their order.
const std::set<std::string> kStops = {"frame.StopAndReturnToLive", "frame.FinishRecording", "StopDevice("};

// Each row sends one failure report and checks three things: which device was stopped, which text
// the reason gave, and that the change counts as over. A recording is finished before its device
// is stopped, and a device number that does not exist, 9, stops nothing but still shows the text.
TEST_F(ChannelMessagesTest, ChannelStatusStopsAndFinishesOnlyTheDeviceThatFailed) {
  const struct {
    const char* what;
    // One state for each of the five receivers: 1 is live, 4 is recording, and 2 is the state the
    // test frame gives a stopped device.
    int states[5];
    int pipMode;  // 0 off, 1 PIP, 2 POP
    int device;
    LPARAM reason;
    Calls stops;
    std::string text;
    // Compared only when a text is expected.
    int lines;
  } cases[] = {
      {"current device, no lock", {1, 2, 2, 2, 2}, 0, 0, 1, {"frame.StopAndReturnToLive"},
       "No lock!\nCheck the aerial!\n", 6},
      {"current device recording", {4, 2, 2, 2, 2}, 0, 0, 2,
       {"frame.FinishRecording(0)", "frame.StopAndReturnToLive"}, "String74", 1},
      {"second picture fails beside a recording", {4, 1, 2, 2, 2}, 1, 1, 3, {"StopDevice(1)"}, "String72", 1},
      {"recording second picture", {1, 4, 2, 2, 2}, 2, 1, 2, {"frame.FinishRecording(1)", "StopDevice(1)"},
       "String74", 1},
      // Without a second picture another device changes channel in the background: the
      // current device's recording goes on.
      {"background device beside a recording", {4, 1, 2, 2, 2}, 0, 1, 1, {"StopDevice(1)"},
       "No lock!\nCheck the aerial!\n", 6},
      {"no such device", {4, 2, 2, 2, 2}, 1, 9, 3, {}, "String72", 1},
      {"reason the frame does not know", {1, 2, 2, 2, 2}, 0, 0, 7, {"frame.StopAndReturnToLive"}, "", 1},
  };
  for (const auto& c : cases) {
    ASSERT_NE(Open(), nullptr);
    // Must follow Open, which writes its own default states.
    std::memcpy(devices_.states, c.states, sizeof c.states);
    frame_->m_bPipOn = c.pipMode == 1;
    frame_->m_bPopOn = c.pipMode == 2;
    // Both flags start opposite to the expected end, so the checks below prove that the message
    // itself changed them.
    frame_->m_bChannelReady = false;
    frame_->m_bChannelChangeRunning = TRUE;
    EXPECT_EQ(Send(WM_CHANNEL_STATUS, c.device, c.reason), 1) << c.what;
    EXPECT_EQ(Only(kStops), c.stops) << c.what;
    EXPECT_EQ(StatusText(), c.text) << c.what;
    if (!c.text.empty()) {
      EXPECT_EQ(frame_->m_osd[CMainFrame::kOsdStatus].GetLineCount(), c.lines) << c.what;
      EXPECT_TRUE(frame_->m_bOsdBusy) << c.what;
      EXPECT_TRUE(HadTimer(TIMER_OSD_CLEAR)) << c.what << ": the text clears after 3 s";
    }
    // Holds for every row, also for the unknown device and the unknown reason; otherwise a later
    // change would still find this one open.
    EXPECT_TRUE(frame_->m_bChannelReady) << c.what;
    EXPECT_FALSE(frame_->m_bChannelChangeRunning) << c.what;
    // Open makes a new frame for each row, so the row's own frame is closed before the next.
    Close();
  }
}

// Reason 2 would show String74. With the display off the text and the busy flag stay away, but the
// change must still be ended.
TEST_F(ChannelMessagesTest, ChannelStatusWithTheOsdOffShowsNoText) {
  ASSERT_NE(Open(), nullptr);
  frame_->m_nOsd = 0;
  frame_->m_bChannelReady = false;
  EXPECT_EQ(Send(WM_CHANNEL_STATUS, 0, 2), 1);
  EXPECT_EQ(StatusText(), "");
  EXPECT_FALSE(frame_->m_bOsdBusy);
  EXPECT_TRUE(frame_->m_bChannelReady);
}

// Result 10 is no signal, 0 is played, and 11 is decided by comparing the quality with the limit
// of 40: 39 is weak and shows String199, while 40 already counts as good reception without a
// picture, which stops the device and shows String74.
TEST_F(ChannelMessagesTest, ChannelChangedByResult) {
  const struct {
    const char* what;
    WPARAM result;
    int device;
    int quality;
    // Phase 4 stands for a change on the recording device: the device is then put in state 4
    // instead of 1. A played change moves the phase on to 2, even when the device number does not
    // exist, but no signal leaves it at 4.
    int phase;
    // 0 when the signal was missing or weak, 1 when the change ended.
    LRESULT answer;
    Calls calls;  // stops, device states and play modes
    bool noSignal;
    std::string signalText;
    std::string statusText;
    int phaseAfter;
    int settle;
  } cases[] = {
      {"no signal", 10, 0, 70, 0, 0, {"SetDeviceState(1,0)", "SetPlayMode(5,0)"}, true, "String198", "", 0, 0},
      {"no signal while the recording device changes", 10, 0, 70, 4, 0,
       {"SetDeviceState(4,0)", "SetPlayMode(5,0)"}, true, "String198", "", 4, 0},
      {"weak below the limit", 11, 1, 39, 0, 0, {"SetDeviceState(1,1)", "SetPlayMode(5,1)"}, true, "String199", "",
       0, 0},
      {"good reception without a picture", 11, 0, 40, 0, 1, {"StopDevice(0)", "frame.StopAndReturnToLive"}, false,
       "", "String74", 0, 1},
      {"played", 0, 0, 70, 0, 1, {}, false, "", "", 0, 1},
      {"played back into the recording", 0, 0, 70, 4, 1, {"SetDeviceState(4,0)"}, false, "", "", 2, 1},
      {"played on no such device", 0, 7, 70, 4, 1, {}, false, "", "", 2, 1},
  };
  for (const auto& c : cases) {
    ASSERT_NE(Open(), nullptr);
    frame_->m_nQualityLimit = 40;
    frame_->m_nSignalQuality = c.quality;
    frame_->m_nChannelChangePhase = c.phase;
    // Preset to the opposite of the expected value, so that a handler which leaves the flag alone
    // fails the row.
    frame_->m_bNoSignal = !c.noSignal;
    frame_->m_bChannelReady = false;
    frame_->m_bChannelChangeRunning = TRUE;
    EXPECT_EQ(Send(WM_CHANNEL_CHANGED, c.result, c.device), c.answer) << c.what;
    EXPECT_EQ(Only({"frame.StopAndReturnToLive", "StopDevice(", "SetDeviceState(", "SetPlayMode("}), c.calls)
        << c.what;
    EXPECT_EQ(static_cast<bool>(frame_->m_bNoSignal), c.noSignal) << c.what;
    // The signal text matters only while the no-signal flag is set.
    if (c.noSignal) {
      EXPECT_EQ(SignalText(), c.signalText) << c.what;
    }
    EXPECT_EQ(StatusText(), c.statusText) << c.what;
    EXPECT_EQ(frame_->m_nChannelChangePhase, c.phaseAfter) << c.what;
    EXPECT_EQ(frame_->m_nChannelSettle, c.settle) << c.what;
    EXPECT_TRUE(frame_->m_bChannelReady) << c.what;
    // Only a change that ended (played, or failed through the status) is no longer running.
    EXPECT_EQ(static_cast<bool>(frame_->m_bChannelChangeRunning), c.answer == 0) << c.what;
    Close();
  }
}

// Sends the same result twice, first for device 1 and then for the current device 0, to separate
// what depends on the device from what depends on the device types.
TEST_F(ChannelMessagesTest, APlayedChangeTakesTheCurrentDevicesRecordAndTheTerrestrialTuning) {
  ASSERT_NE(Open({1, 1, 2, 2, 2}), nullptr);
  ProgramRecord playing{};
  playing.number = 12;
  std::strcpy(playing.name, "Valley One");
  devices_.playing[0] = reinterpret_cast<GraphProgram*>(&playing);
  // Both devices hold the same record, so a pending number of 0 after the first message comes from
  // the choice of device and not from a missing record.
  devices_.playing[1] = reinterpret_cast<GraphProgram*>(&playing);
  frame_->m_currentProgram.tuning.frequency = 474000;
  frame_->m_currentProgram.tuning.symbolRate = 8;
  frame_->m_dwDeviceTypeWord = 0x4;  // cable only: the terrestrial tuning is not kept
  EXPECT_EQ(Send(WM_CHANNEL_CHANGED, 0, 1), 1);
  EXPECT_EQ(frame_->m_pendingProgram.number, 0) << "another device's record is not the pending one";
  // The 474000 of the current program must not arrive here while the type word is 0x4 alone.
  EXPECT_EQ(frame_->m_nAtuFrequent, 530000);

  // With 0x10 added the tuning is kept: the frequency 474000 and, as the bandwidth, the symbol
  // rate 8. Both come from the frame's current program, as the device's record has no tuning set.
  frame_->m_dwDeviceTypeWord = 0x4 | 0x10;
  EXPECT_EQ(Send(WM_CHANNEL_CHANGED, 0, 0), 1);
  EXPECT_EQ(frame_->m_pendingProgram.number, 12);
  EXPECT_STREQ(frame_->m_pendingProgram.name, "Valley One");
  EXPECT_EQ(frame_->m_nAtuFrequent, 474000);
  EXPECT_EQ(frame_->m_nAtuBandWidth, 8);
}

// A start needs the setting on, the changed device live, a span above 0 and no other device in
// state 6; each later row breaks one of these. The message is answered with 1 whether or not the
// time shift starts.
TEST_F(ChannelMessagesTest, AutoTimeShiftStartsAfterAPlayedChangeOnALiveDevice) {
  const struct {
    const char* what;
    int autoTimeShift;
    int states[5];
    int device;
    int span;
    // The waits are only noted. OnTimeShifting is noted too and leaves the device live, and the
    // frame calls it a second time after another 500 ms.
    Calls calls;
  } cases[] = {
      {"current device", 1, {1, 2, 2, 2, 2}, 0, 10,
       {"frame.Wait(1000)", "frame.OnTimeShifting()", "frame.Wait(500)", "frame.OnTimeShifting()"}},
      {"another device becomes current first", 1, {1, 1, 2, 2, 2}, 1, 10,
       {"frame.OnCurrentDeviceChanged(1)", "frame.Wait(1000)", "frame.OnTimeShifting()", "frame.Wait(500)",
        "frame.OnTimeShifting()"}},
      {"setting off", 0, {1, 2, 2, 2, 2}, 0, 10, {}},
      {"recording device", 1, {4, 2, 2, 2, 2}, 0, 10, {}},
      {"no ring span", 1, {1, 2, 2, 2, 2}, 0, 0, {}},
      {"another device already shifts", 1, {1, 6, 2, 2, 2}, 0, 10, {}},
  };
  for (const auto& c : cases) {
    ASSERT_NE(Open(), nullptr);
    std::memcpy(devices_.states, c.states, sizeof c.states);
    frame_->m_nAutoTimeShift = c.autoTimeShift;
    frame_->m_nMaxTimeShiftSpan = c.span;
    EXPECT_EQ(Send(WM_CHANNEL_CHANGED, 0, c.device), 1) << c.what;
    EXPECT_EQ(Only({"frame.Wait(", "frame.OnTimeShifting", "frame.OnCurrentDeviceChanged"}), c.calls) << c.what;
    Close();
  }
}

// The current device gets its aspect ratio set and the program information timer, or its video
// hidden when there is none. Another device gets the EPG check timer only if a second picture is
// on.
TEST_F(ChannelMessagesTest, VideoReadyLaysOutTheCurrentPictureOrSizesTheSecondOne) {
  const struct {
    const char* what;
    WPARAM noVideo;
    int device;
    int pipMode;
    Calls calls;
    bool programInfoTimer;
    bool epgCheckTimer;
    int epgDevice;
  } cases[] = {
      {"current device", 0, 0, 0, {"SetAspectRatioMode("}, true, false, 0},
      {"current device without video", 1, 0, 0, {"ShowVideo(0)"}, false, false, 0},
      {"second picture", 0, 1, 1, {}, false, true, 1},
      {"another device without a second picture", 0, 1, 0, {}, false, false, 1},
      {"no such device", 0, 8, 1, {}, false, false, 3},
  };
  for (const auto& c : cases) {
    ASSERT_NE(Open(), nullptr);
    // A second picture's video window, as the start-up makes one per slot.
    const RECT tiny = {0, 0, 1, 1};
    // Only slot 1 is given a window, which is enough for the rows with device 1; the test frame's
    // destructor deletes the object.
    frame_->m_pVideoWnd[1] = frame_->CreateVideoToolWindow(tiny, 0);
    frame_->m_bPipOn = c.pipMode == 1;
    // Starts at a value that no valid row expects, so 0 or 1 shows that the message set it and 3
    // that device 8 was ignored.
    frame_->m_nEpgRecordDevice = 3;
    // Drops the calls made while setting up, so that only those of the message are compared.
    devices_.calls.clear();
    EXPECT_EQ(Send(WM_CHANNEL_VIDEO_READY, c.noVideo, c.device), 0) << c.what;
    Calls calls;
    for (const auto& call : Only({"SetAspectRatioMode(", "ShowVideo("}))
      calls.push_back(call.rfind("SetAspectRatioMode(", 0) == 0 ? "SetAspectRatioMode(" : call);
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(HadTimer(TIMER_PROGRAM_INFO), c.programInfoTimer) << c.what;
    EXPECT_EQ(HadTimer(TIMER_EPG_RECORD_CHECK), c.epgCheckTimer) << c.what;
    EXPECT_EQ(frame_->m_nEpgRecordDevice, c.epgDevice) << c.what;
    Close();
  }
}

// PlayChannel clears the channel-ready flag for the receiver's change, which
// ends with a message; a start refused, or one that needs no change, ends at once.
TEST_F(ChannelMessagesTest, PlayChannelClearsTheReadyFlagUntilTheChangeEnds) {
  // The two flags differ on purpose: when nothing needs changing the ready flag is back at once,
  // but the running flag stays set until a message arrives; a refused start clears it immediately.
  const struct {
    const char* what;
    BOOL playResult;
    int changeRunning;
    bool readyAfterPlay;
    bool runningAfterPlay;
  } cases[] = {
      {"a change runs", TRUE, 1, false, true},
      {"nothing to change", TRUE, 0, true, true},
      {"refused", FALSE, 0, true, false},
  };
  for (const auto& c : cases) {
    ASSERT_NE(Open({1, 2, 2, 2, 2}), nullptr);
    devices_.playResult = c.playResult;
    ProgramRecord record{};
    record.kind = kSourceTerrestrial;
    record.number = 5;
    record.tv = 1;
    record.serviceKey1 = 5;
    frame_->m_bLastSwitchFailed = TRUE;  // the busy check lets it through to the start
    // Set before PlayChannel, so that the frame finds the row's answer when the start returns.
    devices_.channelChangeRunning = c.changeRunning;
    frame_->PlayChannel(&record);
    EXPECT_TRUE(devices_.Called("PlayProgram(5)")) << c.what;
    EXPECT_EQ(frame_->m_bChannelReady.load(), c.readyAfterPlay) << c.what;
    EXPECT_EQ(static_cast<bool>(frame_->m_bChannelChangeRunning), c.runningAfterPlay) << c.what;
    // Sent in every row, also after a refused start: a late message must leave the same end state,
    // ready and not running.
    Send(WM_CHANNEL_CHANGED, 0, 0);
    EXPECT_TRUE(frame_->m_bChannelReady) << c.what;
    EXPECT_FALSE(frame_->m_bChannelChangeRunning) << c.what;
    Close();
  }
}

}  // namespace
