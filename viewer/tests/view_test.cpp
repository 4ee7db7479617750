/*
 * Drives a CNorvueView by hand through commands, mouse messages and Tick calls, then checks its
 * page, cells and pictures. A rescan of the page files comes with the first tick and about once in
 * ten after that, or at the next tick after ShowPage, which is why many steps call ShowPage for
 * the page already shown. The rescan fills m_index, by which next, previous and links find their
 * subpage. The last tests cover the choice of the glyph file and the program folder taken from a
 * command line.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gdi/gdi.h"
#include "mfc/docview.h"
#include "mfc/filedlg.h"
#include "mfc/ui_test.h"
#include "viewer/TtxFile.h"
#include "viewer/ViewerIds.h"
#include "viewer_fixture.h"
#include "win32/registry.h"

namespace {

using norvue::test::PageBytes;

// The frame's combo boxes as the view drives them.
struct Lists : norvue::IPageLists {
  std::vector<int> added;
  int page = -1, subpage = -1;
  void AddPage(int p) override { added.push_back(p); }
  void ShowCurrent(int p, int s) override { page = p, subpage = s; }
};

class View : public norvue::test::ViewerTest {};

TEST_F(View, NextAndPreviousWalkTheListedSubpagesThenThePages) {
  CNorvueView& v = MakeView();
  Lists lists;
  v.SetPageLists(&lists);
  Page("100_00.dat", PageBytes().Text(5, 0, "zero"));
  v.Tick();
  EXPECT_EQ(v.m_nSubpage, 0);
  // Subpage 2 is written before subpage 1; the index row has to come out sorted all the same.
  Page("100_02.dat", PageBytes().Text(5, 0, "two"));
  v.ShowPage(100, 0);
  v.Tick();
  Page("100_01.dat", PageBytes().Text(5, 0, "one"));
  v.ShowPage(100, 0);
  v.Tick();
  EXPECT_EQ(std::vector<int>(v.m_index.Row(100), v.m_index.Row(100) + 3), (std::vector<int>{0, 1, 2}));
  // AddPage comes once for each new subpage, here three times for page 100, so an IPageLists has
  // to expect repeats.
  EXPECT_EQ(lists.added, (std::vector<int>{100, 100, 100}));

  // After the last listed subpage the walk goes on to the next page number, even though 101 has no
  // file.
  const int walk[][2] = {{100, 1}, {100, 2}, {101, 0}};
  for (const auto& w : walk) {
    v.OnNext();
    v.Tick();
    EXPECT_EQ(v.m_nPage, w[0]);
    EXPECT_EQ(v.m_nSubpage, w[1]);
  }
  EXPECT_EQ(lists.page, 101);
  EXPECT_EQ(lists.subpage, 0);
  // Cell 529 is row 13, column 9 (13 * 40 + 9), which centres the 22 characters in the 40.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars + 529), 22), "Status : Detecting ...");

  v.OnPrevious();  // 101/0 goes to the last listed subpage of 100
  EXPECT_EQ(v.m_nPage, 100);
  EXPECT_EQ(v.m_nSubpage, 2);
  v.ShowPage(100, 0);
  // 100/0 and 899/0 are the two ends here; a step past either leaves the page as it is.
  v.OnPrevious();
  EXPECT_EQ(v.m_nPage, 100);
  EXPECT_EQ(v.m_nSubpage, 0);
  v.ShowPage(899, 0);
  v.OnNext();
  EXPECT_EQ(v.m_nPage, 899);
}

TEST_F(View, ShowPageTakesOnlyPagesAndSubpagesInRange) {
  CNorvueView& v = MakeView();
  const struct {
    int page, subpage;
    bool taken;
  } cases[] = {{100, 0, true}, {899, 39, true}, {123, 40, false}, {99, 0, false}, {900, 0, false}, {150, -1, false}};
  for (const auto& c : cases) {
    // 345/1 is valid and is none of the cases, so a refused call can be seen to leave the old
    // page.
    v.ShowPage(345, 1);
    v.ShowPage(c.page, c.subpage);
    EXPECT_EQ(v.m_nPage == c.page && v.m_nSubpage == c.subpage, c.taken) << c.page << "/" << c.subpage;
  }
}

TEST_F(View, TheClockRunsBetweenLoadsAndStopsWithoutDigits) {
  CNorvueView& v = MakeView();
  Page("100_00.dat", PageBytes().Text(0, 32, "23:59:59").Text(3, 0, "news"));
  v.Tick();
  EXPECT_EQ(v.Page()->m_nHours, 23);
  // Nine ticks fill up the second. The tenth after the load finds the file unchanged and moves the
  // clock on by one second, here over midnight.
  for (int i = 1; i < 10; ++i) v.Tick();
  v.Tick();  // the next second: the file is unchanged
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars + 32), 8), "00:00:00");

  Page("100_00.dat", PageBytes().Text(0, 32, "no clock").Text(3, 0, "other"));
  v.ShowPage(100, 0);
  v.Tick();
  // The second round meets an unchanged file, the case in which a running clock would move on;
  // without digits the eight cells stay.
  v.ShowPage(100, 0);
  v.Tick();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars + 32), 8), "no clock");
}

TEST_F(View, AHeldPageStaysWhileNewFilesAreIndexedAndFlashResumes) {
  CNorvueView& v = MakeView();
  Page("100_00.dat", PageBytes().Text(3, 0, "first"));
  v.Tick();
  v.OnHold();
  Page("100_00.dat", PageBytes().Text(3, 0, "second"));
  Page("100_03.dat", PageBytes());
  // The rescan runs in spite of the hold: it lists 100/3 but leaves the cells alone.
  v.ShowPage(100, 0);
  v.Tick();
  EXPECT_EQ(v.Page()->m_chars[120], 'f');
  EXPECT_TRUE(v.m_index.Listed(100, 3));
  v.OnFlash();
  v.ShowPage(100, 0);
  v.Tick();
  EXPECT_EQ(v.Page()->m_chars[120], 's');
  // A page file that goes stays indexed; the page stays with its clock.
  std::remove(home_.File("TeleText/Data/100_00.dat").c_str());
  v.ShowPage(100, 0);
  v.Tick();
  EXPECT_EQ(v.Page()->m_chars[120], 's');
}

TEST_F(View, ALinkClickedGoesToItsPage) {
  CNorvueView& v = MakeView(400, 300);  // cells of 10 x 12
  Page("100_00.dat", PageBytes().Text(3, 9, "234"));
  Page("234_05.dat", PageBytes());
  v.Tick();
  ASSERT_EQ(v.Page()->m_nLinks, 1);
  // 234 stands in row 3, columns 9 to 11, so its box spans x 90 to 120 and y 36 to 48.
  EXPECT_EQ(v.LinkAt(CPoint(89, 40)), nullptr);
  EXPECT_NE(v.LinkAt(CPoint(90, 36)), nullptr);
  EXPECT_NE(v.LinkAt(CPoint(120, 48)), nullptr);  // bounds included
  EXPECT_EQ(v.LinkAt(CPoint(121, 40)), nullptr);
  v.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(95, 40));
  EXPECT_EQ(v.m_nPage, 234);
  // 5 is the only subpage listed for 234, so the link leads there and not to 0. The old links are
  // gone at once, before a tick loads the new page.
  EXPECT_EQ(v.m_nSubpage, 5);
  EXPECT_EQ(v.Page()->m_nLinks, 0);
}

// The subtitle strip follows a clicked link as the teletext window does.
TEST_F(View, ALinkClickedInSubtitleModeGoesToItsPage) {
  // With a page number here the files come from Subtitle/Data; TearDown sets it back to 0 for the
  // next test.
  norvue::g_nSubtitlePage = 100;
  CNorvueView& v = MakeView(400, 300);
  Page("100_00.dat", PageBytes().Text(3, 9, "234"), "Subtitle/Data");
  v.Tick();
  ASSERT_EQ(v.Page()->m_nLinks, 1);
  v.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(95, 40));
  EXPECT_EQ(v.m_nPage, 234);
  EXPECT_EQ(v.m_nSubpage, 0) << "no file of the page listed yet";
}

// The picture has the client area's size, but never less than the page, which it always holds whole.
TEST_F(View, SaveAsExportsThePictureAtTheNextTick) {
  // Code 0x01 selects red and 0x1D makes it the background, so the rest of row 3 becomes a solid
  // red bar.
  Page("100_00.dat", PageBytes().Codes(3, 0, {0x01, 0x1D}));
  const struct {
    int width, height, wantWidth, wantHeight;
  } sizes[] = {{420, 320, 420, 320}, {400, 300, 400, 300}, {300, 200, 400, 300}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    CNorvueView& v = MakeView(c.width, c.height);
    v.Tick();
    // From the second round on page.bmp exists and the overwrite question comes up, so its answer
    // is queued before the file is chosen.
    bool again = !home_.Read("page.bmp").empty();
    mfc::test::OnNextFileDialog([again](CFileDialog* dlg) {
      if (again) mfc::test::AnswerMessageBox(IDYES);  // save over the last picture
      mfc::test::FileDialogChoose(dlg, "C:\\page.bmp");
    });
    v.OnSaveAs();
    EXPECT_TRUE(v.m_bExportRequested);
    v.Tick();
    EXPECT_FALSE(v.m_bExportRequested);
    std::string file = home_.Read("page.bmp");
    ASSERT_GT(file.size(), 54u);
    gdi::BmpImage img;
    ASSERT_TRUE(gdi::DecodeBmp(std::vector<uint8_t>(file.begin(), file.end()), &img));
    EXPECT_EQ(img.width, c.wantWidth);
    EXPECT_EQ(img.height, c.wantHeight);
    EXPECT_EQ(img.Pixel(50, 40), 0xFF0000u);   // red background of row 3
    EXPECT_EQ(img.Pixel(395, 40), 0xFF0000u);  // to the page's last column
    parent_.DestroyWindow();
  }
}

TEST_F(View, PrintingDrawsThePageOverThePrintersPage) {
  CNorvueView& v = MakeView();
  Page("100_00.dat", PageBytes().Codes(3, 0, {0x01, 0x1D}));
  v.Tick();
  v.SendMessage(WM_COMMAND, ID_NORVUE_PRINT, 0);
  HDC printer = mfc::test::LastPrinterDC();
  ASSERT_TRUE(printer);
  const gdi::PrintJob* job = gdi::PrinterJob(printer);
  ASSERT_TRUE(job);
  ASSERT_EQ(job->pages.size(), 1u);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, job->pages[0]);
  // Row 3 of 25 lies at 36..48 of 300 page units.
  EXPECT_EQ(GetPixel(dc, gdi::kPrinterWidth / 2, gdi::kPrinterHeight * 42 / 300), RGB(255, 0, 0));
  // 60 is the top of row 5 (5 * 12), past the red bar.
  EXPECT_EQ(GetPixel(dc, gdi::kPrinterWidth / 2, gdi::kPrinterHeight * 60 / 300), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
}

TEST_F(View, TheGlyphFileFollowsTheTeletextLanguage) {
  auto set = [](HKEY root, bool value, DWORD language) {
    HKEY k;
    RegCreateKeyExA(root, "Software\\Zolta\\Sarnovite", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    if (value) RegSetValueExA(k, "Teletext Language", 0, REG_DWORD, reinterpret_cast<BYTE*>(&language), 4);
    RegCloseKey(k);
  };
  EXPECT_STREQ(norvue::GlyphFileName(norvue::ReadTeletextLanguage()), "English.b");
  set(HKEY_LOCAL_MACHINE, true, 1);
  EXPECT_STREQ(norvue::GlyphFileName(norvue::ReadTeletextLanguage()), "Turkish.b");
  set(HKEY_CURRENT_USER, false, 0);  // the key without the value
  // The user's key counts as soon as it exists: without the value it gives English, though the
  // machine's key still says 1.
  EXPECT_STREQ(norvue::GlyphFileName(norvue::ReadTeletextLanguage()), "English.b");
  set(HKEY_CURRENT_USER, true, 3);
  EXPECT_STREQ(norvue::GlyphFileName(norvue::ReadTeletextLanguage()), "German.b");
  set(HKEY_CURRENT_USER, true, 2);
  EXPECT_STREQ(norvue::GlyphFileName(norvue::ReadTeletextLanguage()), "Swedish.b");
  set(HKEY_CURRENT_USER, true, 7);
  EXPECT_STREQ(norvue::GlyphFileName(norvue::ReadTeletextLanguage()), "English.b");
}

TEST_F(View, AMissingGlyphFileIsShownAndTheViewStillStarts) {
  std::remove(home_.File("English.b").c_str());
  // Queued before the view is made, because the message box comes up while it is being created.
  win32::QueueModalAnswer(win32::kModalMessageBox, IDOK);
  CNorvueView& v = MakeView();
  EXPECT_TRUE(v.m_bLoadFailed);
  auto shown = win32::ModalHistory();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().text, "Can't open file for reading :\nC:\\English.b");
  Page("100_00.dat", PageBytes().Text(3, 0, "x"));
  v.Tick();
  EXPECT_EQ(v.Page()->m_chars[120], 'x');
}

TEST(ViewerProgramFolder, FromTheCommandLine) {
  // A quoted path ends at its closing quote and a bare one at the first space, so backslashes in
  // the arguments do not count. A name without a folder gives C:\.
  const struct {
    const char* line;
    const char* folder;
  } cases[] = {
      {"\"C:\\norvue.exe\" 888", "C:\\"},
      {"C:\\tv\\norvue.exe", "C:\\tv\\"},
      {"\"C:\\my tv\\norvue.exe\" C:\\x\\y", "C:\\my tv\\"},
      {"C:\\tv\\norvue.exe C:\\x\\y", "C:\\tv\\"},
      {"norvue", "C:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(norvue::ProgramFolder(c.line), c.folder) << c.line;
}

}  // namespace
