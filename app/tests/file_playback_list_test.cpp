// The volumes of a recording (".-volume-NN"), Replay and Skip in and out of
// the play list, and a play list that meets files which do not play.
#include <gtest/gtest.h>

#include "file_playback_frame.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/FrameMessages.h"
#include "app/ProgramList.h"

namespace {

using apptest::AnswerMessageBoxes;
using apptest::FilePlaybackTest;
using Calls = std::vector<std::string>;

// Checks which files the receiver is asked to play when a recording has further volumes, when
// Replay or Skip is used, and when entries of the play list fail. The tests set the frame's path,
// volume number and list fields directly, then act and compare the recorded calls with what the
// frame kept. Recording writes a file and returns its path, while Rec only names one, which is how
// an entry comes to be missing. Table rows open a new frame each, but the files in the home
// outlive it.
std::string Rec(const std::string& name) { return "C:\\Rec\\" + name; }

// A step that finds its file moves both the playing path and the volume number to it; one that
// finds nothing answers an empty path and leaves both alone. The base file counts as 0 and the
// next volume is 2, so back from 2 leads to the plain name and the number 0.
TEST_F(FilePlaybackTest, AdjacentVolumesAreFoundByNumberAndTheWalkEnds) {
  const struct {
    const char* what;
    std::vector<std::string> files;
    const char* playing;
    int number;
    BOOL forward;
    const char* found;  // "" none
    int numberAfter;
  } cases[] = {
      {"the base file's second volume", {"Show.mpg", "Show.-volume-02.mpg"}, "Show.mpg", 0, TRUE,
       "Show.-volume-02.mpg", 2},
      {"the second volume's third", {"Show.-volume-02.mpg", "Show.-volume-03.mpg"}, "Show.-volume-02.mpg", 2, TRUE,
       "Show.-volume-03.mpg", 3},
      {"a third volume kept as number 0 reads 3 from its name", {"Show.-volume-03.mpg", "Show.-volume-04.mpg"},
       "Show.-volume-03.mpg", 0, TRUE, "Show.-volume-04.mpg", 4},
      {"back from the second volume to the base file", {"Show.mpg", "Show.-volume-02.mpg"}, "Show.-volume-02.mpg", 2,
       FALSE, "Show.mpg", 0},
      {"back from the third volume to the second", {"Show.-volume-02.mpg", "Show.-volume-03.mpg"},
       "Show.-volume-03.mpg", 3, FALSE, "Show.-volume-02.mpg", 2},
      {"back from a third volume kept as number 0", {"Show.-volume-02.mpg", "Show.-volume-03.mpg"},
       "Show.-volume-03.mpg", 0, FALSE, "Show.-volume-02.mpg", 2},
      {"the last volume has no next", {"Show.mpg", "Show.-volume-02.mpg"}, "Show.-volume-02.mpg", 2, TRUE, "", 2},
      {"a file without volumes", {"Show.mpg"}, "Show.mpg", 0, TRUE, "", 0},
      {"nothing before the base file", {"Show.mpg"}, "Show.mpg", 0, FALSE, "", 0},
      {"back to a missing base file", {"Show.-volume-02.mpg"}, "Show.-volume-02.mpg", 2, FALSE, "", 2},
      {"back to a missing base file from number 0", {"Show.-volume-02.mpg"}, "Show.-volume-02.mpg", 0, FALSE, "", 0},
      {"back to a missing second volume", {"Show.-volume-03.mpg"}, "Show.-volume-03.mpg", 3, FALSE, "", 3},
      {"a name without an extension", {"Show", "Show.-volume-02"}, "Show", 0, TRUE, "Show.-volume-02", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(5), nullptr);
    // Volumes written by earlier rows would still be found: "the last volume has no next" needs
    // Show.-volume-03.mpg, which rows before it wrote, to be gone.
    ClearRecordings();
    for (const std::string& file : c.files) Recording(file);
    frame_->m_strPlayFilePath = Rec(c.playing).c_str();
    frame_->m_nPlayVolume = c.number;
    const std::string found = *c.found ? Rec(c.found) : "";
    EXPECT_EQ(std::string(frame_->GetAdjacentVolumePath(c.forward)), found);
    EXPECT_EQ(std::string(frame_->m_strPlayFilePath), found.empty() ? Rec(c.playing) : found);
    EXPECT_EQ(frame_->m_nPlayVolume, c.numberAfter);
    Close();
  }
}

TEST_F(FilePlaybackTest, AFilePlayedTakesItsVolumeNumberFromItsName) {
  ASSERT_NE(Open(), nullptr);
  Recording("Show.mpg");
  Recording("Show.-volume-02.mpg");
  Recording("Show.-volume-03.mpg");
  frame_->m_nPlayVolume = 5;  // left by an earlier recording
  ASSERT_TRUE(frame_->PlayRecordedFile(Rec("Show.mpg").c_str()));
  EXPECT_EQ(frame_->m_nPlayVolume, 0);
  devices_->calls.clear();
  frame_->PlayAdjacentVolume(TRUE);
  frame_->PlayAdjacentVolume(TRUE);
  EXPECT_EQ(Played(), Calls({Rec("Show.-volume-02.mpg"), Rec("Show.-volume-03.mpg")}));
  EXPECT_EQ(frame_->m_nPlayVolume, 3);
}

TEST_F(FilePlaybackTest, WithoutAnAdjacentVolumeTheReceiverStopsAndThePanelShowsTheFavourite) {
  ASSERT_NE(Open(5), nullptr);
  Recording("Show.mpg");
  auto* second = new ProgramNode{};
  second->number = 21;
  std::strcpy(second->name, "Valley Two");
  auto* first = new ProgramNode{};
  first->number = 20;
  first->pNext = second;
  frame_->m_pFavoriteList = first;
  // Positions count from 0, so 1 is the second node and the panel has to show 21.
  frame_->m_nProgramPosition = 1;
  frame_->m_strPlayFilePath = Rec("Show.mpg").c_str();
  frame_->m_nPlayVolume = 0;
  devices_->calls.clear();
  frame_->PlayAdjacentVolume(TRUE);
  // The stop has to come before the panel's text, and PlayRecordedFile is among the prefixes so
  // that a file tried in between would show.
  EXPECT_EQ(Only({"StopDevice(", "PlayRecordedFile(", "frame.Panel("}),
            Calls({"StopDevice(-1)", "frame.Panel(21,Valley Two)"}));
  EXPECT_EQ(devices_->states[0], 2);
  // The nodes are taken off the frame before they are freed, or it would close with a pointer to
  // freed memory.
  frame_->m_pFavoriteList = nullptr;
  CMainFrameLists::FreeProgramList(first);
}

// Replay within the grace steps back one entry and stays on the first when none comes before it;
// after the grace, or without a list, it starts the same file again. Skip takes the entry after
// the playing one. A running receiver is stopped before the next file, an idle one (state 2) is
// started without a stop, and Replay in list mode does nothing for a file the list does not hold.
TEST_F(FilePlaybackTest, ReplayAndSkipStepThroughThePlayList) {
  const struct {
    const char* what;
    UINT command;
    int state, lastKind;
    BOOL listMode, grace;
    const char* playing;
    int entries;  // of the list a, b, c
    BOOL analogCapture;
    Calls played;
    bool stopped;  // Stop ran
    // Skip past the last entry of a playing list ends list mode along with the playback; from idle
    // the same step finds nothing and leaves the mode on.
    BOOL listModeAfter;
    Calls scans;
  } cases[] = {
      {"Replay just after a start: the previous entry", 33142, 5, 5, TRUE, TRUE, "b.mpg", 3, FALSE, {"a.mpg"}, true,
       TRUE, {}},
      {"Replay just after the first entry's start: it again", 33142, 5, 5, TRUE, TRUE, "a.mpg", 3, FALSE, {"a.mpg"},
       true, TRUE, {}},
      {"Replay after the grace: the same file", 33142, 5, 5, TRUE, FALSE, "b.mpg", 3, FALSE, {"b.mpg"}, true, TRUE, {}},
      {"Replay in fast forward without a list", 33142, 10, 5, FALSE, TRUE, "b.mpg", 3, FALSE, {"b.mpg"}, true, FALSE,
       {}},
      {"Replay of a file the list does not hold", 33142, 5, 5, TRUE, TRUE, "x.mpg", 3, FALSE, {}, false, TRUE, {}},
      {"Replay when idle after a listed file", 33142, 2, 5, TRUE, FALSE, "b.mpg", 3, FALSE, {"b.mpg"}, false, TRUE, {}},
      {"Replay when idle after an unlisted file", 33142, 2, 5, TRUE, FALSE, "x.mpg", 3, FALSE, {}, false, TRUE, {}},
      {"Replay when idle after a file, no list", 33142, 2, 5, FALSE, FALSE, "x.mpg", 3, FALSE, {"x.mpg"}, false, FALSE,
       {}},
      {"Replay when idle after a channel", 33142, 2, 1, FALSE, FALSE, "b.mpg", 3, FALSE, {}, false, FALSE, {}},
      {"Replay on an idle analog receiver scans FM", 33142, 2, 1, FALSE, FALSE, "b.mpg", 3, TRUE, {}, false, FALSE,
       {"frame.FmAutoScan(0)"}},
      {"Skip: the next entry", 33138, 5, 5, TRUE, FALSE, "b.mpg", 3, FALSE, {"c.mpg"}, true, TRUE, {}},
      {"Skip on the last entry stops", 33138, 5, 5, TRUE, FALSE, "c.mpg", 3, FALSE, {}, true, FALSE, {}},
      {"Skip without a list stops", 33138, 3, 5, FALSE, FALSE, "b.mpg", 3, FALSE, {}, true, FALSE, {}},
      {"Skip in a list of one stops", 33138, 11, 5, TRUE, FALSE, "a.mpg", 1, FALSE, {}, true, FALSE, {}},
      {"Skip when idle after a listed file", 33138, 2, 5, TRUE, FALSE, "a.mpg", 3, FALSE, {"b.mpg"}, false, TRUE, {}},
      {"Skip when idle after the last entry", 33138, 2, 5, TRUE, FALSE, "c.mpg", 3, FALSE, {}, false, TRUE, {}},
      {"Skip on an idle analog receiver scans FM", 33138, 2, 1, FALSE, FALSE, "b.mpg", 3, TRUE, {}, false, FALSE,
       {"frame.FmAutoScan(1)"}},
      {"no FM scan after a file", 33138, 2, 5, FALSE, FALSE, "b.mpg", 3, TRUE, {}, false, FALSE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Open(c.state), nullptr);
    const std::vector<std::string> list = {Recording("a.mpg"), Recording("b.mpg"), Recording("c.mpg")};
    Recording("x.mpg");
    for (int i = 0; i < c.entries; ++i) AddToPlayList({list[i]});
    frame_->m_nLastPlayKind = c.lastKind;
    frame_->m_bPlayListMode = c.listMode;
    frame_->m_bPlaybackStarting = c.grace;
    frame_->m_strPlayFilePath = Rec(c.playing).c_str();
    // The index names the entry that comes next, one past the playing one: for b.mpg it is 2, and
    // Skip then takes list[2], c.mpg. The unlisted x.mpg matches nothing, so the index stays as
    // the frame opened with it.
    for (int i = 0; i < c.entries; ++i)
      if (list[i] == Rec(c.playing)) frame_->m_nPlayListIndex = i + 1;  // as the list left it
    devices_->analogCaptureRecord = c.analogCapture;
    devices_->calls.clear();
    mfc::test::Command(frame_, c.command);
    Calls played;
    for (const std::string& path : Played()) played.push_back(path.substr(7));
    EXPECT_EQ(played, c.played);
    EXPECT_EQ(devices_->Called("StopDevice(-1)"), c.stopped);
    EXPECT_EQ(frame_->m_bPlayListMode, c.listModeAfter);
    EXPECT_EQ(devices_->CallsOf("frame.FmAutoScan("), c.scans);
    // The search below has no bound of its own: it relies on the played file being in the list,
    // which holds for the rows that get here.
    if (!c.played.empty() && c.listModeAfter) {
      // The list goes on after the entry played.
      int at = 0;
      while (Rec(c.played[0]) != list[at]) ++at;
      EXPECT_EQ(frame_->m_nPlayListIndex, at + 1);
    }
    Close();
  }
}

class PlayListFailureTest : public FilePlaybackTest {
 protected:
  // SendMessage returns only once the frame has handled the message, so calls and boxes can be
  // compared right after it.
  void StartList(LPARAM repeat) { frame_->SendMessage(WM_PLAY_RECORDED_FILE, 0, repeat); }
};

TEST_F(PlayListFailureTest, AnEntryThatIsMissingIsPassedOver) {
  ASSERT_NE(Open(), nullptr);
  AddToPlayList({Rec("Gone.mpg"), Recording("b.mpg")});
  std::vector<std::string> boxes;
  AnswerMessageBoxes(&boxes);
  devices_->calls.clear();
  StartList(0);
  EXPECT_EQ(boxes, std::vector<std::string>({"Missing: Gone (gone)"}));
  EXPECT_EQ(Played(), Calls({Rec("b.mpg")}));
  EXPECT_TRUE(frame_->m_bPlayListMode);
  EXPECT_EQ(frame_->m_nPlayListIndex, 2);
}

TEST_F(PlayListFailureTest, AListNoneOfWhoseEntriesPlaysEndsEvenWhenItRepeats) {
  for (LPARAM repeat : {0, 1}) {
    SCOPED_TRACE(repeat);
    ASSERT_NE(Open(), nullptr);
    AddToPlayList({Recording("a.mpg"), Recording("b.mpg")});
    // A refused file differs from a missing one: the receiver is still asked, so each try shows up
    // in the calls.
    devices_->playFileResult = 0;
    devices_->calls.clear();
    // With repeat 1 the list would start over at its end, so it has to notice a round in which
    // nothing played; otherwise this call would not return.
    StartList(repeat);
    EXPECT_EQ(Played(), Calls({Rec("a.mpg"), Rec("b.mpg")})) << "each tried once";
    EXPECT_FALSE(frame_->m_bPlayListMode);
    EXPECT_EQ(frame_->m_nPlayListIndex, 0);
    Close();
  }
}

TEST_F(PlayListFailureTest, TheEndOfAFileGoesOnPastAMissingEntry) {
  ASSERT_NE(Open(), nullptr);
  AddToPlayList({Recording("a.mpg"), Rec("Gone.mpg"), Recording("c.mpg")});
  StartList(0);
  std::vector<std::string> boxes;
  AnswerMessageBoxes(&boxes);
  devices_->calls.clear();
  // This one message has to carry the list past Gone.mpg to c.mpg, since a file that never started
  // sends no end of its own.
  frame_->SendMessage(WM_PLAYBACK_END, 0, 10);
  EXPECT_EQ(Played(), Calls({Rec("c.mpg")}));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(frame_->m_bPlayListMode);
}

// The receiver reports a file run backward to its start: the same file plays again
// and the list still goes on to the next file after it.
TEST_F(PlayListFailureTest, AFileEndedInFastBackwardPlaysAgainAndTheListGoesOn) {
  ASSERT_NE(Open(), nullptr);
  AddToPlayList({Recording("a.mpg"), Recording("b.mpg"), Recording("c.mpg")});
  StartList(0);
  frame_->SendMessage(WM_PLAYBACK_END, 0, 10);  // b plays
  devices_->states[0] = 11;
  devices_->calls.clear();
  // The index is 2 while b.mpg plays and has to be 2 again after the restart. Moved on, it would
  // leave c.mpg out at the next end; moved back, it would bring b.mpg a third time.
  frame_->SendMessage(WM_PLAYBACK_END, 0, 11);
  EXPECT_EQ(Played(), Calls({Rec("b.mpg")}));
  EXPECT_TRUE(frame_->m_bPlayListMode);
  devices_->calls.clear();
  frame_->SendMessage(WM_PLAYBACK_END, 0, 10);
  EXPECT_EQ(Played(), Calls({Rec("c.mpg")}));
}

}  // namespace
