// A read of the receive filter that waits (for ring data, or at the file's end)
// holds no lock the controls take: they answer at once and the read ends.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "receive/ReceiveStream.h"
#include "sarn/temp_home.h"
#include "win32/clock.h"

namespace {

class ReadWaitTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    std::vector<char> bytes(0x20000, 0x47);
    std::ofstream(home_.File("rec.mpg"), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    win32::UseVirtualClock(true);  // the clock stands still: a read waits until something ends it
  }
  void TearDown() override {
    win32::UseVirtualClock(false);
    HomeTest::TearDown();
  }
  // Starts a read of n bytes on its own thread and waits until it waits on the clock.
  void StartRead(DWORD n) {
    buffer_.assign(n, 0xEE);
    reading_ = std::thread([this, n] {
      DWORD got = 0;
      hr_ = stream_.Read(buffer_.data(), n, FALSE, &got);
      got_ = got;
    });
    ASSERT_TRUE(win32::WaitForClockWaiters(1));
  }
  void Join() { reading_.join(); }

  CReceiveStream stream_;
  std::vector<BYTE> buffer_;
  std::thread reading_;
  std::atomic<HRESULT> hr_{E_UNEXPECTED};
  std::atomic<DWORD> got_{0xFFFFFFFF};
};

TEST_F(ReadWaitTest, ChangesOfTheSourceEndAWaitingRead) {
  struct Case {
    const char* what;
    bool file;  // the read waits at the file's end, else for ring data
    std::function<void(CReceiveStream&)> act;
    HRESULT hr;
  } cases[] = {
      {"close", true, [](CReceiveStream& s) { s.CloseFile(); }, E_FAIL},
      {"move", true, [](CReceiveStream& s) { EXPECT_TRUE(s.MoveTo(0)); }, E_FAIL},
      {"load", false, [](CReceiveStream& s) { EXPECT_EQ(s.LoadFile("C:\\rec.mpg"), S_OK); }, VFW_E_WRONG_STATE},
      {"flush", false, [](CReceiveStream& s) { s.SetAborting(true); }, VFW_E_WRONG_STATE},
      {"stop", false, [](CReceiveStream& s) { s.RewindRead(); }, VFW_E_WRONG_STATE},
      {"disconnect", false, [](CReceiveStream& s) { s.ResetRing(); }, VFW_E_WRONG_STATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stream_.CloseFile();
    stream_.SetAborting(false);
    if (c.file) {
      ASSERT_EQ(stream_.LoadFile("C:\\rec.mpg"), S_OK);
      ASSERT_TRUE(stream_.MoveTo(stream_.FileSize()));
    }
    StartRead(0x1000);
    c.act(stream_);  // the control call itself returns while the read waits
    Join();
    EXPECT_EQ(hr_.load(), c.hr);
    EXPECT_EQ(got_.load(), 0u);
    EXPECT_EQ(buffer_[0], 0xEE);
  }
  stream_.SetAborting(false);
}

}  // namespace
