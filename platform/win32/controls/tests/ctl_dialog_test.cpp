/*
 * Builds dialogs from a resource script and from a template in memory, then checks the child
 * controls through the ordinary window messages. The script test reads class, text and style back
 * per control and then asks several controls to act as their kind should. The Enter and Tab test
 * queues input and runs it through a dialog message loop, with the commands gathered in a global
 * list because the dialog procedure is a plain function. The font test makes its controls on the
 * fixture's parent window instead of in a dialog.
 */
#include <gtest/gtest.h>

#include <strings.h>

#include "ctl_fixture.h"
#include "fixtures/controls_res.h"
#include "win32/resource.h"

namespace {

using ControlDialogTest = ctest::CtlTest;
using win32::test::Pump;

// TRUE for WM_INITDIALOG lets the dialog manager set the first focus itself; 0 for the rest leaves
// those messages to its default handling.
INT_PTR CALLBACK Proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(ControlDialogTest, TemplateMakesEveryControlKind) {
  // The same handle value goes to the load, to CreateDialogParam and to the unload at the end, so
  // the three must agree for the template to be found and released.
  HMODULE mod = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x6A000));
  std::string error;
  // A fatal check, since the dialog below cannot be made from a script that failed to load; the
  // loader's own error text is printed.
  ASSERT_TRUE(win32::LoadResourceScript(mod, SARN_FIXTURE_DIR "/controls.rc", &error)) << error;
  HWND dlg = CreateDialogParam(mod, MAKEINTRESOURCE(IDD_CONTROLS), parent_, Proc, 0);
  ASSERT_TRUE(dlg);
  struct Case {
    int id;
    const char* cls;
    const char* text;
    DWORD style;  // bits that must be set
  } cases[] = {
      {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON},
      {IDC_PUSH, WC_BUTTON, "&Scan", BS_PUSHBUTTON | WS_TABSTOP},
      {IDC_CHECK, WC_BUTTON, "Scrambled", BS_AUTOCHECKBOX},
      {IDC_RADIO_A, WC_BUTTON, "TV", BS_AUTORADIOBUTTON | WS_GROUP},
      {IDC_GROUP, WC_BUTTON, "Source", BS_GROUPBOX},
      {IDC_DRAWN, WC_BUTTON, "", BS_OWNERDRAW},
      {IDC_NAME, WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER},
      {IDC_PIN, WC_EDIT, "", ES_PASSWORD},
      {IDC_NUMBER, WC_EDIT, "", ES_NUMBER | ES_READONLY},
      {IDC_LABEL, WC_STATIC, "Frequency:", SS_NOTIFY},
      {IDC_PICTURE, WC_STATIC, "", SS_BITMAP | SS_CENTERIMAGE},
      {IDC_MODE, WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_SORT},
      {IDC_PRESETS, WC_COMBOBOX, "", CBS_DROPDOWN},  // not CBS_DROPDOWN | CBS_SIMPLE
      {IDC_CHANNELS, WC_LISTBOX, "", LBS_SORT | LBS_NOTIFY},
      {IDC_SERVICES, WC_LISTVIEW, "", LVS_REPORT | LVS_SINGLESEL},
      {IDC_VOLUME, TRACKBAR_CLASS, "", TBS_AUTOTICKS | TBS_BOTH},
      {IDC_PROGRESS, PROGRESS_CLASS, "", PBS_SMOOTH},
      {IDC_SCROLL, WC_SCROLLBAR, "", SBS_HORZ},
      {IDC_START, DATETIMEPICK_CLASS, nullptr, DTS_TIMEFORMAT},
      {IDC_SPIN, UPDOWN_CLASS, "", UDS_SETBUDDYINT},
  };
  for (const Case& c : cases) {
    HWND h = GetDlgItem(dlg, c.id);
    ASSERT_TRUE(h) << c.id;
    EXPECT_FALSE(win32::IsPlaceholderControl(h)) << c.id;
    // Window class names are compared without regard to case, as Windows itself treats them.
    EXPECT_EQ(strcasecmp(win32::ClassNameOf(h).c_str(), c.cls), 0) << c.id << " " << win32::ClassNameOf(h);
    // A null text skips this check, as the date picker's row does; an empty string still demands
    // an empty text.
    if (c.text) {
      EXPECT_EQ(win32::test::Text(h), c.text) << c.id;
    }
    DWORD style = static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
    // This proves that the wanted bits are set, not that others are clear. CBS_DROPDOWN is 2 and
    // CBS_DROPDOWNLIST is 3, so a drop-down list would pass here as a plain drop-down: 3 & 2 is 2.
    EXPECT_EQ(style & c.style, c.style) << c.id;
    EXPECT_TRUE(style & WS_CHILD) << c.id;
  }
  // Masking with 3 keeps the whole combo kind field, which tells 2 from 3 where the loop above
  // cannot.
  EXPECT_EQ(GetWindowLongPtr(GetDlgItem(dlg, IDC_PRESETS), GWL_STYLE) & 3, CBS_DROPDOWN);
  EXPECT_EQ(GetWindowLongPtr(GetDlgItem(dlg, IDC_MODE), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  // The DLGINIT items went into the sorted combo box.
  HWND mode = GetDlgItem(dlg, IDC_MODE);
  // Fatal, so that entry 0 is not read into the buffer unless the items are there.
  ASSERT_EQ(SendMessage(mode, CB_GETCOUNT, 0, 0), 2);
  char buf[16] = {};
  SendMessage(mode, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Analog");
  // The controls work as their kinds do.
  EXPECT_TRUE(SendMessage(GetDlgItem(dlg, IDC_RADIO_A), WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON);
  // The up-down control answers with the window it is tied to, which must be the number field
  // itself and not merely some edit.
  EXPECT_EQ(SendMessage(GetDlgItem(dlg, IDC_SPIN), UDM_GETBUDDY, 0, 0),
            reinterpret_cast<LRESULT>(GetDlgItem(dlg, IDC_NUMBER)));
  EXPECT_TRUE(GetDlgItem(GetDlgItem(dlg, IDC_PRESETS), IDC_COMBO_EDIT));
  EXPECT_EQ(SendMessage(GetDlgItem(dlg, IDC_VOLUME), TBM_GETRANGEMAX, 0, 0), 100);
  // DM_GETDEFID packs two values: the default button's id in the low word and DC_HASDEFID in the
  // high word to say that there is one.
  EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  CheckRadioButton(dlg, IDC_RADIO_A, IDC_RADIO_B, IDC_RADIO_B);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO_B), static_cast<UINT>(BST_CHECKED));
  // The window goes before the resources it was made from are unloaded.
  DestroyWindow(dlg);
  win32::UnloadResources(mod);
}

// Global and so shared by whatever runs in this process: a test that reads it must clear it before
// it makes its dialog.
std::vector<WPARAM> g_commands;
// Keeps the control id from the low word and drops the notification code. Edit controls send
// WM_COMMAND too, so the list holds their ids among the button's, and a test should count the id
// it wants instead of comparing the whole list.
INT_PTR CALLBACK Recording(HWND, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND) g_commands.push_back(LOWORD(wp));
  return msg == WM_INITDIALOG;
}

// Handles the queue through the dialog manager, as a modal loop does.
void PumpDialog(HWND dlg) {
  MSG m;
  // A null window takes messages for any window of this thread, child controls included, and the
  // loop ends once the queue is empty. What IsDialogMessage handles must not be dispatched again,
  // or a key would act twice.
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
}

TEST_F(ControlDialogTest, EnterStaysInAMultilineEditButTabLeavesIt) {
  win32::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.cx = 200;
  t.cy = 100;
  // The order of the items is also the tab order, so Tab goes from 10 to 11. ES_WANTRETURN is what
  // keeps Enter in the first edit; without it the dialog manager would give Enter to the default
  // button.
  t.items = {{"EDIT", "", 10, ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 100, 40, {}},
             {"EDIT", "", 11, WS_TABSTOP | WS_VISIBLE, 0, 5, 50, 100, 12, {}},
             {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 120, 80, 50, 14, {}}};
  g_commands.clear();
  HWND dlg = CreateDialogIndirectParam(nullptr, &t, parent_, Recording, 0);
  ASSERT_TRUE(dlg);
  HWND notes = GetDlgItem(dlg, 10);
  SetFocus(notes);
  win32::test::Type("a");
  win32::test::Key(VK_RETURN);
  win32::test::Type("b");
  PumpDialog(dlg);
  EXPECT_EQ(win32::test::Text(notes), "a\r\nb");
  // Enter became the line break seen above, so the OK button must not have been pressed by it.
  EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), IDOK), 0);
  win32::test::Key(VK_TAB);
  PumpDialog(dlg);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
  win32::test::Key(VK_RETURN);  // a single-line edit leaves Enter to the default button
  PumpDialog(dlg);
  // The count has gone from 0 to 1, so it was this second Enter that pressed the button.
  EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), IDOK), 1);
  DestroyWindow(dlg);
}

TEST_F(ControlDialogTest, EveryControlKeepsItsFont) {
  auto font = reinterpret_cast<HFONT>(0x5F00);
  for (const char* cls : {WC_BUTTON, WC_EDIT, WC_STATIC, WC_LISTBOX, WC_COMBOBOX, WC_SCROLLBAR, WC_LISTVIEW,
                          TRACKBAR_CLASS, PROGRESS_CLASS, DATETIMEPICK_CLASS, UPDOWN_CLASS}) {
    // The class is compared as a std::string because == on two char pointers would compare
    // addresses. The combo box needs CBS_DROPDOWN to have the edit part that is looked up below.
    HWND h = Make(cls, "", cls == std::string(WC_COMBOBOX) ? CBS_DROPDOWN : 0, {10, 10, 110, 40}, 1);
    ASSERT_TRUE(h) << cls;
    // A control that was given no font answers 0, which stands for the system font.
    EXPECT_EQ(SendMessage(h, WM_GETFONT, 0, 0), 0) << cls;
    SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessage(h, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font)) << cls;
    if (cls == std::string(WC_COMBOBOX)) {
      // The combo box must pass the font on to its edit child, or the typed text would be drawn in
      // another font than the list.
      EXPECT_EQ(SendMessage(GetDlgItem(h, IDC_COMBO_EDIT), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    }
    DestroyWindow(h);
  }
}

}  // namespace
