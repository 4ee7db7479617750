#include "audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>

#include "win32/clock.h"

namespace dshow {

namespace {

constexpr int64_t kUnits = 10000000;             // REFERENCE_TIME per second
constexpr int64_t kToleranceMs = 40;             // of the device's place against the clock
constexpr int64_t kMaxQueuedSeconds = 8;         // of sound queued at most
constexpr size_t kRecordSeconds = 2;
constexpr int kTurnFrames = 1024;                // of one device turn

// SDL keeps an error buffer per calling thread that it frees only for its own
// threads, so opening and closing run on a short thread of SDL's.
void OnSdlThread(const std::function<void()>& task) {
  SDL_Thread* t = SDL_CreateThread(
      [](void* p) {
        (*static_cast<const std::function<void()>*>(p))();
        return 0;
      },
      "sarn-audio", const_cast<std::function<void()>*>(&task));
  if (!t) return task();
  SDL_WaitThread(t, nullptr);
}

// SDL's audio subsystem, up while a device is open.
std::mutex g_sdlLock;
bool g_sdlUp = false;
int g_devices = 0;

void QuitIfUnused() {
  if (g_devices > 0 || !g_sdlUp) return;
  SDL_AudioQuit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_sdlUp = false;
}

uint32_t OpenDevice(const SDL_AudioSpec& want, void* self, std::string* driver, int* turn) {
  std::lock_guard<std::mutex> g(g_sdlLock);
  if (!g_sdlUp) {
    g_sdlUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!g_sdlUp) g_sdlUp = SDL_AudioInit("dummy") == 0;
    if (!g_sdlUp) return 0;
  }
  SDL_AudioSpec format = want, have{};
  format.userdata = self;
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &format, &have, 0);
  if (!id && std::strcmp(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "", "dummy") != 0) {
    // No sound device here: the dummy driver takes the sound at the device's pace.
    if (SDL_AudioInit("dummy") == 0) id = SDL_OpenAudioDevice(nullptr, 0, &format, &have, 0);
  }
  if (id) {
    *driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    *turn = have.samples;
    ++g_devices;
    SDL_PauseAudioDevice(id, 0);
  }
  QuitIfUnused();
  return id;
}

void CloseDevice(uint32_t id) {
  SDL_CloseAudioDevice(id);  // waits for a callback under way
  std::lock_guard<std::mutex> g(g_sdlLock);
  --g_devices;
  QuitIfUnused();
}

REFERENCE_TIME SysNow() { return win32::ClockNs() / 100; }

float Amplitude(long hundredthsDb) {
  return hundredthsDb <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

}  // namespace

AudioOutput::AudioOutput() : audioClock_(std::make_shared<AudioClock>(SysNow())) {}

AudioOutput::~AudioOutput() {
  Close();
  if (clock_) clock_->Release();
}

bool AudioOutput::Open(int rate, int channels) {
  if (rate <= 0 || channels < 1 || channels > 2) return false;
  {
    std::lock_guard<std::mutex> g(lock_);
    if ((device_ || paced_) && !lost_ && rate == rate_ && channels == channels_) return true;
  }
  Close();
  AudioSinkDevice settings;
  {
    std::lock_guard<std::mutex> g(lock_);
    rate_ = rate;
    channels_ = channels;
    record_ = AudioSinkRecord{};
    record_.rate = rate;
    record_.channels = channels;
    lost_ = false;
    ++session_;
    taken_ = lastTurn_ = 0;
    takenAt_ = pacedAt_ = SysNow();
    pacedCarry_ = 0;
    period_ = 0;
    settings = settings_;
    if (settings.failOpen) return false;
    // SDL's devices keep real time: on the virtual clock the device keeps the process clock's.
    if (settings.paced || win32::IsVirtualClock()) {
      paced_ = true;
      driver_ = "clock";
      record_.open = true;
      record_.driver = driver_;
      ReportLocked(takenAt_);
      return true;
    }
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = kTurnFrames;
  want.callback = &AudioOutput::Callback;
  std::string driver;
  uint32_t id = 0;
  int turn = kTurnFrames;
  OnSdlThread([&] { id = OpenDevice(want, this, &driver, &turn); });
  if (!id) return false;
  {
    std::lock_guard<std::mutex> g(lock_);
    device_ = id;
    driver_ = driver;
    period_ = static_cast<REFERENCE_TIME>(turn) * kUnits / rate;
    record_.open = true;
    record_.driver = driver;
    ReportLocked(SysNow());
  }
  return true;
}

void AudioOutput::Close() {
  uint32_t id = 0;
  {
    std::lock_guard<std::mutex> g(lock_);
    id = device_;
    device_ = 0;
    paced_ = false;
    record_.open = false;
    queue_.clear();
    ReportLocked(SysNow());
  }
  // Outside the lock: closing waits for a callback that takes it.
  if (id) OnSdlThread([id] { CloseDevice(id); });
}

void AudioOutput::Run(IReferenceClock* clock, REFERENCE_TIME tStart, bool own) {
  std::lock_guard<std::mutex> g(lock_);
  const REFERENCE_TIME now = SysNow();
  PlayPaced(now);
  if (clock) clock->AddRef();
  if (clock_) clock_->Release();
  clock_ = clock;
  ownClock_ = clock && own;
  tStart_ = tStart;
  running_ = true;
  cursorSet_ = false;
  ReportLocked(now);
}

void AudioOutput::Pause() {
  std::lock_guard<std::mutex> g(lock_);
  const REFERENCE_TIME now = SysNow();
  PlayPaced(now);
  running_ = false;
  ReportLocked(now);
}

void AudioOutput::Flush() {
  std::lock_guard<std::mutex> g(lock_);
  queue_.clear();
  nextStart_ = 0;
  cursorSet_ = false;
  ReportLocked(SysNow());
}

// Needs lock_. Sound flows while the device runs, takes frames and has sound
// queued; otherwise the clock keeps the process clock's rate.
void AudioOutput::ReportLocked(REFERENCE_TIME sysNow) {
  DeviceProgress p;
  p.flowing = running_ && (device_ || paced_) && !lost_ && !queue_.empty();
  p.session = session_;
  p.frames = taken_;
  p.rate = rate_;
  p.at = takenAt_;
  p.period = period_;
  audioClock_->Report(p, sysNow);
}

int64_t AudioOutput::StreamFrame(REFERENCE_TIME sysNow) {
  REFERENCE_TIME now = 0;
  if (ownClock_)
    now = audioClock_->Time(sysNow);
  else
    clock_->GetTime(&now);
  return (now - tStart_) * rate_ / kUnits;
}

REFERENCE_TIME AudioOutput::ClockTime() {
  std::lock_guard<std::mutex> g(lock_);
  const REFERENCE_TIME now = SysNow();
  PlayPaced(now);
  return audioClock_->Time(now);
}

// Needs lock_. The paced device took `pace` frames for each frame of the
// process clock since it last played; they are played now, in turns, each
// at the stream time it was due.
void AudioOutput::PlayPaced(REFERENCE_TIME sysNow) {
  if (!paced_ || sysNow <= pacedAt_) return;
  const double due = lost_ ? 0.0
                           : static_cast<double>(sysNow - pacedAt_) * rate_ * std::max(settings_.pace, 0.0) / kUnits +
                                 pacedCarry_;
  pacedAt_ = sysNow;
  const auto frames = static_cast<uint64_t>(due);
  pacedCarry_ = due - static_cast<double>(frames);
  if (!frames) return;
  taken_ += frames;
  takenAt_ = sysNow;
  ReportLocked(sysNow);
  // Beyond what is queued and kept, a long turn is silence alone.
  const uint64_t most = (kMaxQueuedSeconds + kRecordSeconds) * static_cast<uint64_t>(rate_);
  uint64_t done = frames > most ? frames - most : 0;
  record_.framesOut += done;
  if (done) cursorSet_ = false;
  const size_t ch = static_cast<size_t>(channels_);
  scratch_.resize(kTurnFrames * ch);
  while (done < frames) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kTurnFrames, frames - done));
    std::fill(scratch_.begin(), scratch_.begin() + static_cast<ptrdiff_t>(n * ch), int16_t{0});
    Turn(scratch_.data(), n, static_cast<int64_t>(frames - done));
    done += n;
  }
}

HRESULT AudioOutput::Queue(const int16_t* pcm, size_t frames, REFERENCE_TIME start, bool timed) {
  std::lock_guard<std::mutex> l(lock_);
  const REFERENCE_TIME now = SysNow();
  PlayPaced(now);  // what was due before this block came
  if (!device_ && !paced_) return E_FAIL;
  if (lost_) {
    record_.framesDropped += frames;  // a device that is gone takes nothing
    return S_OK;
  }
  // Never a wait here: a stream faster than the clock (a file, trick play) loses
  // its oldest sound beyond a few seconds instead of holding the streaming thread.
  size_t queued = 0;
  for (const Block& q : queue_) queued += q.Frames(channels_) - q.played;
  while (!queue_.empty() && queued + frames > static_cast<size_t>(kMaxQueuedSeconds * rate_)) {
    const size_t left = queue_.front().Frames(channels_) - queue_.front().played;
    record_.framesDropped += left;
    queued -= left;
    queue_.pop_front();
  }
  Block b;
  b.start = timed ? start * rate_ / kUnits : nextStart_;
  b.pcm.assign(pcm, pcm + frames * static_cast<size_t>(channels_));
  nextStart_ = b.start + static_cast<int64_t>(frames);
  queue_.push_back(std::move(b));
  ReportLocked(now);
  return S_OK;
}

void AudioOutput::SetGain(long volume, long balance) {
  const float v = Amplitude(volume);
  std::lock_guard<std::mutex> g(lock_);
  gain_[0] = v * (balance > 0 ? Amplitude(-balance) : 1.0f);
  gain_[1] = v * (balance < 0 ? Amplitude(balance) : 1.0f);
}

void AudioOutput::SetDevice(const AudioSinkDevice& device) {
  std::lock_guard<std::mutex> g(lock_);
  const REFERENCE_TIME now = SysNow();
  PlayPaced(now);  // at the old pace up to now
  settings_ = device;
  if (device.lost && (device_ || paced_)) {
    lost_ = record_.lost = true;
    queue_.clear();
  }
  ReportLocked(now);
}

AudioSinkRecord AudioOutput::Record() {
  std::lock_guard<std::mutex> g(lock_);
  PlayPaced(SysNow());
  record_.clockFollowsDevice = audioClock_->FollowsDevice();
  return record_;
}

void AudioOutput::ClearRecord() {
  std::lock_guard<std::mutex> g(lock_);
  record_.recent.clear();
  record_.framesOut = record_.framesPlayed = record_.framesDropped = 0;
  record_.playedTo = -1;
}

// SDL's turn: the frames of the last turn have played by now; these play next.
void AudioOutput::Callback(void* self, uint8_t* stream, int len) {
  auto* out = static_cast<AudioOutput*>(self);
  std::lock_guard<std::mutex> g(out->lock_);
  std::memset(stream, 0, static_cast<size_t>(len));
  if (out->lost_) return;
  const REFERENCE_TIME now = SysNow();
  if (out->lastTurn_) {
    out->taken_ += out->lastTurn_;
    out->takenAt_ = now;
  }
  const size_t frames = static_cast<size_t>(len) / sizeof(int16_t) / static_cast<size_t>(std::max(out->channels_, 1));
  out->lastTurn_ = frames;
  out->ReportLocked(now);
  out->Turn(reinterpret_cast<int16_t*>(stream), frames, 0);
}

// Needs lock_.
void AudioOutput::Turn(int16_t* out, size_t frames, int64_t ahead) {
  const int64_t now = running_ && clock_ && channels_ > 0 ? StreamFrame(SysNow()) - ahead : 0;
  Fill(out, frames, now);
  Keep(out, frames);
}

// Needs lock_. Each device frame takes the sample frame of its stream time
// (now: the stream frame of the turn's first one): late frames are left out,
// early ones wait behind silence.
void AudioOutput::Fill(int16_t* out, size_t frames, int64_t now) {
  record_.framesOut += frames;
  if (!running_ || channels_ < 1) return;
  const int ch = channels_;
  if (clock_) {
    const int64_t tolerance = kToleranceMs * rate_ / 1000;
    if (!cursorSet_ || cursor_ < now - tolerance) cursor_ = now;  // behind the clock: skip what is late
    cursorSet_ = true;
    if (cursor_ > now + tolerance) return;  // ahead: hold until the clock comes
  } else if (!queue_.empty()) {
    cursor_ = queue_.front().start + static_cast<int64_t>(queue_.front().played);  // untimed: as it comes
  }
  // A run of frames at a time: silence up to a block's start, then what the block holds.
  const size_t chs = static_cast<size_t>(ch);
  for (size_t i = 0; i < frames;) {
    const int64_t f = cursor_ + static_cast<int64_t>(i);
    while (!queue_.empty() && queue_.front().start + static_cast<int64_t>(queue_.front().Frames(ch)) <= f) {
      record_.framesDropped += queue_.front().Frames(ch) - queue_.front().played;
      queue_.pop_front();
    }
    if (queue_.empty()) break;
    Block& b = queue_.front();
    if (b.start > f) {
      i += static_cast<size_t>(std::min<int64_t>(b.start - f, static_cast<int64_t>(frames - i)));
      continue;
    }
    const size_t at = static_cast<size_t>(f - b.start);
    if (at > b.played) record_.framesDropped += at - b.played;
    const size_t n = std::min(frames - i, b.Frames(ch) - at);
    const int16_t* from = b.pcm.data() + at * chs;
    int16_t* to = out + i * chs;
    for (size_t k = 0; k < n * chs; ++k) {
      const float v = static_cast<float>(from[k]) * gain_[ch == 2 ? k % 2 : 0];
      to[k] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    b.played = at + n;
    record_.framesPlayed += n;
    record_.playedTo = (f + static_cast<int64_t>(n)) * kUnits / rate_;
    i += n;
  }
  cursor_ += static_cast<int64_t>(frames);
}

void AudioOutput::Keep(const int16_t* out, size_t frames) {
  auto& r = record_.recent;
  const size_t ch = static_cast<size_t>(std::max(channels_, 1));
  r.insert(r.end(), out, out + frames * ch);
  const size_t keep = kRecordSeconds * static_cast<size_t>(std::max(rate_, 1)) * ch;
  if (r.size() > keep * 2) r.erase(r.begin(), r.end() - static_cast<ptrdiff_t>(keep));
}

}  // namespace dshow
