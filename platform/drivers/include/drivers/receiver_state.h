// What one installed receiver is doing now, shared by its driver filters: the
// BDA tuner tunes it and drives its LNB, switch and dish; "DVB TS Dump" and
// "DVB Source" follow the multiplex it is tuned to. One state per receiver of
// hardware.ini, for the life of the process (or until the hardware is reloaded).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drivers/air.h"
#include "drivers/hardware_config.h"
#include "drivers/sdk_command.h"

struct IPin;

namespace drivers {

// The hardware of the current home, read from its hardware.ini on first use.
// Null with *error (when given) when the file is missing or malformed.
std::shared_ptr<const HardwareConfig> InstalledHardware(ConfigError* error = nullptr);
// Reads hardware.ini again and forgets every receiver state (tests that change
// the home's file call it). False with *error as above.
bool ReloadInstalledHardware(ConfigError* error = nullptr);
// Uses a configuration given in memory instead of the file; forgets every state.
void SetInstalledHardware(const HardwareConfig& config);

// The carrier a tuner was last asked for, and what it found there.
struct TunedMultiplex {
  uint64_t generation = 0;     // grows with every tune request; 0 = never tuned
  Family family = Family::Terrestrial;
  int64_t frequencyKHz = 0;    // RF frequency requested (satellite: the carrier, not the IF)
  int symbolRateKsps = 0;      // as requested; 0 = any
  int bandwidthMHz = 0;
  int qam = 0;
  SignalReport signal;         // the air's answer; pointers valid while the state's config is held
  uint64_t lockAtMs = 0;       // clock time (win32::ClockMs) from which the demodulator is locked
  std::string networkSection;  // network of the carrier; empty when nothing is there
  StreamSource stream;         // what the carrier carries; empty when nothing is there
};

// The LNB and switch set-up a satellite receiver was given.
struct LnbSetup {
  bool power = false;
  int toneSelector = 0;  // 0 none, 1 22 kHz switch tone, 2 tone burst
  Lnb lnb;               // oscillators the receiver was told about (MHz)
  int toneMode = 0;      // 0 automatic, 1 off, 2 on
  int diseqcPort = 0;    // 0 none, 1..4 A..D
};

// A DiSEqC 1.2 dish motor: where it points and where it is going. Moves take
// time on the clock (kTenthsPerSecond).
struct Positioner {
  static constexpr int kTenthsPerSecond = 15;  // 1.5 degrees a second
  int positionTenths = 0;         // where the dish pointed at moveStartMs, east positive
  int targetTenths = 0;           // where it is going (== position when still)
  uint64_t moveStartMs = 0;
  std::optional<int> eastLimitTenths, westLimitTenths;
  bool limitsOn = false;
  std::array<std::optional<int>, 256> stored{};  // stored positions; 0 is the reference

  int PositionAt(uint64_t nowMs) const;  // current pointing, tenths of a degree
  bool MovingAt(uint64_t nowMs) const;
};

// One message a dish was sent, and when.
struct DiseqcLogEntry {
  std::vector<uint8_t> bytes;  // framing byte first, as DecodeDiseqc reads them
  uint64_t atMs = 0;           // clock time
};

// The scripted CI module behind a receiver's CI slot (the [CI ...] section its
// receiver names with CiModule=); tests may set another script with SetCi.
struct CiModuleState {
  bool slot = false;       // the receiver has a CI slot
  bool inserted = false;   // a module sits in it (the scripted one, at start)
  std::shared_ptr<const CiScript> script;  // what the module shows and accepts
  bool menuOpen = false;
  int page = 0;            // index of the script page shown (0 = main menu)
  bool pending = false;    // a menu or enquiry is waiting to be read
  bool closed = false;     // the dialogue ended since the menu was last entered
  std::vector<std::vector<uint8_t>> dataSent;  // CI data the host delivered, in order
  std::vector<std::string> answers;            // answers the host gave, as text ("item 2", "1234")
};

// The state of one receiver. Every member function locks; copies come out.
class ReceiverState {
 public:
  // The state of receiver index (0-based, in hardware.ini order); null when
  // there is no such receiver or no hardware.
  static std::shared_ptr<ReceiverState> Of(int receiverIndex);
  // Number of installed receivers.
  static int Count();

  ReceiverState(std::shared_ptr<const HardwareConfig> config, int index);

  int Index() const { return index_; }
  const Receiver& Config() const { return config_->receivers[index_]; }
  std::shared_ptr<const HardwareConfig> Hardware() const { return config_; }

  // Front end (0-based index into Config().frontEnds) and tuner input (0-based).
  int FrontEnd() const;
  void SelectFrontEnd(int frontEnd);
  int TunerInput() const;
  void SelectTunerInput(int input);
  bool TunerPower() const;
  void SetTunerPower(bool on);
  // False once the receiver was unplugged (RemoveReceiver): no signal, no lock.
  bool Present() const;
  void SetPresent(bool present);
  // Sets Present in one step and answers what it was, so a removal two users
  // of a card find is announced once. byCard: the card's own device went
  // away (a listing then looks whether it came back).
  bool ExchangePresent(bool present, bool byCard = false);
  bool GoneWithCard() const;

  // Tunes a terrestrial, cable or open-cable carrier, or a satellite one with
  // the LNB set-up and dish position held here; lock comes lockDelayMs later.
  TunedMultiplex Tune(Family family, const TuneRequest& request);
  TunedMultiplex TuneSatellite(int64_t frequencyKHz, int symbolRateKsps, Polarisation polarisation);
  TunedMultiplex Tuned() const;
  // Locked now: tuned onto a carrier that locks, the lock time has come, the
  // tuner has power and (satellite) the dish is not moving. A dish that comes
  // to rest at another satellite makes the tuner look there (a new generation).
  bool LockedNow() const;
  // Strength and quality now (0..100); quality 0 without lock.
  int StrengthNow() const;
  int QualityNow() const;
  // Host path of the stream of the tuned carrier (a File= of the home, or the
  // generated multiplex in Air/cache); false with *error when nothing is tuned
  // or the stream cannot be made.
  bool StreamFile(std::string* hostPath, std::string* error) const;

  LnbSetup Lnb() const;
  void SetLnb(const LnbSetup& setup);

  // A DiSEqC message as sent to the dish: logged; a committed switch sets the
  // port, positioner commands move the dish. False for one DecodeDiseqc refuses.
  bool SendDiseqc(const uint8_t* message, size_t length);
  std::vector<DiseqcLogEntry> DiseqcLog() const;
  void ClearDiseqcLog();
  Positioner Dish() const;
  // Where the dish points now (tenths, east positive); nullopt without a positioner network.
  std::optional<int> DishPositionNow() const;

  CiModuleState Ci() const;
  void SetCi(const CiModuleState& ci);
  // The CI module, as the command channel and "DVB Source" drive it. Without
  // a module every call but CiStatus answers false.
  uint32_t CiStatus() const;                        // kxsdk::kCi* status
  uint32_t CiMenuState() const;                     // kxsdk::kCiMenu*
  bool CiInfo(kxsdk::CiInfo* info) const;           // the module's name and ids
  bool EnterCiMenu();                               // opens the main menu; a menu is then waiting
  bool ReadCiMenu(kxsdk::CiMenuBlock* block);       // what the module shows (kind 0 while closed)
  // The host's answer to the page shown (choice, answer text, extra 0 = cancel);
  // the block comes back as the next page. False while no menu is open.
  bool AnswerCiMenu(kxsdk::CiMenuBlock* block);
  bool CloseCiMenu();
  bool SendCiData(const uint8_t* data, size_t length);  // 1..255 bytes for the module

  static constexpr uint64_t kLockDelayMs = 60;        // a strong carrier
  static constexpr uint64_t kWeakLockDelayMs = 200;   // strength below 40

 private:
  TunedMultiplex Finish(TunedMultiplex t, const SignalReport& r) const;  // under lock_
  // A satellite tuned while the dish pointed elsewhere: once the dish stands
  // still at another place, the tuner finds what is there (under lock_).
  void FollowDish(uint64_t nowMs) const;

  mutable std::mutex lock_;
  std::shared_ptr<const HardwareConfig> config_;
  int index_;
  int frontEnd_ = 0;
  int input_ = 0;
  bool power_ = true;
  bool present_ = true;
  bool goneWithCard_ = false;
  mutable TunedMultiplex tuned_;  // FollowDish refreshes it
  mutable SatelliteRequest satellite_;  // the last satellite request, for FollowDish
  LnbSetup lnb_;
  Positioner dish_;
  std::vector<DiseqcLogEntry> log_;
  CiModuleState ci_;
};

// The receiver whose BDA tuner or receiver filter owns a pin (an output pin
// "DVB TS Dump" connects to); -1 for any other pin.
int ReceiverIndexOfPin(IPin* pin);

}  // namespace drivers
