// The standard controls paint themselves through the control layer's hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gdi/gdi.h"
#include "win32/window.h"

#include "win32/commctrl.h"
#include "win32/controls.h"
#include "sarn/pictures.h"
#include "win32/metrics.h"

namespace {

// Creates controls on a visible host window, sets their state with the usual messages, composes
// the result into a Frame and counts pixels in it. The checks rest on counts with some slack, not
// on exact pictures, because text may be smoothed; text width is compared with what
// GetTextExtentPoint32 measures in the expected font. Dropped combo lists are looked for in the
// desktop's picture, the other controls in the host's. After a change of state the window has to
// be composed again, since a Frame holds only what was there at the time. The last test draws
// image lists straight into a bitmap and needs no window.
class ControlPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, because Child can only create controls whose classes are registered.
    win32::RegisterControlClasses();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ControlPaintHost";
    // A window class takes a system colour as its index plus one, which keeps index 0 apart from a
    // null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClass(&wc);
    // A popup without caption or border at the screen's corner: client, window and screen
    // coordinates of the host are all the same, so the tests can use one set of numbers.
    host_ = CreateWindowEx(0, "ControlPaintHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
  }
  void TearDown() override {
    // The children go with the host, so tests needn't destroy theirs. The class can be
    // unregistered only once its window is gone.
    DestroyWindow(host_);
    UnregisterClass("ControlPaintHost", nullptr);
  }
  // Takes edges where CreateWindowEx wants a size: RECT{10, 10, 80, 33} becomes a control of 70 x
  // 23 at (10, 10).
  HWND Child(const char* cls, const char* text, DWORD style, RECT r) {
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, host_, nullptr, nullptr, nullptr);
  }
  // Pixels of one colour inside a rectangle of the host's picture.
  int Count(const gdi::Frame& f, RECT r, uint32_t colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += f.At(x, y) == colour;
    return n;
  }
  // Pixels darker than half grey: text, whatever its anti-aliasing.
  int Dark(const gdi::Frame& f, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        uint32_t p = f.At(x, y);
        n += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 128;
      }
    return n;
  }
  HWND host_ = nullptr;
};

// One picture holds a control of each kind, so every rectangle below has to stay within its own
// control. The check box is looked at before and after it is checked.
TEST_F(ControlPaint, ButtonsChecksListsAndProgressShowTheirState) {
  Child(WC_BUTTON, "OK", BS_DEFPUSHBUTTON, RECT{10, 10, 80, 33});
  HWND check = Child(WC_BUTTON, "Keep", BS_AUTOCHECKBOX, RECT{10, 40, 100, 54});
  HWND list = Child(WC_LISTBOX, "", 0, RECT{120, 10, 220, 80});
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Channel 1"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Channel 2"));
  SendMessage(list, LB_SETCURSEL, 1, 0);
  HWND bar = Child(PROGRESS_CLASS, "", 0, RECT{10, 100, 110, 114});
  SendMessage(bar, PBM_SETRANGE32, 0, 100);
  SendMessage(bar, PBM_SETPOS, 50, 0);
  Child(WC_EDIT, "522 MHz", WS_BORDER, RECT{120, 100, 220, 120});

  gdi::Frame f;
  gdi::ComposeWindow(host_, &f);
  const uint32_t black = 0x000000, white = 0xFFFFFF, highlight = 0x0A246A;
  EXPECT_GT(Dark(f, RECT{30, 14, 60, 30}), 10) << "the button's label";
  // The top line of the button is 70 pixels long; a few may be missing at the corners.
  EXPECT_GT(Count(f, RECT{10, 10, 80, 11}, black), 60) << "the default button's outline";
  EXPECT_EQ(Count(f, RECT{12, 42, 22, 52}, black), 0) << "unchecked box";
  SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
  // Makes sure the box is painted anew in the next picture.
  InvalidateRect(check, nullptr, TRUE);
  gdi::ComposeWindow(host_, &f);
  EXPECT_GT(Count(f, RECT{12, 42, 22, 52}, black), 8) << "the check mark";
  // Stays one pixel inside the list's edge and ends within the first row, so the selected row
  // below can't be counted.
  EXPECT_EQ(Count(f, RECT{121, 11, 219, 22}, highlight), 0) << "row 0 unselected";
  EXPECT_GT(Count(f, RECT{120, 10, 220, 80}, highlight), 300) << "the selected row";
  EXPECT_GT(Count(f, RECT{120, 10, 220, 80}, white), 300);
  // Position 50 of 100 fills the 100-pixel bar up to about x = 60. The two areas stop at 58 and
  // start at 62 to keep clear of the end of the fill. The left one has 46 x 10 = 460 pixels, so
  // 300 leaves room for gaps between blocks.
  EXPECT_GT(Count(f, RECT{12, 102, 58, 112}, highlight), 300) << "half the bar";
  EXPECT_EQ(Count(f, RECT{62, 102, 108, 112}, highlight), 0);
  EXPECT_GT(Dark(f, RECT{122, 102, 218, 118}), 20) << "the edit's text";
}

// A 50-pixel combo of each kind, with the WS_VSCROLL its list asks for, in each font:
// the selection's text is drawn whole inside the field left of the drop button and in
// the combo's own font (its ink as wide as the font measures it).
TEST_F(ControlPaint, ComboFieldShowsItsWholeTextInItsFont) {
  // A positive height is that of the whole character cell; the negative ones below give the height
  // of the characters without internal leading.
  HFONT small = CreateFont(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HFONT large = CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
  // The font a combo is expected to draw in when it was given none. WM_GETFONT still has to answer
  // null in that case.
  HFONT base = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
  const struct {
    DWORD style;
    const char* kind;
  } kinds[] = {{CBS_DROPDOWN, "drop-down"}, {CBS_DROPDOWNLIST, "drop-list"}, {CBS_SIMPLE, "simple"}};
  const struct {
    HFONT set;   // given with WM_SETFONT; null: none given
    HFONT drawn; // what the text should be measured in
    const char* name;
  } fonts[] = {{nullptr, base, "no font set"}, {small, small, "10-pixel font"}, {large, large, "15-pixel bold"}};
  const int width = 50, field = 21, button = GetSystemMetrics(SM_CXVSCROLL);
  const char* text = "100";
  for (const auto& k : kinds)
    for (const auto& font : fonts) {
      SCOPED_TRACE(std::string(k.kind) + ", " + font.name);
      // The 80 pixels of height include the list; the field itself takes the top 21.
      HWND combo = Child(WC_COMBOBOX, "", k.style | WS_VSCROLL, RECT{10, 10, 10 + width, 10 + 80});
      ASSERT_NE(combo, nullptr);
      if (font.set) SendMessage(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font.set), TRUE);
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(combo, WM_GETFONT, 0, 0)), font.set);
      SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      SendMessage(combo, CB_SETCURSEL, 0, 0);
      RECT client{};
      GetClientRect(combo, &client);
      EXPECT_EQ(client.right, width) << "the list's scroll bar takes nothing from the combo's own window";
      RECT dropped{};
      SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
      EXPECT_EQ(dropped.right - dropped.left, width) << "the list drops as wide as the combo";

      HDC dc = CreateCompatibleDC(nullptr);
      // Measured in a separate memory DC, so the expected width doesn't depend on how the combo
      // paints.
      HGDIOBJ old = SelectObject(dc, font.drawn);
      SIZE extent{};
      GetTextExtentPoint32(dc, text, 3, &extent);
      SelectObject(dc, old);
      DeleteDC(dc);

      gdi::Frame f;
      gdi::ComposeWindow(host_, &f);
      // The ink of the text: dark pixels inside the field's edge, left of where the button begins.
      int fieldRight = k.style == CBS_SIMPLE ? width - 2 : width - button - 1;
      // Starts out reversed, so that a field without ink leaves right below left and the assertion
      // after the loop catches it.
      int left = width, right = -1;
      for (int y = 12; y < 10 + field - 2; ++y)
        for (int x = 12; x < 10 + fieldRight; ++x) {
          uint32_t p = f.At(x, y);
          if ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) >= 3 * 128) continue;
          // Less 10, the combo's own left edge, to get columns relative to the combo.
          left = std::min(left, x - 10);
          right = std::max(right, x - 10);
        }
      ASSERT_GE(right, left) << "no text drawn";
      int ink = right - left + 1;
      // The measured width includes the small blank margins of the first and last glyph, which
      // leave no ink; hence the 3 pixels of slack.
      EXPECT_NEAR(ink, extent.cx, 3) << "ink from " << left << " to " << right << "; the font measures " << extent.cx;
      // The last column scanned is fieldRight - 1. Ink in it would mean that the text runs on and
      // is cut off there.
      EXPECT_LT(right, fieldRight - 1) << "the text ends inside the field";
      DestroyWindow(combo);
    }
  DeleteObject(small);
  DeleteObject(large);
  DeleteObject(base);
}

// The dropped list of each kind, in each font, on the desktop's picture: a row per
// item shown, in the combo's font, the selection highlighted, and a scroll bar beside
// the rows when more items than fit.
TEST_F(ControlPaint, DroppedListShowsItsItemsWithTheSelectionHighlighted) {
  HFONT large = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
  HFONT base = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
  const struct {
    DWORD style;
    const char* kind;
  } kinds[] = {{CBS_DROPDOWN, "drop-down"}, {CBS_DROPDOWNLIST, "drop-list"}};
  const struct {
    HFONT set, drawn;
    const char* name;
  } fonts[] = {{nullptr, base, "no font set"}, {large, large, "12-pixel bold"}};
  // Four rows fit, so 3 items need no scroll bar and 8 do.
  const struct {
    int items;
    bool bar;
  } lengths[] = {{3, false}, {8, true}};
  const COLORREF light = GetSysColor(COLOR_3DLIGHT);
  // Frames hold red in the high byte and a COLORREF holds it in the low one, so system colours
  // have to be turned round before they are compared.
  const uint32_t highlight = 0x0A246A,
                 track = uint32_t{GetRValue(light)} << 16 | uint32_t{GetGValue(light)} << 8 | GetBValue(light);
  const int row = 13, rows = 4, bar = GetSystemMetrics(SM_CXVSCROLL);
  for (const auto& k : kinds)
    for (const auto& font : fonts)
      for (const auto& length : lengths) {
        SCOPED_TRACE(std::string(k.kind) + ", " + font.name + ", " + std::to_string(length.items) + " items");
        // The height is made up of the 21-pixel field, four rows of 13 and 2 for the list's
        // border: 75 in all.
        HWND combo = Child(WC_COMBOBOX, "", k.style, RECT{10, 10, 130, 10 + 21 + rows * row + 2});
        if (font.set) SendMessage(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font.set), TRUE);
        for (int i = 0; i < length.items; ++i)
          SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(i == 0 ? "Channel" : "Valley One"));
        // Item 2 is among the first four, so it shows without scrolling, and row i below is also
        // item i.
        SendMessage(combo, CB_SETCURSEL, 2, 0);
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
        COMBOBOXINFO info{};
        // The size has to be filled in before the call; it tells the receiver which structure it
        // was handed.
        info.cbSize = sizeof info;
        SendMessage(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
        ASSERT_NE(info.hwndList, nullptr);
        RECT list;
        // Screen coordinates, which are also those of the desktop's picture.
        GetWindowRect(info.hwndList, &list);

        gdi::Frame f;
        gdi::ComposeDesktop(&f);
        const int shown = std::min(rows, length.items);
        // The list shrinks to its items: 3 x 13 + 2 = 41 pixels for three of them, 4 x 13 + 2 = 54
        // for eight.
        ASSERT_EQ(list.bottom - list.top, shown * row + 2);
        EXPECT_EQ(Count(f, RECT{list.left, list.top, list.right, list.top + 1}, 0x000000), list.right - list.left)
            << "the list's border";
        // Where the rows end: inside the right border, and left of the scroll bar if there is one.
        const LONG rowsRight = list.right - 1 - (length.bar ? bar : 0);
        for (int i = 0; i < shown; ++i) {
          SCOPED_TRACE(i);
          RECT r{list.left + 1, list.top + 1 + i * row, rowsRight, list.top + 1 + (i + 1) * row};
          const int area = (r.right - r.left) * row;
          if (i == 2) {
            // Only half is asked for, since the text covers part of the highlight.
            EXPECT_GT(Count(f, r, highlight), area / 2) << "the selection's row is highlighted";
            // Dark can't be used here because the highlight is dark itself. The limit of 480 lies
            // far above the highlight's 152, so only light text passes.
            int light = 0;  // the text's ink on the highlight, whatever its anti-aliasing
            for (int y = r.top; y < r.bottom; ++y)
              for (int x = r.left; x < r.right; ++x) {
                uint32_t p = f.At(x, y);
                light += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) > 3 * 160;
              }
            EXPECT_GT(light, 10) << "and its text drawn on it";
          } else {
            EXPECT_EQ(Count(f, r, highlight), 0);
            EXPECT_GT(Dark(f, r), 10) << "the item's text";
          }
        }
        // The first row's ink is as wide as the font measures "Channel".
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font.drawn);
        SIZE extent{};
        GetTextExtentPoint32(dc, "Channel", 7, &extent);
        SelectObject(dc, old);
        DeleteDC(dc);
        int left = f.width, right = -1;
        for (int y = list.top + 1; y < list.top + 1 + row; ++y)
          for (int x = list.left + 1; x < rowsRight; ++x) {
            uint32_t p = f.At(x, y);
            if ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) >= 3 * 128) continue;
            left = std::min(left, x);
            right = std::max(right, x);
          }
        ASSERT_GE(right, left) << "no text in the first row";
        EXPECT_NEAR(right - left + 1, extent.cx, 3) << "drawn in the combo's font";

        // Empty when there is no bar, because rowsRight is then the inner edge of the border.
        RECT strip{rowsRight, list.top + 1, list.right - 1, list.bottom - 1};
        if (length.bar) {
          EXPECT_GT(Count(f, strip, track), 10) << "the scroll bar's track";
          // The arrow button is taken as a square at the top of the bar, as high as the bar is
          // wide.
          EXPECT_GT(Dark(f, RECT{strip.left, strip.top, strip.right, strip.top + bar}), 3) << "its up arrow";
        }
        SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
        // The same frame is composed again; any highlight left where the rows were would mean that
        // the closed list is still drawn.
        gdi::ComposeDesktop(&f);
        EXPECT_EQ(Count(f, RECT{list.left + 1, list.top + 1, rowsRight, list.bottom - 1}, highlight), 0)
            << "the list is gone once it closes";
        DestroyWindow(combo);
      }
  DeleteObject(large);
  DeleteObject(base);
}

TEST_F(ControlPaint, ReportListShowsItsColoursIconsTextsAndSelection) {
  // At the host's corner and without a border, so item rectangles can be used in the frame as they
  // are. LVS_SHOWSELALWAYS keeps the selection visible although the list never gets the focus.
  HWND list = Child(WC_LISTVIEW, "", LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS, RECT{0, 0, 200, 120});
  // A mask of 0 means that the whole style value applies. Full-row selection carries the highlight
  // into column 1, where it is checked.
  SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
  const COLORREF back = RGB(10, 20, 40), text = RGB(250, 250, 0);
  SendMessage(list, LVM_SETBKCOLOR, 0, back);
  SendMessage(list, LVM_SETTEXTBKCOLOR, 0, back);
  SendMessage(list, LVM_SETTEXTCOLOR, 0, text);
  for (int col = 0; col < 2; ++col) {
    LVCOLUMN c{};
    c.mask = LVCF_WIDTH;
    // Column 0 is 30 pixels wide, enough for the icon alone; the text column runs from 30 to 180.
    c.cx = col ? 150 : 30;
    SendMessage(list, LVM_INSERTCOLUMN, col, reinterpret_cast<LPARAM>(&c));
  }
  // One 16 x 16 icon, solid red.
  HBITMAP strip = CreateBitmap(16, 16, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, strip);
  RECT square{0, 0, 16, 16};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &square, red);
  DeleteObject(red);
  SelectObject(dc, old);
  DeleteDC(dc);
  HIMAGELIST icons = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
  // The mask colour doesn't occur in the red square, so no pixel of the icon becomes transparent.
  ImageList_AddMasked(icons, strip, RGB(0, 128, 128));
  SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(icons));
  for (int i = 0; i < 2; ++i) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = i;
    item.iImage = 0;
    // Column 0 gets no text, so what shows there is the icon.
    item.pszText = const_cast<LPSTR>("");
    SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    LVITEM sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<LPSTR>("Channel");
    SendMessage(list, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&sub));
  }
  LVITEM select{};
  // The mask names the bits to change; without it the state given would be ignored.
  select.stateMask = LVIS_SELECTED;
  select.state = LVIS_SELECTED;
  SendMessage(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
  // LVM_GETITEMRECT reads from the left field which rectangle is wanted and then overwrites it
  // with the answer.
  RECT row0{LVIR_BOUNDS, 0, 0, 0}, row1{LVIR_BOUNDS, 0, 0, 0};
  SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row0));
  SendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1));

  gdi::Frame f;
  gdi::ComposeWindow(host_, &f);
  auto rgb = [](COLORREF c) { return uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c); };
  const uint32_t highlight = 0x0A246A;
  // An exact count: every pixel from two lines below the last row must have the list's own
  // background colour.
  EXPECT_EQ(Count(f, RECT{0, row1.bottom + 2, 200, 120}, rgb(back)), 200 * (120 - row1.bottom - 2)) << "below the rows";
  // A whole icon has 256 red pixels, so 100 still passes if a low row cuts part of it off.
  EXPECT_GT(Count(f, RECT{2, row0.top, 20, row0.bottom}, 0xFF0000), 100) << "the icon of column 0";
  int yellowish = 0;  // the small font's glyphs are smoothed: ink nearer the text colour than the back
  for (int y = row0.top; y < row0.bottom; ++y)
    for (int x = 30; x < 200; ++x) yellowish += (f.At(x, y) >> 16 & 0xFF) > 160 && (f.At(x, y) & 0xFF) < 100;
  EXPECT_GT(yellowish, 10) << "the text of column 1";
  EXPECT_EQ(Count(f, RECT{30, row0.top, 200, row0.bottom}, highlight), 0);
  // The area is 170 wide but the columns end at 180, leaving 150 to highlight, less the text. Half
  // of the area is a limit that allows for both.
  EXPECT_GT(Count(f, RECT{30, row1.top, 200, row1.bottom}, highlight), 170 * (row1.bottom - row1.top) / 2)
      << "the selected row, whole";
  ImageList_Destroy(icons);
  DeleteObject(strip);
}

// Adds one 150-pixel column and the given number of rows, and returns the same list so that it can
// be wrapped around Child.
HWND ReportList(HWND list, int items) {
  LVCOLUMN c{};
  c.mask = LVCF_WIDTH | LVCF_TEXT;
  c.cx = 150;
  c.pszText = const_cast<LPSTR>("Name");
  SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
  for (int i = 0; i < items; ++i) {
    std::string text = "Channel " + std::to_string(i);
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    // The string lives only until the end of this pass; SendMessage has returned by then.
    item.pszText = text.data();
    SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  }
  return list;
}

// The same row is drawn without a font and with one of 20 pixels, and its ink has to be as wide as
// the font in question measures it.
TEST_F(ControlPaint, ReportListDrawsInTheFontItIsGivenElseTheDialogsFont) {
  HFONT large = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
  struct Case {
    const char* name;
    HFONT given;  // with WM_SETFONT; null: none
  } cases[] = {{"no font given", nullptr}, {"a font given", large}};
  for (const Case& c : cases) {
    HWND list = ReportList(Child(WC_LISTVIEW, "", LVS_REPORT | LVS_NOCOLUMNHEADER, RECT{0, 0, 200, 120}), 1);
    if (c.given) SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(c.given), FALSE);
    // Created only when the list was given no font, and deleted below only then: the given font is
    // used by the list and belongs to the test.
    HFONT expected = c.given ? c.given : CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, expected);
    SIZE extent{};
    GetTextExtentPoint32(dc, "Channel 0", 9, &extent);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (!c.given) DeleteObject(expected);
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    gdi::Frame f;
    gdi::ComposeWindow(host_, &f);
    auto [first, last] = sarn::test::InkColumns(f, 0, row.top, 200, row.bottom);
    // A negative first column means that no ink was found.
    ASSERT_GE(first, 0) << c.name;
    EXPECT_NEAR(last - first + 1, extent.cx, 3) << c.name;
    DestroyWindow(list);
  }
  DeleteObject(large);
}

// The selected item 12 serves as a marker: absent from the top row at first, it has to be there
// after scrolling by twelve rows.
TEST_F(ControlPaint, AScrolledReportListShowsItsTopRowAndTheThumbWhereItIs) {
  HWND list = ReportList(Child(WC_LISTVIEW, "", LVS_REPORT | LVS_SHOWSELALWAYS, RECT{0, 0, 200, 120}), 20);
  LVITEM select{};
  select.stateMask = LVIS_SELECTED;
  select.state = LVIS_SELECTED;
  SendMessage(list, LVM_SETITEMSTATE, 12, reinterpret_cast<LPARAM>(&select));
  RECT client;
  GetClientRect(list, &client);
  // Twenty rows don't fit into 120 pixels, so the bar must take its width out of the client area.
  ASSERT_LT(client.right, 200) << "a vertical bar beside the rows";
  RECT firstRow{LVIR_BOUNDS, 0, 0, 0};
  // Taken before scrolling, when item 0 is on top. The rectangle is used afterwards as the place
  // of the top row, whichever item is there.
  SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&firstRow));
  firstRow.right = client.right;
  const uint32_t highlight = 0x0A246A;
  const COLORREF faceRef = GetSysColor(COLOR_BTNFACE);
  const uint32_t btnFace = uint32_t{GetRValue(faceRef)} << 16 | uint32_t{GetGValue(faceRef)} << 8 | GetBValue(faceRef);
  // The thumb's face in the upper and the lower half of the bar's track.
  const int arrow = GetSystemMetrics(SM_CYVSCROLL), mid = client.bottom / 2;
  const int barX = client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
  // Counts along a line one pixel wide down the middle of the bar, so the result is the length of
  // the thumb's face within that stretch.
  auto thumbIn = [&](const gdi::Frame& f, int from, int to) { return Count(f, RECT{barX, from, barX + 1, to}, btnFace); };
  gdi::Frame f;
  gdi::ComposeWindow(host_, &f);
  EXPECT_EQ(Count(f, firstRow, highlight), 0);
  // Both stretches keep 2 pixels clear of the arrow buttons, so their faces aren't taken for the
  // thumb.
  EXPECT_GT(thumbIn(f, arrow + 2, mid), 4) << "the thumb at the top";
  EXPECT_EQ(thumbIn(f, mid, client.bottom - arrow - 2), 0);

  // The distance is in pixels in report view, hence twelve times the height of a row.
  SendMessage(list, LVM_SCROLL, 0, 12 * (firstRow.bottom - firstRow.top));
  ASSERT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 12);
  gdi::ComposeWindow(host_, &f);
  EXPECT_GT(Count(f, firstRow, highlight), (firstRow.right - firstRow.left) * (firstRow.bottom - firstRow.top) / 3)
      << "item 12, selected, is the top row now";
  // The last item, wholly visible, means scrolled to the end. The thumb then has to lie entirely
  // in the lower half of the track.
  SendMessage(list, LVM_ENSUREVISIBLE, 19, FALSE);
  gdi::ComposeWindow(host_, &f);
  EXPECT_EQ(thumbIn(f, arrow + 2, mid), 0);
  EXPECT_GT(thumbIn(f, mid, client.bottom - arrow - 2), 4) << "the thumb at the end";
}

}  // namespace

#include "gdi/imagelist.h"

namespace {

// Image 0 is red and a hole, image 1 is two blue pixels. They are drawn side by side on grey, so
// grey left at x = 1 proves that the hole was not painted.
TEST(ImageListDraw, MaskColourShowsWhatIsBelow) {
  // A strip of two 2x1 images: red with a magenta hole, then blue.
  HBITMAP strip = CreateBitmap(4, 1, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, strip);
  const COLORREF magenta = RGB(255, 0, 255);
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  SetPixel(dc, 1, 0, magenta);
  SetPixel(dc, 2, 0, RGB(0, 0, 255));
  SetPixel(dc, 3, 0, RGB(0, 0, 255));
  // The strip has to be out of the DC before the image list can read it.
  SelectObject(dc, old);
  HIMAGELIST list = ImageList_Create(2, 1, ILC_COLOR32 | ILC_MASK, 2, 0);
  // The 4-pixel strip is cut into two images of the list's width, 2; the answer is the index of
  // the first one added.
  ASSERT_EQ(ImageList_AddMasked(list, strip, magenta), 0);
  HBITMAP target = CreateBitmap(4, 1, 1, 32, nullptr);
  old = SelectObject(dc, target);
  RECT all{0, 0, 4, 1};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  EXPECT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_TRUE(ImageList_Draw(list, 1, dc, 2, 0, ILD_NORMAL));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(128, 128, 128)) << "the masked pixel";
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 255));
  EXPECT_FALSE(ImageList_Draw(list, 2, dc, 0, 0, ILD_NORMAL)) << "no such image";
  // Draws the mask instead of the picture: black where the image has pixels, white where it lets
  // the background through.
  ImageList_Draw(list, 0, dc, 0, 0, ILD_MASK);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
  ImageList_Destroy(list);
  DeleteObject(target);
  DeleteObject(strip);
}

}  // namespace
