/*
 * Carries out the command blocks sent to a receiver: ExecuteCommand checks the block, applies the
 * limits of the receiver's type, and then answers from the receiver's state or passes DiSEqC on to
 * a real card. CI codes go through Ci, which also wakes registered listeners when a menu opens or
 * an answer leaves something pending. Arguments and results are copied between the caller's
 * buffers and local structs, after a size check. Two process-wide stores, the event handles by
 * receiver and the command log, each have their own mutex; ExecuteCommand does not write to the
 * log itself.
 */
#include "command_channel.h"

#include "drivers/linuxdvb_frontend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "drivers/command_log.h"
#include "drivers/hotplug.h"
#include "win32/sync.h"

#ifndef ERROR_NOT_READY
#define ERROR_NOT_READY 21L
#endif

namespace drivers {

namespace {

// Event handles keyed by receiver index. Being a set, it holds a handle registered twice only
// once, so a single unregister removes it.
struct Events {
  std::mutex lock;
  std::map<int, std::set<uint32_t>> byReceiver;
};

// Allocated once and never freed, so it stays usable while other static objects are being
// destroyed at exit.
Events& RegisteredEvents() {
  static Events* e = new Events;
  return *e;
}

// Oldest entry first; LogCommand keeps the length bounded.
struct Log {
  std::mutex lock;
  std::deque<LoggedCommand> entries;
};

Log& Commands() {
  static Log* l = new Log;
  return *l;
}

// Error 21 wrapped as an HRESULT, which is 0x80070015.
const HRESULT kNotReady = HRESULT_FROM_WIN32(ERROR_NOT_READY);

// Cuts text that does not fit to N - 1 characters and always terminates it. The "%s" keeps percent
// signs in the text from being read as a format.
template <size_t N>
void Put(char (&dst)[N], const std::string& s) {
  std::snprintf(dst, N, "%s", s.c_str());
}

// The front end's own kind wins; an index out of range or a kind of 0 falls back to the
// receiver's.
int FrontEndKind(const Receiver& r, int frontEnd) {
  if (frontEnd >= 0 && frontEnd < static_cast<int>(r.frontEnds.size()) && r.frontEnds[frontEnd].networkKind)
    return r.frontEnds[frontEnd].networkKind;
  return r.networkKind;
}

// The tuner kind and the two bytes that make the device layer read the
// receiver's own network kind back; an open-cable front end reports a kind
// the layer does not know, so it keeps its device-table values.
void Classify(int kind, kxsdk::DeviceInfo* d) {
  struct K {
    int kind;
    uint32_t tuner;
    uint8_t bda;
    uint8_t ci;
  };
  // For example, kind 31 gives a satellite tuner with BDA byte 2 and CI slot 1, while 28 gives the
  // same tuner with 255 and 0.
  static constexpr K kKinds[] = {
      {28, kxsdk::kTunerSatellite, 255, 0},   {31, kxsdk::kTunerSatellite, 2, 1},   {34, kxsdk::kTunerSatellite, 2, 0},
      {30, kxsdk::kTunerTerrestrial, 255, 0}, {33, kxsdk::kTunerTerrestrial, 2, 1}, {36, kxsdk::kTunerTerrestrial, 2, 0},
      {29, kxsdk::kTunerCable, 255, 0},       {32, kxsdk::kTunerCable, 2, 1},       {35, kxsdk::kTunerCable, 2, 0},
      {37, kxsdk::kTunerAtsc, 255, 0},        {38, kxsdk::kTunerAtsc, 2, 1},        {40, kxsdk::kTunerAtsc, 2, 0},
  };
  // Defaults for a kind missing from the table; ciSlot is then left as the caller set it.
  d->tunerKind = 16;
  d->bdaByte = 2;
  for (const K& k : kKinds)
    if (k.kind == kind) {
      d->tunerKind = k.tuner;
      d->bdaByte = k.bda;
      d->ciSlot = k.ci;
      return;
    }
}

// Both helpers need a buffer as well as enough length; a longer buffer is accepted.
bool FitsIn(const kxsdk::Command& c, size_t n) { return c.in && c.block.inLength >= n; }
bool FitsOut(const kxsdk::Command& c, size_t n) { return c.out && c.block.outLength >= n; }

// The byte count is optional for the caller.
void Returned(const kxsdk::Command& c, uint32_t n) {
  if (c.returned) *c.returned = n;
}

// Handles the CI codes that ExecuteCommand forwards. Failed commands return before the copy, so
// the caller's buffer stays as it was.
HRESULT Ci(ReceiverState& state, const kxsdk::Command& c) {
  switch (c.block.code) {
    case kxsdk::KXBDA_IOCTL_GET_CI_STATUS: {
      if (!FitsOut(c, sizeof(kxsdk::CiStatus))) return E_INVALIDARG;
      kxsdk::CiStatus s{};
      s.status = state.CiStatus();
      s.menuState = state.CiMenuState();
      const CiModuleState ci = state.Ci();
      // Counts as 0 when no module is inserted or the module has no script.
      s.caSystemCount = ci.inserted && ci.script ? static_cast<uint32_t>(ci.script->caSystems.size()) : 0;
      std::memcpy(c.out, &s, sizeof s);
      Returned(c, sizeof s);
      return S_OK;
    }
    case kxsdk::KXBDA_IOCTL_GET_CI_INFO: {
      if (!FitsOut(c, sizeof(kxsdk::CiInfo))) return E_INVALIDARG;
      kxsdk::CiInfo info;
      if (!state.CiInfo(&info)) return kNotReady;
      std::memcpy(c.out, &info, sizeof info);
      Returned(c, sizeof info);
      return S_OK;
    }
    case kxsdk::KXBDA_IOCTL_ENTER_CI_MENU:
      if (!state.EnterCiMenu()) return kNotReady;
      // Signalled only after the menu has been entered, so a woken listener finds the new state.
      SignalReceiverEvents(state.Index());
      return S_OK;
    case kxsdk::KXBDA_IOCTL_GET_CI_MENU:
    case kxsdk::KXBDA_IOCTL_SEND_CI_ANSWER: {
      if (!FitsOut(c, sizeof(kxsdk::CiMenuBlock))) return E_INVALIDARG;
      if (!state.Ci().inserted) return kNotReady;
      kxsdk::CiMenuBlock b;
      // The request travels in the output buffer: it is read from there, updated in a local copy
      // and written back to the same place.
      std::memcpy(&b, c.out, sizeof b);
      if (c.block.code == kxsdk::KXBDA_IOCTL_GET_CI_MENU) {
        state.ReadCiMenu(&b);
      } else {
        if (!state.AnswerCiMenu(&b)) return E_FAIL;
        // Listeners are woken only if the answer left something pending.
        if (state.Ci().pending) SignalReceiverEvents(state.Index());
      }
      std::memcpy(c.out, &b, sizeof b);
      Returned(c, sizeof b);
      return S_OK;
    }
    case kxsdk::KXBDA_IOCTL_CLOSE_CI_MENU:
      return state.CloseCiMenu() ? S_OK : kNotReady;
    case kxsdk::KXBDA_IOCTL_SEND_CI_DATA:
      if (!state.Ci().inserted) return kNotReady;
      // A null buffer is passed with length 0, whatever length the block claims.
      return state.SendCiData(static_cast<const uint8_t*>(c.in), c.in ? c.block.inLength : 0) ? S_OK : E_INVALIDARG;
  }
  return HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION);
}

}  // namespace

// Returns a copy made under the lock, so the caller can walk it while new commands are logged.
std::vector<LoggedCommand> CommandLog() {
  Log& l = Commands();
  std::lock_guard<std::mutex> g(l.lock);
  return {l.entries.begin(), l.entries.end()};
}

void ClearCommandLog() {
  Log& l = Commands();
  std::lock_guard<std::mutex> g(l.lock);
  l.entries.clear();
}

void LogCommand(LoggedCommand entry) {
  Log& l = Commands();
  std::lock_guard<std::mutex> g(l.lock);
  l.entries.push_back(std::move(entry));
  // Drops the oldest entry once the limit is passed, so the log never keeps more than
  // kCommandLogSize.
  if (l.entries.size() > kCommandLogSize) l.entries.pop_front();
}

// The order matters: Classify fills the tuner kind, BDA byte and CI slot from the network kind,
// and the receiver's own settings then override them.
kxsdk::DeviceInfo DeviceInfoOf(const Receiver& r, int frontEnd) {
  kxsdk::DeviceInfo d{};
  Put(d.name, r.name);
  const bool openCable = frontEnd >= 0 && frontEnd < static_cast<int>(r.frontEnds.size()) &&
                        r.frontEnds[frontEnd].family == Family::OpenCable;
  // Kind 0 is not in the table, so an open-cable front end gets the defaults.
  Classify(openCable ? 0 : FrontEndKind(r, frontEnd), &d);
  // Can only add a slot; one set by the table stays even if the receiver has none configured.
  if (r.ciSlot) d.ciSlot = 1;
  if (!r.bda) d.bdaByte = 0;
  // A receiver without listed front ends reports one.
  d.frontEnds = static_cast<uint8_t>(r.frontEnds.empty() ? 1 : r.frontEnds.size());
  d.tunerInputs = static_cast<uint8_t>(r.tunerInputs);
  d.vendorId = 0x1AE7;
  d.productId = static_cast<uint16_t>(0x0100 + r.row);
  Put(d.serial, "SRN" + std::to_string(100000 + r.line));
  return d;
}

void SignalReceiverEvents(int receiver) {
  std::set<uint32_t> handles;
  {
    Events& e = RegisteredEvents();
    std::lock_guard<std::mutex> g(e.lock);
    // Copied so that SetEvent runs without the lock, and registering is not held up meanwhile.
    handles = e.byReceiver[receiver];
  }
  for (uint32_t h : handles) SetEvent(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(h)));
}

// The checks run from general to specific: block identity, receivers without BDA, real cards, then
// the code itself. A code refused early never reaches the switch.
HRESULT ExecuteCommand(ReceiverState& state, int frontEnd, const kxsdk::Command& c) {
  if (c.block.command != kxsdk::KXGUID_CommandBlock) return E_INVALIDARG;
  const Receiver& r = state.Config();
  // A receiver without the BDA path tells who it is (BDA byte 0: no BDA tuning)
  // and leaves tuning, LNB, DiSEqC and CI to "DVB Source".
  if (!r.bda && c.block.code != kxsdk::KXBDA_IOCTL_CHECK_INTERFACE && c.block.code != kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO &&
      c.block.code != kxsdk::KXBDA_IOCTL_GET_DRIVER_INFO)
    return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
  if (r.dvbAdapter >= 0) {
    // A card of the machine: device information, LNB data and DiSEqC messages; its
    // driver's own controls (power, CI, events) are not reachable here.
    const uint32_t code = c.block.code;
    if (code == kxsdk::KXBDA_IOCTL_SEND_DISEQC) {
      if (!FitsIn(c, sizeof(kxsdk::DiseqcBlock))) return E_INVALIDARG;
      kxsdk::DiseqcBlock b;
      std::memcpy(&b, c.in, sizeof b);
      // The length comes from the caller and must fit the message array before it is used to read
      // from it.
      if (b.length < 3 || b.length > sizeof b.message) return E_INVALIDARG;
      int e = 0;
      auto card = ReceiverCard(r, frontEnd, &e);
      // If no card is returned, e keeps the error from ReceiverCard and nothing is sent.
      if (card) e = card->SendDiseqc(b.message, b.length);
      if (e == 0) state.SendDiseqc(b.message, b.length);  // the log and the dish model follow the card
      // ENODEV means the device no longer exists, so the receiver is reported gone before the
      // error is returned.
      if (e == -ENODEV) ReportReceiverGone(state.Index());
      return CardResult(e);
    }
    if (code != kxsdk::KXBDA_IOCTL_CHECK_INTERFACE && code != kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO &&
        code != kxsdk::KXBDA_IOCTL_SET_LNB_DATA && code != kxsdk::KXBDA_IOCTL_GET_LNB_DATA)
      return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
  }
  switch (c.block.code) {
    case kxsdk::KXBDA_IOCTL_SET_TUNER_POWER:
      // One byte is enough; any value but 0 means on.
      if (!FitsIn(c, 1)) return E_INVALIDARG;
      state.SetTunerPower(*static_cast<const uint8_t*>(c.in) != 0);
      return S_OK;
    case kxsdk::KXBDA_IOCTL_SEND_DISEQC: {
      if (!FitsIn(c, sizeof(kxsdk::DiseqcBlock))) return E_INVALIDARG;
      kxsdk::DiseqcBlock b;
      std::memcpy(&b, c.in, sizeof b);
      if (b.length < 3 || b.length > sizeof b.message) return E_INVALIDARG;
      return state.SendDiseqc(b.message, b.length) ? S_OK : E_INVALIDARG;
    }
    case kxsdk::KXBDA_IOCTL_CHECK_INTERFACE:
      return S_OK;
    case kxsdk::KXBDA_IOCTL_GET_DEVICE_INFO: {
      if (!FitsOut(c, sizeof(kxsdk::DeviceInfo))) return E_INVALIDARG;
      kxsdk::DeviceInfo d = DeviceInfoOf(r, frontEnd);
      std::memcpy(c.out, &d, sizeof d);
      Returned(c, sizeof d);
      return S_OK;
    }
    case kxsdk::KXBDA_IOCTL_GET_DRIVER_INFO: {
      if (!FitsOut(c, sizeof(kxsdk::DriverInfo))) return E_INVALIDARG;
      kxsdk::DriverInfo d{};
      Put(d.driverVersion, "2.3.1.0");
      Put(d.firmwareVersion, "1.07");
      Put(d.driverDate, "2024-05-03");
      Put(d.description, r.name + " BDA driver");
      std::memcpy(c.out, &d, sizeof d);
      Returned(c, sizeof d);
      return S_OK;
    }
    case kxsdk::KXBDA_IOCTL_SET_LNB_DATA: {
      if (!FitsIn(c, sizeof(kxsdk::LnbData))) return E_INVALIDARG;
      kxsdk::LnbData d;
      std::memcpy(&d, c.in, sizeof d);
      // Checked before anything is stored, so a refused block leaves the current LNB setup in
      // place.
      if (d.toneSelector > 2 || d.toneMode > 2 || d.diseqcPort > 4) return E_INVALIDARG;
      LnbSetup s;
      // Reduced to on or off, so a power value of 5 is read back as 1.
      s.power = d.power != 0;
      s.toneSelector = d.toneSelector;
      s.lnb.lowMHz = static_cast<int>(d.lowOscillatorMHz);
      s.lnb.highMHz = static_cast<int>(d.highOscillatorMHz);
      s.lnb.switchMHz = static_cast<int>(d.switchMHz);
      s.toneMode = d.toneMode;
      s.diseqcPort = d.diseqcPort;
      state.SetLnb(s);
      return S_OK;
    }
    case kxsdk::KXBDA_IOCTL_GET_LNB_DATA: {
      if (!FitsOut(c, sizeof(kxsdk::LnbData))) return E_INVALIDARG;
      const LnbSetup s = state.Lnb();
      kxsdk::LnbData d{};
      d.power = s.power ? 1 : 0;
      d.toneSelector = static_cast<uint8_t>(s.toneSelector);
      d.lowOscillatorMHz = static_cast<uint32_t>(s.lnb.lowMHz);
      d.highOscillatorMHz = static_cast<uint32_t>(s.lnb.highMHz);
      d.switchMHz = static_cast<uint32_t>(s.lnb.switchMHz);
      d.toneMode = static_cast<uint8_t>(s.toneMode);
      d.diseqcPort = static_cast<uint8_t>(s.diseqcPort);
      std::memcpy(c.out, &d, sizeof d);
      Returned(c, sizeof d);
      return S_OK;
    }
    case kxsdk::KXBDA_IOCTL_GET_CI_STATUS:
    case kxsdk::KXBDA_IOCTL_GET_CI_INFO:
    case kxsdk::KXBDA_IOCTL_ENTER_CI_MENU:
    case kxsdk::KXBDA_IOCTL_GET_CI_MENU:
    case kxsdk::KXBDA_IOCTL_SEND_CI_ANSWER:
    case kxsdk::KXBDA_IOCTL_CLOSE_CI_MENU:
    case kxsdk::KXBDA_IOCTL_SEND_CI_DATA:
      return Ci(state, c);
    case kxsdk::KXBDA_IOCTL_REGISTER_EVENT:
    case kxsdk::KXBDA_IOCTL_UNREGISTER_EVENT: {
      if (!FitsIn(c, 4)) return E_INVALIDARG;
      uint32_t h;
      std::memcpy(&h, c.in, 4);
      Events& e = RegisteredEvents();
      // Held until the return, so the check and the change of the set are one step.
      std::lock_guard<std::mutex> g(e.lock);
      if (c.block.code == kxsdk::KXBDA_IOCTL_REGISTER_EVENT) {
        // A zero handle is refused, so the set never holds one to signal.
        if (h == 0) return E_INVALIDARG;
        e.byReceiver[state.Index()].insert(h);
      } else if (e.byReceiver[state.Index()].erase(h) == 0) {
        return E_INVALIDARG;
      }
      return S_OK;
    }
    default:
      return HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION);
  }
}

}  // namespace drivers
