// Picture-in-picture and picture-outside-picture: the layouts of the video
// windows, the PIP / POP switch, the video-window switch and the colour keys.
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "mfc/cmdtarget.h"

namespace {

constexpr int kAspect43 = 2;
constexpr int kAspect169 = 3;
constexpr int kPipSlots = 4;  // rows of "PIP Radio": one per device besides the current one

// Multiplies before dividing, as num / den alone would truncate a fraction below 1 to 0:
// Term(1280, 1, 4) is 320. A denominator of 0 or less gives 0 instead of a division fault.
int Term(int size, int num, int den) { return den > 0 ? size * num / den : 0; }

// The client rectangle of a window, deflated by the coloured frame the PIP windows draw.
RECT VideoClientRect(CWnd* window, bool framed) {
  RECT rc{};
  window->GetClientRect(&rc);
  if (framed) {
    rc.left += 2;
    rc.top += 2;
    rc.right -= 4;
    rc.bottom -= 4;
  }
  return rc;
}

}  // namespace

// States 0 and 2 count as not running; any other state does.
BOOL CMainFrame::IsDeviceRunning(int device) const {
  const int state = GetDeviceState(FALSE, device);
  return state != 0 && state != 2;
}

int CMainFrame::PipAspectCode(int device) {
  const int lock = DeviceVideoAspect(this, device);  // analog and FM count as 4:3
  // 0 means no fixed shape: PipSlotRect then takes the height from the slot's own ratio.
  return lock == 1 ? kAspect43 : lock == 2 ? kAspect169 : 0;
}

// A slot holds four fractions of the client area: left, top, width and height. In a client of 1280
// by 720, the slot {3, 4, 0, 1, 1, 4, 1, 2} starts at 960, 0 and is 320 wide. Its height is 360
// from the slot, but 240 at 4:3 and 180 at 16:9, since a fixed aspect follows the width.
RECT CMainFrame::PipSlotRect(const int slot[8], const RECT& client, int aspectCode) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  RECT rc{};
  rc.left = client.left + Term(width, slot[0], slot[1]);
  rc.top = client.top + Term(height, slot[2], slot[3]);
  rc.right = rc.left + Term(width, slot[4], slot[5]);
  if (aspectCode == kAspect43)
    rc.bottom = rc.top + (rc.right - rc.left) * 3 / 4;
  else if (aspectCode == kAspect169)
    rc.bottom = rc.top + (rc.right - rc.left) * 9 / 16;
  else
    rc.bottom = rc.top + Term(height, slot[6], slot[7]);
  return rc;
}

void CMainFrame::LayoutPip() {
  if (!GetSafeHwnd()) return;
  // SavePipLayout returns while this is set, so the moves made here are not stored as if the user
  // had made them.
  m_bLayoutBusy = TRUE;
  const int current = CurrentDeviceIndex();
  RECT client{};
  GetClientRect(&client);
  int slot = 0;
  for (int i = 0; i < kVideoSlots; ++i) {
    CVideoWnd* video = m_pVideoWnd[i];
    if (!video || !video->GetSafeHwnd()) continue;
    const bool isCurrent = i == current;
    RECT rc = client;
    if (!isCurrent) {
      if (slot >= kPipSlots) continue;
      rc = PipSlotRect(m_nPipRatio[slot++], client, PipAspectCode(i));
    }
    if (CSubPlayDlg* sub = m_pSubPlayDlg[i]; sub && sub->GetSafeHwnd()) sub->ShowWindow(SW_HIDE);
    CVideoWnd* host = current >= 0 && current < kVideoSlots ? m_pVideoWnd[current] : nullptr;
    // The small windows become children of the current device's window and so lie above its
    // picture. Without a valid current window, the frame is the parent.
    video->SetParent(isCurrent || !host ? static_cast<CWnd*>(this) : host);
    // A small window is placed hidden and shown by the next step if its device runs, so an idle
    // device leaves no empty box.
    video->SetWindowPos(isCurrent ? &wndBottom : &wndTop, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                        isCurrent ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    if (IsDeviceRunning(i)) video->ShowWindow(SW_SHOW);
    if (m_pDeviceManager) {
      // Read after the window has been placed, because the renderer is given the client size that
      // results. The small windows leave room for their coloured frame.
      const RECT position = VideoClientRect(video, !isCurrent);
      m_pDeviceManager->SetVideoPosition(&position, i, FALSE);
    }
  }
  m_bLayoutBusy = FALSE;
}

// Moves the small windows to their slots after a change of size, without touching parents or
// visibility. It does nothing in POP, where the windows belong to the sub dialogs.
void CMainFrame::RepositionPipWindows() {
  if (m_bPopOn || !m_pDeviceManager || !GetSafeHwnd()) return;
  m_bLayoutBusy = TRUE;
  const int current = CurrentDeviceIndex();
  RECT client{};
  GetClientRect(&client);
  int slot = 0;
  for (int i = 0; i < kVideoSlots && slot < kPipSlots; ++i) {
    if (i == current) continue;
    // The slot is used up before the window is checked, so a device without a window does not
    // shift the rows of those after it.
    const RECT rc = PipSlotRect(m_nPipRatio[slot++], client, PipAspectCode(i));
    CVideoWnd* video = m_pVideoWnd[i];
    if (!video || !video->GetSafeHwnd()) continue;
    video->MoveWindow(&rc, TRUE);
    const RECT position = VideoClientRect(video, true);
    m_pDeviceManager->SetVideoPosition(&position, i, FALSE);
  }
  m_bLayoutBusy = FALSE;
}

void CMainFrame::SavePipLayout() {
  if (!m_bPipOn || m_bLayoutBusy || m_bStopping || !GetSafeHwnd()) return;
  RECT client{};
  GetClientRect(&client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // A client area of no size would store zero denominators, which Term later turns into windows at
  // the corner with no width.
  if (width <= 0 || height <= 0) return;
  const int current = CurrentDeviceIndex();
  int slot = 0;
  for (int i = 0; i < kVideoSlots && slot < kPipSlots; ++i) {
    if (i == current) continue;
    int* row = m_nPipRatio[slot++];
    CVideoWnd* video = m_pVideoWnd[i];
    if (!video || !video->GetSafeHwnd()) continue;
    RECT rc{};
    video->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // Position and size are kept in pixels over the present client size, which makes them scale. A
    // left edge of 960 in a width of 1280 comes back as 1440 in a width of 1920.
    const int values[8] = {rc.left, width, rc.top, height, rc.right - rc.left, width, rc.bottom - rc.top, height};
    for (int v = 0; v < 8; ++v) row[v] = values[v];
  }
}

void CMainFrame::LayoutPop() {
  m_bLayoutBusy = TRUE;
  const int current = CurrentDeviceIndex();
  for (int k = 0; k < kPipSlots; ++k) {
    // The sub windows take the devices in order and skip the current one: with device 1 current, k
    // = 0, 1, 2, 3 gives devices 0, 2, 3, 4.
    const int d = k < current ? k : k + 1;
    CSubPlayDlg* sub = m_pSubPlayDlg[k];
    CVideoWnd* video = m_pVideoWnd[d];
    if (!sub || !sub->GetSafeHwnd() || !video || !video->GetSafeHwnd()) continue;
    video->SetParent(sub);
    sub->Host(video, d);
    RECT client{};
    sub->GetClientRect(&client);
    video->MoveWindow(&client, TRUE);
    if (IsDeviceRunning(d)) {
      RECT rc{};
      sub->GetWindowRect(&rc);
      const int height = rc.bottom - rc.top;
      const bool wide = PipAspectCode(d) == kAspect169;
      // The height is kept and the width follows the aspect: 270 high becomes 480 wide at 16:9 and
      // 360 at 4:3.
      rc.right = rc.left + (wide ? height * 16 / 9 : height * 4 / 3);
      sub->MoveWindow(&rc, TRUE);
      sub->ShowWindow(SW_SHOW);
      video->ShowWindow(SW_SHOW);
      CString name;
      const GraphProgram* program = m_pDeviceManager ? m_pDeviceManager->GetCurrentProgram(d) : nullptr;
      if (program) {
        // Reads the graph's program as a ProgramRecord, so the two types must agree in layout. The
        // service name comes first, displayName when that is empty; with no program, the title of
        // the played file is used.
        const auto* record = reinterpret_cast<const ProgramRecord*>(program);
        name = record->name[0] ? record->name : record->displayName;
      } else if (m_pDeviceManager) {
        name = m_pDeviceManager->GetPlayFileTitle(d).c_str();
      }
      CString title;
      title.Format("%s #%d", static_cast<LPCSTR>(name), d + 1);
      sub->SetWindowText(title);
    }
    if (m_pDeviceManager && k < kVideoSlots && m_pVideoWnd[k] && m_pVideoWnd[k]->GetSafeHwnd()) {
      const RECT position = VideoClientRect(m_pVideoWnd[k], false);
      m_pDeviceManager->SetVideoPosition(&position, k, FALSE);
    }
  }
  m_bLayoutBusy = FALSE;
}

void CMainFrame::LayoutSingleWindow() {
  // Leaving POP: the sub windows go, the other devices' windows come back to the frame hidden.
  const int current = CurrentDeviceIndex();
  for (int i = 0; i < kVideoSlots; ++i) {
    if (CSubPlayDlg* sub = m_pSubPlayDlg[i]; sub && sub->GetSafeHwnd()) sub->ShowWindow(SW_HIDE);
    CVideoWnd* video = m_pVideoWnd[i];
    // The current device's window is left to LayoutVideoWindows, which runs after the others have
    // been moved back and hidden.
    if (!video || !video->GetSafeHwnd() || i == current) continue;
    video->SetParent(this);
    video->ShowWindow(SW_HIDE);
  }
  LayoutVideoWindows();
}

// With reapply FALSE the small windows are just raised, keeping place, size and activation. With
// TRUE they are also placed again and repainted, and shown or hidden by whether their device runs.
void CMainFrame::LayoutTunerWindows(BOOL reapply) {
  if (!m_bPipOn || !GetSafeHwnd()) return;
  const int current = CurrentDeviceIndex();
  for (int i = 0; i < kVideoSlots; ++i) {
    CVideoWnd* video = m_pVideoWnd[i];
    if (i == current || !video || !video->GetSafeHwnd()) continue;
    if (!reapply) {
      video->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      continue;
    }
    RECT rc{};
    video->GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates, while a child is placed in those of its parent.
    if (CWnd* parent = video->GetParent()) parent->ScreenToClient(&rc);
    // Placed a pixel smaller and back again, so that the renderer below paints the window anew.
    video->SetWindowPos(&wndTop, rc.left + 1, rc.top + 1, rc.right - rc.left - 2, rc.bottom - rc.top - 2,
                        IsDeviceRunning(i) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    video->MoveWindow(&rc, TRUE);
  }
  Invalidate(FALSE);
}

// FALSE comes back just for the window of a running device that is not the current one. Null and
// foreign windows match no slot and fall through to TRUE.
BOOL CMainFrame::IsPassiveVideoWindow(CWnd* window) {
  for (int i = 0; i < kVideoSlots; ++i) {
    if (!window || m_pVideoWnd[i] != window) continue;
    if (i == CurrentDeviceIndex()) return TRUE;
    const int state = GetDeviceState(FALSE, i);
    return state == 2 || state == 0;
  }
  return TRUE;  // not a device's window: nothing to drag, size or frame
}

void CMainFrame::StopDeviceUntilIdle(int device) {
  // One StopDevice call may end in a state other than 2, so the call is repeated. A call that
  // leaves the state unchanged ends the loop, which would otherwise spin forever.
  for (int state = GetDeviceState(FALSE, device); state != 2;) {
    StopDevice(device);
    const int after = GetDeviceState(FALSE, device);
    if (after == state) break;
    state = after;
  }
}

// Each call moves one step round the cycle: single window 0, PIP 1, POP 2, then 0 again. A mode
// outside these values also falls back to the single window.
void CMainFrame::SwitchPipPop() {
  switch (m_nPipMode) {
    case 0:
      m_nPipMode = 1;
      m_bPipOn = TRUE;
      m_bPopOn = FALSE;
      LayoutPip();
      break;
    case 1:
      // Must come before m_bPipOn is cleared and LayoutPop moves the windows: SavePipLayout
      // returns at once when PIP is off.
      SavePipLayout();
      m_nPipMode = 2;
      m_bPipOn = FALSE;
      m_bPopOn = TRUE;
      LayoutPop();
      break;
    default: {
      m_nPipMode = 0;
      m_bPipOn = m_bPopOn = FALSE;
      if (m_pDeviceManager) {
        const int last = m_pDeviceManager->GetLastActiveDevice();
        const int current = CurrentDeviceIndex();
        // The other devices stop before their windows are hidden, since the single layout shows
        // the current one alone.
        for (int i = 0; i <= last && i < kVideoSlots; ++i)
          if (i != current && IsDeviceRunning(i)) StopDeviceUntilIdle(i);
      }
      if (GetSafeHwnd()) LayoutSingleWindow();
      break;
    }
  }
}

void CMainFrame::OnPipPopSwitch() { SwitchPipPop(); }

void CMainFrame::OnUpdatePipPopSwitch(CCmdUI* cmd) {
  // The last index is the file-playback graph's: more than one receiver lies above 1.
  cmd->Enable(m_pDeviceManager && m_pDeviceManager->GetLastDeviceIndex() > 1);
}

void CMainFrame::SwitchVideoWindow() {
  if (!m_pDeviceManager || m_pDeviceManager->CountActiveDevices() < 2) return;
  // The status monitor sends nothing while the current device changes hands.
  m_bDeviceSwitchIdle = false;
  // Sets the flag again on every way out of the function, including the return inside the loop and
  // an end without a device to switch to.
  struct SwitchIdleAgain {
    std::atomic<bool>& flag;
    ~SwitchIdleAgain() { flag = true; }
  } idleAgain{m_bDeviceSwitchIdle};
  const int current = CurrentDeviceIndex();
  const int last = m_pDeviceManager->GetLastActiveDevice();
  // The search starts behind the current device and returns to 0 once that is the last active one.
  // With 3 as the last, current 1 tries 2 and 3, and current 3 tries 0, 1 and 2.
  const int start = current >= last ? 0 : current + 1;
  for (int i = start; i <= last && i < kVideoSlots; ++i) {
    if (i == current || !IsDeviceRunning(i)) continue;
    OnCurrentDeviceChanged(i, 0);
    return;
  }
}

void CMainFrame::OnVideoWindowSwitch() {
  if (m_bPipOn || m_bPopOn) SwitchVideoWindow();
}

void CMainFrame::OnUpdateVideoWindowSwitch(CCmdUI* cmd) {
  cmd->Enable((m_bPipOn || m_bPopOn) && m_pDeviceManager && m_pDeviceManager->GetLastDeviceIndex() > 1);
}

// In PIP the key makes the device current. In POP a key for another device restores its window if
// minimised and makes it current; the key of the current device passes the picture on and then
// minimises that device's window.
void CMainFrame::SelectColorDevice(int device) {
  if ((!m_bPipOn && !m_bPopOn) || device < 0 || device >= kPipSlots || !IsDeviceRunning(device)) return;
  CVideoWnd* video = m_pVideoWnd[device];
  // A function rather than a stored pointer, because a change of the current device can give the
  // window a new parent. It is asked anew after SwitchVideoWindow.
  auto holder = [&]() -> CWnd* {
    CWnd* parent = video && video->GetSafeHwnd() ? video->GetParent() : nullptr;
    return parent == this ? nullptr : parent;  // the colour keys never minimise the frame itself
  };
  if (m_bPipOn) {
    OnCurrentDeviceChanged(device, 0);
    return;
  }
  if (device != CurrentDeviceIndex()) {
    if (CWnd* window = holder(); window && window->IsIconic()) window->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    OnCurrentDeviceChanged(device, 0);
    return;
  }
  SwitchVideoWindow();
  // Minimises only if the switch took place; with no other device to switch to, the current
  // picture stays up.
  if (CurrentDeviceIndex() != device)
    if (CWnd* window = holder(); window && !window->IsIconic()) window->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
}

// The key commands are consecutive: 33131 is device 0 and 33134 device 3, the last one
// SelectColorDevice accepts.
void CMainFrame::OnColorKey(UINT id) { SelectColorDevice(static_cast<int>(id) - 33131); }
