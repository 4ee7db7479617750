// A disk that refuses more bytes: the ring and the writer stop exactly where
// the bytes stopped, say so once, and go on when the disk has room again.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "filtertest/clock_pump.h"
#include "filtertest/sync_reader.h"
#include "filtertest/wait_until.h"
#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "timeshift/TimeShiftStream.h"
#include "win32/path.h"

namespace {

constexpr uint64_t kFileLimit = 100000;  // bytes any file of the child may hold

class OpenReader final : public filtertest::SyncReader {
 public:
  STDMETHODIMP SyncRead(LONGLONG, LONG length, BYTE* buffer) override {
    std::memset(buffer, 0x5A, length);
    return S_OK;
  }
};

SARN_CHILD(RingOnAFullDisk) {
  win32::SetHomeFolder(args.at(0));
  if (!sarn::test::LimitFileSize(kFileLimit)) return 2;

  CTimeShiftFileSet ring(1 << 20);
  if (!ring.Open("C:\\timeshift")) return 3;
  std::vector<uint8_t> block(40000, 1);
  uint32_t written = 0;
  if (!ring.WriteAt(0, block.data(), 40000, &written) || !ring.WriteAt(40000, block.data(), 40000, &written)) return 4;
  if (ring.WriteAt(80000, block.data(), 40000, &written)) return 5;  // the failure is reported
  if (written != kFileLimit - 80000) return 6;
  ring.DeleteFiles();

  // The writer counts only stored bytes, tells its owner once, keeps trying
  // with growing waits, and goes on when the disk takes bytes again.
  filtertest::ClockPump pump(1);
  OpenReader reader;
  CTimeShiftStream stream(1 << 20);
  std::atomic<int> failures{0};
  stream.SetWriteFailedHandler([&] { ++failures; });
  stream.SetCapacity(4 << 20);
  stream.SetSource(std::make_shared<CUpstreamReader>(&reader));
  if (!stream.StartTimeShift()) return 7;
  if (!filtertest::WaitUntil([&] { return stream.Written() == kFileLimit; })) return 8;
  uint64_t wait = win32::ClockMs() + 5000;
  filtertest::WaitUntil([&] { return win32::ClockMs() >= wait; });
  if (stream.Written() != kFileLimit) return 9;
  if (failures != 1 || !stream.WriteFailing()) return 10;
  if (!sarn::test::LiftFileSizeLimit()) return 11;  // the disk has room again
  if (!filtertest::WaitUntil([&] { return stream.Written() > 2 * kFileLimit; })) return 12;
  if (failures != 1 || stream.WriteFailing()) return 13;
  if (!stream.EndTimeShift()) return 14;
  return 0;
}

TEST(WriteFailure, RingAndWriterStopWhereTheDiskStopped) {
  sarn::test::TempHome home;
  EXPECT_EQ(sarn::test::RunChild("RingOnAFullDisk", {home.Path()}), 0);
}

}  // namespace
