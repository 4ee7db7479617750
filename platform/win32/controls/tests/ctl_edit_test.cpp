/*
 * Drives edit controls with typed input and with EM_ messages, then compares the text, the
 * selection and the notices that reach the parent. Input cases click the control first to give it
 * the focus, pump, type and pump again before they look at results. Notices are read back by
 * control id from the fixture's log, so a test clears that log when earlier messages would disturb
 * the comparison. The multiline test counts in character offsets where a line break takes two
 * places.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ctl_fixture.h"

namespace {

using EditTest = ctest::CtlTest;
using win32::test::Pump;

// Packs the selection as start in the low word and end in the high word, so one comparison checks
// both: 1 to 3 gives 0x00030001. Offsets must fit 16 bits, which the short texts here do.
DWORD SelOf(HWND e) {
  DWORD a = 0, b = 0;
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  return MAKELONG(a, b);
}

TEST_F(EditTest, TypingObeysStyleAndLimit) {
  struct Case {
    DWORD style;
    int limit;
    const char* typed;
    const char* text;
    bool balloon;
    bool maxText;
  } cases[] = {
      {0, 0, "Ab1", "Ab1", false, false},
      {ES_NUMBER, 0, "1a2", "12", true, false},
      {ES_UPPERCASE, 0, "ab", "AB", false, false},
      {0, 3, "12345", "123", false, true},
      {ES_READONLY, 0, "xy", "", false, false},
  };
  // The id is raised before use, so the cases get 101, 102 and so on, and the commands of one case
  // cannot be counted for another.
  int id = 100;
  for (const Case& c : cases) {
    HWND e = Make(WC_EDIT, "", c.style | WS_BORDER, {10, 10, 200, 30}, ++id);
    // A limit of 0 in the table means that no limit is set and the control keeps its own.
    if (c.limit) SendMessage(e, EM_LIMITTEXT, c.limit, 0);
    // Drops what was recorded while the control was made, so that the counts below cover the
    // typing.
    ClearRecords();
    win32::test::Click(e);
    Pump();
    win32::test::Type(c.typed);
    Pump();
    EXPECT_EQ(win32::test::Text(e), c.text) << c.typed;
    EXPECT_EQ(!win32::EditBalloonText(e).empty(), c.balloon) << c.typed;
    auto codes = Commands(id);
    // With a limit of 3, "12345" has two characters refused, so the notice may come more than
    // once; the test asks just whether it came.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT) > 0, c.maxText) << c.typed;
    // One EN_CHANGE per accepted character: "1a2" in a number field leaves "12" and must give two.
    // Refused characters give none.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), static_cast<long>(std::string(c.text).size()))
        << c.typed;
    DestroyWindow(e);
  }
}

TEST_F(EditTest, NoticesComeInOrder) {
  HWND e = Make(WC_EDIT, "", WS_BORDER, {10, 10, 200, 30}, 5);
  // The button is there to take the focus away, which is what makes the edit send EN_KILLFOCUS.
  HWND other = Make(WC_BUTTON, "x", BS_PUSHBUTTON, {10, 40, 60, 60}, 6);
  ClearRecords();
  win32::test::Click(e);
  Pump();
  win32::test::Type("a");
  win32::test::Click(other);
  Pump();
  // EN_UPDATE comes before the changed text is drawn and EN_CHANGE after it, hence their order
  // between the two focus notices.
  EXPECT_EQ(Commands(5), (std::vector<int>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_KILLFOCUS}));
  ClearRecords();
  SetWindowText(e, "set");  // a single-line edit tells about WM_SETTEXT too
  EXPECT_EQ(Commands(5), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  // The limit is the user's: WM_SETTEXT may exceed it.
  SendMessage(e, EM_LIMITTEXT, 2, 0);
  SetWindowText(e, "longer");
  EXPECT_EQ(win32::test::Text(e), "longer");
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 2);
}

TEST_F(EditTest, SelectionAndReplace) {
  HWND e = Make(WC_EDIT, "hello", 0, {10, 10, 200, 30}, 5);
  // The ends are given backwards, and EM_GETSEL must still answer the smaller one first.
  SendMessage(e, EM_SETSEL, 3, 1);
  EXPECT_EQ(SelOf(e), static_cast<DWORD>(MAKELONG(1, 3)));
  // TRUE makes the replacement undoable, which EM_UNDO below relies on. "el" at 1 to 3 becomes
  // "EY", and the caret lands behind it at 1 + 2 = 3.
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("EY"));
  EXPECT_EQ(win32::test::Text(e), "hEYlo");
  EXPECT_EQ(SelOf(e), static_cast<DWORD>(MAKELONG(3, 3)));
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
  EXPECT_EQ(win32::test::Text(e), "hello");
  // 0 to -1 selects the whole text, here 0 to 5.
  SendMessage(e, EM_SETSEL, 0, -1);
  EXPECT_EQ(SelOf(e), static_cast<DWORD>(MAKELONG(0, 5)));
  SendMessage(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);  // deselects, the caret stays
  EXPECT_EQ(SelOf(e), static_cast<DWORD>(MAKELONG(5, 5)));
  win32::test::SetText(e, "new");
  Pump();
  EXPECT_EQ(win32::test::Text(e), "new");
}

TEST_F(EditTest, PasswordAndReadOnlyAreStyles) {
  HWND e = Make(WC_EDIT, "secret", ES_PASSWORD, {10, 10, 200, 30}, 5);
  // Masking touches the display alone: six characters show as six asterisks, while the window text
  // stays readable to the program.
  EXPECT_EQ(win32::EditDisplayText(e), "******");
  EXPECT_EQ(win32::test::Text(e), "secret");
  SendMessage(e, EM_SETPASSWORDCHAR, '#', 0);
  EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '#');
  EXPECT_EQ(win32::EditDisplayText(e), "######");
  // Character 0 turns masking off and must clear the style bit as well, since code may look at
  // either.
  SendMessage(e, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_FALSE(GetWindowLongPtr(e, GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(win32::EditDisplayText(e), "secret");
  EXPECT_TRUE(SendMessage(e, EM_SETREADONLY, TRUE, 0));
  EXPECT_TRUE(GetWindowLongPtr(e, GWL_STYLE) & ES_READONLY);
  // The control must have the focus, or the missing "x" would prove nothing about the read-only
  // style.
  win32::test::Click(e);
  Pump();
  win32::test::Type("x");
  Pump();
  EXPECT_EQ(win32::test::Text(e), "secret");
}

TEST_F(EditTest, MultilineLines) {
  HWND e = Make(WC_EDIT, "ab\r\ncde\r\n", ES_MULTILINE | ES_WANTRETURN, {10, 10, 200, 90}, 5);
  // The offsets are a 0, b 1, the break 2 and 3, c 4, d 5, e 6, the break 7 and 8. The final break
  // opens a third, empty line.
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 4);
  // EM_LINELENGTH takes a character offset, not a line number: 5 is the "d", whose line "cde" has
  // 3 characters without its break.
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 5, 0), 3);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 5, 0), 1);
  char buf[8] = {};
  // EM_GETLINE reads the buffer size from the buffer's first WORD and writes no terminating null,
  // so the size goes in first and the result is compared by its length.
  WORD room = sizeof buf;
  std::memcpy(buf, &room, sizeof room);
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 3);
  EXPECT_EQ(std::string(buf, 3), "cde");
  // The dialog manager passes the pending message along when it asks for the dialog code, so the
  // answer can differ by key: Enter is wanted, Tab is left for moving on.
  MSG enter{e, WM_KEYDOWN, VK_RETURN, 0, 0, {}}, tab{e, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(SendMessage(e, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTALLKEYS);
  EXPECT_FALSE(SendMessage(e, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTALLKEYS);
  // The caret stands before the first break, so the single '\r' typed there must go in as a full
  // "\r\n" pair.
  SendMessage(e, EM_SETSEL, 2, 2);
  SendMessage(e, WM_CHAR, '\r', 0);
  EXPECT_EQ(win32::test::Text(e), "ab\r\n\r\ncde\r\n");
}

}  // namespace
