// The viewer's resources in each of its languages, and the one the user
// interface language picks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cwctype>
#include <set>

#include "mfc/ui_test.h"
#include "viewer/NorvueFrame.h"
#include "viewer/ViewerIds.h"
#include "viewer_fixture.h"
#include "win32/codepage.h"
#include "win32/menu.h"
#include "win32/system.h"

namespace {

constexpr LANGID kEnglish = 0x0409;
// Windows language ids: US English, German, Polish, Russian, Turkish and Portuguese of Portugal.
// English is in the list too, so it also passes through the checks, compared with itself.
constexpr LANGID kLanguages[] = {0x0409, 0x0407, 0x0415, 0x0419, 0x041F, 0x0816};

class ViewerResources : public ::testing::Test {
 protected:
  // The resource script itself is parsed, so these checks name the language in each lookup and do
  // not depend on the UI language in force.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(win32::ParseResourceScript(std::string(SARN_RESOURCE_DIR) + "/norvue.rc", &set_, &error)) << error;
  }
  win32::ResourceSet set_;
};

// Same items, ids, flags and nesting; only the texts may differ.
void ExpectSameMenuShape(const std::vector<win32::MenuItem>& a, const std::vector<win32::MenuItem>& b) {
  // The sizes must agree before b is indexed by a's positions. A failed ASSERT leaves only this
  // call; the caller goes on with its next item.
  ASSERT_EQ(a.size(), b.size());
  // A new set for each call keeps the uniqueness check within one popup, since submenus are
  // compared by a recursive call.
  std::set<std::wstring> mnemonics;
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(b[i].text);
    EXPECT_EQ(a[i].id, b[i].id);
    EXPECT_EQ(a[i].flags, b[i].flags);
    // Tab-separated key hints stay, and no two items of a popup share their "&" key.
    EXPECT_EQ(a[i].text.find('\t') == std::string::npos, b[i].text.find('\t') == std::string::npos);
    // Widened first, so that a letter is one unit. In UTF-8 both Ö and Ü begin with the byte C3,
    // and comparing bytes would report a clash between "&Öffnen" and "&Über".
    const std::wstring w = win32::ToWide(b[i].text, CP_UTF8);
    const size_t amp = w.find(L'&');
    if (amp != std::wstring::npos && amp + 1 < w.size()) {
      EXPECT_TRUE(mnemonics.insert(std::wstring(1, static_cast<wchar_t>(std::towlower(w[amp + 1])))).second);
    }
    ExpectSameMenuShape(a[i].items, b[i].items);
  }
}

TEST_F(ViewerResources, EveryLanguageHasEveryResourceInTheEnglishLayout) {
  const win32::ResourceId menuId = win32::ResourceId::FromName(MAKEINTRESOURCE(IDR_NORVUE));
  const win32::MenuResource* english = set_.FindMenu(menuId, kEnglish);
  ASSERT_NE(english, nullptr);
  for (LANGID lang : kLanguages) {
    SCOPED_TRACE(lang);
    const win32::MenuResource* menu = set_.FindMenu(menuId, lang);
    ASSERT_NE(menu, nullptr);
    // The language found is checked as well as the pointer, so a menu of another language cannot
    // pass for this one.
    EXPECT_EQ(menu->language, lang);
    ExpectSameMenuShape(english->items, menu->items);
    if (lang != kEnglish) {
      EXPECT_NE(menu->items[0].text, english->items[0].text);
    }

    for (WORD id : {IDD_NORVUE_ABOUT, IDD_GOTO_PAGE, IDD_FIND_PAGE}) {
      const win32::ResourceId name = win32::ResourceId::FromName(MAKEINTRESOURCE(id));
      const win32::DialogResource* e = set_.FindDialog(name, kEnglish);
      const win32::DialogResource* d = set_.FindDialog(name, lang);
      ASSERT_NE(d, nullptr) << id;
      EXPECT_EQ(d->language, lang);
      EXPECT_EQ(std::vector<int>({d->x, d->y, d->cx, d->cy}), std::vector<int>({e->x, e->y, e->cx, e->cy}));
      EXPECT_EQ(d->style, e->style);
      EXPECT_EQ(d->font.face, e->font.face);
      EXPECT_EQ(d->font.pointSize, e->font.pointSize);
      ASSERT_EQ(d->items.size(), e->items.size());
      for (size_t i = 0; i < d->items.size(); ++i) {
        const win32::DialogItem &a = e->items[i], &b = d->items[i];
        EXPECT_EQ(std::vector<int>({b.id, b.x, b.y, b.cx, b.cy, b.textId}),
                  std::vector<int>({a.id, a.x, a.y, a.cx, a.cy, a.textId}))
            << id << " " << a.text;
        EXPECT_EQ(b.className, a.className);
        EXPECT_EQ(b.style, a.style);
        // A translation may change a control's text, but a control that is empty in English stays
        // empty and one with text keeps some.
        EXPECT_EQ(b.text.empty(), a.text.empty());
      }
    }
    for (const auto& [id, texts] : set_.strings) {
      bool found = false;
      for (const win32::LocalizedString& s : texts) found = found || s.language == lang;
      EXPECT_TRUE(found) << "string " << id;
    }
    // The waiting text is drawn as teletext glyphs, one per character, over 22 cells.
    const std::string* detecting = set_.FindString(IDS_DETECTING, lang);
    ASSERT_NE(detecting, nullptr);
    EXPECT_LE(detecting->size(), 22u) << *detecting;
    // Letters outside ASCII fail here whether char is signed or not: their UTF-8 bytes are either
    // negative, so below 0x20, or at least 0x80.
    for (char c : *detecting) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << *detecting;
    // File dialog filters keep their patterns.
    auto patterns = [](const std::string& f) { return f.substr(std::min(f.find('|'), f.size())); };
    // The part before the first '|' is a translatable description, so "Pages|*.x" is compared as
    // "|*.x". With no '|', the min turns npos into the size and the result is empty instead of an
    // exception.
    for (UINT filter : {IDS_TTX_FILTER, IDS_BMP_FILTER})
      EXPECT_EQ(patterns(*set_.FindString(filter, lang)), patterns(*set_.FindString(filter, kEnglish)));
  }
}

// Runs the viewer's windows under a chosen UI language. A test sets the language first and then
// creates the frame, menu or dialog, whose texts are read back as wide strings.
class LanguageFrame : public norvue::test::ViewerTest {
 protected:
  void TearDown() override {
    if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
    ViewerTest::TearDown();
    // Code page and UI language are process-wide and would carry over into later tests.
    // SetUILanguage(0) takes the language from the environment, so it has to follow setenv; 1033
    // is 0x0409 in decimal.
    win32::SetCodePage(1252);
    setenv("SARNOVITE_UI_LANGUAGE", "1033", 1);
    win32::SetUILanguage(0);
  }
  norvue::CMainFrame* MakeFrame() {
    // Not deleted here: an MFC frame window deletes itself when its window is destroyed. That is
    // why the fixture keeps the handle, which TearDown can test with IsWindow.
    auto* frame = new norvue::CMainFrame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CNorvueView);
    if (!frame->LoadFrame(IDR_NORVUE, WS_OVERLAPPEDWINDOW, nullptr, &context)) return nullptr;
    frame_ = frame->m_hWnd;
    return frame;
  }
  static std::wstring MenuText(HMENU m, UINT item, UINT flags) {
    char buf[96] = {};
    // The text arrives in the ANSI code page, not in UTF-8, so ToWide is called without CP_UTF8.
    // Anything past 95 bytes is cut.
    GetMenuString(m, item, buf, sizeof buf, flags);
    return win32::ToWide(buf);
  }
  static std::wstring WindowText(CWnd* w) {
    char buf[96] = {};
    w->GetWindowText(buf, sizeof buf);
    return win32::ToWide(buf);
  }
  // Captions and buttons of the find dialog, and the go-to dialog's caption.
  std::vector<std::wstring> DialogTexts(CNorvueView& v) {
    std::vector<std::wstring> texts;
    // The handler has to be in place before OnFind opens the dialog, and its click on Exit closes
    // the dialog again so that OnFind can return. The find caption is pushed first, which callers
    // rely on as element 0.
    mfc::test::OnNextDialog([&](CDialog* d) {
      texts.push_back(WindowText(d));
      texts.push_back(win32::ToWide(mfc::test::Text(d, IDC_FIND_RUN)));
      texts.push_back(win32::ToWide(mfc::test::Text(d, IDC_FIND_EXIT)));
      mfc::test::Click(d, IDC_FIND_EXIT);
    });
    v.OnFind();
    mfc::test::OnNextDialog([&](CDialog* d) {
      texts.push_back(WindowText(d));
      texts.push_back(win32::ToWide(mfc::test::Text(d, IDCANCEL)));
      mfc::test::Click(d, IDCANCEL);
    });
    v.OnGoTo();
    return texts;
  }
  HWND frame_ = nullptr;
};

TEST_F(LanguageFrame, UnderGermanTheMenuLabelsAndDialogsAreGerman) {
  // 1031 is 0x0407, German. It must be in force before MakeFrame, which loads the menu and creates
  // the labels.
  setenv("SARNOVITE_UI_LANGUAGE", "1031", 1);
  win32::SetUILanguage(0);
  norvue::CMainFrame* frame = MakeFrame();
  ASSERT_NE(frame, nullptr);
  HMENU menu = ::GetMenu(frame_);
  ASSERT_TRUE(menu);
  const wchar_t* popups[] = {L"&Datei", L"&Bearbeiten", L"&Ansicht", L"&Fenster", L"&Hilfe"};
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MenuText(menu, i, MF_BYPOSITION), popups[i]);
  EXPECT_EQ(MenuText(menu, ID_NORVUE_OPEN, MF_BYCOMMAND), L"&Öffnen...\tStrg+O");
  EXPECT_EQ(MenuText(menu, ID_NEXT_PAGE, MF_BYCOMMAND), L"&Nächste\tBild ab");
  EXPECT_EQ(MenuText(menu, ID_NORVUE_ABOUT, MF_BYCOMMAND), L"&Über Videotext-Viewer...");
  EXPECT_EQ(WindowText(&frame->m_pageLabel), L"Seite");
  EXPECT_EQ(WindowText(&frame->m_subpageLabel), L"Unterseite");
  EXPECT_EQ(DialogTexts(MakeView()), (std::vector<std::wstring>{L"Text suchen ...", L"Suchen", L"Schließen",
                                                                 L"Gehe zu Seite/Unterseite", L"Abbrechen"}));
}

TEST_F(LanguageFrame, EnglishStaysTheDefaultAndServesOtherLanguages) {
  const struct {
    const char* setting;  // SARNOVITE_UI_LANGUAGE, null for unset
    const char* lang;     // LANG
  } cases[] = {{nullptr, nullptr}, {nullptr, "C.UTF-8"}, {"0x0411", nullptr}, {nullptr, "fr_FR.UTF-8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : c.lang ? c.lang : "nothing set");
    c.setting ? setenv("SARNOVITE_UI_LANGUAGE", c.setting, 1) : unsetenv("SARNOVITE_UI_LANGUAGE");
    // Both take precedence over LANG in POSIX locale lookup, so a value left from the caller's
    // environment could override the case being tested.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
    win32::SetUILanguage(0);
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_NORVUE));
    ASSERT_TRUE(menu);
    EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), L"&File");
    EXPECT_EQ(MenuText(menu, ID_NORVUE_OPEN, MF_BYCOMMAND), L"&Open...\tCtrl+O");
    DestroyMenu(menu);
  }
  // The French setting of the last case is still in force here, so the dialogs are shown to fall
  // back to English as well.
  EXPECT_EQ(DialogTexts(MakeView()), (std::vector<std::wstring>{L"Find String ...", L"Find", L"Exit",
                                                                 L"Goto Page/SubPage", L"Cancel"}));
}

TEST_F(LanguageFrame, EachLanguageReachesTheWindowsInTheAnsiPage) {
  const struct {
    LANGID language;
    UINT codePage;
    const wchar_t* find;  // the find dialog's caption
    const wchar_t* file;  // the first popup
  } cases[] = {
      {0x0415, 1250, L"Znajdź tekst ...", L"&Plik"},
      {0x0419, 1251, L"Поиск текста ...", L"&Файл"},
      {0x041F, 1254, L"Metin bul ...", L"&Dosya"},
      {0x0816, 1252, L"Procurar texto ...", L"&Ficheiro"},
  };
  // One view serves all the cases: the dialogs it opens after a language switch come up in the new
  // language.
  CNorvueView& v = MakeView();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    win32::SetUILanguage(c.language);
    EXPECT_EQ(GetACP(), c.codePage) << "the language's ANSI page, as a system locale of it has";
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_NORVUE));
    EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), c.file);
    DestroyMenu(menu);
    EXPECT_EQ(DialogTexts(v)[0], c.find);
  }
  // The order matters, since SetUILanguage also sets the code page, here to 1251. Under 1252 each
  // Cyrillic letter turns into one '?', 5 and 6 of them, while spaces and dots survive.
  win32::SetUILanguage(0x0419);
  ASSERT_TRUE(win32::SetCodePage(1252));
  EXPECT_EQ(DialogTexts(v)[0], L"????? ?????? ...") << "letters the ANSI page lacks";
}

}  // namespace
