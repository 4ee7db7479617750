// File playback's end and the play list (with and without repeat, the fast
// backward that plays a file again, a second picture's file), the time-shift
// push ends on a device's activity block, and the disc recorder's and the
// receiver layer's small notices.
#include <gtest/gtest.h>

#include "channel_messages_frame.h"
#include "message_boxes.h"

#include <string>
#include <vector>

#include "recording/RecordFile.h"

namespace {

using apptest::AnswerMessageBoxes;
using apptest::ChannelMessagesTest;
using Calls = std::vector<std::string>;

// Drives the play list by messages and judges it by the calls logged in devices_: Fill queues
// files, WM_PLAY_RECORDED_FILE starts them, FileEnds reports an end, and Played tells which files
// that started.
class PlayListTest : public ChannelMessagesTest {
 protected:
  void Fill(std::initializer_list<const char*> paths) {
    for (const char* path : paths) {
      auto* entry = new CRecordFile;
      entry->FilePath(path);
      ASSERT_TRUE(frame_->m_playList.Add(entry));
    }
  }
  // The files played since the last look, in order.
  Calls Played() {
    // The open bracket in the pattern keeps frame.PlayAdjacentVolume out of the result.
    Calls out = Only({"frame.Play("});
    devices_.calls.clear();
    return out;
  }
  // The current device's file ends as the receiver reports it.
  void FileEnds() { Send(WM_PLAYBACK_END, 0, 10); }
};

TEST_F(PlayListTest, AListWithoutRepeatEndsAfterItsLastFile) {
  ASSERT_NE(Open({2, 2, 2, 2, 2}), nullptr);
  Fill({"C:\\Rec\\a.ts", "C:\\Rec\\b.ts", "C:\\Rec\\c.ts"});
  // The last argument is the repeat choice: 0 plays the list once, 1 starts it over.
  Send(WM_PLAY_RECORDED_FILE, 0, 0);
  EXPECT_EQ(Played(), Calls({"frame.Play(C:\\Rec\\a.ts)"}));
  EXPECT_TRUE(frame_->m_bPlayListMode);
  FileEnds();
  FileEnds();
  EXPECT_EQ(Played(), Calls({"frame.Play(C:\\Rec\\b.ts)", "frame.Play(C:\\Rec\\c.ts)"}));
  // The end of c finds no fourth file, so list mode goes off and the index returns to 0.
  FileEnds();
  EXPECT_EQ(Played(), Calls{});
  EXPECT_FALSE(frame_->m_bPlayListMode);
  EXPECT_EQ(frame_->m_nPlayListIndex, 0);
  // Index 0 names a again, so it is the list mode being off, not the index, that must stop this
  // end.
  FileEnds();
  EXPECT_EQ(Played(), Calls{}) << "an ended list stays ended";
}

TEST_F(PlayListTest, ARepeatingListStartsAgainAtItsFirstFile) {
  ASSERT_NE(Open({2, 2, 2, 2, 2}), nullptr);
  Fill({"C:\\Rec\\a.ts", "C:\\Rec\\b.ts"});
  Send(WM_PLAY_RECORDED_FILE, 0, 1);
  // The start plays a and the three ends play b, a and b; the second end is the one that wraps.
  FileEnds();
  FileEnds();
  FileEnds();
  EXPECT_EQ(Played(), Calls({"frame.Play(C:\\Rec\\a.ts)", "frame.Play(C:\\Rec\\b.ts)", "frame.Play(C:\\Rec\\a.ts)",
                             "frame.Play(C:\\Rec\\b.ts)"}));
  EXPECT_TRUE(frame_->m_bPlayListMode);
  EXPECT_TRUE(frame_->m_bPlayListRepeat);
}

TEST_F(PlayListTest, AnEmptyListPlaysNothing) {
  // Repeat is tried too, because going back to the first file leads nowhere in an empty list.
  for (LPARAM repeat : {0, 1}) {
    ASSERT_NE(Open({2, 2, 2, 2, 2}), nullptr);
    Send(WM_PLAY_RECORDED_FILE, 0, repeat);
    FileEnds();
    FileEnds();
    EXPECT_EQ(Played(), Calls{}) << repeat;
    EXPECT_EQ(frame_->m_nPlayListIndex, 0) << repeat;
    Close();
  }
}

TEST_F(PlayListTest, TheEndInFastBackwardPlaysTheSameFileAndTheListGoesOnAfterIt) {
  ASSERT_NE(Open({2, 2, 2, 2, 2}), nullptr);
  Fill({"C:\\Rec\\a.ts", "C:\\Rec\\b.ts", "C:\\Rec\\c.ts"});
  Send(WM_PLAY_RECORDED_FILE, 0, 0);
  FileEnds();  // b plays
  devices_.calls.clear();
  devices_.State(0) = 11;  // the user runs b backward to its start
  // The value 11 reports an end in fast backward, where FileEnds sends 10. Playing b again must
  // not move the list, or c would be skipped at the next end.
  Send(WM_PLAYBACK_END, 0, 11);
  EXPECT_EQ(Only({"frame.Play(", "frame.PlayAdjacentVolume("}), Calls({"frame.Play(C:\\Rec\\b.ts)"}))
      << "no next volume in fast backward";
  devices_.calls.clear();
  FileEnds();
  EXPECT_EQ(Played(), Calls({"frame.Play(C:\\Rec\\c.ts)"}));
}

TEST_F(PlayListTest, TheEndOfAFileGoesOnWithItsNextVolume) {
  ASSERT_NE(Open({5, 2, 2, 2, 2}), nullptr);
  frame_->nextVolume = true;
  frame_->m_deviceActivity[0].progressTimer = 7;
  Send(WM_PLAYBACK_END, 0, 10);
  // Without an open bracket the pattern takes frame.Play and frame.PlayAdjacentVolume alike, so
  // the single entry also shows that no list file started and the device was not stopped.
  EXPECT_EQ(Only({"frame.Play", "frame.StopDevice"}), Calls({"frame.PlayAdjacentVolume(1)"}));
  EXPECT_EQ(frame_->m_deviceActivity[0].progressTimer, 0u) << "the device's progress timer stops";
}

// A second picture's file ends on its own device: that device stops and the list
// goes on by one file, not two.
TEST_F(PlayListTest, ASecondPicturesFileEndStopsItsDeviceAndPlaysTheNextFileOnce) {
  ASSERT_NE(Open({1, 5, 2, 2, 2}), nullptr);
  frame_->m_bPopOn = TRUE;
  Fill({"C:\\Rec\\a.ts", "C:\\Rec\\b.ts", "C:\\Rec\\c.ts"});
  // The list is put in mid-run by hand. The index names the file to play next, so 1 means b; once
  // b has started it is 2.
  frame_->m_bPlayListMode = TRUE;
  frame_->m_nPlayListIndex = 1;
  Send(WM_PLAYBACK_END, 1, 10);
  EXPECT_EQ(Only({"frame.Play", "frame.StopDevice"}), Calls({"frame.StopDevice(1)", "frame.Play(C:\\Rec\\b.ts)"}));
  EXPECT_EQ(frame_->m_nPlayListIndex, 2);
}

TEST_F(PlayListTest, PlaybackEndFromNoSuchDeviceIsIgnored) {
  ASSERT_NE(Open({2, 2, 2, 2, 2}), nullptr);
  Fill({"C:\\Rec\\a.ts"});
  frame_->m_bPlayListMode = TRUE;
  // 5 is the first number past devices 0 to 4, and WPARAM(-1) wraps to the largest unsigned value,
  // so a check for numbers below zero would not catch it.
  for (WPARAM device : {WPARAM(5), WPARAM(-1), WPARAM(1000)}) EXPECT_EQ(Send(WM_PLAYBACK_END, device, 10), 0);
  EXPECT_EQ(Only({"frame."}), Calls{});
}

// A span of 10 minutes is 600 seconds, and bufferPercent is the filled part of it. At 40 the live
// end lies at tick 40 and 240 seconds, the start at 0 and 0. Above 100 the ring has wrapped: at
// 150 the live end is tick 100 and 900 seconds, while the oldest part still held is tick 0 and 900
// - 600 = 300 seconds.
TEST_F(ChannelMessagesTest, PushEndSetsTheDevicesSliderAndClock) {
  const struct {
    const char* what;
    WPARAM end;
    int device;
    int bufferPercent;
    int ticks, seconds;  // of the device's block afterwards
  } cases[] = {
      {"fast forward to the live end", 8, 1, 40, 40, 240},
      {"live end of a wrapped ring", 8, 1, 150, 100, 900},
      {"fast backward to the start", 9, 1, 40, 0, 0},
      {"start of a wrapped ring", 9, 1, 150, 0, 300},
      {"the first notice", 0, 1, 40, 55, 66},
  };
  for (const auto& c : cases) {
    ASSERT_NE(Open(), nullptr);
    frame_->m_nMaxTimeShiftSpan = 10;
    DeviceActivity& block = frame_->m_deviceActivity[c.device];
    block.bufferPercent = c.bufferPercent;
    block.progressTicks = 55;
    block.playSeconds = 66;
    // The first notice goes out with device 100, which is no device; it must still be answered
    // with 0 and ask for the main tick's refresh.
    EXPECT_EQ(Send(WM_TIMESHIFT_PUSH_END, c.end, c.end ? c.device : 100), 0) << c.what;
    EXPECT_EQ(block.progressTicks, c.ticks) << c.what;
    EXPECT_EQ(block.playSeconds, c.seconds) << c.what;
    EXPECT_EQ(static_cast<bool>(frame_->m_bPushEndOnDevice), c.end != 0) << c.what;
    EXPECT_TRUE(frame_->m_bMainTickRefresh) << c.what;
    Close();
  }
}

TEST_F(ChannelMessagesTest, PushEndRefreshesTheCaptionsOfTheMainPictureOnly) {
  for (int mainDevice : {0, 1}) {
    ASSERT_NE(Open(), nullptr);
    devices_.mainDevice = mainDevice;
    frame_->m_bClosedCaptions = TRUE;
    // 7 and -3 name no device and are taken as device 0, so the three notices give three refreshes
    // when device 0 is the main picture and none when it is device 1.
    for (WPARAM device : {WPARAM(0), WPARAM(7), WPARAM(-3)}) Send(WM_TIMESHIFT_PUSH_END, 8, device);
    EXPECT_EQ(devices_.CallsOf("SetClosedCaptions(").size(), mainDevice == 0 ? 3u : 0u) << mainDevice;
    Close();
  }
}

TEST_F(ChannelMessagesTest, DeviceNotifyEndsTheDiscRecordingUnlessItIsTheDriverWarning) {
  const struct {
    const char* what;
    LPARAM notice;
    bool discRecordingAfter;
    Calls calls;
  } cases[] = {
      {"graph event", 0, false, {"StopAnalogTimeShift()"}},
      {"driver warning", 10, true, {}},
  };
  for (const auto& c : cases) {
    ASSERT_NE(Open(), nullptr);
    frame_->m_bDiscRecording = TRUE;
    static const char kWarning[] = "a receiver lacks a driver part";
    // Notice 10 carries the warning's text as a pointer in WPARAM; the graph event carries 0
    // there.
    EXPECT_EQ(Send(WM_DEVICE_NOTIFY, c.notice ? reinterpret_cast<WPARAM>(kWarning) : 0, c.notice), 0) << c.what;
    EXPECT_EQ(static_cast<bool>(frame_->m_bDiscRecording), c.discRecordingAfter) << c.what;
    EXPECT_EQ(devices_.CallsOf("StopAnalogTimeShift"), c.calls) << c.what;
    Close();
  }
}

TEST_F(ChannelMessagesTest, DiscRecorderFinishedTellsTheUserWhenAsked) {
  for (WPARAM show : {WPARAM(1), WPARAM(0)}) {
    ASSERT_NE(Open(), nullptr);
    std::vector<std::string> shown;
    UINT flags = 0;
    if (show) AnswerMessageBoxes(&shown, 1, IDOK, &flags);
    EXPECT_EQ(Send(WM_DVD_RECORD_FINISHED, show, 0), 0);
    EXPECT_TRUE(frame_->m_bDiscRecordEnded) << show;
    EXPECT_EQ(shown, show ? std::vector<std::string>{"String105"} : std::vector<std::string>{}) << show;
    if (show) {
      EXPECT_EQ(flags & 0xF, UINT(MB_OK));
    }
    Close();
  }
}

// A change counts when the event differs from the one before: 1, 1, 2, 1, 2, 1 gives 1, 1, 2, 3,
// 4, 5. The next change, to 2, leaves the count at 5, while the event and its value are still
// stored.
TEST_F(ChannelMessagesTest, DiscRecorderEventsCountAtMostFiveChanges) {
  ASSERT_NE(Open(), nullptr);
  const struct {
    WPARAM event;
    LPARAM value;
    int changes;
  } steps[] = {{1, 10, 1}, {1, 11, 1}, {2, 12, 2}, {1, 13, 3}, {2, 14, 4}, {1, 15, 5}, {2, 16, 5}, {2, 17, 5}};
  for (const auto& s : steps) {
    frame_->PostMessage(WM_DVD_RECORD_EVENT, s.event, s.value);  // the recorder posts them
    mfc::test::Pump();
    EXPECT_EQ(frame_->m_nDiscEventChanges, s.changes) << s.value;
    EXPECT_EQ(frame_->m_nDiscEvent, static_cast<int>(s.event)) << s.value;
    EXPECT_EQ(frame_->m_nDiscEventValue, static_cast<int>(s.value));
  }
  EXPECT_FALSE(frame_->m_bDiscRecordEnded);
  Send(WM_DVD_RECORD_EVENT, 3, 0);
  EXPECT_TRUE(frame_->m_bDiscRecordEnded) << "finalising ended";
  EXPECT_EQ(frame_->m_nDiscEventChanges, 5);
}

TEST_F(ChannelMessagesTest, SmallMessagesAnswerAsTheyShould) {
  ASSERT_NE(Open(), nullptr);
  frame_->m_nRecordDrive = 3;
  // The handler passes on the drive number from m_nRecordDrive, hence the 3 in the expected call.
  EXPECT_EQ(Send(WM_STOP_INFO, 0, 0), 0);
  EXPECT_EQ(devices_.CallsOf("SetDvdRecordMode("), Calls({"SetDvdRecordMode(3)"}));
  EXPECT_EQ(Send(WM_SHOW_FORMAT_INFO, 0, 0), 1);
  EXPECT_EQ(Send(WM_FRAME_NOOP_508, 5, 6), 0);
}

}  // namespace
