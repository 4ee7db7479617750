// Tooltips of CWnd::EnableToolTips: the tool under the mouse from OnToolHitTest,
// its text asked for with TTN_NEEDTEXT, the tip following the mouse.
#include "mfc_fixture.h"

#include "mfc/controls.h"
#include "win32/commctrl.h"

namespace {

// Two cells side by side, each a tool of its own.
class CCellWnd : public CWnd {
 public:
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* ti) const override {
    if (point.y >= 50) return -1;
    int cell = point.x < 100 ? 0 : 1;
    ti->hwnd = m_hWnd;
    ti->uId = static_cast<UINT_PTR>(cell + 1);
    ti->rect = RECT{cell * 100, 0, cell * 100 + 100, 50};
    ti->lpszText = LPSTR_TEXTCALLBACK;
    return cell + 1;
  }
  BOOL OnNeedText(UINT id, NMHDR* hdr, LRESULT* result) {
    asked.push_back(static_cast<int>(hdr->idFrom));
    auto* di = reinterpret_cast<NMTTDISPINFO*>(hdr);
    snprintf(di->szText, sizeof di->szText, "cell %u", id);
    *result = 0;
    return TRUE;
  }
  std::vector<int> asked;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCellWnd, CWnd)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFFFFFF, &CCellWnd::OnNeedText)
END_MESSAGE_MAP()

class CPanelWnd : public CWnd {
 public:
  // The default hit test names the child control; its id tells which text.
  BOOL OnNeedText(UINT, NMHDR* hdr, LRESULT*) {
    auto* di = reinterpret_cast<NMTTDISPINFO*>(hdr);
    int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(hdr->idFrom));
    di->lpszText = const_cast<LPSTR>(id == 1001 ? "Record" : "Other");
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPanelWnd, CWnd)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFFFFFF, &CPanelWnd::OnNeedText)
END_MESSAGE_MAP()

struct ToolTips : mfctest::MfcTest {
  void Move(CWnd* w, int x, int y) {
    w->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    mfc::test::Pump();
  }
  std::string Shown() { return win32::TooltipShownText(mfc::test::ToolTipWindow()); }
  CWinApp app{"Tips"};
};

TEST_F(ToolTips, TheToolUnderTheMouseShowsTheTextItAskedFor) {
  CCellWnd w;
  ASSERT_TRUE(w.CreateEx(0, mfctest::TestClass(), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  ASSERT_TRUE(w.EnableToolTips(TRUE));
  ASSERT_NE(mfc::test::ToolTipWindow(), nullptr);

  Move(&w, 20, 10);
  EXPECT_EQ(Shown(), "");  // not before the delay
  mfc::test::AdvanceAndPump(600, 100);
  EXPECT_EQ(Shown(), "cell 1");
  Move(&w, 150, 10);  // the next cell: a new tool, a new text
  mfc::test::AdvanceAndPump(600, 100);
  EXPECT_EQ(Shown(), "cell 2");
  EXPECT_EQ(w.asked, (std::vector<int>{1, 2}));
  Move(&w, 150, 80);  // no tool there: the tip goes
  EXPECT_EQ(Shown(), "");
  mfc::test::AdvanceAndPump(600, 100);
  EXPECT_EQ(Shown(), "");

  Move(&w, 20, 10);
  w.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));  // a click hides the tip
  mfc::test::Pump();
  mfc::test::AdvanceAndPump(600, 100);
  EXPECT_EQ(Shown(), "");

  w.EnableToolTips(FALSE);
  Move(&w, 150, 10);
  mfc::test::AdvanceAndPump(600, 100);
  EXPECT_EQ(Shown(), "");
}

TEST_F(ToolTips, ByDefaultAChildControlIsTheTool) {
  CPanelWnd panel;
  ASSERT_TRUE(panel.CreateEx(0, mfctest::TestClass(), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  CButton record;
  ASSERT_TRUE(record.Create("Rec", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 60, 30), &panel, 1001));
  panel.EnableToolTips();
  // The move reaches the button itself; the panel above it enabled the tips.
  record.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  mfc::test::Pump();
  mfc::test::AdvanceAndPump(600, 100);
  EXPECT_EQ(Shown(), "Record");
  Move(&panel, 150, 80);
  EXPECT_EQ(Shown(), "");
}

}  // namespace

namespace {

int g_ncDestroyed = 0;
LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCDESTROY) ++g_ncDestroyed;
  return DefWindowProc(h, m, w, l);
}

// A control subclassed by its object, then by a tooltip relaying its mouse:
// deleting the object still lets the control's own procedure see the end.
TEST_F(ToolTips, ObjectGoingUnderARelayingTooltipLetsTheControlSeeItsEnd) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = "SarnCountingCtl";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND parent = CreateWindowEx(0, "SarnCountingCtl", "p", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "SarnCountingCtl", "c", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, nullptr,
                              nullptr, nullptr);
  g_ncDestroyed = 0;
  auto* control = new CWnd;
  ASSERT_TRUE(control->SubclassWindow(child));
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(CWnd::FromHandle(parent)));
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(child);
  ti.lpszText = const_cast<LPSTR>("tip");
  ASSERT_TRUE(::SendMessage(tips.m_hWnd, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  delete control;
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(g_ncDestroyed, 1);
  tips.DestroyWindow();
  DestroyWindow(parent);
  UnregisterClass("SarnCountingCtl", nullptr);
}

}  // namespace
