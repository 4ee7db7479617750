// CStaticFrame: a static control that passes its mouse input to its parent as
// WM_FRAME_* messages and draws, when its owner asks, a selection frame around
// one item or a level bar at its top-left corner.
#pragma once

#include "mfc/controls.h"
#include "mfc/dc.h"

#define WM_FRAME_DBLCLK (WM_USER + 2410)       // wParam 0, lParam 0
#define WM_FRAME_LBUTTONDOWN (WM_USER + 2411)  // lParam y << 16 | x, client coordinates
#define WM_FRAME_LBUTTONUP (WM_USER + 2412)
#define WM_FRAME_MOUSEMOVE (WM_USER + 2413)

class CStaticFrame : public CStatic {
 public:
  CStaticFrame();

  void SetFrameRect(int left, int top, int right, int bottom);  // the item to surround, client coordinates
  void SetFrameColor(COLORREF color);
  // A 3-pixel border whose outer edge lies 2 pixels outside the item, drawn with R2_NOTMERGEPEN;
  // nothing for an empty frame rectangle. A null dc draws through a client DC of the control.
  void DrawFrame(CDC* dc);
  // Only the sizes of the two rectangles count: the outline and the filled part.
  void SetBarRects(int outerLeft, int outerTop, int outerRight, int outerBottom, int innerLeft, int innerTop,
                   int innerRight, int innerBottom);
  // A black outline of the outer size at (0, 0) and the inner size, less 1 each side, filled with color.
  // The rest of the bar is left as it is: a caller that shrinks a bar repaints the control first.
  void DrawLevelBar(CDC* dc, COLORREF color);
  // Registers "StaticFrameClass" (double clicks, redraw on resize, icon 128, arrow cursor); FALSE on failure.
  static BOOL RegisterWindowClass();

  const RECT& GetFrameRect() const { return m_frameRect; }
  COLORREF GetFrameColor() const { return m_frameColor; }

 protected:
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void Notify(UINT message, LPARAM lParam);

  RECT m_frameRect;
  COLORREF m_frameColor;
  RECT m_outerBar;
  RECT m_innerBar;
};
