// VBI stand-ins: the WST codec (raw VBI lines to teletext, bytes passed on),
// and the WST and line-21 decoders, which keep their service state and give
// a picture of their background colour for the renderer.
#include <cstring>

#include "dshow/amline21.h"
#include "dshow/stdfilters.h"
#include "dshow/transfrm.h"
#include "dshow/wst.h"
#include "wst_draw.h"
#include "renderers.h"
#include "sink.h"

namespace dshow {

namespace {

CMediaType VbiType(const GUID& subtype) {
  CMediaType mt(&MEDIATYPE_VBI);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_None);
  return mt;
}

// Takes one raw VBI format in and offers one teletext format out; the base class moves the samples
// and calls Transform for each.
class CWstCodec final : public CTransformFilter {
 public:
  explicit CWstCodec(LPUNKNOWN outer) : CTransformFilter("WST Codec", outer, CLSID_WSTCodec) {}
  HRESULT CheckInputType(const CMediaType* mt) override {
    return *mt->Type() == MEDIATYPE_VBI && *mt->Subtype() == MEDIASUBTYPE_VBI_RAW8 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The input type is ignored here because CheckInputType has already limited it to raw VBI.
  HRESULT CheckTransform(const CMediaType*, const CMediaType* out) override {
    return *out->Type() == MEDIATYPE_VBI && *out->Subtype() == MEDIASUBTYPE_TELETEXT ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    *mt = VbiType(MEDIASUBTYPE_TELETEXT);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
    // Asks for four buffers of 65,536 bytes. At 42 bytes a packet one buffer holds 1,560 packets,
    // 65,520 bytes, with 16 left over. Transform goes by the size of the buffer it gets, so
    // another granted size also works.
    ALLOCATOR_PROPERTIES want{4, 64 * 1024, 1, 0}, got{};
    return alloc->SetProperties(&want, &got);
  }
  // Each raw line that carries a packet gives its 42 bytes; a field without any gives nothing.
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE *src = nullptr, *dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    // Whole lines only: the division drops an incomplete line at the end of the sample.
    const LONG lines = in->GetActualDataLength() / wst::kLineSamples;
    LONG n = 0;
    wst::Packet packet;
    // Stops while a whole packet still fits, before the copy could run past the output buffer;
    // lines after that point are dropped.
    for (LONG i = 0; i < lines && n + static_cast<LONG>(packet.size()) <= out->GetSize(); ++i) {
      if (!wst::SliceLine(src + i * wst::kLineSamples, wst::kLineSamples, &packet)) continue;
      std::memcpy(dst + n, packet.data(), packet.size());
      n += static_cast<LONG>(packet.size());
    }
    // The length is what was written, not the buffer's size. When it is zero, S_FALSE makes
    // CTransformFilter::Receive drop the buffer and still report success upstream.
    out->SetActualDataLength(n);
    return n ? S_OK : S_FALSE;
  }
};

// A decoder that turns its data into an overlay picture (32-bit, its output
// format); the picture is its background colour, or all zero when transparent.
class COverlayDecoder : public CTransformFilter {
 public:
  COverlayDecoder(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid, const GUID& major)
      : CTransformFilter(name, outer, clsid), m_major(major) {
    // The size until SetFormat changes it: 720 by 576 pixels at 4 bytes each, which comes to
    // 1,658,880 bytes. biSizeImage has to be filled in because the sample size, the buffer size
    // and the length drawn are all taken from it.
    m_format.biSize = sizeof m_format;
    m_format.biWidth = 720;
    m_format.biHeight = 576;
    m_format.biPlanes = 1;
    m_format.biBitCount = 32;
    m_format.biCompression = BI_RGB;
    m_format.biSizeImage = DibImageSize(m_format);
  }
  HRESULT CheckInputType(const CMediaType* mt) override {
    return *mt->Type() == m_major ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT CheckTransform(const CMediaType*, const CMediaType* out) override {
    return *out->Type() == MEDIATYPE_Video && *out->Subtype() == MEDIASUBTYPE_RGB32 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    // SetFormat may run on another thread, so the size and the header are read under one lock and
    // describe the same picture.
    CAutoLock l(&m_csState);
    *mt = CMediaType(&MEDIATYPE_Video);
    mt->SetSubtype(&MEDIASUBTYPE_RGB32);
    mt->SetFormatType(&FORMAT_VideoInfo);
    mt->SetSampleSize(m_format.biSizeImage);
    VIDEOINFOHEADER vih{};
    // In units of 100 ns: 400,000 is 40 ms a picture, or 25 pictures a second.
    vih.AvgTimePerFrame = 400000;
    vih.bmiHeader = m_format;
    mt->SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof vih);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
    CAutoLock l(&m_csState);
    // Two buffers, each for one whole picture of the present format. SetFormat refuses a change
    // once the output is connected, so the size agreed here keeps matching m_format.
    ALLOCATOR_PROPERTIES want{2, static_cast<LONG>(m_format.biSizeImage), 1, 0}, got{};
    return alloc->SetProperties(&want, &got);
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE* src = nullptr;
    in->GetPointer(&src);
    BYTE* dst = nullptr;
    out->GetPointer(&dst);
    // Held from here to the end, so OnData and Draw run with the lock already taken and a setting
    // can't change halfway through a picture.
    CAutoLock l(&m_csState);
    // The data is stored and handed to OnData before m_on is looked at, so a decoder that is off
    // still follows its input and has its state ready when turned on.
    m_lastData.assign(src, src + in->GetActualDataLength());
    OnData(m_pInput->CurrentMediaType().subtype);
    if (!m_on) return S_FALSE;  // nothing to show
    // The smaller of the two sizes, so Draw neither overruns the buffer nor goes past the picture.
    LONG n = std::min(out->GetSize(), static_cast<LONG>(m_format.biSizeImage));
    Draw(dst, n);
    out->SetActualDataLength(n);
    return S_OK;
  }

 protected:
  HRESULT GetFormat(LPBITMAPINFOHEADER header) {
    if (!header) return E_POINTER;
    CAutoLock l(&m_csState);
    *header = m_format;
    return S_OK;
  }
  // A new size (32-bit only); VFW_E_ALREADY_CONNECTED once the output is connected.
  HRESULT SetFormat(LPBITMAPINFO info) {
    if (!info) return E_POINTER;
    const BITMAPINFOHEADER& h = *reinterpret_cast<const BITMAPINFOHEADER*>(info);  // its first member
    // A negative height passes, since a DIB uses it for rows stored from the top down; a zero
    // height or a width of zero or less does not.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biBitCount != 32) return E_INVALIDARG;
    // The connection has already fixed the picture size in its media type and its buffers, so a
    // new format has to come before it.
    if (m_pOutput && m_pOutput->IsConnected()) return VFW_E_ALREADY_CONNECTED;
    CAutoLock l(&m_csState);
    m_format = h;
    // The caller's biSize and biSizeImage are not relied on; both are set again from the structure
    // and the accepted format.
    m_format.biSize = sizeof m_format;
    m_format.biSizeImage = DibImageSize(m_format);
    return S_OK;
  }

  // What came in (m_lastData, of the input's subtype), under the state lock.
  virtual void OnData(const GUID&) {}
  // The picture of what is shown now: the background colour, or all zero when transparent.
  virtual void Draw(BYTE* dst, LONG n) {
    DWORD color = m_opaque ? m_background : 0;
    // Writes whole pixels only: with n at 10 it fills bytes 0 to 7 and leaves the last two as they
    // were.
    for (LONG i = 0; i + 4 <= n; i += 4) std::memcpy(dst + i, &color, 4);
  }

  // The interfaces' plain values, read and written under the state lock.
  template <class T>
  HRESULT Read(T* out, const T& field) {
    // The null check needs no lock. The lock is taken in here, so the one-line getters built on
    // this need none of their own.
    if (!out) return E_POINTER;
    CAutoLock l(&m_csState);
    *out = field;
    return S_OK;
  }
  template <class T>
  HRESULT Write(T& field, const T& value) {
    CAutoLock l(&m_csState);
    field = value;
    return S_OK;
  }
  // An on/off value an interface shows as one of two enumerators.
  template <class E>
  HRESULT ReadFlag(E* out, const bool& flag, E on, E off) {
    if (!out) return E_POINTER;
    CAutoLock l(&m_csState);
    *out = flag ? on : off;
    return S_OK;
  }
  template <class E>
  HRESULT WriteFlag(bool& flag, E value, E on, E off) {
    // A value that is neither enumerator is refused and the flag keeps its setting, rather than
    // being taken for off.
    if (value != on && value != off) return E_INVALIDARG;
    return Write(flag, value == on);
  }

  // Guards the settings and the decoder state, derived classes' included, between the streaming
  // thread in Transform and the callers of the interface methods.
  CCritSec m_csState;
  GUID m_major;
  BITMAPINFOHEADER m_format{};
  // Off at first: Transform delivers no picture until SetServiceState turns it on.
  bool m_on = false;
  bool m_opaque = true;
  DWORD m_background = 0;
  BOOL m_redraw = FALSE;
  // The bytes of the latest input sample, replaced by each Transform; OnData reads them from here
  // because it is given just the subtype.
  std::vector<BYTE> m_lastData;
};

// Collects teletext packets in m_store as samples arrive and draws the chosen page from it. The
// interface methods and the streaming thread meet in Shown, which picks the held copy, the stored
// page or a blank one.
class CWstDecoder final : public COverlayDecoder, public IAMWstDecoder {
 public:
  explicit CWstDecoder(LPUNKNOWN outer) : COverlayDecoder("WST Decoder", outer, CLSID_WSTDecoder, MEDIATYPE_VBI) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The cast selects the IAMWstDecoder base, whose pointer differs from that of the filter's own
    // interfaces; the other ids go up the chain.
    if (riid == IID_IAMWstDecoder) return GetInterface(static_cast<IAMWstDecoder*>(this), ppv);
    return COverlayDecoder::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP GetDecoderLevel(AM_WST_LEVEL* level) override {
    if (!level) return E_POINTER;
    *level = AM_WST_LEVEL_1_5;
    return S_OK;
  }
  STDMETHODIMP GetCurrentService(AM_WST_SERVICE* service) override {
    if (!service) return E_POINTER;
    *service = AM_WST_SERVICE_Text;
    return S_OK;
  }
  STDMETHODIMP GetServiceState(AM_WST_STATE* state) override { return ReadFlag(state, m_on, AM_WST_STATE_On, AM_WST_STATE_Off); }
  STDMETHODIMP SetServiceState(AM_WST_STATE state) override { return WriteFlag(m_on, state, AM_WST_STATE_On, AM_WST_STATE_Off); }
  STDMETHODIMP GetOutputFormat(LPBITMAPINFOHEADER header) override { return GetFormat(header); }
  STDMETHODIMP SetOutputFormat(LPBITMAPINFO info) override { return SetFormat(info); }
  STDMETHODIMP GetBackgroundColor(DWORD* color) override { return Read(color, m_background); }
  STDMETHODIMP SetBackgroundColor(DWORD color) override { return Write(m_background, color); }
  STDMETHODIMP GetRedrawAlways(LPBOOL option) override { return Read(option, m_redraw); }
  STDMETHODIMP SetRedrawAlways(BOOL option) override { return Write(m_redraw, option); }
  STDMETHODIMP GetDrawBackgroundMode(AM_WST_DRAWBGMODE* mode) override { return ReadFlag(mode, m_opaque, AM_WST_DRAWBGMODE_Opaque, AM_WST_DRAWBGMODE_Transparent); }
  STDMETHODIMP SetDrawBackgroundMode(AM_WST_DRAWBGMODE mode) override { return WriteFlag(m_opaque, mode, AM_WST_DRAWBGMODE_Opaque, AM_WST_DRAWBGMODE_Transparent); }
  STDMETHODIMP SetAnswerMode(BOOL answer) override { return Write(m_answer, answer); }
  STDMETHODIMP GetAnswerMode(BOOL* answer) override { return Read(answer, m_answer); }
  STDMETHODIMP GetHoldPage(BOOL* hold) override { return Read(hold, m_hold); }
  // The page asked for (page codes as the page shows them, 0x100 for 100),
  // its sub-page and, into pucPageData when given, its 24 rows of 40
  // characters. A page not received yet shows its number and the header of
  // the page that came last; a held page stays as it was when hold began.
  STDMETHODIMP GetCurrentPage(PAM_WST_PAGE page) override {
    if (!page) return E_POINTER;
    CAutoLock l(&m_csState);
    // Has to come before m_shownSub is read below, because the lookup in Shown sets it to the
    // sub-page it found.
    const wst::PageText text = Shown();
    page->dwPageNr = m_page.dwPageNr;
    page->dwSubPage = m_shownSub;
    if (page->pucPageData)
      for (int r = 0; r < wst::kRows; ++r) std::memcpy(page->pucPageData + r * wst::kColumns, text[r].data(), wst::kColumns);
    return S_OK;
  }
  // Magazines 1 to 8: codes 0x100 to 0x8FF; E_INVALIDARG otherwise.
  STDMETHODIMP SetCurrentPage(AM_WST_PAGE page) override {
    // The digits are hexadecimal places: page 100 is 0x100, while a plain decimal 100 is 0x64 and
    // is refused. The sub-page may be 0 to 79.
    if (page.dwPageNr < 0x100 || page.dwPageNr > 0x8FF || page.dwSubPage > 79) return E_INVALIDARG;
    CAutoLock l(&m_csState);
    m_page.dwPageNr = page.dwPageNr;
    m_page.dwSubPage = page.dwSubPage;
    // Stands as the sub-page to report until Shown finds a stored page and puts that one's number
    // here.
    m_shownSub = page.dwSubPage;
    // Ends the freeze, as Shown would otherwise go on returning the old page's copy in m_held.
    m_holding = false;
    return S_OK;
  }
  STDMETHODIMP SetHoldPage(BOOL hold) override {
    CAutoLock l(&m_csState);
    m_hold = hold;
    // Cleared before Shown is called, so that holding again takes a fresh copy of the page; with
    // it still set, Shown would return the old m_held.
    m_holding = false;
    if (hold) {
      m_held = Shown();
      m_holding = true;
    }
    return S_OK;
  }

 private:
  void OnData(const GUID& subtype) override {
    wst::Packet packet;
    if (subtype == MEDIASUBTYPE_VBI_RAW8) {
      // Raw samples are cut into lines of kLineSamples bytes. A remainder shorter than a line is
      // skipped, and so are lines that give no packet.
      for (size_t at = 0; at + wst::kLineSamples <= m_lastData.size(); at += wst::kLineSamples)
        if (wst::SliceLine(m_lastData.data() + at, wst::kLineSamples, &packet)) m_store.Add(packet);
    } else {
      // Other subtypes are taken as packets laid end to end, as CWstCodec writes them; an
      // incomplete one at the end is left out.
      for (size_t at = 0; at + packet.size() <= m_lastData.size(); at += packet.size()) {
        std::memcpy(packet.data(), m_lastData.data() + at, packet.size());
        m_store.Add(packet);
      }
    }
  }
  // The shown page over the background; drawn again only when it changed.
  void Draw(BYTE* dst, LONG n) override {
    // Shown also returns the held copy, so a held page compares equal from picture to picture and
    // is not drawn again.
    const wst::PageText text = Shown();
    if (text != m_drawnText || m_drawnOpaque != m_opaque || m_drawnBackground != m_background ||
        m_picture.size() != static_cast<size_t>(n)) {
      // Starts from zeros at the new size, so nothing of the previous picture remains under the
      // page. The three values stored after drawing are what the next call compares with.
      m_picture.assign(static_cast<size_t>(n), 0);
      wst::DrawPage(text, m_format, m_background, m_opaque, m_picture.data(), n);
      m_drawnText = text;
      m_drawnOpaque = m_opaque;
      m_drawnBackground = m_background;
    }
    // Copied even when nothing changed, because each call may get a different output buffer with
    // other contents.
    std::memcpy(dst, m_picture.data(), static_cast<size_t>(n));
  }
  // What the page shows now (state lock held).
  wst::PageText Shown() {
    if (m_holding) return m_held;
    wst::PageText text;
    int sub = 0;
    const int code = static_cast<int>(m_page.dwPageNr);
    // When the store has the page, the sub-page found is remembered for GetCurrentPage; when it
    // hasn't, m_shownSub keeps its value and a blank page with the last header stands in.
    if (m_store.Find(code, static_cast<int>(m_page.dwSubPage), m_answer != FALSE, &text, &sub)) {
      m_shownSub = static_cast<DWORD>(sub);
      return text;
    }
    return wst::BlankPage(code, m_store.LastHeader());
  }

  BOOL m_answer = FALSE;
  BOOL m_hold = FALSE;
  // Set while m_held is the page to show. It is separate from m_hold, the value GetHoldPage
  // reports, so that SetHoldPage can clear it for the lookup.
  bool m_holding = false;
  wst::PageText m_held{};
  // Page 100 until SetCurrentPage asks for another.
  AM_WST_PAGE m_page{0x100, 0, nullptr};
  DWORD m_shownSub = 0;
  wst::PageStore m_store;
  std::vector<BYTE> m_picture;  // the last drawing
  // This and the two below record what m_picture was drawn from; Draw compares them with the
  // present values.
  wst::PageText m_drawnText{};
  bool m_drawnOpaque = false;
  DWORD m_drawnBackground = 0;
};

// Keeps the caption settings and overrides neither OnData nor Draw, so its picture is the base
// class's plain background.
class CLine21Decoder final : public COverlayDecoder, public IAMLine21Decoder {
 public:
  CLine21Decoder(LPUNKNOWN outer, REFCLSID clsid)
      : COverlayDecoder("Line 21 Decoder", outer, clsid, MEDIATYPE_AUXLine21Data) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IAMLine21Decoder) return GetInterface(static_cast<IAMLine21Decoder*>(this), ppv);
    return COverlayDecoder::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP GetDecoderLevel(AM_LINE21_CCLEVEL* level) override {
    if (!level) return E_POINTER;
    *level = AM_L21_CCLEVEL_TC2;
    return S_OK;
  }
  STDMETHODIMP GetCurrentService(AM_LINE21_CCSERVICE* service) override {
    if (!service) return E_POINTER;
    CAutoLock l(&m_csState);
    *service = m_service;
    return S_OK;
  }
  STDMETHODIMP SetCurrentService(AM_LINE21_CCSERVICE service) override {
    // Services from None up to XDS are accepted, and of the values above XDS just DefChannel; a
    // refused value leaves m_service alone.
    if (service < AM_L21_CCSERVICE_None || service >= AM_L21_CCSERVICE_Invalid ||
        (service > AM_L21_CCSERVICE_XDS && service != AM_L21_CCSERVICE_DefChannel))
      return E_INVALIDARG;
    CAutoLock l(&m_csState);
    m_service = service;
    return S_OK;
  }
  STDMETHODIMP GetServiceState(AM_LINE21_CCSTATE* state) override { return ReadFlag(state, m_on, AM_L21_CCSTATE_On, AM_L21_CCSTATE_Off); }
  STDMETHODIMP SetServiceState(AM_LINE21_CCSTATE state) override { return WriteFlag(m_on, state, AM_L21_CCSTATE_On, AM_L21_CCSTATE_Off); }
  STDMETHODIMP GetOutputFormat(LPBITMAPINFOHEADER header) override { return GetFormat(header); }
  STDMETHODIMP SetOutputFormat(LPBITMAPINFO info) override { return SetFormat(info); }
  STDMETHODIMP GetBackgroundColor(DWORD* color) override { return Read(color, m_background); }
  STDMETHODIMP SetBackgroundColor(DWORD color) override { return Write(m_background, color); }
  STDMETHODIMP GetRedrawAlways(LPBOOL option) override { return Read(option, m_redraw); }
  STDMETHODIMP SetRedrawAlways(BOOL option) override { return Write(m_redraw, option); }
  STDMETHODIMP GetDrawBackgroundMode(AM_LINE21_DRAWBGMODE* mode) override { return ReadFlag(mode, m_opaque, AM_L21_DRAWBGMODE_Opaque, AM_L21_DRAWBGMODE_Transparent); }
  STDMETHODIMP SetDrawBackgroundMode(AM_LINE21_DRAWBGMODE mode) override { return WriteFlag(m_opaque, mode, AM_L21_DRAWBGMODE_Opaque, AM_L21_DRAWBGMODE_Transparent); }

 private:
  AM_LINE21_CCSERVICE m_service = AM_L21_CCSERVICE_Caption1;
};

}  // namespace

HRESULT CreateWstCodec(LPUNKNOWN outer, REFIID riid, void** ppv) { return MakeFilter<CWstCodec>(outer, riid, ppv); }
HRESULT CreateWstDecoder(LPUNKNOWN outer, REFIID riid, void** ppv) { return MakeFilter<CWstDecoder>(outer, riid, ppv); }
HRESULT CreateLine21Decoder(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* f = new (std::nothrow) CLine21Decoder(outer, CLSID_Line21Decoder);
  if (!f) return E_OUTOFMEMORY;
  // Holds the new object, whose count starts at zero, through the query. If the query fails, the
  // release below deletes it; if it succeeds, the caller's reference keeps it alive.
  f->NonDelegatingAddRef();
  HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}

}  // namespace dshow
