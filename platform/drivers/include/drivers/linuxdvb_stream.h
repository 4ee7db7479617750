// The transport stream of a Linux DVB adapter: the demux passes every packet
// (PID 0x2000) to the dvr device, read at the card's pace. Overflows of the
// kernel's buffer are counted and the stream goes on; a card that goes away
// is reported once through the receivers' device-change path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "drivers/linuxdvb_device.h"

namespace drivers {

class LinuxDvbStream {
 public:
  // Opens demux<device> and dvr<device> of the adapter; receiverIndex is the
  // receiver RemoveReceiver takes out when the card is unplugged (-1: none).
  // Null with *errorCode (negative errno) on failure.
  static std::unique_ptr<LinuxDvbStream> Open(int adapter, int device, int receiverIndex, int* errorCode = nullptr);
  ~LinuxDvbStream();
  LinuxDvbStream(const LinuxDvbStream&) = delete;
  LinuxDvbStream& operator=(const LinuxDvbStream&) = delete;

  enum class Result { kData, kNothingYet, kRemoved };
  // Waits up to timeoutMs for the card and reads what it has into buffer;
  // *length is the bytes read. An overflow counts and the read goes on.
  Result Read(uint8_t* buffer, size_t capacity, size_t* length, int timeoutMs);

  uint64_t Overflows() const { return overflows_; }
  bool Removed() const { return removed_; }

 private:
  LinuxDvbStream(std::shared_ptr<DvbDeviceFiles> files, int demux, int dvr, int receiver)
      : files_(std::move(files)), demux_(demux), dvr_(dvr), receiver_(receiver) {}
  void ReportRemoval();

  std::shared_ptr<DvbDeviceFiles> files_;
  int demux_, dvr_, receiver_;
  uint64_t overflows_ = 0;
  bool removed_ = false;
};

}  // namespace drivers
