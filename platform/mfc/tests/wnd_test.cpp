// CWnd: attaching at creation, the handle maps, subclassing, the handler
// signatures of the ON_WM_ entries, destruction.
#include "mfc_fixture.h"

#include <algorithm>

#include "mfc/controls.h"
#include "win32/commctrl.h"
#include "win32/input.h"
#include "win32/metrics.h"
#include "win32/menu.h"

namespace {

// Global rather than a member, because the windows logged here delete themselves and the log must
// still be readable afterwards. Each scenario clears it first.
std::vector<std::string> g_log;

// Logs the stages of a window's life. Objects must come from new, since PostNcDestroy deletes
// them.
class CLifeWnd : public CWnd {
 public:
  explicit CLifeWnd(bool fail = false) : fail_(fail) {}
  ~CLifeWnd() override { g_log.push_back("deleted"); }
  int OnCreate(LPCREATESTRUCT cs) {
    // The title must not be null here, as it is appended to a std::string.
    g_log.push_back(std::string("create:") + cs->lpszName);
    // Looks itself up while WM_CREATE is still being handled, which shows whether the handle map
    // was filled before the first messages came.
    attachedInCreate = FromHandlePermanent(m_hWnd) == this;
    // Answering WM_CREATE with -1 makes the system destroy the window and the creation fail.
    return fail_ ? -1 : 0;
  }
  void OnDestroy() { g_log.push_back("destroy"); }
  void PostNcDestroy() override {
    g_log.push_back("postncdestroy");
    // No member may be touched after this line.
    delete this;
  }
  bool attachedInCreate = false;
  DECLARE_MESSAGE_MAP()

 private:
  bool fail_;
};
BEGIN_MESSAGE_MAP(CLifeWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

using Wnd = mfctest::MfcTest;

TEST_F(Wnd, TheObjectIsAttachedBeforeItsFirstMessageAndGoesAfterItsLast) {
  g_log.clear();
  auto* w = new CLifeWnd;
  ASSERT_TRUE(w->CreateEx(0, mfctest::TestClass(), "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
  EXPECT_TRUE(w->attachedInCreate);
  // Kept apart from the object, which is gone once the window is destroyed.
  HWND h = w->m_hWnd;
  EXPECT_EQ(CWnd::FromHandlePermanent(h), w);
  EXPECT_EQ(CWnd::FromHandle(h), w);
  ::DestroyWindow(h);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  // The order is the point: the handler for WM_DESTROY still runs on a live object, and the
  // deletion comes last.
  EXPECT_EQ(g_log, (std::vector<std::string>{"create:main", "destroy", "postncdestroy", "deleted"}));

  g_log.clear();
  auto* refused = new CLifeWnd(true);
  // The object has deleted itself by the time this returns, so the pointer must not be used or
  // deleted afterwards.
  EXPECT_FALSE(refused->CreateEx(0, mfctest::TestClass(), "no", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  // A refused creation goes through the same steps of destruction as a window that had lived.
  EXPECT_EQ(g_log, (std::vector<std::string>{"create:no", "destroy", "postncdestroy", "deleted"}));
}

// The procedure that is there before subclassing. Its two fixed answers, 7 and 8, show later
// whether a message got through to it.
LRESULT CALLBACK RawProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_APP + 5) return 7;
  if (m == WM_APP + 6) return 8;
  return DefWindowProc(h, m, w, l);
}

class CSubWnd : public CWnd {
 public:
  // Default passes the message being handled to the old procedure, which answers 8, so the sender
  // gets 68. A result of 60 or 8 would mean that one of the two was left out.
  LRESULT OnApp6(WPARAM, LPARAM) { return 60 + Default(); }
  void PreSubclassWindow() override { preSubclassed = true; }
  bool preSubclassed = false;
  DECLARE_MESSAGE_MAP()
};
// Only WM_APP + 6 has an entry; WM_APP + 5 has to fall through to the old procedure.
BEGIN_MESSAGE_MAP(CSubWnd, CWnd)
  ON_MESSAGE(WM_APP + 6, &CSubWnd::OnApp6)
END_MESSAGE_MAP()

TEST_F(Wnd, SubclassingPutsTheMapInFrontOfTheOldProcedure) {
  WNDCLASS wc{0, RawProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "SarnRawMfc"};
  ASSERT_TRUE(AfxRegisterClass(&wc));
  HWND raw = CreateWindowEx(0, "SarnRawMfc", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(raw);

  // No CWnd owns this handle yet, so the library makes a temporary object. It is not the test's to
  // delete, and it does not show up in the permanent map.
  CWnd* temp = CWnd::FromHandle(raw);
  EXPECT_EQ(CWnd::FromHandle(raw), temp) << "one temporary object per handle";
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);

  CSubWnd sub;
  ASSERT_TRUE(sub.SubclassWindow(raw));
  EXPECT_TRUE(sub.preSubclassed);
  // The permanent object now takes the place of the temporary one in the lookup.
  EXPECT_EQ(CWnd::FromHandle(raw), &sub);
  // A second object is turned down, and the window must stay with the first: the messages sent
  // below still reach its map.
  EXPECT_FALSE(CSubWnd().SubclassWindow(raw)) << "already attached";
  struct Case {
    UINT msg;
    // The expected answers while subclassed and after letting go. WM_APP + 6 changes from 68 to 8,
    // WM_APP + 5 gives 7 both times.
    LRESULT subclassed, after;
  } cases[] = {{WM_APP + 5, 7, 7}, {WM_APP + 6, 68, 8}};
  for (const Case& c : cases) EXPECT_EQ(::SendMessage(raw, c.msg, 0, 0), c.subclassed) << c.msg;
  // Hands the window back to its old procedure and detaches the object, so the test has to destroy
  // the window itself.
  EXPECT_EQ(sub.UnsubclassWindow(), raw);
  for (const Case& c : cases) EXPECT_EQ(::SendMessage(raw, c.msg, 0, 0), c.after) << c.msg;
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  DestroyWindow(raw);
}

// Records what each ON_WM_ handler received.
class CArgsWnd : public CWnd {
 public:
  // Holds only the latest note; each handler overwrites it.
  std::string last;
  void Note(const std::string& s) { last = s; }
  void OnSize(UINT type, int cx, int cy) { Note("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy)); }
  void OnMove(int x, int y) { Note("move " + std::to_string(x) + "," + std::to_string(y)); }
  void OnLButtonDown(UINT flags, CPoint p) { Note("ldown " + std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p) {
    Note("wheel " + std::to_string(flags) + " " + std::to_string(delta) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    return TRUE;
  }
  // The repeat count is the low word of lParam and the flags are the high word: MAKELPARAM(3,
  // 0x3F) is noted as 3 and 63.
  void OnKeyDown(UINT ch, UINT rep, UINT flags) { Note("key " + std::to_string(ch) + " " + std::to_string(rep) + " " + std::to_string(flags)); }
  void OnTimer(UINT_PTR id) { Note("timer " + std::to_string(id)); }
  void OnSysCommand(UINT id, LPARAM) { Note("syscommand " + std::to_string(id)); }
  // The window losing the focus may be null, so the note tells the two cases apart.
  void OnSetFocus(CWnd* old) { Note(std::string("setfocus ") + (old ? "wnd" : "null")); }
  void OnActivate(UINT state, CWnd*, BOOL minimized) { Note("activate " + std::to_string(state) + " " + std::to_string(minimized)); }
  // The code returned here becomes the result of SendMessage, as it does for the power and device
  // handlers below.
  LRESULT OnNcHitTest(CPoint p) {
    Note("hittest " + std::to_string(p.x) + "," + std::to_string(p.y));
    return HTCAPTION;
  }
  UINT OnPowerBroadcast(UINT event, LPARAM data) {
    Note("power " + std::to_string(event) + " " + std::to_string(data));
    return 1;
  }
  BOOL OnDeviceChange(UINT event, DWORD_PTR data) {
    Note("device " + std::to_string(event) + " " + std::to_string(data));
    return TRUE;
  }
  // Three values come out of one lParam: the high word 0x8000 | 46 splits into device 32768 and
  // command 46, and the low word holds the keys.
  void OnAppCommand(CWnd*, UINT cmd, UINT device, UINT keys) {
    Note("appcommand " + std::to_string(cmd) + " " + std::to_string(device) + " " + std::to_string(keys));
  }
  // Answers by writing into the sender's structure and leaves no note, so it is tested apart from
  // the table.
  void OnGetMinMaxInfo(MINMAXINFO* mmi) { mmi->ptMinTrackSize = POINT{123, 45}; }
  // Does not call the base class, so WM_CLOSE leaves the window standing.
  void OnClose() { Note("close"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CArgsWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
  ON_WM_SYSCOMMAND()
  ON_WM_SETFOCUS()
  ON_WM_ACTIVATE()
  ON_WM_NCHITTEST()
  ON_WM_POWERBROADCAST()
  ON_WM_DEVICECHANGE()
  ON_WM_APPCOMMAND()
  ON_WM_GETMINMAXINFO()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

TEST_F(Wnd, HandlersGetTheirMessagesUnpacked) {
  CArgsWnd w;
  ASSERT_TRUE(w.CreateEx(0, mfctest::TestClass(), "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
  struct Case {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    const char* want;
    LRESULT result;
  } cases[] = {
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), "size 2 640x480", 0},
      {WM_MOVE, 0, MAKELPARAM(-5, 20), "move -5,20", 0},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 7), "ldown 1 -3,7", 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -120), MAKELPARAM(50, 60), "wheel 8 -120 50,60", 1},
      {WM_KEYDOWN, VK_F5, MAKELPARAM(3, 0x3F), "key 116 3 63", 0},
      {WM_SYSCOMMAND, SC_MAXIMIZE, 0, "syscommand 61488", 0},
      {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0, "activate 2 1", 0},
      {WM_NCHITTEST, 0, MAKELPARAM(-10, 300), "hittest -10,300", HTCAPTION},
      {WM_POWERBROADCAST, 4 /* PBT_APMSUSPEND */, 9, "power 4 9", 1},
      {WM_DEVICECHANGE, 0x8000, 77, "device 32768 77", 1},
      {WM_APPCOMMAND, 0, MAKELPARAM(MK_SHIFT, 0x8000 | 46), "appcommand 46 32768 4", 0},
      {WM_CLOSE, 0, 0, "close", 0},
  };
  // Negative numbers check the sign of packed words: -5 travels as 0xFFFB in the low word and must
  // arrive as -5, not 65531. The wheel's -120 in the high word of wParam is the same case.
  for (const Case& c : cases) {
    // Without this a message that reached no handler would be compared with the note of the case
    // before.
    w.last.clear();
    EXPECT_EQ(w.SendMessage(c.msg, c.wParam, c.lParam), c.result) << c.want;
    EXPECT_EQ(w.last, c.want);
  }
  EXPECT_TRUE(IsWindow(w.m_hWnd)) << "OnClose without DestroyWindow keeps the window";

  MINMAXINFO mmi{};
  w.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, 123);

  w.last.clear();
  w.SetTimer(17, 100);
  // 150 ms take the clock past the timer's period of 100 ms, and pumping delivers the WM_TIMER.
  mfc::test::AdvanceAndPump(150);
  EXPECT_EQ(w.last, "timer 17");

  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, mfctest::TestClass(), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
  // Another window has to hold the focus first, or the handler would get null as the old window.
  other.SetFocus();
  w.ShowWindow(SW_SHOW);
  w.SetFocus();
  EXPECT_EQ(w.last, "setfocus wnd");
}

TEST_F(Wnd, TheWindowFunctionsActOnTheHandle) {
  CWnd parent, child;
  ASSERT_TRUE(parent.CreateEx(0, mfctest::TestClass(), "Parent", WS_OVERLAPPEDWINDOW, CRect(100, 100, 500, 400),
                              nullptr, 0));
  // The number 55 is the child's id, by which the parent finds it below. The lookup must return
  // this very object, not a temporary one.
  ASSERT_TRUE(child.Create(mfctest::TestClass(), "Child", WS_VISIBLE, CRect(10, 20, 110, 70), &parent, 55));
  EXPECT_EQ(parent.GetDlgItem(55), &child);
  EXPECT_EQ(child.GetParent(), &parent);
  EXPECT_EQ(child.GetDlgCtrlID(), 55);
  EXPECT_EQ(child.GetTopLevelParent(), &parent);
  child.SetWindowText("Renamed");
  CString text;
  parent.GetDlgItemText(55, text);
  EXPECT_STREQ(text, "Renamed");
  CRect r;
  child.GetClientRect(&r);
  // The rectangle given at creation holds corners, so 10 to 110 and 20 to 70 make 100 by 50.
  // Without a border the client area is just as large.
  EXPECT_EQ(r, CRect(0, 0, 100, 50));
  CPoint p(0, 0);
  child.ClientToScreen(&p);
  CPoint q(0, 0);
  parent.ClientToScreen(&q);
  // Measured against the parent's client origin, so the height of its caption and the width of its
  // border do not matter.
  EXPECT_EQ(p, CPoint(q.x + 10, q.y + 20));
  child.MoveWindow(0, 0, 30, 40);
  child.GetWindowRect(&r);
  // MoveWindow takes a width and height after the position, not a second corner.
  EXPECT_EQ(r.Width(), 30);
  // The first argument is the style to remove, the second the one to add. The result is true
  // because the style did change.
  EXPECT_TRUE(child.ModifyStyle(0, WS_DISABLED));
  EXPECT_FALSE(child.IsWindowEnabled());
  child.EnableWindow(TRUE);
  EXPECT_TRUE(child.IsWindowEnabled());
  EXPECT_EQ(parent.GetDlgItem(56), nullptr);

  // The two flags make the call ignore the four zeros, so only the stacking order changes.
  parent.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(parent.GetExStyle() & WS_EX_TOPMOST);
  parent.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(parent.GetExStyle() & WS_EX_TOPMOST);
}

// A frame of a class the application registers itself, with the default procedure.
class CClassFrame : public CFrameWnd {
 public:
  // Runs before the window exists. AfxRegisterClass also accepts a class that is already
  // registered, so a repeated call does no harm.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    WNDCLASS wc{CS_DBLCLKS, ::DefWindowProc, 0, 0, AfxGetInstanceHandle(), nullptr, nullptr, nullptr, nullptr,
                "SarnoviteClass"};
    if (!AfxRegisterClass(&wc)) return FALSE;
    // Has to be set before the base class is called, which supplies a class of its own when none
    // is named.
    cs.lpszClass = "SarnoviteClass";
    return CFrameWnd::PreCreateWindow(cs);
  }
  LRESULT OnActivateMsg(WPARAM w, LPARAM) {
    got = static_cast<int>(w);
    return 0;
  }
  int got = 0;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClassFrame, CFrameWnd)
  ON_MESSAGE(WM_APP + 9, &CClassFrame::OnActivateMsg)
END_MESSAGE_MAP()

TEST_F(Wnd, AFrameOfTheApplicationsOwnClassIsFoundByClassAndGetsItsMessages) {
  // Made with new and never deleted here, because the frame deletes itself when its window goes.
  auto* frame = new CClassFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
  EXPECT_EQ(win32::ClassNameOf(frame->m_hWnd), "SarnoviteClass");
  EXPECT_EQ(win32::WindowText(frame->m_hWnd), "Sarnovite") << "the title string's first part";
  EXPECT_NE(GetMenu(frame->m_hWnd), nullptr);
  // The search by class name alone, with any title, has to lead to this frame. The handle is also
  // what remains to ask about once the frame is closed.
  HWND found = FindWindow("SarnoviteClass", nullptr);
  ASSERT_EQ(found, frame->m_hWnd);
  // Posted, not sent, so it arrives only when the queue is pumped. The 3 in wParam is what the
  // frame stores.
  PostMessage(found, WM_APP + 9, 3, 0);
  mfc::test::Pump();
  EXPECT_EQ(frame->got, 3);
  frame->SendMessage(WM_CLOSE);
  EXPECT_FALSE(IsWindow(found)) << "OnClose destroys the frame, which deletes itself";
}

}  // namespace

namespace {

// Overrides that do their part and then call on to the library's handler.
class CPassOnWnd : public CWnd {
 public:
  // The messages in the order they came. The object is a local of the test, so the list can still
  // be read after the window is destroyed.
  std::vector<UINT> seen;
  void OnSysCommand(UINT id, LPARAM l) {
    seen.push_back(WM_SYSCOMMAND);
    CWnd::OnSysCommand(id, l);
  }
  LRESULT OnNcHitTest(CPoint pt) {
    seen.push_back(WM_NCHITTEST);
    // The result has to be handed on, since the system acts on the area it names.
    return CWnd::OnNcHitTest(pt);
  }
  void OnGetMinMaxInfo(MINMAXINFO* mmi) {
    seen.push_back(WM_GETMINMAXINFO);
    CWnd::OnGetMinMaxInfo(mmi);
  }
  void OnClose() {
    seen.push_back(WM_CLOSE);
    CWnd::OnClose();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPassOnWnd, CWnd)
  ON_WM_SYSCOMMAND()
  ON_WM_NCHITTEST()
  ON_WM_GETMINMAXINFO()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

// A control's own creation runs under an override of OnCreate.
class CCreatedList : public CListCtrl {
 public:
  int OnCreate(LPCREATESTRUCT cs) {
    // The control's own handler goes first, and its refusal is passed on, so that created turns
    // true only after it has succeeded.
    if (CListCtrl::OnCreate(cs) == -1) return -1;
    created = true;
    return 0;
  }
  bool created = false;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCreatedList, CListCtrl)
  ON_WM_CREATE()
END_MESSAGE_MAP()

// A parent that looks at scroll messages and passes them on; a bar that handles its own.
class CScrollParent : public CWnd {
 public:
  int seen = 0;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    ++seen;
    // Passing the message on is what lets a bar handle its own scrolling; without this call the
    // bar would get nothing.
    CWnd::OnHScroll(code, pos, bar);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CScrollParent, CWnd)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

class CSelfScrollingBar : public CScrollBar {
 public:
  std::vector<UINT> codes;
  // Reached through the reflected entry in the map: the bar gets its own notification back from
  // the parent.
  void HScroll(UINT code, UINT) { codes.push_back(code); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfScrollingBar, CScrollBar)
  ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

TEST_F(Wnd, OverridesThatCallTheLibraryHandlerGetTheDefaultBehaviour) {
  CPassOnWnd w;
  ASSERT_TRUE(w.CreateEx(0, mfctest::TestClass(), "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 500, 400),
                         nullptr, 0));
  CRect r;
  w.GetWindowRect(&r);
  // WM_NCHITTEST takes screen coordinates, hence the window rectangle. Two pixels below the top
  // sizing border is inside the caption, and 100 from the left is clear of the window's icon.
  EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.left + 100, r.top + GetSystemMetrics(SM_CYFRAME) + 2)), HTCAPTION);
  w.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(w.IsZoomed());
  w.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(w.IsZoomed());
  w.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);  // the default turns it into WM_CLOSE, whose default destroys
  EXPECT_FALSE(::IsWindow(w.m_hWnd));
  // Exactly one: closing by the system command must not run OnClose twice.
  EXPECT_EQ(std::count(w.seen.begin(), w.seen.end(), WM_CLOSE), 1);
  // Only a lower limit, as the system may ask for these sizes more than once.
  EXPECT_GE(std::count(w.seen.begin(), w.seen.end(), WM_GETMINMAXINFO), 1);

  // The list view's window class must be registered before a window of it can be created.
  win32::RegisterControlClasses();
  CCreatedList list;
  ASSERT_TRUE(list.CreateEx(0, WC_LISTVIEW, "", WS_POPUP | LVS_REPORT, CRect(0, 0, 200, 100), nullptr, 0));
  EXPECT_TRUE(list.created);
  // Inserting returns the new index, and -1 on failure. The 0 here and for the item below shows
  // that the control works although its OnCreate was overridden.
  EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 80), 0);
  EXPECT_EQ(list.InsertItem(0, "One"), 0);
  EXPECT_EQ(list.GetItemText(0, 0), CString("One"));

  // The library's scroll handler hands the message back to the bar it is about.
  CScrollParent parent;
  ASSERT_TRUE(parent.CreateEx(0, mfctest::TestClass(), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  CSelfScrollingBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 200, 16), &parent, 7));
  // The handle in lParam says which bar the message is about; with 0 there it would concern the
  // window's own bar.
  parent.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(bar.m_hWnd));
  EXPECT_EQ(parent.seen, 1);
  // One entry only: the bar got the code back once, and unchanged.
  EXPECT_EQ(bar.codes, std::vector<UINT>{SB_LINERIGHT});
}

}  // namespace

namespace {

TEST_F(Wnd, FoundWindowsRadioGroupsScrollBarsAndDevice) {
  CWnd frame;
  // A popup without border, so its client origin lies at (50, 60) on the screen. The vertical bar
  // is needed for the scroll calls below.
  ASSERT_TRUE(frame.CreateEx(0, mfctest::TestClass(), "Main", WS_POPUP | WS_VISIBLE | WS_VSCROLL, CRect(50, 60, 350, 260),
                             nullptr, 0));
  CRect desk;
  CWnd::GetDesktopWindow()->GetWindowRect(&desk);
  EXPECT_EQ(desk, CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  // The windows found must come back as the existing object, since the handle is in the permanent
  // map.
  EXPECT_EQ(CWnd::FindWindow(mfctest::TestClass(), "Main"), &frame);
  EXPECT_EQ(CWnd::FindWindow(nullptr, "No such window"), nullptr);
  EXPECT_EQ(CWnd::WindowFromPoint(CPoint(100, 100)), &frame);
  // Without any popup of its own the window itself is returned.
  EXPECT_EQ(frame.GetLastActivePopup(), &frame);

  CButton a, b, c;
  // WS_GROUP on the first button opens the group, to which the next two belong.
  ASSERT_TRUE(a.Create("A", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, CRect(0, 0, 50, 20), &frame, 1000));
  ASSERT_TRUE(b.Create("B", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 20, 50, 40), &frame, 1001));
  ASSERT_TRUE(c.Create("C", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 40, 50, 60), &frame, 1002));
  // 0 means that none in the range is checked.
  EXPECT_EQ(frame.GetCheckedRadioButton(1000, 1002), 0);
  frame.CheckRadioButton(1000, 1002, 1002);
  EXPECT_EQ(frame.GetCheckedRadioButton(1000, 1002), 1002);
  CRect inC(0, 40, 10, 50);
  c.MapWindowPoints(&frame, &inC);
  // The button's client area starts at (0, 40) in the frame, so 40 to 50 becomes 80 to 90.
  EXPECT_EQ(inC, CRect(0, 80, 10, 90));
  frame.MapWindowPoints(nullptr, &inC);
  // A null target means the screen, which adds the frame's origin: 0 + 50 and 80 + 60.
  EXPECT_EQ(inC.TopLeft(), CPoint(50, 140));

  frame.SetScrollRange(SB_VERT, 0, 40, FALSE);
  // The result is the position before the call: 0 here, then 12 at the next one.
  EXPECT_EQ(frame.SetScrollPos(SB_VERT, 12), 0);
  EXPECT_EQ(frame.GetScrollPos(SB_VERT), 12);
  EXPECT_EQ(frame.SetScrollPos(SB_VERT, 99), 12);
  EXPECT_EQ(frame.GetScrollPos(SB_VERT), 40);  // kept within the range
  int lo = -1, hi = -1;
  frame.GetScrollRange(SB_VERT, &lo, &hi);
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0, 40));
  SCROLLINFO si{};
  // The structure goes in zeroed, without its size or mask; GetScrollInfo fills in the size and
  // asks for all values by default.
  ASSERT_TRUE(frame.GetScrollInfo(SB_VERT, &si));
  EXPECT_EQ(si.nPos, 40);

  CDC* dc = frame.GetWindowDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_NE(dc->m_hDC, nullptr);
  // A device context from GetWindowDC has to be given back to the same window; 1 says it was
  // released.
  EXPECT_EQ(frame.ReleaseDC(dc), 1);
}

}  // namespace
