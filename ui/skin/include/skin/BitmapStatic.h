// CBitmapStatic: a static control that shows a skin piece (stretched by the
// window's scale factors in scaled sizing modes) with an optional overlay, and
// turns a click into a command to its parent.
#pragma once

#include "mfc/controls.h"
#include "skin/SkinBitmap.h"

class CBitmapStatic : public CStatic {
 public:
  CBitmapStatic();
  ~CBitmapStatic() override;

  void SetImage(HBITMAP bitmap);               // Frees the held image and takes the handle.
  HBITMAP GetImage() const { return static_cast<HBITMAP>(m_image.GetSafeHandle()); }
  void SetCommandId(int id) { m_commandId = id; }
  int GetCommandId() const { return m_commandId; }
  void SetSizingMode(int mode) { m_sizingMode = mode; }
  BOOL LoadOverlay(LPCSTR name);               // Frees the overlay, loads "%s//%s.bmp" of name; FALSE when missing.
  // Keeps the scales in sizing modes above 7; repaints in every mode.
  void SetLayout(int zoomType, int moveType, const RECT& newRect, const RECT& baseRect, float xScale, float yScale);
  float GetXScale() const { return m_xScale; }
  float GetYScale() const { return m_yScale; }

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  float m_xScale = 0;
  float m_yScale = 0;
  int m_sizingMode = 0;
  int m_commandId = 0;
  CNamedBitmap m_overlay;
  CNamedBitmap m_image;
};
