/*
 * Receives uncompressed video samples, hands them to a presenter and answers the window and
 * picture interfaces. OnConnected reads the format, OnSample copies a sample into a frame
 * described by that format and queues it, and the presenter asks back through ViewNow for where
 * and how to draw. Setters that alter the view change members under m_csFilter and call Refresh
 * after their lock scope has ended. Streaming, drawing and property calls can come on different
 * threads, and that lock is what keeps the settings consistent between them.
 */
#include "videowindow.h"

#include <cstring>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "com/variant.h"
#include "dshow/stdfilters.h"
#include "win32/window.h"

namespace dshow {

CVideoSink::CVideoSink(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid, LPCWSTR pinName)
    : CSinkFilter(name, outer, clsid, true) {
  HRESULT hr = S_OK;
  auto pin = std::make_unique<CSinkInputPin>(this, &hr, pinName);
  pin->KeepBytes(false);  // OnSample keeps them in m_last
  AddInput(std::move(pin));
  // The presenter is given a callback instead of settings, so it fetches a view that is current
  // when it asks.
  m_presenter = std::make_unique<video::Presenter>([this] { return ViewNow(); });
}

CVideoSink::~CVideoSink() {
  m_presenter.reset();  // its thread is joined before the members it reads go
  // Released only after the presenter is gone, since its thread may be taking a reference to
  // m_mixer in ViewNow.
  if (m_mixer) m_mixer->Release();
}

namespace {

// The renderer types' layout as the picture maker knows it.
int PixelFormatOf(const GUID& subtype) {
  // Names differ because the subtypes name a pixel's colours from the high byte and libavutil by
  // their order in memory: RGB32 is stored blue first.
  if (subtype == MEDIASUBTYPE_RGB32) return AV_PIX_FMT_BGRA;
  if (subtype == MEDIASUBTYPE_RGB24) return AV_PIX_FMT_BGR24;
  if (subtype == MEDIASUBTYPE_YUY2) return AV_PIX_FMT_YUYV422;
  if (subtype == MEDIASUBTYPE_UYVY) return AV_PIX_FMT_UYVY422;
  if (subtype == MEDIASUBTYPE_YV12) return AV_PIX_FMT_YUV420P;
  // The same value as an unset Frame::format; FrameBytes gives 0 for it.
  return -1;
}

// IMixerPinConfig2 of the first input of the Overlay Mixer whose output `pin` is, or null.
IMixerPinConfig2* MixerBehind(IPin* pin) {
  // QueryPinInfo returns the filter with a reference added, which is why the way out below
  // releases it whether or not a mixer was found.
  PIN_INFO info{};
  if (!pin || FAILED(pin->QueryPinInfo(&info)) || !info.pFilter) return nullptr;
  IMixerPinConfig2* config = nullptr;
  CLSID clsid{};
  IPin* input = nullptr;
  if (SUCCEEDED(info.pFilter->GetClassID(&clsid)) && clsid == CLSID_OverlayMixer2 &&
      SUCCEEDED(info.pFilter->FindPin(L"Input0", &input)) && input) {
    // The query adds a reference of its own, so the pin can be released at once; the caller owns
    // the returned interface.
    input->QueryInterface(IID_IMixerPinConfig2, reinterpret_cast<void**>(&config));
    input->Release();
  }
  info.pFilter->Release();
  return config;
}

}  // namespace

// Goes from origin and size to edges: left 10 and width 100 give right 110.
RECT CVideoSink::ToRect(const Rect& r) {
  return RECT{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.left + r.width),
              static_cast<LONG>(r.top + r.height)};
}

// Takes a snapshot in two steps: the own settings under the lock, then the mixer's mode and key
// with the lock released. The mixer is another object with its own code, and calling it while
// holding m_csFilter could lead to a deadlock.
video::View CVideoSink::ViewNow() {
  video::View v;
  IMixerPinConfig2* mixer = nullptr;
  {
    CAutoLock l(&m_csFilter);
    HWND owner = reinterpret_cast<HWND>(m_owner);
    v.where.owner = owner;
    v.where.rect = ToRect(m_window);
    // Full screen replaces the stored position by the client area of the owner's root window; the
    // stored one is kept for when the mode ends.
    if (m_fullScreen == OATRUE && owner && IsWindow(owner)) {  // over the whole of the owner's top-level window
      v.where.owner = GetAncestor(owner, GA_ROOT);
      GetClientRect(v.where.owner, &v.where.rect);
    }
    // Without an owner the window is not shown, whatever m_visible says.
    v.where.visible = m_visible == OATRUE && owner;
    const Rect src = SourceRect(), dst = DestRect();
    v.source = ToRect(src);
    v.dest = ToRect(dst);
    // The renderer's own aspect mode counts only when there is no mixer; the block below overrides
    // it.
    v.fit = m_aspectMode == 1 ? video::Fit::LetterBox : video::Fit::Stretch;
    v.overlay = m_overlay;
    mixer = m_mixer;
    // Keeps the interface alive after the lock is released, when OnDisconnected may drop the
    // member's reference.
    if (mixer) mixer->AddRef();
  }
  if (mixer) {
    // Stretching, and no colour key, stand if the mixer's calls write nothing.
    AM_ASPECT_RATIO_MODE mode = AM_ARMODE_STRETCHED;
    mixer->GetAspectRatioMode(&mode);
    v.fit = mode == AM_ARMODE_LETTER_BOX ? video::Fit::LetterBox : mode == AM_ARMODE_CROP ? video::Fit::Crop
                                                                                         : video::Fit::Stretch;
    COLORKEY key{};
    mixer->GetColorKey(&key, nullptr);
    v.where.keyed = (key.KeyType & CK_RGB) != 0;
    v.where.key = key.LowColorValue;
    mixer->Release();
  }
  return v;
}

// Call it after the lock scope has ended, as the callers here do: the presenter's thread needs
// m_csFilter in ViewNow to see the change.
void CVideoSink::Refresh() { m_presenter->Refresh(); }

void CVideoSink::OnDisconnected(CSinkInputPin*) {
  IMixerPinConfig2* mixer = nullptr;
  {
    CAutoLock l(&m_csFilter);
    // The member is emptied under the lock and the old reference released outside it, so no
    // foreign code runs while the lock is held.
    std::swap(mixer, m_mixer);
  }
  if (mixer) mixer->Release();
  Refresh();
}

void CVideoSink::OnBeginFlush(CSinkInputPin*) { m_presenter->BeginFlush(); }
void CVideoSink::OnEndFlush(CSinkInputPin*) { m_presenter->EndFlush(); }
void CVideoSink::OnEndOfStream() {
  // The base class's handling is passed on as a callback instead of being called here, so that the
  // presenter decides when the end is reported.
  m_presenter->EndOfStream([this] { CSinkFilter::OnEndOfStream(); });
}

// The presenter goes before the base class here, while Pause and Run do it the other way round and
// leave the presenter alone if the base class fails.
STDMETHODIMP CVideoSink::Stop() {
  // A streaming thread waiting for room goes first; the renderer's thread is
  // joined unless this thread holds the lock it may be waiting for.
  m_presenter->Stop(!m_csFilter.OwnedByCurrentThread());
  return CSinkFilter::Stop();
}

STDMETHODIMP CVideoSink::Pause() {
  HRESULT hr = CSinkFilter::Pause();
  if (SUCCEEDED(hr)) m_presenter->Pause();
  return hr;
}

STDMETHODIMP CVideoSink::Run(REFERENCE_TIME start) {
  HRESULT hr = CSinkFilter::Run(start);
  if (FAILED(hr)) return hr;
  IReferenceClock* clock = nullptr;
  REFERENCE_TIME at = 0;
  {
    // The clock is referenced under the lock so that it cannot vanish before the presenter has it.
    // It may be null, and this reference ends with the call.
    CAutoLock l(&m_csFilter);
    clock = m_pClock;
    if (clock) clock->AddRef();
    at = m_tStart;
  }
  m_presenter->Run(clock, at);
  if (clock) clock->Release();
  return hr;
}

STDMETHODIMP CVideoSink::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  // IBasicVideo2 extends IBasicVideo, so one pointer answers both.
  if (riid == IID_IBasicVideo || riid == IID_IBasicVideo2) return GetInterface(static_cast<IBasicVideo2*>(this), ppv);
  return CSinkFilter::NonDelegatingQueryInterface(riid, ppv);
}

// S_FALSE is a success code, so a caller has to compare with S_OK to learn that a type was
// refused.
HRESULT CVideoSink::AcceptsType(const CMediaType* mt) { return IsUncompressedVideo(mt) ? S_OK : S_FALSE; }

// Takes over the connection's format and the mixer in front, if there is one. The mixer is looked
// up before the lock is taken, as that calls into the other filter.
HRESULT CVideoSink::OnConnected(CSinkInputPin* pin) {
  IMixerPinConfig2* mixer = MixerBehind(pin->GetConnected());
  {
    CAutoLock l(&m_csFilter);
    const CMediaType& mt = pin->CurrentMediaType();
    m_haveFormat = false;
    // The size is checked before the copy, as the format block comes from the other side and can
    // be shorter than its type promises.
    if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER) && mt.pbFormat) {
      std::memcpy(&m_vih, mt.pbFormat, sizeof m_vih);
      m_haveFormat = true;
    } else if (mt.formattype == FORMAT_VideoInfo2 && mt.cbFormat >= sizeof(VIDEOINFOHEADER2) && mt.pbFormat) {
      VIDEOINFOHEADER2 v2;
      std::memcpy(&v2, mt.pbFormat, sizeof v2);
      // Only the fields both headers share are kept, so the getters need not know which type was
      // connected.
      m_vih = VIDEOINFOHEADER{v2.rcSource, v2.rcTarget, v2.dwBitRate, v2.dwBitErrorRate, v2.AvgTimePerFrame,
                              v2.bmiHeader};
      m_haveFormat = true;
    }
    // The picture's shape: the type's aspect, else square pixels.
    const LONG h = m_vih.bmiHeader.biHeight < 0 ? -m_vih.bmiHeader.biHeight : m_vih.bmiHeader.biHeight;
    // Starts from the pixel counts, so a format without an aspect of its own is shown with square
    // pixels.
    m_aspectX = m_vih.bmiHeader.biWidth;
    m_aspectY = h;
    if (mt.formattype == FORMAT_VideoInfo2 && m_haveFormat) {
      const auto* v2 = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
      // Zero or very large values are not taken as a shape, and the pixel counts above stay. A
      // 720x576 type with 16 and 9 becomes 16:9 here, not 5:4.
      if (v2->dwPictAspectRatioX > 0 && v2->dwPictAspectRatioY > 0 && v2->dwPictAspectRatioX <= 10000 &&
          v2->dwPictAspectRatioY <= 10000) {
        m_aspectX = static_cast<LONG>(v2->dwPictAspectRatioX);
        m_aspectY = static_cast<LONG>(v2->dwPictAspectRatioY);
      }
    }
    // A frame of the previous connection may still be in m_last; GetCurrentImage refuses it until
    // a sample arrives over this one.
    m_imageReady = false;
    // From here the local holds the former mixer, so the release below drops the old reference and
    // not the new one.
    std::swap(mixer, m_mixer);
  }
  if (mixer) mixer->Release();
  Refresh();
  return S_OK;
}

SinkRecord CVideoSink::Record() {
  SinkRecord r = CSinkFilter::Record();
  std::shared_ptr<const video::Frame> last;
  {
    CAutoLock l(&m_csFilter);
    // Only the pointer is copied under the lock; the bytes, which can be many, are copied after
    // it.
    last = m_last;
  }
  if (last && r.samples) r.last = last->bits;
  r.presented = m_presenter->Presented(&r.presentedStart);
  return r;
}

// Copies the sample, since its buffer goes back to the allocator, then describes the copy and
// queues it. A sample that cannot be drawn still returns S_OK, so the stream goes on.
HRESULT CVideoSink::OnSample(CSinkInputPin* pin, IMediaSample* sample) {
  BYTE* p = nullptr;
  sample->GetPointer(&p);
  const LONG n = sample->GetActualDataLength();
  std::shared_ptr<video::Frame> frame = m_frames->Take();
  frame->bits.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) std::memcpy(frame->bits.data(), p, static_cast<size_t>(n));
  {
    CAutoLock l(&m_csFilter);
    // Published and described within one lock scope, so a reader of m_last that takes the lock
    // does not meet half-filled fields.
    m_last = frame;
    m_imageReady = true;
    if (!m_haveFormat) return S_OK;
    const BITMAPINFOHEADER& h = m_vih.bmiHeader;
    frame->width = h.biWidth;
    frame->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    frame->format = PixelFormatOf(pin->CurrentMediaType().subtype);
    // A positive height means bottom-up rows for RGB only; YUV rows run top-down whatever the
    // sign.
    frame->bottomUp = h.biHeight > 0 && (frame->format == AV_PIX_FMT_BGRA || frame->format == AV_PIX_FMT_BGR24);
    frame->aspectX = m_aspectX;
    frame->aspectY = m_aspectY;
  }
  // A sample shorter than its type's picture is kept for the record and not drawn.
  if (video::FrameBytes(frame->format, frame->width, frame->height) > static_cast<size_t>(n)) return S_OK;
  REFERENCE_TIME start = 0, stop = 0;
  // A sample without times is queued as untimed, and its start of 0 carries no meaning.
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  // Queued without holding the lock: the call can wait for room, and the thread that makes room
  // needs the lock in ViewNow.
  m_presenter->Queue(std::move(frame), timed, start);
  return S_OK;
}

STDMETHODIMP CVideoSink::put_Caption(BSTR caption) {
  CAutoLock l(&m_csFilter);
  // A null BSTR is a valid empty string. The caption is not part of the view, so there is no
  // Refresh.
  m_caption = caption ? caption : L"";
  return S_OK;
}

STDMETHODIMP CVideoSink::get_Caption(BSTR* caption) {
  if (!caption) return E_POINTER;
  CAutoLock l(&m_csFilter);
  *caption = SysAllocString(m_caption.c_str());
  // The string belongs to the caller, who frees it with SysFreeString.
  return *caption ? S_OK : E_OUTOFMEMORY;
}

// Does not go through Put, whose long would cut a handle on 64-bit Windows. An owner of 0 hides
// the window.
STDMETHODIMP CVideoSink::put_Owner(OAHWND owner) {
  {
    CAutoLock l(&m_csFilter);
    m_owner = owner;
  }
  Refresh();
  return S_OK;
}

STDMETHODIMP CVideoSink::get_Owner(OAHWND* owner) {
  if (!owner) return E_POINTER;
  CAutoLock l(&m_csFilter);
  *owner = m_owner;
  return S_OK;
}

STDMETHODIMP CVideoSink::put_MessageDrain(OAHWND drain) {
  CAutoLock l(&m_csFilter);
  // Stored and handed back; ViewNow does not read it, so nothing is refreshed.
  m_drain = drain;
  return S_OK;
}

STDMETHODIMP CVideoSink::get_MessageDrain(OAHWND* drain) {
  if (!drain) return E_POINTER;
  CAutoLock l(&m_csFilter);
  *drain = m_drain;
  return S_OK;
}

STDMETHODIMP CVideoSink::SetWindowPosition(long left, long top, long width, long height) {
  if (width < 0 || height < 0) return E_INVALIDARG;
  {
    CAutoLock l(&m_csFilter);
    // The four values change under one lock, so a view never mixes the old position with the new
    // size. Zero sizes are accepted, negative ones are not.
    m_window = {left, top, width, height, true};
  }
  Refresh();
  return S_OK;
}

STDMETHODIMP CVideoSink::GetWindowPosition(long* left, long* top, long* width, long* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  CAutoLock l(&m_csFilter);
  *left = m_window.left;
  *top = m_window.top;
  *width = m_window.width;
  *height = m_window.height;
  return S_OK;
}

STDMETHODIMP CVideoSink::GetRestorePosition(long* left, long* top, long* width, long* height) {
  // No separate restore position is kept, so the current one is the answer.
  return GetWindowPosition(left, top, width, height);
}

STDMETHODIMP CVideoSink::GetMinIdealImageSize(long* width, long* height) { return GetVideoSize(width, height); }
STDMETHODIMP CVideoSink::GetMaxIdealImageSize(long* width, long* height) { return GetVideoSize(width, height); }

STDMETHODIMP CVideoSink::get_AvgTimePerFrame(REFTIME* time) {
  if (!time) return E_POINTER;
  CAutoLock l(&m_csFilter);
  // The unit is 100 ns, so 400000 becomes 0.04 seconds.
  if (!m_haveFormat) return VFW_E_NOT_CONNECTED;
  *time = static_cast<double>(m_vih.AvgTimePerFrame) / 1e7;
  return S_OK;
}

STDMETHODIMP CVideoSink::get_BitRate(long* rate) {
  if (!rate) return E_POINTER;
  CAutoLock l(&m_csFilter);
  if (!m_haveFormat) return VFW_E_NOT_CONNECTED;
  *rate = static_cast<long>(m_vih.dwBitRate);
  return S_OK;
}

STDMETHODIMP CVideoSink::get_BitErrorRate(long* rate) {
  if (!rate) return E_POINTER;
  CAutoLock l(&m_csFilter);
  if (!m_haveFormat) return VFW_E_NOT_CONNECTED;
  *rate = static_cast<long>(m_vih.dwBitErrorRate);
  return S_OK;
}

// A negative biHeight only marks top-down rows, so the height is returned without its sign.
STDMETHODIMP CVideoSink::GetVideoSize(long* width, long* height) {
  if (!width || !height) return E_POINTER;
  CAutoLock l(&m_csFilter);
  if (!m_haveFormat) return VFW_E_NOT_CONNECTED;
  *width = m_vih.bmiHeader.biWidth;
  *height = m_vih.bmiHeader.biHeight < 0 ? -m_vih.bmiHeader.biHeight : m_vih.bmiHeader.biHeight;
  return S_OK;
}

STDMETHODIMP CVideoSink::get_VideoWidth(long* width) {
  // A dummy for the other size, so GetVideoSize's null check concerns only the caller's pointer.
  long h = 0;
  return GetVideoSize(width, &h);
}

STDMETHODIMP CVideoSink::get_VideoHeight(long* height) {
  long w = 0;
  return GetVideoSize(&w, height);
}

// Sets one edge or size of a rectangle that may still be at its default. `field` must point into
// `*rect`, as the default is filled in first and the new value written over it.
HRESULT CVideoSink::PutRect(Rect* rect, long* field, long v) {
  {
    CAutoLock l(&m_csFilter);
    // Without this the other three values would be zero. On a 720x576 frame, put_SourceLeft(100)
    // gives 100, 0, 720, 576, which Place later clips to the frame.
    if (!rect->set) *rect = rect == &m_source ? SourceRect() : DestRect();
    *field = v;
    rect->set = true;
  }
  Refresh();
  return S_OK;
}

CVideoSink::Rect CVideoSink::SourceRect() {
  // With no format the unset rectangle is empty, and Place takes an empty source as the whole
  // frame.
  if (m_source.set || !m_haveFormat) return m_source;
  long h = m_vih.bmiHeader.biHeight;
  return {0, 0, m_vih.bmiHeader.biWidth, h < 0 ? -h : h, false};
}

CVideoSink::Rect CVideoSink::DestRect() {
  if (m_dest.set) return m_dest;
  // The default follows the window's size, so resizing the window resizes the picture until a
  // destination is set. It starts at 0, 0 because it is relative to the window.
  return {0, 0, m_window.width, m_window.height, false};
}

STDMETHODIMP CVideoSink::SetSourcePosition(long left, long top, long width, long height) {
  // The right and bottom are not compared with the frame, which may change with the next
  // connection; Place clips them.
  if (width <= 0 || height <= 0 || left < 0 || top < 0) return E_INVALIDARG;
  {
    CAutoLock l(&m_csFilter);
    m_source = {left, top, width, height, true};
  }
  Refresh();
  return S_OK;
}

STDMETHODIMP CVideoSink::GetSourcePosition(long* left, long* top, long* width, long* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  CAutoLock l(&m_csFilter);
  Rect r = SourceRect();
  *left = r.left;
  *top = r.top;
  *width = r.width;
  *height = r.height;
  return S_OK;
}

STDMETHODIMP CVideoSink::GetPreferredAspectRatio(long* aspectX, long* aspectY) {
  if (!aspectX || !aspectY) return E_POINTER;
  CAutoLock l(&m_csFilter);
  if (!m_haveFormat) return VFW_E_NOT_CONNECTED;
  // Euclid's algorithm reduces the shape to lowest terms: 720 and 576 leave 144, giving 5:4. The
  // divisor is 0 only if both are 0, and then no division is done.
  long a = m_aspectX, b = m_aspectY;
  while (b) {
    long t = a % b;
    a = b;
    b = t;
  }
  *aspectX = a ? m_aspectX / a : m_aspectX;
  *aspectY = a ? m_aspectY / a : m_aspectY;
  return S_OK;
}

STDMETHODIMP CVideoSink::SetDefaultSourcePosition() {
  {
    CAutoLock l(&m_csFilter);
    // Clears the set flag with the values, so SourceRect follows the frame again.
    m_source = Rect{};
  }
  Refresh();
  return S_OK;
}

STDMETHODIMP CVideoSink::SetDestinationPosition(long left, long top, long width, long height) {
  // Left and top may be negative: Render draws just the part that falls inside the picture.
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  {
    CAutoLock l(&m_csFilter);
    m_dest = {left, top, width, height, true};
  }
  Refresh();
  return S_OK;
}

STDMETHODIMP CVideoSink::GetDestinationPosition(long* left, long* top, long* width, long* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  CAutoLock l(&m_csFilter);
  Rect r = DestRect();
  *left = r.left;
  *top = r.top;
  *width = r.width;
  *height = r.height;
  return S_OK;
}

STDMETHODIMP CVideoSink::SetDefaultDestinationPosition() {
  {
    CAutoLock l(&m_csFilter);
    m_dest = Rect{};
  }
  Refresh();
  return S_OK;
}

// Returns a BITMAPINFOHEADER followed by the bits. Callers ask twice: a null image yields the size
// needed, then a buffer of at least that size is filled. The lock is held throughout, so header
// and frame belong together.
STDMETHODIMP CVideoSink::GetCurrentImage(long* bufferSize, long* image) {
  if (!bufferSize) return E_POINTER;
  CAutoLock l(&m_csFilter);
  if (!m_haveFormat || !m_imageReady || !m_last || m_last->bits.empty()) return E_UNEXPECTED;
  BITMAPINFOHEADER header = m_vih.bmiHeader;
  const video::Frame& last = *m_last;
  std::vector<BYTE> converted;
  const BYTE* from = last.bits.data();
  // biSizeImage may be 0 for uncompressed RGB, so the size is then worked out from the header.
  DWORD bits = header.biSizeImage ? header.biSizeImage : DibImageSize(header);
  if (last.format == AV_PIX_FMT_YUV420P) {
    // Planar pictures are handed out as the RGB32 bitmap they show as.
    if (!video::ToDib(last, &converted)) return E_UNEXPECTED;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // The positive height matches the bottom-up rows ToDib writes.
    header.biHeight = last.height;
    from = converted.data();
    bits = static_cast<DWORD>(converted.size());
  } else if (bits > last.bits.size()) {
    // A sample may be shorter than its format says; no more is copied than arrived.
    bits = static_cast<DWORD>(last.bits.size());
  }
  header.biSizeImage = bits;
  // For a 320x240 planar frame this is 40 + 307200 = 307240 bytes.
  long need = static_cast<long>(sizeof header + bits);
  if (!image) {
    *bufferSize = need;
    return S_OK;
  }
  if (*bufferSize < need) return E_OUTOFMEMORY;
  auto* out = reinterpret_cast<BYTE*>(image);
  std::memcpy(out, &header, sizeof header);
  std::memcpy(out + sizeof header, from, bits);
  *bufferSize = need;
  return S_OK;
}

}  // namespace dshow
