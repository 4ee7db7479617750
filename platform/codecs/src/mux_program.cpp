// "NS Mux" / "CL Mux": MPEG-2 video and MPEG audio elementary streams in, one
// MPEG-2 program stream out. Each input sample becomes PES packets in packs of
// their own, clocked by the sample's time.
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "codec_common.h"
#include "enc_filters.h"
#include "mux_pack.h"

namespace codecs {

namespace {

constexpr int64_t kDelay90 = 45000;  // presentation 0.5 s after the clock reference
// Size of one output buffer; Send spreads longer data over several.
constexpr LONG kOutBuffer = 256 * 1024;

class ProgramMux;

// A thin pin that checks the type and hands samples and the stream end to ProgramMux. video_
// selects the queue and the stream id used there.
class MuxInput final : public CBaseInputPin {
 public:
  MuxInput(ProgramMux* mux, CCritSec* lock, HRESULT* phr, LPCWSTR name, bool video);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  bool Video() const { return video_; }

 private:
  ProgramMux* mux_;
  bool video_;
};

class MuxOutput final : public CBaseOutputPin {
 public:
  MuxOutput(CBaseFilter* f, CCritSec* lock, HRESULT* phr, LPCWSTR name) : CBaseOutputPin("mux out", f, lock, phr, name) {}
  HRESULT CheckMediaType(const CMediaType* mt) override {
    return mt->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    mt->InitMediaType();
    mt->SetType(&MEDIATYPE_Stream);
    mt->SetSubtype(&MEDIASUBTYPE_MPEG2_PROGRAM);
    mt->SetFormatType(&FORMAT_None);
    return S_OK;
  }
  // The buffer size is fixed whatever the peer asks for, and an allocator that grants less is
  // refused. Four buffers are the minimum; a larger wish is kept.
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override {
    ALLOCATOR_PROPERTIES want = *props, got{};
    if (want.cBuffers < 4) want.cBuffers = 4;
    want.cbBuffer = kOutBuffer;
    if (want.cbAlign < 1) want.cbAlign = 1;
    HRESULT hr = alloc->SetProperties(&want, &got);
    return FAILED(hr) ? hr : got.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
  }
};

class ProgramMux final : public CBaseFilter, public INsMuxConfig, public IClMuxConfig, public SettingsSource {
 public:
  ProgramMux(LPUNKNOWN outer, const EncoderProfile& p)
      : CBaseFilter("program mux", outer, &filterLock_, *p.clsid), ns_(p.ns) {
    HRESULT hr = S_OK;
    audio_ = std::make_unique<MuxInput>(this, &filterLock_, &hr, L"Audio In", false);
    video_ = std::make_unique<MuxInput>(this, &filterLock_, &hr, L"Video In", true);
    out_ = std::make_unique<MuxOutput>(this, &filterLock_, &hr, p.ns ? L"Mux Out" : L"Output");
  }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The profile decides which of the two configuration interfaces is visible; a request for the
    // other one goes to the base class.
    if (ns_ && riid == IID_INsMuxConfig) return GetInterface(static_cast<INsMuxConfig*>(this), ppv);
    if (!ns_ && riid == IID_IClMuxConfig) return GetInterface(static_cast<IClMuxConfig*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }

  int GetPinCount() override { return 3; }
  CBasePin* GetPin(int n) override {
    switch (n) {
      case 0: return audio_.get();
      case 1: return video_.get();
      case 2: return out_.get();
      default: return nullptr;
    }
  }

  STDMETHODIMP Pause() override {
    {
      CAutoLock l(&filterLock_);
      // Resets the stream state only when leaving Stopped, so pausing a running graph loses no
      // queued units. It has to come before the base Pause, which changes m_State. The filter lock
      // is taken before streamLock_.
      if (m_State == State_Stopped) {
        std::lock_guard<std::mutex> g(streamLock_);
        started_ = false;
        audioEnded_ = videoEnded_ = false;
        audioQueue_.clear();
        videoQueue_.clear();
        scr90_ = 0;
      }
    }
    return CBaseFilter::Pause();
  }

  // Queues one elementary-stream sample; samples leave in time order once
  // the other input has one too (or has ended), so the file does not depend
  // on which input thread came first.
  HRESULT Write(bool video, IMediaSample* sample) {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const size_t size = static_cast<size_t>(sample->GetActualDataLength());
    REFERENCE_TIME start = 0, stop = 0;
    Unit u;
    // Emit looks at this flag: a unit without a time gets no time stamp and does not move the
    // clock.
    u.timed = SUCCEEDED(sample->GetTime(&start, &stop));
    u.start = start;
    // The bytes are copied, so the sample can go back to its allocator while the unit waits in the
    // queue.
    u.bytes.assign(data, data + size);
    std::lock_guard<std::mutex> g(streamLock_);
    (video ? videoQueue_ : audioQueue_).push_back(std::move(u));
    return Pump(false);
  }

  // An unconnected input counts as ended, so a video-only graph finishes with the video. With both
  // connected, the first end merely lets the other queue drain, and the last one closes the
  // stream.
  HRESULT Ended(bool video) {
    std::lock_guard<std::mutex> g(streamLock_);
    (video ? videoEnded_ : audioEnded_) = true;
    const bool all = (videoEnded_ || !video_->IsConnected()) && (audioEnded_ || !audio_->IsConnected());
    if (!all) return Pump(false);
    HRESULT hr = Pump(true);
    std::vector<uint8_t> bytes;
    ps::EndCode(&bytes);
    // The end code follows only a successful drain, but the stream end is delivered either way so
    // that downstream does not wait for it.
    if (SUCCEEDED(hr)) Send(bytes);
    return out_->DeliverEndOfStream();
  }

  STDMETHODIMP SetStreams(LONG streams) override {
    std::lock_guard<std::mutex> g(streamLock_);
    s_.streams = streams;
    return S_OK;
  }
  CODEC_SLOT_IMPL(3) CODEC_SLOT_IMPL(4) CODEC_SLOT_IMPL(5)

  void Settings(EncoderSettings* out) override {
    std::lock_guard<std::mutex> g(streamLock_);
    *out = s_;
  }

 private:
  struct Unit {
    std::vector<uint8_t> bytes;
    REFERENCE_TIME start = 0;
    bool timed = false;
  };
  static constexpr size_t kMaxQueued = 500;  // a stalled input stops holding the other back

  // Sends units while their order is certain. The caller holds streamLock_, also during delivery,
  // so packs from the two input threads cannot mix. With video at 0 and 400000 and audio at 0,
  // 240000 and 480000, the order is video 0, audio 0, audio 240000, video 400000; audio 480000
  // then waits for more video or its end.
  HRESULT Pump(bool all) {
    for (;;) {
      const bool aReady = !audioQueue_.empty(), vReady = !videoQueue_.empty();
      const bool aDone = audioEnded_ || !audio_->IsConnected(), vDone = videoEnded_ || !video_->IsConnected();
      bool takeVideo;
      if (aReady && vReady) {
        // On equal times the video goes first.
        takeVideo = videoQueue_.front().start <= audioQueue_.front().start;
      } else if (vReady && (aDone || all || videoQueue_.size() > kMaxQueued)) {
        takeVideo = true;
      } else if (aReady && (vDone || all || audioQueue_.size() > kMaxQueued)) {
        takeVideo = false;
      } else {
        return S_OK;
      }
      auto& q = takeVideo ? videoQueue_ : audioQueue_;
      Unit u = std::move(q.front());
      // The unit leaves the queue before it is sent, so a failed delivery is not tried again.
      q.pop_front();
      HRESULT hr = Emit(takeVideo, u);
      if (FAILED(hr)) return hr;
    }
  }

  // Cuts a unit into packs of one PES packet each: 5000 bytes become payloads of 2016, 2016 and
  // 968. An empty unit yields no packs but is still counted.
  HRESULT Emit(bool video, const Unit& u) {
    std::vector<uint8_t> bytes;
    // From 100 ns to 90 kHz units: a start of 400000 is 3600, and with the delay 48600. A start
    // more than half a second below zero leaves a negative value, which Pes treats as no time
    // stamp.
    const int64_t pts90 = u.timed ? u.start * 9 / 1000 + kDelay90 : -1;
    // The clock reference must not run backwards, so a late unit keeps its own presentation time
    // while the clock stays where it was.
    if (u.timed) scr90_ = std::max(scr90_, pts90 - kDelay90);
    const size_t size = u.bytes.size();
    for (size_t at = 0; at < size; at += ps::kMaxPesPayload) {
      const size_t n = std::min(ps::kMaxPesPayload, size - at);
      ps::PackHeader(&bytes, scr90_);
      // The system header goes into the first pack of a run only; Pause clears the flag.
      if (!started_) {
        ps::SystemHeader(&bytes, audio_->IsConnected(), video_->IsConnected());
        started_ = true;
      }
      // The time belongs to the start of the unit, so later packets of the same unit carry none.
      ps::Pes(&bytes, video ? ps::kVideoStream : ps::kAudioStream, u.bytes.data() + at, n, at == 0 ? pts90 : -1);
    }
    ++s_.unitsOut;
    return Send(bytes);
  }

  // Splits by buffer size without regard to pack borders: 600000 bytes fill two buffers of 262144
  // and put 75712 in a third. An empty vector sends nothing.
  HRESULT Send(const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      IMediaSample* out = nullptr;
      HRESULT hr = out_->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
      if (FAILED(hr)) return hr;
      BYTE* buffer = nullptr;
      out->GetPointer(&buffer);
      const size_t n = std::min(bytes.size() - at, static_cast<size_t>(out->GetSize()));
      std::memcpy(buffer, bytes.data() + at, n);
      out->SetActualDataLength(static_cast<LONG>(n));
      hr = out_->Deliver(out);
      // Released whether or not the delivery worked, otherwise the allocator would run out of
      // buffers.
      out->Release();
      if (FAILED(hr)) return hr;
      at += n;
    }
    return S_OK;
  }

  bool ns_;
  CCritSec filterLock_;
  std::unique_ptr<MuxInput> audio_, video_;
  std::unique_ptr<MuxOutput> out_;
  // Also guards the queues, the flags, the clock and s_ below.
  std::mutex streamLock_;  // the two inputs deliver on their own threads
  bool started_ = false;
  bool audioEnded_ = false, videoEnded_ = false;
  std::deque<Unit> audioQueue_, videoQueue_;
  int64_t scr90_ = 0;
  EncoderSettings s_;
};

MuxInput::MuxInput(ProgramMux* mux, CCritSec* lock, HRESULT* phr, LPCWSTR name, bool video)
    : CBaseInputPin("mux in", mux, lock, phr, name), mux_(mux), video_(video) {}

HRESULT MuxInput::CheckMediaType(const CMediaType* mt) {
  // S_FALSE is enough to refuse a type, as the base class goes on with S_OK alone.
  if (video_) return mt->majortype == MEDIATYPE_Video && mt->subtype == MEDIASUBTYPE_MPEG2_VIDEO ? S_OK : S_FALSE;
  const bool mpeg = mt->subtype == MEDIASUBTYPE_MPEG1AudioPayload || mt->subtype == MEDIASUBTYPE_MPEG2_AUDIO ||
                    mt->subtype == MEDIASUBTYPE_MPEG1Payload;
  return mt->majortype == MEDIATYPE_Audio && mpeg ? S_OK : S_FALSE;
}

STDMETHODIMP MuxInput::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // Anything but S_OK, such as S_FALSE during a flush, means the sample must not be queued.
  if (hr != S_OK) return hr;
  return mux_->Write(video_, sample);
}

STDMETHODIMP MuxInput::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  m_bAtEndOfStream = TRUE;
  return mux_->Ended(video_);
}

}  // namespace

// Gives null when the memory for the filter cannot be had.
CUnknown* NewProgramMux(const EncoderProfile& p, LPUNKNOWN outer) { return new (std::nothrow) ProgramMux(outer, p); }

}  // namespace codecs
