/*
 * Paints a static control in two layers, a base picture and then an overlay read from a skin file.
 * The setters only store what OnPaint uses later; SetImage and SetLayout also bring about a
 * repaint when the window exists. A released left button reaches the parent as a posted
 * WM_COMMAND.
 */
#include "skin/BitmapStatic.h"

#include "mfc/dc.h"

BEGIN_MESSAGE_MAP(CBitmapStatic, CStatic)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CBitmapStatic::CBitmapStatic() = default;
CBitmapStatic::~CBitmapStatic() = default;

void CBitmapStatic::SetImage(HBITMAP bitmap) {
  // The control owns the handle it is given, so the previous picture is deleted here before the
  // new one is attached.
  m_image.DeleteObject();
  if (bitmap) m_image.Attach(bitmap);
  if (GetSafeHwnd()) SetBitmap(bitmap);
}

BOOL CBitmapStatic::LoadOverlay(LPCSTR name) {
  m_overlay.DeleteObject();
  m_overlay.SetName(name);
  return m_overlay.Load(skin::SkinFilePath("//", name, ".bmp"));
}

void CBitmapStatic::SetLayout(int, int, const RECT&, const RECT&, float xScale, float yScale) {
  if (m_sizingMode > 7) {
    m_xScale = xScale;
    m_yScale = yScale;
  }
  if (GetSafeHwnd()) Invalidate();
}

void CBitmapStatic::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  if (m_overlay.GetSafeHandle()) {
    // The style belongs to the window class, so clearing it affects the other windows of that
    // class too. It happens only when the overlay was loaded before the window is attached.
    DWORD style = GetClassLong(m_hWnd, GCL_STYLE);
    SetClassLongPtr(m_hWnd, GCL_STYLE, static_cast<LONG_PTR>(style & ~static_cast<DWORD>(CS_PARENTDC)));
  }
}

void CBitmapStatic::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // A picture handed to the control (STM_SETIMAGE) shows over the piece the control holds.
  HBITMAP image = GetBitmap() ? GetBitmap() : static_cast<HBITMAP>(m_image.GetSafeHandle());
  if (image) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(CBitmap::FromHandle(image));
    if (m_sizingMode > 7) {
      SIZE size = skin::BitmapSize(image);
      dc.SetStretchBltMode(COLORONCOLOR);
      // The client size is multiplied and truncated: 101 pixels at a scale of 1.5 give a picture
      // 151 wide.
      dc.StretchBlt(0, 0, static_cast<int>(client.Width() * m_xScale), static_cast<int>(client.Height() * m_yScale),
                    &mem, 0, 0, size.cx, size.cy, SRCCOPY);
    } else {
      dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    }
    mem.SelectObject(old);
  }
  if (m_overlay.GetSafeHandle()) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&m_overlay);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
  }
}

void CBitmapStatic::OnSize(UINT, int, int) { Invalidate(); }

void CBitmapStatic::OnLButtonUp(UINT, CPoint) {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, static_cast<WPARAM>(m_commandId), 0);
  Default();
}
