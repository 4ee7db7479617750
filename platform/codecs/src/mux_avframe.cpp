// "NS AV Frame": carries the audio and the video of the kind-5 chain from the
// encoders to the multiplexer (or the writer), each input to its own output,
// samples and stream ends passed as they come.
#include <memory>
#include <mutex>

#include "codec_common.h"
#include "enc_filters.h"

namespace codecs {

namespace {

class AvFrameFilter;

// Offers and accepts just the type its paired input is connected with, so the input has to be
// connected first.
class PassOutput final : public CBaseOutputPin {
 public:
  PassOutput(CBaseFilter* f, CCritSec* lock, HRESULT* phr, LPCWSTR name) : CBaseOutputPin("av out", f, lock, phr, name) {}
  // Must run before a connection is tried, because the methods below use in_ without a null check.
  void SetSource(CBasePin* in) { in_ = in; }
  HRESULT CheckMediaType(const CMediaType* mt) override {
    if (!in_->IsConnected()) return VFW_E_NOT_CONNECTED;
    // Only major type and subtype are compared; a differing format block is still accepted.
    return mt->majortype == in_->CurrentMediaType().majortype && mt->subtype == in_->CurrentMediaType().subtype
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0 || !in_->IsConnected()) return VFW_S_NO_MORE_ITEMS;
    return mt->Set(in_->CurrentMediaType());
  }
  // Raises the peer's wishes to a minimum, for example 2000 bytes to 4096. PassInput delivers the
  // incoming sample itself, so no data is copied into buffers of this allocator.
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override {
    ALLOCATOR_PROPERTIES want = *props, got{};
    if (want.cBuffers < 1) want.cBuffers = 1;
    if (want.cbBuffer < 4096) want.cbBuffer = 4096;
    if (want.cbAlign < 1) want.cbAlign = 1;
    return alloc->SetProperties(&want, &got);
  }

 private:
  CBasePin* in_ = nullptr;
};

class PassInput final : public CBaseInputPin {
 public:
  PassInput(CBaseFilter* f, CCritSec* lock, HRESULT* phr, LPCWSTR name, const GUID& major, PassOutput* out)
      : CBaseInputPin("av in", f, lock, phr, name), major_(major), out_(out) {}
  HRESULT CheckMediaType(const CMediaType* mt) override { return mt->majortype == major_ ? S_OK : S_FALSE; }
  STDMETHODIMP Receive(IMediaSample* sample) override {
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK) return hr;
    // With the output unconnected the sample is dropped and S_OK returned, so the encoder upstream
    // keeps running.
    return out_->IsConnected() ? out_->Deliver(sample) : S_OK;
  }
  STDMETHODIMP EndOfStream() override {
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    m_bAtEndOfStream = TRUE;
    return out_->IsConnected() ? out_->DeliverEndOfStream() : S_OK;
  }
  STDMETHODIMP BeginFlush() override {
    // This pin goes into the flushing state first, so that Receive refuses new samples while the
    // flush travels downstream.
    HRESULT hr = CBaseInputPin::BeginFlush();
    if (out_->IsConnected()) out_->DeliverBeginFlush();
    return hr;
  }
  STDMETHODIMP EndFlush() override {
    // The reverse order of BeginFlush: downstream leaves the flush before this pin takes samples
    // again.
    if (out_->IsConnected()) out_->DeliverEndFlush();
    return CBaseInputPin::EndFlush();
  }

 private:
  GUID major_;
  PassOutput* out_;
};

class AvFrameFilter final : public CBaseFilter, public SettingsSource {
 public:
  AvFrameFilter(LPUNKNOWN outer, const EncoderProfile& p) : CBaseFilter("av frame", outer, &lock_, *p.clsid) {
    HRESULT hr = S_OK;
    // The outputs are made before the inputs, which store raw pointers to them; SetSource then
    // closes the loop in the other direction.
    audioOut_ = std::make_unique<PassOutput>(this, &lock_, &hr, L"Audio Out");
    videoOut_ = std::make_unique<PassOutput>(this, &lock_, &hr, L"Video Out");
    audioIn_ = std::make_unique<PassInput>(this, &lock_, &hr, L"Audio In", MEDIATYPE_Audio, audioOut_.get());
    videoIn_ = std::make_unique<PassInput>(this, &lock_, &hr, L"Video In", MEDIATYPE_Video, videoOut_.get());
    audioOut_->SetSource(audioIn_.get());
    videoOut_->SetSource(videoIn_.get());
  }
  int GetPinCount() override { return 4; }
  CBasePin* GetPin(int n) override {
    switch (n) {
      case 0: return audioIn_.get();
      case 1: return videoIn_.get();
      case 2: return audioOut_.get();
      case 3: return videoOut_.get();
      default: return nullptr;
    }
  }
  // Nothing is counted here, so the caller's structure stays as it was.
  void Settings(EncoderSettings*) override {}

 private:
  CCritSec lock_;
  // Members are destroyed in reverse order, so the inputs go before the outputs they point to.
  std::unique_ptr<PassOutput> audioOut_, videoOut_;
  std::unique_ptr<PassInput> audioIn_, videoIn_;
};

}  // namespace

CUnknown* NewAvFrame(const EncoderProfile& p, LPUNKNOWN outer) { return new (std::nothrow) AvFrameFilter(outer, p); }

}  // namespace codecs
