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

#include <functional>

namespace drivers {

class CardFeed;

// One consumer of a card's stream (the tuner's "MPEG2" pin, "DVB Source").
// Its sink is called on the feed's reader thread with whole packets and the
// tune (Generation) they belong to; it must not block for long, nor call
// back into the feed.
class CardTap {
 public:
  using Sink = std::function<void(uint64_t generation, const uint8_t* packets, size_t size)>;
  // Leaves the feed: once this returns the sink is not called again. The
  // last tap stops the reader thread and closes the devices.
  CardTap(std::shared_ptr<CardFeed> feed, Sink sink) : feed_(std::move(feed)), sink_(std::move(sink)) {}
  ~CardTap();
  CardTap(const CardTap&) = delete;
  CardTap& operator=(const CardTap&) = delete;

  // Tunes of the card since the feed opened (CardRetuned).
  uint64_t Generation() const;
  // Packets since the last tune, at most kHeadBytes (its tables are read from them).
  std::string Head() const;
  static constexpr size_t kHeadBytes = 4u << 20;
  uint64_t Overflows() const;
  bool Removed() const;

 private:
  friend class CardFeed;
  std::shared_ptr<CardFeed> feed_;
  Sink sink_;
};

// A tap on the stream of the card's demux<device>/dvr<device>, which one
// reader thread per device reads at the card's pace (it blocks in poll on the
// dvr). receiverIndex is the receiver taken out when the card goes away.
// Null with *errorCode (negative errno) when the devices cannot be opened.
std::unique_ptr<CardTap> TapCardStream(int receiverIndex, int adapter, int device, CardTap::Sink sink,
                                       int* errorCode = nullptr);

// The card was tuned: what its feed delivers from now on is the new
// multiplex (the head starts again, the packet sync is found anew).
void CardRetuned(int adapter, int device);

// Whole 188-byte packets of a byte stream that may lose its packet sync:
// each buffer continues the last one's packet; where the sync byte is not
// where it should be, the bytes up to the next sync are dropped.
class PacketAligner {
 public:
  // Appends the whole packets that data completes to *out.
  void Push(const uint8_t* data, size_t size, std::string* out);
  void Reset() { partial_.clear(); }
  uint64_t DroppedBytes() const { return dropped_; }

 private:
  std::string partial_;
  uint64_t dropped_ = 0;
};

}  // namespace drivers
