// The control panel's displays: digits, clocks, channel name, operating
// state, CAM indicator, signal bars and the two sliders.
#include <cstdio>

#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "panels/ControlPanel.h"
#include "skin/SkinButton.h"
#include "skin/SkinSlider.h"
#include "win32/thread.h"

namespace {

// Each setter looks up its element by id, builds a bitmap name from the value and lets ShowImage
// put the bitmap of the object with that name on the control. The clocks use the windows cached in
// m_digits, which OnSkinApplied must have filled first. Channel name and sliders go to their own
// window classes instead of a bitmap.
constexpr int kVolumeSlider = 32792, kPlaybackSlider = 32793;

CString Numbered(const char* format, int n) {
  CString name;
  name.Format(format, n);
  return name;
}

// 0 for v <= 0, else v / 5 + 1 up to 20.
int BarIndex(int v) {
  if (v <= 0) return 0;
  // 4 gives 1, 5 gives 2, 94 gives 19, and everything from 95 up gives 20.
  return v / 5 + 1 < 20 ? v / 5 + 1 : 20;
}

}  // namespace

void CControlPanel::ShowImage(CWnd* control, const CString& bitmapName, bool clearWhenMissing) {
  CSkinGroup* group = GetSkinGroup();
  if (!group || !control || !control->GetSafeHwnd()) return;
  CSkinObject* source = group->FindObjectByName(bitmapName);
  if (!source && !clearWhenMissing) return;
  // The image stays the source object's: the control only shows it.
  HBITMAP image = source ? static_cast<HBITMAP>(source->GetBitmap().GetSafeHandle()) : nullptr;
  // A null image empties the control; this is reached only with clearWhenMissing or a source
  // without a bitmap.
  control->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
}

void CControlPanel::ShowOnElement(int commandId, const CString& bitmapName, bool clearWhenMissing, BOOL erase) {
  CSkinGroup* group = GetSkinGroup();
  CSkinObject* element = group ? group->FindObjectById(commandId) : nullptr;
  CWnd* control = element ? element->GetStaticWindow() : nullptr;
  if (!control) return;
  ShowImage(control, bitmapName, clearWhenMissing);
  // RDW_UPDATENOW repaints before the call returns, not at the next paint message.
  control->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | (erase ? RDW_ERASE : 0));
}

void CControlPanel::SetChannelNumber(int number) {
  if (!GetSkinGroup()) return;
  // 12345 becomes "1234" and is shown as 1234, not as its last four digits.
  if (number > 9999) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    text[4] = 0;
    number = std::atoi(text);
  }
  if (number < 0) number = 0;  // no digit bitmap for a sign
  // Leading zeros are kept: 57 gives 0, 0, 5, 7, matched to the ids from thousands to units.
  const int digits[4] = {number / 1000, number % 1000 / 100, number % 100 / 10, number % 10};
  const int ids[4] = {33122, 32856, 32855, 32854};
  for (int i = 0; i < 4; ++i) ShowOnElement(ids[i], Numbered("LCD_NO_%d", digits[i]), false, TRUE);
}

void CControlPanel::ShowClock(CWnd* const* controls, int hours, int minutes, int seconds, bool blank) {
  const int values[3] = {hours, minutes, seconds};
  for (int i = 0; i < 3; ++i) {
    // Values should lie in 0 to 99: 7 gives LCD_NO_0 and LCD_NO_7, while 100 would ask for
    // LCD_NO_10.
    CString tens = blank ? CString("LCD_NO_NULL") : Numbered("LCD_NO_%d", values[i] / 10);
    CString units = blank ? CString("LCD_NO_NULL") : Numbered("LCD_NO_%d", values[i] % 10);
    for (auto [control, name] : {std::pair{controls[2 * i], tens}, std::pair{controls[2 * i + 1], units}}) {
      // The cached windows may be null or already destroyed, so each is checked by itself and the
      // other digits are still drawn.
      if (!control || !control->GetSafeHwnd()) continue;
      ShowImage(control, name, false);
      control->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
  }
}

void CControlPanel::SetClockTime(int hours, int minutes, int seconds) {
  if (!GetSkinGroup()) return;
  ShowClock(m_digits, hours, minutes, seconds, false);
}

void CControlPanel::SetTimeShiftTime(int hours, int minutes, int seconds) {
  if (!GetSkinGroup()) return;
  // The second six entries of m_digits are the time-shift clock.
  ShowClock(m_digits + 6, hours, minutes, seconds, hours == 0 && minutes == 0 && seconds == 0);
}

int CControlPanel::SetChannelName(LPCSTR text) {
  CSkinGroup* group = GetSkinGroup();
  CSkinObject* element = group ? group->FindObjectById(32800) : nullptr;
  CSkinButton* button = element ? element->GetButtonWindow() : nullptr;
  if (!button) return 0;
  const COLORREF c = group->GetFontColor();
  // One group colour fills all four caption colours, so the name looks the same in each of them.
  button->SetCaptionColors(c, c, c, c);
  button->SetCaption(text ? text : "", 0);
  button->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return 0;
}

void CControlPanel::SetOperateState(int deviceState) {
  const char* name = nullptr;
  switch (deviceState) {
    case 1: case 5: name = "Display_Operate_State_Play"; break;
    case 2: name = "Display_Operate_State_Stop"; break;
    case 3: case 6: name = "Display_Operate_State_Pause"; break;
    case 4:
      // Without a frame, state 4 falls back to the Record picture.
      name = m_frame && m_frame->m_bDiscRecording ? "Display_Operate_State_Burn" : "Display_Operate_State_Record";
      break;
    case 7: name = "Display_Operate_State_Play_Shift"; break;
    case 8: case 10: name = "Display_Operate_State_FF"; break;
    case 9: case 11: name = "Display_Operate_State_FB"; break;
    default: break;
  }
  // An unknown state, or a skin without its picture, shows no picture at all.
  ShowOnElement(32801, name ? CString(name) : CString(), true, FALSE);
}

void CControlPanel::SetCamState(BOOL present) {
  // The status monitor calls this from its own thread; the skin's objects are
  // only walked on the panel's thread, where a new skin may replace them.
  if (!GetSafeHwnd()) return;
  // Only the flag travels in the message, so no skin object is touched on the calling thread.
  if (GetWindowThreadProcessId(m_hWnd, nullptr) != GetCurrentThreadId()) {
    PostMessage(WM_CONTROLPANEL_CAM, static_cast<WPARAM>(present ? 1 : 0), 0);
    return;
  }
  ShowOnElement(32861, present ? "Display_CAM_Enable" : "Display_CAM_Disable", false, FALSE);
}

LRESULT CControlPanel::OnCamState(WPARAM wParam, LPARAM) {
  // Now on the window's own thread, SetCamState passes its thread check and draws instead of
  // posting again.
  SetCamState(wParam != 0);
  return 0;
}

void CControlPanel::SetSignalLevels(int reception, int quality) {
  CSkinGroup* group = GetSkinGroup();
  if (!group) return;
  CSkinObject* receptionTip = group->FindObjectById(32859);
  CSkinObject* qualityTip = group->FindObjectById(32860);
  CToolTipCtrl* tooltip = GetToolTip();
  // Both elements must exist for either tooltip to change; the bars below are drawn regardless.
  if (tooltip && tooltip->GetSafeHwnd() && receptionTip && qualityTip) {
    auto tip = [&](CSkinObject* element, const char* key, int value) {
      CWnd* w = element->GetWindow();
      if (!w || !w->GetSafeHwnd()) return;
      CString text;
      text.Format("%s: %d%%", static_cast<LPCSTR>(GetLanguageText(g_strLanguageFile, key)), value);
      tooltip->UpdateTipText(text, w);
    };
    tip(receptionTip, "String184", reception);
    tip(qualityTip, "String185", quality);
  }
  ShowOnElement(32802, Numbered("Reception_Bitmap_%d", BarIndex(reception)), false, FALSE);
  ShowOnElement(32803, Numbered("Quality_Bitmap_%d", BarIndex(quality)), false, FALSE);
}

CSLDWND* CControlPanel::Slider(int commandId) const {
  CSkinGroup* group = GetSkinGroup();
  CSkinObject* element = group ? group->FindObjectById(commandId) : nullptr;
  CSLDWND* slider = element ? element->GetSliderWindow() : nullptr;
  return slider && slider->GetSafeHwnd() ? slider : nullptr;
}

// The range and limit are set before the position, so the position meets the new bounds and not
// those of the previous playback.
void CControlPanel::SetPlaybackPosition(int maximum, int limit, int position) {
  CSLDWND* slider = Slider(kPlaybackSlider);
  if (!slider) return;
  slider->SetColors(0, 0);
  slider->SetMode(1);  // the thumb cannot pass the limit
  slider->SetRange(0, maximum, FALSE);
  slider->SetLimit(limit);
  slider->SetPos(position);
  slider->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CControlPanel::GetPlaybackRange(int* minimum, int* maximum) {
  // Without a slider the outputs are not written, so callers should initialise them.
  if (CSLDWND* slider = Slider(kPlaybackSlider)) slider->GetRange(minimum, maximum);
}

void CControlPanel::ResetSliders() {
  if (!GetSkinGroup()) return;
  SetSliderRange(kVolumeSlider, 0, 25, 0);
  // OnSkinApplied sets m_frame before calling this, so a new skin starts at the frame's volume;
  // without a frame it starts at 0.
  SetSliderPos(kVolumeSlider, m_frame ? m_frame->GetVolume() : 0);
  // An empty range holds the thumb at 0 until SetPlaybackPosition supplies a maximum.
  SetSliderRange(kPlaybackSlider, 0, 0, 0);
  SetSliderPos(kPlaybackSlider, 0);
}
