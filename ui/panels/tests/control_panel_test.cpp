#include "panels/ControlPanel.h"

#include <gtest/gtest.h>

#include "PanelFixture.h"

namespace {

using paneltest::PanelTest;

// A "Player" group with a few of the table's elements (names in other cases than
// the table's) and an object the table does not know.
const char kSmallSkin[] = R"([GROUP]
GROUP_NUM=1
[GROUP_0]
GROUP_NAME=Player
GROUP_SIZE=1
BTN_SIZE=3
INFO_SIZE=1
[GROUP_0_BASE]
BASE_0=Player_Base_Normal
[GROUP_0_BTN]
BTN_0=play[0,0,10,10]
BTN_1=EXIT[10,0,20,10]
BTN_2=Unknown[20,0,30,10]
[GROUP_0_INFO]
INFO_0=display_channel_name[0,10,30,20]
)";

class ControlPanelTableTest : public PanelTest {};

TEST_F(ControlPanelTableTest, BindingGivesTheNamedObjectsTheirCommandAndMaskAndLeavesOthers) {
  WriteSkin(kSmallSkin);
  WriteBmp("Player_Base_Normal.bmp", {"KKK", "WWW"}, 10, 10);
  ASSERT_TRUE(LoadSkin());
  CControlPanel* panel = Open<CControlPanel>("Player");
  ASSERT_TRUE(panel);
  CSkinGroup* g = panel->GetSkinGroup();
  struct Case {
    const char* name;
    int commandId, mask;
  } cases[] = {{"Play", 32771, 1}, {"Exit", 57665, 0}, {"Display_Channel_Name", 32800, 0}, {"Unknown", 0, 0}};
  for (const Case& c : cases) {
    CSkinObject* o = g->FindObjectByName(c.name);
    ASSERT_TRUE(o) << c.name;
    EXPECT_EQ(o->GetCommandId(), c.commandId) << c.name;
    EXPECT_EQ(o->GetEnableMask(), c.mask) << c.name;
  }
  EXPECT_EQ(g->FindObjectByName("Display_Channel_Name")->GetLabel(), " ");
}

TEST_F(ControlPanelTableTest, WithoutAGroupBindingFails) {
  CControlPanel panel(frame_, nullptr);
  EXPECT_FALSE(panel.BindElementTable());
}

}  // namespace
