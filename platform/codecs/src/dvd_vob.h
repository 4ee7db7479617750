// The title VOB files of a recording: MPEG-2 video and MPEG or AC-3 audio
// elementary streams in 2048-byte program-stream packs, in time order,
// VTS_nn_1.VOB, VTS_nn_2.VOB ... of at most 1 GiB each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "dvd_ifo.h"
#include "dshow/strmif.h"

namespace codecs::dvd {

class VobWriter {
 public:
  enum class Stop { None, Full, Failed };

  // Files go to hostFolder; no more than maxSectors sectors are written.
  VobWriter(std::string hostFolder, int titleSet, int64_t maxSectors);
  ~VobWriter();
  VobWriter(const VobWriter&) = delete;
  VobWriter& operator=(const VobWriter&) = delete;

  void SetAc3(bool ac3) { info_.ac3 = ac3; }
  // Queues one unit of a stream (its time in 100 ns units when timed); false
  // once the writer stopped.
  bool Add(bool video, const uint8_t* data, size_t size, bool timed, REFERENCE_TIME start);
  // A stream ended: the other's units no longer wait for it.
  void End(bool video);
  // Writes what is still queued and closes the files; false when the writer stopped for a failure.
  bool Finish();
  Stop Stopped() const { return stop_; }
  // The title set as written so far (streams, picture, sectors, duration).
  const TitleSet& Info() const { return info_; }
  // Host paths of the files written.
  const std::vector<std::string>& Files() const { return files_; }

 private:
  struct Unit {
    std::vector<uint8_t> bytes;
    REFERENCE_TIME start = 0;
    bool timed = false;
  };
  void Pump(bool all);
  void Emit(bool video, const Unit& u);
  bool WritePack(const std::vector<uint8_t>& pack);
  void NoteVideo(const Unit& u);

  std::string folder_;
  int64_t maxSectors_;
  std::FILE* file_ = nullptr;
  int64_t fileSectors_ = 0;
  std::vector<std::string> files_;
  std::deque<Unit> video_, audio_;
  bool started_ = false;
  bool videoEnded_ = false, audioEnded_ = false;
  int64_t scr90_ = 0;
  bool anyTime_ = false;
  REFERENCE_TIME firstTime_ = 0, lastTime_ = 0;
  Stop stop_ = Stop::None;
  TitleSet info_;
};

}  // namespace codecs::dvd
