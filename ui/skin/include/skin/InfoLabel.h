// CDspInfoWnd: a small disabled child window that shows one text in a font and
// colour over a piece of a skin image. Its picture (background stretched to the
// client size, text over it) is composed off screen whenever the text or the
// enabled state changes; a tooltip, when given, repeats the text.
#pragma once

#include "mfc/controls.h"
#include "mfc/gdi_objects.h"

class CDC;

class CDspInfoWnd : public CWnd {
 public:
  CDspInfoWnd();
  ~CDspInfoWnd() override;  // deletes the font and the composed picture
  CDspInfoWnd(const CDspInfoWnd&) = delete;
  CDspInfoWnd& operator=(const CDspInfoWnd&) = delete;

  // Creates the label (tool window "CDspInfoWnd", child, visible, disabled, id 0) with a font two
  // pixels less than its height from the font face; background is not owned and may be null.
  // FALSE without a parent or when the window is not made.
  BOOL Create(CWnd* parent, const RECT& rect, int unused1, CBitmap* background, int unused2, CToolTipCtrl* tooltip);
  BOOL SetCaption(LPCSTR text);  // stores, composes and paints the text; FALSE before creation
  void SetFont(LOGFONT font);    // replaces the font; nothing is redrawn
  void SetFontFace(LPCSTR face);  // a non-empty face for the next Create
  void SetLabelColor(COLORREF color);  // for the next composition
  void SetDisabledColor(COLORREF color, BOOL use);  // the colour while disabled, when use is set
  void SetTextFormat(UINT format) { m_format = format; }  // DrawText flags; DT_VCENTER by default

  const CString& GetCaption() const { return m_text; }
  const CString& GetFontFace() const { return m_face; }
  CFont* GetFont() const { return m_font; }
  const CBitmap& GetComposed() const { return m_composed; }  // empty before a composition

  // A left-button press or release on the label is also posted to the parent.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnEnable(BOOL enable);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  void Compose();
  void Blit(CDC* dc);

  COLORREF m_textColor = 0;
  COLORREF m_disabledColor = 0;
  BOOL m_useDisabled = FALSE;
  CBitmap m_composed;
  CBitmap* m_background = nullptr;  // not owned
  CFont* m_font = nullptr;          // owned
  CToolTipCtrl* m_tooltip = nullptr;
  CString m_face = "System";
  CString m_text;
  UINT m_format = DT_VCENTER;
};
