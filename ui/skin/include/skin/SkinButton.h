// CSkinButton: the owner-drawn push button of skinned windows: state images,
// hover and toggled looks, a highlight, a caption, a shaped window region,
// and its mouse events posted to the parent (skin/SkinMessages.h).
#pragma once

#include "mfc/controls.h"
#include "skin/SkinBitmapSet.h"

class CSkinButton : public CButton {
 public:
  CSkinButton();
  ~CSkinButton() override;

  // The image a button shows and its caption colour (0 normal, 1 disabled, 2 hover, 3 down).
  struct Look {
    DWORD state;
    int color;
  };
  // Chooses the image from the present images (mask) and the button's flags; clears
  // highlight when the disabled image rule applies.
  static Look ChooseLook(DWORD mask, BOOL toggled, BOOL hover, BOOL selected, BOOL disabled, BOOL& highlight);

  // Loads the images named by the window text (subclassing dialog item id first when asked);
  // sizes the button to the normal image. Answers 1 when it was found, else 0.
  int LoadBitmaps(UINT id, CWnd* parent, BOOL subclass);
  // Takes the eight images (the set owns them), sizes the button to the normal one; answers 1.
  int SetBitmaps(HBITMAP normal, HBITMAP down, HBITMAP hover, HBITMAP disabled, HBITMAP toggled,
                 HBITMAP toggledDown, HBITMAP toggledHover, HBITMAP toggledDisabled);
  void SetCaption(LPCSTR text, int alignment);  // 0 left, 1 centre, 2 right; drawn at the next paint.
  CString GetCaption() const;                   // Without leading spaces.
  void SetCaptionColors(COLORREF normal, COLORREF disabled, COLORREF hover, COLORREF down);
  void SetToggle(BOOL toggled);                 // Repaints without erasing.
  BOOL GetToggle() const { return m_toggled; }
  void SetHighlight(BOOL highlight) { m_highlight = highlight; }
  BOOL GetHighlight() const { return m_highlight; }
  BOOL IsHovering() const { return m_hover; }
  void SetCommandId(UINT id);                   // The id the messages carry; applies the shape.
  UINT GetCommandId() const { return m_commandId; }
  void SetShape(int shape) { m_shape = shape; }  // 0 none, 1 circle, 2 rounded rectangle, 3 rectangle, 4 ellipse.
  void SetCornerRatio(double ratio) { m_cornerRatio = ratio; }
  void SetFallbackName(LPCSTR name) { m_fallbackName = name; }
  CSkinBitmapSet& GetImages() { return m_images; }
  void ApplyShape();                            // The shape's region given to the window.

  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void Attached();
  void Notify(UINT message, WPARAM wParam, LPARAM lParam) const;
  void SizeToNormal();

  COLORREF m_colors[4] = {0, 0x808080, 0xFF0000, 0xFF00FF};  // normal, disabled, hover, down
  CString m_caption;
  CSkinBitmapSet m_images;
  BOOL m_toggled = FALSE;
  HCURSOR m_cursor = nullptr;
  BOOL m_hover = FALSE;
  BOOL m_highlight = FALSE;
  CRgn m_shapeRegion;
  UINT m_commandId = 0;
  UINT m_captionFormat = 1;
  int m_shape = 0;
  double m_cornerRatio = 0.5;
  CString m_fallbackName;
};
