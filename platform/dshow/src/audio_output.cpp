#include "audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>

namespace dshow {

namespace {

constexpr int64_t kUnits = 10000000;             // REFERENCE_TIME per second
constexpr int64_t kToleranceMs = 40;             // of the device's place against the clock
constexpr int64_t kMaxQueuedSeconds = 8;         // of sound queued at most
constexpr size_t kRecordSeconds = 2;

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

uint32_t OpenDevice(const SDL_AudioSpec& want, void* self, std::string* driver) {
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

float Amplitude(long hundredthsDb) {
  return hundredthsDb <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

}  // namespace

AudioOutput::~AudioOutput() {
  Close();
  if (clock_) clock_->Release();
}

bool AudioOutput::Open(int rate, int channels) {
  if (rate <= 0 || channels < 1 || channels > 2) return false;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (device_ && rate == rate_ && channels == channels_) return true;
  }
  Close();
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = 1024;
  want.callback = &AudioOutput::Callback;
  {
    std::lock_guard<std::mutex> g(lock_);
    rate_ = rate;
    channels_ = channels;
    record_ = AudioSinkRecord{};
    record_.rate = rate;
    record_.channels = channels;
  }
  std::string driver;
  uint32_t id = 0;
  OnSdlThread([&] { id = OpenDevice(want, this, &driver); });
  if (!id) return false;
  {
    std::lock_guard<std::mutex> g(lock_);
    device_ = id;
    driver_ = driver;
    record_.open = true;
    record_.driver = driver;
  }
  return true;
}

void AudioOutput::Close() {
  uint32_t id = 0;
  {
    std::lock_guard<std::mutex> g(lock_);
    id = device_;
    device_ = 0;
    record_.open = false;
    queue_.clear();
  }
  // Outside the lock: closing waits for a callback that takes it.
  if (id) OnSdlThread([id] { CloseDevice(id); });
}

void AudioOutput::Run(IReferenceClock* clock, REFERENCE_TIME tStart) {
  std::lock_guard<std::mutex> g(lock_);
  if (clock) clock->AddRef();
  if (clock_) clock_->Release();
  clock_ = clock;
  tStart_ = tStart;
  running_ = true;
  cursorSet_ = false;
}

void AudioOutput::Pause() {
  {
    std::lock_guard<std::mutex> g(lock_);
    running_ = false;
  }
}

void AudioOutput::Flush() {
  {
    std::lock_guard<std::mutex> g(lock_);
    queue_.clear();
    nextStart_ = 0;
    cursorSet_ = false;
  }
}

int64_t AudioOutput::StreamFrame() const {
  REFERENCE_TIME now = 0;
  clock_->GetTime(&now);
  return (now - tStart_) * rate_ / kUnits;
}

HRESULT AudioOutput::Queue(const int16_t* pcm, size_t frames, REFERENCE_TIME start, bool timed) {
  std::lock_guard<std::mutex> l(lock_);
  if (!device_) return E_FAIL;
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
  return S_OK;
}

void AudioOutput::SetGain(long volume, long balance) {
  const float v = Amplitude(volume);
  std::lock_guard<std::mutex> g(lock_);
  gain_[0] = v * (balance > 0 ? Amplitude(-balance) : 1.0f);
  gain_[1] = v * (balance < 0 ? Amplitude(balance) : 1.0f);
}

AudioSinkRecord AudioOutput::Record() {
  std::lock_guard<std::mutex> g(lock_);
  return record_;
}

void AudioOutput::ClearRecord() {
  std::lock_guard<std::mutex> g(lock_);
  record_.recent.clear();
  record_.framesOut = record_.framesPlayed = record_.framesDropped = 0;
}

void AudioOutput::Callback(void* self, uint8_t* stream, int len) {
  auto* out = static_cast<AudioOutput*>(self);
  std::lock_guard<std::mutex> g(out->lock_);
  const size_t frames = static_cast<size_t>(len) / sizeof(int16_t) / static_cast<size_t>(std::max(out->channels_, 1));
  std::memset(stream, 0, static_cast<size_t>(len));
  out->Fill(reinterpret_cast<int16_t*>(stream), frames);
  out->Keep(reinterpret_cast<int16_t*>(stream), frames);
}

// Needs lock_. Each device frame takes the sample frame of its stream time:
// late frames are left out, early ones wait behind silence.
void AudioOutput::Fill(int16_t* out, size_t frames) {
  record_.framesOut += frames;
  if (!running_ || channels_ < 1) return;
  const int ch = channels_;
  if (clock_) {
    const int64_t now = StreamFrame();
    const int64_t tolerance = kToleranceMs * rate_ / 1000;
    if (!cursorSet_ || cursor_ < now - tolerance) cursor_ = now;  // behind the clock: skip what is late
    cursorSet_ = true;
    if (cursor_ > now + tolerance) return;  // ahead: hold until the clock comes
  } else if (!queue_.empty()) {
    cursor_ = queue_.front().start + static_cast<int64_t>(queue_.front().played);  // untimed: as it comes
  }
  for (size_t i = 0; i < frames; ++i) {
    const int64_t f = cursor_ + static_cast<int64_t>(i);
    while (!queue_.empty() && queue_.front().start + static_cast<int64_t>(queue_.front().Frames(ch)) <= f) {
      record_.framesDropped += queue_.front().Frames(ch) - queue_.front().played;
      queue_.pop_front();
    }
    if (queue_.empty()) break;
    Block& b = queue_.front();
    if (b.start > f) continue;
    const size_t at = static_cast<size_t>(f - b.start);
    if (at > b.played) record_.framesDropped += at - b.played;
    for (int c = 0; c < ch; ++c) {
      const float v = static_cast<float>(b.pcm[at * static_cast<size_t>(ch) + static_cast<size_t>(c)]) * gain_[ch == 2 ? c : 0];
      out[i * static_cast<size_t>(ch) + static_cast<size_t>(c)] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    b.played = at + 1;
    ++record_.framesPlayed;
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
