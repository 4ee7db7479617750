// The commands beside the program lists: "Last Channel", the antenna signal
// finder's choice of receiver, Stop while a picture series runs, the scan
// dialogs and the scan power mode.
#include <functional>

#include "ScanFrame.h"
#include "SettingsSeed.h"
#include "SwitchFrame.h"
#include "channel_keys_frame.h"
#include "app/MultiCaptureDlg.h"
#include "program_lists_fixture.h"

namespace apptest {
namespace {

// Receivers of given types before the file-playback graph, which is the last index.
class ReceiversDeviceManager : public RecordingDeviceManager {
 public:
  // Index 0 is then the one receiver and index 1 the file-playback graph. A table that sets 3 gets
  // receivers 0 to 2, with the graph at 3.
  int lastIndex = 1;  // one receiver
  // Type 8 counts as terrestrial in the finder's table, so a receiver that a case leaves out keeps
  // that type. Such an index must not be below lastIndex unless the case means it to be a
  // candidate.
  int types[kDevices] = {8, 8, 8, 8, 8};
  int GetLastDeviceIndex() const override { return lastIndex; }
  int GetDeviceType(int index) const override { return types[Resolve(index)]; }
};

// The switch's frame whose signal finder notes the receiver it runs for and the monitor's flag meanwhile.
class FinderFrame : public SwitchFrame {
 public:
  using SwitchFrame::SwitchFrame;
  std::vector<std::string> finder;

 protected:
  void RunSignalFinderDialog(int device) override {
    // The flag is read at the moment the finder would open. If polling still ran, the entry would
    // read "finder(2,polling)" and match no expected row.
    finder.push_back("finder(" + std::to_string(device) + (m_bMonitorEnabled ? ",polling)" : ")"));
  }
};

class ListCommandsTest : public SwitchTest {
 protected:
  void SetUp() override {
    SwitchTest::SetUp();
    // Number 7 stands in both the favourites and the analog list. A number alone therefore does
    // not tell which record "Last Channel" means, and the flag for the previous source has to
    // choose the list.
    frame_.m_pFavoriteList = List({{11000, 103, 3, "Three"}, {11000, 107, 7, "Seven"}}, kSourceSatellite);
    frame_.m_pAnalogList = List({{0, 0, 7, "Analog Seven"}}, kSourceAnalog);
  }
  void TearDown() override {
    // The loop goes over the addresses of the two members, so each one is cleared once its records
    // are freed and nothing later in the teardown can walk them.
    for (ProgramNode** list : {&frame_.m_pFavoriteList, &frame_.m_pAnalogList}) {
      CMainFrameLists::FreeProgramList(*list);
      *list = nullptr;
    }
    SwitchTest::TearDown();
  }
  ReceiversDeviceManager receivers_;
  // The frame keeps working with receivers_, so it is declared after it: members are destroyed in
  // reverse order, and the manager outlives the frame.
  FinderFrame frame_{&receivers_};
};

TEST_F(ListCommandsTest, LastChannelTwiceComesBack) {
  frame_.PlayChannel(frame_.m_pFavoriteList);
  frame_.PlayChannel(frame_.m_pFavoriteList->pNext);
  // After 3 and then 7 were played, 3 is the previous number. Going back plays 3 and makes 7 the
  // previous one in turn, which is why the second call returns to 7 instead of going further back.
  frame_.OnLastChannel();
  EXPECT_EQ(frame_.m_currentProgram.number, 3);
  frame_.OnLastChannel();
  EXPECT_EQ(frame_.m_currentProgram.number, 7);
  EXPECT_EQ(receivers_.CallsOf("PlayProgram"),
            (std::vector<std::string>{"PlayProgram(3)", "PlayProgram(7)", "PlayProgram(3)", "PlayProgram(7)"}));
}

struct LastCase {
  const char* name;
  int lastIndex;       // the device manager's last index
  int state;           // of the current device
  bool analogBefore;   // the previous program was analog or FM
  int previous;        // its number
  // The stop and play calls in the order they must come. An empty list means the command neither
  // stops nor plays.
  std::vector<std::string> plays;
};

class LastChannelTableTest : public ListCommandsTest, public ::testing::WithParamInterface<LastCase> {};

TEST_P(LastChannelTableTest, PlaysThePreviousChannelOfItsList) {
  const LastCase& c = GetParam();
  receivers_.lastIndex = c.lastIndex;
  receivers_.states[0] = c.state;
  // The previous channel is written straight into the frame instead of being reached by playing,
  // so the call log holds nothing but what OnLastChannel itself did.
  frame_.m_bPrevSourceAnalogOrFm = c.analogBefore;
  frame_.m_nPreviousNumber = c.previous;
  frame_.OnLastChannel();
  // The names match as beginnings: "frame.Stop" also picks up "frame.StopAndReturnToLive".
  EXPECT_EQ(receivers_.CallsOfAny({"PlayProgram", "PlayAnalogProgram", "frame.Stop"}), c.plays);
}

// In state 1 the frame stops first and then plays 3. In state 2 the analog row plays 7 without a
// stop, and takes it from the analog list although the favourites have a 7 too. With two
// receivers, or in state 4, the log stays empty. Number 5 is in neither list, so the lookup has to
// fail before any stop is made.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastChannelTableTest,
    ::testing::Values(LastCase{"LiveDigitalFromTheFavourites", 1, 1, false, 3, {"frame.StopAndReturnToLive", "PlayProgram(3)"}},
                      LastCase{"AnalogFromTheAnalogList", 1, 2, true, 7, {"PlayAnalogProgram(7,0)"}},
                      LastCase{"TwoReceiversDoNothing", 2, 2, false, 3, {}},
                      LastCase{"NotWhileRecording", 1, 4, false, 3, {}},
                      // Playing no record would only stop what plays now.
                      LastCase{"APreviousChannelNoLongerListedStopsNothing", 1, 1, false, 5, {}}),
    [](const ::testing::TestParamInfo<LastCase>& info) { return std::string(info.param.name); });

struct FinderCase {
  const char* name;
  int lastIndex;
  // Entry i belongs to receiver i. The vectors may be shorter than the manager's arrays; entries
  // past their end keep the manager's defaults.
  std::vector<int> types, states;
  int current;
  // When false, a stop is noted but leaves the receiver's state as it was. The finder must then
  // stay closed, since its receiver is still busy.
  bool stopGoesIdle;
  std::vector<std::string> calls;  // the frame's stops and the finder
};

class SignalFinderTest : public ListCommandsTest, public ::testing::WithParamInterface<FinderCase> {};

TEST_P(SignalFinderTest, RunsOnATerrestrialReceiverThatIsFree) {
  const FinderCase& c = GetParam();
  receivers_.lastIndex = c.lastIndex;
  receivers_.current = c.current;
  frame_.stopGoesIdle = c.stopGoesIdle;
  for (size_t i = 0; i < c.types.size(); ++i) receivers_.types[i] = c.types[i];
  for (size_t i = 0; i < c.states.size(); ++i) receivers_.states[i] = c.states[i];
  frame_.OnSignalFinder();
  // Stops and finder runs are kept in two logs. They are joined with the stops first, so the
  // expected rows are written in that order.
  std::vector<std::string> calls = receivers_.CallsOf("frame.");
  calls.insert(calls.end(), frame_.finder.begin(), frame_.finder.end());
  EXPECT_EQ(calls, c.calls);
  // This holds for every row, also where no finder opened. Together with the missing ",polling"
  // mark it shows that the flag goes off only for the time of the dialog.
  EXPECT_TRUE(frame_.m_bMonitorEnabled) << "the frame's polling runs again";
}

// In the first row receiver 1 is terrestrial but busy, so idle receiver 2 is taken and nothing is
// stopped. With none idle, a busy current receiver returns to live, while a busy other one is
// stopped by its index: StopDevice(1), then finder(1). In the last row the type 8 at index 1 does
// not count, because lastIndex 1 makes that index the playback graph.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignalFinderTest,
    ::testing::Values(
        FinderCase{"TheFirstIdleTerrestrial", 3, {4, 8, 0x40000}, {2, 1, 2}, 0, true, {"finder(2)"}},
        FinderCase{"ABusyCurrentReceiverBackToIdle", 2, {8, 4}, {1, 2}, 0, true, {"frame.StopAndReturnToLive", "finder(0)"}},
        FinderCase{"ABusyOtherReceiverStopped", 2, {4, 0x20000}, {2, 4}, 0, true, {"frame.StopDevice(1)", "finder(1)"}},
        FinderCase{"AStopThatChangesNothingEndsIt", 1, {16}, {4}, 0, false, {"frame.StopAndReturnToLive"}},
        FinderCase{"NoTerrestrialReceiver", 2, {4, 1}, {2, 2}, 0, true, {}},
        FinderCase{"TheFilePlaybackGraphIsNoReceiver", 1, {4, 8}, {2, 2}, 0, true, {}}),
    [](const ::testing::TestParamInfo<FinderCase>& info) { return std::string(info.param.name); });

TEST_F(ListCommandsTest, StopIsOffWhileAPictureSeriesShowsItsDialog) {
  EnableUi stop;
  frame_.OnUpdateStop(&stop);
  // Checked first so that the later false can come only from the dialog pointer, the one thing
  // that changes between the two calls.
  EXPECT_TRUE(stop.enabled);
  CMultiCaptureDlg series(&frame_);
  frame_.m_pMultiCaptureDlg = &series;
  frame_.OnUpdateStop(&stop);
  // The pointer leads to a local object. It is cleared before that object goes out of scope,
  // because the fixture's teardown and the frame's destructor run afterwards.
  frame_.m_pMultiCaptureDlg = nullptr;
  EXPECT_FALSE(stop.enabled);
}

TEST_F(ListCommandsTest, AScanKeepsTheViewingPowerModeUntilItEnds) {
  frame_.EnterScanPowerMode();
  EXPECT_EQ(frame_.m_nPowerMgr, 1);
  // The mode is kept twice, in the frame and in the stored settings, and both have to change on
  // entering and on leaving. A stored 1 left behind would outlast the scan.
  EXPECT_EQ(StoredDword("PowerMgr"), 1u);
  frame_.LeaveScanPowerMode();
  EXPECT_EQ(frame_.m_nPowerMgr, 0);
  EXPECT_EQ(StoredDword("PowerMgr"), 0u);
}

TEST_F(ScanMessagesTest, TheProgressDialogThenTheSummaryWithTheCounts) {
  // 99 is a value the hook cannot produce here. If the progress dialog never ran, it would stay
  // and the check for 0 would fail.
  size_t summariesBeforeProgress = 99;
  frame_.whileProgressShows = [&] { summariesBeforeProgress = frame_.summaries.size(); };
  frame_.m_nScanTvCount = 3;
  frame_.m_nScanRadioCount = 1;
  frame_.ShowScanDialogs();
  EXPECT_EQ(frame_.progressRuns, 1);
  EXPECT_EQ(summariesBeforeProgress, 0u) << "the summary follows the progress dialog";
  EXPECT_EQ(frame_.summaries, (std::vector<std::string>{"3 TV, 1 Radio"}));
  // The summary text needs the counts, so they are cleared only after it is made; the next scan
  // then counts from zero.
  EXPECT_EQ(frame_.m_nScanTvCount, 0);
  EXPECT_EQ(frame_.m_nScanRadioCount, 0);
}

}  // namespace
}  // namespace apptest
