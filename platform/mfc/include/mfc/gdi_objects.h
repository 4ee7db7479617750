// The class library's drawing objects over the drawing layer's handles: an
// object owns its handle (deleted with it) unless attached by FromHandle, which
// gives a temporary wrapper that lives until the thread's temporary objects are
// dropped (CWnd::DeleteTempMap at idle) and never deletes the handle.
#pragma once

#include "gdi/gdi.h"
#include "mfc/cstring.h"
#include "mfc/geometry.h"
#include "mfc/object.h"

class CGdiObject : public CObject {
 public:
  CGdiObject() = default;
  ~CGdiObject() override;  // deletes an owned handle
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }
  BOOL Attach(HGDIOBJ h);  // FALSE for null or when one is held already
  HGDIOBJ Detach();        // gives the handle up without deleting it
  BOOL DeleteObject();     // deletes the handle; FALSE when none
  int GetObject(int size, LPVOID out) const { return ::GetObject(m_hObject, size, out); }
  UINT GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
  BOOL CreateStockObject(int index);  // a stock object, never deleted
  static CGdiObject* FromHandle(HGDIOBJ h);  // the temporary wrapper of any object

 protected:
  // A handle just made for this object: refused (and deleted) when one is held already.
  BOOL Take(HGDIOBJ h);
  // A handle the system keeps (stock objects, system-colour brushes): held, never deleted.
  BOOL Share(HGDIOBJ h);
  bool m_bTemporary = false;  // a FromHandle wrapper: the handle is not ours
  friend struct GdiTempAccess;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color) { return Take(::CreatePen(style, width, color)); }
  BOOL CreatePenIndirect(const LOGPEN* pen) { return Take(::CreatePenIndirect(pen)); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  static CPen* FromHandle(HPEN h);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color) { return Take(::CreateSolidBrush(color)); }
  BOOL CreateHatchBrush(int index, COLORREF color) { return Take(::CreateHatchBrush(index, color)); }
  BOOL CreatePatternBrush(class CBitmap* bitmap);
  BOOL CreateSysColorBrush(int index) { return Share(::GetSysColorBrush(index)); }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  static CBrush* FromHandle(HBRUSH h);
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONT* lf) { return Take(::CreateFontIndirect(lf)); }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCSTR faceName);
  // Height in tenths of a point at 96 dpi (the display's resolution).
  BOOL CreatePointFont(int pointSize10, LPCSTR faceName, class CDC* dc = nullptr);
  int GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  static CFont* FromHandle(HFONT h);
};

class CBitmap : public CGdiObject {
 public:
  BOOL LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCE(id)); }
  BOOL LoadBitmap(LPCSTR name);  // from the default resource module
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Take(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
  }
  BOOL CreateBitmapIndirect(const BITMAP* bm) { return Take(::CreateBitmapIndirect(bm)); }
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
  CSize GetBitmapDimension() const;  // width and height in pixels; 0 x 0 when none
  DWORD GetBitmapBits(DWORD bytes, LPVOID out) const { return ::GetBitmapBits(*this, static_cast<LONG>(bytes), out); }
  DWORD SetBitmapBits(DWORD bytes, const void* in) { return ::SetBitmapBits(*this, bytes, in); }
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  static CBitmap* FromHandle(HBITMAP h);
};

class CPalette : public CGdiObject {
 public:
  BOOL CreatePalette(const LOGPALETTE* pal) { return Take(::CreatePalette(pal)); }
  UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY out) const {
    return ::GetPaletteEntries(*this, start, count, out);
  }
  operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
  static CPalette* FromHandle(HPALETTE h);
};

class CRgn : public CGdiObject {
 public:
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Take(::CreateRectRgn(l, t, r, b)); }
  BOOL CreateRectRgnIndirect(LPCRECT r) { return Take(::CreateRectRgnIndirect(r)); }
  BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Take(::CreateEllipticRgn(l, t, r, b)); }
  BOOL CreateEllipticRgnIndirect(LPCRECT r) { return Take(::CreateEllipticRgnIndirect(r)); }
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return Take(::CreateRoundRectRgn(l, t, r, b, w, h));
  }
  BOOL CreatePolygonRgn(const POINT* pts, int count, int mode) { return Take(::CreatePolygonRgn(pts, count, mode)); }
  BOOL CreateFromData(const XFORM* xf, int bytes, const RGNDATA* data) {
    return Take(::ExtCreateRegion(xf, static_cast<DWORD>(bytes), data));
  }
  // The region kind of the result, ERROR on failure (also when this holds no region).
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  int CopyRgn(const CRgn* src);  // this must hold a region already
  int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
  int OffsetRgn(POINT p) { return ::OffsetRgn(*this, p.x, p.y); }
  int GetRgnBox(LPRECT box) const { return ::GetRgnBox(*this, box); }
  BOOL SetRectRgn(int l, int t, int r, int b) { return ::SetRectRgn(*this, l, t, r, b); }
  BOOL SetRectRgn(LPCRECT r) { return ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
  BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
  BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion(*this, r); }
  BOOL EqualRgn(const CRgn* other) const { return ::EqualRgn(*this, *other); }
  int GetRegionData(LPRGNDATA out, int bytes) const {
    return static_cast<int>(::GetRegionData(*this, static_cast<DWORD>(bytes), out));
  }
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
  static CRgn* FromHandle(HRGN h);
};
