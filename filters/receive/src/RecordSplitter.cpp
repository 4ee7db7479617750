#include <algorithm>
#include <cstring>

#include "receive/ProgramStreamWriter.h"

namespace {

bool IsVideoId(uint8_t s) { return s >= 0xE0 && s <= 0xEF; }
bool IsAudioId(uint8_t s) { return (s >= 0xC0 && s <= 0xDF) || s == 0xBD; }

}  // namespace

void CRecordSplitter::Reset() {
  video_.clear();
  audio_.clear();
  kind_ = Kind::kNone;
  shift_ = 0xFFFFFFFF;
}

void CRecordSplitter::Flush() {
  if (kind_ != Kind::kNone && !Current().empty()) writer_->Packet(Current().data(), Current().size());
  if (kind_ != Kind::kNone) Current().clear();
}

void CRecordSplitter::Finish() {
  if (kind_ != Kind::kNone) {
    const auto& cur = Current();
    // A length of 0 is an unbounded packet: it ends where the bytes end.
    size_t length = cur.size() >= 6 ? (static_cast<size_t>(cur[4]) << 8) | cur[5] : 0;
    if (cur.size() >= 6 && (length == 0 || cur.size() >= 6 + length)) Flush();
  }
  Reset();
}

void CRecordSplitter::Open(uint8_t id) {
  kind_ = IsVideoId(id) ? Kind::kVideo : Kind::kAudio;
  Current().assign({0x00, 0x00, 0x01, id});
}

void CRecordSplitter::Append(const uint8_t* data, size_t length) {
  if (kind_ == Kind::kNone || length == 0) return;
  auto& cur = Current();
  size_t cap = kind_ == Kind::kVideo ? kVideoCapacity : kAudioCapacity;
  size_t n = std::min(length, cap - std::min(cap, cur.size()));
  cur.insert(cur.end(), data, data + n);
}

void CRecordSplitter::Split(const uint8_t* data, size_t length) {
  // Start codes that began in the last block end in the first three bytes: byte by byte.
  size_t i = 0;
  for (; i < length && i < 3; ++i) {
    uint8_t b = data[i];
    bool start = (shift_ & 0x00FFFFFF) == 0x000001 && (IsVideoId(b) || IsAudioId(b));
    shift_ = (shift_ << 8) | b;
    if (!start) {
      Append(&b, 1);
      continue;
    }
    // The 00 00 01 before b went into the finished packet; they open the new one.
    if (kind_ != Kind::kNone) {
      auto& cur = Current();
      if (cur.size() >= 3 && cur[cur.size() - 3] == 0 && cur[cur.size() - 2] == 0 && cur[cur.size() - 1] == 1)
        cur.resize(cur.size() - 3);
      Flush();
    }
    Open(b);
  }
  // Start codes whose id byte lies further on: found by their 01 byte.
  size_t run = i;
  for (size_t k = 2; k + 1 < length;) {
    const void* one = std::memchr(data + k, 0x01, length - 1 - k);
    if (!one) break;
    k = static_cast<size_t>(static_cast<const uint8_t*>(one) - data);
    uint8_t id = data[k + 1];
    if (data[k - 1] == 0 && data[k - 2] == 0 && (IsVideoId(id) || IsAudioId(id))) {
      size_t code = k - 2;
      if (code >= run) {
        Append(data + run, code - run);
      } else if (kind_ != Kind::kNone) {
        // Its zeros were among the first bytes, already in the finished packet.
        auto& cur = Current();
        cur.resize(cur.size() - std::min(cur.size(), run - code));
      }
      Flush();
      Open(id);
      run = k + 2;
    }
    ++k;
  }
  if (run < length) Append(data + run, length - run);
  for (size_t j = std::max(i, length >= 4 ? length - 4 : 0); j < length; ++j) shift_ = (shift_ << 8) | data[j];
}
