/*
 * Drives the tuner's private command channel the way the device layer does: each command goes
 * through the property set on an opened tuner, and the reply comes back in the caller's buffer.
 * Results are checked twice where it matters, in that reply and in the ReceiverState that the
 * driver shares for each receiver. The tests cover device identity, LNB data, a whole CI menu
 * dialogue with its event, and the error codes for malformed, unknown and unsupported requests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bda_fixture.h"
#include "win32/handle.h"
#include "win32/sync.h"

namespace {

using namespace bdatest;

class CommandChannelTest : public BdaTest {};

// The network kind and type bit the device layer derives from the device
// information (tuner kind, CI byte, BDA byte); 0/0 when it keeps its own.
std::pair<int, int> LayerKind(const kxsdk::DeviceInfo& d) {
  // Only the single values 1, 2, 4 and 8 select a row; another kind gives -1 and so the 0/0
  // result.
  const int row = d.tunerKind == 1 ? 0 : d.tunerKind == 2 ? 1 : d.tunerKind == 4 ? 2 : d.tunerKind == 8 ? 3 : -1;
  if (row < 0) return {0, 0};
  // Indexed by tuner row, then by column, and holding the kind and its type bit. Tuner kind 4 with
  // a CI slot is row 2, column 0, which gives {32, 4}, the pair expected of the cable receiver.
  static const int kinds[4][3][2] = {{{31, 2}, {34, 256}, {28, 1}},
                                     {{33, 32}, {36, 64}, {30, 8}},
                                     {{32, 4}, {35, 128}, {29, 128}},
                                     {{38, 32}, {40, 64}, {37, 8}}};
  // The CI slot is looked at first, so the BDA byte matters only for a receiver without one: 255
  // picks the last column and another value the middle one.
  const int col = d.ciSlot ? 0 : d.bdaByte != 255 ? 1 : 2;
  return {kinds[row][col][0], kinds[row][col][1]};
}

// Rows 10 and 34 both answer with the name of the hybrid receiver but with different kinds, so the
// information depends on the device that was opened and not on the receiver alone.
TEST_F(CommandChannelTest, DeviceInformationGivesTheLayerEachReceiversOwnKind) {
  struct Case {
    const char* match;
    std::pair<int, int> kind;
    const char* name;
  } cases[] = {
      {drivers::FindDeviceRow(14)->match, {30, 8}, "Test Terrestrial"},
      {drivers::FindDeviceRow(18)->match, {28, 1}, "Test Satellite"},
      {drivers::FindDeviceRow(21)->match, {32, 4}, "Test Cable CI"},
      {drivers::FindDeviceRow(10)->match, {40, 64}, "Test Hybrid"},
      {drivers::FindDeviceRow(34)->match, {0, 0}, "Test Hybrid"},  // open cable: the row's own values stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.match);
    Tuner t;
    OpenTuner(c.match, &t);
    kxsdk::DeviceInfo d;
    // Filled with a pattern so that a field the driver fails to write does not pass for a
    // plausible zero.
    std::memset(&d, 0xCC, sizeof d);
    ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, &d, sizeof d), S_OK);
    EXPECT_STREQ(d.name, c.name);
    EXPECT_NE(d.bdaByte, 0);
    EXPECT_NE(d.bdaByte, 1) << "a BDA byte of 0 or 1 would make the device unusable";
    EXPECT_EQ(LayerKind(d), c.kind);
    kxsdk::DriverInfo di{};
    ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_DRIVER_INFO, nullptr, 0, &di, sizeof di), S_OK);
    EXPECT_NE(di.driverVersion[0], 0);
    EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_CHECK_INTERFACE, nullptr, 0, nullptr, 0), S_OK);
  }
}

TEST_F(CommandChannelTest, LnbDataReadsBackAsWritten) {
  Tuner t;
  OpenReceiver(kSatellite, &t);
  // The array members are zeroed because the memcmp below covers the whole structure, not just the
  // named settings.
  kxsdk::LnbData in{1, 2, {0, 0}, 9750, 10600, 11700, 1, 3, {0, 0}};
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_SET_LNB_DATA, &in, sizeof in, nullptr, 0), S_OK);
  kxsdk::LnbData out;
  std::memset(&out, 0xEE, sizeof out);
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_LNB_DATA, nullptr, 0, &out, sizeof out), S_OK);
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
  // Changing only the tone selector, as the layer does for tone and burst.
  out.toneSelector = 1;
  // The command replaces the whole block, so changing one field means reading it, editing it and
  // writing it all back. The port is still 3 afterwards for that reason.
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_SET_LNB_DATA, &out, sizeof out, nullptr, 0), S_OK);
  EXPECT_EQ(drivers::ReceiverState::Of(kSatellite)->Lnb().toneSelector, 1);
  EXPECT_EQ(drivers::ReceiverState::Of(kSatellite)->Lnb().diseqcPort, 3);
  kxsdk::LnbData bad = in;
  // A DiSEqC 1.0 switch has four ports, so 5 is one past the last.
  bad.diseqcPort = 5;
  EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_SET_LNB_DATA, &bad, sizeof bad, nullptr, 0), E_INVALIDARG);
}

TEST_F(CommandChannelTest, CiMenuWalkSignalsTheDeviceEvent) {
  Tuner t;
  OpenReceiver(kCableCi, &t);
  // A manual-reset event stays signalled after a successful wait. Without the ResetEvent further
  // down, the second wait would pass on the first signal.
  HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The command takes the handle as a 32-bit value, which is enough because Windows handles have
  // only 32 significant bits.
  const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev));
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_REGISTER_EVENT, &handle, 4, nullptr, 0), S_OK);

  // The host reads the module's presence from the first value and its menu from the second.
  auto status = [&] {
    kxsdk::CiStatus s{};
    EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_CI_STATUS, nullptr, 0, &s, sizeof s), S_OK);
    EXPECT_EQ(s.status, kxsdk::kCiReady) << "the module stays present through its menus";
    return s.menuState;
  };
  auto menu = [&] {
    kxsdk::CiMenuBlock b{};
    EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_CI_MENU, nullptr, 0, &b, sizeof b), S_OK);
    return b;
  };
  auto answer = [&](uint32_t choice, const char* text, uint32_t extra) {
    kxsdk::CiMenuBlock b{};
    b.choice = choice;
    std::snprintf(b.answer, sizeof b.answer, "%s", text);
    b.extra = extra;
    // The block is passed as the output buffer with no input at all, since the driver reads the
    // choice from the same memory that it then fills.
    EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_SEND_CI_ANSWER, nullptr, 0, &b, sizeof b), S_OK);
    return b;  // the driver writes the next page back
  };

  EXPECT_EQ(status(), kxsdk::kCiMenuIdle);
  EXPECT_EQ(menu().kind, kxsdk::kCiShowNothing);
  kxsdk::CiInfo info{};
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_CI_INFO, nullptr, 0, &info, sizeof info), S_OK);
  EXPECT_STREQ(info.menuString, "Sarno CAM");

  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_ENTER_CI_MENU, nullptr, 0, nullptr, 0), S_OK);
  // The timeout is zero, so the event must already be set when the enter command returns.
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
  ResetEvent(ev);
  EXPECT_EQ(status(), kxsdk::kCiMenuWaiting);
  // Reading the menu is what takes the state from waiting back to idle, so the status has to be
  // checked before this call.
  kxsdk::CiMenuBlock main = menu();
  EXPECT_EQ(main.kind, kxsdk::kCiShowMenu);
  EXPECT_EQ(main.itemCount, 3u);
  EXPECT_STREQ(main.items[2], "Parental PIN");
  EXPECT_EQ(status(), kxsdk::kCiMenuIdle) << "read";

  kxsdk::CiMenuBlock enquiry = answer(3, "", 1);
  EXPECT_EQ(enquiry.kind, kxsdk::kCiShowEnquiry);
  EXPECT_EQ(enquiry.blind, 1u);
  EXPECT_EQ(enquiry.answerLength, 4u);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
  EXPECT_STREQ(answer(0, "9999", 1).subtitle, "Wrong PIN");
  // A list has to be left first: item 3 exists on the main menu, not on the "Wrong PIN" page.
  answer(0, "", 1);  // back to the main menu
  answer(3, "", 1);
  EXPECT_STREQ(answer(0, "1234", 1).subtitle, "PIN accepted");
  // The page written back with the last answer can also be fetched separately.
  EXPECT_EQ(menu().kind, kxsdk::kCiShowList);

  const uint8_t data[] = {0x9F, 0x80, 0x32, 0x01};
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_SEND_CI_DATA, data, sizeof data, nullptr, 0), S_OK);
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_CLOSE_CI_MENU, nullptr, 0, nullptr, 0), S_OK);
  EXPECT_EQ(status(), kxsdk::kCiMenuClosed) << "the host ends its menu page";
  EXPECT_EQ(menu().kind, kxsdk::kCiShowNothing);
  auto ci = drivers::ReceiverState::Of(kCableCi)->Ci();
  // Closing by command adds no entry here, unlike choice 0 on a page, and the raw CI data is kept
  // in a list of its own.
  EXPECT_EQ(ci.answers, (std::vector<std::string>{"item 3", "9999", "item 0", "item 3", "1234"}));
  ASSERT_EQ(ci.dataSent.size(), 1u);
  EXPECT_EQ(ci.dataSent[0], std::vector<uint8_t>(data, data + sizeof data));

  // Unregistering comes before CloseHandle so that the driver does not keep a closed handle. The
  // repeat fails because the handle is no longer registered.
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_UNREGISTER_EVENT, &handle, 4, nullptr, 0), S_OK);
  EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_UNREGISTER_EVENT, &handle, 4, nullptr, 0), E_INVALIDARG);
  CloseHandle(ev);
}

TEST_F(CommandChannelTest, CiCommandsWithoutASlotFail) {
  Tuner t;
  OpenReceiver(kTerrestrial, &t);
  kxsdk::CiStatus s{};
  // The status query succeeds even without a slot and says so in its value, which lets a caller
  // probe first; the menu commands fail outright.
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_CI_STATUS, nullptr, 0, &s, sizeof s), S_OK);
  EXPECT_EQ(s.status, kxsdk::kCiNoSlot);
  EXPECT_TRUE(FAILED(Command(t, kxsdk::KXBDA_IOCTL_ENTER_CI_MENU, nullptr, 0, nullptr, 0)));
  kxsdk::CiMenuBlock b{};
  EXPECT_TRUE(FAILED(Command(t, kxsdk::KXBDA_IOCTL_GET_CI_MENU, nullptr, 0, &b, sizeof b)));
}

TEST_F(CommandChannelTest, MalformedCommandsAndForeignSetsAreRefused) {
  Tuner t;
  OpenReceiver(kTerrestrial, &t);
  kxsdk::DeviceInfo d{};
  EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, &d, sizeof d - 1), E_INVALIDARG);
  // An unknown command code gets its own error, distinct from the E_INVALIDARG for a known command
  // with a buffer one byte short.
  EXPECT_EQ(Command(t, 0xAA000999, nullptr, 0, nullptr, 0), HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION));
  kxsdk::Command c;
  kxsdk::InitCommand(&c, kxsdk::KXBDA_IOCTL_CHECK_INTERFACE, nullptr, 0, nullptr, 0, nullptr);
  EXPECT_EQ(t.command->Set(kxsdk::KSPROPSETID_KxCommand, 1, nullptr, 0, &c, sizeof c), E_PROP_ID_UNSUPPORTED);
  EXPECT_EQ(t.command->Set(kxsdk::KSPROPSETID_KxCommand, 0, nullptr, 0, &c, sizeof c.block), E_INVALIDARG);
  // The null command stays in c for the next call too. That call still reports an unsupported set,
  // so the property set is judged before the contents.
  c.block.command = GUID_NULL;
  EXPECT_EQ(t.command->Set(kxsdk::KSPROPSETID_KxCommand, 0, nullptr, 0, &c, sizeof c), E_INVALIDARG);
  EXPECT_EQ(t.command->Set(IID_IUnknown, 0, nullptr, 0, &c, sizeof c), E_PROP_SET_UNSUPPORTED);
  DWORD support = 0;
  ASSERT_EQ(t.command->QuerySupported(kxsdk::KSPROPSETID_KxCommand, 0, &support), S_OK);
  // Only Set is offered: even the commands that read something are sent with it.
  EXPECT_EQ(support, static_cast<DWORD>(KSPROPERTY_SUPPORT_SET));
}

// A receiver without the BDA path answers who it is, with a BDA byte that makes
// the device layer drop the tuning graph, and refuses everything else.
TEST_F(CommandChannelTest, SourcePathReceiverOnlyTellsWhoItIs) {
  Tuner t;
  OpenReceiver(kSourceSat, &t);
  kxsdk::DeviceInfo d{};
  ASSERT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, &d, sizeof d), S_OK);
  EXPECT_STREQ(d.name, "Test Source Sat");
  EXPECT_EQ(d.bdaByte, 0) << "no BDA tuning";
  EXPECT_EQ(d.tunerKind, kxsdk::kTunerSatellite);
  // The interface check is answered as well, so its success does not show that the receiver can
  // tune.
  EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_CHECK_INTERFACE, nullptr, 0, nullptr, 0), S_OK);
  kxsdk::LnbData lnb{};
  kxsdk::CiStatus ci{};
  // The buffers have the sizes that other receivers accept, so the refusal comes from the receiver
  // and not from a malformed request.
  EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_LNB_DATA, nullptr, 0, &lnb, sizeof lnb), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_GET_CI_STATUS, nullptr, 0, &ci, sizeof ci), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
  const uint8_t on = 1;
  EXPECT_EQ(Command(t, kxsdk::KXBDA_IOCTL_SET_TUNER_POWER, &on, 1, nullptr, 0), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
}

}  // namespace
