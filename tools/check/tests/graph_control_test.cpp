/*
 * Takes CBdaGraphControl through finding a tuner's source type, opening, tuning, reading data and
 * closing. Results are checked from two sides: what the calls return, and what the simulated
 * system holds in its command log, receiver state and running object table. Tuning and commands
 * need an open device, and tests that open one keep a ClockPump running so that waits on the
 * virtual clock can end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "check/BdaGraphControl.h"
#include "check_fixture.h"
#include "com/rot.h"
#include "drivers/sdk_command.h"

namespace {

using namespace checktest;

class CheckGraphTest : public CheckHomeTest {
 protected:
  // The registrations of graphs in the running object table now.
  static int GraphRegistrations() {
    int n = 0;
    // The comparison adds 1 for a name that contains the text anywhere and 0 for others, so
    // registrations of other objects are left out.
    for (const auto& name : com::RunningObjectNames()) n += name.find(L"FilterGraph") != std::wstring::npos;
    return n;
  }
  // A counter kept on the driver's side: an equal value before and after a call shows that the
  // call did not tune the receiver.
  static uint64_t Generation(int receiver) { return drivers::ReceiverState::Of(receiver)->Tuned().generation; }
};

TEST_F(CheckGraphTest, SourceTypesComeFromTheDemodulatorNode) {
  Install(Hardware({kSatellite878, kTerrestrial878, kCable878,
                    "[Receiver %d]\nName=KX 878 ATSC\nMatch={0badf00d-0000-4000-8000-000000000037}\nKind=37\nType=8\n"
                    "Path=bda\n"}));
  // No pump runs here, so a type query that slept on the virtual clock would not return.
  CBdaGraphControl graph;
  // Tuner numbers 0 to 3 follow the order of the hardware text. Number 4 is past the last tuner
  // and must give the failure value and a null filter.
  const int expected[] = {kSourceSatellite, kSourceTerrestrial, kSourceCable, kSourceAtsc, kSourceFailure};
  for (int n = 0; n < 5; ++n) {
    char name[200];
    IBaseFilter* tuner = nullptr;
    EXPECT_EQ(graph.GetTunerType(n, name, sizeof name, &tuner), expected[n]) << n;
    EXPECT_EQ(tuner != nullptr, n < 4) << n;
    // The filter comes back with a reference that belongs to the caller.
    if (tuner) tuner->Release();
  }
  // Names are cut to the buffer.
  char small[7];
  // Seven bytes hold six characters and the terminating zero. A null filter pointer is accepted
  // when just the name is wanted.
  graph.GetTunerType(0, small, sizeof small, nullptr);
  EXPECT_STREQ(small, "KX 878");
}

TEST_F(CheckGraphTest, OpenNeedsTheCommandChannelAndLeavesNoRegistrationBehind) {
  Install(Hardware({kForeign, kSatellite878}));
  ClockPump pump;
  CBdaGraphControl graph;
  // Number 0 is a real tuner but has no command channel, so the open fails late enough that a
  // graph registration could be left over.
  EXPECT_TRUE(FAILED(graph.OpenDevice(0, nullptr)));
  EXPECT_FALSE(graph.IsOpen());
  EXPECT_EQ(GraphRegistrations(), 0);
  kxsdk::DeviceInfo info{};
  EXPECT_FALSE(graph.GetDeviceInfo(&info));
  // A name that is not the tuner's of that number is refused too.
  EXPECT_TRUE(FAILED(graph.OpenDevice(1, "KX 878 Cable")));
  EXPECT_TRUE(LoggedCodes().empty());

  ASSERT_EQ(graph.OpenDevice(1, "KX 878 Satellite"), S_OK);
  // 1 is a success code too, so SUCCEEDED cannot tell it from S_OK; a caller that must know
  // whether this call did the opening compares with S_OK.
  EXPECT_EQ(graph.OpenDevice(1, "KX 878 Satellite"), 1) << "already open";
  EXPECT_EQ(GraphRegistrations(), 1);
  EXPECT_EQ(graph.SourceType(), kSourceSatellite);
  ASSERT_TRUE(graph.GetDeviceInfo(&info));
  EXPECT_STREQ(info.name, "KX 878 Satellite");
  EXPECT_EQ(graph.CloseDevice(), 0);
  EXPECT_EQ(GraphRegistrations(), 0);
  // With a null name the number alone picks the tuner. The same object can be opened again after
  // CloseDevice.
  ASSERT_EQ(graph.OpenDevice(1, nullptr), S_OK);
  EXPECT_EQ(GraphRegistrations(), 1) << "one registration however often the graph is built";
  graph.CloseDevice();
  EXPECT_FALSE(graph.GetDeviceInfo(&info));
  EXPECT_EQ(GraphRegistrations(), 0);
}

TEST_F(CheckGraphTest, TerrestrialAndCableTunesLockOrFail) {
  Install(Hardware({kTerrestrial878, kCable878}));
  ClockPump pump;
  CBdaGraphControl graph;
  ASSERT_EQ(graph.OpenDevice(0, nullptr), S_OK);
  const uint64_t before = Generation(0);
  // Frequencies are in kHz and bandwidths in MHz: 474000 is the 474 MHz carrier of the fixture's
  // air. Bandwidths 9 and 5 are refused, 8 is accepted.
  EXPECT_EQ(graph.TuneTerrestrial(474000, 9), E_INVALIDARG);
  EXPECT_EQ(graph.TuneTerrestrial(474000, 5), E_INVALIDARG);
  EXPECT_EQ(Generation(0), before) << "a refused tune does not touch the tuner";
  EXPECT_EQ(graph.TuneTerrestrial(474000, 8), S_OK);
  LONG strength = -1, quality = -1;
  EXPECT_EQ(graph.GetSignalStrengthQuality(&strength, &quality), S_OK);
  EXPECT_EQ(strength, 80);
  EXPECT_EQ(quality, 90);
  // Nothing on the air there: not locked within the wait is a failure, not a success of 1.
  const uint64_t start = win32::ClockMs();
  EXPECT_EQ(graph.TuneTerrestrial(602000, 8), E_FAIL);
  // The time is virtual and moves in steps of 50 ms, so it may overshoot; hence at least 2000
  // rather than exactly 2000.
  EXPECT_GE(win32::ClockMs() - start, 2000u);
  // WaitForLock itself reports an open but unlocked tuner as 1, which TuneTerrestrial turns into
  // E_FAIL.
  EXPECT_EQ(graph.WaitForLock(2000), 1);
  graph.CloseDevice();
  EXPECT_EQ(graph.WaitForLock(0), E_FAIL) << "no signal statistics once closed";

  ASSERT_EQ(graph.OpenDevice(1, nullptr), S_OK);
  // Three outcomes: 100 is no valid constellation, 256 is valid but does not match the carrier and
  // fails to lock, 64 locks.
  struct Case {
    int constellation;
    HRESULT result;
  } cases[] = {{100, E_INVALIDARG}, {256, E_FAIL}, {64, S_OK}};  // the carrier is QAM64: only modulation 3 locks
  // 64 has to stay last, because the check after the loop reads the state left by the final tune.
  for (const Case& c : cases) EXPECT_EQ(graph.TuneCable(346000, 6900, c.constellation), c.result) << c.constellation;
  EXPECT_EQ(drivers::ReceiverState::Of(1)->Tuned().qam, 64);
}

// The LNB data carries MHz; the tuner's LNB node takes kHz (as the frequency
// with its multiplier of 1000): the simulated driver locks only on the right units.
TEST_F(CheckGraphTest, SatelliteTuneGivesTheLnbNodeKilohertz) {
  Install(Hardware({kSatellite878}));
  ClockPump pump;
  CBdaGraphControl graph;
  ASSERT_EQ(graph.OpenDevice(0, nullptr), S_OK);
  kxsdk::LnbData lnb{};
  lnb.power = 1;
  lnb.lowOscillatorMHz = 9750;
  lnb.highOscillatorMHz = 10600;
  lnb.switchMHz = 11700;
  lnb.diseqcPort = 1;
  // Drops the commands sent while opening, so that log[0] is the first command of the tune.
  drivers::ClearCommandLog();
  // The carrier is in kHz, the oscillators and the switch in MHz. 11494 MHz lies below the switch
  // at 11700, so the low oscillator applies: 11494 - 9750 = 1744 MHz.
  ASSERT_EQ(graph.TuneSatellite(11494000, 22000, 9750, 11700, 10600, TRUE, &lnb), S_OK);
  const drivers::LnbSetup set = drivers::ReceiverState::Of(0)->Lnb();
  EXPECT_EQ(set.lnb.lowMHz, 9750);
  EXPECT_EQ(set.lnb.highMHz, 10600);
  EXPECT_EQ(set.lnb.switchMHz, 11700);
  const auto log = drivers::CommandLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].code, kxsdk::KXBDA_IOCTL_SET_LNB_DATA);
  ASSERT_EQ(log[0].in.size(), sizeof lnb);
  EXPECT_EQ(std::memcmp(log[0].in.data(), &lnb, sizeof lnb), 0);
  // Vertical finds no carrier there.
  EXPECT_EQ(graph.TuneSatellite(11494000, 22000, 9750, 11700, 10600, FALSE, &lnb), E_FAIL);
  // 5000000 MHz times 1000 is 5000000000 kHz, above the 32-bit limit of 4294967295, and must be
  // refused rather than wrapped.
  EXPECT_EQ(graph.TuneSatellite(11494000, 22000, 9750, 11700, 5000000, TRUE, &lnb), E_INVALIDARG)
      << "an oscillator whose kHz do not fit 32 bits";
}

TEST_F(CheckGraphTest, CommandsNeedAnOpenChannel) {
  Install(Hardware({kSatellite878}));
  CBdaGraphControl graph;
  kxsdk::DriverInfo driver{};
  kxsdk::LnbData lnb{};
  uint32_t returned = 0;
  EXPECT_FALSE(graph.SendDeviceCommand(kxsdk::KXBDA_IOCTL_CHECK_INTERFACE, nullptr, 0, nullptr, 0, &returned));
  EXPECT_FALSE(graph.GetDriverInfo(&driver));
  EXPECT_FALSE(graph.SetLnbData(&lnb));
  EXPECT_TRUE(LoggedCodes().empty());
  bool traced = false;
  // The failed GetDriverInfo leaves this line. The whole line is compared, trailing space
  // included, and other lines may stand around it.
  for (const auto& line : win32::DebugLog())
    traced |= line == "VARODA_ERR: IOCTL Error: KXBDA_IOCTL_GET_DRIVER_INFO_Fun failed! ";
  EXPECT_TRUE(traced);
}

}  // namespace
