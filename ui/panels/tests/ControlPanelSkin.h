// A small "Player" skin for the control panel's tests: buttons, picture
// fields, two sliders and the named bitmaps the displays show, laid out on a
// grid of 10-pixel cells. Each named bitmap is a file of its own, so a test
// tells which one a display shows by its handle.
#pragma once

#include <string>
#include <vector>

#include "PanelFixture.h"
#include "panels/ControlPanel.h"

namespace paneltest {

inline const std::vector<std::string> kPanelButtons = {
    "Play", "Stop", "Channel_Up", "Channel_Down", "Fast_Backward", "Fast_Forward", "TimeShifting", "Preview",
    "Capture", "EPG", "AdvEPG", "Teletext", "Power_Off", "Exit", "Restore", "Pause", "Record", "About",
    "Left_Volume", "Right_Volume", "LeftR_Volume", "RightL_Volume", "Mute", "Hyper_Capture", "Multi_Capture",
    "Qua_Str", "Vedio_Effect_Cab", "Language_Section", "SubTitle", "Hibernate", "FM", "PIP", "POP",
    "FMAutoScanBackward", "FMStepScanBackward", "FMSet", "FMStepScanForward", "FMAutoScanForward",
    "Display_Channel_Name", "DspReception", "DspQuality"};
inline const std::vector<std::string> kPanelPictures = {
    "Display_Hour_10", "Display_Hour_0", "Display_Minute_10", "Display_Minute_0", "Display_Second_10",
    "Display_Second_0", "Display_HourTS_10", "Display_HourTS_0", "Display_MinuteTS_10", "Display_MinuteTS_0",
    "Display_SecondTS_10", "Display_SecondTS_0", "Display_Channel_1000", "Display_Channel_100",
    "Display_Channel_10", "Display_Channel_0", "Display_Operate_State", "Reception", "Quality", "Display_CAM"};
// "LCD_NO_3" is left out: a digit 3 keeps the picture it had.
inline const std::vector<std::string> kPanelBitmaps = {
    "LCD_NO_0", "LCD_NO_1", "LCD_NO_2", "LCD_NO_4", "LCD_NO_5", "LCD_NO_6", "LCD_NO_7", "LCD_NO_8", "LCD_NO_9",
    "LCD_NO_NULL", "Display_Operate_State_Play", "Display_Operate_State_Stop", "Display_Operate_State_Pause",
    "Display_Operate_State_Record", "Display_Operate_State_Burn", "Display_Operate_State_Play_Shift",
    "Display_Operate_State_FF", "Display_Operate_State_FB", "Display_CAM_Enable", "Display_CAM_Disable",
    "Reception_Bitmap_0", "Reception_Bitmap_1", "Reception_Bitmap_2", "Reception_Bitmap_20", "Quality_Bitmap_0",
    "Quality_Bitmap_1", "Quality_Bitmap_2", "Quality_Bitmap_20"};

// The .SKN text: objects of a kind in rows of 20 cells, each kind on rows of its own.
inline std::string ControlPanelSkinText() {
  std::string text = "[GROUP]\nGROUP_NUM=1\n[GROUP_0]\nGROUP_NAME=Player\nGROUP_SIZE=1\nFONT_COLOR=65280\n";
  text += "BTN_SIZE=" + std::to_string(kPanelButtons.size()) + "\nINFO_SIZE=" + std::to_string(kPanelPictures.size()) +
          "\nBMP_SIZE=" + std::to_string(kPanelBitmaps.size()) + "\nSLD_SIZE=2\n";
  text += "[GROUP_0_BASE]\nBASE_0=Player_Base_Normal\nBASE_1=Player_Base_Mask\nBASE_2=Player_Base_Mask_Second\n";
  int row = 0;
  auto section = [&](const char* kind, const std::vector<std::string>& names) {
    text += std::string("[GROUP_0_") + kind + "]\n";
    for (size_t i = 0; i < names.size(); ++i) {
      const int x = static_cast<int>(i % 20) * 10, y = (row + static_cast<int>(i / 20)) * 10;
      text += std::string(kind) + "_" + std::to_string(i) + "=" + names[i] + "[" + std::to_string(x) + "," +
              std::to_string(y) + "," + std::to_string(x + 10) + "," + std::to_string(y + 10) + "]\n";
    }
    row += static_cast<int>((names.size() + 19) / 20);
  };
  section("BTN", kPanelButtons);
  section("INFO", kPanelPictures);
  section("BMP", kPanelBitmaps);
  const std::string y = std::to_string(row * 10), bottom = std::to_string(row * 10 + 10);
  text += "[GROUP_0_SLD]\nSLD_0=Volume[0," + y + ",100," + bottom + "]\nSLD_1=PlaybackTime[100," + y + ",200," +
          bottom + "]\n";
  return text;
}

class ControlPanelTest : public PanelTest {
 protected:
  // Writes and loads the skin; the named bitmaps get colours in turn.
  void WriteControlPanelSkin() {
    WriteSkin(ControlPanelSkinText());
    // 200 x 100: the whole grid. The second mask keeps the left half only.
    WriteBmp("Player_Base_Normal.bmp", {"BBBBBBBBBBBBBBBBBBBB"}, 10, 100);
    WriteBmp("Player_Base_Mask.bmp", {"WWWWWWWWWWWWWWWWWWWW"}, 10, 100);
    WriteBmp("Player_Base_Mask_Second.bmp", {"WWWWWWWWWWKKKKKKKKKK"}, 10, 100);
    WriteBmp("Volume.bmp", {"Y"}, 4, 10);  // the sliders' thumbs
    WriteBmp("PlaybackTime.bmp", {"Y"}, 4, 10);
    const char colours[] = "RGBYWK";
    for (size_t i = 0; i < kPanelBitmaps.size(); ++i)
      WriteBmp(kPanelBitmaps[i] + ".bmp", {std::string(1, colours[i % 6])}, 10, 10);
    ASSERT_TRUE(LoadSkin());
  }
  CControlPanel* OpenPanel() {
    WriteControlPanelSkin();
    return Open<CControlPanel>("Player");
  }

  CSkinObject* Element(CControlPanel* panel, const char* name) const {
    return panel->GetSkinGroup()->FindObjectByName(name);
  }
  // The bitmap a picture element shows (its window's image), and a named bitmap of the group.
  HBITMAP Shown(CControlPanel* panel, const char* element) const {
    CSkinObject* o = Element(panel, element);
    return o && o->GetStaticWindow() ? o->GetStaticWindow()->GetBitmap() : nullptr;
  }
  HBITMAP Named(CControlPanel* panel, const std::string& name) const {
    CSkinObject* o = Element(panel, name.c_str());
    return o ? static_cast<HBITMAP>(o->GetBitmap().GetSafeHandle()) : nullptr;
  }
};

}  // namespace paneltest
