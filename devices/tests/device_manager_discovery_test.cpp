#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "device_manager_fixture.h"
#include "devices/DeviceMessages.h"
#include "com/objbase.h"

namespace {

using namespace devicetest;

using Table = const DeviceRecord& (CDeviceManager::*)(int) const;
constexpr Table kTuners = &CDeviceManager::TunerRecord;
constexpr Table kCaptures = &CDeviceManager::CaptureRecord;
constexpr Table kFrontEnds = &CDeviceManager::FrontEndRecord;

class DeviceManagerDiscoveryTest : public DeviceManagerTest {};

TEST_F(DeviceManagerDiscoveryTest, OneSatelliteReceiver) {
  Install(Receivers({18}));
  CDeviceManager m;
  Discover(m);
  const DeviceRecord& r = m.TunerRecord(0);
  EXPECT_EQ(r.matchString, L"{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}");
  EXPECT_EQ(r.networkKind, 28);
  EXPECT_EQ(r.deviceType, 1);
  EXPECT_STREQ(r.label, " ");
  EXPECT_STREQ(r.location, "Slot 1, PCI bus 4, device 0, function 0");
  EXPECT_EQ(r.ordinal, 0);
  EXPECT_EQ(Rows(m, kCaptures), std::vector<int>{});
  EXPECT_EQ(Rows(m, kFrontEnds), std::vector<int>{});
  EXPECT_EQ(m.CountTunerRecords(), 1);
  EXPECT_EQ(m.GetAllDeviceTypes(), 1u);

  // The receiver's graph, then the file-playback graph with an empty record.
  EXPECT_EQ(GraphRows(m), (std::vector<int>{18, 0}));
  EXPECT_EQ(m.GetLastDeviceIndex(), 1);
  EXPECT_EQ(m.GetPlaybackDeviceIndex(), 1);
  EXPECT_EQ(m.GetDeviceRecord(0), &m.TunerRecord(0));
  EXPECT_EQ(m.GetDeviceRecord(m.GetLastDeviceIndex()), nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m.GetGraph(i)->GetDeviceIndex(), i);
    EXPECT_EQ(m.GetGraph(i)->GetVideoOwnerWindow(), videos_[i]);
  }
  EXPECT_TRUE(Notifications().empty());
}

TEST_F(DeviceManagerDiscoveryTest, HybridCardPairsItsTunerWithItsCapture) {
  Install(Receivers({1}) + AnalogReceivers({"USB hybrid"}));
  CDeviceManager m;
  Discover(m);
  // Row 1 is inserted in front and shows its location as the label.
  EXPECT_STREQ(m.TunerRecord(0).label, "Slot 1, PCI bus 4, device 0, function 0");
  EXPECT_STREQ(m.TunerRecord(0).location, " ");
  const DeviceRecord& capture = m.CaptureRecord(0);
  EXPECT_EQ(capture.matchString, L"usb#vid_1ae7&pid_0236&mi_00");
  EXPECT_EQ(capture.networkKind, 4096);
  EXPECT_EQ(capture.deviceType, 4096);
  EXPECT_STREQ(capture.label, "");  // capture records carry no texts
  EXPECT_EQ(m.GetAllDeviceTypes(), 64u | 4096u);
  EXPECT_EQ(GraphRows(m), (std::vector<int>{1, 0}));
  EXPECT_EQ(m.FindTunerForCapture(&capture), 0);
  EXPECT_TRUE(m.HasAnalogTv(0));
  EXPECT_TRUE(m.HasFmRadio(0));
  EXPECT_FALSE(m.HasOpenCable(0));
}

// The two-interface USB receiver with one half missing warns the frame and gets no graph.
TEST_F(DeviceManagerDiscoveryTest, HybridCardWithOneHalfWarnsTheFrame) {
  for (const std::string& hardware : {Receivers({1}), AnalogReceivers({"USB hybrid"})}) {
    SCOPED_TRACE(hardware);
    Notifications().clear();
    Install(hardware);
    CDeviceManager m;
    Discover(m, FALSE);
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0].message, static_cast<UINT>(WM_DEVICE_NOTIFY));
    EXPECT_EQ(Notifications()[0].text, "Q41a");
    EXPECT_EQ(Notifications()[0].lParam, 10);
    EXPECT_EQ(m.GetGraph(0), nullptr);
    EXPECT_EQ(m.GetPlaybackDeviceIndex(), -1);
  }
}

// The frame's window records each message by its own parameters: a device index or
// a program record in wParam is kept as a number, only the driver warning as a text.
TEST_F(DeviceManagerDiscoveryTest, TheFrameWindowRecordsMessagesByTheirParameters) {
  static const char kWarning[] = "Q41a";
  GraphProgram program{};
  const auto record = reinterpret_cast<WPARAM>(&program);
  const struct {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* text;
  } cases[] = {
      {WM_CHANNEL_STATUS, 2, 1, ""},
      {WM_CHANNEL_STATUS, 0, 3, ""},
      {WM_CHANNEL_CHANGED, 10, 2, ""},
      {WM_PLAYBACK_END, 1, 11, ""},
      {WM_DEVICE_RELEASE, 3, 4, ""},
      {WM_PROGRAM_STARTED, record, 0, ""},
      {WM_DEVICE_NOTIFY, 0, 0, ""},
      {WM_DEVICE_NOTIFY, reinterpret_cast<WPARAM>(kWarning), 10, "Q41a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "message WM_USER+" << c.message - WM_USER << " (" << c.wParam << ", " << c.lParam << ")");
    Notifications().clear();
    SendMessage(notify_, c.message, c.wParam, c.lParam);
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0].message, c.message);
    EXPECT_EQ(Notifications()[0].wParam, c.wParam);
    EXPECT_EQ(Notifications()[0].lParam, c.lParam);
    EXPECT_EQ(Notifications()[0].text, c.text);
  }
}

TEST_F(DeviceManagerDiscoveryTest, FourReceiversOfMixedKinds) {
  Install(Receivers({25, 20, 14, 7}) + AnalogReceivers({"PCI-1", "Q2"}));
  CDeviceManager m;
  Discover(m);
  // Ranked rows go in front of the appended row 25, each behind the rows ranking above it.
  EXPECT_EQ(Rows(m, kTuners), (std::vector<int>{7, 14, 20, 25}));
  EXPECT_EQ(Rows(m, kCaptures), (std::vector<int>{39, 40}));
  EXPECT_EQ(GraphRows(m), (std::vector<int>{7, 14, 20, 25, 0}));
  // Card 1 (row 25) was enumerated first, card 4 (row 7) last.
  EXPECT_STREQ(m.TunerRecord(0).location, "Slot 4, PCI bus 7, device 0, function 0");
  EXPECT_STREQ(m.TunerRecord(3).location, "Slot 1, PCI bus 4, device 0, function 0");
  EXPECT_EQ(m.GetAllDeviceTypes(), 256u | 8u | 128u | 0x10000u | 2048u);

  EXPECT_EQ(m.FindTunerForCapture(&m.CaptureRecord(1)), 1);   // PCI-1 (row 40) with row 14
  EXPECT_EQ(m.FindTunerForCapture(&m.CaptureRecord(0)), -1);  // Q2 pairs with rows 9 and 10 only
  const struct {
    int index;
    BOOL tv, fm, openCable;
  } kinds[] = {{0, FALSE, FALSE, FALSE}, {1, TRUE, TRUE, FALSE}, {2, FALSE, FALSE, FALSE},
               {3, FALSE, FALSE, FALSE}, {4, FALSE, FALSE, FALSE}};
  for (const auto& k : kinds) {
    EXPECT_EQ(m.HasAnalogTv(k.index), k.tv) << k.index;
    EXPECT_EQ(m.HasFmRadio(k.index), k.fm) << k.index;
    EXPECT_EQ(m.HasOpenCable(k.index), k.openCable) << k.index;
  }
}

TEST_F(DeviceManagerDiscoveryTest, FiveReceiversGetFourGraphsAndThePlaybackGraph) {
  Install(Receivers({27, 28, 29, 30, 33}));
  CDeviceManager m;
  Discover(m);
  EXPECT_EQ(m.CountTunerRecords(), 5);
  EXPECT_EQ(GraphRows(m), (std::vector<int>{27, 28, 29, 30, 0}));
  EXPECT_EQ(m.GetLastDeviceIndex(), 4);
  EXPECT_EQ(m.GetPlaybackDeviceIndex(), 4);
  EXPECT_EQ(m.GetDeviceRecord(3), &m.TunerRecord(3));
  EXPECT_EQ(m.GetDeviceRecord(4), nullptr);  // the fifth record has no graph
  EXPECT_EQ(m.GetGraph(4)->GetVideoOwnerWindow(), videos_[4]);
}

TEST_F(DeviceManagerDiscoveryTest, TheDefaultHomesReceiversAreAllUsable) {
  InstallDefaultHome();
  CDeviceManager m;
  Discover(m);
  // Hybrid T/QAM (row 10), cable CI (21), satellite CI (19), satellite (18): the ranked
  // rows 18..24 behind row 10, the one found last first.
  EXPECT_EQ(Rows(m, kTuners), (std::vector<int>{10, 21, 19, 18}));
  EXPECT_EQ(GraphRows(m), (std::vector<int>{10, 21, 19, 18, 0}));
  EXPECT_EQ(Rows(m, kFrontEnds), std::vector<int>{34});
  // RZQ41B's capture string holds capitals and never matches.
  EXPECT_EQ(Rows(m, kCaptures), (std::vector<int>{36, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47}));
  EXPECT_EQ(m.CaptureRecord(9).matchString, L"Conexant 2388x Video Capture");

  const struct {
    int index;
    const char* label;
    const char* location;
  } texts[] = {{0, " ", "SARN0001"},  // the USB hybrid: its instance token
               {1, " ", "Slot 4, PCI bus 7, device 0, function 0"},
               {2, " ", "Slot 3, PCI bus 6, device 0, function 0"},
               {3, " ", "Slot 2, PCI bus 5, device 0, function 0"}};
  for (const auto& t : texts) {
    EXPECT_STREQ(m.TunerRecord(t.index).label, t.label) << t.index;
    EXPECT_STREQ(m.TunerRecord(t.index).location, t.location) << t.index;
  }
  EXPECT_STREQ(m.FrontEndRecord(0).label, "SARN0001");
  EXPECT_STREQ(m.FrontEndRecord(0).location, " ");
  EXPECT_EQ(m.FrontEndRecord(0).networkKind, 35);
  EXPECT_EQ(m.FrontEndRecord(0).deviceType, 0x400000);

  EXPECT_EQ(m.CountTunerRecords(), 4);
  EXPECT_EQ(m.GetAllDeviceTypes(),
            64u | 4u | 2u | 1u | 0x400000u | 4096u | 0x10000u | 2048u | 0x8000u | 512u);
  EXPECT_EQ(m.FindTunerForCapture(&m.CaptureRecord(2)), 0);  // Q2 (row 39) is the hybrid's
  EXPECT_EQ(m.FindTunerForCapture(&m.CaptureRecord(0)), -1);
  EXPECT_TRUE(m.HasAnalogTv(0));
  EXPECT_FALSE(m.HasFmRadio(0));
  EXPECT_TRUE(m.HasOpenCable(0));
}

TEST_F(DeviceManagerDiscoveryTest, NoReceiver) {
  for (bool file : {true, false}) {
    SCOPED_TRACE(file);
    if (file) {
      Install("[Terrestrial Town]\nCarrier=474MHz Bandwidth=8 File=t.ts\n");
    } else {
      std::remove(home_.File("hardware.ini").c_str());
      drivers::ReloadInstalledHardware();
    }
    CDeviceManager m;
    Discover(m, FALSE);
    EXPECT_EQ(m.CountTunerRecords(), 0);
    EXPECT_EQ(m.GetAllDeviceTypes(), 0u);
    EXPECT_EQ(m.GetGraph(0), nullptr);
    EXPECT_EQ(m.GetPlaybackDeviceIndex(), -1);
    EXPECT_TRUE(Notifications().empty());
  }
}

TEST_F(DeviceManagerDiscoveryTest, TwoReceiversOfOneRow) {
  Install(Receivers({18, 18}));
  CDeviceManager m;
  Discover(m);
  // The one enumerated last comes first; the other counts it.
  EXPECT_STREQ(m.TunerRecord(0).location, "Slot 2, PCI bus 5, device 0, function 0");
  EXPECT_STREQ(m.TunerRecord(1).location, "Slot 1, PCI bus 4, device 0, function 0");
  EXPECT_EQ(m.TunerRecord(0).ordinal, 0);
  EXPECT_EQ(m.TunerRecord(1).ordinal, 1);
  EXPECT_EQ(m.GetGraph(1)->GetDeviceRecord()->ordinal, 1);
}

// Where each insertion rule puts a record, receivers enumerated in the order given.
TEST_F(DeviceManagerDiscoveryTest, InsertionRules) {
  const struct {
    std::vector<int> enumerated;
    std::vector<int> tuners;
  } cases[] = {
      {{25, 26, 27}, {25, 26, 27}},          // append keeps the order
      {{18, 2, 1}, {1, 2, 18}},              // front, and ranked behind row 1
      {{27, 13, 22, 18}, {13, 18, 22, 27}},  // rows 18-24 behind 1-17, in front of 18-33
      {{7, 9, 8}, {7, 9, 8}},                // 8 ranks below 9, 9 below 7
      {{9, 7}, {9, 7}},                      // 7 ranks below 9 too
      {{33, 14, 32}, {14, 33, 32}},
      {{5, 18}, {18}},                       // row 5's string holds capitals
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.enumerated));
    Install(Receivers(c.enumerated));
    CDeviceManager m;
    Discover(m);
    EXPECT_EQ(Rows(m, kTuners), c.tuners);
  }
}

// Capture devices (table B) by their kinds' rows 36..47.
TEST_F(DeviceManagerDiscoveryTest, CaptureInsertionRules) {
  const struct {
    std::vector<std::string> kinds;
    std::vector<int> captures;
  } cases[] = {
      {{"CX", "PCI-1", "Q1", "USB hybrid"}, {36, 38, 40, 46}},
      {{"E1", "E0", "B1", "Q2", "Q1"}, {38, 39, 41, 43, 42}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.kinds));
    Install(Receivers({18}) + AnalogReceivers(c.kinds));
    CDeviceManager m;
    Discover(m);
    EXPECT_EQ(Rows(m, kCaptures), c.captures);
  }
}

// A full table keeps its sixteen records whatever the rule of the seventeenth.
TEST_F(DeviceManagerDiscoveryTest, AFullTableLeavesTheDeviceOut) {
  for (int last : {1, 14, 33}) {
    SCOPED_TRACE(last);
    std::vector<int> rows(16, 25);
    rows.push_back(last);
    Install(Receivers(rows));
    CDeviceManager m;
    Discover(m);
    EXPECT_EQ(Rows(m, kTuners), std::vector<int>(16, 25));
    EXPECT_EQ(m.TunerRecord(15).ordinal, 15);
  }
}

// A tuner whose path matches a capture row puts its record into table B; the
// capture pass then places its own devices beside it instead of over it.
TEST_F(DeviceManagerDiscoveryTest, ARecordOfTheOtherPassIsKept) {
  Install("[Receiver 1]\nName=Odd Tuner\nRow=14\nMatch={7044f869-596b-4ba0-a29f-84414fd30ec8}\n"
          "[Receiver 2]\nName=Satellite\nRow=18\n" +
          AnalogReceivers({"PCI-1", "E0"}));
  CDeviceManager m;
  Discover(m);
  EXPECT_EQ(Rows(m, kTuners), std::vector<int>{18});
  EXPECT_EQ(Rows(m, kCaptures), (std::vector<int>{38, 40, 42}));
}

// Every pair of CoInitialize and CoUninitialize is the manager's own: the thread's
// initialisation outlives any number of discoveries and releases.
TEST_F(DeviceManagerDiscoveryTest, ComInitialisationStaysBalanced) {
  Install(Receivers({18}));
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  {
    CDeviceManager m;
    m.ReleaseDevices();
    Discover(m);
    Discover(m);  // a second discovery starts afresh
    EXPECT_EQ(m.CountTunerRecords(), 1);
    EXPECT_EQ(GraphRows(m), (std::vector<int>{18, 0}));
    m.ReleaseDevices();
    m.ReleaseDevices();
    CDeviceManager unreleased;
    Discover(unreleased);
  }
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);  // still initialised by this test
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

TEST(DeviceTableTest, TheFirstRowWhoseStringOccursWins) {
  const struct {
    const wchar_t* name;
    int row;
  } cases[] = {
      {L"@device:pnp:\\\\?\\pci#ven_1ae7#4&1#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\{9b365890-165f-11d0-a195-0020afd156e4}",
       11},
      {L"x\\{d98f682b-189f-43e1-9f68-d49453370db6}", 8},    // row 15's second string, taken by row 8
      {L"x\\{92ecc2e0-82a6-4095-8eff-379403a0beef}", 16},   // a truncated GUID matches any ending
      {L"\\\\?\\pci#ven_14f1&dev_8800&subsys_02461ae7&rev_05#6&1#x\\global", 46},
      {L"rzq41b capture", 0},                                 // row 37 holds capitals
      {L"{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", 1},
      {L"", 0},
  };
  for (const auto& c : cases) {
    const DeviceTableRow* row = MatchDeviceTable(c.name);
    EXPECT_EQ(row ? row->row : 0, c.row) << std::string(c.name, c.name + std::wcslen(c.name));
  }
  EXPECT_EQ(DeviceTableRowOf(L"CONEXANT 2388X VIDEO CAPTURE"), 46);
  EXPECT_EQ(DeviceTableRowOf(L"{3702DFC8-81EE-4363-816C-F74675A3245C}"), 15);
  EXPECT_EQ(DeviceTableRowOf(L""), 0);
}

}  // namespace
