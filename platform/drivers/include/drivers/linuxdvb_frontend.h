// The front end of a Linux DVB adapter through the device-file seam: a tune
// request of each delivery system as DVBv5 properties, the LNB and SEC (13/18 V,
// 22 kHz, tone burst, DiSEqC), lock and statistics on the simulated driver's
// 0..100 scales.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drivers/air.h"
#include "drivers/linuxdvb_device.h"
#include "win32/types.h"

namespace drivers {

// What a tune asks of the card.
struct DvbTuneParameters {
  Family family = Family::Terrestrial;
  bool atsc = false;          // terrestrial 8VSB (and cable QAM of the same networks)
  int64_t frequencyKHz = 0;   // RF; satellite: the carrier, the LNB makes the IF
  int bandwidthMHz = 0;       // terrestrial; 0 = the card decides
  int symbolRateKsps = 0;     // cable, satellite; 0 = the card decides
  int qam = 0;                // cable constellation; 0 = the card decides
  bool secondGeneration = false;  // DVB-T2 / DVB-S2
  // Satellite only.
  SatelliteRequest satellite;  // LNB, polarisation, tone mode; frequencyKHz as above
  bool lnbPower = true;
  int toneBurst = 0;           // 0 none, 1 A, 2 B
};

// DVBv5 (command, value) pairs of a tune, DTV_CLEAR first and DTV_TUNE last,
// for a card with those delivery systems; empty when the card cannot take it
// (no fitting delivery system, an IF outside the LNB's range).
std::vector<std::pair<uint32_t, uint32_t>> DvbTuneProperties(const DvbTuneParameters& p,
                                                             const std::vector<uint32_t>& deliverySystems);

// Name of a DVBv5 delivery system ("DVBT2"); "?" for an unknown one.
std::string DeliverySystemName(uint32_t system);

struct DvbSignal {
  bool present = false;
  bool locked = false;
  int strength = 0;  // 0..100
  int quality = 0;   // 0..100; 0 without lock
  bool gone = false;  // the device went away (unplugged)
};

// Kernel statistics onto the simulated scales: relative values (0..65535) in
// proportion; strength in 0.001 dBm over -90..-20 dBm; carrier-to-noise in
// 0.001 dB over 0..25 dB. Out-of-range values are clamped.
int DvbStrengthPercent(bool decibel, int64_t value);
int DvbQualityPercent(bool decibel, int64_t value);

class LinuxDvbFrontEnd {
 public:
  // Opens frontend<frontend> of the adapter read-write. Null with *error (and
  // *errorCode, a negative errno: -EBUSY when another program holds it,
  // -ENOENT when there is no such device) on failure.
  static std::unique_ptr<LinuxDvbFrontEnd> Open(int adapter, int frontend, std::string* error = nullptr,
                                                int* errorCode = nullptr);
  ~LinuxDvbFrontEnd();
  LinuxDvbFrontEnd(const LinuxDvbFrontEnd&) = delete;
  LinuxDvbFrontEnd& operator=(const LinuxDvbFrontEnd&) = delete;

  const std::string& Name() const { return name_; }
  const std::vector<uint32_t>& DeliverySystems() const { return systems_; }
  bool Offers(uint32_t system) const;

  // Satellite: LNB voltage, tone off, DiSEqC messages, tone burst, tone by
  // band, then the properties. 0 or a negative errno (-EINVAL for a request
  // the card cannot take).
  int Tune(const DvbTuneParameters& p, const std::vector<std::vector<uint8_t>>& diseqc = {});
  // Raw SEC calls (the command channel's DiSEqC messages, 3..6 bytes).
  int SendDiseqc(const uint8_t* message, size_t length);
  int SetVoltage(bool power, bool horizontal);
  int SetTone(bool on);
  int SendBurst(bool b);

  DvbSignal Signal() const;
  // Once a call answered ENODEV: the card was unplugged, this device stays dead.
  bool Gone() const { return gone_; }

 private:
  LinuxDvbFrontEnd(std::shared_ptr<DvbDeviceFiles> files, int fd) : files_(std::move(files)), fd_(fd) {}
  int Ioctl(unsigned long request, void* argument) const;  // notes ENODEV
  std::shared_ptr<DvbDeviceFiles> files_;
  int fd_;
  mutable std::atomic<bool> gone_{false};
  std::string name_;
  std::vector<uint32_t> systems_;
};

}  // namespace drivers

namespace drivers {

struct Receiver;

// The open front end of a Path=linuxdvb receiver's front end (0-based), shared
// by its tuner filter and command channel while either holds it; opened on
// first use. Null with *errorCode as LinuxDvbFrontEnd::Open gives it.
std::shared_ptr<LinuxDvbFrontEnd> ReceiverCard(const Receiver& receiver, int frontEnd, int* errorCode = nullptr);

// Whether the front end of a Path=linuxdvb receiver's card is there (it
// opens, or is there but busy or closed to the user).
bool CardAnswers(const Receiver& receiver);

// HRESULT of a negative errno of the card: sharing violation when busy, file
// not found when missing or unplugged, E_ACCESSDENIED without access to its
// device files, E_INVALIDARG for a request refused.
HRESULT CardResult(int errorCode);

}  // namespace drivers
