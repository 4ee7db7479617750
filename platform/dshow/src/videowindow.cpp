#include "videowindow.h"

#include <cstring>

#include "com/variant.h"

namespace dshow {

CVideoSink::CVideoSink(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid, LPCWSTR pinName)
    : CSinkFilter(name, outer, clsid, true) {
  HRESULT hr = S_OK;
  AddInput(std::make_unique<CSinkInputPin>(this, &hr, pinName));
}

STDMETHODIMP CVideoSink::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  if (riid == IID_IBasicVideo || riid == IID_IBasicVideo2) return GetInterface(static_cast<IBasicVideo2*>(this), ppv);
  return CSinkFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CVideoSink::AcceptsType(const CMediaType* mt) { return IsUncompressedVideo(mt) ? S_OK : S_FALSE; }

HRESULT CVideoSink::OnConnected(CSinkInputPin* pin) {
  CAutoLock l(&m_csFilter);
  const CMediaType& mt = pin->CurrentMediaType();
  m_haveFormat = mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER) && mt.pbFormat;
  if (m_haveFormat) std::memcpy(&m_vih, mt.pbFormat, sizeof m_vih);
  m_frame.clear();
  return S_OK;
}

HRESULT CVideoSink::OnSample(CSinkInputPin*, IMediaSample* sample) {
  BYTE* p = nullptr;
  sample->GetPointer(&p);
  CAutoLock l(&m_csFilter);
  m_frame.assign(p, p + sample->GetActualDataLength());
  return S_OK;
}

STDMETHODIMP CVideoSink::put_Caption(BSTR caption) {
  CAutoLock l(&m_csFilter);
  m_caption = caption ? caption : L"";
  return S_OK;
}

STDMETHODIMP CVideoSink::get_Caption(BSTR* caption) {
  if (!caption) return E_POINTER;
  CAutoLock l(&m_csFilter);
  *caption = SysAllocString(m_caption.c_str());
  return *caption ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CVideoSink::put_Owner(OAHWND owner) {
  CAutoLock l(&m_csFilter);
  m_owner = owner;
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
  CAutoLock l(&m_csFilter);
  m_window = {left, top, width, height, true};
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
  return GetWindowPosition(left, top, width, height);
}

STDMETHODIMP CVideoSink::GetMinIdealImageSize(long* width, long* height) { return GetVideoSize(width, height); }
STDMETHODIMP CVideoSink::GetMaxIdealImageSize(long* width, long* height) { return GetVideoSize(width, height); }

STDMETHODIMP CVideoSink::get_AvgTimePerFrame(REFTIME* time) {
  if (!time) return E_POINTER;
  CAutoLock l(&m_csFilter);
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

STDMETHODIMP CVideoSink::GetVideoSize(long* width, long* height) {
  if (!width || !height) return E_POINTER;
  CAutoLock l(&m_csFilter);
  if (!m_haveFormat) return VFW_E_NOT_CONNECTED;
  *width = m_vih.bmiHeader.biWidth;
  *height = m_vih.bmiHeader.biHeight < 0 ? -m_vih.bmiHeader.biHeight : m_vih.bmiHeader.biHeight;
  return S_OK;
}

STDMETHODIMP CVideoSink::get_VideoWidth(long* width) {
  long h = 0;
  return GetVideoSize(width, &h);
}

STDMETHODIMP CVideoSink::get_VideoHeight(long* height) {
  long w = 0;
  return GetVideoSize(&w, height);
}

HRESULT CVideoSink::PutRect(Rect* rect, long* field, long v) {
  CAutoLock l(&m_csFilter);
  if (!rect->set) *rect = rect == &m_source ? SourceRect() : DestRect();
  *field = v;
  rect->set = true;
  return S_OK;
}

CVideoSink::Rect CVideoSink::SourceRect() {
  if (m_source.set || !m_haveFormat) return m_source;
  long h = m_vih.bmiHeader.biHeight;
  return {0, 0, m_vih.bmiHeader.biWidth, h < 0 ? -h : h, false};
}

CVideoSink::Rect CVideoSink::DestRect() {
  if (m_dest.set) return m_dest;
  return {0, 0, m_window.width, m_window.height, false};
}

STDMETHODIMP CVideoSink::SetSourcePosition(long left, long top, long width, long height) {
  if (width <= 0 || height <= 0 || left < 0 || top < 0) return E_INVALIDARG;
  CAutoLock l(&m_csFilter);
  m_source = {left, top, width, height, true};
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
  const long w = m_vih.bmiHeader.biWidth;
  const long h = m_vih.bmiHeader.biHeight < 0 ? -m_vih.bmiHeader.biHeight : m_vih.bmiHeader.biHeight;
  long a = w, b = h;
  while (b) {
    long t = a % b;
    a = b;
    b = t;
  }
  *aspectX = a ? w / a : w;
  *aspectY = a ? h / a : h;
  return S_OK;
}

STDMETHODIMP CVideoSink::SetDefaultSourcePosition() {
  CAutoLock l(&m_csFilter);
  m_source = Rect{};
  return S_OK;
}

STDMETHODIMP CVideoSink::SetDestinationPosition(long left, long top, long width, long height) {
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  CAutoLock l(&m_csFilter);
  m_dest = {left, top, width, height, true};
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
  CAutoLock l(&m_csFilter);
  m_dest = Rect{};
  return S_OK;
}

STDMETHODIMP CVideoSink::GetCurrentImage(long* bufferSize, long* image) {
  if (!bufferSize) return E_POINTER;
  CAutoLock l(&m_csFilter);
  if (!m_haveFormat || m_frame.empty()) return E_UNEXPECTED;
  BITMAPINFOHEADER header = m_vih.bmiHeader;
  DWORD bits = header.biSizeImage ? header.biSizeImage : DibImageSize(header);
  if (bits > m_frame.size()) bits = static_cast<DWORD>(m_frame.size());
  header.biSizeImage = bits;
  long need = static_cast<long>(sizeof header + bits);
  if (!image) {
    *bufferSize = need;
    return S_OK;
  }
  if (*bufferSize < need) return E_OUTOFMEMORY;
  auto* out = reinterpret_cast<BYTE*>(image);
  std::memcpy(out, &header, sizeof header);
  std::memcpy(out + sizeof header, m_frame.data(), bits);
  *bufferSize = need;
  return S_OK;
}

}  // namespace dshow
