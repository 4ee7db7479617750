// The end of a scan on a started frame: the channel-list panel the user sees
// is made anew from the lists as they are after the scan, showing as it did.
#include "FrameHome.h"
#include "app/FrameMessages.h"
#include "panels/ProgramListPanel.h"
#include "win32/clock.h"

namespace apptest {
namespace {

class ScanEndPanelThreadedTest : public StartedFrameTest {
 protected:
  void TearDown() override {
    StartedFrameTest::TearDown();
    win32::UseVirtualClock(false);
  }
};

TEST_F(ScanEndPanelThreadedTest, TheChannelListShowsTheListsAfterTheScan) {
  win32::UseVirtualClock(true);
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->m_pProgramListPanel, nullptr);
  ASSERT_TRUE(frame->m_pProgramListPanel->IsWindowVisible());
  ASSERT_EQ(frame->m_pProgramListPanel->GetVisibleList()->GetItemCount(), 0) << "a new home has no channels";

  // The lists as the scan's merge leaves them.
  CMainFrameLists::FreeProgramList(frame->m_pFavoriteList);
  frame->SetFavoriteList(Channel(1, "Valley One", kSourceTerrestrial, 101, Channel(2, "Valley Two", kSourceTerrestrial, 102)));
  frame->SendMessage(WM_SCAN_DONE, 0, 0);
  mfc::test::Pump();

  CProgramListPanel* panel = frame->m_pProgramListPanel;
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsWindowVisible());
  CProgramListCtrl* rows = panel->GetVisibleList();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->GetItemCount(), 2);
  EXPECT_STREQ(rows->GetItemText(0, 2), "Valley One");
  EXPECT_STREQ(rows->GetItemText(1, 2), "Valley Two");
}

}  // namespace
}  // namespace apptest
