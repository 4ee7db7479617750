// The scan on its own thread: it waits for the frame's go, sends its messages
// to the frame's thread, ends at a cancel from the frame's thread, and a stop
// or a new scan ends one that has not begun without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "scan_fixture.h"

namespace devicetest {
namespace {

class ScanThreadedTest : public ScanGraphTest {
 protected:
  // Handles what the scan thread sends until the condition holds; false after 30 s of real time.
  template <class Condition>
  bool PumpUntil(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool Seen(const std::string& message) const {
    return std::find(window_.messages.begin(), window_.messages.end(), message) != window_.messages.end();
  }
  void StartListScan(std::vector<ScanItem>* items) {
    for (size_t i = 0; i + 1 < items->size(); ++i) (*items)[i].next = &(*items)[i + 1];
    window_.kind = 1;
    SetDeviceType(64);
    graph_.SetScanKind(1);
    const ScanParams params{};
    graph_.StartScan(reinterpret_cast<const int32_t*>(&params), items->data());
  }
};

TEST_F(ScanThreadedTest, TheScanWaitsForTheStartEventAndSendsItsStepsToTheFramesThread) {
  source_.carriers = {{474000, 8, 0, {}, {{101, "One", 0x100, 0x101}}}};
  std::vector<ScanItem> items = {Item(474000, 8), Item(482000, 8)};
  StartListScan(&items);
  EXPECT_EQ(graph_.GetDeviceState(), kStateScanning);
  // Nothing is tuned before the frame gives the go.
  const auto shortly = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  PumpUntil([&] { return std::chrono::steady_clock::now() > shortly; });
  ASSERT_TRUE(window_.messages.empty());
  EXPECT_TRUE(source_.calls.empty());
  ASSERT_NE(graph_.GetScanEvent(), nullptr);
  SetEvent(graph_.GetScanEvent());
  ASSERT_TRUE(PumpUntil([&] { return Seen("done"); }));
  EXPECT_EQ(window_.messages.front(), "progress 1 474000");
  EXPECT_EQ(window_.found.size(), 1u);
  EXPECT_TRUE(PumpUntil([&] { return graph_.GetDeviceState() == kStateIdle; }));
}

TEST_F(ScanThreadedTest, ACancelFromTheFramesThreadEndsAPollingCollection) {
  source_.carriers = {{474000, 8, 0, {}, {{101, "One"}}, -1}};
  std::vector<ScanItem> items = {Item(474000, 8), Item(474000, 8)};
  StartListScan(&items);
  SetEvent(graph_.GetScanEvent());
  ASSERT_TRUE(PumpUntil([&] { return Seen("status 2"); }));
  graph_.SetScanCancel(1);
  ASSERT_TRUE(PumpUntil([&] { return Seen("done"); }));
  EXPECT_EQ(std::count(window_.messages.begin(), window_.messages.end(), "progress 2 474000"), 0);
  EXPECT_TRUE(PumpUntil([&] { return graph_.GetDeviceState() == kStateIdle; }));
}

TEST_F(ScanThreadedTest, ANewScanOrTheGraphsEndReleasesAScanThatNeverBegan) {
  source_.carriers = {{474000, 8, 0, {}, {{101, "One"}}}};
  std::vector<ScanItem> first = {Item(482000, 8)};
  StartListScan(&first);
  std::vector<ScanItem> second = {Item(474000, 8)};
  StartListScan(&second);  // joins the first, which never began
  SetEvent(graph_.GetScanEvent());
  ASSERT_TRUE(PumpUntil([&] { return Seen("done"); }));
  EXPECT_EQ(window_.messages.front(), "progress 1 474000") << "only the second scan ran";
  EXPECT_EQ(std::count(window_.messages.begin(), window_.messages.end(), "done"), 1);

  // A third is left waiting: the graph's end does not hang on it.
  std::vector<ScanItem> third = {Item(474000, 8)};
  StartListScan(&third);
  window_.messages.clear();
  graph_.Stop();
  EXPECT_TRUE(window_.messages.empty());
  EXPECT_EQ(graph_.GetDeviceState(), kStateIdle);
}

}  // namespace
}  // namespace devicetest
