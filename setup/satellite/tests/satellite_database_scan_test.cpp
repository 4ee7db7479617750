// The database as a satellite scan's request on the scan-message frame: the
// block and list the device manager is handed, the frame's slot, and the tree
// of found services the end of the scan merges into the satellite tree.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "ScanRequestFrame.h"
#include "app/SatelliteTree.h"
#include "satellite/SatelliteScanMenuDlg.h"
#include "satellite_database_fixture.h"
#include "win32/msgbox.h"

namespace sattest {
namespace {

using V = std::vector<std::string>;

// Logs the power call in the same record as the other device calls, so that a test can check its
// place in the order.
class PoweredDevices : public scantest::ScanDevices {
 public:
  int SetLnbPower(BOOL on) override {
    Log("SetLnbPower", on);
    return on;
  }
};

class SatelliteScanTest : public scantest::ScanRequestTest {
 protected:
  void SetUp() override {
    ScanRequestTest::SetUp();
    frame_.m_pDeviceManager = &powered_;
    home_.Write("satellite.dll", DatabaseBytes({{"Europe", {{"Astra_0192.lst", {{11494, 22000, 1, 0, 0, 20}, {12188, 27500, 1, 0, 0, 23}}}}}}));
    for (int i = 0; i < 4; ++i) win32::QueueModalAnswer(win32::kModalMessageBox, IDOK);
    // These two values have to be taken during the scan, because the request clears the frame's
    // slot before it returns.
    frame_.whileProgressShows = [this] {
      detailsShownWhileScanning = frame_.m_bScanDetailsShown;
      slotWhileScanning = frame_.m_pSatelliteScan;
      // If the devices were never started there is no list to walk, so the worker must not run.
      if (!powered_.started) return;
      // The stand-in worker walks the devices' list.
      scanner_.started = powered_.started;
      scanner_.head = powered_.head;
      scanner_.block = powered_.block;
      scanner_.SetScanKind(powered_.GetScanKind());
      RunWorker();
    };
  }
  void TearDown() override {
    // Drops message box answers that were queued but not used, so that they cannot answer a box in
    // a later test.
    win32::ClearModalScripts();
    ScanRequestTest::TearDown();
  }
  static SatelliteScanParams Params() {
    SatelliteScanParams p;
    p.position = "0192";
    p.name = "Astra";
    p.toneMode = 2;
    p.toneBurstB = 1;
    p.diseqcPort = 3;
    p.toneBurstA = 0;
    p.lnbType = 4;
    p.lnb1 = 9750;
    p.lnb2 = 10600;
    p.lnbPower = 1;
    return p;
  }
  // Views the block as plain words so that a test can compare its whole layout. The block must fit
  // into 16 words, since the copy takes its full size; words beyond it stay zero.
  static std::vector<int32_t> Words(const ScanParams& block) {
    std::vector<int32_t> words(16);
    std::memcpy(words.data(), &block, sizeof block);
    return words;
  }
  static std::string Describe(const SatelliteNode* tree) {
    std::string out;
    for (; tree; tree = tree->next) {
      out += std::string(tree->displayName) + " " + static_cast<const char*>(tree->fileStem) + ":";
      for (const TransponderNode* tp = tree->transponders; tp; tp = tp->next)
        out += " " + std::to_string(tp->frequency) + (tp->polarisation ? "H" : "V") + std::to_string(tp->symbolRate) +
               "x" + std::to_string(tp->count);
    }
    return out;
  }

  PoweredDevices powered_;
  // The -1 makes EXPECT_FALSE fail if the progress callback never ran, where an initial FALSE
  // would pass unnoticed.
  BOOL detailsShownWhileScanning = -1;
  CSatelliteDatabase* slotWhileScanning = nullptr;
};

struct SlotCase {
  BOOL positioner;
  int slot;
  int word0;
};
void PrintTo(const SlotCase& c, std::ostream* os) {
  *os << "positioner " << (c.positioner ? "on" : "off") << ", slot " << c.slot;
}

class ChosenScanTest : public SatelliteScanTest, public ::testing::WithParamInterface<SlotCase> {};

// The ticked transponders come from the menu, not from the database. This way of scanning uses
// scan kind 5, keeps the menu as the request's page and passes on the positioner slot.
TEST_P(ChosenScanTest, HandsTheSettingsAndTheChosenTranspondersToTheDevices) {
  frame_.m_bDiseqcPositioner = GetParam().positioner;
  frame_.m_nScanPositionerSlot = GetParam().slot;
  // Set to TRUE so that the FALSE seen during the scan must come from the request.
  frame_.m_bScanDetailsShown = TRUE;
  // Only 12188 carries services, so the merged tree has no node for 11494 although both were
  // scanned.
  servicesAt = {{12188, 2}};
  CSatelliteScanMenuDlg menu;
  CSatelliteDatabase request;
  request.SetScanParameters(Params());

  request.ScanTransponders(Items({{11494, 22000}, {12188, 27500}}), &menu);

  EXPECT_EQ(powered_.CallsOf("Set"), (V{"SetLnbPower(1)", "SetScanKind(5)"}));
  // Index 0 holds the positioner slot, followed by the LNB type and its two frequencies. Index 7
  // is the tone mode, 9 is toneBurstB, 10 the DiSEqC port and 11 the LNB power.
  const std::vector<int32_t> want = {GetParam().word0, 4, 9750, 10600, 0, 0, 0, 2, 0, 1, 3, 1, 0, 0, 0, 0};
  EXPECT_EQ(Words(powered_.block), want);
  ASSERT_EQ(powered_.items.size(), 2u);
  EXPECT_EQ(powered_.items[1].frequency, 12188);
  EXPECT_EQ(request.m_nItemCount, 2);
  EXPECT_EQ(request.m_pPage, &menu);
  // The compact progress layout; the frame's slot points to the request only while the scan runs.
  EXPECT_FALSE(detailsShownWhileScanning);
  EXPECT_EQ(slotWhileScanning, &request);
  EXPECT_EQ(frame_.m_pSatelliteScan, nullptr);
  // The end of the scan took the found tree and freed the items.
  EXPECT_EQ(Describe(frame_.m_pSatelliteTree), "Astra 0192: 12188V27500x2");
  EXPECT_EQ(request.GetScanResults(), nullptr);
}

// Slots 3 and 5 go through unchanged. Slot 6 becomes 0, and so does slot 3 when the positioner is
// off.
INSTANTIATE_TEST_SUITE_P(PositionerSlots, ChosenScanTest,
                         ::testing::Values(SlotCase{TRUE, 3, 3}, SlotCase{TRUE, 5, 5}, SlotCase{FALSE, 3, 0},
                                           SlotCase{TRUE, 0, 0}, SlotCase{TRUE, 6, 0}));

// Here the request reads its items from the database by position. It uses scan kind 4, has no page
// and leaves the frame's detailed layout on.
TEST_F(SatelliteScanTest, ASatelliteScanTakesEveryStoredTransponder) {
  frame_.m_bDiseqcPositioner = TRUE;
  frame_.m_nScanPositionerSlot = 2;
  frame_.m_bScanDetailsShown = TRUE;
  servicesAt = {{11494, 1}, {12188, 3}};
  CSatelliteDatabase request;
  SatelliteScanParams params = Params();
  params.lnbPower = 0;
  request.SetScanParameters(params);

  request.ScanSatellite();

  EXPECT_EQ(powered_.CallsOf("Set"), (V{"SetLnbPower(0)", "SetScanKind(4)"}));
  // Word 0 stays 0 although the positioner is on with slot 2, so a whole-satellite scan does not
  // pass the slot on. Word 11 is now 0 because lnbPower is.
  const std::vector<int32_t> want = {0, 4, 9750, 10600, 0, 0, 0, 2, 0, 1, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(Words(powered_.block), want);
  ASSERT_EQ(powered_.items.size(), 2u);
  EXPECT_EQ(powered_.items[0].frequency, 11494);
  EXPECT_EQ(powered_.items[1].modulation, 23);
  EXPECT_EQ(request.m_nItemCount, 2);
  EXPECT_EQ(request.m_pPage, nullptr);
  EXPECT_TRUE(detailsShownWhileScanning);
  EXPECT_EQ(Describe(frame_.m_pSatelliteTree), "Astra 0192: 11494H22000x1 12188H27500x3");
}

// The first request finds no transponders at its position; the next two have transponders but no
// device manager. None of them may touch the devices, open the progress dialog or leave the
// frame's slot set.
TEST_F(SatelliteScanTest, NothingIsScannedWithoutDevicesOrStoredTransponders) {
  CSatelliteDatabase request;
  SatelliteScanParams params = Params();
  params.position = "0130";
  request.SetScanParameters(params);
  request.ScanSatellite();  // no satellite at 0130

  frame_.m_pDeviceManager = nullptr;
  request.SetScanParameters(Params());
  request.ScanSatellite();
  request.ScanTransponders(Items({{11494, 22000}}), nullptr);

  frame_.m_pDeviceManager = &powered_;
  EXPECT_EQ(powered_.CallsOf("S"), V{});
  EXPECT_EQ(frame_.progressRuns, 0);
  EXPECT_EQ(frame_.m_pSatelliteScan, nullptr);
}

TEST_F(SatelliteScanTest, TheFoundTreeHasOneTransponderPerResultInScanOrder) {
  CSatelliteDatabase request;
  SatelliteScanParams params = Params();
  // Both texts are longer than is kept: the 80 letters are cut to 66, and "0192x" ends up as the
  // file stem "0192".
  params.name = CString('N', 80);
  params.position = "0192x";
  request.SetScanParameters(params);
  EXPECT_EQ(request.GetSatelliteName().GetLength(), 66);

  request.AddScanResult(nullptr, 0);  // the first result makes the satellite, even without services
  ASSERT_NE(request.GetScanResults(), nullptr);
  EXPECT_EQ(request.GetScanResults()->transponders, nullptr);
  ScanParams first{};
  first.frequency = 10719;
  first.symbolRate = 27500;
  first.polarisation = 0;
  ScanParams second = first;
  second.frequency = 11494;
  second.polarisation = 1;
  request.AddScanResult(Records(first, 2, kSourceSatellite), 2);
  // An empty result between two filled ones adds no transponder, so the tree below has two nodes
  // and not three.
  request.AddScanResult(nullptr, 0);
  request.AddScanResult(Records(second, 1, kSourceSatellite), 1);

  // Taking the tree passes its ownership to the caller and leaves the request without results, so
  // the test has to free it at the end.
  SatelliteNode* tree = request.TakeFoundTree();
  EXPECT_EQ(request.GetScanResults(), nullptr);
  EXPECT_EQ(Describe(tree), std::string(66, 'N') + " 0192: 10719V27500x2 11494H27500x1");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(Names(tree->transponders->records), (V{"10-1", "10-2"}));
  CMainFrameLists::FreeSatelliteTree(tree);
}

}  // namespace
}  // namespace sattest
