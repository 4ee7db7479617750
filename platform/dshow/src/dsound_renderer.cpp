// The DirectSound renderer: 16-bit PCM into the sound device (audio_output),
// each sample at its time against the graph's reference clock, with the
// volume and balance of IBasicAudio. It offers a reference clock of its own,
// kept by the sound the device has played.
#include "dshow/audio_sink.h"

#include <atomic>
#include <mutex>

#include "audio_output.h"
#include "dshow/amvideo.h"
#include "dshow/control.h"
#include "refclock.h"
#include "renderers.h"
#include "sink.h"
#include "win32/clock.h"

namespace dshow {

namespace {

// The renderer's clock, an object of its own so that the filters holding it
// do not hold the renderer; once the renderer is gone it keeps the process
// clock's rate from where it was.
class CAudioRefClock final : public CBaseRefClock {
 public:
  // The shared AudioClock is fetched up front, because out_ may no longer be usable once the
  // renderer has gone.
  explicit CAudioRefClock(AudioOutput* out) : CBaseRefClock("Audio clock", nullptr), out_(out), clock_(out->Clock()) {}
  // Advises have to end here: once the base destructor runs, this Now() and the members it reads
  // no longer exist.
  ~CAudioRefClock() override { EndAdvises(); }
  void Detach() {
    // Now() holds the same mutex for its whole use of out_, so when Detach returns no thread is
    // still inside the output through this clock.
    std::lock_guard<std::mutex> g(m_);
    out_ = nullptr;
  }

 protected:
  REFERENCE_TIME Now() override {
    {
      std::lock_guard<std::mutex> g(m_);
      if (out_) return out_->ClockTime();
    }
    // ClockNs counts nanoseconds and REFERENCE_TIME counts units of 100 ns, so 1,000,000 ns become
    // 10,000 units, or one millisecond.
    return clock_->Time(win32::ClockNs() / 100);
  }

 private:
  std::mutex m_;  // taken before the output's lock, never after it
  AudioOutput* out_;
  std::shared_ptr<AudioClock> clock_;
};

class CDSoundInputPin final : public CSinkInputPin {
 public:
  CDSoundInputPin(CSinkFilter* f, HRESULT* phr, AudioOutput* out)
      : CSinkInputPin(f, phr, L"Audio Input pin (rendered)"), m_out(out) {}
  STDMETHODIMP BeginFlush() override {
    // The pin enters its flush before the queue is emptied. The other way round, a sample arriving
    // between the two steps could be queued after the flush.
    HRESULT hr = CSinkInputPin::BeginFlush();
    m_out->Flush();
    return hr;
  }

 private:
  AudioOutput* m_out;
};

class CDSoundRenderer final : public CSinkFilter, public IBasicAudio {
 public:
  explicit CDSoundRenderer(LPUNKNOWN outer) : CSinkFilter("DirectSound Renderer", outer, CLSID_DSoundRender, true) {
    HRESULT hr = S_OK;
    AddInput(std::make_unique<CDSoundInputPin>(this, &hr, &m_out));
    m_clock = new CAudioRefClock(&m_out);
    // The renderer's own reference to the clock. Other filters add theirs, and those can outlast
    // the renderer.
    m_clock->NonDelegatingAddRef();
  }
  ~CDSoundRenderer() override {
    // Detach must come before the release and before m_out goes away, because a clock that others
    // still hold would otherwise go on reading the output.
    m_clock->Detach();
    m_clock->NonDelegatingRelease();
    m_out.Close();
  }
  DECLARE_IUNKNOWN
  SARN_NO_DISPATCH
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IBasicAudio) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
    // The interface comes from the separate clock object, so references taken through it count on
    // the clock and not on the renderer.
    if (riid == IID_IReferenceClock) return m_clock->NonDelegatingQueryInterface(riid, ppv);
    return CSinkFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT AcceptsType(const CMediaType* mt) override {
    if (!IsPcmAudio(mt)) return S_FALSE;
    // PCM without a complete WAVEFORMATEX is accepted as it stands; OnConnected then assumes 48000
    // Hz stereo for it.
    if (*mt->FormatType() != FORMAT_WaveFormatEx || mt->FormatLength() < sizeof(WAVEFORMATEX)) return S_OK;
    const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt->Format());
    // Both ends of the rate range are allowed. 16-bit stereo at 44100 Hz passes, while 24-bit
    // audio or six channels give S_FALSE.
    return wf->wBitsPerSample == 16 && (wf->nChannels == 1 || wf->nChannels == 2) && wf->nSamplesPerSec >= 8000 &&
                   wf->nSamplesPerSec <= 192000
               ? S_OK
               : S_FALSE;
  }
  HRESULT OnConnected(CSinkInputPin* pin) override {
    const CMediaType& mt = pin->CurrentMediaType();
    CAutoLock l(&m_csFilter);
    // Reset to the defaults first, so that a type without a format block does not inherit the rate
    // and channels of an earlier connection.
    m_rate = 48000;
    m_channels = 2;
    if (*mt.FormatType() == FORMAT_WaveFormatEx && mt.FormatLength() >= sizeof(WAVEFORMATEX)) {
      const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt.Format());
      m_rate = static_cast<int>(wf->nSamplesPerSec);
      m_channels = wf->nChannels;
    }
    return S_OK;
  }

  // The device opens with the stream and closes when it stops.
  STDMETHODIMP Pause() override {
    CAutoLock l(&m_csFilter);
    // Read before the base call changes m_State. It is false when a running graph pauses, so the
    // device then stays open.
    const bool starting = m_State == State_Stopped;
    HRESULT hr = CSinkFilter::Pause();
    if (FAILED(hr)) return hr;
    // With no connection there is no format to play, and the device stays closed although the
    // filter still changes state.
    if (starting && m_inputs[0]->IsConnected()) m_out.Open(m_rate, m_channels);
    m_out.Pause();
    return hr;
  }
  STDMETHODIMP Run(REFERENCE_TIME start) override {
    CAutoLock l(&m_csFilter);
    HRESULT hr = CSinkFilter::Run(start);
    // The last argument tells the output whether the graph runs on this renderer's own clock. The
    // cast makes both sides the same interface pointer, so the comparison is valid.
    if (SUCCEEDED(hr)) m_out.Run(m_pClock, start, m_pClock == static_cast<IReferenceClock*>(m_clock));
    return hr;
  }
  STDMETHODIMP Stop() override {
    CAutoLock l(&m_csFilter);
    m_out.Close();
    return CSinkFilter::Stop();
  }
  HRESULT OnSample(CSinkInputPin*, IMediaSample* sample) override {
    BYTE* p = nullptr;
    // A sample without readable data is skipped with S_OK, so that it does not end the stream.
    if (FAILED(sample->GetPointer(&p)) || !p) return S_OK;
    const int channels = m_channels;
    // A frame is one 16-bit value per channel: 4096 bytes of stereo are 4096 / 2 / 2 = 1024
    // frames. Division drops an incomplete last frame.
    const size_t frames = static_cast<size_t>(sample->GetActualDataLength()) / sizeof(int16_t) / static_cast<size_t>(channels);
    REFERENCE_TIME start = 0, stop = 0;
    // Samples without a time are still queued, with start left at 0 and timed false to say that
    // the 0 means nothing.
    const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
    if (frames) m_out.Queue(reinterpret_cast<const int16_t*>(p), frames, start, timed);
    return S_OK;
  }

  STDMETHODIMP put_Volume(long v) override { return PutLevel(&m_volume, v, -10000, 0); }
  STDMETHODIMP get_Volume(long* v) override { return GetLevel(m_volume, v); }
  STDMETHODIMP put_Balance(long b) override { return PutLevel(&m_balance, b, -10000, 10000); }
  STDMETHODIMP get_Balance(long* b) override { return GetLevel(m_balance, b); }

  AudioOutput& Output() { return m_out; }

 private:
  // The bounds are inclusive, and a value outside them changes nothing. level points at m_volume
  // or m_balance, so it has to be stored before SetGain, which takes both values together.
  HRESULT PutLevel(long* level, long v, long lowest, long highest) {
    if (v < lowest || v > highest) return E_INVALIDARG;
    CAutoLock l(&m_csFilter);
    *level = v;
    m_out.SetGain(m_volume, m_balance);
    return S_OK;
  }
  HRESULT GetLevel(const long& level, long* out) {
    if (!out) return E_POINTER;
    CAutoLock l(&m_csFilter);
    *out = level;
    return S_OK;
  }

  AudioOutput m_out;
  CAudioRefClock* m_clock = nullptr;
  // 0 is the top of the volume range and the middle of the balance range.
  long m_volume = 0;
  long m_balance = 0;
  int m_rate = 48000;
  std::atomic<int> m_channels{2};  // read by the streaming thread
};

}  // namespace

HRESULT CreateDSoundRenderer(LPUNKNOWN outer, REFIID riid, void** ppv) {
  return MakeFilter<CDSoundRenderer>(outer, riid, ppv);
}

bool GetAudioSinkRecord(IBaseFilter* renderer, AudioSinkRecord* out) {
  // The cast gives null for a null pointer and for any other kind of filter, so both make these
  // functions return false without touching anything.
  auto* r = dynamic_cast<CDSoundRenderer*>(renderer);
  if (!r || !out) return false;
  *out = r->Output().Record();
  return true;
}

bool SetAudioSinkDevice(IBaseFilter* renderer, const AudioSinkDevice& device) {
  auto* r = dynamic_cast<CDSoundRenderer*>(renderer);
  if (!r) return false;
  r->Output().SetDevice(device);
  return true;
}

bool ClearAudioSink(IBaseFilter* renderer) {
  auto* r = dynamic_cast<CDSoundRenderer*>(renderer);
  if (!r) return false;
  r->Output().ClearRecord();
  return true;
}

}  // namespace dshow
