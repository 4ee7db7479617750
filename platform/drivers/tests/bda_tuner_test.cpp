#include <gtest/gtest.h>

#include "bda_fixture.h"
#include "drivers/diseqc.h"

namespace {

using namespace bdatest;

struct LockCase {
  const char* name;
  int receiver;
  ULONG kHz, rate;
  ModulationType modulation;
  bool locks;
  LONG strength, quality;  // after the poll
};

class BdaTunerTest : public BdaTest {};

TEST_F(BdaTunerTest, CarriersOnTheAirLockWithinThePollAndOthersNever) {
  const LockCase cases[] = {
      {"terrestrial on the air", kTerrestrial, 474000, 8, BDA_MOD_NOT_SET, true, 80, 90},
      {"terrestrial 300 kHz off still hits", kTerrestrial, 474300, 8, BDA_MOD_NOT_SET, true, 80, 90},
      {"weak carrier locks with low quality", kTerrestrial, 618000, 8, BDA_MOD_NOT_SET, true, 24, 31},
      {"nothing on the air", kTerrestrial, 482000, 8, BDA_MOD_NOT_SET, false, 0, 0},
      {"wrong bandwidth shows strength only", kTerrestrial, 474000, 7, BDA_MOD_NOT_SET, false, 80, 0},
      {"the device layer's first request", kTerrestrial, 53800, 8, BDA_MOD_NOT_SET, false, 0, 0},
      {"cable with its QAM", kCableCi, 346000, 6900, BDA_MOD_256QAM, true, 70, 95},
      {"cable with another QAM", kCableCi, 346000, 6900, BDA_MOD_64QAM, false, 70, 0},
      {"cable with a wrong symbol rate", kCableCi, 346000, 6111, BDA_MOD_256QAM, false, 70, 0},
      {"terrestrial tuner cannot see cable", kTerrestrial, 346000, 8, BDA_MOD_NOT_SET, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tuner t;
    OpenReceiver(c.receiver, &t);
    ASSERT_EQ(Submit(t, c.kHz, c.rate, 0, c.modulation), S_OK);
    int polls = 0;
    EXPECT_EQ(PollLock(t, &polls), c.locks);
    if (c.locks) {
      EXPECT_GT(polls, 1) << "a lock takes the demodulator some time";
    }
    LONG s = -1, q = -1;
    t.stats->get_SignalStrength(&s);
    t.stats->get_SignalQuality(&q);
    EXPECT_EQ(s, c.strength);
    EXPECT_EQ(q, c.quality);
    // The state other driver filters follow names the carrier's stream.
    auto tuned = drivers::ReceiverState::Of(c.receiver)->Tuned();
    EXPECT_EQ(!tuned.stream.file.empty(), c.strength > 0);
  }
}

TEST_F(BdaTunerTest, UsbTunerTakesTheFrequency1750kHzLowAndTheOpenCableFrontEndItsOwnAir) {
  // Receiver 5's tuner row is one of the USB devices; its second front end has
  // a row of its own, which is not, and takes the channel's frequency as it is.
  Tuner t;
  OpenReceiver(kHybrid, &t);
  EXPECT_EQ(t.demodFunction, KSNODE_BDA_8VSB_DEMODULATOR);
  ASSERT_EQ(Submit(t, 474000 - 1750, 0, 0, BDA_MOD_NOT_SET), S_OK);
  EXPECT_TRUE(PollLock(t));
  EXPECT_EQ(drivers::ReceiverState::Of(kHybrid)->Tuned().frequencyKHz, 474000);

  Tuner oc;
  OpenTuner(drivers::FindDeviceRow(34)->match, &oc);
  EXPECT_EQ(oc.demodFunction, KSNODE_BDA_QAM_DEMODULATOR);
  ASSERT_EQ(Submit(oc, 555000, 5361, 256, BDA_MOD_256QAM), S_OK);
  EXPECT_TRUE(PollLock(oc));
  EXPECT_EQ(drivers::ReceiverState::Of(kHybrid)->FrontEnd(), 1);
  EXPECT_EQ(drivers::ReceiverState::Of(kHybrid)->Tuned().networkSection, "OpenCable Metro");
}

TEST_F(BdaTunerTest, StreamFileFollowsTheTunedCarrier) {
  auto state = drivers::ReceiverState::Of(kTerrestrial);
  std::string path, error;
  EXPECT_FALSE(state->StreamFile(&path, &error)) << "nothing tuned yet";
  Tuner t;
  OpenReceiver(kTerrestrial, &t);
  ASSERT_EQ(Submit(t, 618000, 8, 0, BDA_MOD_NOT_SET), S_OK);
  const uint64_t first = state->Tuned().generation;
  ASSERT_TRUE(state->StreamFile(&path, &error)) << error;
  EXPECT_EQ(path, home_.File("t2.ts"));
  ASSERT_EQ(Submit(t, 474000, 8, 0, BDA_MOD_NOT_SET), S_OK);
  EXPECT_GT(state->Tuned().generation, first) << "players see the change";
  ASSERT_TRUE(state->StreamFile(&path, &error));
  EXPECT_EQ(path, home_.File("t1.ts"));
  ASSERT_EQ(Submit(t, 482000, 8, 0, BDA_MOD_NOT_SET), S_OK);
  EXPECT_FALSE(state->StreamFile(&path, &error));
}

TEST_F(BdaTunerTest, TunerWithoutPowerNeverLocks) {
  Tuner t;
  OpenReceiver(kTerrestrial, &t);
  const uint8_t off = 0;
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_SET_TUNER_POWER, &off, 1, nullptr, 0), S_OK);
  ASSERT_EQ(Submit(t, 474000, 8, 0, BDA_MOD_NOT_SET), S_OK);
  EXPECT_FALSE(PollLock(t));
  const uint8_t on = 1;
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_SET_TUNER_POWER, &on, 1, nullptr, 0), S_OK);
  EXPECT_TRUE(PollLock(t));
}

// Every port of the DiSEqC 1.0 switch: the dish hears E0 10 38 Fx with the
// port (no wrapping of D onto A), polarisation and band bits, and only the
// satellite behind that port locks.
TEST_F(BdaTunerTest, SwitchPortsAToDAreSentAsTheirBytes) {
  struct PortCase {
    int port;
    uint8_t lastByte;  // horizontal, low band (11494 MHz under a 11700 switch)
    bool locks;
    const char* network;
  } cases[] = {
      {1, 0xF2, true, "Satellite West"},
      {2, 0xF6, false, ""},  // the positioner's dish points elsewhere and sees nothing at 11494 H
      {3, 0xFA, false, ""},
      {4, 0xFE, true, "Satellite Far"},
  };
  auto state = drivers::ReceiverState::Of(kSatellite);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    Tuner t;
    OpenReceiver(kSatellite, &t);
    state->ClearDiseqcLog();
    ASSERT_EQ(SetLnb(t, 1, 9750, 10600, c.port), S_OK);
    ASSERT_EQ(Submit(t, 11494 * 1000, 22000, 1, BDA_MOD_QPSK), S_OK);
    auto log = state->DiseqcLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].bytes, (std::vector<uint8_t>{0xE0, 0x10, 0x38, c.lastByte}));
    drivers::DiseqcCommand decoded;
    ASSERT_TRUE(drivers::DecodeDiseqc(log[0].bytes.data(), log[0].bytes.size(), &decoded));
    EXPECT_EQ(decoded.port, c.port);
    EXPECT_EQ(PollLock(t), c.locks);
    EXPECT_EQ(state->Tuned().networkSection, c.network);
  }
}

TEST_F(BdaTunerTest, SatelliteNeedsLnbPowerAndAnOscillatorInReach) {
  Tuner t;
  OpenReceiver(kSatellite, &t);
  ASSERT_EQ(SetLnb(t, 0, 9750, 10600, 1), S_OK);
  ASSERT_EQ(Submit(t, 11494 * 1000, 22000, 1, BDA_MOD_QPSK), S_OK);
  EXPECT_FALSE(PollLock(t));
  ASSERT_EQ(SetLnb(t, 1, 5150, 5750, 1), S_OK);  // a C-band LNB gives no IF for Ku
  t.lnb->put_LocalOscilatorFrequencyLowBand(5150000);
  t.lnb->put_LocalOscilatorFrequencyHighBand(5750000);
  t.lnb->put_HighLowSwitchFrequency(0);
  ASSERT_EQ(Submit(t, 11494 * 1000, 22000, 1, BDA_MOD_QPSK), S_OK);
  EXPECT_FALSE(PollLock(t));
  ASSERT_EQ(SetLnb(t, 1, 9750, 10600, 1), S_OK);
  t.lnb->put_LocalOscilatorFrequencyLowBand(9750000);
  t.lnb->put_LocalOscilatorFrequencyHighBand(10600000);
  t.lnb->put_HighLowSwitchFrequency(11700000);
  ASSERT_EQ(Submit(t, 11494 * 1000, 22000, 1, BDA_MOD_QPSK), S_OK);
  EXPECT_TRUE(PollLock(t));
}

// Positioner messages are logged as sent and move the dish over time: the
// satellite behind the motor locks only once the dish has arrived.
TEST_F(BdaTunerTest, PositionerMovesAreLoggedAndTakeTime) {
  auto state = drivers::ReceiverState::Of(kSatellite);
  Tuner t;
  OpenReceiver(kSatellite, &t);
  ASSERT_EQ(SetLnb(t, 1, 9750, 10600, 2), S_OK);
  const auto start = state->DishPositionNow();
  ASSERT_TRUE(start.has_value());
  EXPECT_NEAR(*start, 130, 3) << "the dish starts at the positioner's satellite";

  state->ClearDiseqcLog();
  const std::vector<std::vector<uint8_t>> sent = {
      {0xE0, 0x31, 0x68, 0x00},        // drive east until halted
      {0xE0, 0x31, 0x60},              // halt
      {0xE0, 0x31, 0x6A, 0x05},        // store as position 5
      {0xE0, 0x31, 0x6E, 0xE0, 0xD5},  // go to 13.3 degrees east (19.2E seen from 7E, 51N)
  };
  ASSERT_EQ(SendDiseqc(t, sent[0]), S_OK);
  win32::AdvanceClock(2000);
  ASSERT_EQ(SendDiseqc(t, sent[1]), S_OK);
  const auto moved = state->DishPositionNow();
  EXPECT_GT(*moved, *start + 20) << "two seconds of driving east";
  ASSERT_EQ(SendDiseqc(t, sent[2]), S_OK);
  ASSERT_EQ(SendDiseqc(t, sent[3]), S_OK);
  win32::AdvanceClock(30000);
  EXPECT_NEAR(*state->DishPositionNow(), 192, 3);

  auto log = state->DiseqcLog();
  ASSERT_EQ(log.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(log[i].bytes, sent[i]) << i;
  ASSERT_TRUE(state->Dish().stored[5].has_value());

  // Recalling position 5 brings the dish back from 19.2E; two seconds west undo the drive east.
  ASSERT_EQ(SendDiseqc(t, {0xE0, 0x31, 0x6B, 0x05}), S_OK);
  win32::AdvanceClock(60000);
  EXPECT_NEAR(*state->DishPositionNow(), *moved, 1);
  ASSERT_EQ(SendDiseqc(t, {0xE0, 0x31, 0x69, 0x02}), S_OK);
  ASSERT_EQ(Submit(t, 10719 * 1000, 27500, 0, BDA_MOD_QPSK), S_OK);
  EXPECT_FALSE(PollLock(t)) << "the dish is still moving";
  const uint64_t during = state->Tuned().generation;
  win32::AdvanceClock(3000);
  EXPECT_NEAR(*state->DishPositionNow(), *start, 3);
  EXPECT_TRUE(PollLock(t)) << "the tuner finds the satellite once the dish has arrived";
  EXPECT_GT(state->Tuned().generation, during);
  EXPECT_EQ(state->Tuned().networkSection, "Satellite Moving");

  EXPECT_EQ(SendDiseqc(t, {0x12, 0x34, 0x56}), E_INVALIDARG) << "not a command from the master";
}

// The limit sequence of the positioner panel: a limit, then store 0 to switch
// the limits on. Goto 0 still finds the reference (the dish facing the site's
// meridian), and a drive past the limit stops there.
TEST_F(BdaTunerTest, StoreZeroAfterALimitKeepsTheReference) {
  auto state = drivers::ReceiverState::Of(kSatellite);
  Tuner t;
  OpenReceiver(kSatellite, &t);
  const int start = *state->DishPositionNow();
  ASSERT_EQ(SendDiseqc(t, {0xE0, 0x31, 0x66}), S_OK);        // east limit where the dish is
  ASSERT_EQ(SendDiseqc(t, {0xE0, 0x31, 0x6A, 0x00}), S_OK);  // store 0: limits on
  EXPECT_TRUE(state->Dish().limitsOn);
  ASSERT_EQ(SendDiseqc(t, {0xE0, 0x31, 0x68, 0x05}), S_OK);  // five seconds east
  win32::AdvanceClock(10000);
  EXPECT_NEAR(*state->DishPositionNow(), start, 1) << "the east limit holds";

  ASSERT_EQ(SendDiseqc(t, {0xE0, 0x31, 0x6B, 0x00}), S_OK);  // goto 0
  win32::AdvanceClock(60000);
  EXPECT_NEAR(*state->DishPositionNow(), 70, 1) << "the reference faces the site's 7.0E";
}

TEST_F(BdaTunerTest, PinsComeOnRequestAndNodesAfterTheTopology) {
  auto devices = Devices(KSCATEGORY_BDA_NETWORK_TUNER);
  ASSERT_FALSE(devices.empty());
  IBaseFilter* f = nullptr;
  ASSERT_EQ(devices[0].second->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&f)), S_OK);
  ReleaseAll(devices);
  auto pinNames = [&] {
    std::vector<std::wstring> names;
    IEnumPins* e = nullptr;
    f->EnumPins(&e);
    IPin* p = nullptr;
    while (e->Next(1, &p, nullptr) == S_OK) {
      PIN_INFO info{};
      p->QueryPinInfo(&info);
      if (info.pFilter) info.pFilter->Release();
      names.push_back(info.achName);
      p->Release();
    }
    e->Release();
    return names;
  };
  EXPECT_EQ(pinNames(), (std::vector<std::wstring>{L"Input0"}));
  IBDA_Topology* topo = nullptr;
  ASSERT_EQ(f->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topo)), S_OK);
  ULONG types[20], n = 0;
  ASSERT_EQ(topo->GetPinTypes(&n, 20, types), S_OK);
  ASSERT_EQ(n, 2u);
  IUnknown* node = nullptr;
  EXPECT_EQ(topo->GetControlNode(0, 1, 0, &node), E_FAIL) << "no topology yet";
  ULONG out = 0;
  ASSERT_EQ(topo->CreatePin(types[1], &out), S_OK);
  EXPECT_EQ(pinNames(), (std::vector<std::wstring>{L"Input0", L"MPEG2"}));
  EXPECT_EQ(topo->CreateTopology(0, 7), E_INVALIDARG);
  ASSERT_EQ(topo->CreateTopology(0, out), S_OK);
  ASSERT_EQ(topo->GetControlNode(0, out, 0, &node), S_OK);
  IBDA_DigitalDemodulator* wrong = nullptr;
  EXPECT_EQ(node->QueryInterface(IID_IBDA_DigitalDemodulator, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
  node->Release();
  EXPECT_EQ(topo->GetControlNode(0, out, 2, &node), E_INVALIDARG);

  // The output pin names its receiver for the filter downstream; its property set is empty.
  IPin* mpeg2 = nullptr;
  ASSERT_EQ(f->FindPin(drivers::kTunerOutputPin, &mpeg2), S_OK);
  EXPECT_EQ(drivers::ReceiverIndexOfPin(mpeg2), 0);
  IKsPropertySet* ks = nullptr;
  ASSERT_EQ(mpeg2->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&ks)), S_OK);
  DWORD support = 0;
  EXPECT_EQ(ks->QuerySupported(kxsdk::KSPROPSETID_KxCommand, 0, &support), E_PROP_SET_UNSUPPORTED);
  ks->Release();
  mpeg2->Release();
  topo->Release();
  f->Release();
}

}  // namespace
