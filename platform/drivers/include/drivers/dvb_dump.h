// What a dump filter shares with the source filter it is handed to: the
// receiver its tuner belongs to and the bytes its "Input" receives.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "win32/types.h"

namespace drivers {

class DumpChannel {
 public:
  static constexpr size_t kMaxBytes = 8 << 20;  // older data is dropped beyond this

  int Receiver() const;          // 0-based, -1 while unknown
  void SetReceiver(int receiver);
  void SetAttached(bool on);     // a source takes the data; while detached it is dropped
  void Push(const uint8_t* data, size_t size);
  // Up to size bytes of what arrived, oldest first; 0 when nothing waits.
  size_t Take(uint8_t* out, size_t size);

 private:
  mutable std::mutex lock_;
  int receiver_ = -1;
  bool attached_ = false;
  std::deque<std::string> chunks_;
  size_t bytes_ = 0;
  size_t front_ = 0;  // bytes of chunks_.front() already taken
};

// Handle of a channel (never 0) and the channel of a handle (null when unknown).
LONG_PTR RegisterDumpChannel(std::shared_ptr<DumpChannel> channel);
void UnregisterDumpChannel(LONG_PTR handle);
std::shared_ptr<DumpChannel> FindDumpChannel(LONG_PTR handle);

}  // namespace drivers
