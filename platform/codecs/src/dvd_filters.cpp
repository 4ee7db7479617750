// "ProDVD Video Filter" and "ProDVD Audio Filter": one input each, whose
// stream goes to the export library's recording while it runs; and the
// registration of the engine's classes and library.
#include <memory>
#include <mutex>

#include "codecs/dvd_engine.h"
#include "com/objbase.h"
#include "dshow/errors.h"
#include "dshow/setup.h"
#include "dshow/uuids.h"
#include "dvd_disc.h"
#include "dvd_filters.h"

namespace codecs::dvd {

namespace {

// Carries compressed streams from a filter graph into the export session and registers the
// engine's classes. EngineInput vets the media type, then tells its StreamSink about the
// connection, each accepted sample and the end of the stream. ProDvdFilter is the sink for its own
// single pin and forwards to the Export functions, which use WriteSample to unpack a sample for
// the recording. RegisterDvdEngine makes the filters creatable and enters the export library.
bool IsAudio(const GUID& subtype) {
  return subtype == MEDIASUBTYPE_MPEG1AudioPayload || subtype == MEDIASUBTYPE_MPEG2_AUDIO ||
         subtype == MEDIASUBTYPE_MPEG1Payload || subtype == MEDIASUBTYPE_DOLBY_AC3;
}

// Holds no recording itself: separate video and audio instances meet only in the export session.
class ProDvdFilter final : public CBaseFilter, public StreamSink {
 public:
  ProDvdFilter(bool video, LPUNKNOWN outer)
      : CBaseFilter(video ? "ProDVD video" : "ProDVD audio", outer, &lock_,
                    video ? CLSID_ProDvdVideoFilter : CLSID_ProDvdAudioFilter),
        video_(video) {
    HRESULT hr = S_OK;
    in_ = std::make_unique<EngineInput>(this, this, &lock_, &hr, video ? L"Video In" : L"Audio In", video);
  }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? in_.get() : nullptr; }

  HRESULT Take(bool video, IMediaSample* sample) override {
    ExportTake(video, sample);
    // Success is returned even when the session dropped the sample, so the graph keeps running
    // before a recording starts or after the disc is full.
    return S_OK;
  }
  void Connected(bool video, bool ac3) override {
    // Only audio has a format choice to pass on; video is always MPEG-2.
    if (!video) ExportConnected(ac3);
  }
  void Ended(bool video) override {
    ExportEnded(video);
    // With a single input, its end completes the whole filter. The session is told first.
    NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
  }

 private:
  bool video_;
  // Its address goes to the base class before this member is constructed, so the base constructor
  // may only store it. Declared before the pin, it also outlives the pin that uses it.
  CCritSec lock_;
  std::unique_ptr<EngineInput> in_;
};

HRESULT Hand(CUnknown* obj, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!obj) return E_OUTOFMEMORY;
  // A new object starts with no references. This temporary one makes a failed query delete it (1
  // to 0), while a successful query leaves the caller's reference (1 to 2 to 1).
  obj->NonDelegatingAddRef();
  HRESULT hr = obj->NonDelegatingQueryInterface(riid, ppv);
  obj->NonDelegatingRelease();
  return hr;
}

const REGPINTYPES kVideoIn[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_MPEG2_VIDEO}};
const REGPINTYPES kAudioIn[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG1AudioPayload},
                                {&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG2_AUDIO},
                                {&MEDIATYPE_Audio, &MEDIASUBTYPE_DOLBY_AC3}};

}  // namespace

// The sink is a plain pointer and must outlive the pin; ProDvdFilter ensures this by owning the
// pin.
EngineInput::EngineInput(CBaseFilter* filter, StreamSink* sink, CCritSec* lock, HRESULT* phr, LPCWSTR name, bool video)
    : CBaseInputPin("dvd engine in", filter, lock, phr, name), sink_(sink), video_(video) {}

HRESULT EngineInput::CheckMediaType(const CMediaType* mt) {
  // DVD-Video carries MPEG-2 pictures only: an H.264 stream is refused here.
  if (video_) return mt->majortype == MEDIATYPE_Video && mt->subtype == MEDIASUBTYPE_MPEG2_VIDEO ? S_OK : S_FALSE;
  return mt->majortype == MEDIATYPE_Audio && IsAudio(mt->subtype) ? S_OK : S_FALSE;
}

HRESULT EngineInput::CompleteConnect(IPin* receivePin) {
  HRESULT hr = CBaseInputPin::CompleteConnect(receivePin);
  // Reported only after the base class has accepted the connection, when m_mt holds the agreed
  // type.
  if (SUCCEEDED(hr)) sink_->Connected(video_, m_mt.subtype == MEDIASUBTYPE_DOLBY_AC3);
  return hr;
}

STDMETHODIMP EngineInput::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // Compared with S_OK because the base returns S_FALSE while flushing, which SUCCEEDED would let
  // through.
  if (hr != S_OK) return hr;
  return sink_->Take(video_, sample);
}

STDMETHODIMP EngineInput::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  // Set before the sink is called, so that a sink asking Done() from Ended counts this input as
  // finished.
  m_bAtEndOfStream = TRUE;
  sink_->Ended(video_);
  return S_OK;
}

bool WriteSample(Recording* rec, bool video, IMediaSample* sample) {
  BYTE* data = nullptr;
  if (!rec || FAILED(sample->GetPointer(&data)) || !data) return false;
  REFERENCE_TIME start = 0, stop = 0;
  // A sample without a time stamp is still written; timed then tells the recording not to rely on
  // start, which stays 0.
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  return rec->Write(video, data, static_cast<size_t>(sample->GetActualDataLength()), timed, start);
}

// On failed allocation this yields null, which Hand turns into E_OUTOFMEMORY.
CUnknown* NewProDvdFilter(bool video, LPUNKNOWN outer) { return new (std::nothrow) ProDvdFilter(video, outer); }

}  // namespace codecs::dvd

namespace codecs {

void RegisterDvdEngine() {
  static std::once_flag once;
  // Repeated or concurrent calls register everything just once.
  std::call_once(once, [] {
    using namespace dvd;
    com::RegisterBuiltinClass(CLSID_ProDvdVideoFilter,
                              [](LPUNKNOWN o, REFIID r, void** p) { return Hand(NewProDvdFilter(true, o), r, p); });
    com::RegisterBuiltinClass(CLSID_ProDvdAudioFilter,
                              [](LPUNKNOWN o, REFIID r, void** p) { return Hand(NewProDvdFilter(false, o), r, p); });
    com::RegisterBuiltinClass(CLSID_UleadMuxerFilter,
                              [](LPUNKNOWN o, REFIID r, void** p) { return Hand(NewUleadMuxer(o), r, p); });
    // Created by class id only; the data gives them their names.
    const REGFILTERPINS video[] = {{L"Video In", FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, kVideoIn}};
    // The 3 is the length of kAudioIn and must change with it, here and in the muxer's pins.
    const REGFILTERPINS audio[] = {{L"Audio In", FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 3, kAudioIn}};
    const REGFILTERPINS mux[] = {{L"Input Video", FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, kVideoIn},
                                 {L"Input Audio", FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 3, kAudioIn}};
    dshow::RegisterBuiltinFilter({&CLSID_ProDvdVideoFilter, L"ProDVD Video Filter", MERIT_DO_NOT_USE, 1, video});
    dshow::RegisterBuiltinFilter({&CLSID_ProDvdAudioFilter, L"ProDVD Audio Filter", MERIT_DO_NOT_USE, 1, audio});
    dshow::RegisterBuiltinFilter({&CLSID_UleadMuxerFilter, L"Ulead Muxer Filter", MERIT_DO_NOT_USE, 2, mux});
    RegisterExportLibrary();
  });
}

}  // namespace codecs
