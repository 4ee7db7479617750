/*
 * Tests the viewer's main frame through real windows, messages and a registry: its saved
 * placement, page entry, full screen, keys, menu, toolbar and the subtitle strip. Most tests
 * prepare files, registry values or globals first, then call MakeFrame, because the frame takes
 * its start state from them while it is created. They then send it messages and read the results
 * back from the view, the window or the registry. Some work reaches the frame by posted messages,
 * so those tests pump the queue before they check.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "gdi/gdi.h"
#include "mfc/ui_test.h"
#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "viewer/NorvueApp.h"
#include "viewer/NorvueFrame.h"
#include "viewer/ViewerIds.h"
#include "viewer/ViewerMessages.h"
#include "viewer_fixture.h"
#include "win32/accel.h"
#include "win32/ctl_test.h"
#include "win32/menu.h"
#include "win32/input.h"
#include "win32/metrics.h"
#include "win32/path.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace {

using norvue::test::PageBytes;

// Holds the window handle of the frame under test, so that a test that stops early still has its
// window destroyed before the base fixture cleans up.
class Frame : public norvue::test::ViewerTest {
 protected:
  norvue::CMainFrame* MakeFrame() {
    // Nothing here deletes the object: an MFC frame window deletes itself once its window is
    // destroyed.
    auto* frame = new norvue::CMainFrame;
    CCreateContext context;
    // Tells the frame which view to create inside itself; the tests reach it through View().
    context.m_pNewViewClass = RUNTIME_CLASS(CNorvueView);
    if (!frame->LoadFrame(IDR_NORVUE, WS_OVERLAPPEDWINDOW, nullptr, &context)) return nullptr;
    frame_ = frame->m_hWnd;
    return frame;
  }
  void TearDown() override {
    // Several tests close the window themselves to see what is saved, so the handle may already be
    // dead.
    if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
    ViewerTest::TearDown();
  }
  // Stores left, top, right, bottom and mode, in that order, as the frame would find them from an
  // earlier run. It has to come before MakeFrame. Negative edges are passed as the DWORD with the
  // same bits.
  static void SetPlacement(const DWORD values[5]) {
    HKEY k;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zolta\\Teletext", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                    nullptr);
    const char* names[5] = {"WndLeft", "WndTop", "WndRight", "WndBottom", "WndMode"};
    for (int i = 0; i < 5; ++i) RegSetValueExA(k, names[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&values[i]), 4);
    RegCloseKey(k);
  }
  HWND frame_ = nullptr;
};

// The first entry is the program itself. A switch such as /x is passed over to reach the number
// behind it, digits followed by a letter do not count, and 0 stands for no subtitle page.
TEST(NorvueCommandLine, TheFirstArgumentChoosesTheMode) {
  const struct {
    std::vector<std::string> args;
    int page;
  } cases[] = {
      {{"C:\\norvue.exe", "888"}, 888}, {{"C:\\norvue.exe"}, 0},         {{"C:\\norvue.exe", "abc"}, 0},
      {{"C:\\norvue.exe", "/x", "150"}, 150}, {{"C:\\norvue.exe", "12x"}, 0}, {{"C:\\norvue.exe", "0"}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CNorvueApp::SubtitlePageFromArguments(c.args), c.page) << (c.args.size() > 1 ? c.args[1] : "");
}

// The pairs mark the limits: a top of -19 passes and -20 fails, and a right edge of 1023 passes
// where 1024 fails on a desktop 1024 wide. Empty and reversed rectangles fail too, as do those
// that lie off the side or start too near the bottom.
TEST(NorvuePlacement, SavedRectanglesAreCheckedAgainstTheDesktop) {
  const RECT desktop{0, 0, 1024, 768};
  const struct {
    RECT r;
    bool usable;
  } cases[] = {
      {{100, 100, 508, 470}, true},   {{100, -19, 508, 351}, true},  {{100, -20, 508, 350}, false},
      {{0, 0, 0, 0}, false},          {{500, 100, 400, 470}, false}, {{100, 740, 508, 760}, false},
      {{1024, 100, 1300, 400}, false}, {{-500, 10, 0, 300}, false},   {{0, 0, 1024, 300}, false},
      {{0, 0, 1023, 300}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(norvue::PlacementUsable(c.r, desktop), c.usable) << c.r.left << "," << c.r.top;
}

// Stores a placement in the home args[0] with files limited to a few bytes; 0
// when the store reported the full disk.
SARN_CHILD(PlacementOnAFullDisk) {
  // Uses the parent's home folder, so that the write aims at the very file whose contents the
  // parent compares.
  win32::SetHomeFolder(args.at(0));
  // Done in a child process so that the limit does not reach the other tests. Each exit code names
  // the step that failed: 1 the limit itself, 2 a write that claimed success, 3 the wrong error.
  if (!sarn::test::LimitFileSize(16)) return 1;
  norvue::Placement p;
  p.left = 5;
  p.right = 500;
  // Cleared so that an error left by an earlier call cannot pass for the one expected.
  SetLastError(0);
  if (norvue::WritePlacement(p)) return 2;
  return GetLastError() == ERROR_DISK_FULL ? 0 : 3;
}

using PlacementStore = sarn::test::HomeTest;

TEST_F(PlacementStore, AFullDiskIsReportedAndTheStoredPlacementKept) {
  norvue::Placement p;
  p.left = 100;
  p.top = 50;
  p.right = 520;
  p.bottom = 440;
  // A good placement has to be stored first, or there would be nothing for the failed write to
  // spoil.
  ASSERT_TRUE(norvue::WritePlacement(p));
  const std::string hive = win32::RegistryHivePath(HKEY_LOCAL_MACHINE);
  // Reads the stored file directly, so that the comparison covers every byte and not only the
  // values ReadPlacement returns.
  auto text = [&] {
    std::ifstream in(hive, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string before = text();
  // An unreadable file would give an empty string both times and make the comparison below pass
  // for nothing.
  ASSERT_NE(before.find("WndLeft"), std::string::npos);
  EXPECT_EQ(sarn::test::RunChild("PlacementOnAFullDisk", {home_.Path()}), 0);
  EXPECT_EQ(text(), before);
  const norvue::Placement read = norvue::ReadPlacement();
  EXPECT_TRUE(read.present);
  EXPECT_EQ(read.left, 100u);
  EXPECT_EQ(read.bottom, 440u);
}

// The left and bottom edges stay put while the size grows to 408 by 390. A main window 300 wide
// and 200 high ending at 300 gets a top of 300 - 390 = -90 and a right edge of 50 + 408 = 458. One
// of 800 by 600 is large enough and is used as it is.
TEST(NorvuePlacement, TheStripIsAtLeastTheMinimumTrackingSize) {
  RECT r = norvue::SubtitleStripRect(RECT{50, 100, 350, 300});
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 300 - 390);
  EXPECT_EQ(r.right, 50 + 408);
  EXPECT_EQ(r.bottom, 300);
  r = norvue::SubtitleStripRect(RECT{0, 0, 800, 600});
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.top, 0);
}

TEST_F(Frame, AValidSavedRectangleIsUsedAndClosingSavesIt) {
  // A top of -19 is the highest position still accepted, so the saved rectangle is used unchanged.
  const DWORD saved[5] = {100, static_cast<DWORD>(-19), 520, 380, 0};
  SetPlacement(saved);
  norvue::CMainFrame* f = MakeFrame();
  ASSERT_TRUE(f);
  CRect r;
  f->GetWindowRect(&r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, -19);
  // The size given here comes back as edges: 30 + 420 = 450 on the right and 40 + 400 = 440 at the
  // bottom.
  f->MoveWindow(30, 40, 420, 400);
  // Closing the window is what stores the placement, so it is read back only afterwards.
  DestroyWindow(frame_);
  norvue::Placement p = norvue::ReadPlacement();
  EXPECT_EQ(p.left, 30u);
  EXPECT_EQ(p.top, 40u);
  EXPECT_EQ(p.right, 450u);
  EXPECT_EQ(p.bottom, 440u);
  EXPECT_EQ(p.mode, 0u);
}

TEST_F(Frame, ABadSavedRectangleCentresAndClosingMinimizedKeepsTheValues) {
  // One pixel higher than the last accepted top, so the frame ignores the rectangle and centres
  // itself.
  const DWORD saved[5] = {100, static_cast<DWORD>(-20), 520, 380, 0};
  SetPlacement(saved);
  norvue::CMainFrame* f = MakeFrame();
  ASSERT_TRUE(f);
  CRect r;
  f->GetWindowRect(&r);
  EXPECT_NE(r.top, -20);
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2);
  f->ShowWindow(SW_MINIMIZE);
  DestroyWindow(frame_);
  norvue::Placement p = norvue::ReadPlacement();
  // The rejected value is still there, which shows that closing while minimized wrote nothing over
  // it.
  EXPECT_EQ(p.top, static_cast<DWORD>(-20));
}

TEST_F(Frame, AWindowClosedInFullScreenStartsInIt) {
  const DWORD saved[5] = {100, 50, 520, 440, 1};
  SetPlacement(saved);
  norvue::CMainFrame* f = MakeFrame();
  ASSERT_TRUE(f);
  // Full screen is entered by a message posted during creation, so it only shows after the queue
  // has run.
  norvue::test::PumpPosted();
  EXPECT_TRUE(f->FullScreen());
  EXPECT_EQ(::GetMenu(frame_), nullptr);
  DestroyWindow(frame_);
  EXPECT_EQ(norvue::ReadPlacement().mode, 1u);
}

// Digits gather until there are three, and only then does the page change. The keys run in order
// on one frame, so each row depends on those above it.
TEST_F(Frame, TypedDigitsMakeAPageNumber) {
  norvue::CMainFrame* f = MakeFrame();
  ASSERT_TRUE(f);
  CNorvueView& v = *f->View();
  const struct {
    UINT key;
    int typed;
    int page;
  } keys[] = {
      {'1', 1, 100},          {'2', 12, 100},  {'3', 123, 123},  {'5', 5, 123},  // 1235 starts again
      {VK_NUMPAD0 + 4, 54, 123}, {'B', 542, 542}, {'J', 542, 542},  {'9', 9, 542},
  };
  v.ShowPage(100, 0);
  for (const auto& k : keys) {
    f->TypeDigitKey(k.key);
    EXPECT_EQ(v.m_nTypedPage, k.typed) << k.key;
    EXPECT_EQ(v.m_nPage, k.page) << k.key;
  }
  // The field shows the number as typed so far, not the page on display.
  EXPECT_EQ(mfc::test::Text(&f->m_wndToolBar, IDC_PAGE_COMBO), "9");
}

TEST_F(Frame, TheComboBoxesFollowTheViewAndChooseItsPages) {
  Page("150_00.dat", PageBytes());
  Page("150_03.dat", PageBytes());
  Page("200_01.dat", PageBytes());
  norvue::CMainFrame* f = MakeFrame();
  ASSERT_TRUE(f);
  CNorvueView& v = *f->View();
  // Tick scans the page folder; the lists hold the files only after it.
  v.Tick();
  EXPECT_EQ(f->m_pageCombo.GetCount(), 3);  // 150, 200 and the current 100
  // SetCurSel sends no notification, so the message a user's choice would cause is sent by hand.
  f->m_pageCombo.SetCurSel(f->m_pageCombo.FindStringExact(-1, "150"));
  f->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAGE_COMBO, CBN_SELENDOK), reinterpret_cast<LPARAM>(f->m_pageCombo.m_hWnd));
  EXPECT_EQ(v.m_nPage, 150);
  EXPECT_EQ(v.m_nSubpage, 0);
  EXPECT_EQ(f->m_subpageCombo.GetCount(), 2);
  v.Tick();  // the first rescan that finds the page chooses its first subpage
  f->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAGE_COMBO, CBN_SELENDOK), reinterpret_cast<LPARAM>(f->m_pageCombo.m_hWnd));
  // This is the position in the list, not the subpage: the files are 150_00 and 150_03, so entry 1
  // is subpage 3.
  f->m_subpageCombo.SetCurSel(1);
  f->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SUBPAGE_COMBO, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(f->m_subpageCombo.m_hWnd));
  EXPECT_EQ(v.m_nSubpage, 3);
  v.Tick();
  EXPECT_EQ(mfc::test::Text(&f->m_wndToolBar, IDC_SUBPAGE_COMBO), "3");

  // Text typed into both fields is taken together by EnterFromCombos, without a choice from either
  // list.
  f->m_pageCombo.SetWindowText("200");
  f->m_subpageCombo.SetWindowText("1");
  f->EnterFromCombos();
  EXPECT_EQ(v.m_nPage, 200);
  EXPECT_EQ(v.m_nSubpage, 1);
}

// The page list drops under its field and a click on a page there shows that page.
TEST_F(Frame, APageChosenInTheDroppedListIsShown) {
  Page("150_00.dat", PageBytes());
  Page("200_01.dat", PageBytes());
  norvue::CMainFrame* f = MakeFrame();
  ASSERT_TRUE(f);
  f->ShowWindow(SW_SHOW);
  CNorvueView& v = *f->View();
  v.Tick();
  ASSERT_EQ(f->m_pageCombo.GetCount(), 3);
  // Goes through the list's own handling of a choice, where the test above sends the notification
  // itself.
  win32::test::ChooseEntry(f->m_pageCombo.m_hWnd, f->m_pageCombo.FindStringExact(-1, "200"));
  mfc::test::Pump();
  EXPECT_FALSE(f->m_pageCombo.GetDroppedState());
  EXPECT_EQ(v.m_nPage, 200);
  EXPECT_EQ(mfc::test::Text(&f->m_wndToolBar, IDC_PAGE_COMBO), "200");
}

// The cases run in order on one view, so a page that is refused leaves the one before it: 950, 100
// and 99 all keep 150. Both 101 and 899 are taken.
TEST_F(Frame, ShowPageAndStopMessages) {
  norvue::CMainFrame* f = MakeFrame();
  ASSERT_TRUE(f);
  CNorvueView& v = *f->View();
  const struct {
    WPARAM page;
    int shown;
  } cases[] = {{150, 150}, {950, 150}, {100, 150}, {99, 150}, {101, 101}, {899, 899}};
  for (const auto& c : cases) {
    f->SendMessage(WM_VIEWER_SHOW_PAGE, c.page, 0);
    EXPECT_EQ(v.m_nPage, c.shown) << c.page;
    EXPECT_EQ(v.m_nSubpage, 0);
  }
  f->SendMessage(WM_VIEWER_STOP, 0, 0);
  EXPECT_TRUE(v.m_bStopped);
  EXPECT_TRUE(IsWindow(frame_));  // the viewer stays open with its page frozen
}

// Two ways lead to full screen and each toggles. The maximize command covers the whole screen and
// stays on top, while a double click on the caption uses the maximized size and does not. Leaving
// either must bring back the exact rectangle from before.
TEST_F(Frame, FullScreenTogglesTheMenuBarAndPlace) {
  norvue::CMainFrame* f = MakeFrame();
  ASSERT_TRUE(f);
  CRect before;
  f->GetWindowRect(&before);
  f->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(f->FullScreen());
  EXPECT_EQ(::GetMenu(frame_), nullptr);
  // The toolbar is hidden together with the menu, or it would take up part of the page area.
  EXPECT_FALSE(f->m_wndToolBar.GetStyle() & WS_VISIBLE);
  CRect full;
  f->GetWindowRect(&full);
  EXPECT_EQ(full, CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_TRUE(f->GetExStyle() & WS_EX_TOPMOST);
  // The same command sent again leaves full screen.
  f->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(f->FullScreen());
  EXPECT_NE(::GetMenu(frame_), nullptr);
  EXPECT_TRUE(f->m_wndToolBar.GetStyle() & WS_VISIBLE);
  CRect after;
  f->GetWindowRect(&after);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(f->GetExStyle() & WS_EX_TOPMOST);

  // From the caption: the maximized size, not topmost.
  f->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_TRUE(f->FullScreen());
  f->GetWindowRect(&full);
  EXPECT_EQ(full, CRect(0, 0, GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)));
  EXPECT_FALSE(f->GetExStyle() & WS_EX_TOPMOST);
  f->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_FALSE(f->FullScreen());
  f->GetWindowRect(&after);
  EXPECT_EQ(after, before);

  MINMAXINFO mmi{};
  f->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  // The same 408 by 390 that the subtitle strip keeps to.
  EXPECT_EQ(mmi.ptMinTrackSize.x, 408);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 390);
}

TEST_F(Frame, TheViewsDoubleClickAndTheFullScreenCommandToggleFullScreen) {
  norvue::CMainFrame* f = MakeFrame();
  ASSERT_TRUE(f);
  f->InitialUpdateFrame(nullptr, TRUE);  // as the document template does: the view becomes active
  f->View()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 60));
  // The view passes the request on by a posted message, so the frame has changed only after the
  // queue has run.
  norvue::test::PumpPosted();
  EXPECT_TRUE(f->FullScreen());
  f->SendMessage(WM_COMMAND, ID_FULL_SCREEN, 0);  // routed to the view
  norvue::test::PumpPosted();
  EXPECT_FALSE(f->FullScreen());
}

// The keys run opposite to what their names suggest: Page Up goes to the next page and Page Down
// to the previous one, as the menu texts also say.
TEST_F(Frame, PageUpRunsNextAndPageDownPrevious) {
  auto table = win32::FindAcceleratorTable(nullptr, MAKEINTRESOURCE(IDR_NORVUE));
  ASSERT_TRUE(table);
  auto command = [&](WORD key) {
    for (const auto& e : *table)
      if ((e.fVirt & 0x01) && e.key == key) return e.cmd;
    // Written as a WORD so that both returns of the lambda have one type; 0 stands for a key that
    // is not in the table.
    return WORD(0);
  };
  EXPECT_EQ(command(VK_PRIOR), ID_NEXT_PAGE);
  EXPECT_EQ(command(VK_NEXT), ID_PREVIOUS_PAGE);
  EXPECT_EQ(command(VK_HOME), ID_HOLD_PAGE);
  EXPECT_EQ(command(VK_END), ID_FLASH_PAGE);
}

// Entries without FVIRTKEY match characters, so capital and small letters need an entry each.
// Entries with it match keys and appear once.
TEST_F(Frame, EveryKeyOfTheAcceleratorTableRunsItsCommand) {
  auto table = win32::FindAcceleratorTable(nullptr, MAKEINTRESOURCE(IDR_NORVUE));
  ASSERT_TRUE(table);
  // Only the two flags compared here matter; other bits an entry may carry are masked off.
  auto command = [&](BYTE flags, WORD key) {
    for (const auto& e : *table)
      if ((e.fVirt & (FVIRTKEY | FCONTROL)) == flags && e.key == key) return e.cmd;
    return WORD(0);
  };
  const struct {
    BYTE flags;
    WORD key;
    WORD cmd;
  } keys[] = {
      {0, 'A', ID_NORVUE_EXIT},  {0, 'a', ID_NORVUE_EXIT},  {0, 'Q', ID_NORVUE_EXIT},
      {0, 'q', ID_NORVUE_EXIT},  {FVIRTKEY, VK_ESCAPE, ID_NORVUE_EXIT}, {FVIRTKEY | FCONTROL, 'E', ID_NORVUE_EXIT},
      {FVIRTKEY | FCONTROL, 'F', ID_NORVUE_FIND}, {FVIRTKEY | FCONTROL, 'G', ID_GOTO_PAGE},
      {FVIRTKEY | FCONTROL, 'O', ID_NORVUE_OPEN}, {FVIRTKEY | FCONTROL, 'P', ID_NORVUE_PRINT},
      {FVIRTKEY | FCONTROL, 'S', ID_NORVUE_SAVE}, {0, 'W', ID_FULL_SCREEN}, {0, 'w', ID_FULL_SCREEN},
      {0, 'Y', ID_FULL_SCREEN},  {0, 'y', ID_FULL_SCREEN},  {0, 'Z', ID_FULL_SCREEN}, {0, 'z', ID_FULL_SCREEN},
  };
  for (const auto& k : keys) EXPECT_EQ(command(k.flags, k.key), k.cmd) << k.key;
  // Catches an entry added to the table but not to the list above.
  EXPECT_EQ(table->size(), std::size(keys) + 4);  // and the four of Home, End, Page Up and Page Down
}

TEST_F(Frame, TheMenuHoldsItsItemsAndTheirTexts) {
  // Loaded straight from the resource, with no frame to update it, so the grayed states are those
  // the menu starts with.
  HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_NORVUE));
  ASSERT_TRUE(menu);
  auto text = [](HMENU m, UINT item, UINT flags) {
    char buf[64] = {};
    GetMenuString(m, item, buf, sizeof buf, flags);
    return std::string(buf);
  };
  const char* popups[] = {"&File", "&Edit", "&View", "&Window", "&Help"};
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(text(menu, i, MF_BYPOSITION), popups[i]);
  const struct {
    UINT id;
    const char* text;
    bool grayed;
  } items[] = {
      {ID_NORVUE_OPEN, "&Open...\tCtrl+O", false},
      {ID_SAVE_SUBPAGE, "Current SubPage", false},
      {ID_SAVE_PAGE, "Current Page", false},
      {ID_SAVE_MAGAZINE, "Magazine", false},
      {ID_SAVE_PICTURE, "Save &As ...", false},
      {ID_NORVUE_PRINT, "&Print...\tCtrl+P", false},
      {ID_NORVUE_PRINT_PREVIEW, "Print Pre&view", false},
      {ID_NORVUE_PRINT_SETUP, "P&rint Setup...", false},
      {ID_NORVUE_MRU_FILE1, "Recent File", true},
      {ID_NORVUE_EXIT, "E&xit", false},
      {ID_NORVUE_FIND, "&Find ...\tCtrl+F", false},
      {ID_HOLD_PAGE, "&Hold\tHome", false},
      {ID_FLASH_PAGE, "&Flash\tEnd", true},
      {ID_GOTO_PAGE, "&GoTo ...\tCtrl+G", false},
      {ID_PREVIOUS_PAGE, "&Previous\tPage Up", false},
      {ID_NEXT_PAGE, "&Next\tPage Down", false},
      {ID_FULL_SCREEN, "&Full Screen", false},
      {ID_NORVUE_ABOUT, "&About TeleText Viewer...", false},
  };
  for (const auto& it : items) {
    SCOPED_TRACE(it.text);
    // The text includes the tab and the key name shown at the right of the item.
    EXPECT_EQ(text(menu, it.id, MF_BYCOMMAND), it.text);
    const UINT state = GetMenuState(menu, it.id, MF_BYCOMMAND);
    // A missing item gives -1, whose bits are all set, and would otherwise pass for a grayed one.
    ASSERT_NE(state, UINT(-1));
    EXPECT_EQ((state & MF_GRAYED) != 0, it.grayed);
  }
  HMENU file = GetSubMenu(menu, 0);
  // Save opens a submenu and is therefore looked up by its position and not by a command number.
  EXPECT_EQ(text(file, 1, MF_BYPOSITION), "&Save");
  DestroyMenu(menu);
}

// A global because a window procedure has no way to the fixture.
LPARAM g_closedFrom = 0;

// Window procedure of the main window in the strip test. It notes which window reported itself
// closed and leaves the rest to the system.
LRESULT CALLBACK MainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_VIEWER_NOTIFY && w == VIEWER_NOTIFY_CLOSED) g_closedFrom = l;
  return DefWindowProc(h, m, w, l);
}

// The strip is as large as the main window, and a window region cuts it down to the part that
// shows. At 640 by 480 the box runs from 4 to 637 across and from 360, three quarters down, to
// 477.
TEST_F(Frame, TheSubtitleStripSitsOverTheLowerQuarterOfTheMainWindow) {
  WNDCLASS wc{};
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "SarnoviteClass";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "SarnoviteClass", "Sarnovite", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 200, 640, 480,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(main);
  // Set before MakeFrame, as this is what turns the new frame into a subtitle strip.
  norvue::g_nSubtitlePage = 888;
  norvue::CMainFrame* f = MakeFrame();
  ASSERT_TRUE(f);
  CRect r;
  f->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(100, 200, 740, 680));
  EXPECT_FALSE(f->GetStyle() & WS_CAPTION);
  // GetWindowRgn copies into a region that already exists, so an empty one is made first. It
  // returns ERROR for a window without a region.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(f->GetWindowRgn(rgn), ERROR);
  RECT box;
  GetRgnBox(rgn, &box);
  EXPECT_EQ(box.left, 4);
  EXPECT_EQ(box.top, 480 * 3 / 4);
  EXPECT_EQ(box.right, 640 - 3);
  EXPECT_EQ(box.bottom, 480 - 3);
  DeleteObject(rgn);
  g_closedFrom = 0;
  HWND strip = frame_;
  DestroyWindow(frame_);
  // The notice is posted, not sent, so the main window receives it only when the queue runs.
  norvue::test::PumpPosted();
  EXPECT_EQ(g_closedFrom, reinterpret_cast<LPARAM>(strip));  // posted while the strip closed
  // The window goes first, since a class cannot be unregistered while one of its windows exists.
  DestroyWindow(main);
  UnregisterClass("SarnoviteClass", nullptr);
}

TEST_F(Frame, TheStripsRegionFollowsFullScreenAndTheRendererSetting) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "SarnoviteClass";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "SarnoviteClass", "Sarnovite", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 200, 640, 480,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(main);
  norvue::g_nSubtitlePage = 888;
  // In full screen the region moves down by 16 parts in 390 of the screen height: 31 pixels on a
  // screen 768 high.
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN), down = h * 16 / 390;
  const struct {
    DWORD vmr9;
    RECT strip, full;
  } cases[] = {
      {0, {4, 360, 637, 477}, {0, down, w, h + down}},
      {1, {4, 360, 5, 361}, {0, down, 1, down + 1}},  // one visible pixel
  };
  // Gives the bounding box of the strip's region, or an empty rectangle when it has none.
  auto region = [this] {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    if (GetWindowRgn(frame_, rgn) != ERROR) GetRgnBox(rgn, &box);
    DeleteObject(rgn);
    return CRect(box);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vmr9);
    HKEY k;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zolta\\Sarnovite", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                    nullptr);
    // Written before MakeFrame so that the new strip finds the setting. With 1 the region shrinks
    // to a single pixel in both sizes.
    RegSetValueExA(k, "VMR9RendType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.vmr9), 4);
    RegCloseKey(k);
    norvue::CMainFrame* f = MakeFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(region(), CRect(c.strip));
    f->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(region(), CRect(c.full));
    // Back from full screen the region has to return to the strip's own, not keep the larger one.
    f->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(region(), CRect(c.strip));
    DestroyWindow(frame_);
    // Cleared because the next pass makes a new frame and TearDown must not act on the old handle.
    frame_ = nullptr;
  }
  DestroyWindow(main);
  UnregisterClass("SarnoviteClass", nullptr);
}

TEST_F(Frame, TheToolbarLabelsHoldTheirTextInEveryLanguage) {
  // Its destructor puts English back even when a failed ASSERT leaves the test early.
  struct Restore {
    ~Restore() { win32::SetUILanguage(0x0409); }
  } restore;
  const struct {
    LANGID language;
    bool asDrawn;  // the label keeps its rectangle of 40 and 70 pixels
  } cases[] = {{0x0409, true}, {0x0407, false}, {0x0415, false}, {0x0419, false}, {0x041F, false}, {0x0816, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Set before the frame is made, since the labels get their texts and widths during creation.
    win32::SetUILanguage(c.language);
    norvue::CMainFrame* f = MakeFrame();
    ASSERT_TRUE(f);
    // Turns a control's screen rectangle into toolbar coordinates, so that the positions do not
    // depend on where the frame stands.
    auto place = [&](CWnd& w) {
      CRect r;
      w.GetWindowRect(&r);
      f->m_wndToolBar.ScreenToClient(&r);
      return r;
    };
    struct Pair {
      CStatic* label;
      CComboBox* combo;
      int width;
    } pairs[] = {{&f->m_pageLabel, &f->m_pageCombo, 40}, {&f->m_subpageLabel, &f->m_subpageCombo, 70}};
    // The leftmost place the next label may start; it moves past each combo box with a gap of 10
    // pixels.
    int left = 0;
    for (const Pair& p : pairs) {
      CRect label = place(*p.label), combo = place(*p.combo);
      char buf[64] = {};
      p.label->GetWindowText(buf, sizeof buf);
      std::string text = buf;
      ASSERT_FALSE(text.empty());
      HDC dc = ::GetDC(p.label->m_hWnd);
      // The text is measured in the label's own font, as the default font of the device context
      // would give other widths.
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(p.label->SendMessage(WM_GETFONT)));
      SIZE extent{};
      GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      SelectObject(dc, old);
      ::ReleaseDC(p.label->m_hWnd, dc);
      EXPECT_GE(label.Width(), extent.cx) << text << " shows whole";
      EXPECT_GE(label.left, left) << text << " clear of what stands before it";
      EXPECT_EQ(combo.left, label.right) << "its combo box follows it";
      EXPECT_EQ(combo.Width(), 50);
      // English must fit the designed widths of 40 and 70 exactly. In the other languages a label
      // may grow, but then only to the width of its text.
      if (c.asDrawn) {
        EXPECT_EQ(label.Width(), p.width) << text;
      }
      if (label.Width() > p.width) {
        EXPECT_EQ(label.Width(), extent.cx) << text << " no wider than it needs";
      }
      left = combo.right + 10;
    }
    DestroyWindow(frame_);
    frame_ = nullptr;
  }
}

}  // namespace
