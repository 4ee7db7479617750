// The volume, mute, speaker and audio-track commands on the recording device
// manager: what reaches the device and the sound-card mixer, the speaker and
// mute state, and the texts on the OSD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_frame.h"

namespace {

using apptest::AudioFrameTest;
using Calls = std::vector<std::string>;

// Puts the left level in the low 16 bits and the right level in the high 16, as the expected
// ControlAudio(0 ...) calls show them. The cast to int matters: 39321 is 0x9999, so both levels
// together make 0x99999999, which prints as -1717986919, not as a large positive number.
std::string Packed(unsigned left, unsigned right) {
  return std::to_string(static_cast<int>(left | right << 16));
}

// Each row sets the speaker modes and the mute by hand, then sets volume 15. A speaker in mode 1
// is off and gets level 0; mode 2, where it plays the other channel, still gets the full level.
// SetAudioSettings carries both full levels in each row, even when the mute is kept.
TEST_F(AudioFrameTest, SetVolumeSendsBothLevelsLessTheSpeakersThatAreOff) {
  const struct {
    int left, right;
    BOOL muted, keepMute;
    Calls calls;  // SetAudioSettings and ControlAudio(0 ...)
  } cases[] = {
      {0, 0, FALSE, FALSE, {"SetAudioSettings(15,39321,39321)", "ControlAudio(0," + Packed(39321, 39321) + ",15,-1)"}},
      {1, 0, FALSE, FALSE, {"SetAudioSettings(15,39321,39321)", "ControlAudio(0," + Packed(0, 39321) + ",15,-1)"}},
      {0, 1, FALSE, FALSE, {"SetAudioSettings(15,39321,39321)", "ControlAudio(0," + Packed(39321, 0) + ",15,-1)"}},
      {2, 0, FALSE, FALSE, {"SetAudioSettings(15,39321,39321)", "ControlAudio(0," + Packed(39321, 39321) + ",15,-1)"}},
      // keeping the mute: no level reaches the device
      {1, 1, TRUE, TRUE, {"SetAudioSettings(15,39321,39321)"}},
      // a new level sounds again: the mute ends first, both speakers back
      {1, 1, TRUE, FALSE, {"SetAudioSettings(15,39321,39321)", "ControlAudio(0," + Packed(39321, 39321) + ",15,-1)"}},
  };
  for (const auto& c : cases) {
    frame_.m_nLeftSpeakerMode = c.left;
    frame_.m_nRightSpeakerMode = c.right;
    frame_.m_bMute = c.muted;
    devices_.calls.clear();
    frame_.SetVolume(15, c.keepMute);
    // The two kinds of call are gathered one after the other, so the order between them is not
    // checked. The comma in "ControlAudio(0," limits the second list to the level command.
    Calls got = devices_.CallsOf("SetAudioSettings");
    for (const auto& call : devices_.CallsOf("ControlAudio(0,")) got.push_back(call);
    EXPECT_EQ(got, c.calls) << c.left << c.right << c.muted << c.keepMute;
  }
  // These hold for the last row, which began muted with the left speaker off; a row added after it
  // would change what they prove.
  EXPECT_FALSE(frame_.m_bMute);
  EXPECT_EQ(frame_.m_nLeftSpeakerMode, 0);
}

// Steps at either end leave the volume where it is: 25 up stays 25 and 0 down stays 0. The device
// is still sent the settings and the bar is still drawn in those rows.
TEST_F(AudioFrameTest, VolumeStepsStayWithinTheRangeAndShowTheBar) {
  const struct {
    int from;
    bool up;
    int to;
  } cases[] = {{9, true, 10}, {25, true, 25}, {11, false, 10}, {1, false, 0}, {0, false, 0}};
  for (const auto& c : cases) {
    frame_.m_nVolume = c.from;
    devices_.calls.clear();
    c.up ? frame_.OnVolumeIncrease() : frame_.OnVolumeDecrease();
    EXPECT_EQ(frame_.GetVolume(), c.to) << c.from;
    // The expected level comes from the frame's own conversion, so this checks that both channels
    // get the same level, not the scale itself. The fixed 39321 for volume 15 in the other tests
    // pins the scale.
    const std::string level = std::to_string(CMainFrame::VolumeChannelLevel(c.to));
    EXPECT_TRUE(devices_.Called("SetAudioSettings(" + std::to_string(c.to) + "," + level + "," + level + ")"));
    EXPECT_STREQ(Osd(CMainFrame::kOsdVolumeBar).GetText(), CMainFrame::VolumeBarText(c.to));
  }
  EXPECT_STREQ(Osd(CMainFrame::kOsdVolumeBar).GetText(), "Volume  0.........................|");
}

// Muting silences the AV line (4) and the analog line (3) whatever is playing, but unmuting brings
// back only the line the current source uses: 3 for the channel, 4 for the AV input. In
// SetMixerControl the second argument is the mute flag and the third the line.
TEST_F(AudioFrameTest, MuteSilencesTheDeviceAndTheSoundCardLines) {
  frame_.m_nAnaAudioInputType = 3;
  frame_.m_nAvAudioSelect = 4;  // mixer "AVAudioInput" 999: mixer 0
  const std::string open = "OpenMixerForDevice(-1,-1,1342373889,0,-1)";
  const struct {
    const char* what;
    int kind, number;
    Calls muting, unmuting;  // the mixer calls
  } cases[] = {
      {"channel", kSourceTerrestrial, 5, {open, "SetMixerControl(4,1,4,-1)", "SetMixerControl(4,1,3,-1)"},
       {"SetMixerControl(4,0,3,-1)"}},
      {"AV input", kSourceAnalog, kCompositeNumber,
       {open, "SetMixerControl(4,1,4,-1)", "SetMixerControl(4,1,3,-1)"}, {open, "SetMixerControl(4,0,4,-1)"}},
  };
  for (const auto& c : cases) {
    frame_.m_currentProgram.kind = c.kind;
    frame_.m_currentProgram.number = c.number;
    // OnMute is a toggle, so the order true, false is needed: it ends each case with the sound on,
    // which is where the next case must start.
    for (bool mute : {true, false}) {
      devices_.calls.clear();
      frame_.OnMute();
      Calls mixer = devices_.CallsOf("OpenMixer");
      for (const auto& call : devices_.CallsOf("SetMixerControl")) mixer.push_back(call);
      EXPECT_EQ(mixer, mute ? c.muting : c.unmuting) << c.what << " mute " << mute;
      const std::string m = mute ? "1" : "0";
      // Commands 2 and 5 carry the level in both directions; just 1 and 8 carry the mute flag. The
      // extra parentheses keep the macro from splitting the list at its commas.
      EXPECT_EQ(devices_.CallsOf("ControlAudio"),
                (Calls{"ControlAudio(2,39321,0,-1)", "ControlAudio(5,39321,0,-1)", "ControlAudio(1," + m + ",0,-1)",
                       "ControlAudio(8," + m + ",0,-1)"}))
          << c.what;
      EXPECT_EQ(devices_.CallsOf("SetAudioMode"), Calls{mute ? "SetAudioMode(1,-1)" : "SetAudioMode(0,-1)"});
      EXPECT_EQ(frame_.m_bMute, mute);
      // The mute is also held in the speaker modes: both go to 1 (off) with it and both return to
      // 0 when it ends.
      EXPECT_EQ(frame_.m_nLeftSpeakerMode, mute ? 1 : 0);
      EXPECT_EQ(frame_.m_nRightSpeakerMode, mute ? 1 : 0);
    }
  }
}

TEST_F(AudioFrameTest, MuteOfAnFmStationAlsoSilencesItsLine) {
  frame_.m_currentProgram.kind = kSourceFM;
  frame_.m_nFmAudioCardId = 2;
  frame_.m_nFmAudioSelect = 5;  // no analog line: "AnaAudioInputType" 100
  frame_.OnMute();
  EXPECT_EQ(devices_.CallsOf("SetMixerControl"), Calls{"SetMixerControl(4,1,5,-1)"});
  EXPECT_TRUE(devices_.Called("OpenMixerForDevice(-1,-1,1342373889,2,-1)"));
  devices_.calls.clear();
  frame_.OnMute();
  EXPECT_EQ(devices_.CallsOf("SetMixerControl"), Calls{"SetMixerControl(4,0,5,-1)"});
}

TEST_F(AudioFrameTest, MuteIndicatorIsHeldWhileMutedAndSoundOnShowsAfter) {
  frame_.OnMute();
  const CSkOSD& indicator = Osd(CMainFrame::kOsdMuteIndicator);
  ASSERT_NE(indicator.GetSafeHwnd(), nullptr);
  EXPECT_STREQ(Shown(CMainFrame::kOsdMuteIndicator), "Mute");
  // Ten seconds pass on the virtual clock in half-second steps, so a message with a time limit
  // would have had its chance to go.
  mfc::test::AdvanceAndPump(10000, 500);
  EXPECT_STREQ(Shown(CMainFrame::kOsdMuteIndicator), "Mute");
  frame_.OnMute();
  // The indicator's window is destroyed, not merely hidden, and the news that the sound is back
  // goes to the ordinary message line.
  EXPECT_EQ(indicator.GetSafeHwnd(), nullptr);
  EXPECT_STREQ(Shown(CMainFrame::kOsdMessage), "Sound on");
}

// Each command steps its own speaker from normal (0) to off (1), to the other channel's sound (2)
// and back to 0. The rows build on each other: the left speaker must be back at 0 before the right
// one starts, or both would be off at some point and the mute would come in.
TEST_F(AudioFrameTest, SpeakerCommandsStepOffSwappedAndNormal) {
  const std::string level = "39321";
  const struct {
    bool left;
    int leftState, rightState;
    Calls calls;  // ControlAudio before the mute
    const char* text;
    int mode;
  } steps[] = {
      {true, 1, 0, {"ControlAudio(3,0,0,-1)"}, "Left speaker off", 3},
      {true, 2, 0, {"ControlAudio(2,39321,0,-1)", "ControlAudio(7,39321,0,-1)"}, "RR", 5},
      {true, 0, 0, {"ControlAudio(2,39321,0,-1)"}, "Left Speaker ON", 0},
      {false, 0, 1, {"ControlAudio(6,0,0,-1)"}, "Right speaker off", 2},
      {false, 0, 2, {"ControlAudio(5,39321,0,-1)", "ControlAudio(4,39321,0,-1)"}, "LL", 4},
      {false, 0, 0, {"ControlAudio(5,39321,0,-1)"}, "Right Speaker ON", 0},
  };
  for (const auto& s : steps) {
    devices_.calls.clear();
    s.left ? frame_.OnLeftSpeaker() : frame_.OnRightSpeaker();
    EXPECT_EQ(frame_.m_nLeftSpeakerMode, s.leftState) << s.text;
    EXPECT_EQ(frame_.m_nRightSpeakerMode, s.rightState) << s.text;
    Calls expected = s.calls;
    // Each step ends by sending the mute flag, here 0 because one speaker is still sounding
    // throughout.
    expected.push_back("ControlAudio(1,0,0,-1)");
    EXPECT_EQ(devices_.CallsOf("ControlAudio"), expected) << s.text;
    EXPECT_EQ(devices_.CallsOf("SetAudioMode"), Calls{"SetAudioMode(" + std::to_string(s.mode) + ",-1)"}) << s.text;
    EXPECT_STREQ(Shown(CMainFrame::kOsdMessage), s.text);
  }
}

TEST_F(AudioFrameTest, BothSpeakersOffMuteAndTheLinesFollow) {
  frame_.m_nAvAudioSelect = 4;
  frame_.OnLeftSpeaker();
  // Drops the calls of the left speaker's step, so the lists below belong to the second speaker
  // alone.
  devices_.calls.clear();
  frame_.OnRightSpeaker();
  EXPECT_TRUE(frame_.m_bMute);
  // With the second speaker off the frame mutes itself: the speaker's own command 6 comes first,
  // then the levels, then mute flag 1. Unlike OnMute, this path sends no command 8.
  EXPECT_EQ(devices_.CallsOf("ControlAudio"),
            (Calls{"ControlAudio(6,0,0,-1)", "ControlAudio(2,39321,0,-1)", "ControlAudio(5,39321,0,-1)",
                   "ControlAudio(1,1,0,-1)"}));
  EXPECT_EQ(devices_.CallsOf("SetMixerControl"), Calls{"SetMixerControl(4,1,4,-1)"});
  EXPECT_EQ(devices_.CallsOf("SetAudioMode"), Calls{"SetAudioMode(1,-1)"});
  EXPECT_STREQ(Shown(CMainFrame::kOsdMuteIndicator), "Mute");
  frame_.OnRightSpeaker();  // right plays the left channel: sound again
  EXPECT_FALSE(frame_.m_bMute);
  EXPECT_EQ(Osd(CMainFrame::kOsdMuteIndicator).GetSafeHwnd(), nullptr);
}

// One command walks both speakers through the states together. The step counter is back at 0 after
// the third press, so a fourth would begin again with "LL".
TEST_F(AudioFrameTest, SpeakerCtrlCyclesLeftOnlyRightOnlyAndNormal) {
  for (const char* text : {"LL", "RR", "Normal"}) {
    frame_.OnLeftRightSpeakerCtrl();
    EXPECT_STREQ(Shown(CMainFrame::kOsdMessage), text);
  }
  EXPECT_EQ(frame_.m_nLeftSpeakerMode, 0);
  EXPECT_EQ(frame_.m_nRightSpeakerMode, 0);
  EXPECT_EQ(frame_.m_nSpeakerCtrlStep, 0);
  // The calls of all three presses are still recorded, so only the last one tells the final mode.
  EXPECT_EQ(devices_.CallsOf("SetAudioMode").back(), "SetAudioMode(0,-1)");
}

TEST_F(AudioFrameTest, AudioModeAndSpeakerStatesMapBothWays) {
  const struct {
    int mode, left, right;
    BOOL muted;
  } cases[] = {{0, 0, 0, FALSE}, {1, 1, 1, TRUE}, {2, 0, 1, FALSE},
               {3, 1, 0, FALSE}, {4, 0, 2, FALSE}, {5, 2, 0, FALSE}};
  for (const auto& c : cases) {
    frame_.m_nLeftSpeakerMode = c.left;
    frame_.m_nRightSpeakerMode = c.right;
    frame_.m_bMute = c.muted;
    devices_.calls.clear();
    // Device index 3 is there to show that it is passed on, and comparing the whole call list
    // shows that nothing else is sent.
    frame_.ApplySpeakerMode(3);
    EXPECT_EQ(devices_.calls, Calls{"SetAudioMode(" + std::to_string(c.mode) + ",3)"});

    // 7 is no speaker mode and the mute is set to the opposite of the expected value, so the
    // checks below pass only if SyncAudioState writes all three from the device's mode.
    frame_.m_nLeftSpeakerMode = frame_.m_nRightSpeakerMode = 7;
    frame_.m_bMute = !c.muted;
    devices_.audioMode = c.mode;
    frame_.SyncAudioState();
    EXPECT_EQ(frame_.m_nLeftSpeakerMode, c.left) << c.mode;
    EXPECT_EQ(frame_.m_nRightSpeakerMode, c.right) << c.mode;
    EXPECT_EQ(frame_.m_bMute, c.muted) << c.mode;
    EXPECT_EQ(Shown(CMainFrame::kOsdMuteIndicator).IsEmpty(), !c.muted) << c.mode;
  }
  devices_.audioMode = 9;  // no such mode: the speakers are normal, the mute stays
  // The last row left the left speaker at 2 and the mute off; setting the mute here lets the test
  // tell a kept mute from a cleared one.
  frame_.m_bMute = TRUE;
  frame_.SyncAudioState();
  EXPECT_EQ(frame_.m_nLeftSpeakerMode, 0);
  EXPECT_TRUE(frame_.m_bMute);
}

TEST_F(AudioFrameTest, AnalogLineSoundsAgainOnlyWhenTheTimeShiftMutedIt) {
  const struct {
    BOOL lineMuted, frameMuted;
    int mixer, line;
    Calls calls;
  } cases[] = {
      {TRUE, FALSE, 1, 4, {"OpenMixerForDevice(-1,-1,1342373889,1,2)", "SetMixerControl(4,0,4,2)"}},
      {FALSE, FALSE, 1, 4, {}},
      {TRUE, TRUE, 1, 4, {}},
      {TRUE, FALSE, 999, 4, {}},
      {TRUE, FALSE, 1, 100, {}},
  };
  for (const auto& c : cases) {
    frame_.m_bAnalogLineMuted = c.lineMuted;
    frame_.m_bMute = c.frameMuted;
    frame_.m_nAvAudioInput = c.mixer;
    frame_.m_nAvAudioSelect = c.line;
    devices_.calls.clear();
    frame_.RestoreAnalogLine(2);
    EXPECT_EQ(devices_.calls, c.calls) << c.lineMuted << c.frameMuted << c.mixer << c.line;
    // The flag is cleared in every row, even where the line was not sounded again, so a later call
    // does not act on it.
    EXPECT_FALSE(frame_.m_bAnalogLineMuted);
  }
}

TEST_F(AudioFrameTest, LanguageTurnsThroughTheAudioStreams) {
  devices_.states[0] = 1;
  frame_.m_currentProgram.kind = kSourceTerrestrial;
  frame_.m_currentProgram.number = 3;
  const int32_t one[5] = {101, 0, 0, 0, 0};
  std::copy(one, one + 5, frame_.m_currentProgram.audioPids);
  frame_.OnLanguage();  // one stream: nothing to choose
  EXPECT_TRUE(devices_.CallsOf("SetAudioChannelMode").empty());

  const int32_t three[5] = {101, 102, 0, 103, 0};  // a gap is never chosen
  std::copy(three, three + 5, frame_.m_currentProgram.audioPids);
  frame_.m_nAc3PassThrough = 1;
  // From 101 the choice goes to 102, past the empty slot to 103, and round to 101. The chosen
  // stream is moved to the front of audioPids.
  for (int pid : {102, 103, 101}) {
    devices_.calls.clear();
    // The "(AC3)" in the message comes from the type the device reports, so it must be set before
    // the command runs.
    devices_.audioType = pid == 103 ? 1 : 0;
    frame_.OnLanguage();
    EXPECT_EQ(frame_.m_currentProgram.audioPids[0], pid);
    EXPECT_EQ(devices_.CallsOf("SetAudioChannelMode"), Calls{"SetAudioChannelMode(" + std::to_string(pid) + ",1)"});
    EXPECT_TRUE(devices_.Called("ControlAudio(1,0,0,-1)"));
    EXPECT_STREQ(Shown(CMainFrame::kOsdMessage), ("APID : " + std::to_string(pid) + (pid == 103 ? "(AC3)" : "")).c_str());
  }
  EXPECT_EQ(frame_.m_currentProgram.audioPids[2], 0);

  devices_.states[0] = 5;  // not live: nothing
  devices_.calls.clear();
  frame_.OnLanguage();
  EXPECT_TRUE(devices_.calls.empty());
}

TEST_F(AudioFrameTest, LanguageOfAnAnalogChannelStepsItsSoundModeAndKeepsIt) {
  devices_.states[0] = 1;
  // The playing channel is the second in the list, so a change stored in the first node by mistake
  // would show.
  auto* list = apptest::Channel(7, "Analog 7", kSourceAnalog, 1, apptest::Channel(8, "Analog 8", kSourceAnalog, 1));
  frame_.m_pAnalogList = list;
  frame_.m_currentProgram = *list->pNext;
  frame_.m_currentProgram.audioPids[0] = 1;
  const struct {
    int mode;
    const char* text;
  } cases[] = {{2, "Audio: STEREO"}, {16, "Audio: SAP-A"}, {64, "Audio: SAP-C"}, {1, "Audio: MONO"}};
  for (const auto& c : cases) {
    // The frame takes the mode the device offers, and must store it twice: m_currentProgram is a
    // copy, so the list node needs its own update to remember it.
    devices_.bestTvAudioMode = c.mode;
    frame_.OnLanguage();
    EXPECT_STREQ(Shown(CMainFrame::kOsdMessage), c.text);
    EXPECT_EQ(list->pNext->audioPids[0], c.mode);
    EXPECT_EQ(frame_.m_currentProgram.audioPids[0], c.mode);
  }
  EXPECT_EQ(list->audioPids[0], 0);
  // The list belongs to the test. The frame lets go of it before it is freed, and the second node
  // goes first because it is reached through the first.
  frame_.m_pAnalogList = nullptr;
  delete list->pNext;
  delete list;
}

}  // namespace
