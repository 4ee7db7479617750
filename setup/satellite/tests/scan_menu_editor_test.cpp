// The transponder editor over the scan menu's selected row: what it reads
// from the row, what Edit, Add and Delete write to the database, and the
// menu's list and ticks after it closes.
#include <functional>
#include <string>
#include <vector>

#include "satellite/SatelliteEditDlg.h"
#include "scan_menu_fixture.h"

namespace satellitetest {
namespace {

// Runs the transponder editor nested inside the menu's modal run and compares the menu's rows, or
// the database file, with what the edit should leave. The menu's script selects a row and clicks a
// button, the editor's script fills in fields and presses its own buttons, and the rows are read
// once that click has returned. Both scripts run on the test's stack, so they can capture its
// locals by reference. Polarization and modulation are handled as combo indices in the editor but
// as text in the menu's rows.
class ScanMenuEditorTest : public ScanMenuTest {
 protected:
  // In the menu: selects row, presses button (Edit or Add) and runs editor in the editor;
  // the menu's rows after the editor closed.
  std::vector<Row> EditRow(int row, int button, std::function<void(CDialog*)> editor,
                           const std::vector<bool>& ticks = {}) {
    std::vector<Row> after;
    Run([&](CSatelliteScanMenuDlg* menu) {
      // Without a list the rows keep the ticks the menu opened with.
      if (!ticks.empty()) Tick(menu, ticks);
      Select(menu, row);
      // Has to be queued before the click, because the click opens the editor and does not return
      // until it is closed.
      mfc::test::OnNextDialog([&](CDialog* d) {
        editor(d);
        // An editor its script left open, as after answering No to Delete, is cancelled here;
        // otherwise its modal loop would never return to the menu.
        if (d->GetSafeHwnd()) d->EndDialog(IDCANCEL);
      });
      mfc::test::Click(menu, button);
      after = Rows(menu);
    });
    return after;
  }
  // CB_SETCURSEL raises no CBN_SELCHANGE, so the editor can learn of the choice only by reading
  // the combo.
  static void SetCombo(CDialog* d, int id, int index) { d->SendDlgItemMessage(id, CB_SETCURSEL, index, 0); }
  static int Combo(CDialog* d, int id) { return static_cast<int>(d->SendDlgItemMessage(id, CB_GETCURSEL)); }
};

TEST_F(ScanMenuEditorTest, EditReadsTheRowAndAChangedFrequencyKeepsTheModulation) {
  std::vector<std::string> fields;
  std::vector<int> combos;
  auto editor = [&](CDialog* d) {
    fields = {win32::WindowText(d->m_hWnd), mfc::test::Text(d, kEditFrequencyId), mfc::test::Text(d, kEditSymbolRateId)};
    combos = {Combo(d, kEditPolarizationId), Combo(d, kEditModulationId)};
    d->SetDlgItemText(kEditFrequencyId, "12190");
    mfc::test::Click(d, IDOK);
  };
  // Row 2 is stored as 12188, 27500, polarization 1, modulation 23, and the last two must appear
  // as combo indices 1 and 2. Only the frequency is edited, so the row must still read 8PSK
  // afterwards.
  const std::vector<Row> after = EditRow(2, kMenuEditId, editor, {false, true, true, true});
  EXPECT_EQ(fields, (std::vector<std::string>{"Transponder", "12188", "27500"}));
  EXPECT_EQ(combos, (std::vector<int>{1, 2}));  // H, "SAT_MOD_8PSK"
  // The untick of row 0 stays with the row.
  EXPECT_EQ(after, (std::vector<Row>{{"11494/22000/H", "SAT_MOD_QPSK", "", false},
                                     {"10719/27500/V", "SAT_MOD_QPSK", "", true},
                                     {"12190/27500/H", "SAT_MOD_8PSK", "", true},
                                     {"11054/27500/V", "SAT_MOD_UNKNOWN", "", true}}));
}

TEST_F(ScanMenuEditorTest, EditingACarrierStoredTwiceChangesBothRecords) {
  // The first and third records agree in frequency, symbol rate and polarization but hold
  // modulation 20 and 0, so the match must not depend on the modulation. Editing row 0 has to turn
  // both into V with 8PSK and leave the middle record alone.
  WriteDatabase({{"Sarno_0192.lst", {{11494, 22000, 1, 20}, {10719, 27500, 0, 20}, {11494, 22000, 1, 0}}}});
  const std::vector<Row> after = EditRow(0, kMenuEditId, [&](CDialog* d) {
    SetCombo(d, kEditPolarizationId, 0);
    SetCombo(d, kEditModulationId, 2);
    mfc::test::Click(d, IDOK);
  });
  EXPECT_EQ(after, (std::vector<Row>{{"11494/22000/V", "SAT_MOD_8PSK", "", true},
                                     {"10719/27500/V", "SAT_MOD_QPSK", "", true},
                                     {"11494/22000/V", "SAT_MOD_8PSK", "", true}}));
}

TEST_F(ScanMenuEditorTest, AddAppendsTheTransponderStartingFromTheSelectedRow) {
  std::vector<std::string> texts;
  bool deleteShown = true;
  const std::vector<Row> after = EditRow(1, kMenuAddId, [&](CDialog* d) {
    texts = {win32::WindowText(d->m_hWnd), mfc::test::Text(d, kEditFrequencyId), mfc::test::Text(d, IDCANCEL)};
    deleteShown = mfc::test::IsVisible(d, kEditDeleteId);
    // Symbol rate and polarization are left as taken from row 1, which is why the new row reads
    // 12000/27500/V.
    d->SetDlgItemText(kEditFrequencyId, "12000");
    SetCombo(d, kEditModulationId, 3);
    mfc::test::Click(d, IDOK);
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"Satellite Add", "10719", "Leave"}));
  EXPECT_FALSE(deleteShown);
  ASSERT_EQ(after.size(), 5u);
  // The added row comes last and unticked, unlike the rows the menu opens with, which are ticked.
  EXPECT_EQ(after[4], (Row{"12000/27500/V", "SAT_MOD_16APSK", "", false}));
}

TEST_F(ScanMenuEditorTest, DeleteNeedsTheYesAnswer) {
  // No goes first because it must leave all four transponders in place for the Yes pass, which
  // then expects exactly one of them gone.
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    // Starts each pass afresh, so that exactly one question is expected each time.
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
    const std::string before = home_.Read("satellite.dll");
    bool openAfterAnswer = false;
    // The box comes up inside the click on Delete, so its answer has to be waiting beforehand.
    mfc::test::AnswerMessageBox(answer);
    const std::vector<Row> after = EditRow(1, kMenuEditId, [&](CDialog* d) {
      mfc::test::Click(d, kEditDeleteId);
      openAfterAnswer = d->GetSafeHwnd() && ::IsWindowVisible(d->m_hWnd);
    });
    EXPECT_EQ(Texts(win32::kModalMessageBox), std::vector<std::string>{"Delete it?"});
    EXPECT_EQ(openAfterAnswer, answer == IDNO);
    std::vector<std::string> carriers;
    for (const Row& row : after) carriers.push_back(row.carrier);
    if (answer == IDNO) {
      EXPECT_EQ(home_.Read("satellite.dll"), before);
      EXPECT_EQ(carriers.size(), 4u);
    } else {
      EXPECT_EQ(carriers, (std::vector<std::string>{"11494/22000/H", "12188/27500/H", "11054/27500/V"}));
    }
  }
}

TEST_F(ScanMenuEditorTest, EditWithoutASelectedRowOpensNoEditor) {
  bool opened = false;
  Run([&](CSatelliteScanMenuDlg* menu) {
    mfc::test::OnNextDialog([&](CDialog* d) {
      opened = true;
      d->EndDialog(IDCANCEL);
    });
    mfc::test::Click(menu, kMenuEditId);
  });
  EXPECT_FALSE(opened);
  // The queued script was never used; left in place, it would run on the next dialog some later
  // test opens.
  win32::ClearModalScripts();
}

}  // namespace
}  // namespace satellitetest
