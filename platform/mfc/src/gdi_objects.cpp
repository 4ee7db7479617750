/*
 * Wraps GDI handles and settles who deletes them: an owning wrapper calls ::DeleteObject when it
 * is destroyed, a temporary one leaves the handle alone. Take receives newly made handles, Share
 * borrows existing ones such as stock objects, and FromHandle hands out wrappers from a per-thread
 * map. Those wrappers last until DeleteGdiTempObjects runs or the thread ends, so a pointer from
 * FromHandle must not be kept beyond that.
 */
#include "mfc/gdi_objects.h"

#include <map>
#include <memory>
#include <typeindex>
#include <utility>

#include "mfc/dc.h"
#include "win32/resource.h"

struct GdiTempAccess {
  static void Release(CGdiObject& o) { o.m_hObject = nullptr; }
  static void MarkTemporary(CGdiObject& o) { o.m_bTemporary = true; }
};

namespace {
// Temporary wrappers by (class, handle): a handle reused for another kind of
// object never answers a wrapper of the wrong class.
struct TempObjects {
  std::map<std::pair<std::type_index, HGDIOBJ>, std::unique_ptr<CGdiObject>> map;
  void Clear() {
    // The handle is dropped first because a wrapper that went through Detach and Attach no longer
    // counts as temporary, and its destructor would delete the object.
    for (auto& [key, o] : map) GdiTempAccess::Release(*o);
    map.clear();
  }
  ~TempObjects() { Clear(); }
};
thread_local TempObjects t_temp;

template <class T>
T* TempWrapper(HGDIOBJ h) {
  if (!h) return nullptr;
  auto key = std::make_pair(std::type_index(typeid(T)), h);
  auto it = t_temp.map.find(key);
  if (it == t_temp.map.end()) {
    auto o = std::make_unique<T>();
    o->m_hObject = h;
    GdiTempAccess::MarkTemporary(*o);
    it = t_temp.map.emplace(key, std::move(o)).first;
  }
  return static_cast<T*>(it->second.get());
}
}  // namespace

namespace mfc {
void DeleteGdiTempObjects() { t_temp.Clear(); }
}  // namespace mfc

CGdiObject::~CGdiObject() {
  if (m_hObject && !m_bTemporary) ::DeleteObject(m_hObject);
}

BOOL CGdiObject::Take(HGDIOBJ h) {
  // When this wrapper is already in use, the newly made object has no other owner, so it is
  // deleted here rather than leaked. A null h falls through to Attach, which returns FALSE.
  if (h && m_hObject) {
    ::DeleteObject(h);
    return FALSE;
  }
  return Attach(h);
}

BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h || m_hObject) return FALSE;
  m_hObject = h;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  // Clearing the flag makes the next attached handle an owned one.
  m_bTemporary = false;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // A borrowed handle is just let go, which counts as success; the object itself lives on.
  BOOL ok = m_bTemporary ? TRUE : ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  m_bTemporary = false;
  return ok;
}

BOOL CGdiObject::Share(HGDIOBJ h) {
  if (!Attach(h)) return FALSE;
  m_bTemporary = true;
  return TRUE;
}

BOOL CGdiObject::CreateStockObject(int index) { return Share(::GetStockObject(index)); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return TempWrapper<CGdiObject>(h); }
CPen* CPen::FromHandle(HPEN h) { return TempWrapper<CPen>(h); }
CBrush* CBrush::FromHandle(HBRUSH h) { return TempWrapper<CBrush>(h); }
CFont* CFont::FromHandle(HFONT h) { return TempWrapper<CFont>(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return TempWrapper<CBitmap>(h); }
CPalette* CPalette::FromHandle(HPALETTE h) { return TempWrapper<CPalette>(h); }
CRgn* CRgn::FromHandle(HRGN h) { return TempWrapper<CRgn>(h); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap ? Take(::CreatePatternBrush(*bitmap)) : FALSE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
  return Take(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                             outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize10, LPCSTR faceName, CDC* dc) {
  LOGFONT lf{};
  int dpi = dc && dc->m_hDC ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
  if (dpi <= 0) dpi = 96;
  // The size is in tenths of a point, so the divisor is 72 * 10, and adding 360 rounds to the
  // nearest pixel. At 96 dpi, 120 gives (11520 + 360) / 720 = 16, stored as -16; the minus sign
  // asks for character height rather than cell height.
  lf.lfHeight = -((pointSize10 * dpi + 360) / 720);
  lf.lfWeight = FW_NORMAL;
  if (faceName) {
    size_t i = 0;
    // Stops one short of the array so that the terminator fits; a longer name is cut.
    for (; faceName[i] && i + 1 < sizeof lf.lfFaceName; ++i) lf.lfFaceName[i] = faceName[i];
    lf.lfFaceName[i] = '\0';
  }
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(LPCSTR name) {
  return Take(::LoadBitmap(win32::DefaultResourceModule(), name));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Take(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

CSize CBitmap::GetBitmapDimension() const {
  BITMAP bm{};
  if (!m_hObject || !GetBitmap(&bm)) return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight);
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  if (!m_hObject || !a) return ERROR;
  return ::CombineRgn(*this, *a, b ? static_cast<HRGN>(*b) : nullptr, mode);
}

int CRgn::CopyRgn(const CRgn* src) {
  if (!m_hObject || !src) return ERROR;
  return ::CombineRgn(*this, *src, nullptr, RGN_COPY);
}
