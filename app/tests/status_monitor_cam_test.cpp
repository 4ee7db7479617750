// The monitor's CAM round (the CAM picture, the CI menu asked for, the setup
// sheet ended) and WM_CHECK_CAM's checks before the CI sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FrameMessages.h"
#include "app/resource.h"
#include "mfc/dialog.h"
#include "mfc/ui_test.h"
#include "status_monitor_frame.h"

namespace apptest {
namespace {

// Drives the frame's CAM handling from tables: each case scripts the device manager and the
// frame's fields, sends one message, and compares the recorded calls with the row. The first test
// covers the monitor's round, the second the checks that lead to the CI sheet, and the third a
// round that arrives while a modal sheet is up. One fixture serves all rows of a table, so each
// pass must reset whatever the previous one recorded or set.
TEST_F(StatusMonitorTest, TheCamRoundShowsTheCamAndAsksForItsMenu) {
  const struct {
    const char* what;
    int type;          // the current device's type bit
    int state;
    int status;        // CI status
    int menuState;
    int mode;          // play mode
    int pageCamState;  // the CI page's CAM state
    // Empty means the panel was not told at all, which differs from {FALSE}, where it was told
    // that no CAM is there.
    std::vector<BOOL> cam;  // what the panel was told
    bool asked;        // the CI status was read
    bool menuRead;     // the WM_CHECK_CAM work ran
  } cases[] = {
      {"a CAM present", 4, 1, 1, 0, 1, 0, {TRUE}, true, false},
      {"a CAM asks for its menu", 2, 1, 2, 3, 1, 0, {TRUE}, true, true},
      {"a CAM in a radio channel", 0x20, 4, 12, 4, 2, 0, {TRUE}, true, true},
      {"a CAM while a file plays", 4, 5, 1, 3, 3, 0, {TRUE}, true, false},
      {"the fourth CI receiver kind", 0x200000, 1, 1, 4, 1, 0, {TRUE}, true, true},
      {"no CAM", 4, 1, 0, 3, 1, 0, {FALSE}, true, false},
      {"no CAM while the CI page shows one", 4, 1, 7, 0, 1, 1, {}, true, false},
      {"a receiver without CI slot", 16, 1, 1, 3, 1, 0, {}, false, false},
      {"in transition", 4, 0, 1, 3, 1, 0, {}, false, false},
      {"scanning", 4, 12, 1, 3, 1, 0, {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.deviceType = c.type;
    devices_.states[0] = c.state;
    devices_.playModes[0] = c.mode;
    devices_.ciStatus = c.status;
    devices_.ciMenuState = c.menuState;
    // With no menus to show, the CI sheet stays closed, so a row tests only whether the menu was
    // read.
    devices_.ciMenuCount = 0;
    frame_.m_nCiPageCamState = c.pageCamState;
    frame_.cam.clear();
    devices_.calls.clear();

    // Nothing pumps messages afterwards, so the menu read must happen before this call returns.
    EXPECT_EQ(frame_.SendMessage(WM_MONITOR_CAM_STATUS, 0, 0), 0);

    EXPECT_EQ(frame_.cam, c.cam);
    EXPECT_EQ(devices_.Called("GetCiStatus(0)"), c.asked);
    EXPECT_EQ(devices_.Called("GetCiMenu(0)"), c.menuRead);
  }
}

TEST_F(StatusMonitorTest, CheckCamOpensTheCiSheetOnlyForAMenuToShow) {
  const struct {
    const char* what;
    int type;
    bool sheetOpen;
    uint32_t menuCount;
    int menuState;  // read after the menu
    bool menuRead;
    bool sheet;
  } cases[] = {
      {"one menu", 4, false, 1, 3, true, true},
      {"three menus", 2, false, 3, 0, true, true},
      {"no menu", 4, false, 0, 3, true, false},
      {"four menus", 4, false, 4, 3, true, false},
      {"the menu closes (5)", 4, false, 1, 5, true, false},
      {"the menu closes (6)", 4, false, 1, 6, true, false},
      {"menu state 18", 4, false, 2, 18, true, false},
      {"menu state 19", 4, false, 2, 19, true, false},
      {"a receiver without CI slot", 8, false, 1, 3, false, false},
      {"a setup sheet is open", 4, true, 1, 3, false, false},
  };
  // Never created as a window; its address alone makes the frame take a setup sheet as open.
  CWnd openSheet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.deviceType = c.type;
    devices_.ciMenuCount = c.menuCount;
    devices_.ciMenuState = c.menuState;
    // GetCiMenu sets this when the record it receives is all zeros, so a TRUE left from an earlier
    // row would hide a dirty record.
    devices_.ciRecordZeroed = false;
    frame_.m_pSetupSheet = c.sheetOpen ? &openSheet : nullptr;
    frame_.m_bCamClosesSetup = FALSE;
    frame_.sheetsRun = 0;
    frame_.waits.clear();
    devices_.calls.clear();

    EXPECT_EQ(frame_.SendMessage(WM_CHECK_CAM, 0, 0), 0);

    EXPECT_EQ(devices_.Called("GetCiMenu(0)"), c.menuRead);
    if (c.menuRead) {
      EXPECT_TRUE(devices_.ciRecordZeroed);
      EXPECT_EQ(frame_.waits, std::vector<DWORD>{1000});  // the menu settles before its state is read
      // The whole list is compared, so a second status read would fail as well as a missing one.
      EXPECT_EQ(devices_.CallsOf("GetCiStatus("), std::vector<std::string>{"GetCiStatus(0)"});
    }
    EXPECT_EQ(frame_.sheetsRun, c.sheet ? 1 : 0);
    // RunCiMenuSheet copies the flag as it is called, which shows it was set before the sheet ran
    // and not just afterwards. With three menus and state 0 the sheet runs once and the copy is
    // TRUE; with four menus the menu is read but both stay at zero.
    EXPECT_EQ(frame_.camClosesSetupAtSheet, c.sheet ? TRUE : FALSE);
    EXPECT_EQ(frame_.m_bCamClosesSetup, c.sheet ? TRUE : FALSE);
    // Only a sheet run writes this copy, so without the reset the TRUE from "three menus" would
    // fail the "no menu" row.
    frame_.camClosesSetupAtSheet = FALSE;
  }
  // The last row leaves the frame pointing at openSheet, a local that is destroyed before the
  // fixture's tear-down.
  frame_.m_pSetupSheet = nullptr;
}

TEST_F(StatusMonitorTest, AClosingCamMenuEndsTheOpenSetupSheet) {
  const struct {
    const char* what;
    int menuState;
    int mode;
    BOOL camClosesSetup;
    // 0 when the round ended the sheet itself, IDCANCEL when the sheet survived and the posted
    // cancel closed it.
    INT_PTR result;  // what the sheet's modal run answered
  } cases[] = {
      {"menu state 5", 5, 1, TRUE, 0},
      {"menu state 6 in radio", 6, 2, TRUE, 0},
      {"the sheet was opened by the user", 5, 1, FALSE, IDCANCEL},
      {"while a file plays", 5, 3, TRUE, IDCANCEL},
      {"another menu state", 2, 1, TRUE, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.deviceType = 4;
    // A CAM is present in every row, so only the menu state, the play mode and the flag decide the
    // outcome.
    devices_.ciStatus = 1;
    devices_.ciMenuState = c.menuState;
    devices_.playModes[0] = c.mode;
    frame_.m_bCamClosesSetup = c.camClosesSetup;
    CDialog sheet(IDD_ABOUTBOX, &frame_);
    mfc::test::OnNextDialog([&](CDialog* shown) {
      // The hook runs inside DoModal, the only time the sheet has a window that the round can end.
      frame_.m_pSetupSheet = shown;
      frame_.SendMessage(WM_MONITOR_CAM_STATUS, 0, 0);
      shown->PostMessage(WM_COMMAND, IDCANCEL);  // reached only when the round left it open
    });
    EXPECT_EQ(sheet.DoModal(), c.result);
    // The sheet is destroyed at the end of this pass, so the frame must not keep its address.
    frame_.m_pSetupSheet = nullptr;
  }
}

}  // namespace
}  // namespace apptest
