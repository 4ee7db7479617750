// The channel-list panel on its skin: the lists it makes and fills, the
// categories, the sort cycle, scrolling and moving the selection.
#include "ProgramListFixture.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"

namespace {

using namespace programlist;
using listtest::Channel;

// Drives a real panel on a test skin and compares its list controls, buttons, slider and tooltip
// with expected values. A test puts channel lists and a stored category into the frame, calls
// Open, then sends commands or calls the panel directly; Rows(n) reads back column n (1 number, 2
// name, 3 class) and Selected() the selected row. Frame and panel share the sort state and the
// category, so what is set before Open decides how the panel starts. Lists can also change later,
// since choosing a category fills its rows from the frame.
class ProgramListPanelTest : public listtest::ProgramListTest {
 protected:
  void SetUp() override {
    ProgramListTest::SetUp();
    // The list is deliberately out of number order, so a sorted result cannot come from insertion
    // order. Number 9 is the one scrambled channel and number 2 the one with a zero video PID,
    // which makes it the radio entry.
    frame_->m_pFavoriteList = List({{5, "Zeta", kSourceSatellite, 101, 0, "News", 11000},
                                    {2, "alpha", kSourceCable, 0, 0, "Music", 300},
                                    {9, "Mid", kSourceTerrestrial, 77, 1, "Film", 500},
                                    {1, "Beta", kSourceSatellite, 102, 0, "Sport", 12000}});
  }
  // The object found is dereferenced without a check, so the id must exist in the open skin.
  // IsWindowVisible also needs visible parents, so the panel itself has to be shown for this to
  // return true.
  bool ButtonShown(UINT id) const {
    CWnd* w = panel_->GetSkinGroup()->FindObjectById(static_cast<int>(id))->GetWindow();
    return w && w->IsWindowVisible();
  }
  static std::vector<std::string> Many(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back(std::to_string(i));
    return v;
  }
};

// Category 2 takes unscrambled channels, so number 9 is absent and rows 1, 2, 5 remain. The three
// columns are read separately and must agree row by row: row 0 is 1, Beta, Sport.
TEST_F(ProgramListPanelTest, OpensOnTheStoredCategoryWithItsRowsInNumberOrder) {
  frame_->m_nBroadcastMode = 2;
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(panel_->GetVisibleList(), panel_->GetList(2));
  // Category 9 is skipped because it does not exist; CategoryIndex gives -1 for it.
  for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 10}) EXPECT_NE(panel_->GetList(c), nullptr) << c;
  EXPECT_EQ(Rows(1), (std::vector<std::string>{"1", "2", "5"}));
  EXPECT_EQ(Rows(2), (std::vector<std::string>{"Beta", "alpha", "Zeta"}));
  EXPECT_EQ(Rows(3), (std::vector<std::string>{"Sport", "Music", "News"}));
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  // Row 1 holds number 2 after sorting. Icon 4 is what RowIcon gives a record whose tv value is 0
  // and which has no mark.
  item.iItem = 1;  // the cable radio
  panel_->GetVisibleList()->GetItem(&item);
  EXPECT_EQ(item.iImage, 4);
  EXPECT_NE(panel_->GetVisibleList()->GetImageList(LVSIL_SMALL), nullptr) << "the program's icon strip";

  // Only its own filter button is pressed; buttons of empty categories are hidden.
  EXPECT_TRUE(panel_->IsPressed(kFreeToAir));
  EXPECT_FALSE(panel_->IsPressed(kScramble));
  EXPECT_TRUE(panel_->IsPressed(kAscend));
  // Number 9 keeps the scrambled button visible and number 2 the radio button. The analog button
  // depends on the frame's flag as well as on a list.
  EXPECT_TRUE(ButtonShown(kScramble));
  EXPECT_TRUE(ButtonShown(kRadio));
  EXPECT_FALSE(ButtonShown(kAnalog)) << "the analog list flag is not set";
  EXPECT_FALSE(ButtonShown(kFm));

  // The lists take the background's colour, and the page is measured on a real row.
  EXPECT_EQ(panel_->GetListBackground(), RGB(0, 0, 255));
  CProgramListCtrl* list = panel_->GetList(2);
  CRect window, label;
  list->GetWindowRect(&window);
  // The label rectangle is valid only when row 0 exists, hence the fatal check: a failed call
  // would leave no usable row height for the comparison below.
  ASSERT_TRUE(list->GetSubItemRect(0, 1, LVIR_LABEL, label));
  EXPECT_GT(panel_->GetRowsPerPage(), 0);
  EXPECT_EQ(panel_->GetRowsPerPage(), RowsPerPage(window.Height(), label.Height()));
}

TEST_F(ProgramListPanelTest, CategoriesShowTheirOwnRows) {
  // The flag has to be set along with the list, as the analog button stays hidden without it.
  frame_->m_bAnalogList = TRUE;
  frame_->m_pAnalogList = List({{3, "Ana3", kSourceAnalog, 1, 0, "", 0}, {1, "Ana1", kSourceAnalog, 1, 0, "", 0}});
  frame_->m_pFmList = List({{7, "  Radio", kSourceFM, 0, 0, "", 98050000}});
  ASSERT_NE(Open(), nullptr);
  // One channel can belong to several categories: number 9 is listed under scrambled, TV and
  // terrestrial. The analog rows keep list order, 3 before 1, and the two AV inputs 998 and 999
  // follow although the frame's list does not hold them.
  struct Case {
    UINT button;
    std::vector<std::string> numbers;
  } cases[] = {{kScramble, {"9"}},          {kTv, {"1", "5", "9"}},    {kRadio, {"2"}},
               {kSatellite, {"1", "5"}},    {kCable, {"2"}},           {kTerrestrial, {"9"}},
               {kAnalog, {"3", "1", "998", "999"}}, {kFm, {"7"}}};
  for (const Case& c : cases) {
    Command(c.button);
    EXPECT_EQ(Rows(1), c.numbers) << c.button;
    // Checks the other seven buttons too, so a button left pressed by the previous case is caught.
    // kFreeToAir is not among those compared.
    for (UINT other : {kScramble, kTv, kRadio, kSatellite, kCable, kTerrestrial, kAnalog, kFm})
      EXPECT_EQ(panel_->IsPressed(other), other == c.button) << c.button << " " << other;
  }
  Command(kAnalog);
  EXPECT_EQ(Rows(2), (std::vector<std::string>{"Ana3", "Ana1", "S-VIDEO", "Composite"}));
  Command(kFm);
  // The FM name loses its leading spaces and gains the frequency: 98050000 becomes 98.05, with the
  // zero kept.
  EXPECT_EQ(Rows(2), (std::vector<std::string>{"Radio [98.05MHZ]"}));
  EXPECT_EQ(Rows(3), (std::vector<std::string>{""}));
  Command(kAllTypes);  // no handler: the category stays
  EXPECT_EQ(panel_->GetCurrentCategory(), kFmCategory);
}

// Pressing the button of the direction in force moves to the next column, 1 to 2 to 3 and back to
// 1. Pressing the opposite button only turns the direction and keeps the column. From number
// order, three presses of kAscend give columns 2, 3, 1; the first kDescend stays on 1 and the
// second goes to 2.
TEST_F(ProgramListPanelTest, SortButtonsCycleTheColumnAndKeepTheSelectedNumber) {
  ASSERT_NE(Open(), nullptr);
  panel_->GetVisibleList()->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);  // number 2
  panel_->GetVisibleList()->SetSelectionMark(1);
  struct Step {
    UINT button;
    int column, direction;
    // Names compare without regard to case, so alpha comes before Beta. By class the order is
    // Music, News, Sport, which gives alpha, Zeta, Beta.
    std::vector<std::string> names;
  } steps[] = {{kAscend, 2, 1, {"alpha", "Beta", "Zeta"}},  {kAscend, 3, 1, {"alpha", "Zeta", "Beta"}},
               {kAscend, 1, 1, {"Beta", "alpha", "Zeta"}},  {kDescend, 1, 2, {"Zeta", "alpha", "Beta"}},
               {kDescend, 2, 2, {"Zeta", "Beta", "alpha"}}, {kAscend, 2, 1, {"alpha", "Beta", "Zeta"}}};
  for (const Step& s : steps) {
    Command(s.button);
    EXPECT_EQ(frame_->m_nAscendTimes, s.column) << s.button;
    EXPECT_EQ(frame_->m_nAscend, s.direction) << s.button;
    // This second field stores the direction in another coding, 1 for descending and 0 for
    // ascending, and must change together with m_nAscend.
    EXPECT_EQ(frame_->m_nRecFavListAscend, s.direction == 2 ? 1 : 0);
    EXPECT_EQ(panel_->IsPressed(kAscend), s.direction == 1);
    EXPECT_EQ(panel_->IsPressed(kDescend), s.direction == 2);
    EXPECT_EQ(Rows(2), s.names) << s.column << " " << s.direction;
    // Stops before the cast below, where a selection of -1 would become a huge index.
    ASSERT_GE(Selected(), 0);
    EXPECT_EQ(Rows(1)[static_cast<size_t>(Selected())], "2") << "the selected number follows the sort";
  }

  // The analog category keeps its list order; both sort buttons do nothing there.
  frame_->m_bAnalogList = TRUE;
  // Set while the panel is already open: the rows appear because the category command reads the
  // frame's list at that moment.
  frame_->m_pAnalogList = List({{3, "Ana3", kSourceAnalog, 1, 0, "", 0}, {1, "Ana1", kSourceAnalog, 1, 0, "", 0}});
  Command(kAnalog);
  Command(kDescend);
  Command(kAscend);
  EXPECT_EQ(Rows(1), (std::vector<std::string>{"3", "1", "998", "999"}));
  // The last step left column 2, and neither button may advance it while the analog list shows.
  EXPECT_EQ(frame_->m_nAscendTimes, 2);
}

TEST_F(ProgramListPanelTest, ScrollsOnlyWithinTheListAndMovesTheSelectionRound) {
  std::vector<Channel> channels;
  std::vector<std::string> names = Many(40);
  // The loop variable is a reference into names, so c_str() points at strings that live until the
  // test ends, not at a temporary.
  for (const std::string& n : names) channels.push_back({std::stoi(n), n.c_str(), kSourceSatellite, 1, 0, "", 0});
  // The list from SetUp is released first, because the next assignment overwrites the test's
  // pointer to it.
  CMainFrameLists::FreeProgramList(frame_->m_pFavoriteList);
  frame_->m_pFavoriteList = List(channels);
  ASSERT_NE(Open(), nullptr);
  int page = panel_->GetRowsPerPage();
  ASSERT_GT(page, 0);
  // With a page of 40 rows or more nothing could scroll and the checks below would prove nothing.
  ASSERT_LT(page, 40);
  // Sixty presses are more than the list can scroll, so the top row must stop at 40 - page; with a
  // page of 12 that is 28. The panel's stored top row and the control's own must agree.
  for (int i = 0; i < 60; ++i) Command(kDown);
  EXPECT_EQ(panel_->GetTopRow(2), 40 - page);
  EXPECT_EQ(panel_->GetVisibleList()->GetTopIndex(), 40 - page);
  for (int i = 0; i < 60; ++i) Command(kUp);
  EXPECT_EQ(panel_->GetTopRow(2), 0);
  EXPECT_EQ(panel_->GetVisibleList()->GetTopIndex(), 0);

  // Up from row 0 goes to the last row and brings it into view; down from there back to 0.
  panel_->MoveSelection(2);
  EXPECT_EQ(Selected(), 39);
  EXPECT_EQ(panel_->GetTopRow(2), 40 - page);
  panel_->MoveSelection(3);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(panel_->GetTopRow(2), 0);
  panel_->MoveSelection(0);
  panel_->MoveSelection(1);
  EXPECT_EQ(Selected(), 0) << "left and right move nothing";

  panel_->SelectChannelAndScrollTop(30);
  EXPECT_EQ(Rows(1)[static_cast<size_t>(Selected())], "30");
  // Number 30 is row 29, and coming from the top it becomes the last visible row. With a page of
  // 12, rows 18 to 29 show.
  EXPECT_EQ(panel_->GetTopRow(2), 30 - page);
  panel_->SelectChannelAndScrollTop(77);  // no such row: the selection stays
  EXPECT_EQ(Rows(1)[static_cast<size_t>(Selected())], "30");
}

TEST_F(ProgramListPanelTest, TheSliderScrollsTheListAndSortButtonsTellTheNextOrder) {
  std::vector<Channel> channels;
  std::vector<std::string> names = Many(40);
  for (const std::string& n : names) channels.push_back({std::stoi(n), n.c_str(), kSourceSatellite, 1, 0, "", 0});
  CMainFrameLists::FreeProgramList(frame_->m_pFavoriteList);
  frame_->m_pFavoriteList = List(channels);
  ASSERT_NE(Open(), nullptr);
  CSLDWND* slider = panel_->GetSkinGroup()->FindObjectById(kMoveSlider)->GetSliderWindow();
  ASSERT_NE(slider, nullptr);
  int low = -1, high = -1;
  slider->GetRange(&low, &high);
  EXPECT_EQ(low, 0);
  // The highest position is the last top row that still fills the page, so the slider cannot
  // scroll past the end.
  EXPECT_EQ(high, 40 - panel_->GetRowsPerPage());
  EXPECT_EQ(slider->GetStep(), panel_->GetRowsPerPage());
  // The positions go down as well as up, so scrolling must work from the current top row in both
  // directions. SendMessage returns after handling, so the result can be read at once.
  for (int pos : {7, 3, 12}) {
    panel_->SendMessage(WM_SKINSLIDER_POS, skin::ControlParam(slider), pos);
    EXPECT_EQ(panel_->GetTopRow(2), pos);
    EXPECT_EQ(panel_->GetVisibleList()->GetTopIndex(), pos);
  }

  // The tooltip of a sort button names what pressing it does: number, then name, then class.
  CSkinObject* ascend = panel_->GetSkinGroup()->FindObjectById(kAscend);
  // The hover message makes the panel set the tooltip's text before it is read back, so a change
  // in the frame's sort state shows up in the next call.
  auto tip = [&] {
    panel_->SendMessage(WM_SKINBUTTON_HOVER, kAscend, reinterpret_cast<LPARAM>(ascend->GetWindow()->m_hWnd));
    CString text;
    panel_->GetToolTip()->GetText(text, ascend->GetWindow());
    return std::string(text);
  };
  // Ascending by number: pressing kAscend again would move to column 2, so the tip speaks of
  // names.
  frame_->m_nAscend = 1;
  frame_->m_nAscendTimes = 1;
  EXPECT_EQ(tip(), "By name");
}

TEST_F(ProgramListPanelTest, ShortListsDoNotScroll) {
  ASSERT_NE(Open(), nullptr);
  Command(kDown);
  EXPECT_EQ(panel_->GetTopRow(2), 0);
  Command(kUp);
  EXPECT_EQ(panel_->GetTopRow(2), 0);
  // The second Open starts in the FM category with two rows, so there is a row to move to, yet the
  // down direction leaves the current row at 0.
  frame_->m_pFmList = List({{7, "Radio", kSourceFM, 0, 0, "", 98500000}, {8, "Two", kSourceFM, 0, 0, "", 99000000}});
  frame_->m_nBroadcastMode = kFmCategory;
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(panel_->GetVisibleList(), panel_->GetList(kFmCategory));
  panel_->MoveSelection(3);
  EXPECT_EQ(panel_->GetCurrentRow(), 0) << "no row moves in the FM list";
}

// The No_View skin leaves GetList null, so operations that normally work on a list must return
// without using it. The double-click message is sent by hand, as there is no control to click, and
// must not lead to a call on the frame.
TEST_F(ProgramListPanelTest, WithoutTheListViewNoListIsMadeAndEveryOperationIsSafe) {
  ASSERT_NE(Open("No_View"), nullptr);
  for (int c : {1, 2, 8, 10}) EXPECT_EQ(panel_->GetList(c), nullptr);
  panel_->MoveSelection(3);
  panel_->SelectChannel(1);
  panel_->SelectChannelAndScrollTop(1);
  panel_->RestoreSelection();
  for (UINT id : {kDown, kUp, kAscend, kDescend, kScramble, kFm}) Command(id);
  panel_->SendMessage(WM_PROGRAMLIST_DBLCLK, 0, 0);
  EXPECT_TRUE(frame_->calls.empty());
}

}  // namespace
