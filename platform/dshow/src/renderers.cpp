// The renderers as stand-ins: they take their streams and keep the state the
// system sets on them (aspect mode, alpha bitmap, colour key, volume); the
// video renderers draw their pictures into their video windows.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "dshow/control.h"
#include "dshow/vmr.h"
#include "renderers.h"
#include "videowindow.h"
#include "win32/rect.h"

namespace dshow {

namespace {

// Adds an aspect mode and an alpha bitmap to the video sink. m_bitmap holds the parameters as last
// set and m_image the pixels copied from the caller; ShowBitmap joins the two into a new overlay
// and gives it to the base class.
class CVmr9 final : public CVideoSink, public IVMRAspectRatioControl9, public IVMRMixerBitmap9 {
 public:
  explicit CVmr9(LPUNKNOWN outer) : CVideoSink("Video Mixing Renderer 9", outer, CLSID_VideoMixingRenderer9, L"VMR Input0") {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IVMRAspectRatioControl9) return GetInterface(static_cast<IVMRAspectRatioControl9*>(this), ppv);
    if (riid == IID_IVMRMixerBitmap9) return GetInterface(static_cast<IVMRMixerBitmap9*>(this), ppv);
    return CVideoSink::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP GetAspectRatioMode(LPDWORD mode) override { return GetAspectMode(mode); }
  STDMETHODIMP SetAspectRatioMode(DWORD mode) override { return SetAspectMode(mode, VMR9ARMode_LetterBox); }
  STDMETHODIMP SetAlphaBitmap(const VMR9AlphaBitmap* bitmap) override {
    if (!bitmap) return E_POINTER;
    CAutoLock l(&m_csFilter);
    // Disabling skips Check, so the other fields of the structure may hold anything.
    if (bitmap->dwFlags & VMR9AlphaBitmap_Disable) {
      m_bitmap = VMR9AlphaBitmap{};
      m_bitmap.dwFlags = VMR9AlphaBitmap_Disable;
      m_image.reset();
      ShowBitmap();
      return S_OK;
    }
    // Checked before any member changes: a refused call leaves the present bitmap on show.
    HRESULT hr = Check(*bitmap, true);
    if (FAILED(hr)) return hr;
    // The image is copied now, as it is when the call returns.
    auto overlay = std::make_shared<video::Overlay>();
    if (!bitmap->hdc || !video::CopyOverlay(bitmap->hdc, bitmap->rSrc, overlay.get())) overlay.reset();
    m_bitmap = *bitmap;
    m_image = overlay;
    ShowBitmap();
    return S_OK;
  }
  STDMETHODIMP UpdateAlphaBitmapParameters(const VMR9AlphaBitmap* bitmap) override {
    if (!bitmap) return E_POINTER;
    CAutoLock l(&m_csFilter);
    // True before the first successful SetAlphaBitmap as well, since m_bitmap starts with this
    // flag.
    if (m_bitmap.dwFlags & VMR9AlphaBitmap_Disable) return E_UNEXPECTED;  // nothing to update
    HRESULT hr = Check(*bitmap, false);
    if (FAILED(hr)) return hr;
    // The assignment below overwrites the whole structure, and an update may come without an image
    // source, so both handles are saved and put back.
    HDC hdc = m_bitmap.hdc;
    IDirect3DSurface9* surface = m_bitmap.pDDS;
    m_bitmap = *bitmap;
    m_bitmap.hdc = hdc;  // the image itself stays
    m_bitmap.pDDS = surface;
    if (m_image && (bitmap->dwFlags & VMR9AlphaBitmap_SrcRect)) {
      // m_image points to a const overlay, so the new source part goes into a copy that then
      // replaces it.
      auto image = std::make_shared<video::Overlay>(*m_image);
      RECT whole{0, 0, image->width, image->height};
      // Clips the source to the image: for a 100 x 50 image, {80, 0, 120, 50} becomes {80, 0, 100,
      // 50}. A rectangle wholly outside leaves the former source part in place.
      if (IntersectRect(&image->source, &bitmap->rSrc, &whole)) m_image = image;
    }
    ShowBitmap();
    return S_OK;
  }
  STDMETHODIMP GetAlphaBitmapParameters(VMR9AlphaBitmap* bitmap) override {
    if (!bitmap) return E_POINTER;
    CAutoLock l(&m_csFilter);
    *bitmap = m_bitmap;
    return S_OK;
  }

 private:
  // needImage is false for parameter updates, which keep the image already copied.
  static HRESULT Check(const VMR9AlphaBitmap& b, bool needImage) {
    if (needImage && !b.hdc && !b.pDDS) return E_INVALIDARG;
    if ((b.dwFlags & VMR9AlphaBitmap_hDC) && !b.hdc && needImage) return E_INVALIDARG;
    // NaN fails both comparisons, so it needs a test of its own.
    if (b.fAlpha < 0.0f || b.fAlpha > 1.0f || std::isnan(b.fAlpha)) return E_INVALIDARG;
    return S_OK;
  }
  // Under the filter lock: the picture's overlay from the image and the parameters.
  void ShowBitmap() {
    // Stays null without an image, which takes a former overlay off the picture.
    std::shared_ptr<video::Overlay> shown;
    if (m_image) {
      // An overlay is not altered once it has been handed over; each change makes a new one, so a
      // holder of the old one keeps consistent values.
      shown = std::make_shared<video::Overlay>(*m_image);
      shown->dest = m_bitmap.rDest;
      shown->alpha = m_bitmap.fAlpha;
      shown->colourKey = (m_bitmap.dwFlags & VMR9AlphaBitmap_SrcColorKey) != 0;
      shown->key = m_bitmap.clrSrcKey;
      // Shared by the CVmr9 objects of the process, each with its own filter lock, hence atomic.
      // No two overlays get the same number, so a changed serial tells of a changed overlay.
      static std::atomic<uint64_t> serials{0};
      shown->serial = ++serials;
    }
    SetOverlay(std::move(shown));
  }
  VMR9AlphaBitmap m_bitmap{VMR9AlphaBitmap_Disable, nullptr, nullptr, {}, {}, 0.0f, 0, 0};
  std::shared_ptr<const video::Overlay> m_image;  // the copied bitmap, its source part
};

// VMR7 and the old video renderer: the window, the picture and the aspect mode.
class CVmr7 final : public CVideoSink, public IVMRAspectRatioControl {
 public:
  // One class serves two filters; the creation functions below supply the class id, the name and
  // the pin name that tell them apart.
  CVmr7(LPUNKNOWN outer, REFCLSID clsid, LPCSTR name, LPCWSTR pin) : CVideoSink(name, outer, clsid, pin) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IVMRAspectRatioControl) return GetInterface(static_cast<IVMRAspectRatioControl*>(this), ppv);
    return CVideoSink::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP GetAspectRatioMode(LPDWORD mode) override { return GetAspectMode(mode); }
  STDMETHODIMP SetAspectRatioMode(DWORD mode) override { return SetAspectMode(mode, VMR_ARMODE_LETTER_BOX); }
};

// An input of the overlay mixer that stores the mixing settings made on it and gives them back.
// They are guarded by m_state instead of the filter lock, so reading or setting them does not wait
// for a filter changing state.
class CMixerInputPin final : public CSinkInputPin, public IMixerPinConfig2 {
 public:
  CMixerInputPin(CSinkFilter* f, HRESULT* phr, LPCWSTR name) : CSinkInputPin(f, phr, name) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // IMixerPinConfig2 derives from IMixerPinConfig, so one pointer answers for both.
    if (riid == IID_IMixerPinConfig2 || riid == IID_IMixerPinConfig)
      return GetInterface(static_cast<IMixerPinConfig2*>(this), ppv);
    return CSinkInputPin::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP SetRelativePosition(DWORD left, DWORD top, DWORD right, DWORD bottom) override {
    // Edges are in ten-thousandths of the output: 0, 0, 5000, 10000 is its left half. Equal edges
    // pass, so an empty rectangle is allowed.
    if (left > right || top > bottom || right > 10000 || bottom > 10000) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(m_state);
    m_pos[0] = left;
    m_pos[1] = top;
    m_pos[2] = right;
    m_pos[3] = bottom;
    return S_OK;
  }
  STDMETHODIMP GetRelativePosition(DWORD* left, DWORD* top, DWORD* right, DWORD* bottom) override {
    if (!left || !top || !right || !bottom) return E_POINTER;
    // The four edges are read under one lock, so a caller never gets a mixture of two rectangles.
    std::lock_guard<std::mutex> g(m_state);
    *left = m_pos[0];
    *top = m_pos[1];
    *right = m_pos[2];
    *bottom = m_pos[3];
    return S_OK;
  }
  STDMETHODIMP SetZOrder(DWORD z) override { return Set(&m_z, z); }
  STDMETHODIMP GetZOrder(DWORD* z) override { return Get(m_z, z); }
  STDMETHODIMP SetColorKey(COLORKEY* key) override {
    if (!key) return E_POINTER;
    // The two flags together are the highest value taken, so either one, both or none pass.
    if (key->KeyType > (CK_INDEX | CK_RGB)) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(m_state);
    m_key = *key;
    return S_OK;
  }
  // Both results are optional; a caller interested in the colour alone passes a null key.
  STDMETHODIMP GetColorKey(COLORKEY* key, DWORD* color) override {
    std::lock_guard<std::mutex> g(m_state);
    if (key) *key = m_key;
    if (color) *color = m_key.LowColorValue;
    return S_OK;
  }
  // The parameter is unsigned, so the upper bound is the only one to test: 255 is stored, 256 is
  // refused.
  STDMETHODIMP SetBlendingParameter(DWORD p) override { return p > 255 ? E_INVALIDARG : Set(&m_blend, p); }
  STDMETHODIMP GetBlendingParameter(DWORD* p) override { return Get(m_blend, p); }
  STDMETHODIMP SetAspectRatioMode(AM_ASPECT_RATIO_MODE mode) override {
    if (mode < AM_ARMODE_STRETCHED || mode > AM_ARMODE_STRETCHED_AS_PRIMARY) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(m_state);
    m_mode = mode;
    return S_OK;
  }
  STDMETHODIMP GetAspectRatioMode(AM_ASPECT_RATIO_MODE* mode) override {
    if (!mode) return E_POINTER;
    std::lock_guard<std::mutex> g(m_state);
    *mode = m_mode;
    return S_OK;
  }
  STDMETHODIMP SetStreamTransparent(BOOL t) override { return Set(&m_transparent, t); }
  STDMETHODIMP GetStreamTransparent(BOOL* t) override { return Get(m_transparent, t); }
  STDMETHODIMP SetOverlaySurfaceColorControls(LPDDCOLORCONTROL c) override {
    if (!c) return E_POINTER;
    std::lock_guard<std::mutex> g(m_state);
    m_colors = *c;
    return S_OK;
  }
  STDMETHODIMP GetOverlaySurfaceColorControls(LPDDCOLORCONTROL c) override {
    if (!c) return E_POINTER;
    std::lock_guard<std::mutex> g(m_state);
    *c = m_colors;
    return S_OK;
  }

 private:
  // Stores one value under the lock. T is the type of the field and V that of the interface's
  // parameter, which may differ. Range checks are up to the caller.
  template <class T, class V>
  HRESULT Set(T* field, V v) {
    std::lock_guard<std::mutex> g(m_state);
    *field = static_cast<T>(v);
    return S_OK;
  }
  // The field comes in by reference so that it is read under the lock; passed by value, it would
  // be read before the lock is taken.
  template <class T, class V>
  HRESULT Get(const T& field, V* v) {
    if (!v) return E_POINTER;
    std::lock_guard<std::mutex> g(m_state);
    *v = static_cast<V>(field);
    return S_OK;
  }
  std::mutex m_state;
  DWORD m_pos[4] = {0, 0, 10000, 10000};
  DWORD m_z = 0;
  COLORKEY m_key{CK_INDEX | CK_RGB, 253, RGB(16, 0, 16), RGB(16, 0, 16)};
  DWORD m_blend = 255;
  AM_ASPECT_RATIO_MODE m_mode = AM_ARMODE_LETTER_BOX;
  BOOL m_transparent = FALSE;
  DDCOLORCONTROL m_colors{sizeof(DDCOLORCONTROL), 0, 750, 10000, 0, 10000, 5, 1, 1, 0};
};

// The mixer's output: the pictures of its first input, for the video renderer
// behind it (the overlay itself is the display's).
class CMixerOutputPin final : public CBaseOutputPin {
 public:
  // Built on the first input, whose media type, buffer size and samples it repeats downstream. It
  // does not own that pin, which the mixer keeps in m_inputs.
  CMixerOutputPin(CSinkFilter* f, CSinkInputPin* primary, HRESULT* phr)
      : CBaseOutputPin("Mixer output", f, f->FilterLock(), phr, L"Output"), m_primary(primary) {}
  HRESULT CheckMediaType(const CMediaType* mt) override {
    // The first input has to be connected before the output, as there is no type to compare with
    // until then.
    if (!m_primary->IsConnected()) return VFW_E_NOT_CONNECTED;
    return *mt == m_primary->CurrentMediaType() ? S_OK : S_FALSE;
  }
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    // Position 0 is the only one with a type, and an unconnected input leaves even that one out.
    if (pos > 0 || !m_primary->IsConnected()) return VFW_S_NO_MORE_ITEMS;
    *mt = m_primary->CurrentMediaType();
    return S_OK;
  }
  // Buffers as large as the ones the pictures arrive in.
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override {
    ALLOCATOR_PROPERTIES want = *props, got{};
    IMemAllocator* in = nullptr;
    ALLOCATOR_PROPERTIES inProps{};
    // GetAllocator hands out a reference, which is released as soon as the size has been read.
    if (SUCCEEDED(m_primary->GetAllocator(&in)) && in) {
      in->GetProperties(&inProps);
      in->Release();
    }
    want.cBuffers = std::max<long>(want.cBuffers, 1);
    const long sampleSize = static_cast<long>(m_primary->CurrentMediaType().GetSampleSize());
    // The largest of the three wins: a request of 0, an input allocator of 829440 and a sample
    // size of 614400 give 829440.
    want.cbBuffer = std::max<long>({want.cbBuffer, inProps.cbBuffer, sampleSize});
    if (want.cbBuffer <= 0) return VFW_E_SIZENOTSET;
    HRESULT hr = alloc->SetProperties(&want, &got);
    if (FAILED(hr)) return hr;
    // An allocator may grant less than it was asked for; smaller buffers are refused here because
    // Pass copies whole samples into them.
    return got.cbBuffer >= want.cbBuffer ? S_OK : E_FAIL;
  }
  // Copies the sample into a buffer of the output's own allocator and delivers that.
  // GetDeliveryBuffer may block until the renderer downstream gives a buffer back.
  HRESULT Pass(IMediaSample* sample) {
    IMediaSample* out = nullptr;
    HRESULT hr = GetDeliveryBuffer(&out, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE *src = nullptr, *dst = nullptr;
    sample->GetPointer(&src);
    out->GetPointer(&dst);
    LONG n = sample->GetActualDataLength();
    // Has to come before the copy: the buffer size was settled at connection, while the length
    // differs from sample to sample.
    if (n > out->GetSize()) {
      out->Release();
      return VFW_E_BUFFER_OVERFLOW;
    }
    std::memcpy(dst, src, static_cast<size_t>(n));
    out->SetActualDataLength(n);
    REFERENCE_TIME start = 0, stop = 0;
    // A sample without times fails GetTime, and the copy then goes out without times from this
    // one.
    if (SUCCEEDED(sample->GetTime(&start, &stop))) out->SetTime(&start, &stop);
    hr = Deliver(out);
    out->Release();
    return hr;
  }

 private:
  CSinkInputPin* m_primary;
};

// Takes uncompressed video on two inputs and passes the samples of the first to its output, if
// that is connected. Ends of stream and flushes follow the same path, so the renderer behind it
// sees one coherent stream.
class COverlayMixer final : public CSinkFilter {
 public:
  explicit COverlayMixer(LPUNKNOWN outer) : CSinkFilter("Overlay Mixer2", outer, CLSID_OverlayMixer2, true) {
    HRESULT hr = S_OK;
    AddInput(std::make_unique<CMixerInputPin>(this, &hr, L"Input0"));
    AddInput(std::make_unique<CMixerInputPin>(this, &hr, L"Input1"));
    // Comes after the inputs because it is given a pointer to the first one.
    m_output = std::make_unique<CMixerOutputPin>(this, m_inputs[0].get(), &hr);
  }
  int GetPinCount() override { return CSinkFilter::GetPinCount() + 1; }
  CBasePin* GetPin(int n) override {
    // The output is numbered after the inputs: pins 0 and 1 are inputs, pin 2 is the output.
    return n == CSinkFilter::GetPinCount() ? m_output.get() : CSinkFilter::GetPin(n);
  }
  HRESULT AcceptsType(const CMediaType* mt) override { return IsUncompressedVideo(mt) ? S_OK : S_FALSE; }
  HRESULT OnSample(CSinkInputPin* pin, IMediaSample* sample) override {
    // Samples of the second input are answered with S_OK and go no further, so its source keeps
    // running.
    if (pin != m_inputs[0].get() || !m_output->IsConnected()) return S_OK;
    return m_output->Pass(sample);
  }
  // With a renderer behind it the end travels on; the mixer alone is the renderer.
  void OnEndOfStream() override {
    if (!m_output->IsConnected()) return CSinkFilter::OnEndOfStream();
    // The end is delivered once, by the last connected input to finish. An unconnected input is
    // passed over, or it would hold the end back for good.
    for (auto& pin : m_inputs)
      if (pin->IsConnected() && !pin->Record().endOfStream) return;
    m_output->DeliverEndOfStream();
  }
  void BeginFlush(CSinkInputPin* pin) {
    // Only the first input feeds the output, so a flush of the second must not discard pictures
    // downstream.
    if (pin == m_inputs[0].get() && m_output->IsConnected()) m_output->DeliverBeginFlush();
  }
  void EndFlush(CSinkInputPin* pin) {
    if (pin == m_inputs[0].get() && m_output->IsConnected()) m_output->DeliverEndFlush();
  }

 private:
  std::unique_ptr<CMixerOutputPin> m_output;
};

// Defined after COverlayMixer because the cast needs the complete class. The pin itself starts
// flushing first and refuses new samples; the flush downstream then frees a Pass that is blocked
// there.
STDMETHODIMP CMixerInputPin::BeginFlush() {
  HRESULT hr = CSinkInputPin::BeginFlush();
  static_cast<COverlayMixer*>(m_pSink)->BeginFlush(this);
  return hr;
}

STDMETHODIMP CMixerInputPin::EndFlush() {
  // The reverse order of BeginFlush: downstream is ready again before this pin accepts samples, so
  // the first new one does not meet a renderer that is still flushing.
  static_cast<COverlayMixer*>(m_pSink)->EndFlush(this);
  return CSinkInputPin::EndFlush();
}

// Accepts PCM audio and stores volume and balance under the filter lock for reading back; the
// class itself plays nothing.
class CDSoundRenderer final : public CSinkFilter, public IBasicAudio {
 public:
  explicit CDSoundRenderer(LPUNKNOWN outer) : CSinkFilter("DirectSound Renderer", outer, CLSID_DSoundRender, true) {
    HRESULT hr = S_OK;
    AddInput(std::make_unique<CSinkInputPin>(this, &hr, L"Audio Input pin (rendered)"));
  }
  DECLARE_IUNKNOWN
  SARN_NO_DISPATCH
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IBasicAudio) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
    return CSinkFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT AcceptsType(const CMediaType* mt) override { return IsPcmAudio(mt) ? S_OK : S_FALSE; }
  STDMETHODIMP put_Volume(long v) override {
    // Hundredths of a decibel, as attenuation: 0 is full volume and -10000 is -100 dB. A value
    // outside the range leaves the old one in force.
    if (v < -10000 || v > 0) return E_INVALIDARG;
    CAutoLock l(&m_csFilter);
    m_volume = v;
    return S_OK;
  }
  STDMETHODIMP get_Volume(long* v) override {
    if (!v) return E_POINTER;
    CAutoLock l(&m_csFilter);
    *v = m_volume;
    return S_OK;
  }
  STDMETHODIMP put_Balance(long b) override {
    if (b < -10000 || b > 10000) return E_INVALIDARG;
    CAutoLock l(&m_csFilter);
    m_balance = b;
    return S_OK;
  }
  STDMETHODIMP get_Balance(long* b) override {
    if (!b) return E_POINTER;
    CAutoLock l(&m_csFilter);
    *b = m_balance;
    return S_OK;
  }

 private:
  long m_volume = 0;
  long m_balance = 0;
};

class CNullRenderer final : public CSinkFilter {
 public:
  explicit CNullRenderer(LPUNKNOWN outer) : CSinkFilter("Null Renderer", outer, CLSID_NullRenderer, true) {
    HRESULT hr = S_OK;
    AddInput(std::make_unique<CSinkInputPin>(this, &hr, L"In"));
  }
  // Any media type will do, since the samples are only counted by the pin and then dropped.
  HRESULT AcceptsType(const CMediaType*) override { return S_OK; }
};


}  // namespace

HRESULT CreateVmr9(LPUNKNOWN outer, REFIID riid, void** ppv) { return MakeFilter<CVmr9>(outer, riid, ppv); }
HRESULT CreateVmr7(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* f = new (std::nothrow) CVmr7(outer, CLSID_VideoMixingRenderer, "Video Mixing Renderer", L"VMR Input0");
  if (!f) return E_OUTOFMEMORY;
  // Holds the object during the query. If the query succeeds the count goes 1, 2, 1 and the
  // caller's reference remains; if it fails, the release brings it to 0 and frees the filter. The
  // non-delegating calls keep the count on the filter itself instead of the outer object.
  f->NonDelegatingAddRef();
  HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}
HRESULT CreateVideoRenderer(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* f = new (std::nothrow) CVmr7(outer, CLSID_VideoRenderer, "Video Renderer", L"Input");
  if (!f) return E_OUTOFMEMORY;
  // The same temporary reference as in CreateVmr7, so that a failed query leaves no object behind.
  f->NonDelegatingAddRef();
  HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}
HRESULT CreateOverlayMixer(LPUNKNOWN outer, REFIID riid, void** ppv) {
  return MakeFilter<COverlayMixer>(outer, riid, ppv);
}
HRESULT CreateDSoundRenderer(LPUNKNOWN outer, REFIID riid, void** ppv) {
  return MakeFilter<CDSoundRenderer>(outer, riid, ppv);
}
HRESULT CreateNullRenderer(LPUNKNOWN outer, REFIID riid, void** ppv) {
  return MakeFilter<CNullRenderer>(outer, riid, ppv);
}

}  // namespace dshow
