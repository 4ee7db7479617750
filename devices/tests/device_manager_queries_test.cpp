// The device manager's state queries over the default home's four receivers
// and the file-playback graph (indexes 0 .. 4).
#include <gtest/gtest.h>

#include "device_manager_fixture.h"

namespace {

// The base fixture is set up first, then the home is installed, and only then does Discover fill
// the manager, because discovery has to find the installed receivers. A new fixture object per
// test means states set in one test cannot reach another.
class DeviceManagerQueriesTest : public devicetest::DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    InstallDefaultHome();
    Discover(m_);
  }
  // Every graph idle and nothing playing, then the given states by index.
  void States(std::initializer_list<std::pair<int, int>> indexState) {
    // GetLastDeviceIndex is an index, not a count, so the bound is inclusive: with 4 the loop
    // resets graphs 0 to 4, the file-playback graph included.
    for (int i = 0; i <= m_.GetLastDeviceIndex(); ++i) {
      m_.SetDeviceState(kStateIdle, i);
      m_.SetPlayMode(kPlayNothing, i);
    }
    // Applied after the reset, so a second call forgets the first: States({}) leaves the whole set
    // idle again.
    for (auto [index, state] : indexState) m_.SetDeviceState(state, index);
  }
  CDeviceManager m_;
};

TEST_F(DeviceManagerQueriesTest, StatesAndPlayModesByIndex) {
  ASSERT_EQ(m_.GetLastDeviceIndex(), 4);
  States({{1, kStateRecording}, {3, kStateLive}});
  m_.SetPlayMode(kPlayLiveRadio, 3);
  struct Case {
    int index;
    int state, mode;
  } cases[] = {
      {1, kStateRecording, kPlayNothing},
      {3, kStateLive, kPlayLiveRadio},
      {-1, kStateIdle, kPlayNothing},   // the current device, 0
      {100, kStateIdle, kPlayNothing},  // the device last started: 0 before any play
      {5, 0, 0},                        // no graph
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_.GetDeviceState(c.index), c.state) << c.index;
    EXPECT_EQ(m_.GetPlayMode(c.index), c.mode) << c.index;
  }
  // Index -1 resolves to the current device on writes as well as reads, so the state must show up
  // on graph 0.
  m_.SetDeviceState(kStateLive, -1);
  EXPECT_EQ(m_.GetGraph(0)->GetDeviceState(), kStateLive);
  m_.SetDeviceState(kStateLive, 9);  // no graph: nothing changes, nothing fails
  EXPECT_EQ(m_.GetDeviceState(9), 0);
}

TEST_F(DeviceManagerQueriesTest, FindingAndCountingDevicesInAState) {
  States({{2, kStateRecording}, {4, kStateRecording}});
  m_.SetPlayMode(kPlayFm, 3);
  // The find members return the index plus one, which keeps 0 free for "none found". The first
  // match wins: indexes 2 and 4 are recording and the answer is 3.
  EXPECT_EQ(m_.FindDeviceInState(kStateRecording), 3);  // 1 + index 2
  EXPECT_EQ(m_.FindDeviceInState(kStateIdle), 1);
  EXPECT_EQ(m_.FindDeviceInState(kStateScanning), 0);
  EXPECT_EQ(m_.FindDeviceInPlayMode(kPlayFm), 4);
  EXPECT_EQ(m_.FindDeviceInPlayMode(kPlayLiveTv), 0);
  EXPECT_FALSE(m_.AreAllDevicesInState(kStateIdle));
  States({});
  EXPECT_TRUE(m_.AreAllDevicesInState(kStateIdle));
  EXPECT_TRUE(CDeviceManager().AreAllDevicesInState(kStateLive)) << "without graphs every device is in any state";
  EXPECT_EQ(CDeviceManager().FindDeviceInState(0), 0);
}

TEST_F(DeviceManagerQueriesTest, PictureModeCodeByStateAndKind) {
  struct Case {
    int state, kind, code;
  } cases[] = {
      {1, 1, 13370}, {1, 4, 9274}, {2, 1, 2097}, {3, 1, 8199},  {4, 4, 8194}, {5, 1, 107270},
      {6, 1, 9219},  {7, 1, 9411}, {8, 1, 195},  {11, 4, 195},  {12, 1, 2},   {0, 1, 0},
      {13, 1, 0},    {-1, 1, 0},
      {1, 10, 2097}, {12, 10, 2097}, {0, 10, 2097},  // an FM program: what an idle device allows
  };
  // Kind 10 overrides the state: states 1, 12 and 0 give 2097, the code that state 2 has for kind
  // 1.
  for (const Case& c : cases)
    EXPECT_EQ(m_.GetPictureModeCode(c.state, c.kind), c.code) << c.state << " kind " << c.kind;
  EXPECT_EQ(CDeviceManager().GetPictureModeCode(1, 1), 0) << "no current device";
}

TEST_F(DeviceManagerQueriesTest, ValuesWithoutAGraph) {
  CDeviceManager none;
  // The audio modes fall back to 1 here, not to 0 as the other two do.
  EXPECT_EQ(none.GetTvAudioModes(-1), 1);
  EXPECT_EQ(none.IsH264Decoder(-1), 0);
  EXPECT_EQ(none.GetPlaybackRate(), 0);
}

}  // namespace
