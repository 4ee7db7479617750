/*
 * Tunes receivers of the default home against the simulated air and compares the graph's own
 * result with the state in the receiver's driver and the values left in the graph's filters. A
 * test turns a device-table row into a record, starts a graph on it, packs a Tuning into a program
 * record and passes that to TuneProgram before reading anything back. Driver state is looked up by
 * receiver index, not by row, so the two numberings have to stay in step.
 */
#include <gtest/gtest.h>

#include "bda/bdaiface.h"
#include "drivers/receiver_state.h"
#include "fake_source.h"
#include "tunergraph_access.h"
#include "tuning_fixture.h"

namespace {

using namespace devicetest;
using A = TunerGraphTestAccess;

class TuningAirTest : public DefaultAirTest {};

// Receiver index in hardware.ini of each row's receiver.
int ReceiverOf(int row) {
  // The hybrid and open-cable rows are two table entries for one receiver, hence the shared index
  // 0. Of the rows used here the default branch serves kCableCiRow; a new row on another receiver
  // needs its own case.
  switch (row) {
    case kHybridRow: case kOpenCableRow: return 0;
    case kSatelliteRow: return 1;
    case kSatelliteCiRow: return 2;
    default: return 3;
  }
}

TEST_F(TuningAirTest, EachNetworkKindLocksOnTheAirAndNotOffIt) {
  // These variants each change one value of a tuning that locks: offPort asks for switch port 2
  // instead of 1, toneOff sets switchInput to 1 instead of 0, powerOff clears lnbPower. A missing
  // lock can then be put down to that value alone.
  Tuning offPort = Satellite(11494, 22000, 1, 2);
  Tuning toneOff = Satellite(12188, 27500, 1, 1);
  toneOff.switchInput = 1;  // 22 kHz forced off: the low band cannot reach a high-band carrier
  Tuning powerOff = Satellite(11494, 22000, 1, 1);
  powerOff.lnbPower = 0;
  struct Case {
    const char* name;
    int row;
    // The unit depends on the kind: 474000 is in kHz, while Satellite takes MHz, as in 11494. For
    // cable the fourth value is the QAM size, not a polarisation.
    Tuning tuning;
    int tuneResult;
  } cases[] = {
      {"terrestrial on a USB tuner", kHybridRow, {3, 474000, 8, 0}, 1},
      {"weak terrestrial carrier", kHybridRow, {3, 618000, 8, 0}, 1},
      {"terrestrial between the carriers", kHybridRow, {3, 498000, 8, 0}, 2},
      {"cable", kCableCiRow, {2, 346000, 6900, 256}, 1},
      {"cable with the wrong constellation", kCableCiRow, {2, 354000, 6900, 256}, 2},
      {"cable off the air", kCableCiRow, {2, 450000, 6900, 64}, 2},
      {"open cable", kOpenCableRow, {5, 555000, 5361, 256}, 1},
      {"open cable off the air", kOpenCableRow, {5, 603000, 5361, 256}, 2},
      {"satellite, switch port A, low band", kSatelliteRow, Satellite(11494, 22000, 1, 1), 1},
      {"satellite, high band by the 22 kHz tone", kSatelliteRow, Satellite(12188, 27500, 1, 1), 1},
      {"satellite, port B's dish", kSatelliteCiRow, Satellite(10719, 27500, 0, 2), 1},
      {"satellite, the carrier of port A on port B", kSatelliteRow, offPort, 2},
      {"satellite, wrong polarisation", kSatelliteRow, Satellite(11494, 22000, 0, 1), 2},
      {"satellite, tone forced off", kSatelliteRow, toneOff, 2},
      {"satellite, LNB without power", kSatelliteRow, powerOff, 2},
      {"satellite off the air", kSatelliteCiRow, Satellite(11600, 22000, 1, 1), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = StartGraph(RecordOfRow(c.row));
    GraphProgram program = Program(c.tuning);
    // The return value is 0 both without a lock and without a usable oscillator, so the stored
    // result is compared too: it tells 2 from 3.
    EXPECT_EQ(graph->TuneProgram(&program), c.tuneResult == 1 ? 1 : 0);
    // The hybrid receiver starts on its terrestrial front end; the tune selects the one it needs.
    EXPECT_TRUE(graph->IsBdaActive()) << "tuned on the BDA path";
    EXPECT_EQ(A::TuneResult(*graph), c.tuneResult);
    EXPECT_EQ(drivers::ReceiverState::Of(ReceiverOf(c.row))->LockedNow(), c.tuneResult == 1);
    EXPECT_TRUE(A::TuningGraphRunning(*graph));
    graph->Stop();
  }
}

TEST_F(TuningAirTest, SatelliteLnbSetUpReachesTheDriver) {
  auto graph = StartGraph(RecordOfRow(kSatelliteRow));
  Tuning t = Satellite(11700, 22000, 1, 1);
  // switchInput has to arrive as toneMode and tone as toneSelector; the unequal values 2 and 1
  // make a swap show.
  t.switchInput = 2;
  t.tone = 1;
  GraphProgram program = Program(t);
  graph->TuneProgram(&program);
  const drivers::LnbSetup lnb = drivers::ReceiverState::Of(1)->Lnb();
  EXPECT_TRUE(lnb.power);
  EXPECT_EQ(lnb.toneSelector, 1);
  EXPECT_EQ(lnb.lnb.lowMHz, 9750);
  EXPECT_EQ(lnb.lnb.highMHz, 10600);
  EXPECT_EQ(lnb.lnb.switchMHz, 11700);
  EXPECT_EQ(lnb.toneMode, 2);
  EXPECT_EQ(lnb.diseqcPort, 1);
  ULONG low = 0, high = 0, switchKHz = 0;
  A::LnbInfo(*graph)->get_LocalOscilatorFrequencyLowBand(&low);
  A::LnbInfo(*graph)->get_LocalOscilatorFrequencyHighBand(&high);
  A::LnbInfo(*graph)->get_HighLowSwitchFrequency(&switchKHz);
  EXPECT_EQ(low, 9750000u);
  EXPECT_EQ(high, 10600000u);
  EXPECT_EQ(switchKHz, 11700000u);
  ULONG frequency = 0;
  A::FrequencyFilter(*graph)->get_Frequency(&frequency);
  EXPECT_EQ(frequency, 11700000u) << "satellite MHz are put in kHz";
  graph->Stop();
}

TEST_F(TuningAirTest, NoOscillatorInRangeGivesResultThreeWithoutTuning) {
  auto graph = StartGraph(RecordOfRow(kSatelliteRow));
  Tuning t = Satellite(12000, 27500, 1, 1);
  // 12000 - 5150 = 6850 and 12000 - 5750 = 6250, both beyond the highest usable distance of 2149,
  // so the tune ends before a request is made.
  t.lnb1 = 5150;
  t.lnb2 = 5750;
  GraphProgram program = Program(t);
  // Taken after the start, so that a tune made while starting is not counted against TuneProgram.
  const auto before = drivers::ReceiverState::Of(1)->Tuned().generation;
  EXPECT_EQ(graph->TuneProgram(&program), 0);
  EXPECT_EQ(A::TuneResult(*graph), 3);
  EXPECT_EQ(drivers::ReceiverState::Of(1)->Tuned().generation, before) << "no tune request was made";
  graph->Stop();
}

TEST_F(TuningAirTest, RequestValuesPerReceiver) {
  struct Case {
    const char* name;
    int row;
    Tuning tuning;
    ULONG frequency, bandwidth;
    // Satellite() leaves the modulation at 0, which is BDA_MOD_NOT_DEFINED and goes through
    // unchanged. BDA_MOD_NOT_SET is -1 and means that no modulation was chosen, as for the USB
    // tuner.
    ModulationType modulation;
  } cases[] = {
      {"USB tuner: 1750 kHz low and no bandwidth", kHybridRow, {3, 474000, 8, 0}, 472250, 0, BDA_MOD_NOT_SET},
      {"cable QAM 128", kCableCiRow, {2, 346000, 6900, 128}, 346000, 6900, BDA_MOD_128QAM},
      {"open cable QAM 256", kOpenCableRow, {5, 555000, 5361, 256}, 555000, 5361, BDA_MOD_256QAM},
      {"satellite modulation code as it stands", kSatelliteRow, Satellite(11494, 22000, 1, 1), 11494000, 22000,
       BDA_MOD_NOT_DEFINED},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = StartGraph(RecordOfRow(c.row));
    GraphProgram program = Program(c.tuning);
    graph->TuneProgram(&program);
    ULONG frequency = 0, bandwidth = 0;
    A::FrequencyFilter(*graph)->get_Frequency(&frequency);
    A::FrequencyFilter(*graph)->get_Bandwidth(&bandwidth);
    ModulationType modulation = BDA_MOD_NOT_SET;
    A::Demodulator(*graph)->get_ModulationType(&modulation);
    EXPECT_EQ(frequency, c.frequency);
    EXPECT_EQ(bandwidth, c.bandwidth);
    EXPECT_EQ(modulation, c.modulation);
    graph->Stop();
  }
}

TEST_F(TuningAirTest, SignalOfTheTunedCarrier) {
  struct Case {
    const char* name;
    Tuning tuning;
    BYTE locked;
    int strength, quality;
  } cases[] = {
      {"locked cable carrier", {2, 346000, 6900, 256}, 1, 88, 95},
      {"carrier with the wrong constellation", {2, 354000, 6900, 256}, 0, 86, 0},
      {"nothing on the air", {2, 450000, 6900, 64}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = StartGraph(RecordOfRow(kCableCiRow));
    // The front end the source filter has selected gives the receiver its tuner type.
    FakeTunerSelect select({32});
    A::SetTunerSelect(*graph, &select);
    A::SetFrontEndCount(*graph, graph->QueryNetworkKinds());
    GraphProgram program = Program(c.tuning);
    graph->TuneProgram(&program);
    // 7 and -1 occur in no expected row, so an output left unwritten shows as a mismatch.
    BYTE locked = 7;
    int strength = -1, quality = -1;
    EXPECT_TRUE(graph->GetSignalStatus(&locked, &strength, &quality));
    EXPECT_EQ(locked, c.locked);
    EXPECT_EQ(strength, c.strength);
    EXPECT_EQ(quality, c.quality);
    graph->Stop();
  }
}

TEST_F(TuningAirTest, TuneAndWaitAnswersTheLock) {
  auto graph = StartGraph(RecordOfRow(kCableCiRow));
  GraphProgram program = Program({2, 346000, 6900, 256});
  graph->TuneProgram(&program);
  EXPECT_EQ(graph->TuneAndWait(346000, 6900, 256, 0, 0, 0), S_OK);
  // The graph has just locked at 346000, so this also shows that an old lock does not answer for a
  // new frequency.
  EXPECT_EQ(graph->TuneAndWait(362000, 6900, 256, 0, 0, 0), E_FAIL);
  graph->Stop();
}

}  // namespace
