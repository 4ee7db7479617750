// The video decoders' snapshot and picture-adjustment properties (kind 4) and
// status page (kind 1).
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "codecs/decoders.h"
#include "com/objbase.h"
#include "dec_video.h"
#include "dshow/cprop.h"
#include "dshow/uuids.h"
#include "win32/dialog.h"
#include "win32/memory.h"
#include "win32/resource.h"

namespace codecs {

namespace {

// Get serves the adjustment property only, while Set takes both and uses the snapshot property to
// hand data back to the caller.
constexpr DWORD kAdjustId = 3, kSnapshotId = 4;
constexpr int kPageDialog = 200, kPageTitle = 201;
constexpr int kStreamText = 1001, kPictureText = 1002, kCountText = 1003, kOutputText = 1004;

// The page's dialog and title, given to a module of their own so the
// program's resources stay the default ones.
const char kPageScript[] = R"(
200 DIALOGEX 0, 0, 220, 70
STYLE WS_CHILD | DS_CONTROL
FONT 8, "MS Shell Dlg"
BEGIN
  LTEXT "Stream:", -1, 7, 7, 80, 8
  LTEXT "", 1001, 90, 7, 120, 8
  LTEXT "Picture size:", -1, 7, 21, 80, 8
  LTEXT "", 1002, 90, 21, 120, 8
  LTEXT "Pictures decoded:", -1, 7, 35, 80, 8
  LTEXT "", 1003, 90, 35, 120, 8
  LTEXT "Output:", -1, 7, 49, 80, 8
  LTEXT "", 1004, 90, 49, 120, 8
END
STRINGTABLE
BEGIN
  201 "Video Decoder"
END
)";

// Just the address of this byte matters: it becomes the module handle under which the page's
// resources are filed.
char g_pageModuleTag;

// Parses the script on the first call and returns the same handle every time. A parse failure also
// counts as done, because the lambda returns normally: later calls do not try again and get a
// handle with no resources set here.
HMODULE PageModule() {
  static std::once_flag once;
  HMODULE module = reinterpret_cast<HMODULE>(&g_pageModuleTag);
  std::call_once(once, [module] {
    auto set = std::make_shared<win32::ResourceSet>();
    std::string error;
    if (!win32::ParseResourceText(kPageScript, "video decoder page", set.get(), &error)) return;
    // The default module is noted before the registration and put back after it, so that resource
    // lookups elsewhere keep going to the program's own.
    const HMODULE before = win32::DefaultResourceModule();
    win32::SetModuleResources(module, set);
    win32::SetDefaultResourceModule(before);
  });
  return module;
}

// Shows a decoder's state as four lines of text, filled in once on activation; the class runs no
// timer to update them. It holds one reference on the filter from OnConnect until OnDisconnect.
class DecoderStatusPage final : public CBasePropertyPage {
 public:
  DecoderStatusPage() : CBasePropertyPage("video decoder page", nullptr, kPageDialog, kPageTitle, PageModule()) {}
  // Gives back the filter reference when the page is destroyed while still connected.
  ~DecoderStatusPage() override { OnDisconnect(); }

  HRESULT OnConnect(IUnknown* object) override {
    IBaseFilter* f = nullptr;
    // A successful query adds a reference. It is released below if the filter is not one of these
    // video decoders, and otherwise becomes the one that filter_ holds.
    if (!object || FAILED(object->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&f)))) return E_NOINTERFACE;
    if (!AsVideoDecoder(f)) {
      f->Release();
      return E_NOINTERFACE;
    }
    // The old filter is let go only after the new one has been accepted, so a refused object
    // leaves the page as it was. Reconnecting the same filter also works, since its new reference
    // is already held.
    OnDisconnect();
    filter_ = f;
    return S_OK;
  }
  HRESULT OnDisconnect() override {
    if (filter_) filter_->Release();
    filter_ = nullptr;
    return S_OK;
  }
  HRESULT OnActivate() override {
    Refresh();
    return S_OK;
  }

 private:
  void Refresh() {
    VideoDecoder* d = filter_ ? AsVideoDecoder(filter_) : nullptr;
    if (!d || !m_hwnd) return;
    // One status copy feeds the four lines, so the size and the count come from the same moment.
    const VideoDecoder::Status s = d->CurrentStatus();
    char text[64];
    SetDlgItemTextA(m_hwnd, kStreamText, s.connected ? "MPEG-2 video" : "not connected");
    if (s.width > 0) std::snprintf(text, sizeof text, "%d x %d", s.width, s.height);
    else std::snprintf(text, sizeof text, "none yet");
    SetDlgItemTextA(m_hwnd, kPictureText, text);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(s.pictures));
    SetDlgItemTextA(m_hwnd, kCountText, text);
    SetDlgItemTextA(m_hwnd, kOutputText, s.yuy2 ? "YUY2" : "RGB32");
  }

  IBaseFilter* filter_ = nullptr;
};

// The temporary reference keeps the page alive during the query. If the query fails, the release
// drops the last reference and destroys the page; if it succeeds, the caller's reference remains.
HRESULT CreatePage(LPUNKNOWN outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* page = new (std::nothrow) DecoderStatusPage;
  if (!page) return E_OUTOFMEMORY;
  page->NonDelegatingAddRef();
  HRESULT hr = page->NonDelegatingQueryInterface(riid, ppv);
  page->NonDelegatingRelease();
  return hr;
}

}  // namespace

// Has to run before a page can be created by the class id that GetPages hands out.
void RegisterDecoderPages() { com::RegisterBuiltinClass(CLSID_DecoderKind1VideoPage, CreatePage); }

STDMETHODIMP VideoDecoder::Set(REFGUID propSet, DWORD id, LPVOID, DWORD, LPVOID propertyData, DWORD dataLength) {
  if (propSet != PROPSETID_DecoderKind4Snapshot) return E_PROP_SET_UNSUPPORTED;
  if (id != kSnapshotId && id != kAdjustId) return E_PROP_ID_UNSUPPORTED;
  if (!propertyData) return E_POINTER;
  if (id == kAdjustId) {
    // The 16 bytes are copied to a local array first, which works for an unaligned buffer and lets
    // all four values be checked before one is stored. A single value out of range leaves the
    // settings untouched.
    int32_t v[4];
    if (dataLength < sizeof v) return E_INVALIDARG;
    std::memcpy(v, propertyData, sizeof v);
    for (int32_t x : v)
      if (x < -128 || x > 127) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(grabLock_);
    std::memcpy(adjust_, v, sizeof v);  // brightness, contrast, hue, saturation: the first four
    return S_OK;
  }
  if (dataLength < sizeof(HGLOBAL)) return E_INVALIDARG;
  // The lock is held from the grab until dib_ has been copied, so another holder of the lock
  // cannot change the picture in between.
  std::lock_guard<std::mutex> lock(grabLock_);
  if (!GrabPicture()) return VFW_E_WRONG_STATE;
  constexpr size_t kFileHeader = 14;
  const size_t size = kFileHeader + dib_.size();
  // A movable block yields a handle, not an address, so it must be locked before writing and
  // unlocked before it is passed on.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  auto* p = static_cast<BYTE*>(mem ? GlobalLock(mem) : nullptr);
  if (!p) {
    if (mem) GlobalFree(mem);
    return E_OUTOFMEMORY;
  }
  // "BM", the file size, two reserved words, where the rows begin (little-endian).
  const uint32_t fileSize = static_cast<uint32_t>(size), offBits = kFileHeader + sizeof(BITMAPINFOHEADER);
  // The size is split by hand, low byte first: a dib_ of 1658920 bytes gives 1658934, or 0x195036,
  // stored as 36 50 19 00.
  const BYTE header[kFileHeader] = {'B', 'M',
                                    static_cast<BYTE>(fileSize), static_cast<BYTE>(fileSize >> 8),
                                    static_cast<BYTE>(fileSize >> 16), static_cast<BYTE>(fileSize >> 24),
                                    0, 0, 0, 0,
                                    static_cast<BYTE>(offBits), static_cast<BYTE>(offBits >> 8), 0, 0};
  std::memcpy(p, header, kFileHeader);
  std::memcpy(p + kFileHeader, dib_.data(), dib_.size());
  GlobalUnlock(mem);
  // The handle goes back through the caller's buffer. Nothing here keeps or frees it, so the block
  // now belongs to the caller.
  std::memcpy(propertyData, &mem, sizeof mem);
  return S_OK;
}

STDMETHODIMP VideoDecoder::Get(REFGUID propSet, DWORD id, LPVOID, DWORD, LPVOID propertyData, DWORD dataLength,
                               DWORD* returned) {
  // Cleared before the checks, so that a failed call reports zero bytes.
  if (returned) *returned = 0;
  if (propSet != PROPSETID_DecoderKind4Snapshot) return E_PROP_SET_UNSUPPORTED;
  if (id != kAdjustId) return E_PROP_ID_UNSUPPORTED;  // the snapshot is only ever Set
  if (!propertyData) return E_POINTER;
  constexpr DWORD kBytes = 4 * sizeof(int32_t);
  if (dataLength < kBytes) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(grabLock_);
  std::memcpy(propertyData, adjust_, kBytes);
  if (returned) *returned = kBytes;
  return S_OK;
}

STDMETHODIMP VideoDecoder::QuerySupported(REFGUID propSet, DWORD id, DWORD* typeSupport) {
  if (!typeSupport) return E_POINTER;
  *typeSupport = 0;
  if (propSet != PROPSETID_DecoderKind4Snapshot) return E_PROP_SET_UNSUPPORTED;
  if (id != kSnapshotId && id != kAdjustId) return E_PROP_ID_UNSUPPORTED;
  *typeSupport = id == kAdjustId ? KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET : KSPROPERTY_SUPPORT_SET;
  return S_OK;
}

STDMETHODIMP VideoDecoder::GetPages(CAUUID* pages) {
  return dshow::FillPages(pages, {CLSID_DecoderKind1VideoPage});
}

// The pins are asked before the lock is taken; the last picture and the count are read under it.
// Without a picture of positive width, the size fields keep their initial values. An unconnected
// output leaves yuy2 false.
VideoDecoder::Status VideoDecoder::CurrentStatus() {
  Status s;
  s.connected = m_pInput && m_pInput->IsConnected();
  s.yuy2 = m_pOutput && m_pOutput->IsConnected() && m_pOutput->CurrentMediaType().subtype == MEDIASUBTYPE_YUY2;
  std::lock_guard<std::mutex> lock(grabLock_);
  if (last_ && last_->width > 0) {
    s.width = last_->width;
    s.height = last_->height;
  }
  s.pictures = settings_.framesDecoded;
  return s;
}

}  // namespace codecs
