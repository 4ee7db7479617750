/*
 * Checks the resource script reader from text to lookup. The first tests parse a sample script and
 * compare dialogs, menus, accelerators, strings and images with the values the Windows headers
 * define; small scripts written in the tests then cover toolbars and the exact place and wording
 * of errors. The last fixture registers the sample under a module handle and goes through
 * LoadString and the Find functions, where a null handle means the default module. That default
 * has to be set before such a call.
 */
#include "win32/resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fonts/face.h"
#include "sarn/temp_home.h"

namespace {

const std::string kSample = std::string(SARN_FIXTURE_DIR) + "/sample.rc";

// Parses the sample anew for each test. The pointers and references that the lookups return lead
// into set_ and are good as long as the fixture lives.
class ResourceScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(win32::ParseResourceScript(kSample, &set_, &error)) << error;
  }
  // EXPECT is used because ASSERT returns without a value and so does not compile in a function
  // that returns one. A missing dialog is reported and replaced by an empty one, static so that
  // the reference stays valid; the test then fails on its values instead of crashing.
  const win32::DialogResource& Dialog(WORD id) {
    const win32::DialogResource* d = set_.FindDialog(win32::ResourceId::FromName(MAKEINTRESOURCE(id)));
    EXPECT_NE(d, nullptr) << id;
    static const win32::DialogResource none;
    return d ? *d : none;
  }
  win32::ResourceSet set_;
};

TEST_F(ResourceScriptTest, DialogHeaders) {
  const win32::DialogResource& d = Dialog(101);
  EXPECT_TRUE(d.extended);
  EXPECT_EQ(d.x, 10);
  EXPECT_EQ(d.y, 20);
  EXPECT_EQ(d.cx, 240);
  EXPECT_EQ(d.cy, 160);
  EXPECT_EQ(d.style, 0x80C800C0u);  // DS_SETFONT|DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
  EXPECT_EQ(d.exStyle, 0x80u);
  EXPECT_EQ(d.caption, "Settings \"quoted\"");
  ASSERT_TRUE(d.hasFont);
  EXPECT_EQ(d.font.pointSize, 8);
  EXPECT_EQ(d.font.face, "MS Shell Dlg");
  EXPECT_EQ(d.font.weight, 400);
  EXPECT_FALSE(d.font.italic);
  EXPECT_EQ(d.font.charset, 1);
  EXPECT_EQ(d.menu.id, 128);

  const win32::DialogResource& about = Dialog(102);
  EXPECT_FALSE(about.extended);
  // The default alone is 0x80880000. WS_CAPTION is 0xC00000 and contains the WS_BORDER bit
  // 0x800000, so adding it changes the 88 to C8.
  EXPECT_EQ(about.style, 0x80C80000u);  // default WS_POPUP|WS_BORDER|WS_SYSMENU, plus WS_CAPTION
  EXPECT_FALSE(about.hasFont);
  EXPECT_TRUE(about.menu.IsNull());
  ASSERT_EQ(about.items.size(), 1u);
  // The leading 0x50000000 is WS_CHILD|WS_VISIBLE, which a control gets without asking; WS_GROUP
  // is 0x20000 and SS_CENTER is 1.
  EXPECT_EQ(about.items[0].style, 0x50020001u);  // CTEXT: SS_CENTER|WS_GROUP
}

// Each statement brings its own class and style bits, and the style in the script adds to them or
// takes some away. Most rows therefore start with 0x5, WS_CHILD|WS_VISIBLE, while "Push" has
// 0x40000000: still a child, but neither visible nor a tab stop.
TEST_F(ResourceScriptTest, ControlsWithTheirDefaultStyles) {
  struct Row {
    const char* cls;
    int id;
    const char* text;
    // The number of the image when the control names one by id; -1 when the control has a text
    // instead.
    int textId;
    DWORD style;
    DWORD exStyle;
    int x, y, cx, cy;
  };
  const Row rows[] = {
      {"Static", -1, "&Name:", -1, 0x50020000, 0, 7, 9, 40, 8},
      {"Edit", 1001, "", -1, 0x50812080, 0, 50, 7, 120, 14},
      {"ComboBox", 1002, "", -1, 0x50210003, 0, 50, 25, 120, 60},
      {"ListBox", 1003, "", -1, 0x50000003, 0, 7, 45, 80, 50},
      {"msctls_trackbar32", 1004, "", -1, 0x50010001, 0x20000, 100, 45, 100, 15},
      {"Button", 1005, "Enable", -1, 0x50010003, 0, 100, 65, 50, 10},
      {"Button", 1006, "A", -1, 0x50030009, 0, 100, 80, 30, 10},
      {"Button", 1007, "B", -1, 0x50010004, 0, 140, 80, 30, 10},
      {"Static", 1008, "", 130, 0x5000000E, 0, 7, 100, 20, 20},
      {"Static", -1, "", 128, 0x50000003, 0, 30, 100, 0, 0},
      {"ScrollBar", 1009, "", -1, 0x50000000, 0, 60, 100, 80, 10},
      {"Button", 1010, "Tri", -1, 0x50010006, 0, 150, 100, 40, 10},
      {"Button", -1, "Tri2", -1, 0x50010005, 0, 150, 112, 40, 10},
      {"Button", -1, "Check", -1, 0x50010002, 0, 150, 124, 40, 10},
      {"ComboBox", 1011, "", -1, 0x50010002, 0, 50, 130, 60, 40},  // CBS_DROPDOWN
      {"Static", -1, "c", -1, 0x50020001, 0, 0, 0, 1, 1},
      {"Static", -1, "r", -1, 0x50020002, 0, 0, 0, 1, 1},
      {"Button", -1, "Group", -1, 0x50000007, 0, 5, 140, 100, 18},
      {"Button", -1, "Push", -1, 0x40000000, 0, 0, 0, 1, 1},
      {"Button", 1, "OK", -1, 0x50010001, 0, 130, 140, 50, 14},
      {"Button", 2, "Cancel", -1, 0x50010000, 0, 185, 140, 50, 14},
  };
  const win32::DialogResource& d = Dialog(101);
  // Fatal, because the loop below indexes d.items with the positions of rows.
  ASSERT_EQ(d.items.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const win32::DialogItem& it = d.items[i];
    SCOPED_TRACE("item " + std::to_string(i) + " " + r.text);
    EXPECT_EQ(it.className, r.cls);
    EXPECT_EQ(it.id, r.id);
    EXPECT_EQ(it.text, r.text);
    EXPECT_EQ(it.textId, r.textId);
    EXPECT_EQ(it.style, r.style) << std::hex << it.style;
    EXPECT_EQ(it.exStyle, r.exStyle);
    // Compared as one vector, so a failure prints the whole rectangle.
    EXPECT_EQ((std::vector<int>{it.x, it.y, it.cx, it.cy}), (std::vector<int>{r.x, r.y, r.cx, r.cy}));
  }
  // The strings come from the DLGINIT block and are attached to the control with the same id; a
  // control it does not name keeps an empty list.
  EXPECT_EQ(d.FindItem(1002)->initStrings, (std::vector<std::string>{"One", "Two!"}));
  EXPECT_EQ(d.FindItem(1011)->initStrings, (std::vector<std::string>{"1"}));
  EXPECT_TRUE(d.FindItem(1001)->initStrings.empty());
}

// The sizes are asserted before the items are indexed, level by level. Flags add up as in the
// Windows headers: 0x42 is MF_DISABLED 2 with MF_MENUBREAK 0x40.
TEST_F(ResourceScriptTest, MenuTrees) {
  const win32::MenuResource* m = set_.FindMenu(win32::ResourceId::FromName(MAKEINTRESOURCE(128)));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->items.size(), 2u);
  const win32::MenuItem& file = m->items[0];
  EXPECT_EQ(file.text, "&File");
  EXPECT_EQ(file.flags, 0x10u);  // MF_POPUP
  ASSERT_EQ(file.items.size(), 3u);
  EXPECT_EQ(file.items[0].text, "&Record\tCtrl+R");
  EXPECT_EQ(file.items[0].id, 32771u);
  EXPECT_EQ(file.items[1].flags, 0x800u);  // MF_SEPARATOR
  EXPECT_EQ(file.items[2].id, 0xE141u);
  EXPECT_EQ(file.items[2].flags, 0x1u);  // MF_GRAYED
  const win32::MenuItem& view = m->items[1];
  EXPECT_EQ(view.flags, 0x4010u);  // MF_POPUP|MF_HELP
  ASSERT_EQ(view.items.size(), 2u);
  EXPECT_EQ(view.items[0].flags, 0x8u);  // MF_CHECKED
  const win32::MenuItem& channel = view.items[1];
  ASSERT_EQ(channel.items.size(), 2u);
  EXPECT_EQ(channel.items[0].flags, 0x20u);  // MF_MENUBARBREAK
  EXPECT_EQ(channel.items[1].id, 32774u);    // defined as an expression
  EXPECT_EQ(channel.items[1].flags, 0x42u);  // MF_DISABLED|MF_MENUBREAK

  const win32::MenuResource* ex = set_.FindMenu(win32::ResourceId::FromName(MAKEINTRESOURCE(201)));
  ASSERT_NE(ex, nullptr);
  // Set for the extended form of the menu, whose items can carry a help id and the MFT and MFS
  // flags.
  EXPECT_TRUE(ex->extended);
  ASSERT_EQ(ex->items.size(), 1u);
  EXPECT_EQ(ex->items[0].helpId, 77u);
  ASSERT_EQ(ex->items[0].items.size(), 2u);
  EXPECT_EQ(ex->items[0].items[0].flags, 0x208u);  // MFT_RADIOCHECK|MFS_CHECKED
  EXPECT_EQ(ex->items[0].items[1].flags, 0x800u);
}

TEST_F(ResourceScriptTest, AcceleratorsStringsImagesDefines) {
  const win32::AcceleratorTable* a = set_.FindAccelerators(win32::ResourceId::FromName(MAKEINTRESOURCE(128)));
  ASSERT_NE(a, nullptr);
  // The first number is the sum of the option bits: VIRTKEY 1, NOINVERT 2, SHIFT 4, CONTROL 8, ALT
  // 0x10. So 0x0B is 1 + 2 + 8 and 0x15 is 1 + 4 + 0x10. "^D" keeps the low five bits of 'D',
  // 0x44, which gives 4. The order is that of the script.
  const std::vector<win32::AccelEntry> expect = {
      {0x0B, 'R', 32771},  // VIRTKEY|CONTROL|NOINVERT
      {0x01, 0x7A, 32772},  // VK_F11
      {0x15, 0x26, 32773},  // VK_UP with SHIFT|ALT
      {0x00, 0x04, 32774},  // "^D": the control character
      {0x00, 'a', 0xE141},
      {0x01, 'X', 0xE140},  // a VIRTKEY letter is upper case
      {0x00, 48, 1},
  };
  EXPECT_EQ(a->entries, expect);

  EXPECT_EQ(*set_.FindString(200), "Sample");
  EXPECT_EQ(*set_.FindString(201), "tab\there\nline \"q\" \"b\" back\\slash AB end");
  EXPECT_EQ(*set_.FindString(202), "joined parts");
  EXPECT_EQ(*set_.FindString(32771), "Record the channel");
  EXPECT_EQ(set_.strings.size(), 4u);

  const std::string fixtures = SARN_FIXTURE_DIR;
  // A missing image becomes "(none)" so that the comparison fails with a readable text and no null
  // pointer is followed.
  auto image = [&](win32::ImageKind k, WORD id) {
    const win32::ImageResource* i = set_.FindImage(k, win32::ResourceId::FromName(MAKEINTRESOURCE(id)));
    return i ? i->hostPath : std::string("(none)");
  };
  EXPECT_EQ(image(win32::ImageKind::Icon, 128), fixtures + "/res/App.ico");  // found without regard to case
  EXPECT_EQ(image(win32::ImageKind::Bitmap, 130), fixtures + "/res/logo.bmp");
  EXPECT_EQ(image(win32::ImageKind::Cursor, 131), fixtures + "/res/hand.cur");
  // The kind is part of the key: 128 is an icon, and asking for a bitmap of that number finds
  // nothing.
  EXPECT_EQ(image(win32::ImageKind::Bitmap, 128), "(none)");

  EXPECT_EQ(set_.defines.at("IDD_SETTINGS"), 101);
  EXPECT_EQ(set_.defines.at("ID_CHANNEL_DOWN"), 32774);
  // The preprocessor does not run a #define in a skipped block, so the name never reaches the list
  // of defines.
  EXPECT_EQ(set_.defines.count("_APS_NEXT_RESOURCE_VALUE"), 0u);  // inside #ifdef APSTUDIO_INVOKED
  EXPECT_EQ(set_.dialogs.size(), 2u);  // the #if 0 dialog is not read
}

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height. The rectangle 4, 8, 240, 160 therefore gives exactly 1 and 60 widths and 1 and 20
// heights, with nothing to round.
TEST_F(ResourceScriptTest, DialogUnitsToPixelsByFont) {
  const RECT dlu{4, 8, 240, 160};
  const win32::DialogResource& eight = Dialog(101);
  SIZE b = win32::DialogBaseUnits(eight);
  fonts::Units font = fonts::DialogUnits(eight.font.face, 8);
  EXPECT_EQ((std::vector<LONG>{b.cx, b.cy}), (std::vector<LONG>{font.cx, font.cy})) << "the template's font";
  RECT px = win32::DialogUnitsToPixels(eight, dlu);
  EXPECT_EQ((std::vector<LONG>{px.left, px.top, px.right, px.bottom}),
            (std::vector<LONG>{b.cx, b.cy, 60 * b.cx, 20 * b.cy}));
  SIZE system = win32::DialogBaseUnits(Dialog(102));  // no FONT: the system font
  EXPECT_EQ((std::vector<LONG>{system.cx, system.cy}),
            (std::vector<LONG>{fonts::SystemUnits().cx, fonts::SystemUnits().cy}));
  // Built by hand with the same face at ten points. Only the direction is checked, since the pixel
  // sizes depend on the font.
  win32::DialogResource big;
  big.hasFont = true;
  big.font.face = eight.font.face;
  big.font.pointSize = 10;
  SIZE ten = win32::DialogBaseUnits(big);
  EXPECT_GT(ten.cx, b.cx);
  EXPECT_GT(ten.cy, b.cy);
  // Odd dialog units round half away from zero, as MulDiv does.
  auto rounded = [&](LONG v, LONG unit, int div) { return static_cast<LONG>(std::lround(double(v) * unit / div)); };
  // None of these divide evenly by 4 or 8. With a base width of 6, for instance, 1 unit is 6 / 4 =
  // 1.5 pixels and has to become 2.
  px = win32::DialogUnitsToPixels(eight, RECT{1, 3, 5, 7});
  EXPECT_EQ((std::vector<LONG>{px.left, px.top, px.right, px.bottom}),
            (std::vector<LONG>{rounded(1, b.cx, 4), rounded(3, b.cy, 8), rounded(5, b.cx, 4), rounded(7, b.cy, 8)}));
}

struct BadCase {
  const char* text;
  const char* message;  // the whole "file:line: ..." prefix expected
};

// A separator is stored as 0 between the command ids. ID_FILE_NEW is not defined in the text, so
// its value 0xE100 has to come from the built-in names, whereas ID_A comes from the macro.
TEST(ResourceScriptToolbarTest, ButtonsAndSeparatorsInOrderWithTheirSize) {
  win32::ResourceSet set;
  std::string error;
  ASSERT_TRUE(win32::ParseResourceText("#define ID_A 40001\n139 TOOLBAR 20, 18\nBEGIN\n  BUTTON ID_A\n"
                                       "  SEPARATOR\n  BUTTON ID_FILE_NEW\nEND\n",
                                       "bar.rc", &set, &error))
      << error;
  const win32::ToolbarResource* bar = set.FindToolbar(win32::ResourceId::FromName(MAKEINTRESOURCE(139)));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->buttonWidth, 20);
  EXPECT_EQ(bar->buttonHeight, 18);
  EXPECT_EQ(bar->items, (std::vector<UINT>{40001, 0, 0xE100}));
}

TEST(ResourceScriptErrorTest, BadInputNamesFileAndLine) {
  const BadCase cases[] = {
      {"1 DIALOG 0,0,10,10\nBEGIN\n  LTEXT \"a\", -1, 0, 0\nEND\n", "bad.rc:4: expected ','"},
      {"1 DIALOG 0,0,1,1\nSTYLE WS_POPUP | WS_BOGUS\nBEGIN\nEND\n", "bad.rc:2: unknown name 'WS_BOGUS'"},
      {"STRINGTABLE\nBEGIN\n1 \"abc\nEND\n", "bad.rc:3: unterminated string"},
      {"STRINGTABLE\nBEGIN\n1 \"a\"\n1 \"b\"\nEND\n", "bad.rc:4: duplicate string id 1"},
      {"#if 1\n1 DIALOG 0,0,1,1\n", "bad.rc:2: missing #endif"},
      {"#else\n", "bad.rc:1: #else without #if"},
      {"\n1 WIDGET \"x\"\n", "bad.rc:2: unknown resource type 'WIDGET'"},
      {"#include \"nothere.h\"\n", "bad.rc:1: cannot open include file 'nothere.h'"},
      {"1 DIALOG 0,0,1,1\nBEGIN\n", "bad.rc:1: dialog without END"},
      {"1 DIALOG 0,0,1,1\nBEGIN\n  BUTTONX \"a\",1,0,0,1,1\nEND\n", "bad.rc:3: unknown control statement 'BUTTONX'"},
      {"1 DIALOG 0,0,1,1\nBEGIN\nEND\n1 DIALOG 0,0,1,1\nBEGIN\nEND\n", "bad.rc:4: duplicate DIALOG 1"},
      {"1 DIALOG 0,0,1,1\nBEGIN\nEND\n1 DLGINIT\nBEGIN\n 5, 0x403, 2, 0\n 0x0031, 0\nEND\n",
       "bad.rc:4: DLGINIT names control 5"},
      {"1 ACCELERATORS\nBEGIN\n \"ab\", 1\nEND\n", "bad.rc:3: accelerator key must be one character"},
      {"1 ACCELERATORS\nBEGIN\n \"a\", 1, VIRTKEY, CTRL\nEND\n", "bad.rc:3: unknown accelerator option 'CTRL'"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\" 5\nEND\n", "bad.rc:3: expected ','"},
      {"1 ICON \"missing.ico\"\n", "bad.rc:1: cannot find file 'missing.ico'"},
      {"1 DIALOG 0,0,1,1\nBEGIN\n LTEXT \"a\", 1, 0, 0, 1, 1 / 0\nEND\n", "bad.rc:3: division by zero"},
      {"1 TOOLBAR 16, 15\nBEGIN\n  MENUITEM 5\nEND\n", "bad.rc:3: expected BUTTON or SEPARATOR"},
      {"1 TOOLBAR 16, 15\nBEGIN\n  BUTTON 5\n", "bad.rc:2: toolbar without END"},
      {"1 TOOLBAR 16\nBEGIN\nEND\n", "bad.rc:2: expected ','"},
  };
  for (const BadCase& c : cases) {
    // A new set for each case, or the repeated ids would be taken for duplicates of an earlier
    // case.
    win32::ResourceSet set;
    std::string error;
    EXPECT_FALSE(win32::ParseResourceText(c.text, "bad.rc", &set, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error << "\nfor: " << c.text;
  }
}

// Values whose C arithmetic is undefined, and nesting deep enough to exhaust
// the stack, are refused where they are written.
TEST(ResourceScriptErrorTest, UndefinedArithmeticAndDeepNestingAreRefused) {
  auto dialog = [](const std::string& expr) {
    return "1 DIALOG 0,0,1,1\nBEGIN\n LTEXT \"a\", 1, 0, 0, 1, " + expr + "\nEND\n";
  };
  // Repeats the opening and closing text around a single 1; an empty close makes a chain of unary
  // operators.
  auto nested = [](int depth, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "1";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  // Written as a subtraction because the sign is an operator of its own: the lexer sees the bare
  // number first, and 9223372036854775808 is one more than a 64-bit long can hold.
  const std::string min = "(-9223372036854775807 - 1)";
  // Each case lies just past a limit or far beyond it. 4611686018427387904 is 2 to the power 62,
  // so doubling it exceeds the largest long by one. Dividing the smallest long by -1 has a result
  // that does not fit, and the remainder is refused along with it. The same arithmetic errors
  // carry "#if: " in front when they come from a condition.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dialog("1 << 99"), "bad.rc:3: shift count out of range"},
      {dialog("1 >> -1"), "bad.rc:3: shift count out of range"},
      {dialog(min + " / -1"), "bad.rc:3: overflow in division"},
      {dialog(min + " % -1"), "bad.rc:3: overflow in division"},
      {dialog("-" + min), "bad.rc:3: arithmetic overflow"},
      {dialog("9223372036854775807 + 1"), "bad.rc:3: arithmetic overflow"},
      {dialog("4611686018427387904 * 2"), "bad.rc:3: arithmetic overflow"},
      {dialog(nested(12000, "(", ")")), "bad.rc:3: expression nested too deeply"},
      {dialog(nested(12000, "~", "")), "bad.rc:3: expression nested too deeply"},
      {"\n#if 1 << 99\n#endif\n", "bad.rc:2: #if: shift count out of range"},
      {"#if " + min + " / -1\n#endif\n", "bad.rc:1: #if: overflow in division"},
      {"#if 1 / 0\n#endif\n", "bad.rc:1: #if: division by zero"},
      {"#if " + nested(20000, "(", ")") + "\n#endif\n", "bad.rc:1: #if expression nested too deeply"},
      {"#if " + nested(20000, "!", "") + "\n#endif\n", "bad.rc:1: #if expression nested too deeply"},
  };
  for (const auto& [text, message] : cases) {
    win32::ResourceSet set;
    std::string error;
    // The nested texts run to tens of thousands of characters, so only their start is printed.
    EXPECT_FALSE(win32::ParseResourceText(text, "bad.rc", &set, &error)) << text.substr(0, 80);
    // The whole message is compared here, so nothing may follow it.
    EXPECT_EQ(error, message) << text.substr(0, 80);
  }

  // Nesting a script really uses, and shifts up to the width, still read.
  win32::ResourceSet set;
  std::string error;
  // 1 << 63 sets the sign bit and is negative, which makes the condition true. Were it false, the
  // dialog would be skipped and the lookup below would find nothing.
  ASSERT_TRUE(win32::ParseResourceText("#if " + nested(100, "(", ")") + " && (1 << 63) < 0\n" +
                                           dialog(nested(100, "(", ")") + " + (1 << 62) / (1 << 61)") + "#endif\n",
                                       "good.rc", &set, &error))
      << error;
  const win32::DialogResource* dlg = set.FindDialog(win32::ResourceId::FromName(MAKEINTRESOURCE(1)));
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(dlg->items.size(), 1u);
  // The hundred parentheses hold 1, and 2 to the 62 divided by 2 to the 61 is 2, together 3.
  EXPECT_EQ(dlg->items[0].cy, 3);
}

using ResourceFileTest = sarn::test::HomeTest;

// The include is resolved against the folder of main.rc, so the message carries the full path of
// ids.h and a line counted in that file, not in the one that includes it.
TEST_F(ResourceFileTest, ErrorInAnIncludedFileNamesThatFile) {
  home_.Write("rc/ids.h", "#define IDD_A 5\n\n#frobnicate\n");
  home_.Write("rc/main.rc", "#include \"ids.h\"\nIDD_A DIALOG 0,0,1,1\nBEGIN\nEND\n");
  win32::ResourceSet set;
  std::string error;
  EXPECT_FALSE(win32::ParseResourceScript(home_.File("rc/main.rc"), &set, &error));
  EXPECT_EQ(error, home_.File("rc/ids.h") + ":3: unknown directive #frobnicate");
  // A script that cannot be opened at all is also a failure, and its name has to appear somewhere
  // in the message.
  EXPECT_FALSE(win32::ParseResourceScript(home_.File("rc/none.rc"), &set, &error));
  EXPECT_NE(error.find("none.rc"), std::string::npos);
}

// module_ holds the sample and is the default module; other_ stays empty unless a test fills it.
// Both are unloaded afterwards, including an other_ that never had anything.
class ModuleResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(win32::LoadResourceScript(module_, kSample, &error)) << error;
    win32::SetDefaultResourceModule(module_);
  }
  void TearDown() override {
    win32::UnloadResources(module_);
    win32::UnloadResources(other_);
  }
  HMODULE module_ = reinterpret_cast<HMODULE>(0x4000);
  HMODULE other_ = reinterpret_cast<HMODULE>(0x5000);
};

TEST_F(ModuleResourceTest, LoadStringCopiesBoundedAndReportsAbsence) {
  char buf[16];
  EXPECT_EQ(LoadString(module_, 200, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "Sample");
  // A size of 4 leaves room for three characters and the closing zero. The result counts the
  // characters copied, not the length of the string.
  EXPECT_EQ(LoadString(nullptr, 200, buf, 4), 3);  // the default module, cut to the buffer
  EXPECT_STREQ(buf, "Sam");
  // A missing id also clears the buffer, so the "Sam" of the previous call does not remain.
  EXPECT_EQ(LoadString(module_, 999, buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadString(module_, 200, buf, 0), 0);
  EXPECT_EQ(LoadString(other_, 200, buf, sizeof buf), 0);
  // The two errors differ: here the module has no resources at all, while above it had some but
  // not this id.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST_F(ModuleResourceTest, TemplatesByOrdinalNumberStringAndName) {
  auto d = win32::FindDialogResource(module_, MAKEINTRESOURCE(101));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption, "Settings \"quoted\"");
  // "#102" is the text form of the number 102. Both calls must return the same object, not equal
  // copies.
  EXPECT_EQ(win32::FindDialogResource(nullptr, "#102"), win32::FindDialogResource(module_, MAKEINTRESOURCE(102)));
  EXPECT_EQ(win32::FindDialogResource(module_, MAKEINTRESOURCE(999)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  ASSERT_NE(win32::FindMenuResource(module_, MAKEINTRESOURCE(201)), nullptr);
  auto accel = win32::FindAcceleratorTable(module_, MAKEINTRESOURCE(128));
  ASSERT_NE(accel, nullptr);
  EXPECT_EQ(accel->size(), 7u);
  EXPECT_NE(win32::FindImageFile(module_, win32::ImageKind::Bitmap, MAKEINTRESOURCE(130)).find("logo.bmp"),
            std::string::npos);

  // Named resources compare without regard to case; the templates outlive a reload.
  auto set = std::make_shared<win32::ResourceSet>();
  std::string error;
  // The dialog and the menu share a name without being duplicates, because each kind is looked up
  // separately.
  ASSERT_TRUE(win32::ParseResourceText("Prefs DIALOG 0,0,1,1\nBEGIN\nEND\nPrefs MENU\nBEGIN\nEND\n", "n.rc",
                                       set.get(), &error))
      << error;
  win32::SetModuleResources(other_, set);
  auto prefs = win32::FindDialogResource(other_, "PREFS");
  ASSERT_NE(prefs, nullptr);
  EXPECT_NE(win32::FindMenuResource(other_, "prefs"), nullptr);
  win32::UnloadResources(other_);
  // Read after the unload, so prefs must keep the template alive by itself. The name is stored in
  // upper case although the script writes "Prefs", which is how lookups in any case can match.
  EXPECT_EQ(prefs->name.name, "PREFS");
  // The handle no longer leads to the dialog, even though prefs still holds it.
  EXPECT_EQ(win32::FindDialogResource(other_, "PREFS"), nullptr);
}

}  // namespace
