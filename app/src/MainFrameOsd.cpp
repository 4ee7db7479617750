// The frame's on-screen messages: command labels, the message line, the
// programme information, the volume bar, the held signal and mute texts and
// the status line of the channel change.
#include "app/AppGlobals.h"
#include "app/FrameMessages.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "win32/metrics.h"

namespace {
constexpr UINT kMuteCommand = 32892;
constexpr int kProgramInfoLines = 7;
}  // namespace

// SendMessage returns only after the label has been handled, so it is up before the command's own
// work goes on.
void CMainFrame::SendCommandOsd(UINT commandId) {
  if (m_nOsd) SendMessage(WM_SHOW_COMMAND_OSD, commandId, 0);
}

LRESULT CMainFrame::OnShowCommandOsd(WPARAM commandId, LPARAM) {
  ShowOsdMessage(GetLabelPart(GetCommandText(static_cast<UINT>(commandId))), 0);
  return 0;
}

// Kind 0 is the message line and kind 1 the programme information; other kinds are ignored.
void CMainFrame::ShowOsdMessage(const CString& text, int kind) {
  if (!m_nOsd) return;
  if (kind == 1) {
    CSkOSD& block = m_osd[kOsdProgramInfo];
    // The setting is scaled by 1000, so 5 becomes 5000; at 0 the block is not shown at all.
    block.SetDisplayTime(m_nShowProgramInfoTime * 1000);
    if (m_nShowProgramInfoTime) block.ShowTextLines(text, kProgramInfoLines);
    return;
  }
  if (kind != 0) return;
  if (m_hWnd && IsIconic()) {
    m_osd[kOsdMinimizedMessage].ShowText(text);
    return;
  }
  // A fresh window each time takes the video's current size and place.
  CSkOSD& line = m_osd[kOsdMessage];
  if (line.GetSafeHwnd()) line.DestroyWindow();
  if (m_hWnd) line.Create(CRect(0, 0, 1, 1), this, TRUE, FALSE, TRUE, 2, 0);
  line.SetHold(FALSE);
  line.ShowText(text);
}

// Does not depend on the m_nOsd switch. The timer started here leads to OnOsdTimer, which blanks
// the text.
void CMainFrame::ShowStatusText(const CString& text, int lines) {
  StartFrameTimer(TIMER_OSD_CLEAR, kOsdClearMs);
  if (lines > 1)
    m_osd[kOsdStatus].ShowTextLines(text, lines);
  else
    m_osd[kOsdStatus].ShowText(text);
}

void CMainFrame::ShowVolumeOsd(const CString& text, int displayTime) {
  if (!m_nOsd) return;
  CSkOSD& bar = m_osd[kOsdVolumeBar];
  // A time of 0 keeps the one set before.
  if (displayTime) bar.SetDisplayTime(displayTime);
  bar.ShowText(text);
  // Paints at once instead of waiting for the queue, so the bar keeps up with quick volume steps.
  if (bar.GetSafeHwnd()) bar.UpdateWindow();
}

void CMainFrame::ShowSignalMessage(BOOL show, int kind) {
  CSkOSD& signal = m_osd[kOsdSignal];
  if (show) {
    signal.SetHold(TRUE);
    signal.ShowText(GetLanguageText(g_strLanguageFile, kind == 1 ? "String198" : "String199"));
  } else if (signal.GetSafeHwnd()) {
    // Hidden, not destroyed: IsSignalTextShown goes by this window's visibility.
    signal.ShowWindow(SW_HIDE);
  }
}

// Takes the state before the switch: TRUE removes the indicator, FALSE puts it up and holds it.
void CMainFrame::UpdateMuteIndicator(BOOL wasMuted) {
  CSkOSD& indicator = m_osd[kOsdMuteIndicator];
  if (wasMuted) {
    if (indicator.GetSafeHwnd()) indicator.DestroyWindow();
    if (m_nLeftSpeakerMode == 1 && m_nRightSpeakerMode == 1)
      ShowOsdMessage(GetLanguageText(g_strLanguageFile, "String10"), 0);
    return;
  }
  if (!indicator.GetSafeHwnd() && m_hWnd) {
    // On a 1920 by 1080 screen this runs from (20, 80) to (1900, 147), as 1080 / 16 is 67.
    const CRect rect(20, 80, GetSystemMetrics(SM_CXSCREEN) - 20, GetSystemMetrics(SM_CYSCREEN) / 16 + 80);
    indicator.Create(rect, this, TRUE, FALSE, FALSE, 2, 0);
  }
  indicator.SetHold(TRUE);
  indicator.ShowText(GetTooltipPart(LoadCommandText(kMuteCommand)));
}

bool CMainFrame::OnOsdTimer(UINT_PTR id) {
  if (id != TIMER_OSD_CLEAR) return false;
  // Stopping the timer makes the clearing happen once per status text.
  StopFrameTimer(TIMER_OSD_CLEAR);
  m_bOsdBusy = FALSE;
  m_osd[kOsdStatus].ShowText("");
  return true;
}

// Level 10 gives ten bars, fifteen dots and a closing bar; the scale stays 26 marks long at every
// level, and levels outside 0 to 25 are cut to that range.
CString CMainFrame::VolumeBarText(int level) {
  level = level < 0 ? 0 : level > 25 ? 25 : level;
  CString text;
  text.Format("Volume  %d", level);
  for (int mark = 0; mark < 25; ++mark) text += mark < level ? '|' : '.';
  text += '|';
  return text;
}
