// A satellite database on a started frame over the default home's simulated
// air: a scan of every stored transponder of 19.2E through the DiSEqC
// switch's port A finds that satellite's services, names them by the
// database and keeps them in the frame's satellite tree and its list file.
#include <string>
#include <vector>

#include "AirScanTest.h"
#include "app/MainFrameLists.h"
#include "app/SatelliteTree.h"
#include "satellite/SatelliteDatabase.h"
#include "satellite_database_fixture.h"

namespace sattest {
namespace {

using V = std::vector<std::string>;

using SatelliteDatabaseAirThreadedTest = scantest::AirScanTest;

TEST_F(SatelliteDatabaseAirThreadedTest, AScanOfEveryStoredTransponderFindsTheSatellitesServices) {
  // The air's two carriers of 19.2E among one that is not on the air; 13.0E behind port B.
  home_.Write("satellite.dll",
              DatabaseBytes({{"Europe",
                              {{"Astra_0192.lst", {{11494, 22000, 1, 0, 0, 20}, {11700, 27500, 0, 0, 0, 20},
                                                   {12188, 27500, 1, 0, 0, 23}}},
                               {"Hotbird_0130.lst", {{10719, 27500, 0, 0, 0, 20}}}}}}));
  CMainFrame* frame = StartOnTheAir({"Sat A 1", "Sat A 2"});
  ASSERT_NE(frame, nullptr);
  CSatelliteDatabase request;
  SatelliteScanParams params;
  params.position = "0192";
  params.name = request.FindSatelliteName("0192");
  params.diseqcPort = 1;  // A
  params.lnbType = 1;     // universal
  params.lnb1 = 9750;
  params.lnb2 = 10600;
  params.lnbPower = 1;
  request.SetScanParameters(params);
  AnswerScanDialogs();

  request.ScanSatellite();

  EXPECT_EQ(satellite_, "Astra");
  EXPECT_EQ(summary_, "4 TV, 1 Radio");
  EXPECT_EQ(frame->m_pSatelliteScan, nullptr);
  ASSERT_NE(frame->m_pSatelliteTree, nullptr);
  const SatelliteNode* satellite = frame->m_pSatelliteTree;
  EXPECT_EQ(std::string(satellite->displayName), "Astra");
  EXPECT_EQ(std::string(satellite->fileStem), "0192");
  V found;
  for (const TransponderNode* tp = satellite->transponders; tp; tp = tp->next)
    for (const ProgramNode* p = tp->records; p; p = p->pNext)
      found.push_back(std::to_string(tp->frequency) + " " + p->name);
  EXPECT_EQ(found, (V{"11494 Sarno One", "11494 Sarno Two", "11494 Sarno Pay", "11494 Sarno Radio",
                      "12188 Sarno HD"}));
  EXPECT_EQ(satellite->next, nullptr) << "13.0E is not behind port A";
  // The list file is named after the position; the list loader names it by the database again.
  SatelliteNode* loaded = frame->LoadSatelliteTree();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(std::string(loaded->fileStem), "0192");
  EXPECT_EQ(std::string(loaded->displayName), "Astra");
  CMainFrameLists::FreeSatelliteTree(loaded);
}

}  // namespace
}  // namespace sattest
