// The front end of a Linux DVB adapter over the kernel's DVBv5 API.
#include "drivers/linuxdvb_frontend.h"

#include <libdvbv5/dvb-fe.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace drivers {

namespace {

using Props = std::vector<std::pair<uint32_t, uint32_t>>;

bool Has(const std::vector<uint32_t>& systems, uint32_t s) {
  return std::find(systems.begin(), systems.end(), s) != systems.end();
}

// Values without a constant, 0 among them, leave the choice to the card.
uint32_t QamModulation(int qam) {
  switch (qam) {
    case 16: return QAM_16;
    case 32: return QAM_32;
    case 64: return QAM_64;
    case 128: return QAM_128;
    case 256: return QAM_256;
    default: return QAM_AUTO;
  }
}

// The first of the candidates the card offers; SYS_UNDEFINED when none.
uint32_t Pick(const std::vector<uint32_t>& systems, std::initializer_list<uint32_t> candidates) {
  // Candidates are tried in the caller's order of preference, not in the order the card lists
  // them.
  for (uint32_t c : candidates)
    if (Has(systems, c)) return c;
  return SYS_UNDEFINED;
}

// Limits the value while it is still 64 bits wide, so narrowing to int cannot wrap.
int Clamp(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 100)); }

}  // namespace

// Builds the complete property list for one tune, from DTV_CLEAR to DTV_TUNE. An empty list means
// the card lacks a fitting delivery system or the satellite frequency cannot be converted; Tune
// turns that into -EINVAL.
Props DvbTuneProperties(const DvbTuneParameters& p, const std::vector<uint32_t>& systems) {
  // Comes first so that no setting of an earlier tune carries over.
  Props out{{DTV_CLEAR, 0}};
  uint32_t system = SYS_UNDEFINED;
  switch (p.family) {
    case Family::Terrestrial:
      if (p.atsc) {
        system = Pick(systems, {SYS_ATSC});
        if (system == SYS_UNDEFINED) return {};
        // Terrestrial and cable frequencies go to the kernel in Hz: 474000 kHz becomes 474000000.
        out.insert(out.end(), {{DTV_DELIVERY_SYSTEM, system}, {DTV_FREQUENCY, static_cast<uint32_t>(p.frequencyKHz * 1000)},
                               {DTV_MODULATION, VSB_8}});
        break;
      }
      // A second-generation request needs DVB-T2 itself, while a first-generation one prefers
      // DVB-T.
      system = p.secondGeneration ? Pick(systems, {SYS_DVBT2}) : Pick(systems, {SYS_DVBT, SYS_DVBT2});
      if (system == SYS_UNDEFINED) return {};
      // A bandwidth that is not given is sent as 0, the API's value for automatic.
      out.insert(out.end(), {{DTV_DELIVERY_SYSTEM, system}, {DTV_FREQUENCY, static_cast<uint32_t>(p.frequencyKHz * 1000)},
                             {DTV_BANDWIDTH_HZ, p.bandwidthMHz > 0 ? static_cast<uint32_t>(p.bandwidthMHz) * 1000000u : 0u},
                             {DTV_MODULATION, QAM_AUTO}, {DTV_CODE_RATE_HP, FEC_AUTO}, {DTV_CODE_RATE_LP, FEC_AUTO},
                             {DTV_TRANSMISSION_MODE, TRANSMISSION_MODE_AUTO}, {DTV_GUARD_INTERVAL, GUARD_INTERVAL_AUTO},
                             {DTV_HIERARCHY, HIERARCHY_AUTO}, {DTV_INVERSION, INVERSION_AUTO}});
      break;
    case Family::Cable:
    case Family::OpenCable:
      // North-American cable (open cable, or the ATSC card's QAM) is Annex B.
      system = p.family == Family::OpenCable || p.atsc ? Pick(systems, {SYS_DVBC_ANNEX_B})
                                                        : Pick(systems, {SYS_DVBC_ANNEX_A, SYS_DVBC_ANNEX_C});
      if (system == SYS_UNDEFINED) return {};
      out.insert(out.end(), {{DTV_DELIVERY_SYSTEM, system}, {DTV_FREQUENCY, static_cast<uint32_t>(p.frequencyKHz * 1000)},
                             {DTV_MODULATION, QamModulation(p.qam)}});
      // Annex B takes no symbol rate from the caller; it follows from the modulation.
      if (system != SYS_DVBC_ANNEX_B)
        out.insert(out.end(), {{DTV_SYMBOL_RATE, static_cast<uint32_t>(p.symbolRateKsps) * 1000u},
                               {DTV_INNER_FEC, FEC_AUTO}});
      out.push_back({DTV_INVERSION, INVERSION_AUTO});
      break;
    case Family::Satellite: {
      system = p.secondGeneration ? Pick(systems, {SYS_DVBS2}) : Pick(systems, {SYS_DVBS, SYS_DVBS2});
      if (system == SYS_UNDEFINED) return {};
      SatelliteRequest r = p.satellite;
      // The request's own frequency is replaced by that of the tune parameters, as Tune does too,
      // so the intermediate frequency and the tone are worked out from the same value.
      r.frequencyKHz = p.frequencyKHz;
      const int64_t ifKHz = Air::IntermediateKHz(r);
      if (ifKHz == 0) return {};
      // For satellite the kernel expects the intermediate frequency after the LNB, in kHz, so
      // there is no factor of 1000 here.
      out.insert(out.end(), {{DTV_DELIVERY_SYSTEM, system}, {DTV_FREQUENCY, static_cast<uint32_t>(ifKHz)},
                             {DTV_SYMBOL_RATE, static_cast<uint32_t>(p.symbolRateKsps) * 1000u},
                             {DTV_INNER_FEC, FEC_AUTO}, {DTV_INVERSION, INVERSION_AUTO}});
      if (system == SYS_DVBS2)
        out.insert(out.end(), {{DTV_MODULATION, p.secondGeneration ? PSK_8 : QPSK}, {DTV_PILOT, PILOT_AUTO},
                               {DTV_ROLLOFF, ROLLOFF_AUTO}});
      break;
    }
  }
  // Must be last: it starts the tune with the properties set before it.
  out.push_back({DTV_TUNE, 0});
  return out;
}

std::string DeliverySystemName(uint32_t system) {
  constexpr size_t n = sizeof(delivery_system_name) / sizeof(delivery_system_name[0]);
  // Guards both against numbers past the end of the library's table and against empty places
  // within it.
  return system < n && delivery_system_name[system] ? delivery_system_name[system] : "?";
}

// Relative values run from 0 to 65535, so 32768 gives 50. Decibel values come in thousandths:
// -90000 is 0 percent, -20000 is 100, and -55000 gives (35000 * 100) / 70000 = 50. Anything
// outside is limited.
int DvbStrengthPercent(bool decibel, int64_t v) {
  if (!decibel) return Clamp(v * 100 / 65535);
  return Clamp((v + 90000) * 100 / 70000);
}

// Relative values are treated as for strength. A carrier-to-noise ratio of 25 dB, 25000 in
// thousandths, counts as full quality, so 12500 gives 50.
int DvbQualityPercent(bool decibel, int64_t v) {
  if (!decibel) return Clamp(v * 100 / 65535);
  return Clamp(v * 100 / 25000);
}

std::unique_ptr<LinuxDvbFrontEnd> LinuxDvbFrontEnd::Open(int adapter, int frontend, std::string* error,
                                                         int* errorCode) {
  auto files = CurrentDvbDeviceFiles();
  const std::string path = DvbDevicePath(adapter, "frontend", frontend);
  // Both output pointers are optional, so callers may ask for the text, the code, both or neither.
  auto fail = [&](int code, const std::string& what) -> std::unique_ptr<LinuxDvbFrontEnd> {
    if (error) *error = path + ": " + what;
    if (errorCode) *errorCode = code;
    return nullptr;
  };
  const int fd = files->Open(path, kDvbReadWrite | kDvbNonBlock);
  if (fd == -EBUSY) return fail(fd, "in use by another program");
  if (fd < 0) return fail(fd, std::strerror(-fd));
  // From here on the object owns the descriptor, and the failure return below closes it through
  // the destructor.
  std::unique_ptr<LinuxDvbFrontEnd> fe(new LinuxDvbFrontEnd(files, fd));
  dvb_frontend_info info{};
  if (int r = files->Ioctl(fd, FE_GET_INFO, &info); r < 0) return fail(r, "not a DVB front end");
  // The name may fill the whole array without a terminating zero, hence the bounded length.
  fe->name_.assign(info.name, strnlen(info.name, sizeof info.name));
  dtv_property q{};
  q.cmd = DTV_ENUM_DELSYS;
  dtv_properties list{1, &q};
  // A card that cannot list its systems still opens, but with an empty list, so Tune refuses it
  // with -EINVAL. The second limit keeps the reads within the buffer whatever length is reported.
  if (files->Ioctl(fd, FE_GET_PROPERTY, &list) == 0)
    for (uint32_t i = 0; i < q.u.buffer.len && i < sizeof q.u.buffer.data; ++i) fe->systems_.push_back(q.u.buffer.data[i]);
  if (errorCode) *errorCode = 0;
  return fe;
}

LinuxDvbFrontEnd::~LinuxDvbFrontEnd() { files_->Close(fd_); }

// The object's later requests pass through here, so an unplugged card is noticed whichever of them
// meets -ENODEV first. ReceiverCard reads the mark through Gone() and opens the device anew.
int LinuxDvbFrontEnd::Ioctl(unsigned long request, void* argument) const {
  const int r = files_->Ioctl(fd_, request, argument);
  if (r == -ENODEV) gone_ = true;
  return r;
}

bool LinuxDvbFrontEnd::Offers(uint32_t system) const { return Has(systems_, system); }

int LinuxDvbFrontEnd::SetVoltage(bool power, bool horizontal) {
  // The LNB tells the polarisation by its supply: 18 volts for horizontal, 13 for vertical.
  const fe_sec_voltage v = !power ? SEC_VOLTAGE_OFF : horizontal ? SEC_VOLTAGE_18 : SEC_VOLTAGE_13;
  // This request takes the value itself in place of a pointer, hence the cast; the tone and burst
  // requests work the same way.
  return Ioctl(FE_SET_VOLTAGE, reinterpret_cast<void*>(static_cast<uintptr_t>(v)));
}

int LinuxDvbFrontEnd::SetTone(bool on) {
  const fe_sec_tone_mode t = on ? SEC_TONE_ON : SEC_TONE_OFF;
  return Ioctl(FE_SET_TONE, reinterpret_cast<void*>(static_cast<uintptr_t>(t)));
}

int LinuxDvbFrontEnd::SendBurst(bool b) {
  const fe_sec_mini_cmd c = b ? SEC_MINI_B : SEC_MINI_A;
  return Ioctl(FE_DISEQC_SEND_BURST, reinterpret_cast<void*>(static_cast<uintptr_t>(c)));
}

int LinuxDvbFrontEnd::SendDiseqc(const uint8_t* message, size_t length) {
  // The kernel's master command holds 3 to 6 bytes; refuse others before the card sees them.
  if (!message || length < 3 || length > 6) return -EINVAL;
  dvb_diseqc_master_cmd cmd{};
  std::memcpy(cmd.msg, message, length);
  cmd.msg_len = static_cast<uint8_t>(length);
  return Ioctl(FE_DISEQC_SEND_MASTER_CMD, &cmd);
}

int LinuxDvbFrontEnd::Tune(const DvbTuneParameters& p, const std::vector<std::vector<uint8_t>>& diseqc) {
  // Worked out before the cable is touched, so an impossible request changes neither voltage nor
  // tone.
  const Props props = DvbTuneProperties(p, systems_);
  if (props.empty()) return -EINVAL;
  if (p.family == Family::Satellite) {
    SatelliteRequest r = p.satellite;
    r.frequencyKHz = p.frequencyKHz;
    // Circular left shares the higher voltage with horizontal.
    const bool horizontal = r.polarisation == Polarisation::Horizontal || r.polarisation == Polarisation::Left;
    // The tone must be off while DiSEqC and the burst are on the cable.
    if (int e = SetVoltage(p.lnbPower, horizontal); e < 0) return e;
    if (int e = SetTone(false); e < 0) return e;
    // Messages go out in the given order. The first failure ends the tune, and the properties are
    // then not sent.
    for (const auto& m : diseqc)
      if (int e = SendDiseqc(m.data(), m.size()); e < 0) return e;
    // 1 sends burst A and 2 sends burst B; other values send none.
    if (p.toneBurst == 1 || p.toneBurst == 2)
      if (int e = SendBurst(p.toneBurst == 2); e < 0) return e;
    // Comes after the switching commands, because the continuous tone selects the LNB's band and
    // has to stay on for reception.
    if (int e = SetTone(Air::ToneOn(r)); e < 0) return e;
  }
  std::vector<dtv_property> list(props.size());
  for (size_t i = 0; i < props.size(); ++i) {
    list[i].cmd = props[i].first;
    list[i].u.data = props[i].second;
  }
  // One request carries the whole list, which borrows the vector's memory for the length of the
  // call.
  dtv_properties all{static_cast<uint32_t>(list.size()), list.data()};
  return Ioctl(FE_SET_PROPERTY, &all);
}

DvbSignal LinuxDvbFrontEnd::Signal() const {
  DvbSignal s;
  fe_status_t status{};
  // Without a status nothing else is asked; gone tells a removed card from a passing failure.
  if (Ioctl(FE_READ_STATUS, &status) < 0) {
    s.gone = gone_;
    return s;
  }
  s.present = (status & FE_HAS_SIGNAL) != 0;
  s.locked = (status & FE_HAS_LOCK) != 0;
  dtv_property q[2]{};
  q[0].cmd = DTV_STAT_SIGNAL_STRENGTH;
  q[1].cmd = DTV_STAT_CNR;
  dtv_properties list{2, q};
  // Drivers without these statistics still report signal and lock; strength and quality then keep
  // their initial values.
  if (Ioctl(FE_GET_PROPERTY, &list) < 0) return s;
  const dtv_stats& st = q[0].u.st.stat[0];
  // The card chooses the scale, and each scale has its own field: uvalue for relative, svalue for
  // decibel. With no statistic or another scale the strength stays as it was.
  if (q[0].u.st.len > 0 && st.scale == FE_SCALE_RELATIVE) s.strength = DvbStrengthPercent(false, st.uvalue);
  if (q[0].u.st.len > 0 && st.scale == FE_SCALE_DECIBEL) s.strength = DvbStrengthPercent(true, st.svalue);
  const dtv_stats& cn = q[1].u.st.stat[0];
  // Quality is filled in only with a lock, so noise on an empty channel does not show as quality.
  if (s.locked && q[1].u.st.len > 0 && cn.scale == FE_SCALE_RELATIVE) s.quality = DvbQualityPercent(false, cn.uvalue);
  if (s.locked && q[1].u.st.len > 0 && cn.scale == FE_SCALE_DECIBEL) s.quality = DvbQualityPercent(true, cn.svalue);
  return s;
}

}  // namespace drivers
