/*
 * Saves teletext pages to .ttx files, browses them record by record, and runs the Find and Go To
 * dialogs, working through a live CNorvueView. The saved-file tests put page files into the home
 * folder, let Tick index and load them, then compare the file's bytes or the cells in m_chars. A
 * saved file is an 8-byte header (kind, record count) followed by 979-byte records: page, subpage
 * and 971 page bytes. A dialog callback is queued first, because the command runs it while the
 * dialog is up and returns once the dialog has closed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "mfc/controls.h"
#include "mfc/filedlg.h"
#include "mfc/ui_test.h"
#include "sarn/child_process.h"
#include "viewer/FindPageDlg.h"
#include "viewer/GotoPageDlg.h"
#include "viewer/TtxFile.h"
#include "viewer/ViewerIds.h"
#include "viewer_fixture.h"
#include "win32/path.h"

namespace {

using norvue::test::PageBytes;

class SavedFiles : public norvue::test::ViewerTest {};

// Reads four bytes, lowest first: 02 00 00 00 gives 2. The uint8_t casts keep bytes of 0x80 and up
// from sign-extending where char is signed. The caller has to make sure that at + 3 lies inside
// the string.
uint32_t U32(const std::string& s, size_t at) {
  return uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8) | (uint8_t(s[at + 2]) << 16) | (uint32_t(uint8_t(s[at + 3])) << 24);
}

// Kind 1 saves the subpage shown, kind 2 the listed subpages of its page, and kind 3 those of the
// pages that share its hundreds digit.
TEST_F(SavedFiles, TheThreeKindsHoldTheSubpageThePageOrTheMagazine) {
  CNorvueView& v = MakeView();
  // Before anything was loaded, a saved subpage has zero page bytes.
  ASSERT_TRUE(v.SaveTtx(1, "C:\\empty.ttx"));
  std::string empty = home_.Read("empty.ttx");
  ASSERT_EQ(empty.size(), 8u + 979);
  EXPECT_EQ(empty.substr(16), std::string(971, '\0'));

  // The file name in row 3 makes the pages differ. 400_00 belongs to the next magazine and must
  // stay out of the 3xx save.
  for (const char* name : {"345_00.dat", "345_01.dat", "345_02.dat", "300_04.dat", "399_00.dat", "400_00.dat"})
    Page(name, PageBytes().Text(3, 0, name));
  v.ShowPage(345, 0);
  v.Tick();  // the first rescan that finds the page chooses its first subpage
  v.ShowPage(345, 1);
  v.Tick();
  ASSERT_TRUE(v.SaveTtx(2, "C:\\page.ttx"));
  std::string page = home_.Read("page.ttx");
  ASSERT_EQ(page.size(), 2945u);
  EXPECT_EQ(U32(page, 0), 2u);
  EXPECT_EQ(U32(page, 4), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(U32(page, 8 + 979 * i + 4), uint32_t(i));

  // A listed subpage whose file is gone keeps its record, with zero page bytes.
  std::remove(home_.File("TeleText/Data/345_02.dat").c_str());
  ASSERT_TRUE(v.SaveTtx(2, "C:\\gone.ttx"));
  std::string gone = home_.Read("gone.ttx");
  ASSERT_EQ(gone.size(), 2945u);
  EXPECT_EQ(U32(gone, 4), 3u);
  EXPECT_EQ(U32(gone, 8 + 979 * 2), 345u);
  EXPECT_EQ(U32(gone, 8 + 979 * 2 + 4), 2u);
  EXPECT_EQ(gone.substr(8 + 979 * 2 + 8), std::string(971, '\0'));
  // The first two records, bytes 0 to 1965, come out as before: one missing file must not shift or
  // blank its neighbours.
  EXPECT_EQ(gone.substr(0, 8 + 979 * 2), page.substr(0, 8 + 979 * 2));
  Page("345_02.dat", PageBytes().Text(3, 0, "345_02.dat"));

  ASSERT_TRUE(v.SaveTtx(3, "C:\\magazine.ttx"));
  std::string magazine = home_.Read("magazine.ttx");
  ASSERT_EQ(U32(magazine, 4), 5u);
  // Pages ascend, then subpages within a page, whatever order the files were written in: 345 came
  // before 300 above.
  const uint32_t order[][2] = {{300, 4}, {345, 0}, {345, 1}, {345, 2}, {399, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(U32(magazine, 8 + 979 * i), order[i][0]);
    EXPECT_EQ(U32(magazine, 8 + 979 * i + 4), order[i][1]);
  }
  ASSERT_TRUE(v.SaveTtx(1, "C:\\sub.ttx"));
  std::string sub = home_.Read("sub.ttx");
  EXPECT_EQ(U32(sub, 8), 345u);
  EXPECT_EQ(U32(sub, 12), 1u);
  EXPECT_EQ(sub.substr(16, 971), home_.Read("TeleText/Data/345_01.dat").substr(0, 971));
  EXPECT_FALSE(v.m_held.Get());  // saving releases the hold
  EXPECT_FALSE(v.SaveTtx(1, "C:\\no such folder\\x.ttx"));
}

TEST_F(SavedFiles, AnOpenedFileIsBrowsedRecordByRecordAndFlashReturnsToTheLivePage) {
  CNorvueView& v = MakeView();
  Page("100_00.dat", PageBytes().Text(3, 0, "live"));
  v.Tick();
  std::vector<norvue::TtxRecord> records(3);
  for (int i = 0; i < 3; ++i) {
    PageBytes page;
    // The two hex digits of 0x40 + i read as 40, 41 and 42, which agrees with the record pages 340
    // to 342.
    page.HeaderPage(static_cast<uint8_t>(0x40 + i)).Text(3, 0, "record" + std::to_string(i));
    std::string bytes = page.Str();
    std::memcpy(records[i].bytes, bytes.data(), 971);
    records[i].page = 340 + i;
  }
  ASSERT_TRUE(norvue::WriteTtxFile("C:\\three.ttx", 2, records));
  EXPECT_FALSE(v.OpenTtx("C:\\missing.ttx"));
  EXPECT_FALSE(v.m_bStoredMode);
  ASSERT_TRUE(v.OpenTtx("C:\\three.ttx"));
  v.Tick();
  // m_chars holds rows of 40 cells without gaps: the header starts at 0 and row 3 at 3 * 40 = 120.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars), 12), "    --- 340 ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars + 120), 7), "record0");
  CCmdUI ui;
  // Catches what the update handler passes to Enable. It starts as TRUE, so FALSE proves that the
  // handler ran and turned the command off.
  struct Probe : CCmdUI {
    BOOL enabled = TRUE;
    void Enable(BOOL on) override { enabled = on; }
  } probe;
  v.OnUpdateFileCommands(&probe);
  EXPECT_FALSE(probe.enabled);

  const char* walk[] = {"record1", "record2", "record2"};
  for (const char* want : walk) {
    v.OnNext();
    v.Tick();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars + 120), 7), want);
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars), 12), "    --- 342 ");
  v.OnPrevious();
  v.Tick();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars + 120), 7), "record1");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars), 12), "    --- 341 ");
  // The live index keeps growing meanwhile.
  Page("222_00.dat", PageBytes());
  // Ten ticks of 100 ms span a second and so take in the next rescan, which lists files even while
  // a stored record is shown.
  for (int i = 0; i < 10; ++i) v.Tick();
  EXPECT_TRUE(v.m_index.Listed(222, 0));

  v.OnFlash();
  EXPECT_FALSE(v.m_bStoredMode);
  v.ShowPage(100, 0);
  v.Tick();  // the page file is unchanged, yet the live page is back
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars + 120), 4), "live");
}

// A magazine without page files saves a file of no record; the viewer opens it again.
// Saves three records over C:\\old.ttx of the home args[0] with files limited
// to 1 KiB; 0 when the save reported the failure.
SARN_CHILD(TtxOnAFullDisk) {
  win32::SetHomeFolder(args.at(0));
  // Three records need 8 + 3 * 979 = 2945 bytes, so the write cannot fit into 1024. The exit codes
  // tell the outcomes apart: 1 when the limit could not be set, 2 when the save claimed success.
  if (!sarn::test::LimitFileSize(1024)) return 1;
  return norvue::WriteTtxFile("C:\\old.ttx", 2, std::vector<norvue::TtxRecord>(3)) ? 2 : 0;
}

// The old file of 987 bytes fits under the child's limit and the new one does not, so a save that
// emptied or overwrote the old file before the new one was complete would show up in the
// comparison.
TEST_F(SavedFiles, ASaveThatCannotBeWrittenLeavesTheOldFileWhole) {
  std::vector<norvue::TtxRecord> old(1);
  old[0].page = 777;
  ASSERT_TRUE(norvue::WriteTtxFile("C:\\old.ttx", 1, old));
  const std::string before = home_.Read("old.ttx");
  ASSERT_EQ(before.size(), 8u + sizeof(norvue::TtxRecord));
  EXPECT_EQ(sarn::test::RunChild("TtxOnAFullDisk", {home_.Path()}), 0);
  EXPECT_EQ(home_.Read("old.ttx"), before);
}

TEST_F(SavedFiles, AFileWithoutRecordsOpensOnABlankPage) {
  CNorvueView& v = MakeView();
  Page("100_00.dat", PageBytes().Text(3, 0, "live"));
  v.Tick();
  // No page of magazine 5 is listed, so the kind 3 save has a count of 0 and consists of the
  // header alone.
  v.ShowPage(500, 0);
  ASSERT_TRUE(v.SaveTtx(3, "C:\\none.ttx"));
  ASSERT_EQ(home_.Read("none.ttx").size(), 8u);
  ASSERT_TRUE(v.OpenTtx("C:\\none.ttx"));
  EXPECT_TRUE(v.m_bStoredMode);
  v.Tick();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Page()->m_chars + 120), 4), "    ");
  v.OnNext();
  v.OnPrevious();
  EXPECT_EQ(v.m_nStoredIndex, 0);
  // Not a saved file: too short for its header.
  home_.Write("short.ttx", std::string("\x02\0\0", 3));
  // Back to live mode first; otherwise the flag checked below would still be set from none.ttx.
  v.OnFlash();
  EXPECT_FALSE(v.OpenTtx("C:\\short.ttx"));
  EXPECT_FALSE(v.m_bStoredMode);
}

// A step reads the file again, so it can fail in the middle of browsing. The place may move only
// together with the record shown.
TEST_F(SavedFiles, AFileGoneWhileBrowsedKeepsTheRecordShownAndItsPlace) {
  CNorvueView& v = MakeView();
  std::vector<norvue::TtxRecord> records(3);
  for (int i = 0; i < 3; ++i) {
    std::string bytes = PageBytes().Text(3, 0, "record" + std::to_string(i)).Str();
    std::memcpy(records[i].bytes, bytes.data(), 971);
  }
  ASSERT_TRUE(norvue::WriteTtxFile("C:\\three.ttx", 2, records));
  const std::string file = home_.Read("three.ttx");
  ASSERT_TRUE(v.OpenTtx("C:\\three.ttx"));
  v.Tick();
  auto shown = [&v] { return std::string(reinterpret_cast<char*>(v.Page()->m_chars + 120), 7); };
  std::remove(home_.File("three.ttx").c_str());
  v.OnNext();
  v.Tick();
  EXPECT_EQ(shown(), "record0");
  home_.Write("three.ttx", file);
  // Had the failed step moved the place from 0 to 1 all the same, this one would show record2.
  v.OnNext();
  v.Tick();
  EXPECT_EQ(shown(), "record1");  // the next of the record shown, none skipped
  std::remove(home_.File("three.ttx").c_str());
  v.OnPrevious();
  v.Tick();
  EXPECT_EQ(shown(), "record1");
  home_.Write("three.ttx", file);
  v.OnPrevious();
  v.Tick();
  EXPECT_EQ(shown(), "record0");
}

TEST_F(SavedFiles, SaveAndOpenAskForTheirFiles) {
  CNorvueView& v = MakeView();
  Page("100_00.dat", PageBytes().Text(3, 0, "x"));
  v.Tick();
  std::string filter;
  mfc::test::OnNextFileDialog([&](CFileDialog* dlg) {
    // A filter is a run of strings separated by zero bytes, so the std::string takes only the
    // first one, the description.
    filter = dlg->m_ofn.lpstrFilter ? dlg->m_ofn.lpstrFilter : "";
    mfc::test::FileDialogChoose(dlg, "C:\\chosen.ttx");
  });
  v.OnSaveSubPage();
  EXPECT_EQ(filter, "DVB Teletext File(*.ttx)");
  EXPECT_EQ(home_.Read("chosen.ttx").size(), 8u + 979);
  mfc::test::OnNextFileDialog([](CFileDialog* dlg) { mfc::test::FileDialogCancel(dlg); });
  v.OnFileOpen();
  EXPECT_FALSE(v.m_bStoredMode);
  mfc::test::OnNextFileDialog([](CFileDialog* dlg) { mfc::test::FileDialogChoose(dlg, "C:\\chosen.ttx"); });
  v.OnFileOpen();
  EXPECT_TRUE(v.m_bStoredMode);
}

class Dialogs : public norvue::test::ViewerTest {};

// The search is case-sensitive, runs over the page as displayed rather than over the file's bytes,
// and lists its hits in page order without the file extension.
TEST_F(Dialogs, FindListsEveryPageFileHoldingTheText) {
  CNorvueView& v = MakeView();
  Page("100_00.dat", PageBytes().Text(5, 0, "Weather today"));
  Page("200_03.dat", PageBytes().Text(7, 10, "weather"));
  Page("300_00.dat", PageBytes().Text(23, 39, "Q").Text(24, 0, "row 24 is always blank"));
  Page("400_00.dat", PageBytes().Text(3, 0, "nothing"));
  Page("999_00.dat", PageBytes().Text(3, 0, "Weather"));
  home_.Write("TeleText/Data/notes.dat", "Weather");
  // Files of 52 bytes or fewer are ignored, as on display; 53 bytes hold a cell of row 1.
  home_.Write("TeleText/Data/500_00.dat", PageBytes().Str().substr(0, 52));
  home_.Write("TeleText/Data/501_00.dat", PageBytes().Text(1, 0, "x").Str().substr(0, 53));
  struct Search {
    const char* text;
    std::vector<std::string> found;
  };
  // The Q is at cell 23 * 40 + 39 = 959 and the 40 blanks of row 24 follow in cells 960 to 999.
  // The match crosses the end of a row, and a search that stopped one cell early would miss it.
  const std::string lastCells = "Q" + std::string(40, ' ');
  // None of the texts written above has a "-"; it is found in the "---" of the header, so row 0 is
  // searched too. An empty text finds nothing rather than every page.
  const Search searches[] = {
      {"Weather", {"100_00"}},
      {"eather", {"100_00", "200_03"}},
      {lastCells.c_str(), {"300_00"}},  // the match ends at the page's last cell
      {"-", {"100_00", "200_03", "300_00", "400_00", "501_00"}},
      {"", {}},
  };
  for (const Search& s : searches) {
    SCOPED_TRACE(s.text);
    std::vector<std::string> found;
    mfc::test::OnNextDialog([&](CDialog* d) {
      auto* dlg = static_cast<CFindPageDlg*>(d);
      mfc::test::Type(dlg, IDC_FIND_TEXT, s.text);
      mfc::test::Click(dlg, IDC_FIND_RUN);
      auto* list = static_cast<CListBox*>(dlg->GetDlgItem(IDC_FIND_LIST));
      for (int i = 0; i < list->GetCount(); ++i) {
        CString t;
        list->GetText(i, t);
        found.push_back(static_cast<LPCSTR>(t));
      }
      mfc::test::Click(dlg, IDC_FIND_EXIT);
    });
    v.OnFind();
    EXPECT_EQ(found, s.found);
  }
}

// ShowPage refuses subpages above 39, so reaching 123/45 shows that a choice in the Find dialog
// does not go through that check.
TEST_F(Dialogs, ChoosingAFoundEntryShowsItsPageWithoutTheRangeCheck) {
  CNorvueView& v = MakeView();
  Page("123_45.dat", PageBytes().Text(5, 0, "needle"));
  mfc::test::OnNextDialog([&](CDialog* d) {
    auto* dlg = static_cast<CFindPageDlg*>(d);
    mfc::test::Type(dlg, IDC_FIND_TEXT, "needle");
    mfc::test::Click(dlg, IDC_FIND_RUN);
    dlg->ChooseSelected();
    mfc::test::Click(dlg, IDC_FIND_EXIT);
  });
  v.OnFind();
  EXPECT_EQ(v.m_nPage, 123);
  EXPECT_EQ(v.m_nSubpage, 45);
  v.Tick();
  EXPECT_EQ(v.Page()->m_chars[200], 'n');
}

TEST_F(Dialogs, ADoubleClickOrEnterOnTheListChoosesTheEntry) {
  const struct {
    const char* how;
    std::function<void(CDialog*, CWnd* list)> act;
    bool chosen;
  } ways[] = {
      {"double click",
       [](CDialog* d, CWnd* list) {
         d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIND_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(list->m_hWnd));
       },
       true},
      {"Enter on the list",
       [](CDialog* d, CWnd* list) {
         MSG m{list->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
         EXPECT_TRUE(d->PreTranslateMessage(&m));
       },
       true},
      {"Enter in the edit",
       [](CDialog* d, CWnd*) {
         // The same key aimed at the edit must choose nothing, so the dialog has to look at which
         // window the key is meant for.
         MSG m{d->GetDlgItem(IDC_FIND_TEXT)->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
         d->PreTranslateMessage(&m);
       },
       false},
  };
  Page("321_04.dat", PageBytes().Text(5, 0, "needle"));
  for (const auto& w : ways) {
    SCOPED_TRACE(w.how);
    CNorvueView& v = MakeView();
    mfc::test::OnNextDialog([&](CDialog* d) {
      mfc::test::Type(d, IDC_FIND_TEXT, "needle");
      mfc::test::Click(d, IDC_FIND_RUN);
      w.act(d, d->GetDlgItem(IDC_FIND_LIST));
      mfc::test::Click(d, IDC_FIND_EXIT);
    });
    v.OnFind();
    EXPECT_EQ(v.m_nPage, w.chosen ? 321 : 100);
    EXPECT_EQ(v.m_nSubpage, w.chosen ? 4 : 0);
    // The next round creates parent_ again, so its window has to be gone by then; the view goes
    // with it.
    parent_.DestroyWindow();
  }
}

TEST_F(Dialogs, CaptionsAndButtonsOfBothDialogs) {
  CNorvueView& v = MakeView();
  std::string findCaption, gotoCaption;
  // These start as true because false is expected, so a callback that never ran cannot pass.
  bool okShown = true, okEnabled = true, cancelShown = true;
  std::string findButton, exitButton;
  mfc::test::OnNextDialog([&](CDialog* d) {
    char buf[64] = {};
    d->GetWindowText(buf, sizeof buf);
    findCaption = buf;
    findButton = mfc::test::Text(d, IDC_FIND_RUN);
    exitButton = mfc::test::Text(d, IDC_FIND_EXIT);
    okShown = d->GetDlgItem(IDOK)->GetStyle() & WS_VISIBLE;
    okEnabled = d->GetDlgItem(IDOK)->IsWindowEnabled();
    cancelShown = d->GetDlgItem(IDCANCEL)->GetStyle() & WS_VISIBLE;
    mfc::test::Click(d, IDC_FIND_EXIT);
  });
  v.OnFind();
  mfc::test::OnNextDialog([&](CDialog* d) {
    char buf[64] = {};
    d->GetWindowText(buf, sizeof buf);
    gotoCaption = buf;
    mfc::test::Click(d, IDCANCEL);
  });
  v.OnGoTo();
  EXPECT_EQ(findCaption, "Find String ...");
  EXPECT_EQ(findButton, "Find");
  EXPECT_EQ(exitButton, "Exit");
  EXPECT_FALSE(okShown);
  EXPECT_FALSE(okEnabled);
  EXPECT_FALSE(cancelShown);
  EXPECT_EQ(gotoCaption, "Goto Page/SubPage");
}

TEST_F(Dialogs, GoToOffersTheIndexedPagesAndChecksTheChoice) {
  CNorvueView& v = MakeView();
  struct Run {
    const char* what;
    std::function<void(CDialog*)> script;
    int page, subpage;
  };
  // An empty index: the texts are "100" and "0".
  std::string pageText, subText;
  mfc::test::OnNextDialog([&](CDialog* d) {
    pageText = mfc::test::Text(d, IDC_PAGE_COMBO);
    subText = mfc::test::Text(d, IDC_SUBPAGE_COMBO);
    mfc::test::Click(d, IDOK);
  });
  // 345 is in range but not in the index, so the dialog falls back on 100/0 and OK takes the view
  // there.
  v.ShowPage(345, 0);
  v.OnGoTo();
  EXPECT_EQ(pageText, "100");
  EXPECT_EQ(subText, "0");
  EXPECT_EQ(v.m_nPage, 100);

  v.m_index.Add(150, 2);
  v.m_index.Add(850, 4);
  v.m_index.Add(850, 7);
  std::vector<std::string> pages, subpages;
  mfc::test::OnNextDialog([&](CDialog* d) {
    auto* combo = static_cast<CComboBox*>(d->GetDlgItem(IDC_PAGE_COMBO));
    for (int i = 0; i < combo->GetCount(); ++i) {
      CString t;
      combo->GetLBText(i, t);
      pages.push_back(static_cast<LPCSTR>(t));
    }
    // SetCurSel sends no notification, so the CBN_SELCHANGE that a user's choice would cause is
    // sent by hand. It makes the dialog fill in the subpages of 850.
    combo->SetCurSel(1);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAGE_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
    auto* sub = static_cast<CComboBox*>(d->GetDlgItem(IDC_SUBPAGE_COMBO));
    for (int i = 0; i < sub->GetCount(); ++i) {
      CString t;
      sub->GetLBText(i, t);
      subpages.push_back(static_cast<LPCSTR>(t));
    }
    mfc::test::Click(d, IDOK);
  });
  v.OnGoTo();
  EXPECT_EQ(pages, (std::vector<std::string>{"150", "850"}));
  EXPECT_EQ(subpages, (std::vector<std::string>{"4", "7"}));
  EXPECT_EQ(v.m_nPage, 850);
  EXPECT_EQ(v.m_nSubpage, 4);

  // A page has to be in range but need not be listed, as 777 shows. The pair is taken or refused
  // as a whole: 777/40 leaves 850/4 and does not move to 777. "abc" and an empty page read as 0,
  // which is below 100 and refused.
  const struct {
    const char* page;
    const char* subpage;
    int wantPage, wantSubpage;
  } typed[] = {{"777", "39", 777, 39}, {"777", "40", 850, 4}, {"950", "0", 850, 4}, {"abc", "1", 850, 4},
               // Read as numbers, as the frame reads typed digits: an empty subpage is 0.
               {"777", "", 777, 0}, {"", "3", 850, 4}, {"321", "x", 321, 0}};
  for (const auto& t : typed) {
    v.ShowPage(850, 4);
    mfc::test::OnNextDialog([&](CDialog* d) {
      d->SetDlgItemText(IDC_PAGE_COMBO, t.page);
      d->SetDlgItemText(IDC_SUBPAGE_COMBO, t.subpage);
      mfc::test::Click(d, IDOK);
    });
    v.OnGoTo();
    EXPECT_EQ(v.m_nPage, t.wantPage) << t.page << "/" << t.subpage;
    EXPECT_EQ(v.m_nSubpage, t.wantSubpage) << t.page << "/" << t.subpage;
  }
}

TEST_F(Dialogs, GoToRefillsTheSubpagesOnlyForATypedListedPage) {
  CNorvueView& v = MakeView();
  v.m_index.Add(150, 2);
  v.m_index.Add(850, 4);
  v.m_index.Add(850, 7);
  v.ShowPage(150, 2);
  // The steps run in one open dialog, so each list depends on the step before: once 850 has filled
  // in 4 and 7, the unlisted 851 keeps them, and "abc" keeps the 2 that 150 brought back.
  const struct {
    const char* typed;
    std::vector<std::string> subpages;
  } steps[] = {
      {"8", {"2"}},          // the start of 850, but no page
      {"85", {"2"}},
      {"850", {"4", "7"}},
      {"851", {"4", "7"}},   // not listed: the list stays
      {"150", {"2"}},
      {"abc", {"2"}},
  };
  std::vector<std::vector<std::string>> seen;
  mfc::test::OnNextDialog([&](CDialog* d) {
    auto* combo = static_cast<CComboBox*>(d->GetDlgItem(IDC_PAGE_COMBO));
    auto* sub = static_cast<CComboBox*>(d->GetDlgItem(IDC_SUBPAGE_COMBO));
    for (const auto& step : steps) {
      combo->SetWindowText(step.typed);
      d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAGE_COMBO, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
      std::vector<std::string> list;
      for (int i = 0; i < sub->GetCount(); ++i) {
        CString t;
        sub->GetLBText(i, t);
        list.push_back(static_cast<LPCSTR>(t));
      }
      seen.push_back(list);
    }
    mfc::test::Click(d, IDCANCEL);
  });
  v.OnGoTo();
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], steps[i].subpages) << steps[i].typed;
  EXPECT_EQ(v.m_nPage, 150);  // Cancel changes nothing
}

}  // namespace
