// The frame's video windows, one per device, the "Sub Play Window" dialogs that
// host them outside the frame, and the window that hands the guide's mouse on.
#pragma once

#include "mfc/dialog.h"
#include "mfc/wnd.h"

class CMainFrame;

// What a video window shows where no video plays.
enum class VideoPicture { kLogo, kDigitalRadio, kFmRadio, kBlack };

// The aspect a device's picture keeps: 0 unknown, 1 4:3, 2 16:9 (the frame's lock codes).
// Analog and FM programs count as 4:3; otherwise the device's video aspect code decides.
int DeviceVideoAspect(CMainFrame* frame, int device);
// A rectangle being sized kept at an aspect (1 4:3, 2 16:9; others leave it): dragging the
// top or bottom edge moves the right edge, every other edge or corner the bottom one.
void FitSizingRect(UINT side, RECT* rect, int aspect);

// A mouse message handed to another window: wParam 0, the point in that window's client.
void ForwardMouseMessage(CWnd* from, CWnd* to, UINT message, CPoint point);

// One device's video window: the renderer draws into it; where no video plays it
// shows the logo, a radio picture or black, and in PIP it is a small window the
// user drags and sizes by its video area.
class CVideoWnd : public CWnd {
 public:
  static constexpr int kMinTrackWidth = 60;
  static constexpr int kMinTrackHeight = 40;
  static constexpr UINT kRepaintMs = 1000;  // TIMER_VIDEO_REPAINT

  void SetIndex(int device) { m_index = device; }
  int GetIndex() const { return m_index; }
  void SetOwner(CMainFrame* frame) { m_owner = frame; }
  CMainFrame* GetOwner() const { return m_owner; }

  // The picture of a play mode: radio pictures for digital radio (live 2, recorded 4)
  // and FM (6), black without signal (5), else the logo.
  static VideoPicture PictureForPlayMode(int playMode);
  // The renderer's picture shows: a running device whose play mode carries video.
  static bool ShowsVideo(int state, int playMode);
  // The sizing code a point of a window gives: corners of bandX x bandY pixels, then
  // the bands between them; HTCLIENT elsewhere. defaultResult is what the system answered:
  // a sizing code stays, anything other than HTCLIENT becomes HTCLIENT.
  static LRESULT SizingHitTest(const RECT& window, POINT screen, int bandX, int bandY, LRESULT defaultResult);

  // Paints the picture of the device's play mode on the window's own DC (after a resize).
  void RepaintPicture();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnSizing(UINT side, LPRECT rect);
  DECLARE_MESSAGE_MAP()

 private:
  bool IsActive();  // a window the user moves and sizes: not the frame's passive one
  bool InPip() const;
  // The picture for the device's play mode stretched over area; black without one.
  void DrawPicture(CDC* dc, const CRect& area);

  int m_index = 0;                // the device index
  CMainFrame* m_owner = nullptr;  // the frame
  UINT_PTR m_repaintTimer = 0;
};

// A device's own top-level window in POP: it hosts the device's video window, keeps
// the picture's aspect while sized, paints its border in the device's colour and
// hands keys to the main window.
class CSubPlayDlg : public CDialog {
 public:
  static constexpr UINT IDD = 250;
  static constexpr int kMinTrackWidth = 200;
  static constexpr int kMinTrackHeight = 150;
  static constexpr DWORD kModifierWindowMs = 1000;  // a key counts as Ctrl+ or Shift+ within it
  static constexpr UINT kSysRestoreByCaption = 0xF122;

  explicit CSubPlayDlg(CWnd* parent) : CDialog(IDD, parent) {}

  // The video window it hosts and the device that window shows.
  void Host(CWnd* video, int device) {
    m_videoWnd = video;
    m_index = device;
  }
  // The hosted window: the one given, else the frame's video window that is its child.
  CWnd* GetHostedVideo() const;
  int GetHostedDevice() const;  // a hosted video window's own device index comes first

  // The command a key sends to the main window after VK_CONTROL or VK_SHIFT; 0 none.
  static UINT ModifiedKeyCommand(UINT previousKey, UINT key);

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnSizing(UINT side, LPRECT rect);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CMainFrame* Frame() const;
  void PaintBorder();  // the sizing border in the hosted device's colour
  void PlaceVideo(const CRect& client);  // the hosted window over client, its video position set

  CWnd* m_videoWnd = nullptr;  // not owned
  int m_index = 0;
  HACCEL m_hAccel = nullptr;   // the main window's accelerator table
  UINT m_lastKey = 0;
  DWORD m_lastKeyTime = 0;     // tick of m_lastKey
  BOOL m_charSeen = FALSE;     // a WM_CHAR came in the current keyboard sequence
};

// A transparent child that hands double clicks and mouse moves to its owner (the
// guide window keeps the cursor alive and toggles full screen through it).
class CMouseForwardWnd : public CWnd {
 public:
  explicit CMouseForwardWnd(CWnd* owner = nullptr) : m_owner(owner) {}
  void SetOwner(CWnd* owner) { m_owner = owner; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_owner = nullptr;
};
