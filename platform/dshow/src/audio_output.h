// The sound device of the DirectSound renderer: an SDL2 audio device (the
// dummy driver when no other opens: headless, CI) whose callback takes the
// queued PCM at the stream times the graph's reference clock gives, with the
// renderer's volume and balance, and keeps what it handed on for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "dshow/audio_sink.h"
#include "dshow/strmif.h"

namespace dshow {

class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device for 16-bit PCM of rate and channels (1 or 2), closing a
  // device of another format; false when no driver opens one.
  bool Open(int rate, int channels);
  void Close();
  // Plays at the stream time clock - tStart (no clock: each block as it comes).
  void Run(IReferenceClock* clock, REFERENCE_TIME tStart);
  // Silence and the stream time held; what is queued stays.
  void Pause();
  // Drops what is queued.
  void Flush();
  // Queues frames starting at stream time start (untimed: after the last
  // block), dropping the oldest beyond eight seconds; E_FAIL without a device.
  HRESULT Queue(const int16_t* pcm, size_t frames, REFERENCE_TIME start, bool timed);
  // Hundredths of a decibel: volume -10000..0 (-10000 silent), balance
  // -10000 (left only) .. 10000 (right only).
  void SetGain(long volume, long balance);
  AudioSinkRecord Record();
  void ClearRecord();

 private:
  struct Block {
    int64_t start;  // first frame, in frames of stream time
    std::vector<int16_t> pcm;
    size_t played = 0;  // frames taken
    size_t Frames(int channels) const { return pcm.size() / static_cast<size_t>(channels); }
  };
  static void Callback(void* self, uint8_t* stream, int len);
  void Fill(int16_t* out, size_t frames);
  int64_t StreamFrame() const;  // of the clock now; needs lock_
  void Keep(const int16_t* out, size_t frames);

  std::mutex lock_;
  uint32_t device_ = 0;
  std::string driver_;
  int rate_ = 0, channels_ = 0;
  IReferenceClock* clock_ = nullptr;  // referenced while running
  REFERENCE_TIME tStart_ = 0;
  bool running_ = false;
  std::deque<Block> queue_;
  int64_t nextStart_ = 0;  // frame after the last block queued
  int64_t cursor_ = 0;     // stream frame the device plays next
  bool cursorSet_ = false;
  float gain_[2] = {1.0f, 1.0f};
  AudioSinkRecord record_;
};

}  // namespace dshow
