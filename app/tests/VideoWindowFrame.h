// A bare frame for the video-window tests: shown on a temporary home without its
// start-up, its devices a recording fake, its three pictures plain colours, and
// what reaches it (double clicks, mouse moves, commands, device changes, stops) noted.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "popup_window.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "gdi/paint.h"
#include "mfc/dc.h"
#include "mfc/ui_test.h"
#include "sarn/temp_home.h"
#include "win32/clock.h"

namespace apptest {

// The picture calls a video window makes, beside what the recording fake notes.
class VideoDevices : public RecordingDeviceManager {
 public:
  int SetVideoPosition(const RECT* r, int index, BOOL fullScreen) override {
    Log("SetVideoPosition", r->left, r->top, r->right, r->bottom, index, fullScreen);
    return 0;
  }
  int SetVideoPositionByWindow(const RECT* r, HWND, BOOL fullScreen) override {
    Log("SetVideoPositionByWindow", r->left, r->top, r->right, r->bottom, fullScreen);
    return 0;
  }
  HRESULT SetAspectRatioMode(int mode, int index) override {
    Log("SetAspectRatioMode", mode, index);
    return S_OK;
  }
};

class VideoFrame : public CMainFrame {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE: return CFrameWnd::OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
      case WM_LBUTTONDBLCLK:
        doubleClicks.push_back(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
      case WM_MOUSEMOVE:
        moves.push_back(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
      case WM_COMMAND:
        if (lParam == 0) {
          commands.push_back(LOWORD(wParam));
          return 0;
        }
        break;
      default: break;
    }
    return CMainFrame::WindowProc(message, wParam, lParam);
  }
  BOOL IsPassiveVideoWindow(CWnd*) override { return passive; }
  void OnCurrentDeviceChanged(int device, int hide) override { madeCurrent.push_back({device, hide}); }
  void StopDevice(int device) override {
    stops.push_back(device);
    if (!stopStates.empty()) {
      devices.State(device) = stopStates.front();
      stopStates.erase(stopStates.begin());
    }
  }
  void PostNcDestroy() override {}  // the test owns the frame

  VideoDevices devices;
  BOOL passive = TRUE;
  std::vector<CPoint> doubleClicks, moves;
  std::vector<UINT> commands;
  std::vector<std::pair<int, int>> madeCurrent;
  std::vector<int> stops;
  std::vector<int> stopStates;  // the device state each stop leaves, in order; empty: unchanged
};

// Plain-colour stand-ins for the logo and the two radio pictures.
constexpr COLORREF kLogoColor = RGB(20, 200, 40);
constexpr COLORREF kDigitalRadioColor = RGB(30, 60, 220);
constexpr COLORREF kFmRadioColor = RGB(230, 40, 200);

inline uint32_t Pixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

inline HBITMAP SolidBitmap(COLORREF color) {
  CBitmap bitmap;
  if (!bitmap.CreateBitmap(16, 9, 1, 32, nullptr)) return nullptr;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 16, 9, color);
  dc.SelectObject(old);
  return static_cast<HBITMAP>(bitmap.Detach());
}

class VideoWindowTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    DropLeftQuit();  // a frame closed by an earlier test of this program left its WM_QUIT
    std::string error;
    ASSERT_TRUE(CViewerApp::LoadProgramResources(&error)) << error;
    CMainFrame::RegisterWindowClass();
    ASSERT_TRUE(frame_.LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    frame_.m_pDeviceManager = &frame_.devices;
    frame_.m_hLogoBitmap = SolidBitmap(kLogoColor);
    frame_.m_hDigitalRadioBitmap = SolidBitmap(kDigitalRadioColor);
    frame_.m_hFmRadioBitmap = SolidBitmap(kFmRadioColor);
    frame_.MoveWindow(0, 0, 640, 480);
    frame_.ShowWindow(SW_SHOW);
    mfc::test::Pump();
  }
  void TearDown() override {
    for (CWnd* w : made_) {
      w->DestroyWindow();
      delete w;
    }
    frame_.m_pDeviceManager = nullptr;
    frame_.DestroyWindow();
    mfc::test::Pump();
    win32::UseVirtualClock(false);
  }
  // Device's video window at rect of the frame's client, shown.
  CVideoWnd* Video(int device, const RECT& rect) {
    CVideoWnd* video = frame_.CreateVideoToolWindow(CRect(0, 0, 1, 1), 0);
    EXPECT_NE(video, nullptr);
    if (!video) return nullptr;
    made_.push_back(video);
    video->SetIndex(device);
    video->MoveWindow(&rect, TRUE);
    video->ShowWindow(SW_SHOW);
    return video;
  }
  CSubPlayDlg* SubPlay(int device, CWnd* hosted) {
    CSubPlayDlg* dialog = frame_.CreateSubPlayWindow(CRect(0, 0, 1, 1), 0, FALSE);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    made_.push_back(dialog);
    dialog->Host(hosted, device);
    return dialog;
  }
  // The window as composed after it painted everything due.
  static gdi::Frame Picture(CWnd* window) {
    window->UpdateWindow();
    gdi::Frame picture;
    gdi::ComposeWindow(window->m_hWnd, &picture);
    return picture;
  }

  VideoFrame frame_;
  std::vector<CWnd*> made_;
};

}  // namespace apptest
