// Channel Up on the started frame over the default simulated air: from the
// last channel of the list it wraps to the first, which the receiver plays
// once the key's one-second wait has passed on the virtual clock. (The name in the
// programme-information block comes when the receiver reports its picture.)
#include <gtest/gtest.h>

#include "AirFrame.h"

#include <cstring>
#include <string>

#include "app/MainFrame.h"
#include "app/ProgramList.h"
#include "app/ViewerApp.h"
#include "devices/DeviceManager.h"
#include "drivers/receiver_state.h"
#include "mfc/ui_test.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "skin/SkinButton.h"
#include "skin/SkinSet.h"
#include "win32/clock.h"

namespace {

using apptest::AirService;
using apptest::SeedDword;

class ChannelAirTest : public apptest::AirFrameTest {};

TEST_F(ChannelAirTest, ChannelUpFromTheLastChannelPlaysTheFirstAfterTheWait) {
  auto air = drivers::InstalledHardware();
  ASSERT_NE(air, nullptr);
  const drivers::MuxDescription& mux = air->multiplexes.at("Valley 1");
  ProgramNode* list = AirService(mux, "Valley One", 1, AirService(mux, "Valley Two", 2, nullptr));
  ASSERT_NE(list->streamValue1, 0);
  WriteScannedLists(list, kListTerrestrial);  // "Valley Two" watched last
  SeedDword("Play Start", 0);

  win32::UseVirtualClock(true);
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CDeviceManager* devices = frame->GetDeviceManager();
  ASSERT_NE(devices, nullptr);
  ASSERT_STREQ(frame->GetCurrentProgram()->name, "Valley Two");

  mfc::test::Command(frame, 32870);  // Channel Up
  EXPECT_STREQ(frame->m_pendingProgram.name, "Valley One");
  mfc::test::AdvanceAndPump(999, 111);
  EXPECT_EQ(devices->GetCurrentProgram(-1), nullptr) << "nothing plays within the wait";
  mfc::test::AdvanceAndPump(1);
  // The receiver's channel change runs on its own threads, paced by the clock.
  for (int step = 0; step < 600 && frame->GetDeviceState(FALSE, -1) != 1; ++step) mfc::test::AdvanceAndPump(10);
  EXPECT_EQ(frame->GetDeviceState(FALSE, -1), 1);
  GraphProgram* playing = devices->GetCurrentProgram(-1);
  ASSERT_NE(playing, nullptr);
  EXPECT_STREQ(reinterpret_cast<const ProgramRecord*>(playing)->name, "Valley One");
  EXPECT_STREQ(frame->GetCurrentProgram()->name, "Valley One");
  // What the user sees of the change: the new channel on the control panel and selected in
  // the channel list, Play announced on the on-screen display.
  CSkinObject* name = frame->m_pControlPanel->GetSkinGroup()->FindObjectById(32800);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(name->GetButtonWindow(), nullptr);
  EXPECT_STREQ(name->GetButtonWindow()->GetCaption(), "Valley One");
  CProgramListCtrl* rows = frame->m_pProgramListPanel->GetVisibleList();
  ASSERT_NE(rows, nullptr);
  POSITION selected = rows->GetFirstSelectedItemPosition();
  ASSERT_NE(selected, nullptr);
  EXPECT_STREQ(rows->GetItemText(rows->GetNextSelectedItem(selected), 1), "1");
  EXPECT_STREQ(frame->m_osd[CMainFrame::kOsdMessage].GetText(), "Play");
}

}  // namespace
