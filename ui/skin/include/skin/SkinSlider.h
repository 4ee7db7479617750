// CSLDWND: the bitmap slider of skinned windows (track image and thumb), its
// value and position maps, click steps, drags and limit; and CTransparentBitmap,
// the thumb that draws itself with one colour left out.
#pragma once

#include "mfc/controls.h"
#include "mfc/dc.h"
#include "skin/SkinBitmap.h"

class CSkinObject;

namespace skin {

// What the value maps of a linear slider need: type (0 left-min, 1 right-min,
// 2 top-min, 3 bottom-min), client size W x H, thumb size w x h and the range.
struct SliderGeometry {
  int type = 0;
  int width = 0, height = 0;
  int thumbWidth = 0, thumbHeight = 0;
  int minimum = 0, maximum = 100;
};
// The value under a point, always inside [minimum, maximum]; 0 brought into the range for an
// empty range, track or span and for the rotary types.
int SliderValueFromPoint(const SliderGeometry& g, int x, int y);
POINT SliderThumbPos(const SliderGeometry& g, int value);  // The thumb's top-left; 0,0 without thumb or range.
POINT SliderFillPos(const SliderGeometry& g, int value);   // The limit's fill edge; 0,0 as above.
// One click step from pos toward target, never past it nor out of [minimum, maximum].
int StepToward(int pos, int target, int step, int minimum, int maximum);

}  // namespace skin

class CTransparentBitmap : public CBitmap {
 public:
  // Draws the bitmap at x, y leaving the target unchanged where it has the colour key.
  virtual BOOL Draw(CDC* dc, int x, int y, COLORREF key);
  int GetWidth() const { return skin::BitmapSize(static_cast<HBITMAP>(GetSafeHandle())).cx; }
  int GetHeight() const { return skin::BitmapSize(static_cast<HBITMAP>(GetSafeHandle())).cy; }

 private:
  COLORREF m_textColor = 0;
  COLORREF m_backColor = 0xFFFFFF;
};

class CSLDWND : public CWnd {
 public:
  // Visual states.
  enum { kNormal = 1, kPressed = 2, kHover = 4 };

  explicit CSLDWND(int type);  // Range 0-100; loads the type's cursor from the skin folder.
  ~CSLDWND() override;

  virtual int GetStep() const { return m_step; }
  virtual int SetStep(int step);  // Answers the previous step.
  // 0 free, 1 capped at the limit, 2 bar (no clicks, "Arrow" cursor), 3 filled, 4 filled and capped.
  virtual void SetMode(int mode);
  virtual UINT GetCommandId() const { return m_commandId; }
  // A child tool window at rect on parent, on top of its siblings; FALSE when not made.
  virtual BOOL Create(CWnd* parent, const RECT& rect, UINT commandId, CSkinObject* owner);
  virtual void SetLimit(int value);  // Ignored out of range, unchanged or while dragging.
  virtual int GetLimit() const { return m_limit; }
  virtual void SetPos(int value);    // Ignored out of range, unchanged or while dragging.
  virtual int GetPos() const { return m_pos; }
  // Background from the handle (taken over) and the thumb "%s//%s.bmp" of thumbName; FALSE without a thumb.
  virtual BOOL SetBitmaps(HBITMAP background, LPCSTR thumbName, int unused);
  // Background and thumb from "%s//%s.bmp" of the names; FALSE without a thumb.
  virtual BOOL SetBitmapFiles(LPCSTR backgroundName, LPCSTR thumbName, int unused);
  virtual void GetRange(int* minimum, int* maximum) const;
  virtual POINT ThumbPosFromValue(int value) const;
  virtual POINT FillPosFromValue(int value) const;
  virtual int ValueFromPoint(POINT p) const;
  virtual void Draw(CDC* dc);
  virtual void DrawBackground(CDC* dc);
  // The window rectangle less every 0xFF00FF run of the image in dc, kept in the region field.
  virtual void BuildRegion(CDC* dc);
  virtual RECT GetThumbRect() const;  // Empty without a thumb image.
  virtual void SetThumbAlign(int align) { m_thumbAlign = align; }
  // The zoom amounts for a rectangle grown from second to first (see the move and zoom types).
  virtual void OnZoom(int zoomType, int moveType, const RECT& first, const RECT& second);

  void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
  void SetColors(COLORREF fill, COLORREF background);
  CSkinObject* GetOwnerObject() const { return m_owner; }
  int GetType() const { return m_type; }
  int GetMode() const { return m_mode; }
  int GetVisualState() const { return m_visualState; }
  BOOL IsStepping() const { return m_stepping; }
  HCURSOR GetCursor() const { return m_cursor; }
  float GetExtraWidth() const { return m_extraWidth; }
  float GetExtraHeight() const { return m_extraHeight; }
  float GetXOffset() const { return m_xOffset; }
  float GetYOffset() const { return m_yOffset; }
  CNamedBitmap& GetThumbImage(int i) { return m_thumbs[i & 3]; }  // 0 normal, 1 pressed, 2 hover, 3 disabled.

 protected:
  BOOL CreateNamed(CWnd* parent, const RECT& rect, UINT commandId, CSkinObject* owner, LPCSTR windowName);
  virtual SIZE ThumbSize() const;  // The normal thumb's size, 0 x 0 without one.
  skin::SliderGeometry Geometry() const;
  void Redraw();                   // Draws at once through a client DC.
  void PostPos(LPARAM extra) const;
  int CapAtLimit(int value) const;
  CNamedBitmap* ChooseThumb(CNamedBitmap* images);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnEnable(BOOL enable);
  DECLARE_MESSAGE_MAP()

  HCURSOR m_cursor = nullptr;
  CSkinObject* m_owner = nullptr;
  int m_endAngle = 0;
  int m_beginAngle = 0;
  int m_thumbAlign = 0;
  float m_extraHeight = 0;
  float m_extraWidth = 0;
  int m_type = 0;
  int m_mode = 0;
  UINT m_commandId = 0;
  int m_minimum = 0;
  int m_maximum = 100;
  CRgn m_windowRegion;
  CNamedBitmap m_background;
  int m_pos = 0;
  int m_limit = 0;
  int m_step = 0;
  COLORREF m_fillColor = 0xFFFF00;
  COLORREF m_backColor = 0xFFFFFF;
  BOOL m_stepping = FALSE;
  float m_yOffset = 0;
  float m_xOffset = 0;
  CTransparentBitmap m_transparentThumb;
  CNamedBitmap m_thumbs[4];
  CRgn m_thumbRegion;
  int m_visualState = kNormal;
};
