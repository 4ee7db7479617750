// What a switch shows on the screen: the programme information of an analog
// start with its sound modes, an FM station's name, and the status texts of a
// failed or refused start.
#include "SwitchFrame.h"
#include "audio_frame.h"

namespace apptest {
namespace {

class SwitchOsdTest : public AudioFrameTest {
 protected:
  void SetUp() override {
    AudioFrameTest::SetUp();
    home_.Write("Language/English.txt",
                "String71=Still changing\r\nString72=Tuning failed\r\nString196=No sound card\r\n");
  }
  CString Status() const { return Osd(CMainFrame::kOsdStatus).GetText(); }
};

TEST_F(SwitchOsdTest, AnalogStartShowsTheNameAndTheSoundModes) {
  const struct {
    int modes, inUse;
    const char* text;
  } cases[] = {
      {1, 1, "Service 5"},  // one mode: no sound line
      {1 | 2, 2, "Service 5\r\nAudio: MONO, [STEREO]"},
      {1 | 16 | 32, 32, "Service 5\r\nAudio: MONO, SAP-A, [SAP-B]"},
      {2 | 64, 64, "Service 5\r\nAudio: STEREO, [SAP-C]"},
  };
  for (const auto& c : cases) {
    devices_.tvAudioModes = c.modes;
    devices_.tvAudioMode = c.inUse;
    devices_.states[0] = 2;
    ProgramRecord record = Record(kSourceAnalog, 5);
    frame_.PlayChannel(&record);
    EXPECT_EQ(std::string(Osd(CMainFrame::kOsdProgramInfo).GetText()), c.text) << c.modes;
  }
}

TEST_F(SwitchOsdTest, FmStationNameGoesToTheMessageLine) {
  ProgramRecord record = Record(kSourceFM, 9, 101200000);
  frame_.PlayChannel(&record);
  EXPECT_EQ(std::string(Osd(CMainFrame::kOsdMessage).GetText()), "9 Service");
}

TEST_F(SwitchOsdTest, StatusLineTellsAFailedARefusedAndASoundlessStart) {
  devices_.playResult = FALSE;
  ProgramRecord record = Record(kSourceSatellite, 7);
  frame_.PlayChannel(&record);
  EXPECT_EQ(std::string(Status()), "Tuning failed");
  devices_.playResult = TRUE;
  frame_.m_bLastSwitchFailed = FALSE;
  devices_.channelChangeRunning = 1;
  frame_.PlayChannel(&record);
  EXPECT_EQ(std::string(Status()), "Still changing");
  devices_.channelChangeRunning = 0;
  devices_.audioOutput = 0;
  frame_.PlayChannel(&record);
  EXPECT_EQ(std::string(Status()), "No sound card");
}

}  // namespace
}  // namespace apptest
