// The status monitor of the started frame over the default simulated air: a
// terrestrial channel on the weak 618 MHz carrier plays, and the monitor's
// poll shows its signal and replaces the picture with the weak-signal text; a
// cable channel on the receiver with a CAM shows the CAM on the panel.
#include <gtest/gtest.h>

#include "AirFrame.h"

#include <cstring>
#include <string>

#include "app/MainFrame.h"
#include "app/ProgramList.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "mfc/ui_test.h"
#include "panels/ControlPanel.h"
#include "skin/SkinSet.h"
#include "win32/clock.h"

namespace {

using apptest::AirService;
using apptest::SeedDword;

class StatusMonitorAirThreadedTest : public apptest::AirFrameTest {};

TEST_F(StatusMonitorAirThreadedTest, AWeakTerrestrialChannelShowsTheWeakSignalTextInsteadOfItsPicture) {
  auto air = drivers::InstalledHardware();
  ASSERT_NE(air, nullptr);
  MakeStreams(*air, {"Valley 3", "Valley 1"});
  ProgramNode* list = AirService(air->multiplexes.at("Valley 3"), "Hill Local", 1,
                                 AirService(air->multiplexes.at("Valley 1"), "Valley One", 2, nullptr), 618000);
  ASSERT_NE(list->streamValue1, 0);
  SeedDword("SelectWeakSignal", 1);
  SeedDword("QualityLimit", 50);
  CMainFrame* frame = StartAndPlayFirst(list, kListTerrestrial);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->GetDeviceState(FALSE, -1), 1);
  ASSERT_STREQ(frame->GetCurrentProgram()->name, "Hill Local");
  frame->m_nChannelSettle = 0;  // the seconds after the change, the main tick's to count, taken as passed

  const CSkOSD& text = frame->m_osd[CMainFrame::kOsdSignal];
  auto weakShown = [&] {
    return frame->GetPlayMode(FALSE, -1) == 5 && text.GetSafeHwnd() && text.IsWindowVisible();
  };
  // The monitor polls every 2000 ms from its own thread; the pumping here answers it.
  for (int step = 0; step < 2000 && !weakShown(); ++step) Step();
  EXPECT_TRUE(weakShown());
  EXPECT_STREQ(text.GetText(), "Weak signal");
  EXPECT_EQ(frame->m_nSignalStrength, 24);  // the carrier's own values
  EXPECT_EQ(frame->m_nSignalQuality, 31);
}

}  // namespace

TEST_F(StatusMonitorAirThreadedTest, AChannelOnTheReceiverWithACamShowsTheCamOnThePanel) {
  auto air = drivers::InstalledHardware();
  ASSERT_NE(air, nullptr);
  MakeStreams(*air, {"Cable 1"});
  const drivers::MuxDescription& mux = air->multiplexes.at("Cable 1");
  ProgramNode* jazz = AirService(mux, "Cable Jazz", 2, nullptr, 346000, kSourceCable, 6900);
  ProgramNode* list = AirService(mux, "Cable First", 1, jazz, 346000, kSourceCable, 6900);
  for (ProgramNode* p = list; p; p = p->pNext) p->tuning.polarisation = 256;  // QAM256
  ASSERT_NE(list->streamValue1, 0);
  CMainFrame* frame = StartAndPlayFirst(list, kListCable);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->GetDeviceState(FALSE, -1), 1);

  CSkinGroup* group = frame->m_pControlPanel ? frame->m_pControlPanel->GetSkinGroup() : nullptr;
  ASSERT_NE(group, nullptr);
  CSkinObject* cam = group->FindObjectById(32861);
  CSkinObject* enabled = group->FindObjectByName("Display_CAM_Enable");
  ASSERT_TRUE(cam && cam->GetStaticWindow() && enabled);
  const LRESULT enabledImage = reinterpret_cast<LRESULT>(enabled->GetBitmap().GetSafeHandle());
  auto camShown = [&] { return cam->GetStaticWindow()->SendMessage(STM_GETIMAGE, IMAGE_BITMAP) == enabledImage; };
  for (int step = 0; step < 2000 && !camShown(); ++step) Step();
  EXPECT_TRUE(camShown());
}
