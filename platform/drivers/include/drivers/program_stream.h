// The program stream a receiver's source delivers for one service: the
// service's PES packets taken out of the transport stream, each behind a pack
// header whose clock reference comes from the PCR, with a system header and a
// stream map now and then, so that a reader joining anywhere learns the
// stream types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drivers/dvb_tuned_stream.h"

namespace drivers {

namespace ps {

constexpr uint8_t kVideoId = 0xE0;
constexpr uint8_t kAudioId = 0xC0;     // MPEG audio
constexpr uint8_t kPrivate1Id = 0xBD;  // AC-3 audio, and DVB subtitles (payload begins with 0x20)
constexpr uint8_t kSubtitleDataId = 0x20;
constexpr size_t kMaxPesPayload = 0xFFFF - 3 - 255;  // every PES keeps a 16-bit length

// Stream types of the stream map (those of the PMT).
constexpr uint8_t kTypeMpeg2Video = 0x02, kTypeH264 = 0x1B, kTypeMpegAudio = 0x03, kTypeAc3 = 0x81,
                  kTypePrivate = 0x06;

}  // namespace ps

// The PIDs of the service that go into the program stream (0: none).
struct ProgramTracks {
  int videoPid = 0;
  int videoType = ps::kTypeMpeg2Video;
  int audioPid = 0;
  bool audioAc3 = false;
  int subtitlePid = 0;
  int pcrPid = 0;
};

// The tracks of a service: its video when video is set, the audio track
// audioPid (else its first), its subtitles.
ProgramTracks ServiceTracks(const ParsedService& svc, bool video, int audioPid);

class ProgramStreamMux {
 public:
  explicit ProgramStreamMux(const ProgramTracks& tracks);
  // Another audio track of the service; the packet being collected is dropped.
  void SetAudio(int pid, bool ac3);
  const ProgramTracks& Tracks() const { return tracks_; }
  // Takes whole 188-byte packets; appends the program-stream bytes of every
  // PES packet they complete. Scrambled packets are dropped.
  void Push(const uint8_t* ts, size_t size, std::string* out);

 private:
  struct Collect {
    int pid = 0;
    uint8_t streamId = 0;
    std::vector<uint8_t> pes;
    bool open = false;
  };
  void Emit(Collect* c, std::string* out);
  void Pack(std::string* out);

  ProgramTracks tracks_;
  Collect video_, audio_, subtitle_;
  int64_t scr27_ = 0;  // from the last PCR
  int64_t lastHeaderScr_ = -1;
};

// The program stream of the tracks that the first tsBytes of a live loop of
// the stream complete: what "Stream 1" has delivered once the tuner gave that much.
std::string ProgramStreamOfLoop(std::shared_ptr<const TunedStream> stream, const ProgramTracks& tracks,
                                uint64_t tsBytes);

}  // namespace drivers
