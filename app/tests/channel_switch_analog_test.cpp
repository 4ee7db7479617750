// The analog and AV starts: the sound card's lines, the inputs and tuning, the
// stop before a change of video standard; and the second picture's start.
#include <algorithm>

#include "SwitchFrame.h"

namespace apptest {
namespace {

using V = std::vector<std::string>;
// The calls that lead sound and picture in an analog start. The filtered log keeps the order in
// which they were made, so the expected lists check the sequence too; PlayAnalogProgram marks
// where the full start falls between the two rounds of tuning.
const std::set<std::string> kRouting = {"RouteTvAudio", "SetMixerControl", "SelectAnalogInput", "TuneAnalogChannel",
                                        "ChangeAnalogChannel", "PlayAnalogProgram", "ControlAudio"};

// Gives each sound source its own line number, 3, 5 or 6, so that a mixer call in the log shows by
// its number which source it was for.
class AnalogSwitchTest : public SwitchTest {
 protected:
  void SetUp() override {
    SwitchTest::SetUp();
    // Analog line 3 on card 1, AV line 5 on card 2, FM line 6 on card 0.
    frame_.m_nAnalogAudioCardId = 1;
    frame_.m_nAnaAudioInputType = 3;
    frame_.m_nAvAudioInput = 2;
    frame_.m_nAvAudioSelect = 5;
    frame_.m_nFmAudioCardId = 999;
    frame_.m_nFmAudioSelect = 6;
    frame_.m_dwDeviceTypeWord = 0x200;  // an analog part
  }
  SwitchFrame frame_{&devices_};
};

TEST_F(AnalogSwitchTest, FullStartRoutesTheLinesThenTunes) {
  const struct {
    const char* name;
    int number;
    int svideoStandard;
    BOOL muted;
    V calls;
  } cases[] = {
      {"channel", 5, 0, FALSE,
       {"SetMixerControl(4,1,6,-1)", "RouteTvAudio(1,5)", "SetMixerControl(4,1,5,-1)", "SetMixerControl(24,0,3,-1)",
        "SetMixerControl(4,0,3,-1)", "SelectAnalogInput(1,1,1)", "TuneAnalogChannel(1,27500,1,11000)",
        "PlayAnalogProgram(5,0)", "SelectAnalogInput(1,1,1)", "TuneAnalogChannel(1,27500,1,11000)"}},
      // An S-video input without a standard set starts with PAL-I.
      {"svideo", 998, 0, FALSE,
       {"SetMixerControl(4,1,6,-1)", "RouteTvAudio(0,5)", "SetMixerControl(24,0,3,-1)", "SetMixerControl(4,1,3,-1)",
        "SetMixerControl(4,0,5,-1)", "SetMixerControl(24,0,5,-1)", "SelectAnalogInput(3,1,1)",
        "TuneAnalogChannel(1,27500,1,256)", "PlayAnalogProgram(998,0)", "SelectAnalogInput(3,1,1)",
        "TuneAnalogChannel(1,27500,1,256)", "RouteTvAudio(0,5)"}},
      // Muted: the AV line stays muted and the receiver's sound is muted too.
      {"composite muted", 999, 512, TRUE,
       {"SetMixerControl(4,1,6,-1)", "RouteTvAudio(0,5)", "SetMixerControl(24,0,3,-1)", "SetMixerControl(4,1,3,-1)",
        "SetMixerControl(24,0,5,-1)", "SelectAnalogInput(2,1,1)", "TuneAnalogChannel(1,27500,1,512)",
        "ControlAudio(1,1,0,-1)", "PlayAnalogProgram(999,1)", "SelectAnalogInput(2,1,1)",
        "TuneAnalogChannel(1,27500,1,512)", "RouteTvAudio(0,5)"}},
  };
  for (const auto& c : cases) {
    devices_.calls.clear();
    // The rounds share one frame. The idle state and a satellite program as the last one make each
    // round a full start; after an analog program on a playing device the quick change would run
    // instead.
    devices_.states[0] = 2;
    frame_.m_lastProgram = Record(kSourceSatellite, 1);
    frame_.m_nSVideoStandardValue = c.svideoStandard;
    frame_.m_bMute = c.muted;
    ProgramRecord record = Record(kSourceAnalog, c.number);
    frame_.PlayChannel(&record);
    EXPECT_EQ(Only(devices_, kRouting), c.calls) << c.name;
    // The numbers 998 and 999 stand for the S-video and composite inputs and give sources 3 and 4;
    // a tuned channel gives 2.
    EXPECT_EQ(frame_.m_nCurrentSource, c.number == 998 ? 3 : c.number == 999 ? 4 : 2) << c.name;
    EXPECT_EQ(frame_.m_nLastPlayKind, 1) << c.name;
  }
  EXPECT_EQ(frame_.m_nSVideoStandardValue, 512);
  EXPECT_EQ(frame_.m_nLastAnalogNumber, 5) << "the AV inputs are not analog channels";
}

TEST_F(AnalogSwitchTest, QuickChangeBetweenChannelsKeepsTheGraph) {
  devices_.states[0] = 1;
  frame_.m_lastProgram = Record(kSourceAnalog, 4);
  // The standards are static, one for each device, and outlive a test, so each test that depends
  // on them sets them itself.
  CMainFrame::s_lastAnalogStandard[0] = 11000;  // the same standard
  ProgramRecord record = Record(kSourceAnalog, 5);
  frame_.PlayChannel(&record);
  EXPECT_EQ(Only(devices_, kRouting),
            (V{"RouteTvAudio(1,5)", "TuneAnalogChannel(1,27500,1,11000)", "ChangeAnalogChannel(5,1)",
               "SetMixerControl(4,1,5,-1)", "SetMixerControl(24,0,3,-1)", "SetMixerControl(4,0,3,-1)"}));
  EXPECT_FALSE(devices_.Called("frame.StopAndReturnToLive"));
  EXPECT_FALSE(frame_.m_bAnalogReselect);
  EXPECT_EQ(frame_.m_currentProgram.number, 5);
}

TEST_F(AnalogSwitchTest, AChangeOfVideoStandardStopsFirstAndWaits) {
  const struct {
    const char* name;
    int playingNumber;  // what the device plays
    int lastStandard;
    int recordStandard;
    bool stops;
  } cases[] = {
      {"same standard", 4, 11000, 11000, false},
      {"other standard", 4, 11000, 12000, true},
      {"from an AV input", 998, 11000, 11000, true},
  };
  for (const auto& c : cases) {
    devices_.calls.clear();
    devices_.states[0] = 1;
    frame_.stopGoesIdle = false;  // the stop leaves the graph for the new tune
    frame_.m_lastProgram = Record(kSourceAnalog, c.playingNumber);
    ProgramRecord playing = Record(kSourceAnalog, c.playingNumber, c.lastStandard);
    // The device manager keeps just the pointer, so the record has to live through PlayChannel,
    // and the pointer is cleared before the record goes out of scope at the end of the round.
    devices_.playing[0] = reinterpret_cast<GraphProgram*>(&playing);
    CMainFrame::s_lastAnalogStandard[0] = c.lastStandard;
    ProgramRecord record = Record(kSourceAnalog, 5, c.recordStandard);
    frame_.PlayChannel(&record);
    const V stop = {"frame.StopAndReturnToLive", "frame.Wait(100)"};
    V expected;
    if (c.stops) expected = stop;
    // Leaving an AV input costs one stop and wait, even at the same standard. A new standard costs
    // two: from 11000 to 12000 the log reads stop, wait, stop, wait.
    if (c.stops && c.recordStandard != c.lastStandard) expected.insert(expected.end(), stop.begin(), stop.end());
    EXPECT_EQ(Only(devices_, {"frame.StopAndReturnToLive", "frame.Wait"}), expected) << c.name;
    devices_.playing[0] = nullptr;
  }
}

// Unlike a digital start that fails, which leaves the tried program as the current one, a failed
// analog start leaves program 3 in place and sets no play mode.
TEST_F(AnalogSwitchTest, AStartThatFailsKeepsTheCurrentProgram) {
  devices_.playResult = FALSE;
  frame_.m_currentProgram = Record(kSourceSatellite, 3);
  ProgramRecord record = Record(kSourceAnalog, 5);
  frame_.PlayChannel(&record);
  EXPECT_EQ(frame_.m_currentProgram.number, 3);
  EXPECT_TRUE(devices_.CallsOf("SetPlayMode").empty());
}

// The second picture: picture-in-picture on while a device plays.
class SecondPictureTest : public AnalogSwitchTest {
 protected:
  void SetUp() override {
    AnalogSwitchTest::SetUp();
    frame_.m_bPipOn = TRUE;
    devices_.states[0] = 1;  // the main picture plays on device 0
    devices_.states[1] = 2;
    devices_.pickDevice = 1;
    // The satellite program 3 belongs to the main picture; the tests below tell by its number
    // whether a second picture's start has replaced it.
    frame_.m_currentProgram = Record(kSourceSatellite, 3);
  }
};

TEST_F(SecondPictureTest, DigitalStartsAtOnceAndKeepsTheMainPicture) {
  // On the main picture a running change would refuse the request, and the positioner settings
  // below would move the dish. The second picture's start must do neither.
  devices_.channelChangeRunning = 1;  // no busy refusal
  frame_.m_bDiseqcPositioner = TRUE;
  devices_.deviceType = 1;
  ProgramRecord record = Record(kSourceSatellite, 7);
  record.tuning.positionerSlot = 2;
  frame_.PlayChannel(&record);
  EXPECT_EQ(devices_.CallsOf("PlayProgram"), (V{"PlayProgram(7)"}));
  EXPECT_TRUE(devices_.CallsOf("Positioner").empty());
  EXPECT_TRUE(devices_.CallsOf("frame.Stop").empty());
  EXPECT_EQ(frame_.m_currentProgram.number, 3);
  EXPECT_EQ(frame_.m_nCurrentSource, 1);
}

TEST_F(SecondPictureTest, AnalogWithAnotherStandardStopsThePickedDevicesPlaybackAndWaits) {
  devices_.states[1] = 1;
  devices_.deviceClass = 2;  // an analog graph: the picked device stays up for the quick change
  frame_.stopGoesIdle = false;
  devices_.stateAfterStop = -1;  // the playback stop leaves the graph for the quick change
  ProgramRecord playing = Record(kSourceAnalog, 4, 11000);
  devices_.playing[1] = reinterpret_cast<GraphProgram*>(&playing);
  CMainFrame::s_lastAnalogStandard[1] = 11000;
  CMainFrame::s_lastAnalogStandard[0] = 12000;  // the main picture's own value is not the one compared
  ProgramRecord record = Record(kSourceAnalog, 5, 11000);
  frame_.PlayChannel(&record);
  EXPECT_TRUE(devices_.CallsOf("frame.Wait").empty()) << "same standard on the second picture";
  EXPECT_EQ(Only(devices_, {"TuneAnalogChannel", "ChangeAnalogChannel"}),
            (V{"TuneAnalogChannel(1,27500,1,11000)", "ChangeAnalogChannel(5,1)"}));

  devices_.calls.clear();
  // 12000 equals device 0's standard but not device 1's 11000, so the two waits show that the
  // picked device's value decides. With device 0's value the results of both starts would be
  // swapped.
  ProgramRecord other = Record(kSourceAnalog, 6, 12000);
  frame_.PlayChannel(&other);
  EXPECT_EQ(devices_.CallsOf("frame.Wait"), (V{"frame.Wait(100)", "frame.Wait(100)"}));
  const auto tune = std::find(devices_.calls.begin(), devices_.calls.end(), "TuneAnalogChannel(1,27500,1,12000)");
  const auto wait = std::find(devices_.calls.begin(), devices_.calls.end(), "frame.Wait(100)");
  EXPECT_TRUE(wait < tune) << "the wait comes before the tune";
}

// The station plays on device 1 while device 0 stays current, so the program, the mixer lines, the
// play mode and the power setting of the main picture must stay as they are.
TEST_F(SecondPictureTest, FmOnAnotherDeviceLeavesTheMainProgram) {
  ProgramRecord record = Record(kSourceFM, 9, 101200000);
  frame_.PlayChannel(&record);
  EXPECT_EQ(devices_.CallsOf("PlayFmProgram"), (V{"PlayFmProgram(9)"}));
  EXPECT_EQ(frame_.m_currentProgram.number, 3);
  EXPECT_TRUE(devices_.CallsOf("SetMixerControl").empty()) << "the lines belong to the current device";
  EXPECT_TRUE(devices_.CallsOf("SetPlayMode").empty());
  EXPECT_EQ(frame_.m_nPowerMgr, 0) << "power mode and settings untouched";
}

TEST_F(SecondPictureTest, TheSameFmStationOnABusyDeviceIsNotRestarted) {
  devices_.pickDevice = 0;
  // Stations are compared by frequency: numbers 3 and 4 differ, but both lie at 98500000, so
  // nothing is stopped or started.
  frame_.m_currentProgram = Record(kSourceFM, 3, 98500000);
  ProgramRecord record = Record(kSourceFM, 4, 98500000);
  frame_.PlayChannel(&record);
  EXPECT_TRUE(devices_.CallsOf("PlayFmProgram").empty());
  EXPECT_TRUE(devices_.CallsOf("frame.StopDevice").empty());
}

TEST_F(SecondPictureTest, FmOnTheCurrentDeviceBecomesTheCurrentProgram) {
  devices_.pickDevice = 0;
  ProgramRecord record = Record(kSourceFM, 9, 101200000);
  frame_.PlayChannel(&record);
  // Device 0 is playing, so it is stopped before the station starts. As it is also the current
  // device, the play mode changes and the station becomes the current, last FM and pending
  // program.
  EXPECT_EQ(Only(devices_, {"frame.StopDevice", "PlayFmProgram", "SetPlayMode"}),
            (V{"frame.StopDevice(0)", "PlayFmProgram(9)", "SetPlayMode(6,-1)"}));
  EXPECT_EQ(frame_.m_currentProgram.number, 9);
  EXPECT_EQ(frame_.m_lastFmProgram.number, 9);
  EXPECT_EQ(frame_.m_pendingProgram.number, 9);
}

TEST_F(SecondPictureTest, AStopThatChangesNothingEndsTheStart) {
  devices_.states[1] = 1;
  // The device stays in state 1 after its stop, and the start must give up there instead of
  // playing on a device that is still busy.
  frame_.stopGoesIdle = false;
  ProgramRecord record = Record(kSourceFM, 9, 101200000);
  frame_.PlayChannel(&record);
  EXPECT_EQ(devices_.CallsOf("frame.StopDevice"), (V{"frame.StopDevice(1)"}));
  EXPECT_TRUE(devices_.CallsOf("PlayFmProgram").empty());
}

}  // namespace
}  // namespace apptest
