// The scan menu's list: the section's transponders as it opens, the select
// buttons and clicks that tick rows, and the marks the scan's page messages
// leave in the status column.
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/ProgramRecord.h"
#include "display/display.h"
#include "satellite/SatelliteEditDlg.h"
#include "scan/ScanMessages.h"
#include "scan_menu_fixture.h"
#include "tidy_layout.h"
#include "win32/ui_test.h"

namespace satellitetest {
namespace {

// Checks the scan menu's list while the dialog is open. Frame, panel or database values are set
// first; then a lambda given to Run works the menu through its controls and messages, and what it
// copies into locals can be compared after the dialog has gone. kOpened holds the rows the
// fixture's section gives, and the tests on four rows count on its H, V, H, V order. Later tests
// send the menu the scan's page messages and measure the layout of the menu and its editor.
const MenuRow kOpened[] = {{"11494/22000/H", "SAT_MOD_QPSK", "", true},
                                     {"10719/27500/V", "SAT_MOD_QPSK", "", true},
                                     {"12188/27500/H", "SAT_MOD_8PSK", "", true},
                                     {"11054/27500/V", "SAT_MOD_UNKNOWN", "", true}};

// The mask names the fields GetColumn fills in, here the text and the width. The text lands in the
// local buffer and is copied into the returned string, so nothing points at the buffer afterwards;
// width must not be null.
std::string ColumnHeader(CListCtrl& list, int column, int* width) {
  char text[64] = {};
  LVCOLUMN info{};
  info.mask = LVCF_TEXT | LVCF_WIDTH;
  info.pszText = text;
  info.cchTextMax = sizeof text;
  list.GetColumn(column, &info);
  *width = info.cx;
  return text;
}

TEST_F(ScanMenuTest, OpensOnTheSectionsTranspondersAllTickedWithItsTextsAndTheSignal) {
  // Set before Run, so that the values are in place when the menu opens. The strength text stops
  // at the top of its scale: 150 is shown as 100%, while a quality of 40 stays 40%.
  frame_.m_nSignalStrength = 150;
  frame_.m_nSignalQuality = 40;
  std::vector<Row> rows;
  std::vector<std::pair<std::string, int>> columns;
  std::string caption, close, strength, quality;
  // Starts as the opposite of the expected value, so the check fails if the lambda never ran.
  bool startEnabled = false;
  Run([&](CSatelliteScanMenuDlg* menu) {
    rows = Rows(menu);
    for (int column = 0; column < 4; ++column) {
      int width = 0;
      std::string header = ColumnHeader(menu->GetList(), column, &width);
      columns.emplace_back(header, width);
    }
    caption = win32::WindowText(menu->m_hWnd);
    close = mfc::test::Text(menu, IDOK);
    strength = mfc::test::Text(menu, kPanelStrengthTextId);
    quality = mfc::test::Text(menu, kPanelQualityTextId);
    startEnabled = mfc::test::IsEnabled(menu, kMenuStartScanId);
  });
  EXPECT_EQ(rows, std::vector<MenuRow>(std::begin(kOpened), std::end(kOpened)));
  EXPECT_EQ(columns, (std::vector<std::pair<std::string, int>>{
                         {"Scan", 30}, {"Carrier", 120}, {"Modulation", 160}, {"Status", 230}}));
  EXPECT_EQ(single_.askedSection, 1);
  EXPECT_EQ(caption, "Transponders");
  EXPECT_EQ(close, "Close");
  EXPECT_EQ(strength, "100%");
  EXPECT_EQ(quality, "40%");
  EXPECT_TRUE(startEnabled);
}

TEST_F(ScanMenuTest, RecordingToDiscDisablesStartScan) {
  frame_.m_bDiscRecording = TRUE;
  bool startEnabled = true;
  Run([&](CSatelliteScanMenuDlg* menu) { startEnabled = mfc::test::IsEnabled(menu, kMenuStartScanId); });
  EXPECT_FALSE(startEnabled);
}

TEST_F(ScanMenuTest, WhichSectionsListTransponders) {
  // A panel's section 0 means no Scan was pressed; the positioner's slot 0 is its first satellite.
  diseqc12_.values = single_.values;
  // asked is the section the menu asked its owner for, -1 when it asked for none. The position
  // 0192E gives the same four rows as 0192, so what follows the fourth character does not count.
  const struct {
    const char* name;
    CSatellitePanel* panel;
    int section;
    const char* satellite;
    size_t rows;
    int asked;
  } cases[] = {{"panel section 0", &single_, 0, "Sarno  (0192)", 0, -1},
               {"positioner slot 0", &diseqc12_, 0, "Sarno  (0192)", 4, 0},
               {"satellite without transponders", &single_, 1, "Empty  (0130)", 0, 1},
               {"satellite not in the file", &single_, 1, "Nowhere  (0999)", 0, 1},
               {"position of more than four characters", &single_, 1, "Sarno  (0192E)", 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A section asked for in an earlier case would otherwise remain and pass for this case's
    // answer.
    single_.askedSection = diseqc12_.askedSection = -1;
    single_.section = diseqc12_.section = c.section;
    single_.values.satellite = diseqc12_.values.satellite = c.satellite;
    TestMenu menu(&log_);
    // The table holds base pointers, so the branch hands SetOwnerPanel the panel under its own
    // class.
    if (c.panel == &single_)
      menu.SetOwnerPanel(&single_);
    else
      menu.SetOwnerPanel(&diseqc12_);
    // 99 is neither of the expected counts, 0 and 4, so an unfilled value cannot pass.
    size_t rows = 99;
    Run([&](CSatelliteScanMenuDlg* m) { rows = Rows(m).size(); }, &menu);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(c.panel == &single_ ? single_.askedSection : diseqc12_.askedSection, c.asked);
  }
}

// A list without rows ends Start Scan silently; the request to tick a transponder appears only
// when there are rows to tick.
TEST_F(ScanMenuTest, EmptySatelliteStartsNoScanAndAsksNothing) {
  single_.values.satellite = "Empty  (0130)";
  Run([&](CSatelliteScanMenuDlg* menu) { mfc::test::Click(menu, kMenuStartScanId); });
  EXPECT_EQ(log_.scans, 0);
  EXPECT_TRUE(Texts(win32::kModalMessageBox).empty());
}

TEST_F(ScanMenuTest, SelectButtonsTickByPolarization) {
  const struct {
    const char* name;
    int button;
    std::vector<bool> ticks;
  } cases[] = {{"Select All Hor", kMenuSelectHorizontalId, {true, false, true, false}},
               {"Select All Ver", kMenuSelectVerticalId, {false, true, false, true}},
               {"Un-Select All", kMenuUnselectAllId, {false, false, false, false}},
               {"Select All TP", kMenuSelectAllId, {true, true, true, true}}};
  Run([&](CSatelliteScanMenuDlg* menu) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // For Select All Hor, row 3 (V) must lose its tick and row 2 (H) must gain one, which leaves
      // rows 0 and 2. A button that only added ticks would leave row 3 ticked as well.
      Tick(menu, {true, false, false, true});  // the buttons first clear what the user ticked
      mfc::test::Click(menu, c.button);
      EXPECT_EQ(Ticks(menu), c.ticks);
    }
  });
}

// The ticks are copied after each click, so seen shows the steps one by one: row 1 goes off, then
// on again, and the click in column 0 leaves row 2 ticked.
TEST_F(ScanMenuTest, AClickOnARowOutsideTheCheckBoxColumnTogglesItsTick) {
  std::vector<std::vector<bool>> seen;
  Run([&](CSatelliteScanMenuDlg* menu) {
    CListCtrl& list = menu->GetList();
    auto clickAt = [&](int row, int column, int x) {
      CRect cell;
      list.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
      // For column 0, LVIR_BOUNDS gives the rectangle of the whole row, whose centre lies in
      // another column. The point is therefore measured from the left edge: 26 is still inside the
      // column's width of 30.
      POINT point{column == 0 ? cell.left + x : cell.CenterPoint().x, cell.CenterPoint().y};
      list.ClientToScreen(&point);
      win32::test::ClickAt(point);
      // The click's messages have to be handled before the ticks are read.
      mfc::test::Pump();
      seen.push_back(Ticks(menu));
    };
    clickAt(1, 2, 0);   // the modulation of row 1
    clickAt(1, 3, 0);   // its status: ticked again
    clickAt(2, 0, 26);  // column 0 beside the check box
  });
  EXPECT_EQ(seen, (std::vector<std::vector<bool>>{
                      {true, false, true, true}, {true, true, true, true}, {true, true, true, true}}));
}

// Builds tv nodes with a video PID and radio nodes with 0, which is all that tells them apart.
// Each node is put in front, so the list runs backwards with the radio nodes first. The caller
// frees it with FreeServices; no services give null.
ProgramNode* Services(int tv, int radio) {
  ProgramNode* list = nullptr;
  for (int i = 0; i < tv + radio; ++i) {
    auto* node = new ProgramNode{};
    node->videoPid = i < tv ? 0x100 + i : 0;
    node->pNext = list;
    list = node;
  }
  return list;
}

void FreeServices(ProgramNode* list) {
  while (list) {
    // Read before the delete, since the link lies in the node being freed.
    ProgramNode* next = list->pNext;
    delete list;
    list = next;
  }
}

TEST_F(ScanMenuTest, PageMessagesMarkTheTickedRowBeingScannedAndWriteItsResult) {
  std::vector<Transponder> six;
  for (uint32_t i = 0; i < 6; ++i) six.push_back({11000 + 100 * i, 27500, i % 2, 20});
  WriteDatabase({{"Sarno_0192.lst", six}});
  std::vector<std::string> afterItem, afterFound, afterEnd;
  auto statuses = [](CSatelliteScanMenuDlg* menu) {
    std::vector<std::string> out;
    for (const Row& row : Rows(menu)) out.push_back(row.status);
    return out;
  };
  ProgramNode* found = Services(3, 2);
  Run([&](CSatelliteScanMenuDlg* menu) {
    Tick(menu, {false, true, false, false, true, false});  // rows 2 and 5
    // The item number counts the ticked rows from 1, not all rows: item 2 is the second tick, at
    // index 4, so the fifth status changes.
    menu->SendMessage(WM_PAGE_SCAN_ITEM, 2, 0);
    afterItem = statuses(menu);
    // The found message carries only the records and their count, so the row comes from the
    // frame's item index: 2 is index 4 again.
    frame_.m_nScanItemIndex = 2;
    menu->SendMessage(WM_PAGE_SCAN_FOUND, reinterpret_cast<WPARAM>(found), 5);
    // The frame's index is still 2, yet the mark goes to index 1: this message goes by its own
    // item number.
    menu->SendMessage(WM_PAGE_SCAN_ITEM, 1, 0);
    afterFound = statuses(menu);
    // The end of the scan has to clear the mark whatever its letter case, and leave the result in
    // the fifth row.
    menu->GetList().SetItemText(1, kMenuResultColumn, "SCANNING...");
    menu->SendMessage(WM_PAGE_SCAN_END, 0, 0);
    afterEnd = statuses(menu);
  });
  // The list remains the test's own; the menu reads it only during the send.
  FreeServices(found);
  EXPECT_EQ(afterItem, (std::vector<std::string>{"", "", "", "", "scanning...", ""}));
  EXPECT_EQ(afterFound, (std::vector<std::string>{"", "scanning...", "", "", "3TV, 2 Radio", ""}));
  EXPECT_EQ(afterEnd, (std::vector<std::string>{"", "", "", "", "3TV, 2 Radio", ""}));
}

// Every control of the dialog inside its client area, none over another; with
// SARN_SHOT_DIR set, a picture of the dialog is kept there for a look.
void ExpectTidy(CDialog* dialog, std::initializer_list<int> ids, const char* picture) {
  std::vector<std::pair<int, CRect>> controls;
  // Each id has to be a control of the dialog, as the pointer from GetDlgItem is used at once.
  for (int id : ids) controls.emplace_back(id, sattest::ClientRectOf(dialog, dialog->GetDlgItem(id)->m_hWnd));
  sattest::ExpectInsideWithoutOverlap(dialog, controls);
  if (const char* folder = std::getenv("SARN_SHOT_DIR"))
    display::ScreenshotWindow(dialog->m_hWnd, std::string(folder) + "/" + picture);
}

TEST_F(ScanMenuTest, MenuAndEditorControlsLieInsideTheirWindowsWithoutOverlapping) {
  frame_.m_nSignalStrength = 70;
  frame_.m_nSignalQuality = 45;
  frame_.m_bSignalLocked = 1;
  Run([&](CSatelliteScanMenuDlg* menu) {
    // Status texts as a scan writes them, so that the layout is measured with a filled list.
    menu->GetList().SetItemText(0, kMenuResultColumn, "3TV, 2 Radio");
    menu->GetList().SetItemText(1, kMenuResultColumn, "scanning...");
    Select(menu, 2);
    mfc::test::Pump();
    ExpectTidy(menu, {kMenuListId, kMenuSelectAllId, kMenuSelectHorizontalId, kMenuSelectVerticalId, kMenuUnselectAllId,
                      kMenuEditId, kMenuAddId, kMenuStartScanId, IDOK, kPanelStrengthTextId, kPanelQualityTextId},
               "scan_menu.png");
    // Set before the click on Edit, because that click does not return while the modal editor is
    // open. The handler measures the editor and then closes it.
    mfc::test::OnNextDialog([](CDialog* editor) {
      ExpectTidy(
          editor,
          {kEditFrequencyId, kEditSymbolRateId, kEditPolarizationId, kEditModulationId, kEditDeleteId, IDOK, IDCANCEL},
          "scan_menu_editor.png");
      editor->EndDialog(IDCANCEL);
    });
    mfc::test::Click(menu, kMenuEditId);
  });
}

}  // namespace
}  // namespace satellitetest
