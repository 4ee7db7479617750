// "NS DeInterlace" / "CL DeInterlace": uncompressed pictures in and out in the
// same layout; in blend mode each line becomes the mean of itself and the
// line below, which merges the two fields of an interlaced picture.
#include <cstring>
#include <mutex>

#include "codec_common.h"
#include "enc_filters.h"

namespace codecs {

namespace {

// Lengths are compared before the bytes, so memcmp stays within both format blocks. A difference
// in any field, even the frame time, makes two layouts differ.
bool SameLayout(const CMediaType& a, const CMediaType& b) {
  return a.subtype == b.subtype && a.formattype == b.formattype && a.cbFormat == b.cbFormat &&
         std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0;
}

// One class serves both encoder sets; ns_ only decides whether INsDeinterlaceConfig can be
// reached. SetMediaType records the input layout in in_, which DecideBufferSize and Transform rely
// on, while lock_ guards s_ between streaming and the callers of SetMode and Settings.
class Deinterlacer final : public NamedTransform, public INsDeinterlaceConfig, public SettingsSource {
 public:
  Deinterlacer(LPUNKNOWN outer, const EncoderProfile& p)
      : NamedTransform("deinterlacer", outer, *p.clsid, L"Video In", L"Video Out"), ns_(p.ns) {
    s_.deinterlace = 1;
  }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (ns_ && riid == IID_INsDeinterlaceConfig) return GetInterface(static_cast<INsDeinterlaceConfig*>(this), ppv);
    return NamedTransform::NonDelegatingQueryInterface(riid, ppv);
  }

  HRESULT CheckInputType(const CMediaType* mt) override {
    RawVideo v;
    return ParseRawVideo(*mt, &v) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (CheckInputType(in) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    // The exception below is recognised by the address of the output pin's own type, so an equal
    // copy of that type does not qualify for it.
    if (SameLayout(*in, *out)) return S_OK;
    // A new input while stopped (the capture size changed): taken when the
    // renderer takes the same pictures; the output follows in CompleteConnect.
    if (out == &m_pOutput->CurrentMediaType() && m_pOutput->IsConnected() && IsStopped())
      return m_pOutput->GetConnected()->QueryAccept(in) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  // When the input type no longer matches the connected output, the output is taken apart and
  // joined to the same peer again with the input's type. A failure there is returned, so it fails
  // the input connection too.
  HRESULT CompleteConnect(PIN_DIRECTION dir, IPin*) override {
    if (dir != PINDIR_INPUT || !m_pOutput || !m_pOutput->IsConnected()) return S_OK;
    const CMediaType in = m_pInput->CurrentMediaType();
    if (SameLayout(in, m_pOutput->CurrentMediaType())) return S_OK;
    IPin* peer = m_pOutput->GetConnected();
    // Disconnect drops the pin's reference to its peer; this one keeps the peer alive until
    // Connect has used it.
    peer->AddRef();
    m_pOutput->Disconnect();
    peer->Disconnect();
    HRESULT hr = m_pOutput->Connect(peer, &in);
    peer->Release();
    return FAILED(hr) ? hr : S_OK;
  }
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    return mt->Set(m_pInput->CurrentMediaType());
  }
  HRESULT SetMediaType(PIN_DIRECTION dir, const CMediaType* mt) override {
    if (dir == PINDIR_INPUT) ParseRawVideo(*mt, &in_);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override {
    return SetBuffers(alloc, props, 2, static_cast<LONG>(RawPictureSize(in_)));
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE* src = nullptr;
    BYTE* dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    const long size = RawPictureSize(in_);
    // S_FALSE tells the DirectShow transform base class to deliver nothing: a short sample is
    // dropped, not counted, and the stream goes on.
    if (in->GetActualDataLength() < size || out->GetSize() < size) return S_FALSE;
    const long stride = size / in_.height;
    LONG mode;
    {
      // The mode is copied once per picture, so a SetMode during the blend applies from the next
      // picture and never waits for the pixel loop.
      std::lock_guard<std::mutex> g(lock_);
      mode = s_.deinterlace;
      ++s_.unitsOut;
    }
    if (mode == 0) {
      std::memcpy(dst, src, static_cast<size_t>(size));
    } else {
      for (int y = 0; y < in_.height; ++y) {
        const BYTE* a = src + y * stride;
        // The last line has none below and is paired with itself, which leaves it unchanged: (2a +
        // 1) / 2 is a.
        const BYTE* b = y + 1 < in_.height ? a + stride : a;
        BYTE* d = dst + y * stride;
        // Halves round up: 10 and 13 give 24 / 2 = 12. The sum is an int, so 255 + 255 does not
        // wrap.
        for (long x = 0; x < stride; ++x) d[x] = static_cast<BYTE>((a[x] + b[x] + 1) / 2);
      }
    }
    out->SetActualDataLength(size);
    return S_OK;
  }

  STDMETHODIMP SetMode(LONG mode) override {
    if (mode != 0 && mode != 1) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(lock_);
    s_.deinterlace = mode;
    return S_OK;
  }
  void Settings(EncoderSettings* out) override {
    std::lock_guard<std::mutex> g(lock_);
    *out = s_;
  }

 private:
  bool ns_;
  RawVideo in_;
  std::mutex lock_;
  EncoderSettings s_;
};

}  // namespace

CUnknown* NewDeinterlacer(const EncoderProfile& p, LPUNKNOWN outer) {
  return new (std::nothrow) Deinterlacer(outer, p);
}

}  // namespace codecs
