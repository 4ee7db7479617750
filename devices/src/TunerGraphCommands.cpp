// CTunerGraph's private command channel: one property of the tuner's input
// pin carries a command block naming the caller's buffers.
#include "devices/DeviceCommand.h"
#include "devices/TunerGraph.h"

// Carries the tuner's driver commands over commandPort_ and turns the HRESULT into TRUE or FALSE.
// A Cmd method picks the command code and its buffer, Send adds a throwaway byte count, and this
// method hands everything to devices::SendKxCommand. Commands that read pass a structure as the
// output buffer, commands that set pass one as input, and the menu open and close commands pass
// neither. Without commandPort_ the answer is FALSE and no buffer is touched.
BOOL CTunerGraph::SendDeviceCommand(uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                                    uint32_t* returned) {
  if (!commandPort_) return FALSE;
  return SUCCEEDED(devices::SendKxCommand(commandPort_, code, in, inLength, out, outLength, returned)) ? TRUE : FALSE;
}

namespace {

// Each wrapper passes a fresh count of bytes returned and ignores it.
template <class Graph>
BOOL Send(Graph* graph, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength) {
  // Since the count is dropped here, a TRUE from a wrapper does not tell how many bytes of the
  // structure the driver filled.
  uint32_t returned = 0;
  return graph->SendDeviceCommand(code, in, inLength, out, outLength, &returned);
}

}  // namespace

BOOL CTunerGraph::CmdGetDeviceInfo(kxsdk::DeviceInfo* info) {
  return Send(this, kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, info, sizeof *info);
}

BOOL CTunerGraph::CmdGetDriverInfo(kxsdk::DriverInfo* info) {
  return Send(this, kxsdk::KXBDA_IOCTL_GET_DRIVER_INFO, nullptr, 0, info, sizeof *info);
}

BOOL CTunerGraph::CmdSetTunerPower(BOOL on) {
  // Any nonzero BOOL becomes exactly 1, and one byte is sent instead of the four of a BOOL.
  const uint8_t value = on ? 1 : 0;
  return Send(this, kxsdk::KXBDA_IOCTL_SET_TUNER_POWER, &value, 1, nullptr, 0);
}

BOOL CTunerGraph::CmdGetCiStatus(kxsdk::CiStatus* status) {
  return Send(this, kxsdk::KXBDA_IOCTL_GET_CI_STATUS, nullptr, 0, status, sizeof *status);
}

BOOL CTunerGraph::CmdGetCiInfo(kxsdk::CiInfo* info) {
  return Send(this, kxsdk::KXBDA_IOCTL_GET_CI_INFO, nullptr, 0, info, sizeof *info);
}

BOOL CTunerGraph::CmdEnterCiMenu() { return Send(this, kxsdk::KXBDA_IOCTL_ENTER_CI_MENU, nullptr, 0, nullptr, 0); }

BOOL CTunerGraph::CmdGetCiMenu(kxsdk::CiMenuBlock* menu) {
  return Send(this, kxsdk::KXBDA_IOCTL_GET_CI_MENU, nullptr, 0, menu, sizeof *menu);
}

BOOL CTunerGraph::CmdSendCiAnswer(kxsdk::CiMenuBlock* menu) {
  // The answer travels in the output buffer, which the driver may change.
  return Send(this, kxsdk::KXBDA_IOCTL_SEND_CI_ANSWER, nullptr, 0, menu, sizeof *menu);
}

BOOL CTunerGraph::CmdCloseCiMenu() { return Send(this, kxsdk::KXBDA_IOCTL_CLOSE_CI_MENU, nullptr, 0, nullptr, 0); }

// The BYTE count limits one call to 255 bytes.
BOOL CTunerGraph::CmdSendCiData(const BYTE* data, BYTE count) {
  return Send(this, kxsdk::KXBDA_IOCTL_SEND_CI_DATA, data, count, nullptr, 0);
}

namespace {

// Keeps the low 32 bits, so the block is four bytes long in 32-bit and 64-bit builds alike;
// Windows handles carry no more significant bits than that.
uint32_t HandleValue(HANDLE event) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event)); }

}  // namespace

BOOL CTunerGraph::CmdRegisterEvent(HANDLE event) {
  const uint32_t value = HandleValue(event);
  return Send(this, kxsdk::KXBDA_IOCTL_REGISTER_EVENT, &value, sizeof value, nullptr, 0);
}

BOOL CTunerGraph::CmdUnregisterEvent(HANDLE event) {
  // The same narrowing as at registration, so the same handle yields the same value for the
  // driver.
  const uint32_t value = HandleValue(event);
  return Send(this, kxsdk::KXBDA_IOCTL_UNREGISTER_EVENT, &value, sizeof value, nullptr, 0);
}

BOOL CTunerGraph::CmdSetLnbData(const kxsdk::LnbData* data) {
  return Send(this, kxsdk::KXBDA_IOCTL_SET_LNB_DATA, data, sizeof *data, nullptr, 0);
}

BOOL CTunerGraph::CmdGetLnbData(kxsdk::LnbData* data) {
  return Send(this, kxsdk::KXBDA_IOCTL_GET_LNB_DATA, nullptr, 0, data, sizeof *data);
}

BOOL CTunerGraph::CmdSendDiseqc(const kxsdk::DiseqcBlock* block) {
  return Send(this, kxsdk::KXBDA_IOCTL_SEND_DISEQC, block, sizeof *block, nullptr, 0);
}
