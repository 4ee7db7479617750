// The sound device of the DirectSound renderer: an SDL2 audio device (the
// dummy driver when no other opens: headless, CI), or on the virtual clock a
// device paced by the process clock, whose turns take the queued PCM at the
// stream times the graph's reference clock gives, with the renderer's volume
// and balance. It reports its progress to the renderer's clock and keeps what
// it handed on for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio_clock.h"
#include "dshow/audio_sink.h"
#include "dshow/strmif.h"

namespace dshow {

class AudioOutput {
 public:
  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device for 16-bit PCM of rate and channels (1 or 2), closing a
  // device of another format; false when no device opens.
  bool Open(int rate, int channels);
  void Close();
  // Plays at the stream time clock - tStart (no clock: each block as it comes);
  // own: the clock is this device's own (Clock()).
  void Run(IReferenceClock* clock, REFERENCE_TIME tStart, bool own);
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
  // The time of the device's clock now (a paced device plays up to now first).
  REFERENCE_TIME ClockTime();
  const std::shared_ptr<AudioClock>& Clock() const { return audioClock_; }
  AudioSinkRecord Record();
  void ClearRecord();
  void SetDevice(const AudioSinkDevice& device);

 private:
  struct Block {
    int64_t start;  // first frame, in frames of stream time
    std::vector<int16_t> pcm;
    size_t played = 0;  // frames taken
    size_t Frames(int channels) const { return pcm.size() / static_cast<size_t>(channels); }
  };
  static void Callback(void* self, uint8_t* stream, int len);
  // A device turn of `frames` that starts `ahead` frames before the clock's now; needs lock_.
  void Turn(int16_t* out, size_t frames, int64_t ahead);
  void Fill(int16_t* out, size_t frames, int64_t now);
  void PlayPaced(REFERENCE_TIME sysNow);  // needs lock_
  void ReportLocked(REFERENCE_TIME sysNow);
  int64_t StreamFrame(REFERENCE_TIME sysNow);  // of the clock now; needs lock_
  void Keep(const int16_t* out, size_t frames);

  std::mutex lock_;
  uint32_t device_ = 0;  // SDL's device id
  bool paced_ = false;   // the paced device is open
  bool lost_ = false;
  AudioSinkDevice settings_;
  std::string driver_;
  int rate_ = 0, channels_ = 0;
  IReferenceClock* clock_ = nullptr;  // referenced while running
  bool ownClock_ = false;
  REFERENCE_TIME tStart_ = 0;
  bool running_ = false;
  std::deque<Block> queue_;
  int64_t nextStart_ = 0;  // frame after the last block queued
  int64_t cursor_ = 0;     // stream frame the device plays next
  bool cursorSet_ = false;
  float gain_[2] = {1.0f, 1.0f};
  // The device's progress: frames taken in this session, and when the count last grew.
  std::shared_ptr<AudioClock> audioClock_;
  uint64_t session_ = 0;
  uint64_t taken_ = 0;
  uint64_t lastTurn_ = 0;  // frames handed at SDL's last turn
  REFERENCE_TIME takenAt_ = 0;
  REFERENCE_TIME period_ = 0;
  REFERENCE_TIME pacedAt_ = 0;  // the paced device played up to here
  double pacedCarry_ = 0;
  std::vector<int16_t> scratch_;
  AudioSinkRecord record_;
};

}  // namespace dshow
