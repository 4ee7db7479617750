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

void CRecordSplitter::Split(const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = data[i];
    bool start = (shift_ & 0x00FFFFFF) == 0x000001 && (IsVideoId(b) || IsAudioId(b));
    shift_ = (shift_ << 8) | b;
    if (start) {
      // The 00 00 01 before b went into the finished packet; they open the new one.
      if (kind_ != Kind::kNone) {
        auto& cur = Current();
        if (cur.size() >= 3 && cur[cur.size() - 3] == 0 && cur[cur.size() - 2] == 0 && cur[cur.size() - 1] == 1)
          cur.resize(cur.size() - 3);
        Flush();
      }
      kind_ = IsVideoId(b) ? Kind::kVideo : Kind::kAudio;
      Current().assign({0x00, 0x00, 0x01, b});
      continue;
    }
    if (kind_ == Kind::kNone) continue;
    auto& cur = Current();
    size_t cap = kind_ == Kind::kVideo ? kVideoCapacity : kAudioCapacity;
    if (cur.size() < cap) cur.push_back(b);
  }
}
