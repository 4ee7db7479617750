// "DVB Splitter" on a program stream: packs, the stream map, the service's
// PES packets by stream id, and bare video between packets.
#include <algorithm>

#include "drivers/dvb_splitter.h"
#include "drivers/program_stream.h"

namespace drivers {
namespace {

constexpr size_t kMaxBareVideo = 1 << 18;  // bare video is handed on at the latest in pieces of this size

bool IsAc3(int streamType) { return streamType == 0x81 || streamType == 0x06; }

// The next start code 00 00 01 at or after pos with its id byte inside the data; npos when none.
size_t NextCode(const std::vector<uint8_t>& b, size_t pos) {
  for (size_t i = pos; i + 3 < b.size(); ++i) {
    if (b[i + 2] > 1) {
      i += 2;
      continue;
    }
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) return i;
  }
  return std::string::npos;
}

}  // namespace

DvbSplitter::InputKind DvbSplitter::SniffInput(const uint8_t* data, size_t size) {
  if (size >= 3 * 188 && data[0] == 0x47 && data[188] == 0x47 && data[376] == 0x47) return InputKind::kTransport;
  return InputKind::kProgram;
}

// Packets are taken whole; what a chunk leaves unfinished waits for the next.
HRESULT DvbSplitter::DemultiplexProgram(const uint8_t* data, size_t size) {
  program_.insert(program_.end(), data, data + size);
  size_t pos = 0;
  HRESULT hr = S_OK;
  for (;;) {
    const size_t at = NextCode(program_, pos);
    if (at == std::string::npos) {
      pos = std::max(pos, program_.size() > 3 ? program_.size() - 3 : size_t{0});
      break;
    }
    const uint8_t id = program_[at + 3];
    if (id < 0xB9) {
      // Video start codes outside any packet: bare video, up to the next system code.
      size_t end = at + 4;
      for (end = NextCode(program_, end); end != std::string::npos && program_[end + 3] < 0xB9;)
        end = NextCode(program_, end + 4);
      if (end == std::string::npos) {
        if (program_.size() - at < kMaxBareVideo) {
          pos = at;
          break;
        }
        end = program_.size() - 3;
      }
      ++packets_;
      bytesVideo_ += static_cast<int64_t>(end - at);
      if (videoOn_ || recording_) {
        bool sync = false;
        for (size_t i = at; i + 4 <= end && !sync; ++i)
          sync = program_[i] == 0 && program_[i + 1] == 0 && program_[i + 2] == 1 && program_[i + 3] == 0xB3;
        pendingUnits_.push_back(
            Unit{video_, std::vector<uint8_t>(program_.begin() + at, program_.begin() + end), 0, 0, false, sync});
      }
      pos = end;
      if (FAILED(hr)) break;
      continue;
    }
    if (id == 0xB9) {  // end code
      pos = at + 4;
      continue;
    }
    size_t length = 0;
    if (id == 0xBA) {
      if (at + 14 > program_.size()) {
        pos = at;
        break;
      }
      // MPEG-2 pack header with its stuffing, or the 12 bytes of an MPEG-1 one.
      length = (program_[at + 4] >> 6) == 1 ? 14u + (program_[at + 13] & 7) : 12u;
    } else {
      if (at + 6 > program_.size()) {
        pos = at;
        break;
      }
      length = 6u + (size_t{program_[at + 4]} << 8 | program_[at + 5]);
    }
    if (at + length > program_.size()) {
      pos = at;
      break;
    }
    if (id != 0xBA) {
      ++packets_;
      hr = ProgramPacket(program_.data() + at, length);
    }
    pos = at + length;
    if (FAILED(hr)) break;
  }
  program_.erase(program_.begin(), program_.begin() + static_cast<ptrdiff_t>(std::min(pos, program_.size())));
  return hr;
}

HRESULT DvbSplitter::ProgramPacket(const uint8_t* p, size_t size) {
  const uint8_t id = p[3];
  if (id == 0xBC) {
    ProgramStreamMap(p, size);
    return S_OK;
  }
  const bool video = id >= 0xE0 && id <= 0xEF, mpegAudio = id >= 0xC0 && id <= 0xDF;
  if (!video && !mpegAudio && id != ps::kPrivate1Id) return S_OK;  // system header, padding, private 2
  if (size < 9 || 9u + p[8] > size) return S_OK;
  const std::vector<uint8_t> pes(p, p + size);
  if (video) return videoPid_ || !fixedService_ ? DeliverPes(&videoPes_, pes) : S_OK;
  if (id == ps::kPrivate1Id && 9u + p[8] < size && p[9 + p[8]] == ps::kSubtitleDataId) {
    // A subtitle packet of private stream 1 (its data identifier).
    return ActiveSubtitlePid() ? DeliverPes(&subtitlePes_, pes) : S_OK;
  }
  // Audio of the connected coding only: another waits for the next connection.
  if ((!audioPid_ && fixedService_) || mpegAudio == IsAc3(audioType_)) return S_OK;
  return DeliverPes(&audioPes_, pes);
}

// Stream types of a stream without a set-up service.
void DvbSplitter::ProgramStreamMap(const uint8_t* p, size_t size) {
  if (fixedService_ || size < 16) return;
  const size_t info = size_t{p[8]} << 8 | p[9];
  if (12 + info > size) return;
  const size_t mapLength = size_t{p[10 + info]} << 8 | p[11 + info];
  const size_t end = std::min(size - 4, 12 + info + mapLength);
  for (size_t q = 12 + info; q + 4 <= end; q += 4 + (size_t{p[q + 2]} << 8 | p[q + 3])) {
    const int type = p[q], id = p[q + 1];
    if (id >= 0xE0 && id <= 0xEF && (type == ps::kTypeMpeg2Video || type == ps::kTypeH264 || type == 0x01)) {
      videoType_ = type;
    } else if ((id >= 0xC0 && id <= 0xDF) || (id == ps::kPrivate1Id && type == ps::kTypeAc3)) {
      audioType_ = type;
    }
  }
}

}  // namespace drivers
