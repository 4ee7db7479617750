/*
 * Drives the tuning graph's driver commands against configured receivers and checks both ends: the
 * block that left the graph, and the answer or receiver state that came of it. A test installs two
 * receivers from text, fetches the property set of a tuner pin, wraps it in a recorder and gives
 * that to a graph as its command port. The recorder notes a command and passes it on, so the
 * driver's real reply reaches the graph. Further tests cover a graph with no port and the power
 * switch, which skips repeated values on both of its routes. A port or power fake has to outlive
 * the graph that uses it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bda/ks.h"
#include "devices/TunerGraph.h"
#include "drivers/bda_filters.h"
#include "drivers/receiver_state.h"
#include "fake_com.h"
#include "dshow/strmif.h"
#include "receiver_home.h"
#include "tunergraph_access.h"
#include "win32/handle.h"
#include "win32/sync.h"

namespace {

// The tests compare against these texts: the receiver name in the device info, and the module
// name, menu title and first menu item in the CI answers. A change here has to be made there too.
const char* const kHardware = R"(
[Receiver 1]
Name=Channel Satellite
Row=18
Path=bda

[Receiver 2]
Name=Channel Cable CI
Row=21
Path=bda
CiSlot=yes
CiModule=Channel CAM

[CI Channel CAM]
Name=Channel CAM
CaSystem=0x0B00
Page=main Kind=menu Title="Channel CAM" Subtitle="Main menu" Bottom="Select an item" Items="Module information" Next=info
Page=info Kind=list Title="Module information" Subtitle="Channel CAM 1.0" Bottom="Press OK to go back" Items="Version 1.0"
)";
// Zero-based positions of the receivers above, so [Receiver 1] is 0. They are passed to
// ReceiverState::Of and depend on the order of the sections.
enum { kSatellite = 0, kCableCi = 1 };

// What one Set on the command property carried.
struct Sent {
  uint32_t code = 0;
  uint32_t inLength = 0, outLength = 0;
  bool carrierOk = false;  // property set, id, zeroed instance data, the whole Command as data
  // A copy of the input bytes, because the caller's buffer need not exist any more when the test
  // looks at it.
  std::vector<uint8_t> in;
};

// The tuner pin's property set, recording each command before the driver gets it.
class RecordingPort : public FakeCom<IKsPropertySet> {
 public:
  // Takes over the caller's reference to the inner property set and gives it back in the
  // destructor, so a pointer from TunerPort must not be released separately.
  explicit RecordingPort(IKsPropertySet* inner) : inner_(inner) {}
  ~RecordingPort() { inner_->Release(); }
  // Commands that only read arrive here as well: device info, for one, is expected as a Set with 0
  // bytes in and 240 out. The record is made before forwarding, so a command the driver refuses is
  // still listed.
  STDMETHODIMP Set(REFGUID set, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data,
                   DWORD length) override {
    Sent s;
    const auto* c = static_cast<const kxsdk::Command*>(data);
    const auto* zeros = static_cast<const uint8_t*>(instance);
    // The length is compared first and the loop stops at the first byte that is not zero, so
    // instance data of the wrong size is not read at all.
    bool zeroed = instanceLength == kxsdk::kInstanceDataLength;
    for (DWORD i = 0; zeroed && i < instanceLength; ++i) zeroed = zeros[i] == 0;
    // The length test stands before the reads of the block, and the pointer test before the read
    // through returned. That counter must be present and still 0 before the driver has run.
    s.carrierOk = set == kxsdk::KSPROPSETID_KxCommand && id == kxsdk::KXPROPERTY_COMMAND && zeroed &&
                  length == sizeof(kxsdk::Command) && c->block.command == kxsdk::KXGUID_CommandBlock &&
                  c->returned && *c->returned == 0;
    s.code = c->block.code;
    s.inLength = c->block.inLength;
    s.outLength = c->block.outLength;
    // Without an input buffer the list stays empty, so checks that index into it suit only
    // commands that send data.
    if (c->in) s.in.assign(static_cast<const uint8_t*>(c->in), static_cast<const uint8_t*>(c->in) + s.inLength);
    sent.push_back(s);
    return inner_->Set(set, id, instance, instanceLength, data, length);
  }
  // Passed through without a record; the sent list holds Set calls only.
  STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data, DWORD length,
                   DWORD* returned) override {
    return inner_->Get(set, id, instance, instanceLength, data, length, returned);
  }
  STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override {
    return inner_->QuerySupported(set, id, support);
  }

  std::vector<Sent> sent;

 private:
  IKsPropertySet* inner_;
};

class CommandChannelTest : public devicetest::ReceiverHomeTest {
 protected:
  void SetUp() override { Install(kHardware); }
  void TearDown() override {
    // The filters go before the base class takes down the home they came from.
    for (IBaseFilter* f : filters_) f->Release();
    ReceiverHomeTest::TearDown();
  }

  // The "Input0" pin's property set of the receiver's BDA tuner, found
  // through the device enumerator as the tuning graph finds it.
  IKsPropertySet* TunerPort(int receiver) {
    // The configured match text is what the enumerator is searched for. It is widened character by
    // character, which is right for plain ASCII only.
    const std::string match = drivers::ReceiverState::Of(receiver)->Config().match;
    const std::wstring id(match.begin(), match.end());
    IBaseFilter* filter = nullptr;
    if (FAILED(CTunerGraph::FindDeviceFilter(&filter, id.c_str(), KSCATEGORY_BDA_NETWORK_TUNER, nullptr)) || !filter)
      return nullptr;
    // Stored before the pin is looked up, so the filter is released at teardown even when the
    // lookup fails.
    filters_.push_back(filter);
    IPin* in = nullptr;
    IKsPropertySet* port = nullptr;
    if (SUCCEEDED(CTunerGraph::FindPin(filter, drivers::kTunerInputPin, PINDIR_INPUT, &in)) && in)
      in->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&port));
    // Null when the pin or its property set was not found. Otherwise the caller owns one
    // reference, which the tests hand to a RecordingPort.
    return port;
  }

  std::vector<IBaseFilter*> filters_;
};

// Every wrapper with its command code, the lengths it sends and a check of
// what the driver answered.
struct CommandCase {
  const char* name;
  int receiver;
  uint32_t code, inLength, outLength;
  // Runs the wrapper on a graph already connected to the port and returns its result, which must
  // be true. Checks of the answer sit inside the call.
  std::function<BOOL(CTunerGraph&)> call;
  // Looks at the recorded input bytes; null where the lengths say enough.
  std::function<void(const Sent&)> check;
};

TEST_F(CommandChannelTest, EachCommandSendsItsBlockAndReadsTheDriversLayout) {
  const std::vector<CommandCase> cases = {
      {"device info, BDA satellite", kSatellite, kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO, 0, 240,
       [](CTunerGraph& g) {
         kxsdk::DeviceInfo d;
         // Filled with 0xCC (204) so that fields the driver leaves alone are noticed: ciSlot must
         // come back as 0 and bdaByte as 255.
         std::memset(&d, 0xCC, sizeof d);
         const BOOL ok = g.CmdGetDeviceInfo(&d);
         EXPECT_STREQ(d.name, "Channel Satellite");
         EXPECT_EQ(d.tunerKind, kxsdk::kTunerSatellite);
         EXPECT_EQ(d.bdaByte, 255);
         EXPECT_EQ(d.ciSlot, 0);
         return ok;
       },
       nullptr},
      {"device info, CI receiver", kCableCi, kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO, 0, 240,
       [](CTunerGraph& g) {
         kxsdk::DeviceInfo d{};
         const BOOL ok = g.CmdGetDeviceInfo(&d);
         EXPECT_EQ(d.tunerKind, kxsdk::kTunerCable);
         EXPECT_NE(d.bdaByte, 0);
         EXPECT_NE(d.bdaByte, 1);
         EXPECT_NE(d.ciSlot, 0);
         return ok;
       },
       nullptr},
      {"driver info", kSatellite, kxsdk::KXBDA_IOCTL_GET_DRIVER_INFO, 0, 256,
       [](CTunerGraph& g) {
         kxsdk::DriverInfo d{};
         const BOOL ok = g.CmdGetDriverInfo(&d);
         EXPECT_STRNE(d.driverVersion, "");
         return ok;
       },
       nullptr},
      {"tuner power off", kSatellite, kxsdk::KXBDA_IOCTL_SET_TUNER_POWER, 1, 0,
       [](CTunerGraph& g) {
         const BOOL ok = g.CmdSetTunerPower(FALSE);
         EXPECT_FALSE(drivers::ReceiverState::Of(kSatellite)->TunerPower());
         return ok;
       },
       [](const Sent& s) { EXPECT_EQ(s.in, std::vector<uint8_t>({0})); }},
      {"LNB data set, then read back", kSatellite, kxsdk::KXBDA_IOCTL_SET_LNB_DATA, 20, 0,
       [](CTunerGraph& g) {
         kxsdk::LnbData set{};
         set.power = 1;
         set.toneSelector = 1;
         // The check on the sent block finds this value in bytes 4 and 5, low byte first: 9750 is
         // 0x2616, so 0x16 and then 0x26.
         set.lowOscillatorMHz = 9750;
         set.highOscillatorMHz = 10600;
         set.switchMHz = 11700;
         set.toneMode = 2;
         set.diseqcPort = 3;
         const BOOL ok = g.CmdSetLnbData(&set);
         kxsdk::LnbData got;
         // The read-back starts from 0xCC bytes, so the values below can only have come from the
         // driver.
         std::memset(&got, 0xCC, sizeof got);
         EXPECT_TRUE(g.CmdGetLnbData(&got));
         EXPECT_EQ(got.power, 1);
         EXPECT_EQ(got.toneSelector, 1);
         EXPECT_EQ(got.lowOscillatorMHz, 9750u);
         EXPECT_EQ(got.highOscillatorMHz, 10600u);
         EXPECT_EQ(got.switchMHz, 11700u);
         EXPECT_EQ(got.toneMode, 2);
         EXPECT_EQ(got.diseqcPort, 3);
         return ok;
       },
       [](const Sent& s) { EXPECT_EQ(s.in[4] | s.in[5] << 8, 9750); }},
      {"DiSEqC message", kSatellite, kxsdk::KXBDA_IOCTL_SEND_DISEQC, 16, 0,
       [](CTunerGraph& g) {
         // The length leads the block as four bytes, low byte first, and the message follows at
         // offset 4. The sent bytes therefore begin 4, 0, 0, 0, 0xE0.
         kxsdk::DiseqcBlock b{4, {0xE0, 0x10, 0x38, 0xF0}};
         const BOOL ok = g.CmdSendDiseqc(&b);
         EXPECT_EQ(drivers::ReceiverState::Of(kSatellite)->DiseqcLog().size(), 1u);
         return ok;
       },
       [](const Sent& s) { EXPECT_EQ(std::vector<uint8_t>(s.in.begin(), s.in.begin() + 5),
                                     std::vector<uint8_t>({4, 0, 0, 0, 0xE0})); }},
      {"CI status", kCableCi, kxsdk::KXBDA_IOCTL_GET_CI_STATUS, 0, 48,
       [](CTunerGraph& g) {
         kxsdk::CiStatus s;
         std::memset(&s, 0xCC, sizeof s);
         const BOOL ok = g.CmdGetCiStatus(&s);
         // Either state will do, since the module may still be starting up when the case runs.
         EXPECT_TRUE(s.status == kxsdk::kCiReady || s.status == kxsdk::kCiInitialising) << s.status;
         return ok;
       },
       nullptr},
      {"CI module information", kCableCi, kxsdk::KXBDA_IOCTL_GET_CI_INFO, 0, 76,
       [](CTunerGraph& g) {
         kxsdk::CiInfo i{};
         const BOOL ok = g.CmdGetCiInfo(&i);
         EXPECT_STREQ(i.menuString, "Channel CAM");
         return ok;
       },
       nullptr},
      {"CI menu entered and read", kCableCi, kxsdk::KXBDA_IOCTL_ENTER_CI_MENU, 0, 0,
       [](CTunerGraph& g) {
         // Entering carries no data in either direction; the page itself is fetched by the second
         // command.
         const BOOL ok = g.CmdEnterCiMenu();
         kxsdk::CiMenuBlock m{};
         EXPECT_TRUE(g.CmdGetCiMenu(&m));
         EXPECT_STREQ(m.title, "Channel CAM");
         EXPECT_EQ(m.kind, kxsdk::kCiShowMenu);
         EXPECT_STREQ(m.items[0], "Module information");
         return ok;
       },
       nullptr},
      {"CI answer", kCableCi, kxsdk::KXBDA_IOCTL_SEND_CI_ANSWER, 0, 1684,
       [](CTunerGraph& g) {
         // The menu is entered and read first so that the answer is built on a block the driver
         // filled in. The block is counted in outLength (1684) with an inLength of 0, although it
         // carries the choice.
         g.CmdEnterCiMenu();
         kxsdk::CiMenuBlock m{};
         g.CmdGetCiMenu(&m);
         m.choice = 1;
         m.extra = 1;
         // The first command of this case is the menu entry; the answer is checked.
         return g.CmdSendCiAnswer(&m);
       },
       nullptr},
      {"CI menu closed", kCableCi, kxsdk::KXBDA_IOCTL_CLOSE_CI_MENU, 0, 0,
       [](CTunerGraph& g) { return g.CmdCloseCiMenu(); }, nullptr},
      {"CI data", kCableCi, kxsdk::KXBDA_IOCTL_SEND_CI_DATA, 3, 0,
       [](CTunerGraph& g) {
         const BYTE data[] = {0x9F, 0x80, 0x31};
         const BOOL ok = g.CmdSendCiData(data, 3);
         const auto sent = drivers::ReceiverState::Of(kCableCi)->Ci().dataSent;
         // The three bytes must arrive as one piece, and as the only one, so another case sending
         // CI data to this receiver would have to clear the list first.
         EXPECT_EQ(sent, std::vector<std::vector<uint8_t>>({{0x9F, 0x80, 0x31}}));
         return ok;
       },
       nullptr},
      {"event registered, then unregistered", kSatellite, kxsdk::KXBDA_IOCTL_REGISTER_EVENT, 4, 0,
       [](CTunerGraph& g) {
         HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
         const BOOL ok = g.CmdRegisterEvent(event);
         EXPECT_TRUE(g.CmdUnregisterEvent(event));
         EXPECT_FALSE(g.CmdUnregisterEvent(event)) << "the driver held the event twice";
         // Closed only after the driver has given the event up, so it is not left holding a dead
         // handle.
         CloseHandle(event);
         return ok;
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IKsPropertySet* inner = TunerPort(c.receiver);
    ASSERT_NE(inner, nullptr);
    // Declared outside the inner block: the graph is gone before the records are examined, and
    // nothing can grow the list while s points into it.
    RecordingPort port(inner);
    {
      CTunerGraph g;
      TunerGraphTestAccess::SetCommandPort(g, &port);
      EXPECT_TRUE(c.call(g));
    }
    ASSERT_FALSE(port.sent.empty());
    // A case may send several commands, so the first one with the expected code is picked; for the
    // CI answer that skips the menu entry and the menu read. If none matches, the first command
    // stays selected and the code comparison below reports the difference.
    const Sent* s = &port.sent[0];
    for (const auto& each : port.sent)
      if (each.code == c.code) {
        s = &each;
        break;
      }
    EXPECT_TRUE(s->carrierOk);
    EXPECT_EQ(s->code, c.code);
    EXPECT_EQ(s->inLength, c.inLength);
    EXPECT_EQ(s->outLength, c.outLength);
    // Calling an empty std::function would throw, hence the test.
    if (c.check) c.check(*s);
  }
}

TEST_F(CommandChannelTest, WithoutTheTunerPinEveryCommandFails) {
  // No command port is set on this graph, so each wrapper must return FALSE by itself. The event
  // handles of value 1 are mere placeholders for that reason.
  CTunerGraph g;
  kxsdk::DeviceInfo info{};
  kxsdk::DriverInfo driver{};
  kxsdk::CiStatus status{};
  kxsdk::CiInfo ci{};
  kxsdk::CiMenuBlock menu{};
  kxsdk::LnbData lnb{};
  kxsdk::DiseqcBlock diseqc{3, {0xE0, 0x31, 0x60}};
  const BYTE data[1] = {1};
  uint32_t returned = 0;
  const BOOL results[] = {
      g.SendDeviceCommand(kxsdk::KXBDA_IOCTL_CHECK_INTERFACE, nullptr, 0, nullptr, 0, &returned),
      g.CmdGetDeviceInfo(&info), g.CmdGetDriverInfo(&driver), g.CmdSetTunerPower(TRUE), g.CmdGetCiStatus(&status),
      g.CmdGetCiInfo(&ci), g.CmdEnterCiMenu(), g.CmdGetCiMenu(&menu), g.CmdSendCiAnswer(&menu), g.CmdCloseCiMenu(),
      g.CmdSendCiData(data, 1), g.CmdRegisterEvent(reinterpret_cast<HANDLE>(1)),
      g.CmdUnregisterEvent(reinterpret_cast<HANDLE>(1)), g.CmdSetLnbData(&lnb), g.CmdGetLnbData(&lnb),
      g.CmdSendDiseqc(&diseqc)};
  for (BOOL r : results) EXPECT_FALSE(r);
}

TEST_F(CommandChannelTest, TunerPowerIsSentOncePerValueAndReceiver) {
  IKsPropertySet* first = TunerPort(kSatellite);
  IKsPropertySet* second = TunerPort(kCableCi);
  ASSERT_TRUE(first && second);
  RecordingPort a(first), b(second);
  // Reduces a port's records to the power values in the order sent, so other commands on the same
  // port do not disturb the comparison.
  auto powerCommands = [](const RecordingPort& p) {
    std::vector<uint8_t> values;
    for (const auto& s : p.sent)
      if (s.code == kxsdk::KXBDA_IOCTL_SET_TUNER_POWER) values.push_back(s.in.at(0));
    return values;
  };
  {
    CTunerGraph ga, gb;
    TunerGraphTestAccess::SetCommandPort(ga, &a);
    TunerGraphTestAccess::SetCommandPort(gb, &b);
    // Selects the command route for power; without it the switch goes to the source filter, as the
    // last test shows.
    TunerGraphTestAccess::SetBdaActive(ga, true);
    TunerGraphTestAccess::SetBdaActive(gb, true);
    ga.SetTunerPower(1);
    ga.SetTunerPower(1);
    // The same value on another graph must still be sent. A last value shared between graphs would
    // already be 1 here and would swallow it.
    gb.SetTunerPower(1);
    EXPECT_EQ(powerCommands(a), std::vector<uint8_t>({1}));
    EXPECT_EQ(powerCommands(b), std::vector<uint8_t>({1})) << "the second receiver was skipped";
    ga.SetTunerPower(0);
    EXPECT_EQ(powerCommands(a), std::vector<uint8_t>({1, 0}));
    EXPECT_FALSE(drivers::ReceiverState::Of(kSatellite)->TunerPower());
    EXPECT_TRUE(drivers::ReceiverState::Of(kCableCi)->TunerPower());
  }
}

// The source filter's power switch, for receivers without the BDA path.
class CountingPower : public FakeCom<IDvbSourcePower> {
 public:
  STDMETHODIMP ResetDemodulator() override { return S_OK; }
  STDMETHODIMP GetPower(int* on) override {
    *on = values.empty() ? 0 : values.back();
    return S_OK;
  }
  STDMETHODIMP WakeFrontEnd() override { return S_OK; }
  STDMETHODIMP GetFrontEndReady(int* ready) override {
    *ready = 1;
    return S_OK;
  }
  // Each call is noted, repeats included, so a value sent twice shows up as two entries.
  STDMETHODIMP SetPower(int on) override {
    values.push_back(on);
    return S_OK;
  }
  std::vector<int> values;
};

TEST_F(CommandChannelTest, TunerPowerWithoutTheBdaPathGoesToTheSourceFilterOncePerValue) {
  // Declared before the graphs and therefore destroyed after them.
  CountingPower a, b;
  CTunerGraph ga, gb;
  // Had this call been remembered, both later calls with 1 would be dropped as repeats and the
  // first fake would see only the 0. As it is, the calls 1, 1, 0 reach it as 1, 0.
  ga.SetTunerPower(1);  // no source filter yet: nothing to switch, nothing remembered
  TunerGraphTestAccess::SetSourcePower(ga, &a);
  TunerGraphTestAccess::SetSourcePower(gb, &b);
  ga.SetTunerPower(1);
  ga.SetTunerPower(1);
  gb.SetTunerPower(1);
  ga.SetTunerPower(0);
  EXPECT_EQ(a.values, std::vector<int>({1, 0}));
  EXPECT_EQ(b.values, std::vector<int>({1}));
}

}  // namespace
