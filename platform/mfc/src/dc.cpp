/*
 * Wraps Windows device contexts in CDC objects and forwards drawing, selection and mapping calls
 * to GDI. A CDC either owns its handle and deletes it, or borrows it, marked by m_bTemporary, and
 * leaves it alone. FromHandle keeps borrowed wrappers in a per-thread map until DeleteTempMap
 * empties it, so the pointers it returns must not be kept beyond that. The paint, client and
 * window variants borrow a handle in the constructor, give it back to Windows in the destructor
 * and then detach, which leaves the base destructor nothing to delete.
 */
#include "mfc/dc.h"

#include <memory>
#include <unordered_map>

#include "mfc/wnd.h"

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {
struct TempDcs {
  std::unordered_map<HDC, std::unique_ptr<CDC>> map;
  void Clear() {
    // Detaching first leaves each wrapper with a null handle, so destroying it can't delete a
    // device context that belongs to someone else.
    for (auto& [h, dc] : map) dc->Detach();
    map.clear();
  }
  ~TempDcs() { Clear(); }
};
thread_local TempDcs t_temp;
}  // namespace

namespace mfc {
void DeleteGdiTempObjects();
void DeleteDcTempObjects() {
  t_temp.Clear();
  DeleteGdiTempObjects();
}
}  // namespace mfc

void CDC::DeleteTempMap() { mfc::DeleteDcTempObjects(); }

CDC::~CDC() {
  if (m_hDC && !m_bTemporary) ::DeleteDC(m_hDC);
}

CDC* CDC::FromHandle(HDC h) {
  if (!h) return nullptr;
  auto it = t_temp.map.find(h);
  if (it == t_temp.map.end()) {
    auto dc = std::make_unique<CDC>();
    dc->Borrow(h);
    it = t_temp.map.emplace(h, std::move(dc)).first;
  }
  return it->second.get();
}

BOOL CDC::Attach(HDC h) {
  // A null handle is refused, which is how a failed creation call becomes FALSE in the functions
  // below. A handle already held is not overwritten, as it would leak.
  if (!h || m_hDC) return FALSE;
  m_hDC = m_hAttribDC = h;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  m_bTemporary = false;
  return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode) {
  return Attach(::CreateDC(driver, device, output, devmode));
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // A borrowed handle is only forgotten here, and that counts as success.
  BOOL ok = m_bTemporary ? TRUE : ::DeleteDC(m_hDC);
  m_hDC = m_hAttribDC = nullptr;
  m_bTemporary = false;
  return ok;
}

void CDC::Borrow(HDC h) {
  if (Attach(h)) m_bTemporary = true;
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// Puts h into the device context and wraps the object it displaced, which the caller needs in
// order to select it back later. Returns null when either handle is missing or GDI refuses. GDI
// hands back an object of the same kind, so W fits both the new one and the old one.
template <class W, class H>
W* CDC::SelectTyped(H h) {
  if (!m_hDC || !h) return nullptr;
  HGDIOBJ old = ::SelectObject(m_hDC, h);
  if (!old || old == HGDI_ERROR) return nullptr;
  return W::FromHandle(static_cast<decltype(h)>(old));
}

CPen* CDC::SelectObject(CPen* pen) { return pen ? SelectTyped<CPen>(static_cast<HPEN>(*pen)) : nullptr; }
CBrush* CDC::SelectObject(CBrush* brush) {
  return brush ? SelectTyped<CBrush>(static_cast<HBRUSH>(*brush)) : nullptr;
}
CFont* CDC::SelectObject(CFont* font) { return font ? SelectTyped<CFont>(static_cast<HFONT>(*font)) : nullptr; }
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return bitmap ? SelectTyped<CBitmap>(static_cast<HBITMAP>(*bitmap)) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ stock = ::GetStockObject(index);
  if (!m_hDC || !stock) return nullptr;
  HGDIOBJ old = ::SelectObject(m_hDC, stock);
  return old && old != HGDI_ERROR ? CGdiObject::FromHandle(old) : nullptr;
}

CPalette* CDC::SelectPalette(CPalette* pal, BOOL background) {
  if (!m_hDC || !pal) return nullptr;
  return CPalette::FromHandle(::SelectPalette(m_hDC, *pal, background));
}

CPoint CDC::SetViewportOrg(int x, int y) {
  // Zeroed first, so a call that fails without writing it yields (0, 0) and not stack contents.
  // The similar functions below rely on the same.
  POINT old{};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return CPoint(old.x, old.y);
}

CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return CPoint(old.x, old.y);
}

CSize CDC::SetWindowExt(int cx, int cy) {
  SIZE old{};
  ::SetWindowExtEx(m_hDC, cx, cy, &old);
  return CSize(old.cx, old.cy);
}

CSize CDC::SetViewportExt(int cx, int cy) {
  SIZE old{};
  ::SetViewportExtEx(m_hDC, cx, cy, &old);
  return CSize(old.cx, old.cy);
}

CSize CDC::GetWindowExt() const {
  SIZE s{};
  ::GetWindowExtEx(m_hDC, &s);
  return CSize(s.cx, s.cy);
}

CSize CDC::GetViewportExt() const {
  SIZE s{};
  ::GetViewportExtEx(m_hDC, &s);
  return CSize(s.cx, s.cy);
}

CPoint CDC::GetWindowOrg() const {
  POINT p{};
  ::GetWindowOrgEx(m_hDC, &p);
  return CPoint(p.x, p.y);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  POINT old{};
  ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
  return CPoint(old.x, old.y);
}

CPoint CDC::GetViewportOrg() const {
  POINT p{};
  ::GetViewportOrgEx(m_hDC, &p);
  return CPoint(p.x, p.y);
}

CPoint CDC::SetBrushOrg(int x, int y) {
  POINT old{};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return CPoint(old.x, old.y);
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old{};
  ::MoveToEx(m_hDC, x, y, &old);
  return CPoint(old.x, old.y);
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  ::SetBkColor(m_hDC, c);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  // RECT holds edges, not sizes: x 10 with cx 5 gives left 10 and right 15, and column 15 itself
  // is not painted.
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, c);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left strips stop one pixel short, which leaves the top-right and bottom-left
  // corners to the second colour.
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  // The negative width reaches back from the far edge: x 0 with cx 10 spans 10 to 9, the last
  // column inside the rectangle.
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const {
  SIZE s{};
  ::GetTextExtentPoint32(m_hDC, text, count, &s);
  return CSize(s.cx, s.cy);
}

int CDC::StartDoc(LPCSTR docName) {
  DOCINFO info{};
  info.cbSize = sizeof info;
  info.lpszDocName = docName;
  return ::StartDoc(m_hDC, &info);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  Borrow(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
  // EndPaint takes the same window and m_ps as BeginPaint, and must come before Detach clears
  // m_hDC.
  if (m_hDC) ::EndPaint(m_hWnd, &m_ps);
  Detach();
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  // A null wnd gives a null m_hWnd, for which GetDC returns the context of the whole screen.
  Borrow(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
  Detach();
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  Borrow(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
  Detach();
}
