// CProgramStreamWriter: remultiplexes PES packets into a DVD-style MPEG-2
// program stream (a pack header before every packet, system header and
// navigation pack at the start, times rebased to the first video picture),
// or writes them as they come in raw mode. State is per writer and reset by Open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "receive/Win32File.h"

class CProgramStreamWriter {
 public:
  static constexpr uint64_t kTimeMask = (1ULL << 33) - 1;  // time stamps are 33-bit, 90 kHz

  // Creates the file; false when it cannot be created (nothing is then open).
  bool Open(const char* path, bool raw);
  // Appends the end code to a non-empty file and closes it; false when a
  // write or the close failed. Nothing happens (true) when none is open.
  bool Close();
  bool IsOpen() const { return file_.IsOpen(); }
  bool Raw() const { return raw_; }
  // One whole packet from its start code on.
  void Packet(const uint8_t* packet, size_t length);
  uint64_t BytesWritten() const { return bytes_; }

 private:
  void HandlePacket(uint8_t streamId, const uint8_t* bytes, size_t count);
  void WritePackHeader();
  void WriteSystemHeader();
  void WriteNavPack();
  void WritePadding();
  void WriteVideo(const uint8_t* payload, size_t length, uint64_t pts, uint64_t dts);
  void WriteAudio(const uint8_t* payload, size_t length, uint64_t pts);
  void WriteAc3(const uint8_t* payload, size_t length, uint64_t pts);
  void WritePesHeader(uint8_t streamId, size_t lengthField, uint64_t pts, uint64_t dts);
  uint64_t Rebase(uint64_t value) const;  // 0 for none or at / before the base
  void Put(const void* data, size_t length);

  CWin32File file_;
  bool raw_ = false;
  bool failed_ = false;
  uint64_t bytes_ = 0;
  uint64_t base_ = 0;
  bool baseSet_ = false;
  size_t packetSize_ = 0;
  bool sequenceSeen_ = false;
  bool firstAudio_ = true;
  bool navigationDue_ = true;
};

// Collects the bytes served from the memory ring into whole PES packets (video
// 0xE0-0xEF; audio 0xC0-0xDF and 0xBD) and hands each to the writer. Start
// codes split between blocks are found; bytes past a buffer's capacity are dropped.
class CRecordSplitter {
 public:
  static constexpr size_t kVideoCapacity = 512 * 1024;
  static constexpr size_t kAudioCapacity = 128 * 1024;

  explicit CRecordSplitter(CProgramStreamWriter* writer) : writer_(writer) {}
  void Reset();  // forgets the packet being collected
  void Split(const uint8_t* data, size_t length);
  void Flush();  // hands on the packet being collected
  // The end of the bytes: hands on the packet being collected unless its
  // length field says bytes are missing (a packet cut short is dropped), then
  // forgets it.
  void Finish();

 private:
  enum class Kind { kNone, kVideo, kAudio };
  std::vector<uint8_t>& Current() { return kind_ == Kind::kVideo ? video_ : audio_; }
  void Open(uint8_t id);                              // a new packet of that stream id
  void Append(const uint8_t* data, size_t length);    // to the current packet, within its capacity

  CProgramStreamWriter* writer_;
  std::vector<uint8_t> video_, audio_;
  Kind kind_ = Kind::kNone;
  uint32_t shift_ = 0xFFFFFFFF;
};
