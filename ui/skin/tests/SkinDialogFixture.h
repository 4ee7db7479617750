// A skinned window's test home: the program's resources (template 151), a
// small skin of three groups drawn in 10-pixel cells, and a dialog per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SkinFixture.h"
#include "mfc/ui_test.h"
#include "skin/SkinDialog.h"
#include "skin/SkinSet.h"
#include "win32/home.h"
#include "win32/resource.h"
#include "win32/window.h"

namespace skintest {

// "Panel": resizable (zoom 5) on a 30 x 30 background with a 10-pixel frame, INFO fields
// of every move and zoom type. "Shaped": fixed, with two masks and an edit box. "Wide": 400 x 100,
// "Tall": 400 x 200. "Keys": a button and a slider.
inline const char kDialogSkin[] = R"([GROUP]
GROUP_NUM=5
[GROUP_0]
GROUP_NAME=Panel
GROUP_ZOOM_TYPE=5
GROUP_SIZE=1
INFO_SIZE=10
ZOOM_SIZE=5
[GROUP_0_BASE]
BASE_0=Panel_Base_Normal
[GROUP_0_INFO]
INFO_0=Stay[2,2,6,6]
INFO_1=Wider[2,2,6,6]
INFO_1_ZOOMTYPE=1
INFO_2=Taller[2,2,6,6]
INFO_2_ZOOMTYPE=2
INFO_3=Grows[2,2,6,6]
INFO_3_ZOOMTYPE=3
INFO_4=Right[2,2,6,6]
INFO_4_MOVETYPE=1
INFO_5=RightTaller[2,2,6,6]
INFO_5_MOVETYPE=1
INFO_5_ZOOMTYPE=2
INFO_6=Down[2,2,6,6]
INFO_6_MOVETYPE=2
INFO_7=DownWider[2,2,6,6]
INFO_7_MOVETYPE=2
INFO_7_ZOOMTYPE=1
INFO_8=Corner[2,2,6,6]
INFO_8_MOVETYPE=3
INFO_9=Odd[2,2,6,6]
INFO_9_MOVETYPE=1
INFO_9_ZOOMTYPE=1
[GROUP_0_ZOOM]
ZOOM_0=Top[10,0,20,10]
ZOOM_0_LOCATIONTYPE=0
ZOOM_1=Centre[10,10,20,20]
ZOOM_1_LOCATIONTYPE=1
ZOOM_2=Bottom[10,20,20,30]
ZOOM_2_LOCATIONTYPE=2
ZOOM_3=Left[0,10,10,20]
ZOOM_3_LOCATIONTYPE=3
ZOOM_4=Edge[20,10,30,20]
ZOOM_4_LOCATIONTYPE=4
[GROUP_1]
GROUP_NAME=Shaped
GROUP_SIZE=1
INFO_SIZE=1
EDIT_SIZE=1
[GROUP_1_BASE]
BASE_0=Shaped_Base_Normal
BASE_1=Shaped_Base_Mask
BASE_2=Shaped_Base_Mask_Second
[GROUP_1_INFO]
INFO_0=Field[10,10,20,20]
[GROUP_1_EDIT]
EDIT_0=Search[20,0,30,10]
[GROUP_2]
GROUP_NAME=Wide
GROUP_SIZE=1
[GROUP_2_BASE]
BASE_0=Wide_Base_Normal
[GROUP_3]
GROUP_NAME=Tall
GROUP_SIZE=1
[GROUP_3_BASE]
BASE_0=Tall_Base_Normal
[GROUP_4]
GROUP_NAME=Keys
GROUP_ZOOM_TYPE=8
GROUP_SIZE=1
BTN_SIZE=1
SLD_SIZE=1
[GROUP_4_BASE]
BASE_0=Keys_Base_Normal
[GROUP_4_BTN]
BTN_0=Mute[0,0,10,10]
[GROUP_4_SLD]
SLD_0=Level[10,0,30,10]
)";

class SkinDialogTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    std::string error;
    ASSERT_TRUE(win32::LoadResourceScript(Module(), win32::ResourceFolder() + "/quorvane.rc", &error)) << error;
    win32::SetDefaultResourceModule(Module());
    WriteSkin(kDialogSkin);
    // Frame of the resizable panel: corners K B B Y, edges G R R G, centre W.
    WriteBmp("Panel_Base_Normal.bmp", {"KGB", "RWR", "BGY"}, 10, 10);
    WriteBmp("Shaped_Base_Normal.bmp", {"RGB", "YWY", "BGR"}, 10, 10);
    WriteBmp("Shaped_Base_Mask.bmp", {"KWW", "WWW", "WWK"}, 10, 10);
    WriteBmp("Shaped_Base_Mask_Second.bmp", {"WWW", "WKW", "WWW"}, 10, 10);
    WriteBmp("Wide_Base_Normal.bmp", {"RGBY"}, 100, 100);
    WriteBmp("Tall_Base_Normal.bmp", {"RGBY", "YBGR"}, 100, 100);
    WriteBmp("Keys_Base_Normal.bmp", {"RGG"}, 10, 10);
    WriteBmp("Level.bmp", {"BB"}, 2, 10);  // the slider's thumb
    ASSERT_EQ(skin_.Load(SkinPath(), 0), 1);
  }
  void TearDown() override {
    dialogs_.clear();
    skin::Frame() = skin::FrameHooks{};
    win32::UnloadResources(Module());
    SkinTest::TearDown();
  }
  static HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5C000)); }

  // A modeless skinned window of the group in a zoom mode, shown.
  template <class Dialog = CSkinDialog>
  Dialog* Open(const char* group, int zoomMode = 0) {
    auto dlg = std::make_unique<Dialog>(nullptr, skin_.FindGroup(group));
    dlg->SetZoomMode(zoomMode);
    if (!dlg->Create(IDD_SKINDIALOG, nullptr)) return nullptr;
    dlg->ShowWindow(SW_SHOWNORMAL);
    Dialog* raw = dlg.get();
    dialogs_.push_back(std::move(dlg));
    return raw;
  }
  // The rectangle of a window in its parent's client coordinates.
  static CRect InParent(CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    w->GetParent()->ScreenToClient(&r);
    return r;
  }

  CSkinSet skin_;
  std::vector<std::unique_ptr<CDialog>> dialogs_;
};

}  // namespace skintest
