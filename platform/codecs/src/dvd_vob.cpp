/*
 * Interleaves queued video and audio units by time and cuts them into 2048-byte packs spread over
 * numbered VOB files. Add and End feed Pump, which picks the next unit; Emit packetises it and
 * WritePack stores each pack. Finish must be called to drain the queues, since destruction only
 * closes the file. Once stop_ leaves None it stays set, and nothing more is written. Along the way
 * info_ collects what the title set's IFO needs.
 */
#include "dvd_vob.h"

#include <algorithm>
#include <cstring>

#include "mux_pack.h"

namespace codecs::dvd {

namespace {

constexpr int64_t kDelay90 = 45000;            // presentation 0.5 s after the clock reference
constexpr int64_t kFileSectors = 524287;       // a VOB file stays below 1 GiB
constexpr size_t kMaxQueued = 500;             // a stalled stream stops holding the other back
constexpr uint8_t kPrivateStream1 = 0xBD;      // AC-3 goes here, substream 0x80
constexpr uint8_t kPadding = 0xBE;
constexpr size_t kMaxGroups = 32767;            // what the title IFO keeps room for

void Put(std::vector<uint8_t>* out, std::initializer_list<uint8_t> bytes) { out->insert(out->end(), bytes); }

}  // namespace

VobWriter::VobWriter(std::string hostFolder, int titleSet, int64_t maxSectors)
    : folder_(std::move(hostFolder)), maxSectors_(maxSectors) {
  info_.number = titleSet;
}

VobWriter::~VobWriter() {
  if (file_) std::fclose(file_);
}

bool VobWriter::Add(bool video, const uint8_t* data, size_t size, bool timed, REFERENCE_TIME start) {
  if (stop_ != Stop::None) return false;
  // An empty unit is accepted without marking its stream as present, so it does not make the other
  // stream wait.
  if (!size) return true;
  Unit u;
  u.bytes.assign(data, data + size);
  u.timed = timed;
  u.start = start;
  (video ? video_ : audio_).push_back(std::move(u));
  (video ? info_.video : info_.audio) = true;
  Pump(false);
  return stop_ == Stop::None;
}

void VobWriter::End(bool video) {
  (video ? videoEnded_ : audioEnded_) = true;
  Pump(false);
}

bool VobWriter::Finish() {
  Pump(true);
  // Closing flushes buffered data, so its failure counts as a write failure. A full disc still
  // returns true, because what was written is usable.
  if (file_ && std::fclose(file_) != 0 && stop_ == Stop::None) stop_ = Stop::Failed;
  file_ = nullptr;
  // lastTime_ is where the last unit starts, so one picture length is added: at 25 per second,
  // starts from 0 to 99,600,000 give 9960 + 40 = 10000 ms.
  if (anyTime_) info_.durationMs = (lastTime_ - firstTime_) / 10000 + (info_.ntsc ? 33 : 40);
  return stop_ != Stop::Failed;
}

// Units leave in time order once the other stream has one too (or is not
// there), so the file does not depend on which input thread came first.
void VobWriter::Pump(bool all) {
  while (stop_ == Stop::None) {
    const bool v = !video_.empty(), a = !audio_.empty();
    bool takeVideo;
    if (v && a) {
      // Equal times favour video. An untimed unit yields to a timed one of the other stream, and
      // if both are untimed video goes first.
      takeVideo = !audio_.front().timed || (video_.front().timed && video_.front().start <= audio_.front().start);
    } else if (v && (all || !info_.audio || audioEnded_ || video_.size() > kMaxQueued)) {
      takeVideo = true;
    } else if (a && (all || !info_.video || videoEnded_ || audio_.size() > kMaxQueued)) {
      takeVideo = false;
    } else {
      return;
    }
    auto& q = takeVideo ? video_ : audio_;
    Unit u = std::move(q.front());
    q.pop_front();
    Emit(takeVideo, u);
  }
  // Reached only after a stop: the remaining units can no longer be written.
  video_.clear();
  audio_.clear();
}

// The picture size, rate and shape from a sequence header; a group of
// pictures begins where one starts.
void VobWriter::NoteVideo(const Unit& u) {
  const auto& b = u.bytes;
  for (size_t i = 0; i + 8 <= b.size(); ++i) {
    if (b[i] || b[i + 1] || b[i + 2] != 1 || b[i + 3] != 0xB3) continue;
    // Twelve bits each: bytes 2D 02 40 give 0x2D0 = 720 wide and 0x240 = 576 high.
    info_.width = b[i + 4] << 4 | b[i + 5] >> 4;
    info_.height = (b[i + 5] & 0x0F) << 8 | b[i + 6];
    info_.wide = (b[i + 7] >> 4) == 3;
    const int rate = b[i + 7] & 0x0F;
    info_.ntsc = rate == 4 || rate == 5;
    // Emit calls this before writing, and each unit starts a new pack, so vobSectors is the very
    // sector where this group will begin.
    if (info_.vobuSectors.size() < kMaxGroups) info_.vobuSectors.push_back(info_.vobSectors);
    return;
  }
}

void VobWriter::Emit(bool video, const Unit& u) {
  if (video) NoteVideo(u);
  if (u.timed) {
    if (!anyTime_ || u.start < firstTime_) firstTime_ = u.start;
    if (!anyTime_ || u.start > lastTime_) lastTime_ = u.start;
    anyTime_ = true;
  }
  // From 100 ns units to a 90 kHz clock: 400000 (40 ms) becomes 3600, plus the delay 48600. -1
  // marks an untimed unit.
  const int64_t pts90 = u.timed ? u.start * 9 / 1000 + kDelay90 : -1;
  // The clock reference must not run backwards, even when a unit's start lies before an earlier
  // one.
  if (u.timed) scr90_ = std::max(scr90_, pts90 - kDelay90);
  const bool ac3 = !video && info_.ac3;
  const uint8_t id = video ? ps::kVideoStream : ac3 ? kPrivateStream1 : ps::kAudioStream;
  const size_t size = u.bytes.size();
  for (size_t at = 0; at < size && stop_ == Stop::None;) {
    std::vector<uint8_t> pack;
    pack.reserve(kSector);
    ps::PackHeader(&pack, scr90_);
    if (!started_) {
      ps::SystemHeader(&pack, true, true);
      started_ = true;
    }
    const bool timed = at == 0 && pts90 >= 0;
    // Six bytes of start code and length, three of flags, then five for a timestamp and four for
    // the AC-3 substream header.
    const size_t header = 9 + (timed ? 5 : 0) + (ac3 ? 4 : 0);
    const size_t room = kSector - pack.size() - header;
    const size_t n = std::min(room, size - at);
    size_t left = room - n, stuffing = 0;
    // Stuffing and padding together keep each pack at exactly kSector bytes, which the sector
    // counts rely on.
    if (left > 0 && left < 6) {  // too small for a padding packet: stuffing bytes in the header
      stuffing = left;
      left = 0;
    }
    // Counts what follows the length field: a timed AC-3 packet with 1000 data bytes and no
    // stuffing has 18 - 6 + 1000 = 1012.
    const size_t length = header - 6 + stuffing + n;
    Put(&pack, {0x00, 0x00, 0x01, id, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    Put(&pack, {0x81, static_cast<uint8_t>(timed ? 0x80 : 0x00), static_cast<uint8_t>((timed ? 5 : 0) + stuffing)});
    if (timed) {
      const uint64_t p = static_cast<uint64_t>(pts90) & 0x1FFFFFFFFULL;
      // The 33 bits are split 3, 15 and 15, each part closed by a marker bit; 45000 becomes 21 00
      // 03 5F 91.
      Put(&pack, {static_cast<uint8_t>(0x21 | ((p >> 29) & 0x0E)), static_cast<uint8_t>(p >> 22),
                  static_cast<uint8_t>(((p >> 14) & 0xFE) | 0x01), static_cast<uint8_t>(p >> 7),
                  static_cast<uint8_t>(((p << 1) & 0xFE) | 0x01)});
    }
    pack.insert(pack.end(), stuffing, 0xFF);
    if (ac3) {
      // Substream 0x80: the frames that begin here and where the first one starts (1-based).
      const uint8_t* d = u.bytes.data() + at;
      int frames = 0;
      size_t first = 0;
      for (size_t i = 0; i + 1 < n; ++i)
        if (d[i] == 0x0B && d[i + 1] == 0x77 && frames++ == 0) first = i + 1;
      Put(&pack, {0x80, static_cast<uint8_t>(frames), static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first)});
    }
    pack.insert(pack.end(), u.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                u.bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    if (left) {
      const size_t pad = left - 6;
      Put(&pack, {0x00, 0x00, 0x01, kPadding, static_cast<uint8_t>(pad >> 8), static_cast<uint8_t>(pad)});
      pack.insert(pack.end(), pad, 0xFF);
    }
    if (!WritePack(pack)) return;
    at += n;
  }
}

bool VobWriter::WritePack(const std::vector<uint8_t>& pack) {
  if (info_.vobSectors >= maxSectors_) {
    stop_ = Stop::Full;
    return false;
  }
  if (!file_ || fileSectors_ >= kFileSectors) {
    if (file_ && std::fclose(file_) != 0) {
      // The stream is gone even when fclose fails; clearing the pointer keeps the destructor from
      // closing it twice.
      file_ = nullptr;
      stop_ = Stop::Failed;
      return false;
    }
    char name[32];
    // The new file is not yet in files_, hence the + 1: the second file of set 1 is VTS_01_2.VOB.
    std::snprintf(name, sizeof name, "/VTS_%02d_%zu.VOB", info_.number, files_.size() + 1);
    files_.push_back(folder_ + name);
    file_ = std::fopen(files_.back().c_str(), "wb");
    fileSectors_ = 0;
    if (!file_) {
      stop_ = Stop::Failed;
      return false;
    }
  }
  if (std::fwrite(pack.data(), 1, pack.size(), file_) != pack.size()) {
    stop_ = Stop::Failed;
    return false;
  }
  ++fileSectors_;
  ++info_.vobSectors;
  return true;
}

}  // namespace codecs::dvd
