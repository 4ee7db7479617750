// The satellite scan menu over a frame of its own: a "satellite.dll" the test
// writes, a panel of each kind whose scanned section the test chooses, and a
// request that notes what Start Scan hands it instead of scanning.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DialogHome.h"
#include "message_boxes.h"
#include "RecordingDeviceManager.h"
#include "app/MainFrame.h"
#include "mfc/ui_test.h"
#include "satellite/Diseqc12Panel.h"
#include "satellite/SatelliteDatabase.h"
#include "satellite/SatellitePanel.h"
#include "satellite/SatelliteScanMenuDlg.h"
#include "win32/scripted.h"

namespace satellitetest {

// Writes a small satellite database, opens the scan menu on it and captures what the menu hands to
// a scan. WriteDatabase has to run before the menu opens; Run then queues a script and enters
// DoModal, and the script works on the list while the dialog is up. When the menu asks for a scan
// request it gets a RecordingScan, which copies its parameters and items into a ScanLog. The log
// belongs to the test and so outlives both menu and request. The same transponder type describes
// the records written and the items received, so the two can be compared directly.
struct Transponder {
  uint32_t frequency, symbolRate, polarization, modulation;
  bool operator==(const Transponder&) const = default;
};

// A row of the menu's list: columns 1 to 3 and the check box.
struct MenuRow {
  std::string carrier, modulation, status;
  bool ticked;
  bool operator==(const MenuRow&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the row's namespace;
// failed comparisons then print readable rows.
inline void PrintTo(const MenuRow& row, std::ostream* out) {
  *out << '{' << row.carrier << ' ' << row.modulation << " '" << row.status << "' " << (row.ticked ? "ticked" : "-")
       << '}';
}

// A database file of one group: each satellite's name field and its records.
inline std::string DatabaseFile(const std::vector<std::pair<std::string, std::vector<Transponder>>>& satellites) {
  std::string out;
  // Low byte first whatever the host: 12188 is 0x2F9C and goes out as 9C 2F 00 00.
  auto word = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // Fills up with zero bytes or cuts to exactly 20: "Europe" takes 6 characters and 14 zeros. A
  // text of 20 or more characters ends up without a terminating zero.
  auto field = [&out](const std::string& text) { out += (text + std::string(20, '\0')).substr(0, 20); };
  word(1);
  field("Europe");
  word(static_cast<uint32_t>(satellites.size()));
  for (const auto& [name, records] : satellites) {
    field(name);
    field("");
    word(static_cast<uint32_t>(records.size()));
    for (const Transponder& t : records) {
      // A record is 60 bytes: six words with the modulation last, 32 zero bytes and one more word.
      // A wrong size would shift each record after it.
      for (uint32_t v : {t.frequency, t.symbolRate, t.polarization, 0u, 0u, t.modulation}) word(v);
      out += std::string(32, '\0');
      word(0);
    }
  }
  return out;
}

// A panel whose Scan of the given section opened the menu.
template <class Panel>
class SectionPanel : public Panel {
 public:
  int GetScanSection() const override { return section; }
  // Gives the same values whichever section is asked for and only notes the number; the note is
  // mutable because the method is const, and it stays -1 until someone asks.
  LnbSectionValues GetSectionValues(int asked) const override {
    askedSection = asked;
    return values;
  }
  int section = 1;
  LnbSectionValues values;
  mutable int askedSection = -1;
};

// What the menu's Start Scan handed to its request.
struct ScanLog {
  int scans = 0;
  SatelliteScanParams params;
  std::vector<Transponder> items;  // frequency, symbol rate, polarisation and modulation of each
  int itemCount = 0;
  bool inFrameSlot = false;
  bool menuEnabled = true;
  // Goes up in the request's constructor and down in its destructor, so 0 after a scan means the
  // request was deleted.
  int requestsAlive = 0;
  std::function<void(CSatelliteScanMenuDlg* menu)> during;  // runs while the scan would run
};

class RecordingScan : public CSatelliteDatabase {
 public:
  explicit RecordingScan(ScanLog* log) : m_log(log) { ++m_log->requestsAlive; }
  ~RecordingScan() override { --m_log->requestsAlive; }
  void ScanTransponders(ScanItem* chain, CSatelliteScanMenuDlg* menu) override {
    m_pItems = chain;  // the request takes the chain
    ++m_log->scans;
    m_log->params = m_params;
    // A further scan replaces the items but adds to the scan count. The items are copied because
    // the chain may not outlive the request.
    m_log->items.clear();
    for (const ScanItem* item = chain; item; item = item->next)
      m_log->items.push_back({static_cast<uint32_t>(item->frequency), static_cast<uint32_t>(item->symbolRate),
                              static_cast<uint32_t>(item->polarisation), static_cast<uint32_t>(item->modulation)});
    m_log->itemCount = m_nItemCount;
    m_log->inFrameSlot = m_pFrame && m_pFrame->m_pSatelliteScan == this;
    // Has to be read here, while the scan counts as running; after the return it would no longer
    // show how the menu behaves during a scan.
    m_log->menuEnabled = menu && ::IsWindowEnabled(menu->m_hWnd);
    // Runs last, so the callback finds the log already filled.
    if (m_log->during) m_log->during(menu);
  }

 private:
  ScanLog* m_log;
};

class TestMenu : public CSatelliteScanMenuDlg {
 public:
  explicit TestMenu(ScanLog* log) : m_log(log) {}

 protected:
  // Allocated with new and handed over to the caller; the log's count of live requests shows
  // whether it gets deleted.
  CSatelliteDatabase* NewScanRequest() override { return new RecordingScan(m_log); }

 private:
  ScanLog* m_log;
};

class MenuFrame : public CMainFrame {
 public:
  explicit MenuFrame(CDeviceManager* devices) {
    m_pDeviceManager = devices;
    m_strInstallPath = "C:";
  }
  // The manager belongs to the test, so the pointer is cleared before the base class destructor
  // runs.
  ~MenuFrame() override { m_pDeviceManager = nullptr; }
  // Notes the device number and stops nothing, so a test can check which recordings the menu asked
  // to end.
  void FinishRecording(int device) override { finished.push_back(device); }
  std::vector<int> finished;
};

class ScanMenuTest : public apptest::DialogHomeTest {
 protected:
  static constexpr const char* kLanguage =
      "Dialog20=Transponders\nDialog19=Transponder\nString126=Scan\nString128=Carrier\n"
      "String205=Modulation\nString127=Status\nString88=Tick a transponder\nString63=Delete it?\n"
      "String93=Stop the recording?\nString160=Radio\n32788=Close\nExit=Leave\n";

  ScanMenuTest() : DialogHomeTest("satellite_tests") {}
  void SetUp() override {
    SetUpDialogs(&frame_, kLanguage);
    // In the menu's list modulation 20 reads as QPSK, 23 as 8PSK and 7 as unknown. The second
    // satellite has no records at all.
    WriteDatabase({{"Sarno_0192.lst",
                    {{11494, 22000, 1, 20}, {10719, 27500, 0, 20}, {12188, 27500, 1, 23}, {11054, 27500, 0, 7}}},
                   {"Empty_0130.lst", {}}});
    // Refers to the satellite stored above as Sarno_0192.lst, whose transponders the menu then
    // lists; change the two together.
    single_.values = {"Sarno  (0192)", 9750, 10600, 0, kLnbUniversal};
  }
  void TearDown() override {
    DialogHomeTest::TearDown();
    // Handles messages still queued while the frame and panels exist, since members are destroyed
    // only after TearDown.
    mfc::test::Pump();
  }
  void WriteDatabase(const std::vector<std::pair<std::string, std::vector<Transponder>>>& satellites) {
    home_.Write("satellite.dll", DatabaseFile(satellites));
  }

  // Opens a menu owned by the single-LNB panel (unless the test set another
  // owner) and runs script with it; the menu's result.
  INT_PTR Run(std::function<void(CSatelliteScanMenuDlg*)> script, TestMenu* menu = nullptr) {
    // Only this local menu is given an owner panel; a caller passing its own menu has to set one
    // before the call.
    TestMenu own(&log_);
    if (!menu) {
      menu = &own;
      menu->SetOwnerPanel(&single_);
    }
    mfc::test::OnNextDialog([script = std::move(script)](CDialog* d) {
      script(static_cast<CSatelliteScanMenuDlg*>(d));
      // A script may close the menu itself and so choose the result; otherwise the menu is ended
      // here with IDOK, or DoModal would not return.
      if (d->GetSafeHwnd()) d->EndDialog(IDOK);
    });
    return menu->DoModal();
  }

  using Row = MenuRow;
  static std::vector<Row> Rows(CSatelliteScanMenuDlg* menu) {
    std::vector<Row> out;
    CListCtrl& list = menu->GetList();
    for (int row = 0; row < list.GetItemCount(); ++row)
      out.push_back({static_cast<const char*>(list.GetItemText(row, 1)),
                     static_cast<const char*>(list.GetItemText(row, 2)),
                     static_cast<const char*>(list.GetItemText(row, 3)), list.GetCheck(row) != FALSE});
    return out;
  }
  static std::vector<bool> Ticks(CSatelliteScanMenuDlg* menu) {
    std::vector<bool> out;
    for (const Row& row : Rows(menu)) out.push_back(row.ticked);
    return out;
  }
  static void Tick(CSatelliteScanMenuDlg* menu, const std::vector<bool>& ticks) {
    // Rows beyond the end of the given list keep their ticks.
    for (size_t row = 0; row < ticks.size(); ++row) menu->GetList().SetCheck(static_cast<int>(row), ticks[row]);
  }
  static void Select(CSatelliteScanMenuDlg* menu, int row) {
    // The last argument is the mask: only selection and focus change, so the row's check box stays
    // as it was.
    menu->GetList().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  static std::vector<std::string> Texts(const std::string& kind) { return apptest::ModalTexts(kind); }

  // Declared before the frame that points to it, so it is destroyed after the frame.
  apptest::RecordingDeviceManager devices_;
  MenuFrame frame_{&devices_};
  ScanLog log_;
  SectionPanel<CSingleLnbPanel> single_;
  SectionPanel<CToneSwitchPanel> tone_;
  SectionPanel<CSimpleDiseqcPanel> simple_;
  SectionPanel<CDiseqc10Panel> diseqc10_;
  SectionPanel<CDiseqc12Panel> diseqc12_;
};

}  // namespace satellitetest
