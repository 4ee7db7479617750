// Command routing: child control, dialog, frame, application; update handlers
// and accelerators; WM_NOTIFY and its reflection; ON_MESSAGE entries.
#include "mfc_fixture.h"

#include <algorithm>

#include "win32/menu.h"
#include "win32/named.h"

namespace {

// The trace shared by the routing tests: handlers append their name and the test compares the
// whole list, so an extra handler shows up as well as a missing one. It outlives a test, hence the
// clear in SetUp and before a new case.
std::vector<std::string> g_log;

// The last stop of the route. It has an entry for all the ids the frame and the dialog handle and
// for ID_APP_ONLY, so a command that ends earlier was stopped there and not merely unknown here.
class CRouteApp : public CWinApp {
 public:
  CRouteApp() : CWinApp("Route") {}
  void OnCmd() { g_log.push_back("app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
  ON_COMMAND(ID_CHANNEL_NEXT, &CRouteApp::OnCmd)
  ON_COMMAND(ID_CHANNEL_RECORD, &CRouteApp::OnCmd)
  ON_COMMAND(ID_CHANNEL_STOP, &CRouteApp::OnCmd)
  ON_COMMAND(ID_APP_ONLY, &CRouteApp::OnCmd)
  ON_COMMAND(IDC_LOCAL, &CRouteApp::OnCmd)
END_MESSAGE_MAP()

class CRouteFrame : public CFrameWnd {
 public:
  void OnCmd() { g_log.push_back("frame"); }
  DECLARE_MESSAGE_MAP()
};
// ID_APP_ONLY is left out so that it falls through to the application. IDC_LOCAL is present to
// show that a command with this id, sent by a control of the dialog, does not get this far.
BEGIN_MESSAGE_MAP(CRouteFrame, CFrameWnd)
  ON_COMMAND(ID_CHANNEL_NEXT, &CRouteFrame::OnCmd)
  ON_COMMAND(ID_CHANNEL_RECORD, &CRouteFrame::OnCmd)
  ON_COMMAND(ID_CHANNEL_STOP, &CRouteFrame::OnCmd)
  ON_COMMAND(IDC_LOCAL, &CRouteFrame::OnCmd)
END_MESSAGE_MAP()

class CRouteDialog : public CDialog {
 public:
  CRouteDialog() : CDialog(IDD_CHANNEL) {}
  void OnCmd() { g_log.push_back("dialog"); }
  DECLARE_MESSAGE_MAP()
};
// ID_CHANNEL_STOP has no entry, so it passes from the dialog to the frame.
BEGIN_MESSAGE_MAP(CRouteDialog, CDialog)
  ON_COMMAND(ID_CHANNEL_NEXT, &CRouteDialog::OnCmd)
  ON_COMMAND(ID_CHANNEL_RECORD, &CRouteDialog::OnCmd)
END_MESSAGE_MAP()

class CRouteButton : public CWnd {
 public:
  void OnClicked() { g_log.push_back("child"); }
  DECLARE_MESSAGE_MAP()
};
// The click notification arrives at the parent, which offers it to the control's object before
// looking in its own map.
BEGIN_MESSAGE_MAP(CRouteButton, CWnd)
  ON_CONTROL_REFLECT(BN_CLICKED, &CRouteButton::OnClicked)
END_MESSAGE_MAP()

struct Routing : mfctest::MfcTest {
  // The order matters: the dialog needs the frame as its parent, and the button object can attach
  // only once the dialog has created its controls.
  void SetUp() override {
    MfcTest::SetUp();
    g_log.clear();
    // Held by a plain pointer because a CFrameWnd deletes itself when its window is destroyed,
    // which TearDown sees to.
    frame = new CRouteFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    app.m_pMainWnd = frame;
    ASSERT_TRUE(dialog.Create(IDD_CHANNEL, frame));
    ASSERT_TRUE(button.SubclassDlgItem(ID_CHANNEL_NEXT, &dialog));
  }
  CRouteApp app;
  CRouteFrame* frame = nullptr;
  CRouteDialog dialog;
  CRouteButton button;
};

TEST_F(Routing, ACommandFromAControlStopsAtTheFirstHandler) {
  struct Case {
    UINT id;
    const char* handler;  // "" when nobody on the route takes it
  } cases[] = {
      {ID_CHANNEL_NEXT, "child"},   {ID_CHANNEL_RECORD, "dialog"}, {ID_CHANNEL_STOP, "frame"},
      {ID_APP_ONLY, "app"},         {ID_NOBODY, ""},
      {IDC_LOCAL, ""},  // a control id stays in its dialog
  };
  for (const Case& c : cases) {
    g_log.clear();
    // ID_CHANNEL_NEXT uses the dialog's own button, which has a C++ object attached. The other ids
    // get a bare child window without one, so their route begins at the dialog.
    HWND ctl = c.id == ID_CHANNEL_NEXT
                   ? button.m_hWnd
                   : CreateWindowEx(0, mfctest::TestClass(), "", WS_CHILD, 0, 0, 10, 10, dialog.m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id)), nullptr, nullptr);
    ::SendMessage(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
    std::vector<std::string> want;
    // An empty handler name leaves the wanted list empty, so the case demands silence. That is the
    // point for IDC_LOCAL: frame and application have entries for it, but its value 1003 is below
    // 0x8000, and a dialog passes on command ids from that value up.
    if (*c.handler) want.push_back(c.handler);
    EXPECT_EQ(g_log, want) << "command " << c.id;
  }
}

TEST_F(Routing, AClickOnTheDialogButtonReachesItsObject) {
  dialog.ShowWindow(SW_SHOW);
  ASSERT_TRUE(mfc::test::Click(&dialog, ID_CHANNEL_NEXT));
  EXPECT_EQ(g_log, std::vector<std::string>{"child"});
  // Without the control's own handler the dialog takes it.
  g_log.clear();
  // Detaches the C++ object but leaves the window in place, so the same button can be clicked
  // again.
  button.UnsubclassWindow();
  ASSERT_TRUE(mfc::test::Click(&dialog, ID_CHANNEL_NEXT));
  EXPECT_EQ(g_log, std::vector<std::string>{"dialog"});
}

TEST_F(Routing, AMenuCommandOfTheFrameGoesOnToTheApplication) {
  mfc::test::Command(frame, ID_APP_ONLY);
  mfc::test::Command(frame, ID_CHANNEL_STOP);
  // The frame has no entry for the first command and hands it on; it takes the second itself.
  EXPECT_EQ(g_log, (std::vector<std::string>{"app", "frame"}));
}

// A frame whose update handlers follow flags.
class CUpdateFrame : public CFrameWnd {
 public:
  // The update handlers read these flags whenever they are asked, so a test flips a flag and then
  // triggers an update or a command.
  bool canNext = true, canStop = true, recording = false;
  int next = 0, stop = 0;
  void OnNext() { ++next; }
  void OnStop() { ++stop; }
  // Empty but needed: OnUpdateRecord does not call Enable, and automatic enabling would grey an
  // item that has no command handler.
  void OnRecord() {}
  void OnUpdateNext(CCmdUI* ui) { ui->Enable(canNext); }
  void OnUpdateStop(CCmdUI* ui) { ui->Enable(canStop); }
  void OnUpdateRecord(CCmdUI* ui) {
    ui->SetCheck(recording);
    ui->SetText(recording ? "Stop &recording" : "&Record");
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CUpdateFrame, CFrameWnd)
  ON_COMMAND(ID_CHANNEL_NEXT, &CUpdateFrame::OnNext)
  ON_UPDATE_COMMAND_UI(ID_CHANNEL_NEXT, &CUpdateFrame::OnUpdateNext)
  ON_COMMAND(ID_CHANNEL_STOP, &CUpdateFrame::OnStop)
  ON_UPDATE_COMMAND_UI(ID_CHANNEL_STOP, &CUpdateFrame::OnUpdateStop)
  ON_COMMAND(ID_CHANNEL_RECORD, &CUpdateFrame::OnRecord)
  ON_UPDATE_COMMAND_UI(ID_CHANNEL_RECORD, &CUpdateFrame::OnUpdateRecord)
END_MESSAGE_MAP()

struct Updates : mfctest::MfcTest {
  void SetUp() override {
    MfcTest::SetUp();
    frame = new CUpdateFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    app.m_pMainWnd = frame;
    // Shown and focused so that key presses reach the frame and its accelerator table.
    frame->ShowWindow(SW_SHOW);
    frame->SetFocus();
  }
  // Sends the message a menu sends before it opens, which runs the update handlers, then reads the
  // result. The state is therefore fresh on each call and no menu has to be opened.
  UINT ItemState(UINT id) {
    SendMessage(frame->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(Popup()), 0);
    return GetMenuState(Popup(), id, MF_BYCOMMAND);
  }
  HMENU Popup() { return GetSubMenu(GetMenu(frame->m_hWnd), 0); }
  CWinApp app{"Updates"};
  CUpdateFrame* frame = nullptr;
};

TEST_F(Updates, AnAcceleratorFiresOnlyWhileItsCommandIsEnabled) {
  struct Case {
    UINT vk;
    UINT id;
    // Pointers to members let one loop drive both commands, each with its own flag and counter.
    bool CUpdateFrame::*enabled;
    int CUpdateFrame::*count;
  } cases[] = {
      {'N', ID_CHANNEL_NEXT, &CUpdateFrame::canNext, &CUpdateFrame::next},  // an item of the menu
      {'S', ID_CHANNEL_STOP, &CUpdateFrame::canStop, &CUpdateFrame::stop},  // in no menu
  };
  // The counter goes 1, 1, 1, 2: the key fires, then neither key nor menu command gets through
  // while disabled, then the key fires again. For 'S' there is no menu item to look at, so the
  // answer must come from the update handler.
  for (const Case& c : cases) {
    mfc::test::Key(c.vk, true);
    EXPECT_EQ(frame->*c.count, 1) << char(c.vk);
    frame->*c.enabled = false;
    mfc::test::Key(c.vk, true);
    EXPECT_EQ(frame->*c.count, 1) << char(c.vk) << " disabled";
    mfc::test::Command(frame, c.id);
    EXPECT_EQ(frame->*c.count, 1) << char(c.vk) << " as a menu command";
    frame->*c.enabled = true;
    mfc::test::Key(c.vk, true);
    EXPECT_EQ(frame->*c.count, 2) << char(c.vk) << " enabled again";
  }
}

TEST_F(Updates, MenuItemsShowTheUpdateHandlersState) {
  // With automatic enabling off, an item without an update handler keeps the state it was loaded
  // with.
  frame->m_bAutoMenuEnable = FALSE;
  EXPECT_FALSE(ItemState(ID_UNHANDLED) & MF_GRAYED) << "left alone without automatic enabling";
  EXPECT_FALSE(ItemState(ID_CHANNEL_NEXT) & MF_GRAYED);

  frame->m_bAutoMenuEnable = TRUE;
  frame->canNext = false;
  frame->recording = true;
  EXPECT_TRUE(ItemState(ID_CHANNEL_NEXT) & MF_GRAYED);
  EXPECT_TRUE(ItemState(ID_CHANNEL_RECORD) & MF_CHECKED);
  char text[64];
  GetMenuString(Popup(), ID_CHANNEL_RECORD, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Stop &recording");
  EXPECT_TRUE(ItemState(ID_UNHANDLED) & MF_GRAYED) << "no handler anywhere on the route";

  // Turned back on the same menu, to show that an update clears grey and check marks as well as
  // setting them.
  frame->canNext = true;
  frame->recording = false;
  EXPECT_FALSE(ItemState(ID_CHANNEL_NEXT) & MF_GRAYED);
  EXPECT_FALSE(ItemState(ID_CHANNEL_RECORD) & MF_CHECKED);
}

TEST_F(Updates, APopupMenuShowsTheUpdatedItemsAndADisabledOneCannotBeChosen) {
  CMenu menu;
  // A separate copy of the menu, not the one on the frame's bar. Its items get their state because
  // the frame is the owner passed to TrackPopupMenu.
  ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_TRUE(popup);
  for (bool can : {true, false}) {
    frame->canNext = can;
    // Queued first, since TrackPopupMenu blocks until a choice is made.
    mfc::test::ChooseMenu(ID_CHANNEL_NEXT);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, 10, 10, frame);
    // The chosen command is posted to the owner, so it has to be pumped before the counter is
    // read. The counter reaches 1 in the enabled round and stays there in the disabled one.
    mfc::test::Pump();
    EXPECT_EQ(frame->next, 1) << "enabled " << can;
  }
  auto shown = win32::test::Shown(win32::kModalMenu);
  ASSERT_EQ(shown.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    auto item = std::find_if(shown[i].items.begin(), shown[i].items.end(),
                             [](const win32::ModalItem& m) { return m.id == ID_CHANNEL_NEXT; });
    ASSERT_NE(item, shown[i].items.end());
    // Entry 0 was recorded with the command enabled, entry 1 with it disabled.
    EXPECT_EQ((item->flags & MF_GRAYED) != 0, i == 1);
  }
}

// A bar of controls updates them from the frame's route on idle.
class CBar : public CWnd {
 public:
  LRESULT OnIdleUpdate(WPARAM, LPARAM) {
    // TRUE also disables controls whose id has no command handler on the frame's route, which is
    // why the unhandled one goes grey.
    UpdateDialogControls(GetParentFrame(), TRUE);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBar, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CBar::OnIdleUpdate)
END_MESSAGE_MAP()

TEST_F(Updates, IdleUpdatesTheControlsOfABar) {
  CBar bar;
  ASSERT_TRUE(bar.Create(mfctest::TestClass(), "", WS_VISIBLE, CRect(0, 0, 200, 20), frame, 0xE800));
  auto control = [&](UINT id) {
    return CreateWindowEx(0, mfctest::TestClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, bar.m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  };
  HWND next = control(ID_CHANNEL_NEXT), unhandled = control(ID_UNHANDLED);
  frame->canNext = false;
  // Calling OnIdle with count 0 stands in for the message loop: that first round sends
  // WM_IDLEUPDATECMDUI to the main window and its descendants.
  app.OnIdle(0);
  EXPECT_FALSE(IsWindowEnabled(next));
  EXPECT_FALSE(IsWindowEnabled(unhandled));
  frame->canNext = true;
  app.OnIdle(0);
  EXPECT_TRUE(IsWindowEnabled(next));
  EXPECT_FALSE(IsWindowEnabled(unhandled));
}

// Notifications: the parent's entries by id and range, the control's reflected entry first.
struct NotifyHeader {
  // Same fields in the same order as NMHDR, because the handlers receive this object through an
  // NMHDR pointer and one casts it back.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
// Negative codes stored unsigned: -2 becomes 0xFFFFFFFE, far above the 16-bit codes that
// WM_COMMAND can carry. The failure messages cast back to int to show -2 again.
constexpr UINT kClick = static_cast<UINT>(-2), kDblClk = static_cast<UINT>(-3);

class CNotifyChild : public CWnd {
 public:
  // Each handler that sets a result uses a different number, so the value returned by SendMessage
  // also tells who answered.
  void OnReflectedDblClk(NMHDR*, LRESULT* r) {
    g_log.push_back("child");
    *r = 5;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNotifyChild, CWnd)
  ON_NOTIFY_REFLECT(kDblClk, &CNotifyChild::OnReflectedDblClk)
END_MESSAGE_MAP()

class CNotifyParent : public CWnd {
 public:
  void OnClickName(NMHDR* h, LRESULT* r) {
    g_log.push_back("name:" + std::to_string(reinterpret_cast<NotifyHeader*>(h)->idFrom));
    *r = 1;
  }
  void OnClickRange(UINT id, NMHDR*, LRESULT* r) {
    g_log.push_back("range:" + std::to_string(id));
    *r = 2;
  }
  // Leaves the result alone, so the sender gets 0.
  void OnDblClk(NMHDR*, LRESULT*) { g_log.push_back("parent"); }
  DECLARE_MESSAGE_MAP()
};
// Entries are tried in order and the first match wins. IDC_NAME, 1001, also lies in the range up
// to 1003, so its own entry has to stand before the range. The IDC_SCRAMBLED entry is there to be
// beaten by the child's reflected one.
BEGIN_MESSAGE_MAP(CNotifyParent, CWnd)
  ON_NOTIFY(kClick, IDC_NAME, &CNotifyParent::OnClickName)
  ON_NOTIFY_RANGE(kClick, IDC_NAME, IDC_LOCAL, &CNotifyParent::OnClickRange)
  ON_NOTIFY(kDblClk, IDC_SCRAMBLED, &CNotifyParent::OnDblClk)
  ON_NOTIFY(kDblClk, IDC_LOCAL, &CNotifyParent::OnDblClk)
END_MESSAGE_MAP()

TEST_F(Routing, NotificationsGoToTheControlFirstThenTheParentsEntries) {
  CNotifyParent parent;
  ASSERT_TRUE(parent.CreateEx(0, mfctest::TestClass(), "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
  CNotifyChild reflecting;
  CWnd plain;
  ASSERT_TRUE(reflecting.Create(mfctest::TestClass(), "", 0, CRect(0, 0, 5, 5), &parent, IDC_SCRAMBLED));
  ASSERT_TRUE(plain.Create(mfctest::TestClass(), "", 0, CRect(0, 0, 5, 5), &parent, IDC_LOCAL));
  // A bare window with no C++ object, so nothing can be reflected and the parent's map decides
  // alone.
  HWND name = CreateWindowEx(0, mfctest::TestClass(), "", WS_CHILD, 0, 0, 5, 5, parent.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_NAME)), nullptr, nullptr);
  struct Case {
    HWND from;
    int id;
    UINT code;
    const char* handler;
    LRESULT result;
  } cases[] = {
      {name, IDC_NAME, kClick, "name:1001", 1},  // the single entry comes before the range
      {plain.m_hWnd, IDC_LOCAL, kClick, "range:1003", 2},
      {reflecting.m_hWnd, IDC_SCRAMBLED, kDblClk, "child", 5},
      {plain.m_hWnd, IDC_LOCAL, kDblClk, "parent", 0},
      {name, IDC_NAME, kDblClk, "", 0},
  };
  for (const Case& c : cases) {
    g_log.clear();
    // The id travels both in the header and in wParam: the map matches on the id, while
    // OnClickName logs the header's copy.
    NotifyHeader h{c.from, static_cast<UINT_PTR>(c.id), c.code};
    LRESULT r = ::SendMessage(parent.m_hWnd, WM_NOTIFY, static_cast<WPARAM>(c.id), reinterpret_cast<LPARAM>(&h));
    std::vector<std::string> want;
    if (*c.handler) want.push_back(c.handler);
    EXPECT_EQ(g_log, want) << c.id << " " << static_cast<int>(c.code);
    EXPECT_EQ(r, c.result) << c.id << " " << static_cast<int>(c.code);
  }
}

// Scroll messages a parent has no handler for go back to the control that sent them.
class CSlider : public CWnd {
 public:
  void HScroll(UINT code, UINT pos) { g_log.push_back("slider " + std::to_string(code) + " " + std::to_string(pos)); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSlider, CWnd)
  ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

class CScrollParent : public CWnd {
 public:
  // The suffix records that the sending control arrived as a CWnd pointer and not as null.
  void OnHScroll(UINT code, UINT pos, CWnd* bar) {
    g_log.push_back("parent " + std::to_string(code) + " " + std::to_string(pos) + (bar ? " bar" : ""));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CScrollParent, CWnd)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

TEST_F(Routing, ScrollMessagesAreReflectedOnlyWhenTheParentHasNoHandler) {
  CScrollParent handling;
  CWnd plainParent;
  ASSERT_TRUE(handling.CreateEx(0, mfctest::TestClass(), "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  ASSERT_TRUE(plainParent.CreateEx(0, mfctest::TestClass(), "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  struct Case {
    CWnd* parent;
    const char* want;
  } cases[] = {{&handling, "parent 5 300 bar"}, {&plainParent, "slider 5 300"}};
  for (const Case& c : cases) {
    g_log.clear();
    // Made anew for each case because the parent differs; its window goes when the object leaves
    // scope at the end of the round.
    CSlider slider;
    ASSERT_TRUE(slider.Create(mfctest::TestClass(), "", 0, CRect(0, 0, 10, 10), c.parent, 7));
    // The low word carries the code 5 and the high word the position 300. The slider's handle in
    // lParam marks the message as coming from a control, which gives the plain parent somewhere to
    // send it back.
    c.parent->SendMessage(WM_HSCROLL, MAKEWPARAM(5 /* SB_THUMBTRACK */, 300), reinterpret_cast<LPARAM>(slider.m_hWnd));
    EXPECT_EQ(g_log, std::vector<std::string>{c.want});
  }
}

// ON_REGISTERED_MESSAGE keeps the address of this variable, not its value. It must therefore have
// static storage, and may be filled in after the map is built but before the message is sent.
UINT g_msgPing = 0;

class CMsgWnd : public CWnd {
 public:
  LRESULT OnApp(WPARAM w, LPARAM) { return static_cast<LRESULT>(w * 2); }
  LRESULT OnPing(WPARAM, LPARAM l) { return l + 100; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMsgWnd, CWnd)
  ON_MESSAGE(WM_APP + 1, &CMsgWnd::OnApp)
  ON_REGISTERED_MESSAGE(g_msgPing, &CMsgWnd::OnPing)
END_MESSAGE_MAP()

class CMsgWndDerived : public CMsgWnd {
 public:
  LRESULT OnAppDerived(WPARAM, LPARAM) { return -1; }
  DECLARE_MESSAGE_MAP()
};
// Replaces one entry; the registered message is not listed here and is found in the CMsgWnd map.
BEGIN_MESSAGE_MAP(CMsgWndDerived, CMsgWnd)
  ON_MESSAGE(WM_APP + 1, &CMsgWndDerived::OnAppDerived)
END_MESSAGE_MAP()

using Messages = mfctest::MfcTest;

TEST_F(Messages, EntriesAnswerTheirMessagesMostDerivedFirst) {
  g_msgPing = RegisterWindowMessage("SarnovitePing");
  // Registered messages lie from 0xC000 up, and a failed registration gives 0, so this check
  // covers both.
  ASSERT_GE(g_msgPing, 0xC000u);
  CMsgWnd base;
  CMsgWndDerived derived;
  ASSERT_TRUE(base.CreateEx(0, mfctest::TestClass(), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  ASSERT_TRUE(derived.CreateEx(0, mfctest::TestClass(), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  struct Case {
    CWnd* wnd;
    UINT msg;
    LRESULT want;
  } cases[] = {
      {&base, WM_APP + 1, 42}, {&derived, WM_APP + 1, -1}, {&base, g_msgPing, 121},
      {&derived, g_msgPing, 121}, {&base, WM_APP + 2, 0},
  };
  // Both parameters are 21: OnApp gives 21 * 2 = 42, OnPing 21 + 100 = 121, the derived handler
  // -1. WM_APP + 2 has no entry and falls to the default procedure, which returns 0.
  for (const Case& c : cases)
    EXPECT_EQ(c.wnd->SendMessage(c.msg, 21, 21), c.want) << std::hex << c.msg;
}

}  // namespace
