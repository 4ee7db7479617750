// The summary after a scan: its caption and text; OK makes the favourites of
// the checked channels and settles the current channel, Esc only closes.
#include <cstring>
#include <string>
#include <vector>

#include "ScanDialogFrame.h"
#include "app/ProgramRecord.h"
#include "scan/ScanSummaryDlg.h"

namespace scantest {
namespace {

ProgramNode* Record(const char* name, int number, int checked, ProgramNode* next) {
  auto* node = new ProgramNode{};
  node->kind = kSourceTerrestrial;
  node->number = number;
  node->checked = checked;
  node->videoPid = 101;
  std::strncpy(node->name, name, sizeof node->name - 1);
  node->pNext = next;
  return node;
}

std::vector<std::string> Names(const ProgramNode* list) {
  std::vector<std::string> out;
  for (; list; list = list->pNext) out.push_back(list->name);
  return out;
}

class ScanSummaryTest : public ScanDialogTest {
 protected:
  void SetUp() override {
    ScanDialogTest::SetUp();
    // As a scan leaves the frame: the terrestrial list with one unticked channel
    // the user had, every digital record a favourite, the old channel current.
    frame_.m_pTerrestrialList =
        Record("Valley One", 1, 1, Record("Old Local", 2, 0, Record("Valley Two", 3, 1, nullptr)));
    frame_.m_pFavoriteList = Record("Valley One", 1, 1, Record("Old Local", 2, 0, Record("Valley Two", 3, 1, nullptr)));
    std::strcpy(frame_.m_currentProgram.name, "Gone Channel");
    frame_.m_bScanDone = TRUE;
    frame_.m_nScanTvCount = 2;
  }
};

TEST_F(ScanSummaryTest, ShowsItsCaptionAndTheFramesText) {
  CScanSummaryDlg summary;
  summary.m_strText = "2 TV, 1 Radio";
  std::string caption, text;
  Run(summary, [&](CDialog* d) {
    caption = Caption(d);
    text = mfc::test::Text(d, kScanSummaryTextId);
    d->EndDialog(IDABORT);
  });
  EXPECT_EQ(caption, "Found");
  EXPECT_EQ(text, "2 TV, 1 Radio");
}

TEST_F(ScanSummaryTest, OkMakesTheFavouritesOfTheTickedChannelsEscOnlyCloses) {
  const struct {
    const char* name;
    bool ok;
    std::vector<std::string> favourites;
    const char* current;
  } cases[] = {{"Esc", false, {"Valley One", "Old Local", "Valley Two"}, "Gone Channel"},
               {"OK", true, {"Valley One", "Valley Two"}, "Valley One"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CScanSummaryDlg summary;
    const INT_PTR result = Run(summary, [&](CDialog* d) {
      if (c.ok)
        mfc::test::Click(d, IDOK);
      else
        mfc::test::Key(VK_ESCAPE);
    });
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    EXPECT_EQ(Names(frame_.m_pFavoriteList), c.favourites);
    EXPECT_EQ(frame_.m_bFavoritesChanged, c.ok);
    EXPECT_STREQ(frame_.m_currentProgram.name, c.current);
  }
}

}  // namespace
}  // namespace scantest
