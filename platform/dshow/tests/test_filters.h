// Small filters for the graph tests and the benchmark: a counting source, a
// copying transform from one subtype to another, and a counting renderer.
#pragma once

#include <atomic>
#include <cstring>

#include "com/objbase.h"
#include "dshow/amvideo.h"
#include "dshow/setup.h"
#include "dshow/source.h"
#include "dshow/transfrm.h"

namespace testfilters {

DEFINE_GUID(CLSID_TestSource, 0x5D1C0001, 0x1111, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);
DEFINE_GUID(CLSID_TestTransform, 0x5D1C0002, 0x1111, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);
DEFINE_GUID(CLSID_TestRenderer, 0x5D1C0003, 0x1111, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

// Builds a type without a format block, so the major type and subtype are all that a connection
// can be judged by.
inline CMediaType StreamType(const GUID& subtype, const GUID& major = MEDIATYPE_Stream) {
  CMediaType mt(&major);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_None);
  return mt;
}

// Uncompressed bottom-up RGB32 video of w x h.
inline void SetRgb32VideoType(CMediaType* mt, LONG w, LONG h) {
  mt->SetType(&MEDIATYPE_Video);
  mt->SetSubtype(&MEDIASUBTYPE_RGB32);
  mt->SetFormatType(&FORMAT_VideoInfo);
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  // Clearing the block first leaves the rectangles, bit rate, frame time and compression at zero,
  // so only the fields below need setting.
  std::memset(vih, 0, sizeof *vih);
  vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih->bmiHeader.biWidth = w;
  // A positive height means the rows are stored from the bottom up.
  vih->bmiHeader.biHeight = h;
  vih->bmiHeader.biPlanes = 1;
  vih->bmiHeader.biBitCount = 32;
  // Four bytes per pixel need no row padding, so 320 x 240 gives 307200 bytes. w and h must be
  // positive, and the product must fit a LONG.
  vih->bmiHeader.biSizeImage = static_cast<DWORD>(w * h * 4);
  mt->SetSampleSize(static_cast<ULONG>(w * h * 4));
}

// Delivers `limit` samples of 188 bytes (0 = until stopped) of its subtype.
class CTestSource final : public CSource {
 public:
  class Stream final : public CSourceStream {
   public:
    Stream(CTestSource* f, HRESULT* phr) : CSourceStream("Test stream", phr, f, L"Output"), owner_(f) {}
    HRESULT GetMediaType(CMediaType* mt) override {
      *mt = StreamType(owner_->subtype, owner_->major);
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override {
      // Asks for 4 buffers of 188 * 7 = 1316 bytes, unaligned and without a prefix. FillBuffer
      // uses only the first 188 bytes of each.
      ALLOCATOR_PROPERTIES want{4, 188 * 7, 1, 0}, got{};
      (void)props;
      return alloc->SetProperties(&want, &got);
    }
    HRESULT FillBuffer(IMediaSample* s) override {
      LONG n = owner_->produced.load();
      // S_FALSE tells the base class's worker loop to send the end of the stream and stop asking.
      if (owner_->limit && n >= owner_->limit) return S_FALSE;
      BYTE* p = nullptr;
      s->GetPointer(&p);
      // Fills the sample with the low byte of its number, so tests can tell samples apart by any
      // byte; number 256 starts again at 0.
      std::memset(p, static_cast<int>(n & 0xFF), 188);
      s->SetActualDataLength(188);
      // Counts up only after the sample is filled. Nothing in this class resets it, so a second
      // run goes on from here and, once the limit is reached, delivers nothing.
      owner_->produced = n + 1;
      return S_OK;
    }

   private:
    CTestSource* owner_;
  };
  CTestSource() : CSource("Test source", nullptr, CLSID_TestSource) {
    HRESULT hr = S_OK;
    // The pin adds itself to the CSource from its base constructor, and CSource deletes its pins,
    // so no delete is needed here.
    stream = new Stream(this, &hr);
  }
  Stream* stream;
  GUID subtype = MEDIASUBTYPE_MPEG2_TRANSPORT;
  GUID major = MEDIATYPE_Stream;
  LONG limit = 0;
  std::atomic<LONG> produced{0};
};

// Takes the transport subtype and gives the program subtype, copying bytes.
class CTestTransform final : public CTransformFilter {
 public:
  explicit CTestTransform(LPUNKNOWN outer) : CTransformFilter("Test transform", outer, CLSID_TestTransform) {}
  // The temporary reference keeps the object alive during the query. If the query fails, the
  // release drops the last reference and deletes the object; if it succeeds, the caller's
  // reference remains.
  static HRESULT Create(LPUNKNOWN outer, REFIID riid, void** ppv) {
    auto* f = new CTestTransform(outer);
    f->NonDelegatingAddRef();
    HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
    f->NonDelegatingRelease();
    return hr;
  }
  HRESULT CheckInputType(const CMediaType* mt) override {
    return *mt->Type() == MEDIATYPE_Stream && *mt->Subtype() == MEDIASUBTYPE_MPEG2_TRANSPORT ? S_OK
                                                                                            : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The input type is ignored because CheckInputType has already limited it to transport data.
  HRESULT CheckTransform(const CMediaType*, const CMediaType* out) override {
    return *out->Subtype() == MEDIASUBTYPE_MPEG2_PROGRAM ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // Offers exactly one output type, at position 0. VFW_S_NO_MORE_ITEMS ends the base class's
  // enumeration without being an error.
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    *mt = StreamType(MEDIASUBTYPE_MPEG2_PROGRAM);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
    ALLOCATOR_PROPERTIES want{4, 188 * 7, 1, 0}, got{};
    return alloc->SetProperties(&want, &got);
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE *src = nullptr, *dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    LONG n = in->GetActualDataLength();
    // The output buffer must hold at least n bytes; CTestSource sends 188 and the buffers asked
    // for above hold 1316.
    std::memcpy(dst, src, static_cast<size_t>(n));
    out->SetActualDataLength(n);
    return S_OK;
  }
};

// Counts what it receives of the program subtype; EC_COMPLETE at the end.
class CTestRenderer final : public CBaseFilter {
 public:
  class Input final : public CBaseInputPin {
   public:
    Input(CTestRenderer* f, HRESULT* phr) : CBaseInputPin("Test input", f, &f->lock_, phr, L"In"), owner_(f) {}
    HRESULT CheckMediaType(const CMediaType* mt) override {
      // S_FALSE is a refusal but not an error code, so callers must compare with S_OK and not use
      // SUCCEEDED.
      return *mt->Subtype() == MEDIASUBTYPE_MPEG2_PROGRAM ? S_OK : S_FALSE;
    }
    STDMETHODIMP Receive(IMediaSample* s) override {
      // The base class goes first, as it turns samples away while the pin is stopped or flushing.
      // Those are not counted, and its answer goes back to the sender unchanged.
      HRESULT hr = CBaseInputPin::Receive(s);
      if (hr != S_OK) return hr;
      ++owner_->received;
      return S_OK;
    }
    STDMETHODIMP EndOfStream() override {
      // Without this event a graph holding the renderer would never report completion, and
      // WaitForCompletion would run into its timeout.
      owner_->NotifyEvent(EC_COMPLETE, S_OK, 0);
      return S_OK;
    }

   private:
    CTestRenderer* owner_;
  };
  // The base class receives the address of lock_ before that member is constructed; it only keeps
  // the pointer at this stage.
  explicit CTestRenderer(LPUNKNOWN outer) : CBaseFilter("Test renderer", outer, &lock_, CLSID_TestRenderer) {
    HRESULT hr = S_OK;
    input_ = new Input(this, &hr);
  }
  // CBaseFilter does not own its pins, so the filter deletes the one it made.
  ~CTestRenderer() override { delete input_; }
  static HRESULT Create(LPUNKNOWN outer, REFIID riid, void** ppv) {
    auto* f = new CTestRenderer(outer);
    f->NonDelegatingAddRef();
    HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
    f->NonDelegatingRelease();
    return hr;
  }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? input_ : nullptr; }
  std::atomic<LONG> received{0};

 private:
  CCritSec lock_;
  Input* input_;
};

const REGPINTYPES kTransportType = {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_TRANSPORT};
const REGPINTYPES kProgramType = {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_PROGRAM};
// The first two flags say whether the pin is rendered and whether it is an output. In these tables
// only the renderer's input sets the first.
const REGFILTERPINS kTransformPins[] = {{L"In", FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &kTransportType},
                                        {L"Out", FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, &kProgramType}};
const REGFILTERPINS kRendererPins[] = {{L"In", TRUE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &kProgramType}};
// The pin count must match the length of the array it stands beside. The setup refers to static
// tables by pointer, so these stay valid for the whole run.
const AMOVIESETUP_FILTER kTransformSetup = {&CLSID_TestTransform, L"Test Transform", MERIT_NORMAL, 2, kTransformPins};
const AMOVIESETUP_FILTER kRendererSetup = {&CLSID_TestRenderer, L"Test Renderer", MERIT_NORMAL, 1, kRendererPins};

// Makes both classes creatable and registers them for intelligent connect.
inline void RegisterTestFilters() {
  // Both halves are needed: the factory lets the class be created by its id, and the registration
  // below lets the graph find that id by media type.
  com::RegisterBuiltinClass(CLSID_TestTransform, CTestTransform::Create);
  com::RegisterBuiltinClass(CLSID_TestRenderer, CTestRenderer::Create);
  dshow::RegisterFilter(kTransformSetup, true);
  dshow::RegisterFilter(kRendererSetup, true);
}

}  // namespace testfilters
