// Playing a recorded file (what the receiver is asked, what the frame keeps,
// and FALSE for each way the file does not play), Play and Pause with their
// update handlers, and the seek of the position slider in files and time shifts.
#include <gtest/gtest.h>

#include "file_playback_frame.h"

#include <string>
#include <vector>

#include "app/FrameMessages.h"
#include "app/ProgramList.h"

namespace {

using apptest::AnswerMessageBoxes;
using apptest::FilePlaybackTest;
using apptest::ProgramStreamFile;
using Calls = std::vector<std::string>;

// Plays, pauses and seeks on a frame whose receiver only records what it is asked, so a result is
// read from three places: the recorded calls, the state of device 0 and the frame's own fields.
// Table rows open a frame in a given state, fill in the fields the command will read, act, and
// close the frame before the next row. The state numbers mean the same throughout: 1 is live TV, 2
// idle, 3 a paused file, 5 a playing one, 6 and 7 time shift.
TEST_F(FilePlaybackTest, PlayRecordedFileAnswersWhetherTheFilePlays) {
  // Times 0 and 90 give a length of 90 seconds. The radio row runs from 10 to 40, so its 30 shows
  // that the first time is taken off.
  const std::string news = ProgramStreamFile({0, 90});
  const struct {
    const char* what;
    const char* name;
    std::string bytes;  // written when not empty
    int state;          // of the receiver before
    // With -1 the receiver stays in the state it had: that row starts live and remains in 1, so
    // the play has to give up before the receiver is asked for the file.
    int stateAfterStop;
    int receiverResult;
    BOOL played;
    Calls receiverCalls;  // PlayRecordedFile(path,kind,flag)
    int stateAfter, seconds;
    std::vector<std::string> boxes;
    const char* status;
  } cases[] = {
      {"a TV recording", "News.mpg", news, 2, 2, 1, TRUE, {"PlayRecordedFile(C:\\Rec\\News.mpg,1,0)"}, 5, 90, {}, ""},
      {"from live TV, which stops first", "News.mpg", news, 1, 2, 1, TRUE,
       {"PlayRecordedFile(C:\\Rec\\News.mpg,1,0)"}, 5, 90, {}, ""},
      {"a radio recording", "FM Radio 95.5.mpg", ProgramStreamFile({10, 40}, false), 2, 2, 1, TRUE,
       {"PlayRecordedFile(C:\\Rec\\FM Radio 95.5.mpg,0,0)"}, 5, 30, {}, ""},
      {"a file without a readable length", "Odd.ts", std::string(4096, '\x47'), 2, 2, 1, TRUE,
       {"PlayRecordedFile(C:\\Rec\\Odd.ts,0,0)"}, 5, 0, {}, ""},
      {"the receiver refuses the file", "News.mpg", news, 2, 2, 0, FALSE,
       {"PlayRecordedFile(C:\\Rec\\News.mpg,1,0)"}, 2, 90, {}, "Not played: News"},
      {"a missing file", "Gone.mpg", "", 2, 2, 1, FALSE, {}, 2, 0, {"Missing: Gone (gone)"}, ""},
      {"a receiver that does not stop", "News.mpg", news, 1, -1, 1, FALSE, {}, 1, 0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(c.state), nullptr);
    const std::string path = c.bytes.empty() ? "C:\\Rec\\" + std::string(c.name) : Recording(c.name, c.bytes);
    devices_->stateAfterStop = c.stateAfterStop;
    devices_->playFileResult = c.receiverResult;
    frame_->m_strPlayFilePath = "C:\\Rec\\Before.mpg";
    std::vector<std::string> boxes;
    if (!c.boxes.empty()) AnswerMessageBoxes(&boxes);
    devices_->calls.clear();

    EXPECT_EQ(frame_->PlayRecordedFile(path.c_str()), c.played);
    EXPECT_EQ(devices_->CallsOf("PlayRecordedFile("), c.receiverCalls);
    EXPECT_EQ(devices_->states[0], c.stateAfter);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(StatusText(), c.status);
    const bool started = c.played != FALSE;
    EXPECT_EQ(frame_->m_nLastPlayKind == 5, started);
    EXPECT_EQ(frame_->m_bPlaybackStarting != FALSE, started);
    EXPECT_EQ(HadTimer(TIMER_BUSY_FLAG), started) << "the two-second grace of Replay";
    EXPECT_EQ(frame_->m_deviceActivity[0].progressTimer != 0, started && c.seconds > 0)
        << "100 ticks over the file; none for a file without a length";
    if (started) {
      EXPECT_EQ(frame_->m_nPlayFileSeconds, c.seconds);
      // The panel gets the name without its folder, the seven characters of C:\Rec\, and without
      // what follows the last dot: FM Radio 95.5.mpg becomes FM Radio 95.5, its inner dot kept.
      EXPECT_TRUE(devices_->Called("frame.Panel(0," + path.substr(7, path.rfind('.') - 7) + ")"));
    }
    EXPECT_EQ(frame_->m_bPlayFileIsFmRadio != FALSE, std::string(c.name).find("FM Radio") == 0);
    // The file is kept for Play and Replay once the receiver was asked, whatever it answered.
    const bool asked = !c.receiverCalls.empty();
    EXPECT_EQ(std::string(frame_->m_strPlayFilePath), asked ? path : "C:\\Rec\\Before.mpg");
    if (asked && !started) {
      EXPECT_EQ(devices_->playModes[0], 7) << "a refused start leaves the receiver idle, nothing played";
    }
    Close();
  }
}

TEST_F(FilePlaybackTest, PlayRecordedFileWithoutPathOrReceiversDoesNothing) {
  ASSERT_NE(Open(), nullptr);
  devices_->calls.clear();
  EXPECT_FALSE(frame_->PlayRecordedFile(""));
  EXPECT_FALSE(frame_->PlayRecordedFile(nullptr));
  frame_->m_pDeviceManager = nullptr;
  // The file is written here, so the FALSE comes from the missing device manager and not from a
  // missing file. The pointer is put back before the frame closes.
  EXPECT_FALSE(frame_->PlayRecordedFile(Recording("News.mpg").c_str()));
  frame_->m_pDeviceManager = devices_.get();
  EXPECT_EQ(devices_->calls, Calls{});
}

// The number of streams is kept whether or not subtitles are wanted; they are switched on only
// when there are streams and the setting is on.
TEST_F(FilePlaybackTest, AStartedFileLooksForSubtitlesOnTheMainPicture) {
  const struct {
    int streams, showSubtitle;
    int available;
    bool switchedOn;
  } cases[] = {{0, 1, 0, false}, {2, 0, 2, false}, {2, 1, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.streams * 10 + c.showSubtitle);
    ASSERT_NE(Open(), nullptr);
    devices_->subtitleStreams = c.streams;
    frame_->m_nShowSubtitle = c.showSubtitle;
    ASSERT_TRUE(frame_->PlayRecordedFile(Recording("News.mpg").c_str()));
    EXPECT_EQ(devices_->CallsOf("SelectStream("), Calls({"SelectStream(2,0)"}));
    EXPECT_EQ(frame_->m_nSubtitleAvailable, c.available);
    EXPECT_EQ(devices_->Called("frame.SubTitle()"), c.switchedOn);
    Close();
  }
}

// Pause switches between 5 and 3 and leaves the receiver alone in the other states. Its command is
// enabled only in 5, though the method also resumes from 3.
TEST_F(FilePlaybackTest, PauseAndPlayFollowTheDeviceState) {
  const struct {
    int state;
    bool playEnabled, pauseEnabled;
    int afterPause;
    size_t pauseCalls;
  } cases[] = {
      {0, false, false, 0, 0}, {1, true, false, 1, 0},  {2, true, false, 2, 0}, {3, true, false, 5, 1},
      {4, false, false, 4, 0}, {5, false, true, 3, 1},  {7, true, false, 7, 0}, {10, true, false, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    ASSERT_NE(Open(c.state), nullptr);
    EXPECT_EQ(Update(32771), c.playEnabled);
    EXPECT_EQ(Update(32772), c.pauseEnabled);
    devices_->calls.clear();
    frame_->OnPause();  // in state 3 too: TimeShift Pause calls it while the command is disabled
    EXPECT_EQ(devices_->states[0], c.afterPause);
    EXPECT_EQ(devices_->CallsOf("PauseOrRun(").size(), c.pauseCalls);
    Close();
  }
  ASSERT_NE(Open(5), nullptr);
  mfc::test::Command(frame_, 32772);
  EXPECT_EQ(devices_->states[0], 3) << "the command reaches Pause";
}

// A typed number comes before the current program: found, its program plays; not found, nothing
// does. Without one, an idle receiver repeats the last file, or the first entry in list mode, and
// after a channel it returns to the current program. In live TV and time shift the channel switch
// gets a null record, noted as "none".
TEST_F(FilePlaybackTest, PlayReplaysTheLastFileOrPlaysAChannel) {
  const struct {
    const char* what;
    int state, lastKind;
    BOOL listMode, digitEntry, typedFound;
    Calls calls;  // files played and channels switched to
  } cases[] = {
      {"idle after a file", 2, 5, FALSE, FALSE, FALSE, {"C:\\Rec\\News.mpg"}},
      {"idle after a file of the play list", 2, 5, TRUE, FALSE, FALSE, {"C:\\Rec\\First.mpg"}},
      {"idle after a channel", 2, 1, FALSE, FALSE, FALSE, {"frame.PlayChannel(7)"}},
      {"in transition", 0, 1, FALSE, FALSE, FALSE, {"frame.PlayChannel(7)"}},
      {"live: the pending program", 1, 1, FALSE, FALSE, FALSE, {"frame.PlayChannel(none)"}},
      {"live with a number typed", 1, 1, FALSE, TRUE, TRUE, {"frame.PlayChannel(12)"}},
      {"idle with a number typed", 2, 1, FALSE, TRUE, TRUE, {"frame.PlayChannel(12)"}},
      {"a typed number that found nothing", 1, 1, FALSE, TRUE, FALSE, {}},
      {"in time shift", 7, 1, FALSE, FALSE, FALSE, {"frame.PlayChannel(none)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(c.state), nullptr);
    frame_->m_strPlayFilePath = Recording("News.mpg").c_str();
    AddToPlayList({Recording("First.mpg")});
    frame_->m_nLastPlayKind = c.lastKind;
    frame_->m_bPlayListMode = c.listMode;
    frame_->m_currentProgram.number = 7;
    frame_->m_bDigitEntry = c.digitEntry;
    frame_->m_bTypedFound = c.typedFound;
    frame_->m_typedProgram.number = 12;
    // Set so that the check below proves Play clears it. The digit entry is cleared too, even when
    // the number found nothing.
    frame_->m_bFmAutoScanForward = TRUE;
    devices_->calls.clear();
    frame_->OnPlay();  // in state 0 too, where the command itself is disabled
    mfc::test::Pump();
    Calls seen;
    for (const std::string& call : Only({"PlayRecordedFile(", "frame.PlayChannel("}))
      seen.push_back(call.rfind("PlayRecordedFile(", 0) == 0 ? call.substr(17, call.find(',') - 17) : call);
    EXPECT_EQ(seen, c.calls);
    EXPECT_FALSE(frame_->m_bDigitEntry);
    EXPECT_FALSE(frame_->m_bFmAutoScanForward);
    Close();
  }
}

TEST_F(FilePlaybackTest, PlayTakesTheAnalogListsFrequencyForAnAnalogChannel) {
  ASSERT_NE(Open(1), nullptr);
  auto* analog = new ProgramNode{};
  analog->kind = kSourceAnalog;
  analog->tuning.frequency = 189250;
  frame_->m_pAnalogList = analog;
  frame_->m_currentProgram.kind = kSourceAnalog;
  frame_->m_currentProgram.tuning.frequency = 55250;
  // The frame was opened in state 1, where Play is enabled, so the command gets through. The
  // current program's 55250 then has to give way to the list's 189250.
  mfc::test::Command(frame_, 32771);
  EXPECT_EQ(frame_->m_currentProgram.tuning.frequency, 189250);
  frame_->m_pAnalogList = nullptr;
  CMainFrameLists::FreeProgramList(analog);
}

// The byte position goes to Seek as its low and high 32 bits: half of 10 GiB is 5 GiB, which is 1
// times 4 GiB plus 1073741824. The seconds are the percent of the span or the file, so half of 60
// minutes is 1800.
TEST_F(FilePlaybackTest, SeekTargetsTheSecondAndBytePositionOfThePercent) {
  constexpr LONGLONG kGiB = LONGLONG{1} << 30;
  const struct {
    const char* what;
    // bufferPercent tells how much of the span has been filled. At 50 the 2 GiB held cover half
    // the span, so 25 percent of the slider is 1 GiB and 900 seconds, and 100 is held back to 2
    // GiB and 1800. At 150 the ring has wrapped and its oldest picture lies 1800 seconds in, so
    // halfway is 1800 + 1800 = 3600.
    int state, fileSeconds, span, bufferPercent;
    LONGLONG total;
    int percent;
    Calls seek;
    int playSeconds, stateAfter;
  } cases[] = {
      {"half of a 60-minute time shift", 7, 0, 60, 100, 10 * kGiB, 50, {"Seek(1073741824,1,-1)"}, 1800, 7},
      {"half of a wrapped ring", 6, 0, 60, 150, 10 * kGiB, 50, {"Seek(1073741824,1,-1)"}, 3600, 6},
      {"a quarter of a ring half full", 7, 0, 60, 50, 2 * kGiB, 25, {"Seek(1073741824,0,-1)"}, 900, 7},
      {"past what a half-full ring holds", 7, 0, 60, 50, 2 * kGiB, 100, {"Seek(2147483648,0,-1)"}, 1800, 7},
      {"a quarter of a 10-minute file", 5, 600, 60, 0, 4000000000, 25, {"Seek(1000000000,0,-1)"}, 150, 5},
      {"a paused file plays on from there", 3, 600, 60, 0, 4000000000, 25, {"Seek(1000000000,0,-1)"}, 150, 5},
      {"beyond the end of the slider", 5, 600, 60, 0, 4000000000, 150, {"Seek(4000000000,0,-1)"}, 600, 5},
      {"a file without a length", 5, 0, 60, 0, 4000000000, 50, {}, 0, 5},
      {"a time shift of span 0", 7, 0, 0, 100, 4000000000, 50, {}, 0, 7},
      {"live TV", 1, 600, 60, 100, 4000000000, 50, {}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(c.state), nullptr);
    frame_->m_nPlayFileSeconds = c.fileSeconds;
    frame_->m_nMaxTimeShiftSpan = c.span;
    DeviceActivity& block = frame_->m_deviceActivity[0];
    block.bufferPercent = c.bufferPercent;
    devices_->totalBytes = c.total;
    devices_->calls.clear();
    frame_->SeekToPercent(c.percent);
    EXPECT_EQ(devices_->CallsOf("Seek("), c.seek);
    // The slider's tick follows the percent, cut to 100, also in the rows where nothing is sought.
    EXPECT_EQ(block.progressTicks, std::min(c.percent, 100));
    EXPECT_EQ(block.playSeconds, c.playSeconds);
    EXPECT_EQ(devices_->states[0], c.stateAfter);
    EXPECT_EQ(devices_->CallsOf("PauseOrRun(").size(), c.state == 3 ? 1u : 0u);
    Close();
  }
}

TEST_F(FilePlaybackTest, SeekGivesTheMainPictureItsCaptionsBackAfterAFilesSeek) {
  for (int mainDevice : {0, 1}) {
    SCOPED_TRACE(mainDevice);
    ASSERT_NE(Open(5), nullptr);
    devices_->mainDevice = mainDevice;
    // A file without a length is not sought at all, so one is needed here. Device 0 plays the file
    // in both rounds, and the captions are set again only when it is also the main picture.
    frame_->m_nPlayFileSeconds = 600;
    frame_->m_bClosedCaptions = TRUE;
    devices_->totalBytes = 1000;
    devices_->calls.clear();
    frame_->SeekToPercent(10);
    EXPECT_EQ(devices_->CallsOf("SetClosedCaptions("), mainDevice == 0 ? Calls({"SetClosedCaptions(1,0)"}) : Calls{});
    Close();
  }
}

}  // namespace
