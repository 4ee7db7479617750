// The frame's start-up as InitInstance runs it: on a new home, on a home with
// lists, schedules and a last channel, and without a receiver.
#include <gtest/gtest.h>

#include "FrameHome.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/ProgramList.h"
#include "app/VideoWnd.h"
#include "app/ViewerApp.h"
#include "codecs/decoders.h"
#include "devices/DeviceManager.h"
#include "drivers/receiver_state.h"
#include "mfc/ui_test.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "recording/RecordFile.h"
#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinSet.h"
#include "win32/home.h"
#include "win32/path.h"
#include "win32/registry.h"
#include "win32/menu.h"
#include "win32/metrics.h"
#include "win32/window.h"

namespace {


using apptest::Channel;
using apptest::SeedDword;
using apptest::SeedString;

int ChildCount(HWND parent, const char* className) {
  int count = 0;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassName(child, name, sizeof name);
    if (std::strcmp(name, className) == 0) ++count;
  }
  return count;
}

using MainFrameCreateTest = apptest::StartedFrameTest;

TEST_F(MainFrameCreateTest, ANewHomeStartsIntoTheSkinnedFrameWithEveryWindow) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(IsWindowVisible(frame->m_hWnd));
  char title[64] = {};
  GetWindowTextA(frame->m_hWnd, title, sizeof title);
  EXPECT_STREQ(title, "Quorvane digital TV");
  EXPECT_EQ(frame->GetStyle() & WS_BORDER, 0u);  // skinned: no caption or border
  EXPECT_EQ(GetMenu(frame->m_hWnd), nullptr);

  // Video and sub-play windows of the five slots; only the current slot's video shows.
  for (int slot = 0; slot < CMainFrame::kVideoSlots; ++slot) {
    SCOPED_TRACE(slot);
    ASSERT_NE(frame->m_pVideoWnd[slot], nullptr);
    ASSERT_NE(frame->m_pSubPlayDlg[slot], nullptr);
    EXPECT_EQ(frame->m_pVideoWnd[slot]->GetIndex(), slot);
    EXPECT_EQ(::GetParent(frame->m_pVideoWnd[slot]->m_hWnd), frame->m_hWnd);
    EXPECT_EQ(IsWindowVisible(frame->m_pVideoWnd[slot]->m_hWnd) != FALSE, slot == 0);
    EXPECT_FALSE(IsWindowVisible(frame->m_pSubPlayDlg[slot]->m_hWnd));
  }
  EXPECT_EQ(ChildCount(frame->m_hWnd, kMainWindowClassName), CMainFrame::kVideoSlots);

  // The receivers of the default home, opened once.
  ASSERT_NE(frame->GetDeviceManager(), nullptr);
  EXPECT_EQ(g_nTunerCount, 4);
  EXPECT_NE(frame->m_dwDeviceTypeWord, 0u);
  EXPECT_FALSE(g_bExitRequested);
  EXPECT_EQ(frame->m_uTimerDeviceRetry, 0u);

  // The skin with both panels.
  EXPECT_STREQ(g_strSkinFolder, "C:\\Skins\\default\\");
  ASSERT_NE(frame->m_pSkinSet, nullptr);
  EXPECT_NE(frame->m_hLogoBitmap, nullptr);  // the default skin has "Main.bmp"
  EXPECT_NE(frame->m_hDigitalRadioBitmap, nullptr);
  EXPECT_NE(frame->m_hFmRadioBitmap, nullptr);
  ASSERT_NE(frame->m_pControlPanel, nullptr);
  EXPECT_TRUE(IsWindowVisible(frame->m_pControlPanel->m_hWnd));
  EXPECT_EQ(frame->m_pControlPanel->GetSkinGroup(), frame->m_pSkinSet->FindGroup("Player"));
  ASSERT_NE(frame->m_pProgramListPanel, nullptr);
  EXPECT_TRUE(IsWindowVisible(frame->m_pProgramListPanel->m_hWnd));

  // No lists on a new home: the first run's flags, no start-up play.
  EXPECT_EQ(frame->m_pFavoriteList, nullptr);
  EXPECT_EQ(frame->m_pTerrestrialList, nullptr);
  EXPECT_EQ(frame->m_uTimerStartupPlay, 0u);
  EXPECT_NE(frame->m_uTimerMainTick, 0u);
  EXPECT_NE(frame->m_hMonitorThread, nullptr);
  EXPECT_EQ(frame->m_recordFileList.GetCount(), 0);
  EXPECT_EQ(frame->m_scheduleList.GetCount(), 0);

  // Seven on-screen text windows; the volume display's (3) comes when first shown.
  for (int i = 0; i < CMainFrame::kOsdCount; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(frame->m_osd[i].GetSafeHwnd() != nullptr, i + 1 != 3);
  }
  EXPECT_TRUE(frame->m_osd[5].IsColorKeyMode());  // window 6
  EXPECT_EQ(::GetParent(frame->m_osd[0].m_hWnd), frame->m_hWnd);  // window 1 is a child
  EXPECT_EQ(frame->m_nPipMode, 0);
  for (int i = 0; i < 11; ++i) EXPECT_NE(frame->m_hDeviceNotify[i], nullptr) << i;
}

TEST_F(MainFrameCreateTest, AHomeWithListsSchedulesAndALastChannelLoadsThemAndPlaysAtStart) {
  SeedDword("Play Start", 1);
  SeedString("PlayWindowPos", "100,550,50,650,0");  // 600 x 450: the frame's 4:3 lock keeps it
  SeedString("EpgWindowPos", "10,410,20,620,1");
  ProgramNode* terrestrial = Channel(7, "Nordlicht HD", 3, 101, Channel(9, "Radio Meridian", 3, 0));
  home_.Write("List/Terrestrial.lst", SerializeProgramList(terrestrial, kListTerrestrial, false));
  home_.Write("Favorite List/MyFavorite.lst", SerializeProgramList(terrestrial, kListFavorite, false));
  ProgramRecord last = *terrestrial->pNext;
  last.next = 0;
  home_.Write("CurPlayProFile.txt", std::string(reinterpret_cast<const char*>(&last), sizeof last));
  CMainFrameLists::FreeProgramList(terrestrial);
  {
    CScheduleList schedule;
    auto* item = new CScheduleItem;
    item->ChannelName("Nordlicht HD");
    // Tomorrow: a passed item would go at the first main tick.
    item->SetStartTime(CTime(CTime::GetCurrentTime().GetTime() + 86400));
    item->SetEndTime(CTime(CTime::GetCurrentTime().GetTime() + 90000));
    schedule.Add(item);
    ASSERT_TRUE(schedule.LoadOrSave("C:\\Schedule.sch", TRUE));
    CRecordFileList records;
    auto* file = new CRecordFile;
    file->FileName("News");
    file->FilePath("C:\\Record\\News.mpg");
    records.Add(file);
    ASSERT_TRUE(records.LoadOrSave("C:\\Record.rcd", TRUE));
  }

  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->m_pTerrestrialList, nullptr);
  EXPECT_EQ(frame->m_pTerrestrialList->number, 7);
  ASSERT_NE(frame->m_pFavoriteList, nullptr);
  EXPECT_EQ(frame->m_nHighestProgramNumber, 9);
  EXPECT_STREQ(frame->GetCurrentProgram()->name, "Radio Meridian");
  EXPECT_EQ(frame->m_scheduleList.GetCount(), 1);
  EXPECT_EQ(frame->m_recordFileList.GetCount(), 1);
  EXPECT_FALSE(frame->m_bFirstRunWizard);
  EXPECT_TRUE(startupPlayStarted_);  // lists and a last channel: it plays at start

  CRect rc;
  frame->GetWindowRect(&rc);
  EXPECT_EQ(rc, CRect(50, 100, 650, 550));  // the stored placement, on the desktop
  EXPECT_EQ(frame->m_rcEpgWindow.top, 10);
  EXPECT_TRUE(frame->m_bEpgWindowShown);

  CProgramListPanel* list = frame->m_pProgramListPanel;
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->GetVisibleList(), nullptr);
  EXPECT_EQ(list->GetVisibleList()->GetItemCount(), 2);  // the free-to-air category: both favourites
}

TEST_F(MainFrameCreateTest, StoredPlacementsOutsideTheDesktopCentreTheFrame) {
  const struct {
    const char* stored;
    bool maximised;
  } cases[] = {
      {"-30,400,50,650,0", false},  // top above -20
      {"100,90,50,650,0", false},   // bottom above top
      {"", false},
      {"100,500,50,650,1", true},   // kept for restoring, the frame maximised
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    SeedString("PlayWindowPos", c.stored);
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->IsZoomed() != FALSE, c.maximised);
    if (c.maximised) {
      EXPECT_EQ(CRect(frame->m_rcNormalPlacement), CRect(50, 100, 650, 500));
    } else {
      CRect rc, work;
      frame->GetWindowRect(&rc);
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      EXPECT_EQ(rc.CenterPoint().x, work.CenterPoint().x);
      EXPECT_LE(std::abs(rc.CenterPoint().y - work.CenterPoint().y), 1);
    }
    frame->DestroyWindow();
    mfc::test::Pump();
    app_.ExitInstance();
  }
}

// A start in a process of its own (args[0]: the home) on a home without a
// receiver; the user closes the dialog. 0 when everything happened as it should.
SARN_CHILD(StartWithoutReceiver) {
  if (args.empty() || !win32::SetHomeFolder(args[0]) || !drivers::ReloadInstalledHardware()) return 10;
  std::string text;
  UINT_PTR retryTimer = 0;
  bool shown = false;
  mfc::test::OnNextDialog([&](CDialog* dialog) {
    shown = true;
    if (CWnd* label = dialog ? dialog->GetWindow(GW_CHILD) : nullptr) {
      char buf[128] = {};
      ::GetWindowTextA(label->m_hWnd, buf, sizeof buf);
      text = buf;
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetApp()->m_pMainWnd)) retryTimer = frame->m_uTimerDeviceRetry;
    if (dialog) mfc::test::Click(dialog, IDOK);
  });
  CViewerApp app;
  if (!app.InitInstance()) return 11;
  if (!shown) return 12;
  if (text != "Cannot support the card or driver, please check the hardware installation!") return 13;
  if (retryTimer != TIMER_DEVICE_RETRY) return 14;
  if (!g_bExitRequested) return 15;
  if (app.m_pMainWnd || FindWindow(kMainWindowClassName, nullptr)) return 16;
  return 0;
}

TEST_F(MainFrameCreateTest, WithoutAReceiverTheDialogRunsWithTheRetryAndClosingItEndsTheStart) {
  Receivers("# no receiver installed\n");
  sarn::test::Child start("StartWithoutReceiver", {home_.Path()});
  // 12 no dialog, 13 its text, 14 no retry timer, 15 the exit not requested, 16 a frame left.
  EXPECT_EQ(start.Wait(), 0);
}

}  // namespace
