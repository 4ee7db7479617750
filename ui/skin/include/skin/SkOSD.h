// CSkOSD: the on-screen display, a window without a background of its own that
// shows short texts over the video. In region mode (the default) its window
// region is cut to the rendered glyphs; in colour-key mode it is a layered
// window whose background colour is keyed out. A text hides itself after the
// display time unless held; in fit mode the window sizes its font and place to
// the video window and follows that window when it moves or resizes.
#pragma once

#include "gdi/text.h"
#include "mfc/dc.h"
#include "mfc/wnd.h"

class COsdTextRegion;

class CSkOSD : public CWnd {
 public:
  // Timers of the window. The hide timer has an id of its own: an id equal to the
  // display time would be replaced by the follow timer when that time is 999 ms.
  static constexpr UINT_PTR kHideTimer = 1;
  static constexpr UINT_PTR kFollowTimer = 999;
  static constexpr UINT kFollowPeriod = 20;  // ms
  static constexpr int kDefaultDisplayTime = 3000;  // ms

  CSkOSD();  // anchor at 5% / 85% of the screen, font of 1/20 of the screen height
  ~CSkOSD() override;
  CSkOSD(const CSkOSD&) = delete;
  CSkOSD& operator=(const CSkOSD&) = delete;

  // Creates the window (tool window "CSkOSD", child or pop-up over videoWnd, control id 0),
  // applies the colour-key mode and shows the empty text; FALSE when the window is not made.
  // hAlign: 0 left, 1 centre, 2 right. vPos: 0 top, 1 middle, 2 bottom, 3 one quarter,
  // 4 three quarters, 5 one eighth down (fit mode).
  virtual BOOL Create(const RECT& rect, CWnd* videoWnd, BOOL fit, BOOL autoHide, BOOL child, int hAlign, int vPos);

  void ShowText(const CString& text);                 // one line; restarts the hide and follow timers
  void ShowTextLines(const CString& text, int lines);  // a block of lines; 0 lines only stores the text
  void SetDisplayTime(int ms);                         // 0 (or less) means 3000
  void SetColorKeyMode(BOOL on);                       // stores and applies the mode; a shown text is redrawn
  // A held text stays past its display time; releasing the hold while a hide timer runs blanks at once.
  void SetHold(BOOL hold);
  void DrawTextNow(CString text);  // colour-key mode: paints the background and the text at once
  // Adds (with the background as colour key) or removes the layered style; nothing without
  // the layered-window function of "USER32.DLL".
  void ApplyColorKey(BOOL on);
  void SetTextColor(COLORREF color);  // takes effect at the next text
  // Builds the window region from the renderer's glyphs instead of the rendered bitmap; not owned.
  void AttachTextRegion(COsdTextRegion* renderer) { m_textRegion = renderer; }

  const CString& GetText() const { return m_text; }  // the text last given to a show operation
  UINT_PTR GetHideTimer() const { return m_hideTimer; }      // 0 when none runs
  UINT_PTR GetFollowTimer() const { return m_followTimer; }  // 0 when none runs
  int GetDisplayTime() const { return m_displayTime; }
  BOOL IsMultiLine() const { return m_multiLine; }
  int GetLineCount() const { return m_lineCount; }
  const RECT& GetStoredRect() const { return m_windowRect; }  // last rectangle given to the window
  const LOGFONT& GetFontDesc() const { return m_logFont; }
  BOOL IsColorKeyMode() const { return m_colorKey; }

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  using LayeredFn = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

  void Show(const CString& text, int lines, bool block);
  bool FitRect(const CString& text, int lines, bool newFont, RECT* out);
  void RenderText(const CString& text);
  void PaintKeyed(HDC dc, const CString& text);
  void MoveTo(const RECT& screen, UINT flags);
  UINT TextFormat() const;
  void RecreateFont();
  static HFONT CreateDrawingFont(const LOGFONT& lf);  // the font as drawn: never anti-aliased
  void KillHide();
  void KillFollow();

  BOOL m_multiLine = FALSE;
  BOOL m_hold = FALSE;
  int m_hAlign = 0;
  int m_vPos = 0;
  LOGFONT m_logFont;
  CWnd* m_videoWnd = nullptr;  // not owned
  COLORREF m_textColor;
  COLORREF m_backColor;
  int m_displayTime = kDefaultDisplayTime;
  UINT_PTR m_hideTimer = 0;
  HFONT m_font = nullptr;  // owned
  BOOL m_autoHide = TRUE;
  BOOL m_fit = FALSE;
  BOOL m_colorKey = FALSE;
  int m_anchorX = 0, m_anchorY = 0;
  RECT m_windowRect;
  int m_margin = 5;
  CString m_text;
  LayeredFn m_pfnLayered = nullptr;
  COsdTextRegion* m_textRegion = nullptr;  // not owned; the application attaches none
  int m_paintCount = 0;
  UINT_PTR m_followTimer = 0;
  int m_lineCount = 1;
};
