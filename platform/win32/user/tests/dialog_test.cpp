/*
 * Checks dialogs from template to result: controls are created and laid out in dialog units, keys
 * move the focus or press buttons, and modal loops disable their owner, go idle and end. The tests
 * share one template and one dialog procedure, which logs what it receives in g_seen. Modal
 * dialogs block their caller, so a test queues a script with OnNextDialog before it opens one. The
 * last test feeds resource text through the parser and loads a dialog, a menu and accelerators
 * from it.
 */
#include "win32/dialog.h"

#include <gtest/gtest.h>

#include "win32/accel.h"
#include "win32/menu.h"
#include "win32/metrics.h"
#include "win32/modal_ui.h"
#include "win32/resource.h"
#include "win32/ui_test.h"
#include "wnd_fixture.h"

namespace {

using DialogTest = wtest::WndTest;

constexpr int kEdit = 1001, kCheck = 1002, kDisabled = 1003;

// Sizes and positions are in dialog units. The order of the items is the tab order: the edit comes
// first, and the disabled button sits between the check box and OK so that Tab has something to
// skip.
win32::DialogTemplate Template() {
  win32::DialogTemplate t;
  t.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 200;
  t.cy = 100;
  t.caption = "Channel";
  t.items = {
      {"EDIT", "12", kEdit, WS_TABSTOP | WS_VISIBLE | WS_BORDER, 0, 10, 10, 80, 12, {}},
      {"BUTTON", "Scrambled", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 10, 30, 80, 10, {}},
      {"BUTTON", "Never", kDisabled, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE | WS_DISABLED, 0, 10, 45, 50, 14, {}},
      {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 90, 80, 50, 14, {}},
      {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 145, 80, 50, 14, {}},
  };
  return t;
}

// Outlives each test, so a test that reads it must clear it first.
std::vector<std::pair<UINT, WPARAM>> g_seen;

// Logs lParam for WM_INITDIALOG and WM_KICKIDLE, wParam for WM_COMMAND and 0 for WM_USER. OK and
// Cancel end the dialog with their own id as the result.
INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG:
      g_seen.push_back({msg, static_cast<WPARAM>(l)});
      return TRUE;
    case WM_KICKIDLE:
      g_seen.push_back({msg, static_cast<WPARAM>(l)});
      return FALSE;
    case WM_USER:
      g_seen.push_back({msg, 0});
      return TRUE;
    case WM_COMMAND:
      g_seen.push_back({msg, w});
      if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) EndDialog(dlg, LOWORD(w));
      return TRUE;
  }
  return FALSE;
}

TEST_F(DialogTest, TemplateBecomesControlsInDialogUnits) {
  g_seen.clear();
  auto t = Template();
  HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, Proc, 42);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(win32::ClassNameOf(dlg), "#32770");
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen[0], (std::pair<UINT, WPARAM>{WM_INITDIALOG, 42}));
  HWND edit = GetDlgItem(dlg, kEdit);
  EXPECT_EQ(GetFocus(), edit);  // WM_INITDIALOG answered TRUE: the first tab stop
  EXPECT_EQ(GetDlgCtrlID(edit), kEdit);
  EXPECT_EQ(win32::ClassNameOf(edit), "EDIT");
  EXPECT_TRUE(win32::IsPlaceholderControl(edit));
  // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
  // base height. With a base width of 6, the 80-unit edit is 80 * 6 / 4 = 120 pixels wide.
  SIZE base = win32::DialogBaseUnits("MS Shell Dlg", 8);
  EXPECT_GE(base.cx, 5);  // the 8-point font's letters
  EXPECT_LE(base.cx, 7);
  EXPECT_GE(base.cy, 12);
  EXPECT_LE(base.cy, 14);
  RECT r, c;
  GetWindowRect(edit, &r);
  GetClientRect(dlg, &c);
  EXPECT_EQ(r.right - r.left, 80 * base.cx / 4);
  // The template's size is that of the client area; caption and frame are added around it.
  EXPECT_EQ(c.right, 200 * base.cx / 4);
  EXPECT_EQ(c.bottom, 100 * base.cy / 8);
  RECT du{0, 0, 4, 8};
  // 4 by 8 units make exactly one base unit each way.
  MapDialogRect(dlg, &du);
  EXPECT_EQ(du.right, base.cx);
  EXPECT_EQ(du.bottom, base.cy);

  BOOL ok = FALSE;
  EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, FALSE), 12u);
  EXPECT_TRUE(ok);
  // The TRUE asks for signed text. Read back as signed, the same bits give -5 again.
  SetDlgItemInt(dlg, kEdit, static_cast<UINT>(-5), TRUE);
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dlg, kEdit, &ok, TRUE)), -5);
  // Trailing text that is no digit makes the whole conversion fail, which only ok reports.
  SetDlgItemText(dlg, kEdit, "12x");
  GetDlgItemInt(dlg, kEdit, &ok, FALSE);
  EXPECT_FALSE(ok);
  CheckDlgButton(dlg, kCheck, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), static_cast<UINT>(BST_CHECKED));
  ShowWindow(dlg, SW_SHOW);
  win32::test::Click(GetDlgItem(dlg, kCheck));  // an auto check box flips and tells the dialog
  win32::test::Pump();
  EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(g_seen.back(), (std::pair<UINT, WPARAM>{WM_COMMAND, MAKEWPARAM(kCheck, BN_CLICKED)}));
  DestroyWindow(dlg);
}

TEST_F(DialogTest, DialogKeysTabEnterAndEscape) {
  g_seen.clear();
  auto t = Template();
  HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, Proc, 0);
  ShowWindow(dlg, SW_SHOW);
  SetFocus(GetDlgItem(dlg, kEdit));
  // Offers each message to IsDialogMessage first and dispatches only what it does not take, as a
  // program's loop does for a modeless dialog.
  auto press = [&](UINT vk, bool shift = false) {
    win32::test::Key(vk, false, shift);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessage(dlg, &m)) DispatchMessage(&m);
  };
  press(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kCheck));
  press(VK_TAB);  // the disabled button is skipped
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDOK));
  press(VK_TAB, true);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kCheck));
  press(VK_ESCAPE);
  EXPECT_EQ(g_seen.back(), (std::pair<UINT, WPARAM>{WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)}));
  EXPECT_FALSE(IsWindowVisible(dlg));  // EndDialog hides it
  // The dialog is modeless, so EndDialog left the window in place and it can be shown again for
  // the next key.
  ShowWindow(dlg, SW_SHOW);
  // The focus is on the check box, so Enter has to find the default button by itself.
  SetFocus(GetDlgItem(dlg, kCheck));
  press(VK_RETURN);  // the default button
  EXPECT_EQ(g_seen.back(), (std::pair<UINT, WPARAM>{WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)}));
  INT_PTR result = 0;
  // The dialog was ended twice, by Escape and then by Enter; the later result is the one kept.
  EXPECT_TRUE(win32::DialogEnded(dlg, &result));
  EXPECT_EQ(result, IDOK);
  DestroyWindow(dlg);
}

TEST_F(DialogTest, ModalDialogRunsItsScriptAndDisablesTheOwner) {
  g_seen.clear();
  HWND owner = wtest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  auto t = Template();
  bool ownerDisabled = false;
  win32::test::OnNextDialog([&](HWND dlg) {
    // Must be read while the dialog is up, because the owner is enabled again by the time the call
    // returns.
    ownerDisabled = !IsWindowEnabled(owner);
    EXPECT_EQ(win32::test::Text(win32::test::FindChild(dlg, kEdit)), "12");
    win32::test::Click(GetDlgItem(dlg, IDCANCEL));
  });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, owner, Proc, 0), IDCANCEL);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  auto shown = win32::test::Shown(win32::kModalDialog);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Channel");
  EXPECT_EQ(shown[0].owner, owner);
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(999), owner, Proc, 0), -1);  // no such template
}

TEST_F(DialogTest, AProgramToldToQuitEndsItsDialogBeforeWhatWasPostedBehind) {
  g_seen.clear();
  HWND owner = wtest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  auto t = Template();
  win32::test::OnNextDialog([&](HWND) {
    // The order matters: the cancel comes first, so WM_USER is still waiting in the queue when the
    // dialog ends.
    win32::CancelModalWindows();
    PostMessage(owner, WM_USER, 0, 0);  // behind the quit: the owner closes after the dialog
  });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, owner, Proc, 0), IDCANCEL);  // as its close box
  MSG m;
  // Finding the message here shows that the modal loop left it alone; Proc and the owner would
  // otherwise have used it up.
  EXPECT_TRUE(PeekMessage(&m, owner, WM_USER, WM_USER, PM_REMOVE));  // not handed on inside the dialog
  // A dialog opened after the quit request runs as before.
  win32::test::OnNextDialog([&](HWND dlg) { win32::test::Click(GetDlgItem(dlg, IDOK)); });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, owner, Proc, 0), IDOK);
}

TEST_F(DialogTest, KickIdleReachesAModalDialogAtItsFirstIdle) {
  g_seen.clear();
  auto t = Template();
  HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, Proc, 0);
  PostMessage(dlg, WM_USER, 0, 0);  // the queue is not idle until this is handled
  win32::ModalLoopOptions opt;
  // Dialog keys are handled here, before the loop dispatches a message.
  opt.pretranslate = [dlg](MSG* m) { return IsDialogMessage(dlg, m) != FALSE; };
  int kicks = 0;
  // The loop stops once the log holds a WM_KICKIDLE. The whole log is counted afresh on each call,
  // hence the reset of kicks.
  win32::RunModalLoop(dlg, [&] {
    for (auto& s : g_seen) kicks += s.first == WM_KICKIDLE;
    bool stop = kicks > 0;
    kicks = 0;
    return stop;
  }, opt);
  // WM_INITDIALOG, WM_USER and a single WM_KICKIDLE; a second kick would make it four.
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[1].first, static_cast<UINT>(WM_USER));  // idle only after the posted message
  EXPECT_EQ(g_seen[2], (std::pair<UINT, WPARAM>{WM_KICKIDLE, 0}));  // idle count 0
  DestroyWindow(dlg);
}

}  // namespace

namespace {

TEST_F(DialogTest, ResourceScriptsGiveDialogsMenusAndAccelerators) {
  // The menu and the accelerators share the id 200, so a lookup has to go by type as well as by
  // id.
  const char* rc = R"(
#define IDD_CHANNEL 100
#define IDC_NAME 1001
#define IDR_MAIN 200
IDD_CHANNEL DIALOG 0, 0, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Channel"
FONT 10, "MS Shell Dlg"
BEGIN
    EDITTEXT IDC_NAME, 10, 10, 80, 12
    DEFPUSHBUTTON "OK", 1, 90, 80, 50, 14
END
IDR_MAIN MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "E&xit", 57665
    END
END
IDR_MAIN ACCELERATORS
BEGIN
    "R", 300, VIRTKEY, CONTROL
END
)";
  auto set = std::make_shared<win32::ResourceSet>();
  std::string error;
  ASSERT_TRUE(win32::ParseResourceText(rc, home_.File("test.rc"), set.get(), &error)) << error;
  // No library is loaded: the handle is a bare number under which the resources are registered and
  // looked up.
  HMODULE mod = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5A000));
  win32::SetModuleResources(mod, set);
  RECT editRect{};
  win32::test::OnNextDialog([&](HWND dlg) {
    // Measured inside the script, as the control is gone once DialogBoxParam returns.
    GetWindowRect(GetDlgItem(dlg, 1001), &editRect);
    SetDlgItemText(dlg, 1001, "ZDF");
    win32::test::Key(VK_RETURN);  // Enter: the default button
  });
  EXPECT_EQ(DialogBoxParam(mod, MAKEINTRESOURCE(100), nullptr, Proc, 0), IDOK);
  SIZE ten = win32::DialogBaseUnits("MS Shell Dlg", 10);
  EXPECT_EQ(editRect.right - editRect.left, 80 * ten.cx / 4) << "in the base units of the 10-point font";
  // Without a difference between the two fonts, the width check above would also pass with the
  // 8-point units.
  EXPECT_GT(ten.cx, win32::DialogBaseUnits("MS Shell Dlg", 8).cx);
  HMENU menu = LoadMenu(mod, MAKEINTRESOURCE(200));
  ASSERT_TRUE(menu);
  // The id is above 32767, so it would come back negative if it were kept as a signed 16-bit
  // number.
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), 57665u);
  DestroyMenu(menu);
  HACCEL acc = LoadAccelerators(mod, MAKEINTRESOURCE(200));
  ASSERT_TRUE(acc);
  ACCEL a{};
  ASSERT_EQ(CopyAcceleratorTable(acc, &a, 1), 1);
  EXPECT_EQ(a.cmd, 300);
  EXPECT_EQ(a.fVirt, FVIRTKEY | FCONTROL);
  DestroyAcceleratorTable(acc);
  win32::UnloadResources(mod);
}

}  // namespace
