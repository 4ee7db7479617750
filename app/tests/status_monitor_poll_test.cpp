// The signal poll (WM_SCAN_TUNE_STATUS): the weak-signal switch of terrestrial
// reception, the weak-signal text kept in step with the play mode, the
// satellite re-tune, and what each lParam asks.
#include <gtest/gtest.h>

#include <string>

#include "app/FrameMessages.h"
#include "status_monitor_frame.h"

namespace apptest {
namespace {

// The limit the tables put into m_nQualityLimit. Quality 50 itself counts as good: it leaves play
// mode 1 alone and brings a hidden TV channel back from mode 5 to 1.
constexpr int kLimit = 50;

// Each row sets the whole state, sends one full poll and compares play mode, ShowVideo call, text
// and panel values. For example, type 16, kind 3, quality 30 under limit 50 in mode 1 must end in
// mode 5 with ShowVideo(0) and the weak text.
TEST_F(StatusMonitorTest, ThePollSwitchesWeakTerrestrialReceptionAndKeepsTheTextInStep) {
  const std::string kWeak = "Weak signal", kNoSignal = "No signal";
  const struct {
    const char* what;
    // In these rows the switch acts for bits 8, 16, 32 and 64; bit 4 is left out of it.
    int type;           // the current device's type bit
    int kind;           // of the current record
    // Decides the mode that comes back from 5 once the signal is good: 1 for TV, 2 for radio.
    int tv;
    int quality;
    int selectWeak;     // "SelectWeakSignal"
    // Above zero it holds the switch off, so quality 10 with a counter of 2 leaves mode 1 and
    // shows no text.
    int settle;         // channel-settle counter
    BOOL noSignal;      // the last channel change found no signal
    // Mode 5 is the hidden state of weak reception. The text follows this mode even where the
    // switch does not act: type 4 in mode 5 still gets the weak text, and in mode 1 loses one left
    // over.
    int mode;           // play mode before the poll
    int textBefore;     // 0 none, 1 the weak-signal text, 2 the no-signal text
    int modeAfter;
    const char* video;  // the ShowVideo call, "" none
    std::string textAfter;
  } cases[] = {
      {"weak TV hides its video", 16, 3, 1, 30, 1, 0, FALSE, 1, 0, 5, "ShowVideo(0)", kWeak},
      {"weak radio too", 64, 3, 0, 30, 1, 0, FALSE, 2, 0, 5, "ShowVideo(0)", kWeak},
      {"TV back at the limit", 8, 3, 1, kLimit, 1, 0, FALSE, 5, 1, 1, "ShowVideo(1)", ""},
      {"radio back", 32, 3, 0, 80, 1, 0, FALSE, 5, 1, 2, "ShowVideo(1)", ""},
      {"at the limit is not weak", 16, 3, 1, kLimit, 1, 0, FALSE, 1, 0, 1, "", ""},
      {"still weak stays hidden", 16, 3, 1, 10, 1, 0, FALSE, 5, 1, 5, "", kWeak},
      {"settling after a change", 16, 3, 1, 10, 1, 2, FALSE, 1, 0, 1, "", ""},
      {"the switch is off", 16, 3, 1, 10, 0, 0, FALSE, 1, 0, 1, "", ""},
      {"no signal at the change keeps its text", 16, 3, 1, 0, 1, 0, TRUE, 5, 2, 5, "", kNoSignal},
      {"a satellite record", 16, 1, 1, 10, 1, 0, FALSE, 1, 0, 1, "", ""},
      {"a receiver without terrestrial bit", 4, 3, 1, 10, 1, 0, FALSE, 1, 0, 1, "", ""},
      {"file playback is left alone", 16, 3, 1, 10, 1, 0, FALSE, 3, 0, 3, "", ""},
      {"weak mode without its text shows it", 4, 3, 1, 90, 1, 3, FALSE, 5, 0, 5, "ShowVideo(0)", kWeak},
      {"a text left over goes", 4, 3, 1, 90, 1, 0, FALSE, 1, 1, 1, "ShowVideo(1)", ""},
  };
  // The rows share one frame and one device manager, so a new input must be set here for each row
  // or it leaks in from the row before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.deviceType = c.type;
    devices_.deviceClass = 1;  // no satellite re-tune in this table
    devices_.playModes[0] = c.mode;
    // Strength, then quality, as the level checks below read them; strength stays at 70 because
    // the switch depends on quality.
    devices_.signals[0] = {70, c.quality, 1};
    frame_.m_currentProgram.kind = c.kind;
    frame_.m_currentProgram.tv = c.tv;
    frame_.m_nSelectWeakSignal = c.selectWeak;
    frame_.m_nQualityLimit = kLimit;
    frame_.m_nChannelSettle = c.settle;
    frame_.m_bNoSignal = c.noSignal;
    // Puts up the text the row starts with; a second argument of 1 picks the no-signal text. This
    // has to come before the recorded calls are cleared, so that the setup is not counted as the
    // poll's work.
    frame_.ShowSignalMessage(c.textBefore != 0, c.textBefore == 2 ? 1 : 0);
    devices_.calls.clear();
    frame_.levels.clear();

    // SendMessage returns after the handler has run, so the results can be checked at once without
    // pumping messages.
    EXPECT_EQ(frame_.SendMessage(WM_SCAN_TUNE_STATUS, 0, 0), 0);

    EXPECT_EQ(devices_.playModes[0], c.modeAfter);
    const auto shown = devices_.CallsOf("ShowVideo(");
    if (*c.video) {
      EXPECT_EQ(shown, std::vector<std::string>{c.video});
    } else {
      EXPECT_TRUE(shown.empty());
    }
    EXPECT_EQ(SignalText(), c.textAfter);
    EXPECT_EQ(frame_.m_nSignalQuality, c.quality);
    // The panel gets one reading per poll even in rows where the switch stays off. This is an
    // ASSERT because the next lines index the first entry.
    ASSERT_EQ(frame_.levels.size(), 1u);
    EXPECT_EQ(frame_.levels[0].strength, 70);
    EXPECT_EQ(frame_.levels[0].quality, c.quality);
  }
}

// lParam 0 is the full poll and needs a device manager, an enabled monitor and a state other than
// 0 or 12. With 1 the values are read even while paused or scanning, but the switch does not run;
// 2 and 3 just set and clear the scan flag.
TEST_F(StatusMonitorTest, EachTuneStatusAsksOnlyItsPart) {
  const struct {
    const char* what;
    LPARAM lParam;
    int state;        // the current device's
    bool enabled;     // the monitor-enabled flag
    bool withManager;
    bool polled;      // the signal was read and handed to the panel
    bool switched;    // the weak-signal switch ran
    BOOL scanTuning;  // the flag after the message (set before it: TRUE for 3, else FALSE)
  } cases[] = {
      {"full poll", 0, 1, true, true, true, true, FALSE},
      {"full poll while in transition", 0, 0, true, true, false, false, FALSE},
      {"full poll while scanning", 0, 12, true, true, false, false, FALSE},
      {"full poll with the monitor paused", 0, 1, false, true, false, false, FALSE},
      {"full poll without a device manager", 0, 1, true, false, false, false, FALSE},
      {"values only", 1, 1, true, true, true, false, FALSE},
      {"values only while scanning", 1, 12, false, true, true, false, FALSE},
      {"a scan tune begins", 2, 12, true, true, false, false, TRUE},
      {"a scan tune ends", 3, 12, true, true, false, false, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.deviceType = 16;
    devices_.states[0] = c.state;
    devices_.playModes[0] = 1;
    // Quality 10 under the limit of 50 meets the switch's condition in each row, so mode 5
    // afterwards tells whether the switch ran.
    devices_.signals[0] = {40, 10, 1};
    frame_.m_currentProgram.kind = 3;
    frame_.m_currentProgram.tv = 1;
    frame_.m_nSelectWeakSignal = 1;
    frame_.m_nQualityLimit = kLimit;
    frame_.m_nChannelSettle = 0;
    frame_.m_bNoSignal = FALSE;
    // Starts the flag opposite to what 2 and 3 must leave, so a message that did nothing would
    // fail.
    frame_.m_bScanTuning = c.lParam == 3;
    frame_.m_bMonitorEnabled = c.enabled;
    frame_.m_pDeviceManager = c.withManager ? &devices_ : nullptr;
    // A value none of the readings has; finding -1 afterwards means the poll did not store a
    // quality.
    frame_.m_nSignalQuality = -1;
    devices_.calls.clear();
    frame_.levels.clear();

    EXPECT_EQ(frame_.SendMessage(WM_SCAN_TUNE_STATUS, 0, c.lParam), 0);

    EXPECT_EQ(devices_.Count("GetSignalStatus(") > 0, c.polled);
    EXPECT_EQ(frame_.levels.size(), c.polled ? 1u : 0u);
    EXPECT_EQ(frame_.m_nSignalQuality, c.polled ? 10 : -1);
    EXPECT_EQ(devices_.playModes[0], c.switched ? 5 : 1);
    EXPECT_EQ(frame_.m_bScanTuning, c.scanTuning);
  }
  frame_.m_pDeviceManager = &devices_;
  frame_.m_bMonitorEnabled = true;
}

// The poll also looks at receivers other than the current one. Device 1 is tuned again when it has
// a satellite bit, graph class 2, state 1, 4 or 9, quality of 5 or less and a current record, and
// is not the file-playback device. Each later row breaks one of these conditions.
TEST_F(StatusMonitorTest, SatelliteReceiversWithAWeakLockTuneTheirChannelAgain) {
  ProgramRecord playing{};
  playing.number = 42;
  const struct {
    const char* what;
    int type;      // device 1's type bit
    int state;
    int graphClass;
    int quality;
    bool isPlayback;  // device 1 is the file-playback device
    bool plays;       // device 1 has a current record
    bool tuned;
  } cases[] = {
      {"weak satellite receiver", 2, 1, 2, 5, false, true, true},
      {"first satellite bit, recording", 1, 4, 2, 0, false, true, true},
      {"third satellite bit, time shift", 0x100, 9, 2, 3, false, true, true},
      {"quality above the threshold", 2, 1, 2, 6, false, true, false},
      {"a terrestrial receiver", 16, 1, 2, 0, false, true, false},
      {"an idle receiver", 2, 2, 2, 0, false, true, false},
      {"playing a file", 2, 5, 2, 0, false, true, false},
      {"a digital-channel graph", 2, 1, 1, 0, false, true, false},
      {"the file-playback device", 2, 1, 2, 0, true, true, false},
      {"nothing to tune", 2, 1, 2, 0, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.types[0] = 16;  // the current device is no satellite receiver
    devices_.types[1] = c.type;
    // With the remaining devices terrestrial, any TuneProgram call must come from device 1.
    for (int i = 2; i < MonitorDeviceManager::kDevices; ++i) devices_.types[i] = 16;
    devices_.states[1] = c.state;
    devices_.classes[1] = c.graphClass;
    devices_.signals[1] = {50, c.quality, 1};
    devices_.playbackDevice = c.isPlayback ? 1 : 4;
    // The record travels behind an opaque pointer, so it must outlive the polls. Its number 42 and
    // the device index give the expected TuneProgram(42,1).
    devices_.playing[1] = c.plays ? reinterpret_cast<GraphProgram*>(&playing) : nullptr;
    devices_.calls.clear();

    frame_.SendMessage(WM_SCAN_TUNE_STATUS, 0, 0);

    const auto tunes = devices_.CallsOf("TuneProgram(");
    if (c.tuned) {
      EXPECT_EQ(tunes, std::vector<std::string>{"TuneProgram(42,1)"});
    } else {
      EXPECT_TRUE(tunes.empty());
    }
  }
}

TEST_F(StatusMonitorTest, TheCurrentSatelliteReceiverIsJudgedByThePollsOwnQuality) {
  ProgramRecord playing{};
  playing.number = 7;
  devices_.types[0] = 2;
  devices_.classes[0] = 2;
  devices_.playing[0] = reinterpret_cast<GraphProgram*>(&playing);
  for (int quality : {4, 60}) {
    SCOPED_TRACE(quality);
    devices_.signals[0] = {50, quality, 1};
    devices_.calls.clear();
    frame_.SendMessage(WM_SCAN_TUNE_STATUS, 0, 0);
    // One signal read, the poll's own, for the current device.
    EXPECT_EQ(devices_.CallsOf("GetSignalStatus("), std::vector<std::string>{"GetSignalStatus(-1)"});
    // The threshold includes 5: quality 4 tunes channel 7 again on device 0, quality 60 does not.
    EXPECT_EQ(devices_.Called("TuneProgram(7,0)"), quality <= 5);
  }
}

TEST_F(StatusMonitorTest, HidingTheVideoShowsTheWeakSignalTextAndShowingItAgainTakesItAway) {
  frame_.SetVideoHidden(TRUE);
  EXPECT_EQ(devices_.CallsOf("ShowVideo("), std::vector<std::string>{"ShowVideo(0)"});
  EXPECT_EQ(SignalText(), "Weak signal");
  frame_.SetVideoHidden(FALSE);
  // The calls are not cleared in between, so the list holds both steps in order.
  EXPECT_EQ(devices_.CallsOf("ShowVideo("), (std::vector<std::string>{"ShowVideo(0)", "ShowVideo(1)"}));
  EXPECT_EQ(SignalText(), "");
}

}  // namespace
}  // namespace apptest
