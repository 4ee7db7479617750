/*
 * Keeps one shared state per installed receiver: what it is tuned to, its LNB, dish motor and CI
 * module. The hardware configuration is loaded at the first request and guarded by one global
 * lock; each state has a lock of its own and holds on to the configuration it was made with.
 * Tuning asks Air for the signal and stamps the result with a generation and a lock time. Dish
 * movement and locking are worked out from the clock whenever a query comes in.
 */
#include "drivers/receiver_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "drivers/air_start.h"
#include "drivers/diseqc.h"
#include "drivers/ts_generator.h"
#include "win32/clock.h"
#include "win32/path.h"

namespace drivers {

namespace {

struct Installed {
  // Guards all the members. config is null when loading failed, and error then tells why.
  std::mutex lock;
  bool loaded = false;
  std::shared_ptr<const HardwareConfig> config;
  ConfigError error;
  std::map<int, std::shared_ptr<ReceiverState>> states;
};

Installed& Hw() {
  static Installed* hw = new Installed;  // filters may outlive static destruction
  return *hw;
}

// The caller holds hw.lock. The states are dropped because they belong to the old configuration;
// whoever still holds one keeps it alive. loaded is set on failure too, so a file that failed is
// read again only by ReloadInstalledHardware.
bool LoadLocked(Installed& hw) {
  auto cfg = std::make_shared<HardwareConfig>();
  hw.states.clear();
  hw.loaded = true;
  if (!LoadHomeHardwareConfig(cfg.get(), &hw.error)) {
    hw.config.reset();
    return false;
  }
  hw.config = std::move(cfg);
  hw.error = {};
  return true;
}

// The dish's site (Site= of the positioner's satellite): the motor angles are taken from there.
struct Site {
  double longitude = 7.0, latitude = 51.0;
};

// Motor angle (degrees, west positive) that points at a satellite, by the
// angle rule the device layer sends (0 when out of reach).
double MotorAngle(double satellite, const Site& site) {
  constexpr double r = 6378, R = 42164.2, k = 0.017453292522222223, d = 57.29577950560105;
  const double S = satellite, L = site.longitude, B = site.latitude;
  double D = std::fabs(S - L);
  // The sign of D has no effect from here on, as it enters as a cosine and a squared sine; the
  // direction comes from comparing S with L at the end.
  if (D > 180) D -= 360;
  if (std::fabs(D) > 65) return 0;
  const double J = std::pow(r * std::sin(B * k), 2), E = std::sqrt(r * r - J);
  const double P = std::pow(std::sin(D * k) * E, 2) + J, Q = R - std::sqrt(r * r - P), X = std::sqrt(Q * Q + P);
  const double U = std::sqrt(std::pow(R - E, 2) + J);
  const double W = std::sqrt(2 * R * R - 2 * R * R * std::cos(D * k));
  double A = std::acos((X * X + U * U - W * W) / (2 * U * X)) * d;
  if (std::fabs(A) > 65) A = 0;
  return S < L ? A : -A;
}

// The orbital position (tenths, east positive) a motor angle points at.
int OrbitalOfMotor(int motorTenths, const Site& site) {
  // The inverse of MotorAngle is found by search, in steps of 0.1 degree up to 65 degrees on both
  // sides of the site's longitude.
  const int here = static_cast<int>(std::lround(site.longitude * 10));
  int best = here;
  double bestErr = 1e9;
  // Nearest the meridian first: every orbit beyond reach also gives angle 0,
  // and the reference must point at the meridian, not at the edge of reach.
  for (int d = 0; d <= 650; ++d) {
    for (int t : {here + d, here - d}) {
      double err = std::fabs(MotorAngle(t / 10.0, site) * 10 - motorTenths);
      // Strictly smaller, so of two equal errors the position tried first, nearer to the site,
      // stays.
      if (err < bestErr) bestErr = err, best = t;
    }
  }
  return best;
}

int MotorOfOrbital(int orbitalTenths, const Site& site) {
  return static_cast<int>(std::lround(MotorAngle(orbitalTenths / 10.0, site) * 10));
}

// Returns a pointer into cfg, so cfg has to outlive its use. With several such networks the first
// counts.
const Network* PositionerNetwork(const HardwareConfig& cfg) {
  for (const auto& n : cfg.networks)
    if (n.family == Family::Satellite && n.positioner) return &n;
  return nullptr;
}

Site SiteOf(const HardwareConfig& cfg) {
  const Network* n = PositionerNetwork(cfg);
  return n ? Site{n->siteLongitude, n->siteLatitude} : Site{};
}

}  // namespace

std::shared_ptr<const HardwareConfig> InstalledHardware(ConfigError* error) {
  Installed& hw = Hw();
  std::lock_guard<std::mutex> g(hw.lock);
  if (!hw.loaded) LoadLocked(hw);
  if (!hw.config && error) *error = hw.error;
  return hw.config;
}

bool ReloadInstalledHardware(ConfigError* error) {
  Installed& hw = Hw();
  std::lock_guard<std::mutex> g(hw.lock);
  bool ok = LoadLocked(hw);
  if (!ok && error) *error = hw.error;
  return ok;
}

void SetInstalledHardware(const HardwareConfig& config) {
  Installed& hw = Hw();
  std::lock_guard<std::mutex> g(hw.lock);
  hw.states.clear();
  hw.loaded = true;
  hw.config = std::make_shared<HardwareConfig>(config);
}

std::shared_ptr<ReceiverState> ReceiverState::Of(int receiverIndex) {
  // Called before the lock is taken, since InstalledHardware takes the same one and a thread
  // cannot lock a std::mutex twice. If a reload slips in between, the two configurations differ
  // and the result is null.
  auto cfg = InstalledHardware();
  Installed& hw = Hw();
  std::lock_guard<std::mutex> g(hw.lock);
  if (!hw.config || hw.config != cfg || receiverIndex < 0 ||
      receiverIndex >= static_cast<int>(cfg->receivers.size()))
    return nullptr;
  auto& s = hw.states[receiverIndex];
  if (!s) s = std::make_shared<ReceiverState>(cfg, receiverIndex);
  return s;
}

int ReceiverState::Count() {
  auto cfg = InstalledHardware();
  return cfg ? static_cast<int>(cfg->receivers.size()) : 0;
}

int Positioner::PositionAt(uint64_t nowMs) const {
  // Whole tenths covered so far, rounded down. At a rate of 10, a move from 0 to 30 stands at 15
  // after 1500 ms and at 30 from 3000 ms on. nowMs must not lie before moveStartMs.
  const int64_t moved = static_cast<int64_t>((nowMs - moveStartMs) * kTenthsPerSecond / 1000);
  const int span = std::abs(targetTenths - positionTenths);
  if (moved >= span) return targetTenths;
  return positionTenths + (targetTenths > positionTenths ? 1 : -1) * static_cast<int>(moved);
}

bool Positioner::MovingAt(uint64_t nowMs) const { return PositionAt(nowMs) != targetTenths; }

ReceiverState::ReceiverState(std::shared_ptr<const HardwareConfig> config, int index)
    : config_(std::move(config)), index_(index) {
  // Without the command channel nothing switches the LNB on; its power then follows the source filter.
  lnb_.power = !Config().bda;
  ci_.slot = Config().ciSlot;
  const CiScript* script = Config().ciModule.empty() ? nullptr : config_->FindCiModule(Config().ciModule);
  // A module needs both a slot and a script found under its name; otherwise it does not count as
  // inserted.
  if (script && ci_.slot)
    ci_.script = std::make_shared<const CiScript>(*script);
  ci_.inserted = ci_.script != nullptr;
  if (const Network* n = PositionerNetwork(*config_)) {
    dish_.positionTenths = dish_.targetTenths = MotorOfOrbital(n->orbitalPositionTenths, SiteOf(*config_));
  }
  // Position 0 is the reference, so a goto to 0 works before anything was stored.
  dish_.stored[0] = 0;
}

// These accessors take lock_ themselves and hand out copies, so they must not be called while the
// lock is held.
int ReceiverState::FrontEnd() const { std::lock_guard<std::mutex> g(lock_); return frontEnd_; }
void ReceiverState::SelectFrontEnd(int f) { std::lock_guard<std::mutex> g(lock_); frontEnd_ = f; }
int ReceiverState::TunerInput() const { std::lock_guard<std::mutex> g(lock_); return input_; }
void ReceiverState::SelectTunerInput(int i) { std::lock_guard<std::mutex> g(lock_); input_ = i; }
bool ReceiverState::TunerPower() const { std::lock_guard<std::mutex> g(lock_); return power_; }
void ReceiverState::SetTunerPower(bool on) { std::lock_guard<std::mutex> g(lock_); power_ = on; }
bool ReceiverState::Present() const { std::lock_guard<std::mutex> g(lock_); return present_; }
void ReceiverState::SetPresent(bool present) { ExchangePresent(present); }
bool ReceiverState::ExchangePresent(bool present, bool byCard) {
  std::lock_guard<std::mutex> g(lock_);
  // Touched only when the presence really changes: after a removal with the card, a second
  // SetPresent(false) leaves the flag set. Coming back clears it.
  if (present_ != present) goneWithCard_ = !present && byCard;
  return std::exchange(present_, present);
}
bool ReceiverState::GoneWithCard() const { std::lock_guard<std::mutex> g(lock_); return goneWithCard_; }
LnbSetup ReceiverState::Lnb() const { std::lock_guard<std::mutex> g(lock_); return lnb_; }
void ReceiverState::SetLnb(const LnbSetup& s) { std::lock_guard<std::mutex> g(lock_); lnb_ = s; }
TunedMultiplex ReceiverState::Tuned() const {
  std::lock_guard<std::mutex> g(lock_);
  FollowDish(win32::ClockMs());
  return tuned_;
}
Positioner ReceiverState::Dish() const { std::lock_guard<std::mutex> g(lock_); return dish_; }
CiModuleState ReceiverState::Ci() const { std::lock_guard<std::mutex> g(lock_); return ci_; }
void ReceiverState::SetCi(const CiModuleState& ci) { std::lock_guard<std::mutex> g(lock_); ci_ = ci; }

std::vector<DiseqcLogEntry> ReceiverState::DiseqcLog() const {
  std::lock_guard<std::mutex> g(lock_);
  return log_;
}

void ReceiverState::ClearDiseqcLog() {
  std::lock_guard<std::mutex> g(lock_);
  log_.clear();
}

TunedMultiplex ReceiverState::Finish(TunedMultiplex t, const SignalReport& r) const {
  // The caller holds lock_. The rising generation marks a new tuning result; FollowDish and
  // LockedNow read 0 as not tuned yet.
  t.generation = tuned_.generation + 1;
  t.signal = r;
  const uint64_t delay = r.strength < 40 ? kWeakLockDelayMs : kLockDelayMs;
  t.lockAtMs = win32::ClockMs() + delay;
  if (r.present) {
    t.networkSection = r.network->section;
    t.stream = r.carrier->stream;
  }
  return t;
}

TunedMultiplex ReceiverState::Tune(Family family, const TuneRequest& request) {
  Air air(*config_, Config(), TunerInput());
  SignalReport r = air.Tune(family, request);
  std::lock_guard<std::mutex> g(lock_);
  TunedMultiplex t;
  t.family = family;
  t.frequencyKHz = request.frequencyKHz;
  t.symbolRateKsps = request.symbolRateKsps;
  t.bandwidthMHz = request.bandwidthMHz;
  t.qam = request.qam;
  tuned_ = Finish(t, r);
  return tuned_;
}

TunedMultiplex ReceiverState::TuneSatellite(int64_t frequencyKHz, int symbolRateKsps, Polarisation polarisation) {
  // Both calls take lock_, so they come before the guard.
  const int input = TunerInput();
  const std::optional<int> dish = DishPositionNow();
  std::lock_guard<std::mutex> g(lock_);
  SatelliteRequest req;
  req.frequencyKHz = frequencyKHz;
  req.symbolRateKsps = symbolRateKsps;
  req.polarisation = polarisation;
  req.lnb = lnb_.lnb;
  req.toneMode = lnb_.toneMode;
  req.diseqcPort = lnb_.diseqcPort;
  req.toneBurst = lnb_.toneSelector == 2 ? 2 : 1;
  req.dishPositionTenths = dish;
  // Kept for FollowDish, which repeats the request once the dish has moved.
  satellite_ = req;
  SignalReport r = lnb_.power ? Air(*config_, Config(), input).TuneSatellite(req) : SignalReport{};
  TunedMultiplex t;
  t.family = Family::Satellite;
  t.frequencyKHz = frequencyKHz;
  t.symbolRateKsps = symbolRateKsps;
  tuned_ = Finish(t, r);
  return tuned_;
}

// Repeats the last satellite tuning after the dish has come to rest elsewhere. Runs under the
// caller's lock_; without a positioner dishPositionTenths is empty and nothing is done.
void ReceiverState::FollowDish(uint64_t now) const {
  if (tuned_.generation == 0 || tuned_.family != Family::Satellite || !satellite_.dishPositionTenths ||
      dish_.MovingAt(now))
    return;
  const int here = OrbitalOfMotor(dish_.PositionAt(now), SiteOf(*config_));
  // Without this return each query would tune anew, raise the generation and push lockAtMs ahead,
  // so a lock would not come.
  if (here == *satellite_.dishPositionTenths) return;
  satellite_.dishPositionTenths = here;
  SignalReport r = lnb_.power ? Air(*config_, Config(), input_).TuneSatellite(satellite_) : SignalReport{};
  TunedMultiplex t;
  t.family = Family::Satellite;
  t.frequencyKHz = tuned_.frequencyKHz;
  t.symbolRateKsps = tuned_.symbolRateKsps;
  tuned_ = Finish(t, r);
}

bool ReceiverState::LockedNow() const {
  const uint64_t now = win32::ClockMs();
  std::lock_guard<std::mutex> g(lock_);
  FollowDish(now);
  if (!present_ || !power_ || tuned_.generation == 0 || !tuned_.signal.locked || now < tuned_.lockAtMs) return false;
  // A moving dish gives no lock, even though the old result still says locked.
  return !(tuned_.family == Family::Satellite && dish_.MovingAt(now));
}

int ReceiverState::StrengthNow() const {
  std::lock_guard<std::mutex> g(lock_);
  FollowDish(win32::ClockMs());
  return power_ && present_ ? tuned_.signal.strength : 0;
}

int ReceiverState::QualityNow() const { return LockedNow() ? Tuned().signal.quality : 0; }

bool ReceiverState::StreamFile(std::string* hostPath, std::string* error) const {
  TunedMultiplex t = Tuned();
  if (!t.signal.present) {
    *error = "no carrier tuned";
    return false;
  }
  // A file named by the carrier wins over a multiplex; its path is relative to the home folder.
  if (!t.stream.file.empty()) {
    *hostPath = win32::HomeFolder() + "/" + t.stream.file;
    return true;
  }
  const MuxDescription* mux = config_->FindMultiplex(t.stream.multiplex);
  if (!mux) {
    *error = "no multiplex \"" + t.stream.multiplex + "\"";
    return false;
  }
  return CachedTransportStream(*mux, AirCacheFolder(), hostPath, error);
}

std::optional<int> ReceiverState::DishPositionNow() const {
  if (!PositionerNetwork(*config_)) return std::nullopt;
  const uint64_t now = win32::ClockMs();
  std::lock_guard<std::mutex> g(lock_);
  // During a move this is the position the dish is just passing.
  return OrbitalOfMotor(dish_.PositionAt(now), SiteOf(*config_));
}

bool ReceiverState::SendDiseqc(const uint8_t* m, size_t n) {
  DiseqcCommand c;
  // A message that cannot be decoded is neither logged nor acted on.
  if (!DecodeDiseqc(m, n, &c)) return false;
  const uint64_t now = win32::ClockMs();
  std::lock_guard<std::mutex> g(lock_);
  log_.push_back({std::vector<uint8_t>(m, m + n), now});
  const int here = dish_.PositionAt(now);
  auto moveTo = [&](int target) {
    // West is positive, so the east limit is the lower bound: with it at -300, a goto to -450
    // stops at -300.
    if (dish_.limitsOn) {
      if (dish_.eastLimitTenths) target = std::max(target, *dish_.eastLimitTenths);
      if (dish_.westLimitTenths) target = std::min(target, *dish_.westLimitTenths);
    }
    // A move under way ends where the dish is now, and the new one starts from there.
    dish_.positionTenths = here;
    dish_.targetTenths = std::clamp(target, -800, 800);
    dish_.moveStartMs = now;
  };
  // Drive values: 0 runs until halted, 1..127 seconds, 128..255 steps of 0.1 degree.
  auto drive = [&](int sign, int v) {
    // 1600 tenths reach the stop at 80 degrees from any position, even from -800 to +800. As
    // steps, 255 is one tenth and 128 is 128 tenths.
    if (v == 0) moveTo(here + sign * 800 * 2);
    else if (v < 128) moveTo(here + sign * v * Positioner::kTenthsPerSecond);
    else moveTo(here + sign * (256 - v));
  };
  switch (c.kind) {
    case DiseqcCommand::kSwitch:
      // Takes effect with the next TuneSatellite; the current tuning keeps its port.
      lnb_.diseqcPort = c.port;
      break;
    case DiseqcCommand::kDriveEast: drive(-1, c.value); break;
    case DiseqcCommand::kDriveWest: drive(+1, c.value); break;
    case DiseqcCommand::kHalt: moveTo(here); break;
    case DiseqcCommand::kLimitEast: dish_.eastLimitTenths = here; dish_.limitsOn = true; break;
    case DiseqcCommand::kLimitWest: dish_.westLimitTenths = here; dish_.limitsOn = true; break;
    case DiseqcCommand::kLimitsOff: dish_.limitsOn = false; break;
    case DiseqcCommand::kStore:
      // Store 0 after a limit switches the limits on; the reference stays where it is.
      if ((c.value & 0xFF) == 0) dish_.limitsOn = dish_.eastLimitTenths || dish_.westLimitTenths;
      else dish_.stored[c.value & 0xFF] = here;
      break;
    case DiseqcCommand::kGoto:
      // A number without a stored position moves nothing, yet the message counts as taken.
      if (dish_.stored[c.value & 0xFF]) moveTo(*dish_.stored[c.value & 0xFF]);
      break;
    case DiseqcCommand::kGotoAngle: moveTo(static_cast<int>(std::lround(c.angleDegrees * 10))); break;
    case DiseqcCommand::kUnknown: break;
  }
  return true;
}

}  // namespace drivers
