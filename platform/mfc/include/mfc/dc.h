// The class library's device contexts over the drawing layer: CDC (owns a DC
// it created, attaches to others), CPaintDC (BeginPaint/EndPaint), CClientDC
// and CWindowDC (GetDC/ReleaseDC). Selecting an object answers the previous
// one as a temporary wrapper.
#pragma once

#include "mfc/gdi_objects.h"

// Wraps a drawing-context handle so that drawing, selection, mapping and printing are called as
// methods. The inline methods forward to the Win32 function of the same name on m_hDC, so colours,
// selected objects, mapping and clipping live in the DC itself, and two wrappers of one handle see
// the same state. The :: in those calls is needed because the member names hide the global ones.
// The derived classes tie getting a window's DC and giving it back to an object's lifetime, so
// they belong in a scope no longer than the drawing.
class CWnd;

class CDC : public CObject {
  DECLARE_DYNAMIC(CDC)
 public:
  CDC() = default;
  ~CDC() override;  // deletes a DC it created
  // Not copyable: two objects holding one created DC would both delete it.
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;  // the same DC: this layer keeps no separate attribute DC
  // A stored flag, not a query of the DC. Drawing code shared by screen and printer, such as
  // CView::OnDraw, can tell them apart through IsPrinting only if this was set beforehand.
  BOOL m_bPrinting = FALSE;
  BOOL IsPrinting() const { return m_bPrinting; }
  operator HDC() const { return m_hDC; }
  // Answers null when no DC is held, but the CDC itself must exist, since the member is read
  // without testing the pointer.
  HDC GetSafeHdc() const { return m_hDC; }
  static CDC* FromHandle(HDC h);  // a temporary wrapper that never deletes the DC
  // A pointer from FromHandle or a typed SelectObject is good only until this runs. Store the
  // handle, not the wrapper, when it must last longer.
  static void DeleteTempMap();    // drops this thread's temporary DC and drawing-object wrappers
  BOOL Attach(HDC h);             // FALSE for null or when one is held already
  // The caller takes over the handle, and with it the duty to delete or release the DC in the way
  // it was obtained.
  HDC Detach();
  // A new memory DC holds a 1 by 1 monochrome bitmap, so a bitmap of the wanted size has to be
  // selected before drawing shows anything useful.
  BOOL CreateCompatibleDC(CDC* dc);  // a memory DC; dc null: compatible with the display
  BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
  BOOL DeleteDC();
  CWnd* GetWindow() const;

  int SaveDC() { return ::SaveDC(m_hDC); }
  // A positive level is one SaveDC answered, a negative one counts back from the latest. After two
  // saves answering 1 and 2, RestoreDC(-1) undoes only the second, while RestoreDC(1) returns to
  // the first and discards both.
  BOOL RestoreDC(int level) { return ::RestoreDC(m_hDC, level); }
  // Keep the answer and select it back before the new pen is destroyed: GDI objects must not be
  // deleted while a DC has them selected.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }  // the previous object
  // Unlike the other overloads this answers the kind of the resulting clip region, not a previous
  // object, so there is nothing to select back. Null removes the clip region.
  int SelectObject(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr); }
  CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* pal, BOOL background);
  HPALETTE SelectPalette(HPALETTE pal, BOOL background) { return ::SelectPalette(m_hDC, pal, background); }
  // Maps the palette chosen by SelectPalette to the device, so it comes after that call; selecting
  // alone does not change the colours shown.
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  CFont* GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
  CBitmap* GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
  }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }  // the previous mix mode, 0 on failure
  int GetROP2() const { return ::GetROP2(m_hDC); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  // Extents count only in the MM_ISOTROPIC and MM_ANISOTROPIC modes, so call SetMapMode first; in
  // the isotropic mode also set the window extent before the viewport's. With a window extent of
  // 1000 and a viewport extent of 200, logical 500 lies 100 device units from the origin.
  CSize SetWindowExt(int cx, int cy);  // the previous extent
  CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
  CSize SetViewportExt(int cx, int cy);
  CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
  CSize GetWindowExt() const;
  CSize GetViewportExt() const;
  CPoint GetWindowOrg() const;
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  void LPtoDP(LPPOINT pts, int count = 1) const { ::LPtoDP(m_hDC, pts, count); }
  // Reads the RECT as two adjacent points, left/top and right/bottom, hence the cast and the count
  // of 2. In MM_TEXT with viewport origin (10, 20), the rectangle (0, 0, 100, 50) becomes (10, 20,
  // 110, 70). A mapping with a flipped axis leaves top greater than bottom.
  void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
  void DPtoLP(LPPOINT pts, int count = 1) const { ::DPtoLP(m_hDC, pts, count); }
  void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
  CPoint SetViewportOrg(int x, int y);
  CPoint SetWindowOrg(int x, int y);
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint GetViewportOrg() const;
  CPoint SetBrushOrg(int x, int y);

  // A null src passes a null source DC, which suits only raster operations that use no source,
  // such as PATCOPY or BLACKNESS.
  BOOL BitBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, int scx, int scy, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, sx, sy, scx, scy, rop);
  }
  BOOL TransparentBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, int scx, int scy, UINT key) {
    return ::TransparentBlt(m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, sx, sy, scx, scy, key);
  }
  BOOL PatBlt(int x, int y, int cx, int cy, DWORD rop) { return ::PatBlt(m_hDC, x, y, cx, cy, rop); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }

  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // Starts at the current position, which MoveTo sets, and moves it to (x, y) without drawing that
  // last pixel: from (0, 0) to (10, 0) a thin line covers x 0 to 9.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
  BOOL Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
  BOOL Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
  // Takes edges, not sizes: Rectangle(10, 10, 30, 20) starts at x 10 and is 20 wide, while the
  // same numbers given to FillSolidRect ask for a width of 30.
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
  void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
  void FillRect(LPCRECT r, HBRUSH brush) { ::FillRect(m_hDC, r, brush); }
  void FrameRect(LPCRECT r, HBRUSH brush) { ::FrameRect(m_hDC, r, brush); }
  void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
  void FillSolidRect(LPCRECT r, COLORREF c);  // with the background colour, which it leaves set to c
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
  void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
  void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
  BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  // Both pointers are dereferenced here, so neither may be null; FillRect, by contrast, turns a
  // null brush into a null handle.
  BOOL FillRgn(CRgn* rgn, CBrush* brush) { return ::FillRgn(m_hDC, *rgn, *brush); }
  BOOL FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) { return ::FrameRgn(m_hDC, *rgn, *brush, w, h); }
  BOOL PaintRgn(CRgn* rgn) { return ::PaintRgn(m_hDC, *rgn); }

  int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr); }
  // Combines rgn with the current clip region as mode says. A null rgn is valid only with
  // RGN_COPY, where it removes the clipping.
  int SelectClipRgn(CRgn* rgn, int mode) {
    return ::ExtSelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr, mode);
  }
  // Can only narrow the clip region, so bracket it with SaveDC and RestoreDC when later drawing
  // needs the wider area back.
  int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
  int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
  int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int GetClipBox(LPRECT box) const { return ::GetClipBox(m_hDC, box); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }

  BOOL TextOut(int x, int y, LPCSTR text, int count) { return ::TextOut(m_hDC, x, y, text, count); }
  BOOL TextOut(int x, int y, const CString& text) { return ::TextOut(m_hDC, x, y, text, text.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCSTR text, UINT count, const INT* dx) {
    return ::ExtTextOut(m_hDC, x, y, options, r, text, count, dx);
  }
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, const CString& text, const INT* dx) {
    return ::ExtTextOut(m_hDC, x, y, options, r, text, static_cast<UINT>(text.GetLength()), dx);
  }
  // A count of -1 means text ends at its NUL. With DT_CALCRECT nothing is drawn and r is changed
  // to the size the text needs.
  int DrawText(LPCSTR text, int count, LPRECT r, UINT format) { return ::DrawText(m_hDC, text, count, r, format); }
  int DrawText(const CString& text, LPRECT r, UINT format) {
    return ::DrawText(m_hDC, text, text.GetLength(), r, format);
  }
  CSize GetTextExtent(LPCSTR text, int count) const;
  CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
  BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }

  int StartDoc(LPCSTR docName);  // printer DCs; SP_ERROR elsewhere
  int StartDoc(const DOCINFO* info) { return ::StartDoc(m_hDC, info); }
  // Pages go between StartDoc and EndDoc, each enclosed by StartPage and EndPage; AbortDoc ends
  // the job in place of EndDoc.
  int StartPage() { return ::StartPage(m_hDC); }
  int EndPage() { return ::EndPage(m_hDC); }
  int EndDoc() { return ::EndDoc(m_hDC); }
  int AbortDoc() { return ::AbortDoc(m_hDC); }

 protected:
  // The handle alone does not show who owns the DC. One lent by a window must end in EndPaint or
  // ReleaseDC, never DeleteDC.
  bool m_bTemporary = false;  // attached by FromHandle or by a window DC class
  void Borrow(HDC h);         // holds a DC that goes back to its window, never deleted here
  // W occurs only in the return type, so a caller must name the wrapper class, while H follows
  // from the handle passed.
  template <class W, class H>
  W* SelectTyped(H h);
};

// For use while handling WM_PAINT: BeginPaint clips to the update region and validates it, which
// stops further paint messages for that area.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* wnd);  // BeginPaint; the paint structure in m_ps
  ~CPaintDC() override;          // EndPaint
  // EndPaint needs this same structure, so leave it unchanged until destruction. Its rcPaint
  // bounds the area to redraw.
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd = nullptr;
};

// Coordinates start at the client area's top left corner, and drawing is clipped to that area.
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* wnd);  // GetDC of the window (null: the screen)
  ~CClientDC() override;          // ReleaseDC

 protected:
  // Kept because ReleaseDC takes the window as well as the DC.
  HWND m_hWnd = nullptr;
};

// Coordinates start at the corner of the whole window, so the caption and borders can be drawn on
// too.
class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* wnd);  // GetWindowDC of the window (null: the screen)
  ~CWindowDC() override;

 protected:
  HWND m_hWnd = nullptr;
};

namespace mfc {
// Must not run between selecting an object and restoring the previous one, whose wrapper would be
// dropped with the rest.
void DeleteDcTempObjects();  // drops this thread's temporary DC and drawing-object wrappers
}  // namespace mfc
