// Resources in several languages: which one a lookup takes, and how their
// texts reach the "A" functions.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "win32/codepage.h"
#include "win32/resource.h"
#include "win32/system.h"

namespace {

// String 1 in many languages, string 2 in English only, string 3 without English.
const char kStrings[] =
    "#pragma code_page(65001)\n"
    "STRINGTABLE\nBEGIN\n 1 \"Open\"\n 2 \"English only\"\nEND\n"
    "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN\nSTRINGTABLE\nBEGIN\n 1 \"Öffnen (AT)\"\nEND\n"
    "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\nSTRINGTABLE\nBEGIN\n 1 \"Öffnen\"\nEND\n"
    "LANGUAGE LANG_FRENCH, 3\nSTRINGTABLE\nBEGIN\n 1 \"Ouvrir (CA)\"\nEND\n"
    "LANGUAGE LANG_FRENCH, SUBLANG_NEUTRAL\nSTRINGTABLE\nBEGIN\n 1 \"Ouvrir\"\nEND\n"
    "LANGUAGE LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN\nSTRINGTABLE\nBEGIN\n 1 \"Abrir\"\nEND\n"
    "LANGUAGE LANG_POLISH, SUBLANG_DEFAULT\nSTRINGTABLE\nBEGIN\n 3 \"Polski\"\nEND\n"
    "LANGUAGE LANG_RUSSIAN, SUBLANG_DEFAULT\nSTRINGTABLE\nBEGIN\n 3 \"Русский\"\nEND\n";

// A LANGID has the primary language in its low ten bits and the sublanguage above them: 0x0807 is
// primary 7 with sublanguage 2. The script has no such German table, so the lookup falls back to
// 0x0407, the primary's default. The texts before the first LANGUAGE statement serve as the
// English ones.
TEST(ResourceLanguageTest, ALookupTakesTheUiLanguageThenItsPrimaryThenEnglishThenTheFirst) {
  win32::ResourceSet set;
  std::string error;
  ASSERT_TRUE(win32::ParseResourceText(kStrings, "lang.rc", &set, &error)) << error;
  const struct {
    LANGID ui;
    UINT id;
    const char* text;
  } cases[] = {
      {0x0407, 1, "Öffnen"},       {0x0C07, 1, "Öffnen (AT)"},  // the language itself
      {0x0807, 1, "Öffnen"},                                    // the primary's default before the first listed
      {0x080C, 1, "Ouvrir"},                                    // the primary's neutral before another sublanguage
      {0x0C0C, 1, "Ouvrir (CA)"},  {0x0816, 1, "Abrir"},        // another sublanguage
      {0x0419, 1, "Open"},         {0x0409, 1, "Open"},     {0x0411, 1, "Open"},  // English
      {0x0407, 2, "English only"},
      {0x0419, 3, "Русский"},      {0x0415, 3, "Polski"},   {0x0407, 3, "Polski"},  // no English: the first
  };
  for (const auto& c : cases) {
    // Asked of the set directly, with the language as an argument, so no thread or process setting
    // plays a part.
    const std::string* s = set.FindString(c.id, c.ui);
    ASSERT_NE(s, nullptr) << std::hex << c.ui << " " << c.id;
    EXPECT_EQ(*s, c.text) << std::hex << c.ui << " " << c.id;
  }
  // An id that no language has gives null, not some fallback text.
  EXPECT_EQ(set.FindString(4, 0x0407), nullptr);
}

// Ties the parsed script to a module handle, so that the tests go through LoadString and the Find
// functions, which pick the language and convert to the ANSI page.
class ModuleLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto set = std::make_shared<win32::ResourceSet>();
    ASSERT_TRUE(win32::ParseResourceText(kScript, "lang.rc", set.get(), &error)) << error;
    win32::SetModuleResources(module_, set);
  }
  // Languages and the ANSI page outlive a test, so they are put back for the next one. The page
  // comes last because it follows SetUILanguage.
  void TearDown() override {
    win32::UnloadResources(module_);
    SetThreadUILanguage(0);
    win32::SetUILanguage(0);
    win32::SetCodePage(1252);
  }
  // The count is ignored: for an id that is absent LoadString leaves an empty string, which then
  // fails the comparison.
  std::string String(UINT id) {
    char buf[64];
    LoadString(module_, id, buf, sizeof buf);
    return buf;
  }
  static constexpr const char* kScript =
      "#pragma code_page(65001)\n"
      "1 MENU\nBEGIN\n POPUP \"&File\"\n BEGIN\n  MENUITEM \"&Open\", 10\n END\nEND\n"
      "5 DIALOG 0, 0, 50, 20\nCAPTION \"Find\"\nBEGIN\n COMBOBOX 7, 0, 0, 40, 40, CBS_DROPDOWN\nEND\n"
      "5 DLGINIT\nBEGIN\n 7, 0x403, 4, 0\n 0x6e6f, 0x0065,\n 0\nEND\n"  // "one"
      "1 ACCELERATORS\nBEGIN\n \"O\", 10, VIRTKEY, CONTROL\nEND\n"
      "STRINGTABLE\nBEGIN\n 1 \"Open\"\nEND\n"
      "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\n"
      "1 MENU\nBEGIN\n POPUP \"&Datei\"\n BEGIN\n  MENUITEM \"Ö&ffnen\", 10\n END\nEND\n"
      "5 DIALOG 0, 0, 50, 20\nCAPTION \"Suchen\"\nBEGIN\n COMBOBOX 7, 0, 0, 40, 40, CBS_DROPDOWN\nEND\n"
      "STRINGTABLE\nBEGIN\n 1 \"Öffnen\"\nEND\n"
      // A statement of the resource's own sets its language alone.
      "6 DIALOG 0, 0, 1, 1\nLANGUAGE LANG_RUSSIAN, SUBLANG_DEFAULT\nCAPTION \"Поиск\"\nBEGIN\nEND\n"
      "6 DIALOG 0, 0, 1, 1\nCAPTION \"Deutsch\"\nBEGIN\nEND\n"
      "LANGUAGE LANG_RUSSIAN, SUBLANG_DEFAULT\nSTRINGTABLE\nBEGIN\n 1 \"Открыть\"\nEND\n";
  // An arbitrary value; SetModuleResources connects it with the script, and no library is loaded.
  HMODULE module_ = reinterpret_cast<HMODULE>(0x4100);
};

TEST_F(ModuleLanguageTest, EveryLookupFollowsTheThreadsLanguageInTheAnsiPage) {
  win32::SetUILanguage(0x0409);
  EXPECT_EQ(String(1), "Open");
  EXPECT_EQ(win32::FindMenuResource(module_, MAKEINTRESOURCE(1))->items[0].text, "&File");
  EXPECT_EQ(win32::FindDialogResource(module_, MAKEINTRESOURCE(5))->caption, "Find");

  EXPECT_EQ(SetThreadUILanguage(0x0407), 0x0407);
  // The literal is split because a hex escape takes every hex digit that follows, and the f of
  // "ffnen" is one. 0xD6 is Ö in page 1252.
  EXPECT_EQ(String(1), "\xD6" "ffnen");  // the ANSI page 1252
  auto menu = win32::FindMenuResource(module_, MAKEINTRESOURCE(1));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->items[0].text, "&Datei");
  EXPECT_EQ(menu->items[0].items[0].text, "\xD6&ffnen");
  auto dialog = win32::FindDialogResource(module_, MAKEINTRESOURCE(5));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->caption, "Suchen");
  EXPECT_EQ(dialog->language, 0x0407);
  // The German dialog has no DLGINIT of its own. The words hold their low byte first: 0x6e6f is
  // "on", 0x0065 is "e" and the closing zero, four bytes as announced.
  EXPECT_EQ(dialog->items[0].initStrings, std::vector<std::string>{"one"}) << "the English DLGINIT serves it";
  EXPECT_EQ(win32::FindDialogResource(module_, MAKEINTRESOURCE(6))->caption, "Deutsch");
  auto accel = win32::FindAcceleratorTable(module_, MAKEINTRESOURCE(1));  // English serves every language
  ASSERT_NE(accel, nullptr);
  EXPECT_EQ(accel->size(), 1u);

  // Another thread keeps the user's language.
  std::string other;
  // Joined before other is read. The new thread has no language of its own and uses the 0x0409 set
  // by SetUILanguage.
  std::thread([&] { other = String(1); }).join();
  EXPECT_EQ(other, "Open");

  // Drops the thread's choice first; otherwise German would still win over the Russian set next.
  SetThreadUILanguage(0);
  win32::SetUILanguage(0x0419);
  EXPECT_EQ(GetThreadUILanguage(), 0x0419);
  EXPECT_EQ(GetACP(), 1251u) << "the ANSI page follows the language";
  // Compared as wide text, so the expectation does not have to spell the bytes of page 1251.
  EXPECT_EQ(win32::ToWide(String(1)), L"Открыть");
  EXPECT_EQ(win32::ToWide(win32::FindDialogResource(module_, MAKEINTRESOURCE(6))->caption), L"Поиск");
  EXPECT_EQ(win32::FindDialogResource(module_, MAKEINTRESOURCE(5))->caption, "Find");
  ASSERT_TRUE(win32::SetCodePage(1252));
  // The language is still Russian and only the page has changed: each of the seven letters becomes
  // one question mark.
  EXPECT_EQ(String(1), "???????") << "the ANSI page 1252 lacks the letters";
}

// The same word arrives in different bytes: ü is 0xFC in page 1252 and C3 BC in UTF-8. The first
// and fourth cases rely on 1252 being the ANSI page. The last one joins two literals, each
// complete in its own page.
TEST(ResourceCodePageTest, ScriptTextsAreReadInTheirCodePage) {
  const struct {
    const char* script;
    const wchar_t* text;
  } cases[] = {
      {"STRINGTABLE\nBEGIN\n 1 \"Gr\xFC\xDF" "e\"\nEND\n", L"Grüße"},  // no pragma: the ANSI page
      {"#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\n 1 \"Gr\xC3\xBC\xC3\x9F" "e\"\nEND\n", L"Grüße"},
      {"#pragma code_page(1251)\nSTRINGTABLE\nBEGIN\n 1 \"\xCF\xF0\xE8\xE2\xE5\xF2\"\nEND\n", L"Привет"},
      {"#pragma code_page(65001)\n#pragma code_page(DEFAULT)\nSTRINGTABLE\nBEGIN\n 1 \"\xE9t\xE9\"\nEND\n", L"été"},
      {"#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\n 1 \"Gr\xC3\xBC\" \"\xC3\x9F" "e\"\nEND\n", L"Grüße"},
  };
  for (const auto& c : cases) {
    win32::ResourceSet set;
    std::string error;
    ASSERT_TRUE(win32::ParseResourceText(c.script, "cp.rc", &set, &error)) << error;
    ASSERT_NE(set.FindString(1), nullptr);
    // The set keeps its texts in UTF-8 whatever page the script used, hence the explicit page
    // here.
    EXPECT_EQ(win32::ToWide(*set.FindString(1), CP_UTF8), c.text) << c.script;
  }
  // An accelerator's character is a key of the ANSI page.
  win32::ResourceSet set;
  std::string error;
  ASSERT_TRUE(win32::ParseResourceText("#pragma code_page(65001)\n1 ACCELERATORS\nBEGIN\n \"\xC3\xA4\", 5\nEND\n",
                                       "cp.rc", &set, &error))
      << error;
  ASSERT_EQ(set.accelerators.at(0).entries.size(), 1u);
  // ä is written as the two bytes C3 A4 but becomes one key, 0xE4 in page 1252.
  EXPECT_EQ(set.accelerators[0].entries[0].key, 0xE4);
}

TEST(ResourceLanguageErrorTest, BadLanguagesAndTextsAreReported) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"LANGUAGE 7, 1\n1 MENU\nBEGIN\nEND\nLANGUAGE 7, 1\n1 MENU\nBEGIN\nEND\n", "bad.rc:6: duplicate MENU 1"},
      {"LANGUAGE 7, 1\nSTRINGTABLE\nBEGIN\n1 \"a\"\nEND\nSTRINGTABLE\nBEGIN\n1 \"b\"\nEND\n",
       "bad.rc:8: duplicate string id 1"},
      {"LANGUAGE 0x400, 1\n", "bad.rc:1: language out of range"},
      {"LANGUAGE 7, 64\n", "bad.rc:1: language out of range"},
      {"#pragma code_page(4242)\n", "bad.rc:1: unknown code page '4242'"},
      {"#pragma code_page(\n", "bad.rc:1: bad #pragma code_page"},
      {"#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\n1 \"a\xFF\"\nEND\n", "bad.rc:4: text is not valid in code page 65001"},
  };
  for (const auto& c : cases) {
    win32::ResourceSet set;
    std::string error;
    EXPECT_FALSE(win32::ParseResourceText(c.text, "bad.rc", &set, &error)) << c.text;
    // rfind with position 0 matches at the start only, so the message may go on after the expected
    // part.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error << "\nfor: " << c.text;
  }
  // The same names in two languages are no duplicates.
  win32::ResourceSet set;
  std::string error;
  // The LANGUAGE inside the first STRINGTABLE covers that table alone. The second table is back in
  // language 7, so string 1 exists once in 9 and once in 7.
  EXPECT_TRUE(win32::ParseResourceText("1 MENU\nBEGIN\nEND\nLANGUAGE 7, 1\n1 MENU\nBEGIN\nEND\n"
                                       "STRINGTABLE LANGUAGE 9, 1\nBEGIN\n1 \"a\"\nEND\nSTRINGTABLE\nBEGIN\n1 \"b\"\nEND\n",
                                       "ok.rc", &set, &error))
      << error;
  EXPECT_EQ(set.menus.size(), 2u);
  // strings maps an id to its texts by language, so two entries here mean two languages.
  EXPECT_EQ(set.strings.at(1).size(), 2u);
}

}  // namespace
