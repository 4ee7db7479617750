/*
 * Models a dish motor without a thread: a move is kept as from_, startMs_ and target_, and the
 * position is worked out from the clock whenever it is asked for. A command logs its message text,
 * and one that starts, stops or stores a position first settles the distance covered so far into
 * from_. Settle, MoveTo, Clamp and Record take no lock themselves; their callers hold lock_, a
 * plain mutex that must not be taken twice.
 */
#include "drivers/dvb_positioner.h"

#include <algorithm>
#include <map>
#include <memory>

#include "drivers/diseqc.h"
#include "win32/clock.h"

namespace drivers {

int DishMotor::Clamp(int tenths) const {
  int lo = -kRangeTenths, hi = kRangeTenths;
  if (westLimit_) lo = std::max(lo, *westLimit_);
  if (eastLimit_) hi = std::min(hi, *eastLimit_);
  // Limits stored in crossed order, say west at 100 and east at -50, give lo > hi, which
  // std::clamp does not allow, so the two are sorted first.
  return std::clamp(tenths, std::min(lo, hi), std::max(lo, hi));
}

void DishMotor::Settle() {
  const uint64_t travelled = (win32::ClockMs() - startMs_) * kTenthsPerSecond / 1000;
  const int distance = std::abs(target_ - from_);
  const int done = static_cast<int>(std::min<uint64_t>(travelled, static_cast<uint64_t>(distance)));
  // The distance is capped, so the dish never passes target_: from 0 towards -100 with 30 tenths
  // travelled, from_ becomes -30.
  from_ = from_ + (target_ > from_ ? done : -done);
  startMs_ = win32::ClockMs();
}

int DishMotor::Position() const {
  std::lock_guard<std::mutex> l(lock_);
  const uint64_t travelled = (win32::ClockMs() - startMs_) * kTenthsPerSecond / 1000;
  const int distance = std::abs(target_ - from_);
  const int done = static_cast<int>(std::min<uint64_t>(travelled, static_cast<uint64_t>(distance)));
  return from_ + (target_ > from_ ? done : -done);
}

bool DishMotor::Moving() const {
  const int now = Position();
  std::lock_guard<std::mutex> l(lock_);
  return now != target_;
}

void DishMotor::MoveTo(int target) {
  Settle();
  target_ = Clamp(target);
}

void DishMotor::Record(std::initializer_list<uint8_t> bytes) {
  std::vector<uint8_t> b(bytes);
  log_.push_back(DiseqcText(b.data(), b.size()));
}

void DishMotor::DriveEast(int steps) {
  std::lock_guard<std::mutex> l(lock_);
  Record({0xE0, 0x31, 0x68, static_cast<uint8_t>(steps)});
  Settle();
  // Zero or less runs to the end of the range, or to a nearer limit; 5 steps from position 20 aim
  // at 25.
  MoveTo(steps <= 0 ? kRangeTenths : from_ + (steps & 0x7F));
}

void DishMotor::DriveWest(int steps) {
  std::lock_guard<std::mutex> l(lock_);
  Record({0xE0, 0x31, 0x69, static_cast<uint8_t>(steps)});
  Settle();
  MoveTo(steps <= 0 ? -kRangeTenths : from_ - (steps & 0x7F));
}

void DishMotor::Halt() {
  std::lock_guard<std::mutex> l(lock_);
  Record({0xE0, 0x31, 0x60});
  Settle();
  target_ = from_;
}

void DishMotor::SetEastLimit() {
  std::lock_guard<std::mutex> l(lock_);
  Record({0xE0, 0x31, 0x66});
  Settle();
  eastLimit_ = from_;
}

void DishMotor::SetWestLimit() {
  std::lock_guard<std::mutex> l(lock_);
  Record({0xE0, 0x31, 0x67});
  Settle();
  westLimit_ = from_;
}

void DishMotor::DisableLimits() {
  std::lock_guard<std::mutex> l(lock_);
  Record({0xE0, 0x31, 0x63});
  eastLimit_.reset();
  westLimit_.reset();
}

void DishMotor::Store(int slot) {
  std::lock_guard<std::mutex> l(lock_);
  Record({0xE0, 0x31, 0x6A, static_cast<uint8_t>(slot)});
  Settle();
  slots_[slot & 0xFF] = from_;
}

bool DishMotor::Goto(int slot) {
  std::lock_guard<std::mutex> l(lock_);
  Record({0xE0, 0x31, 0x6B, static_cast<uint8_t>(slot)});
  const auto& s = slots_[slot & 0xFF];
  // An empty slot leaves the motion as it was, though the message is already logged; slot 0, when
  // empty, means position 0.
  if (!s && (slot & 0xFF) != 0) return false;
  MoveTo(s.value_or(0));
  return true;
}

void DishMotor::GotoTenths(int tenths, const std::vector<uint8_t>& message) {
  std::lock_guard<std::mutex> l(lock_);
  log_.push_back(DiseqcText(message.data(), message.size()));
  MoveTo(tenths);
}

std::vector<std::string> DishMotor::Log() const {
  std::lock_guard<std::mutex> l(lock_);
  return log_;
}

DishMotor& ReceiverDish(int receiver) {
  static std::mutex lock;
  static std::map<int, std::unique_ptr<DishMotor>> dishes;
  std::lock_guard<std::mutex> l(lock);
  // The map owns the motors and drops none, so the returned reference stays good while other
  // receivers are added.
  auto& d = dishes[receiver];
  if (!d) d = std::make_unique<DishMotor>();
  return *d;
}

}  // namespace drivers
