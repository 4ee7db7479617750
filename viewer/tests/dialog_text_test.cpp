// The viewer's find dialog drawn headless in English and in Russian: the letters of the
// language reach the windows (no "?" for letters the ANSI page would lack) and the
// dialog's font has a glyph for each of them (no boxes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "display/display.h"
#include "fonts/face.h"
#include "gdi/gdi.h"
#include "mfc/ui_test.h"
#include "sarn/pictures.h"
#include "viewer/ViewerIds.h"
#include "viewer_fixture.h"
#include "win32/codepage.h"
#include "win32/system.h"

namespace {

class DialogText : public norvue::test::ViewerTest {
 protected:
  // The test leaves the last language of its table set, so English is put back for the tests that
  // follow.
  void TearDown() override {
    ViewerTest::TearDown();
    win32::SetUILanguage(0x0409);
  }
  // Adds the text of each visible child that has one to the vector passed through out. Returning
  // TRUE keeps the enumeration going.
  static BOOL CALLBACK Collect(HWND child, LPARAM out) {
    char buf[128] = {};
    GetWindowText(child, buf, sizeof buf);
    if (IsWindowVisible(child) && buf[0]) reinterpret_cast<std::vector<std::string>*>(out)->push_back(buf);
    return TRUE;
  }
};

TEST_F(DialogText, TheFindDialogShowsTheLettersOfItsLanguage) {
  const struct {
    LANGID language;
    const char* name;
    const wchar_t* caption;
    bool cyrillic;
  } cases[] = {{0x0409, "English", L"Find String ...", false}, {0x0419, "Russian", L"Поиск текста ...", true}};
  CNorvueView& view = MakeView();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    win32::SetUILanguage(c.language);
    std::vector<std::string> texts;
    gdi::Frame shot;
    LOGFONT lf{};
    // Registered before OnFind because the dialog can only be examined while it is open. The hook
    // gathers texts, font and picture for the checks below, then closes the dialog with its exit
    // button.
    mfc::test::OnNextDialog([&](CDialog* d) {
      char caption[128] = {};
      d->GetWindowText(caption, sizeof caption);
      texts.push_back(caption);
      EnumChildWindows(d->m_hWnd, Collect, reinterpret_cast<LPARAM>(&texts));
      HFONT font = reinterpret_cast<HFONT>(d->SendMessage(WM_GETFONT));
      // WM_GETFONT answers null for a window that uses the system font.
      GetObject(font ? font : GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
      gdi::ComposeWindow(d->m_hWnd, &shot);
      mfc::test::Click(d, IDC_FIND_EXIT);
    });
    view.OnFind();
    // Stops here if the hook did not run, since texts[0] would not exist. Four means the caption
    // and at least three children.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(win32::ToWide(texts[0]), c.caption);

    fonts::Request asked;
    asked.face = lf.lfFaceName;
    asked.height = lf.lfHeight;
    // A weight of 0 in a LOGFONT means no preference, so the regular 400 is asked for.
    asked.weight = lf.lfWeight ? lf.lfWeight : 400;
    auto face = fonts::FaceFor(asked);
    ASSERT_NE(face, nullptr) << "an outline face draws the dialog: " << lf.lfFaceName;
    for (const std::string& t : texts) {
      std::wstring w = win32::ToWide(t);
      // A question mark is what a conversion leaves for a letter its code page lacks.
      EXPECT_EQ(w.find(L'?'), std::wstring::npos) << t;
      for (wchar_t ch : w) {
        EXPECT_TRUE(fonts::Covers(*face, static_cast<char32_t>(ch))) << "no box for U+" << std::hex << int(ch);
        // Spaces, dots and digits need a glyph but belong to no alphabet.
        if (!std::iswalpha(static_cast<wint_t>(ch))) continue;
        bool cyrillic = ch >= 0x400 && ch <= 0x4FF;
        EXPECT_EQ(cyrillic, c.cyrillic) << "U+" << std::hex << int(ch) << " of " << t;
      }
    }

    std::string expected = std::string(SARN_FIXTURE_DIR) + "/find-" + c.name + ".png";
    const char* update = std::getenv("SARN_UPDATE_PICTURES");
    // With the variable starting with 1 the picture just drawn becomes the expected one and
    // nothing is compared.
    if (update && *update == '1') {
      ASSERT_TRUE(display::SavePng(shot, expected));
      continue;
    }
    gdi::Frame want;
    ASSERT_TRUE(display::LoadPng(expected, &want)) << expected;
    ASSERT_EQ(shot.width, want.width);
    ASSERT_EQ(shot.height, want.height);
    int differ = sarn::test::DifferingPixels(want.pixels, shot.pixels);
    std::string actual = home_.File(std::string("find-") + c.name + "-actual.png");
    if (differ) display::SavePng(shot, actual);
    EXPECT_EQ(differ, 0) << "the picture made is in " << actual;
  }
}

}  // namespace
