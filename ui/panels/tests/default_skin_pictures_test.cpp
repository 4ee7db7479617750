// Pictures of the panels on the default skin, compared with the expected ones in
// fixtures/. Refresh after a deliberate change of the skin or the panels with
//   SARN_UPDATE_PICTURES=1 build/test/bin/panels_tests --gtest_filter='DefaultSkinPictures*'
// and look at the pictures before committing them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DefaultSkinFixture.h"
#include "PanelFixture.h"
#include "ProgramListFixture.h"
#include "SkinPicture.h"
#include "panels/ControlPanel.h"

namespace {

using skintest::CheckPicture;

// The channel list of a new home's skin over a frame with a favourite list.
class DefaultSkinPicturesTest : public listtest::ProgramListTest {
 protected:
  void SetUp() override {
    ProgramListTest::SetUp();
    paneltest::LoadDefaultSkin(home_.Path(), &defaultSkin_);
  }
  CSkinSet defaultSkin_;
};

TEST_F(DefaultSkinPicturesTest, ChannelList) {
  frame_->m_pFavoriteList = List({{1, "Nordlicht HD", 3, 101, 0, "News", 506000},
                                  {2, "Kanal Zwei HD", 3, 111, 0, "Entertainment", 506000},
                                  {3, "Arcadia HD", 3, 121, 0, "Culture", 538000},
                                  {4, "Vista 4 HD", 3, 131, 0, "Culture", 538000},
                                  {5, "Radio Meridian", 3, 0, 0, "Radio", 538000},
                                  {6, "Kinderwelt HD", 3, 141, 0, "Kids", 570000},
                                  {7, "Docu One HD", 3, 151, 0, "Documentary", 570000},
                                  {8, "Cinema Plus", 1, 161, 1, "Movies", 11494},
                                  {9, "News 24", 3, 171, 0, "News", 602000},
                                  {10, "Show HD", 3, 181, 0, "Entertainment", 602000},
                                  {11, "Radio Hafen", 3, 0, 0, "Radio", 634000},
                                  {12, "Wissen HD", 3, 191, 0, "Documentary", 634000}});
  frame_->m_nBroadcastMode = 2;  // free to air
  panel_ = std::make_unique<CProgramListPanel>(frame_, defaultSkin_.FindGroup("Favorite_List"));
  ASSERT_TRUE(panel_->Create(IDD_SKINDIALOG, frame_));
  panel_->ShowWindow(SW_SHOWNORMAL);
  mfc::test::Pump();
  ASSERT_NE(panel_->GetVisibleList(), nullptr);
  EXPECT_EQ(panel_->GetVisibleList()->GetItemCount(), 11);
  panel_->SelectChannelAndScrollTop(3);
  mfc::test::Pump();
  CheckPicture(panel_.get(), "default-channel-list", home_.Path());
}

// The control panel of a new home's skin over a frame whose receivers play live TV.
class DefaultSkinPanelPictureTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    paneltest::LoadDefaultSkin(home_.Path(), &skin_);
    StartDevices();
  }
};

TEST_F(DefaultSkinPanelPictureTest, ControlPanelPlayingLiveTv) {
  frame_->m_currentProgram.kind = 3;  // terrestrial
  frame_->m_currentProgram.number = 12;
  frame_->m_currentProgram.videoPid = 101;
  frame_->m_nVolume = 17;
  devices_->SetDeviceState(1, -1);
  devices_->SetPlayMode(1, -1);
  CControlPanel* panel = Open<CControlPanel>("Player");
  ASSERT_TRUE(panel);
  panel->SetChannelNumber(12);
  panel->SetChannelName("Nordlicht HD");
  panel->SetClockTime(20, 15, 42);
  panel->SetTimeShiftTime(0, 0, 0);
  panel->SetOperateState(1);
  panel->SetCamState(FALSE);
  panel->SetSignalLevels(82, 67);
  panel->UpdateButtonStates();
  mfc::test::Pump();
  CheckPicture(panel, "default-control-panel", home_.Path());

  // The extended shape opens the drawer below the panel.
  panel->ToggleExtendedShape();
  mfc::test::Pump();
  CheckPicture(panel, "default-control-panel-extended", home_.Path());
}

}  // namespace
