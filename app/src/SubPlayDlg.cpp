/*
 * Hosts one device's video in a separate window that is hidden, not destroyed, when closed. Size
 * changes go both to the video window and to the device manager, and dragging an edge keeps the
 * picture's proportions. The border is painted in the device's colour after the default handling
 * of certain messages. Key presses are passed on to the main frame, either as two-key commands or
 * through its accelerator table. Without a frame, the parts that depend on it are skipped.
 */
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "mfc/dc.h"
#include "win32/accel.h"
#include "win32/clock.h"
#include "win32/input.h"
#include "win32/metrics.h"

namespace {

constexpr int kMaxCloseStops = 8;  // a stop that only moves between busy states ends the loop

bool IsKeyboardMessage(UINT message) { return message >= WM_KEYDOWN && message <= 0x108; }

}  // namespace

BEGIN_MESSAGE_MAP(CSubPlayDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_GETMINMAXINFO()
  ON_WM_SIZING()
  ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

UINT CSubPlayDlg::ModifiedKeyCommand(UINT previousKey, UINT key) {
  struct Entry {
    UINT previous, key, command;
  };
  static constexpr Entry kTable[] = {
      {VK_CONTROL, 'P', 33254},  {VK_CONTROL, VK_OEM_PLUS, 33139}, {VK_CONTROL, VK_OEM_MINUS, 33140},
      {VK_CONTROL, 'D', 32901},  {VK_CONTROL, 'E', 32878},         {VK_CONTROL, 'K', 33138},
      {VK_CONTROL, 'L', 33121},  {VK_CONTROL, 'N', 32771},         {VK_CONTROL, 'R', 33142},
      {VK_SHIFT, 'R', 33131},    {VK_CONTROL, 'S', 33118},         {VK_CONTROL, 'T', 33117},
      {VK_CONTROL, 'V', 33135},  {VK_SHIFT, 'V', 32865},           {VK_SHIFT, 'B', 33134},
      {VK_SHIFT, 'G', 33132},    {VK_SHIFT, 'Y', 33133},           {VK_SHIFT, VK_DOWN, 32825},
      {VK_SHIFT, VK_UP, 32824},
  };
  // The first key is the one pressed just before, not a modifier known to be held down. VK_SHIFT
  // followed by 'R' gives 33131, while the reverse order finds nothing and gives 0.
  for (const Entry& e : kTable)
    if (e.previous == previousKey && e.key == key) return e.command;
  return 0;
}

// Gives null when the parent is not a CMainFrame, so callers have to test the result.
CMainFrame* CSubPlayDlg::Frame() const { return dynamic_cast<CMainFrame*>(m_pParentWnd); }

CWnd* CSubPlayDlg::GetHostedVideo() const {
  // An explicitly set video window wins. Otherwise the frame's video windows are searched for one
  // whose Win32 parent is this dialog.
  if (m_videoWnd || !GetSafeHwnd()) return m_videoWnd;
  if (CMainFrame* frame = Frame())
    for (CVideoWnd* video : frame->m_pVideoWnd)
      if (video && video->GetSafeHwnd() && ::GetParent(video->m_hWnd) == m_hWnd) return video;
  return nullptr;
}

int CSubPlayDlg::GetHostedDevice() const {
  // The hosted window knows its device best; m_index serves when no CVideoWnd is hosted.
  if (auto* video = dynamic_cast<CVideoWnd*>(GetHostedVideo())) return video->GetIndex();
  return m_index;
}

BOOL CSubPlayDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Keeps the dialog's own painting out of the area covered by the child video window.
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (CMainFrame* frame = Frame()) m_hAccel = frame->m_hAccel;
  return TRUE;
}

void CSubPlayDlg::PlaceVideo(const CRect& client) {
  // WM_SIZE can arrive before a video is hosted, so window and device manager are each checked
  // before use.
  if (CWnd* video = GetHostedVideo(); video && video->GetSafeHwnd()) video->MoveWindow(&client, TRUE);
  CMainFrame* frame = Frame();
  if (CDeviceManager* devices = frame ? frame->GetDeviceManager() : nullptr)
    devices->SetVideoPosition(&client, GetHostedDevice(), FALSE);
}

void CSubPlayDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  PlaceVideo(CRect(0, 0, cx, cy));
}

void CSubPlayDlg::OnSizing(UINT side, LPRECT rect) {
  CDialog::OnSizing(side, rect);
  FitSizingRect(side, rect, DeviceVideoAspect(Frame(), GetHostedDevice()));
}

void CSubPlayDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  CDialog::OnGetMinMaxInfo(info);
  info->ptMinTrackSize = {kMinTrackWidth, kMinTrackHeight};
}

void CSubPlayDlg::OnClose() {
  // The window stays for the next POP; only its device goes.
  if (CMainFrame* frame = Frame()) {
    const int device = GetHostedDevice();
    for (int stops = 0; stops < kMaxCloseStops; ++stops) {
      // One stop may not be enough, so it is repeated until state 2 is reached, a stop leaves the
      // state unchanged, or kMaxCloseStops attempts are used up.
      const int state = frame->GetDeviceState(FALSE, device);
      if (state == 2) break;
      frame->StopDevice(device);
      if (frame->GetDeviceState(FALSE, device) == state) break;
    }
  }
  ShowWindow(SW_HIDE);
}

void CSubPlayDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // The base class carries out the command first, so IsIconic and IsZoomed below describe the
  // window as it is afterwards.
  CDialog::OnSysCommand(id, lParam);
  CMainFrame* frame = Frame();
  CDeviceManager* devices = frame ? frame->GetDeviceManager() : nullptr;
  if (!devices || IsIconic()) return;
  const int device = GetHostedDevice();
  CWnd* video = GetHostedVideo();
  const int aspect = DeviceVideoAspect(frame, device);
  CRect client;
  GetClientRect(&client);
  if (IsZoomed()) {
    devices->SetAspectRatioMode(frame->m_nAspectRatio == aspect ? 2 : frame->m_nFullScreenRatio, device);
    if (video && video->GetSafeHwnd()) {
      // Placed inset first so that the full-size move is a change the renderer sees.
      CRect inset = client;
      inset.DeflateRect(1, 1);
      video->MoveWindow(&inset, TRUE);
      video->MoveWindow(&client, TRUE);
    }
    return;
  }
  // Windows uses the low four bits of the command internally: 0xF032 becomes 0xF030, which is
  // SC_MAXIMIZE. kSysRestoreByCaption is compared with the unmasked id.
  const UINT command = id & 0xFFF0;
  if (command != SC_MINIMIZE && command != SC_MAXIMIZE && command != SC_RESTORE && id != kSysRestoreByCaption)
    return;
  CRect window;
  GetWindowRect(&window);
  // The width follows from the height of the whole window, borders included. At a height of 450,
  // aspect 2 gives 800 and any other value gives 600.
  const int width = aspect == 2 ? window.Height() * 16 / 9 : window.Height() * 4 / 3;
  SetWindowPos(nullptr, 0, 0, width, window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(&client);
  devices->SetVideoPosition(&client, device, FALSE);
  devices->SetAspectRatioMode(2, device);
}

void CSubPlayDlg::PaintBorder() {
  if (!GetSafeHwnd() || !(GetStyle() & WS_THICKFRAME)) return;
  CRect window;
  GetWindowRect(&window);
  const int w = window.Width(), h = window.Height();
  const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
  // The border lies outside the client area, so it takes a window DC, with its origin at the
  // window's top left corner.
  CWindowDC dc(this);
  CBrush brush(CMainFrame::DeviceColor(GetHostedDevice()));
  CBrush* old = dc.SelectObject(&brush);
  dc.PatBlt(0, 0, w, fy, PATCOPY);
  dc.PatBlt(0, h - fy, w, fy, PATCOPY);
  dc.PatBlt(0, 0, fx, h, PATCOPY);
  dc.PatBlt(w - fx, 0, fx, h, PATCOPY);
  // The brush is destroyed before the DC, so it must be deselected here.
  dc.SelectObject(old);
}

LRESULT CSubPlayDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Default handling comes first; the system would otherwise paint its own border over the
  // coloured one.
  const LRESULT result = CDialog::DefWindowProc(message, wParam, lParam);
  switch (message) {
    case WM_MOVE:
    case WM_PAINT:
    case WM_NOTIFY:
    case WM_NCPAINT:
    case WM_NCACTIVATE: PaintBorder(); break;
    default: break;
  }
  return result;
}

BOOL CSubPlayDlg::PreTranslateMessage(MSG* msg) {
  CMainFrame* frame = Frame();
  if (msg->message == WM_KEYDOWN) {
    if (frame && frame->GetSafeHwnd()) {
      // Any key press brings the main frame to the front and gives it the focus, whether or not a
      // command follows.
      frame->SetActiveWindow();
      frame->SetFocus();
    }
    const UINT key = static_cast<UINT>(msg->wParam);
    const DWORD now = GetTickCount();
    // The unsigned difference stays correct when GetTickCount wraps round to zero.
    if (frame && now - m_lastKeyTime < kModifierWindowMs) {
      if (UINT command = ModifiedKeyCommand(m_lastKey, key)) {
        frame->SendMessage(WM_COMMAND, command, 0);
        // The remembered key and time are left as they are, so after Ctrl a second letter within
        // the time limit can still form a command.
        return TRUE;
      }
    }
    m_lastKey = key;
    m_lastKeyTime = now;
  }
  if (IsKeyboardMessage(msg->message)) {
    // Once a character message has been seen, the accelerators stay off until a message outside
    // the keyboard range arrives.
    if (msg->message == WM_CHAR) m_charSeen = TRUE;
    if (!m_charSeen && m_hAccel && TranslateAccelerator(m_hWnd, m_hAccel, msg)) return TRUE;
  } else {
    m_charSeen = FALSE;
  }
  // CDialog would otherwise turn Esc into a cancel.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;  // Esc does not close it
  return CDialog::PreTranslateMessage(msg);
}
