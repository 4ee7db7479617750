// The channel-list panel as the frame shows it: the Favorite List command
// opens, hides and shows it, a category change makes it anew, the end of a
// scan summary drops it, and the program-list page's refresh re-creates it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "mfc/ui_test.h"
#include "panels/ProgramListPanel.h"
#include "popup_window.h"
#include "program_lists_fixture.h"
#include "sarn/temp_home.h"
#include "skin/SkinSet.h"
#include "win32/folders.h"
#include "win32/home.h"
#include "win32/resource.h"

namespace apptest {
namespace {

// A frame whose setup sheet's program-list page shows when the test says so.
class PanelListsFrame : public ListsFrame {
 public:
  bool pageVisible = false;

 protected:
  // Answers for the setup sheet, which these tests never open, so the refresh can be run with the
  // page open or closed.
  BOOL IsProgramListPageVisible() const override { return pageVisible; }
};

// The frame gets a real window, so commands reach it as messages and the panel can be created,
// shown and hidden as a window of its own.
class ListPanelTest : public sarn::test::HomeTest {
 protected:
  // The order counts: the home folder is filled before resources and skin are read from it, and
  // the window exists before a command is sent. A failed ASSERT leaves this method early, but
  // TearDown still runs, so TearDown has to cope with a half-built fixture.
  void SetUp() override {
    ASSERT_TRUE(win32::PopulateHome(home_.Path()));
    std::string error;
    ASSERT_TRUE(win32::LoadResourceScript(Module(), win32::ResourceFolder() + "/quorvane.rc", &error)) << error;
    win32::SetDefaultResourceModule(Module());
    ASSERT_TRUE(AttachPopupWindow(frame_));
    g_strSkinFolder = "C:\\Skins\\default\\";
    SetCurrentDirectoryA("C:\\Skins\\default");
    frame_.m_pSkinSet = std::make_unique<CSkinSet>();
    // The panel takes its look from this set. Without it the command makes no panel, as a test
    // below shows.
    ASSERT_EQ(frame_.m_pSkinSet->Load("C:\\Skins\\default\\default.SKN", 0), 1);
    frame_.m_nBroadcastMode = 2;  // free channels
    frame_.m_pFavoriteList = List({{506, 101, 1, "One"}, {506, 102, 2, "Two"}, {514, 103, 3, "Three"}}, kSourceCable);
    // The second favourite is the current program, so the opened panel should select row 1,
    // counted from zero.
    frame_.m_currentProgram = *frame_.m_pFavoriteList->pNext;
  }
  void TearDown() override {
    if (CProgramListPanel* panel = frame_.m_pProgramListPanel) {
      // The window is destroyed while its C++ object still exists, and only then is the object
      // deleted. A panel without a window skips the first step.
      if (panel->GetSafeHwnd()) panel->DestroyWindow();
      delete panel;
      frame_.m_pProgramListPanel = nullptr;
    }
    // The skin goes after the panel that uses it and before the frame loses its window. The
    // favourites need no freeing here, since the frame's destructor does that.
    frame_.m_pSkinSet.reset();
    DetachPopupWindow(frame_);
    // Lets messages still waiting from the destroyed windows run out before the resources are
    // unloaded.
    mfc::test::Pump();
    win32::UnloadResources(Module());
  }
  // A made-up handle under which the script's resources are filed. Loading, the default module and
  // unloading must all use this same value.
  static HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5D000)); }
  void Command(UINT id) {
    frame_.SendMessage(WM_COMMAND, id, 0);
    // SendMessage returns once the frame has handled the command; the pump then deals with
    // whatever was posted meanwhile, so the checks see the final state.
    mfc::test::Pump();
  }
  CProgramListPanel* Panel() const { return frame_.m_pProgramListPanel; }
  // False both for a hidden panel and for none at all. Tests that need the difference look at
  // Panel() as well.
  bool Shows() const { return Panel() && Panel()->GetSafeHwnd() && Panel()->IsWindowVisible(); }
  std::string Rows() const {
    // Without a panel or a list for the category the text is empty, so a comparison fails instead
    // of crashing. Column 2 holds the channel's name.
    CProgramListCtrl* rows = Panel() ? Panel()->GetList(Panel()->GetCurrentCategory()) : nullptr;
    std::string out;
    for (int i = 0; rows && i < rows->GetItemCount(); ++i)
      out += (out.empty() ? "" : ", ") + std::string(rows->GetItemText(i, 2));
    return out;
  }
  // Needs an existing panel, so callers assert Shows() first. The result is -1 when no row is
  // selected.
  int SelectedRow() const {
    CProgramListCtrl* list = Panel()->GetList(Panel()->GetCurrentCategory());
    POSITION pos = list ? list->GetFirstSelectedItemPosition() : nullptr;
    return pos ? list->GetNextSelectedItem(pos) : -1;
  }

  PanelListsFrame frame_;
};

TEST_F(ListPanelTest, TheFavoriteListCommandOpensHidesAndShowsThePanel) {
  frame_.m_bFavoritesChanged = TRUE;
  Command(32864);
  ASSERT_TRUE(Shows());
  EXPECT_FALSE(frame_.m_bFavoritesChanged) << "the user saw the favourites";
  EXPECT_EQ(Rows(), "One, Two, Three");
  EXPECT_EQ(SelectedRow(), 1) << "the current program's row";
  // Kept to show that hiding and showing again use the same panel object instead of making a new
  // one.
  CProgramListPanel* first = Panel();
  Command(32866);  // the key of the same command
  EXPECT_EQ(Panel(), first);
  EXPECT_FALSE(Shows());
  Command(32864);
  EXPECT_EQ(Panel(), first);
  EXPECT_TRUE(Shows());
}

TEST_F(ListPanelTest, WithoutItsSkinGroupThePanelNeverShows) {
  frame_.m_pSkinSet.reset();
  Command(32864);
  // The panel must not exist at all; a hidden one would not do.
  EXPECT_EQ(Panel(), nullptr);
}

TEST_F(ListPanelTest, ACategoryChangeMakesThePanelAnew) {
  Command(32864);
  ASSERT_TRUE(Shows());
  frame_.RecreateProgramListPanel(6);
  mfc::test::Pump();
  ASSERT_TRUE(Shows());
  EXPECT_EQ(frame_.m_nBroadcastMode, 6);
  EXPECT_EQ(Panel()->GetCurrentCategory(), 6);
  EXPECT_EQ(Rows(), "One, Two, Three") << "every favourite is a cable channel";
}

TEST_F(ListPanelTest, TheScanSummaryDropsThePanelThatThenShowsTheNewFavourites) {
  Command(32864);
  ASSERT_TRUE(Shows());
  // "Four" is now the only record in any program list, so building from the checked records
  // replaces all three old favourites with it.
  frame_.m_pCableList = List({{522, 104, 4, "Four"}}, kSourceCable);
  frame_.BuildFavoriteListFromChecked();
  // Without this flag the refresh changes nothing, and both the current program and the panel
  // would stay.
  frame_.m_bScanDone = TRUE;
  frame_.RefreshCurrentProgramAfterScan();
  // The open panel still had the old rows. It is dropped here, and the next command makes one from
  // the new list.
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_STREQ(frame_.m_currentProgram.name, "Four") << "the old current program is gone";
  Command(32864);
  ASSERT_TRUE(Shows());
  EXPECT_EQ(Rows(), "Four");
}

struct RefreshCase {
  const char* name;
  bool pageVisible;
  bool scanDone;
  // One bit picks the category of its kind: 0x8 gives 7, 0x2 gives 5 and 0x4 gives 6. Bits of
  // several kinds together also give 6.
  DWORD types;          // the receivers' type bits
  bool panel;           // a panel shows afterwards
  int category;         // the frame's category afterwards
  // The flag is used up only when the page is open. With the page closed it stays set, although
  // the category has already changed.
  bool scanDoneAfter;
};

class RefreshPanelTest : public ListPanelTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshPanelTest, TheCategoryFollowsTheReceiversAfterAScan) {
  const RefreshCase& c = GetParam();
  frame_.pageVisible = c.pageVisible;
  frame_.m_bScanDone = c.scanDone;
  frame_.m_dwDeviceTypeWord = c.types;
  frame_.RefreshProgramListPanel();
  mfc::test::Pump();
  EXPECT_EQ(Shows(), c.panel);
  EXPECT_EQ(frame_.m_nBroadcastMode, c.category);
  // Without a panel there is no category to ask for, and Panel() would be null.
  if (c.panel) {
    EXPECT_EQ(Panel()->GetCurrentCategory(), c.category);
  }
  EXPECT_EQ(frame_.m_bScanDone, c.scanDoneAfter);
}

// Each row starts from category 2, set by the fixture. The row without a scan keeps that 2
// although its type bit is 0x8, so the receivers decide only after a scan.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshPanelTest,
    ::testing::Values(RefreshCase{"PageOpenAfterATerrestrialScan", true, true, 0x8, true, 7, false},
                      RefreshCase{"PageOpenAfterASatelliteScan", true, true, 0x2, true, 5, false},
                      RefreshCase{"PageOpenWithoutAScanKeepsTheCategory", true, false, 0x8, true, 2, false},
                      RefreshCase{"SeveralKindsOpenOnCable", true, true, 0x8 | 0x2 | 0x80, true, 6, false},
                      RefreshCase{"PageClosedOnlyTheCategoryFollows", false, true, 0x4, false, 6, true}),
    [](const ::testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
