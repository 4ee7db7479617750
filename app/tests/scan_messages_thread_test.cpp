// A scan worker on its own thread sends its messages as the receiver layer's
// scan does, each waiting until the frame on the interface thread has handled
// it: the records it makes change hands to the request, the list's page hears
// every carrier, and the end releases the scan.
#include <atomic>
#include <chrono>
#include <thread>

#include "ScanFrame.h"
#include "win32/message.h"

namespace apptest {
namespace {

using V = std::vector<std::string>;

class ScanMessagesThreadedTest : public ScanMessagesTest {
 protected:
  static void PumpOnce() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
};

TEST_F(ScanMessagesThreadedTest, AListScansMessagesFromItsWorkerReachTheFrameInOrder) {
  StoreRequests(3);
  devices_.SetScanKind(3);
  frame_.m_bOpenCableScanRunning = TRUE;
  HWND frameWindow = frame_.GetSafeHwnd();
  std::atomic<bool> finished{false};
  std::vector<LRESULT> answers;  // the worker's own

  std::thread worker([&] {
    for (WPARAM carrier = 1; carrier <= 3; ++carrier) {
      answers.push_back(::SendMessage(frameWindow, WM_SCAN_PROGRESS, carrier, 0));
      // The worker makes the records; once the send returns they are not its own.
      ProgramNode* found = carrier == 2 ? nullptr : FoundRecords({100 + static_cast<int>(carrier), 0});
      answers.push_back(::SendMessage(frameWindow, WM_SCAN_RESULT, reinterpret_cast<WPARAM>(found), found ? 2 : 0));
    }
    answers.push_back(::SendMessage(frameWindow, WM_SCAN_DONE, 0, 0));
    finished = true;
  });
  for (int i = 0; i < 10000 && !finished; ++i) {
    PumpOnce();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();

  ASSERT_TRUE(finished);
  EXPECT_EQ(answers, (std::vector<LRESULT>{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(cablePage_.got, (V{"ITEM(1,0)", "FOUND(2,2)", "ITEM(2,0)", "FOUND(0,0)", "ITEM(3,0)", "FOUND(2,2)", "END"}));
  EXPECT_EQ(dialog_.m_strFoundLine, "2 TV, 2 Radio");
  EXPECT_EQ(devices_.calls, (V{"SetTotal(3)", "Step()", "Step()", "Step()", "ExchangeScanResults(0)", "StopScan()"}));
  EXPECT_FALSE(frame_.m_bOpenCableScanRunning);
}

}  // namespace
}  // namespace apptest
