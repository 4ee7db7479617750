// The disc part of a recording's start: the checks of the picture and of the
// disc in the writer, the recorder set up and started, the hard-disk part
// going on when the disc refuses; and the end of a disc recording.
#include <gtest/gtest.h>

#include "RecordingFrame.h"

#include <string>
#include <vector>

#include "devices/DeviceStates.h"

namespace {

using Calls = std::vector<std::string>;

// Each test starts with the disc as a target beside the hard disk, and with a writer that is
// ready; a test that wants something else changes it before its start.
class RecordingDiscTest : public apptest::RecordingFrameTest {
 protected:
  // The base set-up comes first, since the settings are written into its frame.
  void SetUp() override {
    RecordingFrameTest::SetUp();
    frame_->discWriterReady = TRUE;
    frame_->m_nRecordToDvdBurn = 1;
    frame_->m_nRecordFormat = 1;
    frame_->m_nRecordDrive = 1;
    frame_->m_strDiscVolume = "Evening";
  }
};

// The recorder's settings in the order they must arrive. They are made before the disc is judged,
// so a refused disc still shows all four calls.
const Calls kDiscSetUp = {"SetDvdVolumeTitle(Evening)", "SetDvdBurnOption(2)", "SetDvdBurnOption(1)",
                          "SetDvdCurrentDevice(1)"};

// The picture is checked first: too large, progressive or absent, and the recorder is not even set
// up. Then the disc decides: types 0, 1 and 7 are refused whatever their free space, and type 4 is
// refused with 0 bytes free. Type 5 with 0 bytes passes as blank, and the unnamed type 9 passes
// too. Each refusal releases the writer.
TEST_F(RecordingDiscTest, TheDiscStartsOnlyForAPictureAndADiscItCanTake) {
  const LONGLONG GiB = LONGLONG{1} << 30;
  struct Case {
    const char* what;
    int width, height, scan, type;
    LONGLONG freeBytes;
    HRESULT start;
    // What the start must reach: the settings made, StartDvdRecording called, the writer released,
    // the disc recording on. Only a recorder that refuses is both started and released.
    bool setUp, started, released, recording;
    const char* message;
    const char* typeName;  // "earlier": the text stays
  } cases[] = {
      {"a DVD-R", 720, 576, 0, 3, 4 * GiB, S_OK, true, true, false, true, nullptr, "DVD-R"},
      {"a blank DVD+R that reports no room", 720, 576, 0, 5, 0, S_OK, true, true, false, true, nullptr, "DVD+R"},
      {"a CD-RW", 352, 288, 0, 2, GiB / 2, S_OK, true, true, false, true, nullptr, "CD-RW"},
      {"a full DVD-RW", 720, 576, 0, 4, 0, S_OK, true, false, true, false, "no disc", "DVD-RW"},
      {"a CD-R", 720, 576, 0, 1, GiB / 2, S_OK, true, false, true, false, "no disc", "CD-R"},
      {"a DVD-RAM", 720, 576, 0, 7, 4 * GiB, S_OK, true, false, true, false, "no disc", "DVD-RAM"},
      {"no disc", 720, 576, 0, 0, 4 * GiB, S_OK, true, false, true, false, "no disc", "Unknown"},
      {"a type the recorder does not name", 720, 576, 0, 9, 4 * GiB, S_OK, true, true, false, true, nullptr,
       "earlier"},
      {"the recorder refuses", 720, 576, 0, 3, 4 * GiB, E_FAIL, true, true, true, false, nullptr, "DVD-R"},
      {"a 1920 x 1080 picture", 1920, 1080, 0, 3, 4 * GiB, S_OK, false, false, true, false, "no disc picture",
       "earlier"},
      {"a progressive picture", 720, 576, 1, 3, 4 * GiB, S_OK, false, false, true, false, "no disc picture",
       "earlier"},
      {"no picture yet", 0, 0, 0, 3, 4 * GiB, S_OK, false, false, true, false, nullptr, "earlier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.calls.clear();
    shown_.clear();
    devices_.states[0] = 1;
    frame_->m_bDiscRecording = FALSE;
    frame_->m_strDiscTypeName = "earlier";
    // The timer of an earlier case would otherwise look like one started by this case.
    frame_->StopFrameTimer(TIMER_FREE_SPACE);
    devices_.videoWidth = c.width;
    devices_.videoHeight = c.height;
    devices_.streamInfoValue = c.scan;
    devices_.discType = c.type;
    devices_.discFreeBytes = c.freeBytes;
    devices_.discStartResult = c.start;

    frame_->BeginRecording();

    // The hard-disk part comes first and is the same in every case; the disc's calls are appended
    // as far as the case gets.
    Calls expected = {"SetAudioSourceIndex(0,-1)", "StartAnalogTimeShift()", "StartSourceRecording(1,257,-1)"};
    if (c.setUp) expected.insert(expected.end(), kDiscSetUp.begin(), kDiscSetUp.end());
    if (c.started) expected.push_back("StartDvdRecording()");
    if (c.released) expected.push_back("ReleaseDiscWriter()");
    EXPECT_EQ(devices_.CallsOfAny({"SetAudioSourceIndex", "StartAnalogTimeShift", "StartSourceRecording", "SetDvd",
                                   "StartDvdRecording", "ReleaseDiscWriter"}),
              expected);
    EXPECT_EQ(frame_->m_bDiscRecording, c.recording);
    // The free-space timer runs exactly when the disc records.
    EXPECT_EQ(frame_->m_uTimerFreeSpace != 0, c.recording);
    EXPECT_EQ(devices_.states[0], 4) << "the hard-disk part records in every case";
    EXPECT_EQ(shown_, c.message ? Calls{c.message} : Calls{});
    EXPECT_EQ(std::string(frame_->m_strDiscTypeName), c.typeName);
    // The fake reports 0 bytes for this disc, so the value can only have been put in by the frame.
    if (c.type == 5) {
      EXPECT_EQ(frame_->m_ullDiscFreeSpace, ULONGLONG{1} << 32) << "a blank DVD+R holds 4 GiB";
    }
    if (c.recording) {
      EXPECT_EQ(frame_->m_discStartTime.GetTime(), kNow);
    }
    // With the flag still set, the end would go on to the disc writer, which is not the matter
    // here. Discarding the hard-disk part leaves no file behind for the next case.
    frame_->m_bDiscRecording = FALSE;
    frame_->m_bDiscardRecording = TRUE;
    frame_->FinishRecording(0);
  }
}

TEST_F(RecordingDiscTest, ADiscOnlyRecordingNeedsTheWriterAndAnAnalogProgramTakesItsSoundInput) {
  // With the hard disk switched off, the disc is the only target left.
  frame_->m_nRecordToHD = 0;
  // An analog program passes this input on, hence SetAudioSourceIndex(3,-1); the digital program
  // of the test above passes 0.
  frame_->m_nAvAudioInput = 3;
  Tune(frame_->m_currentProgram, kSourceAnalog, 4, "Analog 4");
  frame_->BeginRecording();
  EXPECT_EQ(devices_.CallsOfAny({"SetAudioSourceIndex", "StartAnalogTimeShift", "StartSourceRecording",
                                 "StartAnalogRecording", "StartDvdRecording"}),
            (Calls{"SetAudioSourceIndex(3,-1)", "StartAnalogTimeShift()", "StartDvdRecording()"}));
  EXPECT_TRUE(frame_->m_bDiscRecording);
  EXPECT_FALSE(DiskCheckRuns()) << "no file on the disk";

  // The first recording is not finished but set back by hand, so that the second start finds a
  // live receiver and only the writer is lacking.
  frame_->m_bDiscRecording = FALSE;
  frame_->discWriterReady = FALSE;
  devices_.states[0] = 1;
  devices_.calls.clear();
  frame_->BeginRecording();
  EXPECT_EQ(devices_.states[0], 1) << "without the writer nothing records";
  EXPECT_EQ(devices_.CallsOfAny({"StartAnalogTimeShift", "StartSourceRecording", "StartDvdRecording"}), Calls{});
}

// The hard-disk recorder is stopped and the device is back in state 1 before the writer's thread
// starts; the status is reported last.
TEST_F(RecordingDiscTest, TheEndOfADiscRecordingStopsTheWriterAndFollowsTheDisc) {
  frame_->BeginRecording();
  ASSERT_TRUE(frame_->m_bDiscRecording);
  // Drops the calls of the start, so that the list below holds the end's steps alone.
  devices_.calls.clear();
  frame_->FinishRecording(-1);
  EXPECT_EQ(devices_.CallsOfAny({"StopSourceRecording", "StartDiscWriterThread", "SetDeviceState", "RecordStatus"}),
            (Calls{"StopSourceRecording(0)", "SetDeviceState(1,0)", "StartDiscWriterThread()", "SetDeviceState(1,0)",
                   "RecordStatus(0)"}));
  // The free space of the disc is no longer watched, although the disc recording still counts as
  // running.
  EXPECT_EQ(frame_->m_uTimerFreeSpace, 0u);
  EXPECT_EQ(Listed().size(), 1u) << "the hard-disk part is filed";
  EXPECT_TRUE(frame_->m_bDiscRecording) << "until the writer reports back";
}

}  // namespace
