// The channel-list control: its click messages to the owner, the wheel as the
// owner's scroll commands, and every cell's tooltip naming the row's channel.
#include <gtest/gtest.h>

#include <string>

#include "SkinWindowFixture.h"
#include "mfc/controls.h"
#include "panels/ProgramListCtrl.h"
#include "win32/commctrl.h"

namespace {

// The owner: records the list's messages with the row the notification names.
class COwner : public skintest::CRecorder {
 public:
  // Message and row of each click in order of arrival, so one comparison covers kind, row and
  // sequence.
  std::vector<std::pair<UINT, int>> rows;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The row is copied while the message is being handled, because lParam points to a structure
    // of the sender. The message then goes on to the base class, which keeps its own record.
    if (message == WM_PROGRAMLIST_CLICK || message == WM_PROGRAMLIST_DBLCLK)
      rows.emplace_back(message, reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
    return CRecorder::WindowProc(message, wParam, lParam);
  }
};

class ProgramListCtrlTest : public skintest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_TRUE(owner_.Make(100, 100));
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER,
                             CRect(0, 0, 380, 120), &parent_, 1263));
    // The widths add up to 380, the width of the list, so each of the four columns lies in view
    // for the hit tests.
    const int widths[] = {20, 50, 250, 60};
    for (int c = 0; c < 4; ++c) list_.InsertColumn(c, "", LVCFMT_LEFT, widths[c]);
    AddRow("1", "Alpha One");
    AddRow("2", std::string(100, 'N'));
  }
  void TearDown() override {
    // The handles are tested because SetUp() may have stopped before either window was made. Both
    // go before the base class tears down.
    if (list_.GetSafeHwnd()) list_.DestroyWindow();
    if (owner_.GetSafeHwnd()) owner_.DestroyWindow();
    ControlTest::TearDown();
  }
  void AddRow(const char* number, const std::string& name) {
    int row = list_.InsertItem(list_.GetItemCount(), "");
    list_.SetItemText(row, 1, number);
    list_.SetItemText(row, 2, name.c_str());
    list_.SetItemText(row, 3, "News");
  }
  // The middle of a cell in the list's client coordinates.
  CPoint Cell(int row, int column) {
    CRect r;
    list_.GetSubItemRect(row, column, LVIR_BOUNDS, r);
    return r.CenterPoint();
  }
  // The text the control gives for the tool under a point.
  std::string TipAt(CPoint p) {
    // Plays the part of the tooltip window: it asks which tool lies under the point, then requests
    // the text for that id, and the control has to find the row from the id alone.
    TOOLINFO ti{};
    INT_PTR id = list_.OnToolHitTest(p, &ti);
    if (id == -1) return "<none>";
    EXPECT_EQ(ti.hwnd, list_.m_hWnd);
    NMTTDISPINFO info{};
    info.hdr.hwndFrom = nullptr;
    info.hdr.idFrom = static_cast<UINT_PTR>(id);
    info.hdr.code = TTN_NEEDTEXT;
    list_.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    // The text may lie in the buffer inside info, so it is copied into a string before info goes
    // out of scope.
    return info.lpszText ? info.lpszText : "";
  }

  COwner owner_;
  // Declared after owner_, whose address it takes, so it is also destroyed first.
  CProgramListCtrl list_{&owner_};
};

TEST(ProgramListToolId, CarriesRowAndColumn) {
  // One is added to each id so that the first cell does not get 0, which stands for no tool. Row
  // 3, column 2 gives 3 * 1024 + 2 + 1 = 3075.
  EXPECT_EQ(CProgramListCtrl::ToolId(0, 0), 1u);
  EXPECT_EQ(CProgramListCtrl::ToolId(3, 2), (3u << 10 | 2u) + 1);
  EXPECT_EQ(CProgramListCtrl::RowOfToolId(CProgramListCtrl::ToolId(4194303, 1023)), 4194303);
  // 1500 keeps only its low ten bits, 476, so the excess cannot spill into the row.
  EXPECT_EQ(CProgramListCtrl::RowOfToolId(CProgramListCtrl::ToolId(7, 1500)), 7);  // the column is cut to 10 bits
}

TEST_F(ProgramListCtrlTest, WheelPostsOneScrollCommandPerStartedNotch) {
  struct Case {
    short delta;
    UINT command;
    size_t count;
  } cases[] = {{120, ID_LIST_UP, 1}, {-240, ID_LIST_DOWN, 2}, {30, ID_LIST_UP, 1}, {-130, ID_LIST_DOWN, 2},
               {0, 0, 0}};
  // The count is the distance divided by 120 and rounded up: 30 gives one command, 130 gives two,
  // and 0 gives none. A positive delta means up.
  for (const Case& c : cases) {
    owner_.posted.clear();
    list_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0);
    // The commands are posted, not sent, so they reach the owner only when the queue is pumped.
    mfc::test::Pump();
    auto commands = owner_.Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), c.count) << c.delta;
    for (const auto& p : commands) EXPECT_EQ(LOWORD(p.wParam), c.command) << c.delta;
    EXPECT_EQ(list_.GetTopIndex(), 0) << "the wheel never scrolls the list itself";
  }
}

TEST_F(ProgramListCtrlTest, EveryCellOfARowTipsTheChannelName) {
  for (int column : {0, 1, 2, 3}) EXPECT_EQ(TipAt(Cell(0, column)), "Alpha One") << column;
  // 79 characters and the closing null fill the 80 of szText, so the name of 100 is cut.
  EXPECT_EQ(TipAt(Cell(1, 3)), std::string(79, 'N')) << "cut to the notification's buffer";
  CRect below;
  list_.GetItemRect(1, &below, LVIR_BOUNDS);
  EXPECT_EQ(TipAt(CPoint(10, below.bottom + 20)), "<none>");
  // A tool id of 0 supplies nothing.
  NMTTDISPINFO info{};
  info.hdr.code = TTN_NEEDTEXT;
  EXPECT_EQ(list_.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.szText[0], '\0');
}

TEST_F(ProgramListCtrlTest, ClicksReachTheOwnerWithTheirRow) {
  CPoint second = Cell(1, 2);
  Mouse(&list_, WM_LBUTTONDOWN, second.x, second.y, MK_LBUTTON);
  Mouse(&list_, WM_LBUTTONUP, second.x, second.y);
  Mouse(&list_, WM_LBUTTONDBLCLK, second.x, second.y, MK_LBUTTON);
  CRect last;
  list_.GetItemRect(1, &last, LVIR_BOUNDS);
  Mouse(&list_, WM_LBUTTONDOWN, 30, last.bottom + 30, MK_LBUTTON);  // below the last row
  Mouse(&list_, WM_LBUTTONUP, 30, last.bottom + 30);
  // A click below the rows is reported too, with row -1, so an owner has to check the row before
  // using it.
  EXPECT_EQ(owner_.rows, (std::vector<std::pair<UINT, int>>{
                             {WM_PROGRAMLIST_CLICK, 1}, {WM_PROGRAMLIST_DBLCLK, 1}, {WM_PROGRAMLIST_CLICK, -1}}));

  // Without an owner nothing is sent and the wheel is still taken.
  CProgramListCtrl alone(nullptr);
  ASSERT_TRUE(alone.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 50), &parent_, 1264));
  EXPECT_EQ(alone.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0), TRUE);
  alone.DestroyWindow();
}

}  // namespace
