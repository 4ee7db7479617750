// A capture device for the builder tests: output streams of a category (each
// answers AMPROPERTY_PIN_CATEGORY) and an analog input fed by a crossbar.
#pragma once

#include <cstring>
#include <vector>

#include "dshow/amline21.h"
#include "dshow/amtvtuner.h"
#include "dshow/capture.h"
#include "dshow/source.h"

namespace testcapture {

// The pins' property-set interface (IKsPropertySet of the kernel-streaming
// interfaces), declared here so the media graph's tests need nothing above it.
DEFINE_GUID(IID_PinPropertySet, 0x31EFAC30, 0x515C, 0x11D0, 0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93);
// Callers reach these methods by their place in the table, so their order and signatures must stay
// those of the interface that the identifier above names.
struct IPinPropertySet : public IUnknown {
  STDMETHOD(Set)(REFGUID set, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data, DWORD length) PURE;
  STDMETHOD(Get)(REFGUID set, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data, DWORD length,
                 DWORD* returned) PURE;
  STDMETHOD(QuerySupported)(REFGUID set, DWORD id, DWORD* support) PURE;
};

DEFINE_GUID(CLSID_TestCapture, 0x5D1C0020, 0x1111, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);
DEFINE_GUID(CLSID_TestCrossbar, 0x5D1C0021, 0x1111, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

// At 32 bits a pixel a frame takes 8 * 4 * 4 = 128 bytes.
const LONG kWidth = 8, kHeight = 4;

inline CMediaType Rgb32Type() {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_RGB32);
  mt.SetFormatType(&FORMAT_VideoInfo);
  VIDEOINFOHEADER vih{};
  vih.AvgTimePerFrame = 400000;
  vih.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  vih.bmiHeader.biSizeImage = DibImageSize(vih.bmiHeader);
  // FillBuffer takes its length from this sample size, so it has to agree with the bitmap header.
  mt.SetSampleSize(vih.bmiHeader.biSizeImage);
  mt.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof vih);
  return mt;
}

inline CMediaType Raw8Type() {
  CMediaType mt(&MEDIATYPE_VBI);
  mt.SetSubtype(&MEDIASUBTYPE_VBI_RAW8);
  mt.SetFormatType(&FORMAT_None);
  return mt;
}

class CTestCapture final : public CSource {
 public:
  // Both bases derive from IUnknown. DECLARE_IUNKNOWN gives the class one set of its methods,
  // which pass on to the owner, and the query below adds the second interface to those of the
  // base.
  class Stream final : public CSourceStream, public IPinPropertySet {
   public:
    Stream(CTestCapture* f, LPCWSTR name, const GUID& category, const CMediaType& mt)
        : CSourceStream("Capture stream", nullptr, f, name), category_(category), type_(mt) {}
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
      if (riid == IID_PinPropertySet) return GetInterface(static_cast<IPinPropertySet*>(this), ppv);
      return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
    }
    // The stream has a single type, the one it was made with, so a connection is made with that or
    // not at all.
    HRESULT GetMediaType(CMediaType* mt) override {
      *mt = type_;
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
      // 1024 bytes leave ample room for a picture of 128 bytes; a larger type handed to AddStream
      // would need this raised, as FillBuffer does not check the buffer's size.
      ALLOCATOR_PROPERTIES want{4, 1024, 1, 0}, got{};
      return alloc->SetProperties(&want, &got);
    }
    // Frames of one byte value each, 1, 2, 3 ...; ten of them, then the end.
    HRESULT FillBuffer(IMediaSample* s) override {
      if (frames_ >= 10) return S_FALSE;
      BYTE* p = nullptr;
      s->GetPointer(&p);
      LONG n = type_.GetSampleSize() ? static_cast<LONG>(type_.GetSampleSize()) : 64;
      // The count goes up before it is used, so the first frame is filled with 1 and the tenth
      // with 10. The stamps use the raised count too: the first frame runs from 40 to 80 ms.
      // Nothing sets the count back, so a second run of the same filter ends at once.
      std::memset(p, ++frames_, static_cast<size_t>(n));
      s->SetActualDataLength(n);
      REFERENCE_TIME start = frames_ * 400000, stop = start + 400000;
      s->SetTime(&start, &stop);
      return S_OK;
    }
    STDMETHODIMP Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD length, DWORD* returned) override {
      // The category differs from stream to stream, and this answer is what lets the builder tell
      // the pins of one filter apart.
      return dshow::GetPinCategoryProperty(category_, set, id, data, length, returned);
    }
    STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override {
      return dshow::QueryPinCategorySupport(set, id, support);
    }

   private:
    GUID category_;
    CMediaType type_;
    int frames_ = 0;
  };

  class AnalogIn final : public CBaseInputPin {
   public:
    // The pin shares the filter's state lock. That lock belongs to the CSource base, which is
    // built before this member.
    explicit AnalogIn(CTestCapture* f) : CBaseInputPin("Analog in", f, f->pStateLock(), nullptr, L"Analog Video In") {}
    HRESULT CheckMediaType(const CMediaType* mt) override {
      return *mt->Type() == MEDIATYPE_AnalogVideo ? S_OK : S_FALSE;
    }
  };

  CTestCapture() : CSource("Test capture", nullptr, CLSID_TestCapture), analogIn_(this) {}
  Stream* AddStream(LPCWSTR name, const GUID& category, const CMediaType& mt) {
    // The stream adds itself to the filter, which then owns it; the caller gets a plain pointer
    // with no reference. The order of the calls is the order of the pins.
    return new Stream(this, name, category, mt);
  }
  int GetPinCount() override { return CSource::GetPinCount() + 1; }
  // The streams come first and the analog input last, so its index moves as streams are added:
  // with two streams it is pin 2. Higher numbers fall through to the base, which answers null.
  CBasePin* GetPin(int n) override { return n == CSource::GetPinCount() ? &analogIn_ : CSource::GetPin(n); }
  AnalogIn* Input() { return &analogIn_; }

 private:
  AnalogIn analogIn_;
};

// A crossbar with one routed output that feeds the capture filter's input.
class CTestCrossbar final : public CBaseFilter, public IAMCrossbar {
 public:
  class Out final : public CBaseOutputPin {
   public:
    explicit Out(CTestCrossbar* f) : CBaseOutputPin("Crossbar out", f, &f->lock_, nullptr, L"Video Decoder Out") {}
    HRESULT CheckMediaType(const CMediaType* mt) override {
      return *mt->Type() == MEDIATYPE_AnalogVideo ? S_OK : S_FALSE;
    }
    // One type is offered, at position 0; the code for no more items ends the caller's
    // enumeration.
    HRESULT GetMediaType(int pos, CMediaType* mt) override {
      if (pos < 0) return E_INVALIDARG;
      if (pos > 0) return VFW_S_NO_MORE_ITEMS;
      *mt = CMediaType(&MEDIATYPE_AnalogVideo);
      mt->SetFormatType(&FORMAT_None);
      return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
      // No code here sends samples through this pin, so one tiny buffer is enough for the
      // connection to be agreed.
      ALLOCATOR_PROPERTIES want{1, 16, 1, 0}, got{};
      return alloc->SetProperties(&want, &got);
    }
  };
  CTestCrossbar() : CBaseFilter("Test crossbar", nullptr, &lock_, CLSID_TestCrossbar), out_(this) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IAMCrossbar) return GetInterface(static_cast<IAMCrossbar*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &out_ : nullptr; }
  STDMETHODIMP get_PinCounts(long* outputs, long* inputs) override {
    *outputs = 1;
    *inputs = 1;
    return S_OK;
  }
  STDMETHODIMP CanRoute(long o, long i) override { return o == 0 && i == 0 ? S_OK : S_FALSE; }
  // Checks the pair but stores nothing: 0 to 0 is the only route, and get_IsRoutedTo reports it
  // whether or not Route was called.
  STDMETHODIMP Route(long o, long i) override { return CanRoute(o, i) == S_OK ? S_OK : E_INVALIDARG; }
  STDMETHODIMP get_IsRoutedTo(long, long* i) override {
    *i = 0;
    return S_OK;
  }
  STDMETHODIMP get_CrossbarPinInfo(BOOL, long, long* related, long* type) override {
    *related = 0;
    *type = PhysConn_Video_Tuner;
    return S_OK;
  }
  Out* Output() { return &out_; }

 private:
  // Must stay above out_: members are built in the order they are declared, and the pin is handed
  // this lock's address.
  CCritSec lock_;
  Out out_;
};

}  // namespace testcapture
