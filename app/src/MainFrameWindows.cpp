// The frame's own windows at start-up: the video and sub-play windows of the
// five slots, the main window's placement and the on-screen text windows.
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/RegistryKey.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "mfc/app.h"
#include "win32/metrics.h"

// Returns a hidden window, or null when creation fails, in which case the object is already
// deleted. The last parameter is not used.
CVideoWnd* CMainFrame::CreateVideoToolWindow(const RECT& rect, int) {
  RegisterWindowClass();
  auto* video = new CVideoWnd;
  video->SetOwner(this);
  if (!video->CreateEx(WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW, kMainWindowClassName, AfxGetAppName(),
                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, this, 0)) {
    delete video;
    return nullptr;
  }
  video->UpdateWindow();
  video->ShowWindow(SW_HIDE);
  return video;
}

// The rectangle is not used. The style bits are added or removed after creation, depending on add;
// a style of 0 leaves the dialog as created.
CSubPlayDlg* CMainFrame::CreateSubPlayWindow(const RECT&, DWORD style, BOOL add) {
  auto* dialog = new CSubPlayDlg(this);
  if (!dialog->Create(CSubPlayDlg::IDD, this)) {
    delete dialog;
    return nullptr;
  }
  dialog->UpdateWindow();
  dialog->ShowWindow(SW_HIDE);
  if (style) dialog->ModifyStyle(add ? 0 : style, add ? style : 0);
  return dialog;
}

void CMainFrame::PlaceWindowsAtStart() {
  // The guide's rectangle is kept by the frame only; the settings never read it.
  char epgText[kRegistryStringSize] = {};
  CRegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ) == ERROR_SUCCESS) key.ReadString("EpgWindowPos", epgText);
  RECT rc{};
  int flag = 0;
  // A missing key or a text that does not parse leaves an empty guide rectangle and does not touch
  // m_bEpgWindowShown.
  if (ParseWindowRect(epgText, &rc, &flag)) {
    m_rcEpgWindow = rc;
    m_bEpgWindowShown = flag > 0;
  } else {
    m_rcEpgWindow = RECT{};
  }

  flag = 0;
  BOOL parsed = ParseWindowRect(m_strPlayWindowPos, &rc, &flag);
  // ParseWindowRect zeroes the flag on failure, so a positive flag implies a parsed rectangle. It
  // is put aside before maximising, and OnSysCommand uses it as the normal rectangle on the first
  // restore.
  if (flag > 0) {
    m_rcNormalPlacement = rc;
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  } else if (parsed && !IsRectEmpty(&rc) && FitsDesktop(rc, true)) {
    MoveWindow(&rc, TRUE);
  } else {
    // Also the way out for a rectangle that is empty or does not pass FitsDesktop.
    CenterWindow(CWnd::GetDesktopWindow());
  }
}

void CMainFrame::CreateOsdWindows() {
  struct OsdWindow {
    int number;  // 1 .. 8 in member order
    RECT rect;
    BOOL child, fit, autoHide;
    int hAlign, vPos;
    BOOL hold;
    BOOL colorKey;
  };
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  // The screen size serves window 2 alone: at 1920 by 1080 it spans 20 to 1900 across and 20 to
  // 162 down.
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const OsdWindow windows[] = {
      {8, {0, 0, 1, 1}, 1, 1, 0, 1, 1, FALSE, FALSE},
      {1, {0, 0, 1, 1}, 1, 1, 0, 2, 0, FALSE, FALSE},
      {4, {0, 0, 1, 1}, 1, 1, 0, 0, 0, FALSE, FALSE},
      {5, {100, 100, 800, 200}, 0, 1, 0, 0, 0, FALSE, FALSE},
      {6, {0, 0, 1, 1}, 1, 1, 0, 1, 2, FALSE, TRUE},
      {7, {0, 0, 1, 1}, 1, 1, 0, 1, 1, TRUE, FALSE},
      {2, {20, 20, screenWidth - 20, static_cast<int>(screenHeight * 0.15)}, 0, 1, 0, 2, 0, FALSE, FALSE},
  };
  // Window 3 is the volume display's, created when it is first shown.
  for (const OsdWindow& w : windows) {
    // The numbers start at 1 and the array at 0, so window 8 is m_osd[7].
    CSkOSD& osd = m_osd[w.number - 1];
    if (w.colorKey) osd.SetColorKeyMode(TRUE);
    osd.Create(w.rect, this, w.fit, w.autoHide, w.child, w.hAlign, w.vPos);
    osd.SetHold(w.hold);
  }
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  SetWindowAspect(m_nAspectChoice);
  LayoutVideoWindows();
  RepositionPipWindows();
  HideTransientOsdWindows();
}

void CMainFrame::LayoutVideoWindows() {
  if (!GetSafeHwnd()) return;
  const int current = CurrentDeviceIndex();
  // The index is checked against the slots before it is used, and an empty slot simply ends the
  // layout.
  CVideoWnd* video = current >= 0 && current < kVideoSlots ? m_pVideoWnd[current] : nullptr;
  if (!video || !video->GetSafeHwnd()) return;
  RECT client{};
  GetClientRect(&client);
  video->MoveWindow(&client, TRUE);
  // The renderer gets the same rectangle as the window, so the picture fills it after every
  // resize.
  if (m_pDeviceManager) m_pDeviceManager->SetVideoPosition(&client, current, FALSE);
}
