// The motor of a dish positioner: where the dish points (orbital position in
// tenths of a degree, east positive) while it turns at a fixed speed on the
// process clock, its soft limits and stored positions, and the DiSEqC 1.2
// messages each command would put on the cable.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace drivers {

class DishMotor {
 public:
  static constexpr int kTenthsPerSecond = 15;  // 1.5 degrees a second
  static constexpr int kRangeTenths = 800;     // mechanical end stops at +-80 degrees

  int Position() const;  // where the dish points now
  bool Moving() const;
  void DriveEast(int steps);  // steps of 0.1 degree; 0 = until halted or stopped
  void DriveWest(int steps);
  void Halt();
  void SetEastLimit();  // the current position becomes the limit
  void SetWestLimit();
  void DisableLimits();
  void Store(int slot);      // slot 0 is the reference ("zero")
  bool Goto(int slot);       // false for a slot never stored (0 is always there)
  // Turns to an orbital position; message is the goto-angle command that says so.
  void GotoTenths(int tenths, const std::vector<uint8_t>& message);
  // Messages sent, as "E0 31 68 05" lines, oldest first.
  std::vector<std::string> Log() const;

 private:
  void Settle();  // fixes the position reached so far
  void MoveTo(int target);
  int Clamp(int tenths) const;
  void Record(std::initializer_list<uint8_t> bytes);

  mutable std::mutex lock_;
  int from_ = 0;
  int target_ = 0;
  uint64_t startMs_ = 0;
  std::optional<int> eastLimit_, westLimit_;
  std::optional<int> slots_[256];
  std::vector<std::string> log_;
};

// The motor of a receiver (0-based index of hardware.ini), shared by every
// filter of the process that drives it.
DishMotor& ReceiverDish(int receiver);

}  // namespace drivers
