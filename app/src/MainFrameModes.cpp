// Window aspect, video aspect, picture adjustment, the subtitle overlays and
// the facts of a device the windows and pages show (colour, instance number).
#include <cstring>

#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceRecord.h"

namespace {

constexpr int kAnalogKind = 4;
constexpr int kFmKind = 10;
// Aspect codes as the device manager reports them. SetWindowAspect numbers the same shapes 1 and
// 2, so a 2 is 4:3 here but 16:9 there.
constexpr int kAspect43 = 2;
constexpr int kAspect169 = 3;
constexpr int kWindowedAspectMode = 2;  // the renderer keeps the picture's own aspect in the window

// The live and file states do not overlap, and some states, such as 2, belong to neither.
bool IsLiveState(int state) {
  return state == 1 || state == 4 || (state >= 6 && state <= 9);
}
bool IsFileState(int state) { return state == 5 || state == 10 || state == 11; }

}  // namespace

// Keeps the left and top edges and derives one side from the other in whole numbers, rounding
// down: at 4:3 a height of 600 gives a width of 800, and 601 gives 801.
RECT CMainFrame::FitRectToAspect(CWnd*, const RECT& proposed, int aspectX, int aspectY, BOOL widthFromHeight) {
  // The proposed rectangle's own corner anchors the fit: with the window's old corner a
  // dragged top or left edge would not move the side that follows it.
  RECT out = proposed;
  if (aspectX <= 0 || aspectY <= 0) return out;
  if (widthFromHeight)
    out.right = out.left + aspectX * (out.bottom - out.top) / aspectY;
  else
    out.bottom = out.top + aspectY * (out.right - out.left) / aspectX;
  return out;
}

// The choice is stored even when there is no window yet. Values other than 1 and 2 only store it
// and leave the size alone; otherwise the height is kept and the width follows.
BOOL CMainFrame::SetWindowAspect(int lock) {
  m_nAspectChoice = lock;
  if ((lock != 1 && lock != 2) || !GetSafeHwnd()) return TRUE;
  RECT rc{};
  GetWindowRect(&rc);
  const RECT fitted = lock == 1 ? FitRectToAspect(this, rc, 4, 3, TRUE) : FitRectToAspect(this, rc, 16, 9, TRUE);
  // A minimised frame has no size to fit; an unchanged one is not moved, which ends the
  // WM_SIZE this move sends back.
  if (!IsZoomed() && !IsIconic() && !EqualRect(&fitted, &rc)) MoveWindow(&fitted, TRUE);
  return TRUE;
}

void CMainFrame::GetVideoAspect(int* code, int device) {
  if (!code) return;
  *code = 0;
  // The answer goes into a local first, so a failed query still leaves the caller with 0.
  int aspect = 0;
  if (m_pDeviceManager && SUCCEEDED(m_pDeviceManager->GetAspectRatio(&aspect, device))) *code = aspect;
}

// Analog and FM programs count as 4:3 without asking the device. A code that is neither shape
// leaves the window's aspect as it was; the renderer's mode is set in every case.
void CMainFrame::ApplyVideoAspect() {
  if (!m_pDeviceManager) return;
  int code = 0;
  if (m_currentProgram.kind == kAnalogKind || m_currentProgram.kind == kFmKind)
    code = kAspect43;
  else
    GetVideoAspect(&code, -1);
  if (code == kAspect43) SetWindowAspect(1);
  if (code == kAspect169) SetWindowAspect(2);
  if (GetSafeHwnd() && IsZoomed())
    SetVideoWindowMode(m_nFullScreenRatio);
  else
    m_pDeviceManager->SetAspectRatioMode(kWindowedAspectMode, -1);
}

void CMainFrame::SetVideoWindowMode(int mode) {
  if (!m_pDeviceManager) return;
  int code = 0;
  GetVideoAspect(&code, -1);
  // When the chosen ratio already equals the picture's, a maximised window needs no stretching and
  // the requested mode gives way: a setting of 2 with a picture code of 3 ends in mode 2.
  const bool matches = (m_nAspectRatio == 1 && code == kAspect43) || (m_nAspectRatio == 2 && code == kAspect169);
  if (GetSafeHwnd() && IsZoomed() && matches) mode = kWindowedAspectMode;
  m_pDeviceManager->SetAspectRatioMode(mode, -1);
}

// Returns 2 for DVB subtitles, 1 for teletext and 0 for none. DVB is asked first and wins when
// both exist; closed captions rule out both.
int CMainFrame::DetectSubtitleKind() {
  if (!m_pDeviceManager || m_bClosedCaptions) return 0;
  BYTE dvb[84] = {};
  if (m_pDeviceManager->GetStreamList(2, dvb, -1)) {
    int32_t count = 0;
    // The count follows five 16-byte entries, hence offset 80. It is copied out because a byte
    // array need not be aligned for an integer.
    std::memcpy(&count, dvb + 80, sizeof count);
    if (count > 0) return 2;
  }
  BYTE teletext[44] = {};
  if (m_pDeviceManager->GetStreamList(1, teletext, -1)) {
    int32_t firstPage = 0;
    std::memcpy(&firstPage, teletext + 4, sizeof firstPage);
    if (firstPage != 0) return 1;
  }
  return 0;
}

void CMainFrame::CloseSubtitleOverlays(int device) {
  if (!m_pDeviceManager) return;
  if (device < 0) device = CurrentDeviceIndex();
  // The overlays belong to the main device, so closing them for another device does nothing.
  if (device != m_pDeviceManager->GetMainDeviceIndex()) return;
  if (m_bTeletextSubtitleOn) {
    m_pDeviceManager->SetTeletextWindowPosition(nullptr, FALSE, device);
    m_pDeviceManager->TeletextSelect(0, nullptr, 0, device);
    m_bTeletextSubtitleOn = FALSE;
  }
  if (m_pSubtitleDlg) {
    if (m_pSubtitleDlg->GetSafeHwnd()) m_pSubtitleDlg->DestroyWindow();
    m_pSubtitleDlg = nullptr;
    m_nSubtitleAvailable = 0;
  }
  // Captions are switched off in the device only; the flag keeps the user's setting, which
  // SeekToPercent hands back to the device.
  if (m_bClosedCaptions) m_pDeviceManager->SetClosedCaptions(0, 0);
  m_nSubtitlePageCount = 0;
  // This test needs the old kind, so the reset has to come after it.
  if (m_nSubtitleKind == 2) m_pDeviceManager->SetStreamOption(2, device);
  m_nSubtitleKind = 0;
}

// Op 1 reads the picture values, 2 stores and applies them, 3 resets them. The array's order is
// brightness, blue, red, contrast, saturation, in both directions.
void CMainFrame::ExchangeVideoAdjustment(int op, int* values) {
  if (!m_pDeviceManager || m_nDecoderType == 1) return;
  const int state = GetDeviceState(FALSE, -1);
  // A file played while an analog program is current uses the ordinary values, not the analog
  // ones.
  const bool analog = m_currentProgram.kind == kAnalogKind && !IsFileState(state);
  int* set[5] = {&m_nBrightness, &m_nColorBlue, &m_nColorRed, &m_nContrast, &m_nSaturation};
  if (analog) {
    int* ana[5] = {&m_nAnaBrightness, &m_nAnaColorBlue, &m_nAnaColorRed, &m_nAnaContrast, &m_nAnaSaturation};
    // Copies the pointers, not the numbers: from here on, reads and writes through set reach the
    // analog members.
    std::memcpy(set, ana, sizeof set);
  }
  // Limits a value to 0 to 50, so 60 becomes 50 and -3 becomes 0.
  auto clamp = [](int v) { return v < 0 ? 0 : v > 50 ? 50 : v; };
  switch (op) {
    case 1: {
      if (!IsLiveState(state) && !IsFileState(state) && state != 2) return;
      // Five zeros are taken as not read yet, so the device is asked; one value other than zero is
      // enough to keep the stored set.
      if (!*set[0] && !*set[1] && !*set[2] && !*set[3] && !*set[4])
        m_pDeviceManager->GetVideoProcAmp(set[0], set[1], set[2], set[3], set[4]);
      if (values)
        for (int i = 0; i < 5; ++i) values[i] = *set[i];
      break;
    }
    case 2:
      if (!values) return;
      for (int i = 0; i < 5; ++i) *set[i] = clamp(values[i]);
      m_pDeviceManager->SetVideoProcAmp(*set[0], *set[1], *set[2], *set[3], *set[4]);
      break;
    case 3: {
      if (!IsLiveState(state) || !analog) return;
      m_pDeviceManager->ResetVideoProcAmp(set[0], set[1], set[2], set[3], set[4]);
      if (values)
        for (int i = 0; i < 5; ++i) values[i] = *set[i];
      break;
    }
    default: break;
  }
}

// Counts the matching devices directly below this one and stops at the first that differs. If 2, 3
// and 4 match and 1 does not, device 4 gets 2 and device 2 gets 0.
int CMainFrame::GetDeviceInstanceNumber(int device) {
  if (device <= 0 || !m_pDeviceManager) return 0;
  const DeviceRecord* own = m_pDeviceManager->GetDeviceRecord(device);
  // An empty match string would be found in every other string, so it has to be ruled out before
  // the loop.
  if (!own || !own->Used() || own->matchString.empty()) return 0;
  int count = 0;
  for (int i = device - 1; i >= 0; --i) {
    const DeviceRecord* other = m_pDeviceManager->GetDeviceRecord(i);
    if (!other || other->deviceType != own->deviceType ||
        other->matchString.find(own->matchString) == std::wstring::npos)
      break;
    ++count;
  }
  return count;
}

COLORREF CMainFrame::DeviceColor(int device) {
  switch (device) {
    case 0: return RGB(255, 0, 0);
    case 1: return RGB(0, 255, 0);
    case 2: return RGB(255, 255, 0);
    case 3: return RGB(0, 0, 255);
    default: return RGB(128, 128, 255);
  }
}
