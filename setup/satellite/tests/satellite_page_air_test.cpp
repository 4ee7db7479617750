// The satellite page on a started program over a simulated air, driven as a
// user drives it: each LNB mode is chosen, its panel set to a satellite, the
// section's Scan opens the scan menu, the air's transponders are ticked and
// scanned. The services found are those of the satellite the section points
// at; the dish hears the switch and positioner messages the modes send; and
// what the page stored is there again after a restart.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FrameHome.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/SatelliteTree.h"
#include "app/ViewerApp.h"
#include "drivers/air_start.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "mfc/propsheet.h"
#include "mfc/ui_test.h"
#include "sarn/clock_step.h"
#include "satellite/Diseqc12Panel.h"
#include "satellite/SatellitePanel.h"
#include "satellite/SatelliteSetupPage.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanSummaryDlg.h"
#include "win32/clock.h"
#include "win32/ctl_test.h"
#include "win32/window.h"

namespace sattest {
namespace {

using Names = std::vector<std::string>;

// The scan menu's controls.
constexpr int kMenuListId = 1130, kMenuUnselectAllId = 1133, kMenuStartScanId = 1054;
constexpr int kMenuResultColumn = 3;
// The positioner panel's controls.
constexpr int kSlotRadioIds[] = {1039, 1040, 1046, 1058, 1068};
constexpr int kSlotSatelliteIds[] = {1042, 1051, 1044, 1056, 1063};
constexpr int kLongitudeId = 1111, kLatitudeId = 1112, kGotoSatId = 1115, kSetEastLimitId = 1118,
              kPositionerScanId = 1129;

// The air's satellites: the satellite list's entry, the carriers as the menu lists them, what a scan finds.
struct Bird {
  const char* position;
  Names carriers;
  const char* found;
  Names services;
};
const Bird kSat192 = {"(0192)", {"11494/22000/H", "12188/27500/H"}, "4 TV, 1 Radio",
                      {"Sarno HD", "Sarno One", "Sarno Pay", "Sarno Radio", "Sarno Two"}};
const Bird kSat130 = {"(0130)", {"10719/27500/V"}, "1 TV, 1 Radio", {"Bird Music", "Bird News"}};
// 19.2E through a 9750 MHz single oscillator: 12188 MHz lies beyond the tuner's range.
const Bird kSat192Low = {"(0192)", {"11494/22000/H"}, "3 TV, 1 Radio", {"Sarno One", "Sarno Pay", "Sarno Radio", "Sarno Two"}};

// The default air's two satellites on one dish each, for the switches that have none there.
std::string TestAir(const std::string& first, const std::string& second) {
  std::string hardware = apptest::DefaultHardware();
  auto replace = [&hardware](const std::string& from, const std::string& to) {
    const size_t at = hardware.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    hardware.replace(at, from.size(), to);
  };
  replace("Port=A\nLNB=9750,10600,11700\n", first);
  replace("Port=B\nPositioner=yes\nSite=7.0E,51.0N\nLNB=9750,10600,11700\n", second);
  return hardware;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char part[4];
  for (uint8_t b : bytes) {
    std::snprintf(part, sizeof part, out.empty() ? "%02X" : " %02X", b);
    out += part;
  }
  return out;
}

class SatellitePageAirThreadedTest : public apptest::FrameHomeTest {
 protected:
  void TearDown() override {
    CloseSheet();
    Stop();
    win32::ClearModalScripts();
    win32::UseVirtualClock(false);
    if (HWND h = FindWindow(kMainWindowClassName, nullptr)) DestroyWindow(h);
    mfc::test::Pump();
    apptest::DropLeftQuit();
  }
  // The program started on the home's air (a test's own first); its streams made before the clock runs.
  CMainFrame* Start(const std::string& hardware = {}) {
    if (!hardware.empty()) Receivers(hardware);
    auto air = drivers::InstalledHardware();
    EXPECT_NE(air, nullptr);
    if (!air) return nullptr;
    for (const char* name : {"Sat A 1", "Sat A 2", "Sat B 1"}) {
      std::string path, error;
      EXPECT_TRUE(drivers::CachedTransportStream(air->multiplexes.at(name), drivers::AirCacheFolder(), &path, &error))
          << error;
    }
    win32::UseVirtualClock(true);
    app_ = std::make_unique<CViewerApp>();
    EXPECT_TRUE(app_->InitInstance());
    frame_ = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    mfc::test::Pump();
    return frame_;
  }
  // The user closes the program; its settings are saved as it goes.
  void Stop() {
    if (!app_) return;
    if (frame_ && frame_->GetSafeHwnd()) {
      frame_->PostMessage(WM_CLOSE);
      EXPECT_EQ(app_->Run(), 0);
    }
    frame_ = nullptr;
    app_.reset();
    apptest::DropLeftQuit();
  }
  static void Step() { sarn::test::StepClockPumping(10, [] { mfc::test::Pump(); }); }
  static void StepFor(uint64_t ms) {
    const uint64_t start = win32::ClockMs();
    while (win32::ClockMs() - start < ms) Step();
  }

  bool OpenSheet() {
    sheet_ = std::make_unique<CPropertySheet>("Channel Scan");
    page_ = std::make_unique<CPageSatelliteSetup>();
    sheet_->AddPage(page_.get());
    if (!sheet_->Create(frame_)) return false;
    frame_->m_pSatelliteSetupPage = page_.get();
    mfc::test::Pump();
    return page_->GetSafeHwnd() != nullptr;
  }
  void OkSheet() {
    sheet_->PressButton(PSBTN_OK);
    mfc::test::Pump();
    CloseSheet();
  }
  void CloseSheet() {
    if (frame_) frame_->m_pSatelliteSetupPage = nullptr;
    if (sheet_ && sheet_->GetSafeHwnd()) sheet_->DestroyWindow();
    mfc::test::Pump();
    sheet_.reset();
    page_.reset();
  }

  // The panel of a mode, chosen by its radio.
  CSatellitePanel* Mode(int mode) {
    mfc::test::Click(page_.get(), kSatModeNoneId + mode);
    CSatellitePanel* panel = page_->GetPanel(mode);
    EXPECT_TRUE(panel && panel->GetSafeHwnd() && panel->IsWindowVisible()) << mode;
    return panel;
  }
  static std::string ComboText(CWnd* panel, int id) { return mfc::test::Text(panel, id); }
  // Chooses the satellite list's entry of the position in a section's satellite combo.
  static bool ChooseSatellite(CWnd* panel, int combo, const char* position) {
    HWND list = ::GetDlgItem(panel->m_hWnd, combo);
    const int count = static_cast<int>(::SendMessage(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[256] = {};
      ::SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      if (!std::strstr(text, position)) continue;
      win32::test::ChooseEntry(list, i);
      mfc::test::Pump();
      return true;
    }
    return false;
  }
  static void ChooseLnb(CWnd* panel, int combo, int type) {
    win32::test::ChooseEntry(::GetDlgItem(panel->m_hWnd, combo), type);
    mfc::test::Pump();
  }
  static std::string RowText(HWND list, int row, int column) {
    char text[128] = {};
    LVITEM item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }

  // What one section's scan showed.
  struct Scan {
    bool menu = false, ended = false;
    Names listed;       // the menu's rows
    std::string found;  // the progress dialog's found line
    std::string summary;
    Names results;      // the scanned rows' result column
  };
  // Presses a section's Scan: in the scan menu the air's carriers alone are
  // ticked and scanned; the progress dialog is closed once the scan has
  // ended, then the summary and the menu.
  Scan ScanSection(CWnd* panel, int scanButton, const Names& carriers) {
    Scan seen;
    mfc::test::OnNextDialog([&](CDialog* menu) {
      seen.menu = true;
      HWND list = ::GetDlgItem(menu->m_hWnd, kMenuListId);
      mfc::test::Click(menu, kMenuUnselectAllId);
      std::vector<int> rows;
      const int count = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
      for (int row = 0; row < count; ++row) {
        seen.listed.push_back(RowText(list, row, 1));
        if (std::find(carriers.begin(), carriers.end(), seen.listed.back()) == carriers.end()) continue;
        ::SendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        win32::test::ClickCheckBox(list, row);
        mfc::test::Pump();
        rows.push_back(row);
      }
      mfc::test::OnNextDialog([&](CDialog* progress) {
        mfc::test::OnNextDialog([&](CDialog* summary) {
          seen.summary = mfc::test::Text(summary, kScanSummaryTextId);
          mfc::test::Click(summary, IDOK);
        });
        const uint64_t start = win32::ClockMs();
        while (mfc::test::Text(progress, kScanButtonId) != "OK" && win32::ClockMs() - start < 300000) Step();
        seen.ended = mfc::test::Text(progress, kScanButtonId) == "OK";
        seen.found = mfc::test::Text(progress, kScanFoundLineId);
        if (seen.found.empty()) seen.found = mfc::test::Text(progress, kScanFoundDetailId);
        mfc::test::Click(progress, kScanButtonId);
      });
      mfc::test::Click(menu, kMenuStartScanId);
      for (int row : rows) seen.results.push_back(RowText(list, row, kMenuResultColumn));
      mfc::test::Click(menu, IDOK);
    });
    mfc::test::Click(panel, scanButton);
    win32::ClearModalScripts();
    return seen;
  }
  // Checks a scan of a section pointed at bird.
  void ExpectFound(const Scan& seen, const Bird& bird) {
    ASSERT_TRUE(seen.menu) << "the scan menu opens";
    for (const std::string& carrier : bird.carriers)
      EXPECT_NE(std::find(seen.listed.begin(), seen.listed.end(), carrier), seen.listed.end()) << carrier;
    EXPECT_TRUE(seen.ended) << "the scan ends";
    EXPECT_EQ(seen.found, bird.found);
    EXPECT_EQ(seen.summary, bird.found);
    EXPECT_EQ(seen.results.size(), bird.carriers.size());
    EXPECT_EQ(ServicesOf(bird.position), bird.services);
  }
  // The services of the frame's satellite list whose file names the position, sorted.
  Names ServicesOf(const char* position) const {
    const std::string digits = std::string(position).substr(1, 4);
    Names names;
    for (const SatelliteNode* node = frame_->GetSatelliteTree(); node; node = node->next) {
      if (std::string(node->fileStem).find(digits) == std::string::npos) continue;
      for (const TransponderNode* t = node->transponders; t; t = t->next)
        for (const ProgramNode* p = t->records; p; p = p->pNext) names.emplace_back(p->name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
  }
  // Every DiSEqC message the satellite receivers' dishes heard since the last call, as hex.
  static Names DishHeard() {
    Names heard;
    for (int i = 0; i < drivers::ReceiverState::Count(); ++i) {
      auto state = drivers::ReceiverState::Of(i);
      if (!state) continue;
      for (const auto& entry : state->DiseqcLog()) heard.push_back(Hex(entry.bytes));
      state->ClearDiseqcLog();
    }
    return heard;
  }
  static bool Heard(const Names& heard, const std::string& message) {
    return std::find(heard.begin(), heard.end(), message) != heard.end();
  }
  // Goto Sat on the positioner panel; the count-down runs out on the clock.
  void GotoSat(CWnd* panel) {
    mfc::test::OnNextDialog([](CDialog* countDown) {
      for (int i = 0; i < 3000 && countDown->IsWindowVisible(); ++i) Step();
      if (countDown->IsWindowVisible()) countDown->EndDialog(IDOK);
    });
    mfc::test::Click(panel, kGotoSatId);
    win32::ClearModalScripts();
    StepFor(10000);  // the dish comes to rest
  }

  // In the open Channel Scan sheet: DiSEqC 1.0 port A at 19.2E and a Custom
  // LNB on port C; then the positioner: Sat2 at 13.0E on a Linear LNB, the
  // site, the east limit, Goto Sat. The texts of the two satellite entries.
  void SetEveryPanel(std::string* ports192, std::string* motor130) {
    CPageSatelliteSetup* page = frame_->m_pSatelliteSetupPage;
    ASSERT_NE(page, nullptr);
    mfc::test::Click(page, kSatModeNoneId + 3);
    CSatellitePanel* ports = page->GetPanel(3);
    ASSERT_TRUE(ports && ports->GetSafeHwnd());
    ASSERT_TRUE(ChooseSatellite(ports, 1303, kSat192.position));
    *ports192 = ComboText(ports, 1303);
    ChooseLnb(ports, 1311, kLnbCustom);
    win32::test::SetText(::GetDlgItem(ports->m_hWnd, 1405), "9750");
    win32::test::SetText(::GetDlgItem(ports->m_hWnd, 1407), "10700");
    mfc::test::Click(page, kSatModeNoneId + 4);
    CSatellitePanel* motor = page->GetPanel(4);
    ASSERT_TRUE(motor && motor->GetSafeHwnd());
    mfc::test::Click(motor, kSlotRadioIds[1]);
    ASSERT_TRUE(ChooseSatellite(motor, kSlotSatelliteIds[1], kSat130.position));
    *motor130 = ComboText(motor, kSlotSatelliteIds[1]);
    ChooseLnb(motor, 1096, kLnbLinear);
    win32::test::SetText(::GetDlgItem(motor->m_hWnd, kLongitudeId), "7.0");
    win32::test::SetText(::GetDlgItem(motor->m_hWnd, kLatitudeId), "51.0");
    mfc::test::Pump();
    mfc::test::Click(motor, kSetEastLimitId);
    GotoSat(motor);
  }

  std::unique_ptr<CViewerApp> app_;
  CMainFrame* frame_ = nullptr;
  std::unique_ptr<CPropertySheet> sheet_;
  std::unique_ptr<CPageSatelliteSetup> page_;
};

// The default air: 19.2E on port A, 13.0E on port B behind the positioner.
TEST_F(SatellitePageAirThreadedTest, TheSingleLnbTheSwitchAndThePositionerReachTheirSatellites) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(OpenSheet());
  DishHeard();

  SCOPED_TRACE("single LNB");
  CSatellitePanel* single = Mode(0);
  ASSERT_NE(single, nullptr);
  ASSERT_TRUE(ChooseSatellite(single, 1376, kSat192.position));
  ChooseLnb(single, 1375, kLnbUniversal);
  ExpectFound(ScanSection(single, 1379, kSat192.carriers), kSat192);
  for (const std::string& message : DishHeard())
    EXPECT_NE(message.rfind("E0 10 38", 0), 0u) << "no switch command without a switch: " << message;

  SCOPED_TRACE("DiSEqC 1.0, port A");
  CSatellitePanel* ports = Mode(3);
  ASSERT_NE(ports, nullptr);
  ASSERT_TRUE(ChooseSatellite(ports, 1303, kSat192.position));
  ChooseLnb(ports, 1305, kLnbUniversal);
  ExpectFound(ScanSection(ports, 1270, kSat192.carriers), kSat192);
  Names heard = DishHeard();
  EXPECT_TRUE(Heard(heard, "E0 10 38 F2")) << "port A, horizontal, low band";
  EXPECT_TRUE(Heard(heard, "E0 10 38 F3")) << "port A, horizontal, high band";

  SCOPED_TRACE("positioner, Sat2 at 13.0E");
  CSatellitePanel* motor = Mode(4);
  ASSERT_NE(motor, nullptr);
  mfc::test::Click(motor, kSlotRadioIds[1]);
  ASSERT_TRUE(ChooseSatellite(motor, kSlotSatelliteIds[1], kSat130.position));
  win32::test::SetText(::GetDlgItem(motor->m_hWnd, kLongitudeId), "7.0");
  win32::test::SetText(::GetDlgItem(motor->m_hWnd, kLatitudeId), "51.0");
  mfc::test::Pump();
  GotoSat(motor);
  heard = DishHeard();
  EXPECT_TRUE(Heard(heard, "E0 31 6E E0 68")) << "USALS Goto Sat 13.0E from 7.0E 51.0N: 6.5 degrees east";
  EXPECT_EQ(mfc::test::Text(motor, 1113), "-6.6");
  const Scan seen = ScanSection(motor, kPositionerScanId, kSat130.carriers);
  heard = DishHeard();
  EXPECT_TRUE(Heard(heard, "E0 31 6A 02")) << "the reached position is stored as Sat2's";
  EXPECT_TRUE(Heard(heard, "E0 10 38 F4")) << "slot 2 on port B, vertical, low band";
  ExpectFound(seen, kSat130);
  EXPECT_EQ(frame_->m_nSatDegree[1], -64);

  SCOPED_TRACE("DiSEqC 1.0, port B, where the dish now points");
  ports = Mode(3);
  ASSERT_TRUE(ChooseSatellite(ports, 1307, kSat130.position));
  ExpectFound(ScanSection(ports, 1271, kSat130.carriers), kSat130);
  EXPECT_TRUE(Heard(DishHeard(), "E0 10 38 F4"));
}

// Test airs, one per switch the default air lacks: the two satellites behind a
// 22 kHz tone switch (each on a single-oscillator LNB, a Custom 9750 / 0 on
// the panel), and behind a tone-burst switch.
TEST_F(SatellitePageAirThreadedTest, TheToneAndToneBurstSwitchesReachEachSatellite) {
  struct Section {
    const char* name;
    int satellite, lnbType, lnb1, lnb2, scan;
    const Bird* bird;
  };
  const struct {
    const char* what;
    std::string first, second;  // the two satellites' switch and LNB lines
    int mode;
    int lnbType;
    Section sections[2];
  } cases[] = {
      {"22 kHz tone switch", "ToneSwitch=on\nLNB=9750\n", "ToneSwitch=off\nLNB=9750\n", 1, kLnbCustom,
       {{"22KHz Tone", 1297, 1295, 1386, 1387, 1269, &kSat192Low}, {"0KHz", 1301, 1299, 1390, 1391, 1030, &kSat130}}},
      {"tone burst", "ToneBurst=A\nLNB=9750,10600,11700\n", "ToneBurst=B\nLNB=9750,10600,11700\n", 2, kLnbUniversal,
       {{"Simple A", 1303, 1305, 1399, 1400, 1270, &kSat192}, {"Simple B", 1307, 1309, 1401, 1403, 1271, &kSat130}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(Start(TestAir(c.first, c.second)), nullptr);
    ASSERT_TRUE(OpenSheet());
    CSatellitePanel* panel = Mode(c.mode);
    ASSERT_NE(panel, nullptr);
    for (const Section& s : c.sections) {
      SCOPED_TRACE(s.name);
      ASSERT_TRUE(ChooseSatellite(panel, s.satellite, s.bird->position));
      ChooseLnb(panel, s.lnbType, c.lnbType);
      if (c.lnbType == kLnbCustom) {
        win32::test::SetText(::GetDlgItem(panel->m_hWnd, s.lnb1), "9750");
        win32::test::SetText(::GetDlgItem(panel->m_hWnd, s.lnb2), "0");
        mfc::test::Pump();
      }
      ExpectFound(ScanSection(panel, s.scan, s.bird->carriers), *s.bird);
    }
    CloseSheet();
    Stop();
  }
}

// The page's settings through the frame's Channel Scan sheet, OK, a close and a new start.
TEST_F(SatellitePageAirThreadedTest, WhatThePageStoredIsThereAfterARestart) {
  ASSERT_NE(Start(), nullptr);
  std::string ports192, motor130;
  bool sheetRan = false;
  win32::test::OnNextDialog([&](HWND sheet) {
    sheetRan = true;
    SetEveryPanel(&ports192, &motor130);
    ::SendMessage(sheet, WM_COMMAND, IDOK, 0);  // whatever went wrong, the sheet closes
  });
  frame_->SendMessage(WM_COMMAND, 33111);
  win32::ClearModalScripts();
  ASSERT_TRUE(sheetRan);
  ASSERT_FALSE(ports192.empty());
  ASSERT_FALSE(motor130.empty());
  EXPECT_EQ(frame_->m_pSatelliteSetupPage, nullptr);
  Stop();

  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(frame_->m_nSatSwitchMode, 4);
  EXPECT_TRUE(frame_->m_bDiseqcPositioner);
  EXPECT_EQ(std::string(frame_->m_satDiseqc10[0].satellite), ports192);
  EXPECT_EQ(std::string(frame_->m_satDiseqc10[2].lnb), "Custom");
  EXPECT_EQ(frame_->m_satDiseqc10[2].frequency1, 9750);
  EXPECT_EQ(frame_->m_satDiseqc10[2].frequency2, 10700);
  EXPECT_EQ(std::string(frame_->m_satMotor[1].satellite), motor130);
  EXPECT_EQ(std::string(frame_->m_satMotor[1].lnb), "Linear");
  EXPECT_EQ(frame_->m_nMotorRadioPos, 1);
  EXPECT_EQ(std::string(frame_->m_strMotorLongitude), "7.0");
  EXPECT_EQ(std::string(frame_->m_strMotorLatitude), "51.0");
  EXPECT_EQ(frame_->m_nMotorLimit, 1);
  EXPECT_EQ(frame_->m_nSatDegree[1], -64) << "the position reached, stored by OK";

  ASSERT_TRUE(OpenSheet());
  EXPECT_TRUE(mfc::test::IsChecked(page_.get(), kSatModeNoneId + 4));
  CSatellitePanel* ports = page_->GetPanel(3);
  EXPECT_EQ(ComboText(ports, 1303), ports192);
  EXPECT_EQ(ComboText(ports, 1311), "Custom");
  EXPECT_EQ(mfc::test::Text(ports, 1405), "9750");
  EXPECT_EQ(mfc::test::Text(ports, 1407), "10700");
  CSatellitePanel* motor = page_->GetPanel(4);
  EXPECT_TRUE(motor->IsWindowVisible());
  EXPECT_TRUE(mfc::test::IsChecked(motor, kSlotRadioIds[1]));
  EXPECT_EQ(ComboText(motor, kSlotSatelliteIds[1]), motor130);
  EXPECT_EQ(ComboText(motor, 1096), "Linear");
  EXPECT_EQ(mfc::test::Text(motor, kLongitudeId), "7.0");
  EXPECT_EQ(mfc::test::Text(motor, kLatitudeId), "51.0");
}

}  // namespace
}  // namespace sattest
