/*
 * Tests the capture sink by handing samples straight to its input pin, and checks the packet
 * counters, the packet limit, the filter's COM interfaces and the capture file. TestPacket builds
 * packets with a known number and checksum, Join strings them into samples and Feed delivers these
 * in order, so the expected counts follow from the numbers chosen. The last test runs a writer
 * thread against Stop to check that a capture ends on a sample boundary.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "check/CaptureSink.h"
#include "com/objbase.h"
#include "dshow/uuids.h"
#include "sarn/temp_home.h"
#include "stream/crc32.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A test packet of PID 0x100 (or another PID) with its sequence number and CRC.
Bytes TestPacket(uint32_t sequence, uint16_t pid = 0x100, bool badCrc = false) {
  Bytes p(188, 0);
  p[0] = 0x47;
  // A PID has 13 bits, so values up to 0x1FFF leave the three flag bits at the top of this byte
  // zero.
  p[1] = static_cast<uint8_t>(pid >> 8);
  p[2] = static_cast<uint8_t>(pid);
  p[3] = 0x10;
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<uint8_t>(sequence >> (8 * i));
  // The filler shifts with the number, so a 0x47 inside it is not repeated 188 bytes later in the
  // next packet: byte 156 is 0x47 in packet 3 but 0x48 in packet 4. The cutter's look ahead
  // therefore rejects it as a sync byte.
  for (size_t i = 8; i < 184; ++i) p[i] = static_cast<uint8_t>(i * 7 + sequence);
  // Flipping one bit of the checksum makes the packet bad while its sequence number stays
  // readable.
  uint32_t crc = stream::Crc32Mpeg(p.data(), 184) ^ (badCrc ? 1u : 0u);
  for (int i = 0; i < 4; ++i) p[184 + i] = static_cast<uint8_t>(crc >> (8 * i));
  return p;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& b : parts) all.insert(all.end(), b.begin(), b.end());
  return all;
}

// A sample over caller-owned bytes, handed to the pin as the graph would.
class Sample : public CMediaSample {
 public:
  explicit Sample(Bytes& bytes) : CMediaSample("test", nullptr, nullptr, bytes.data(), static_cast<LONG>(bytes.size())) {
    SetActualDataLength(static_cast<LONG>(bytes.size()));
  }
};

class CaptureSinkTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  void TearDown() override { CoUninitialize(); }

  // Feeds each piece as one sample through the sink's pin.
  void Feed(CCaptureSinkFilter& sink, std::vector<Bytes> samples) {
    // Receive is called directly on the pin, with no graph built and no upstream filter connected.
    auto* pin = static_cast<CCaptureInputPin*>(sink.GetPin(0));
    for (Bytes& s : samples) {
      Sample sample(s);
      EXPECT_EQ(pin->Receive(&sample), S_OK);
    }
  }
};

TEST_F(CaptureSinkTest, CountsOfTestPacketStreams) {
  const Bytes p1 = TestPacket(1), p2 = TestPacket(2), p3 = TestPacket(3), p4 = TestPacket(4), p5 = TestPacket(5);
  Bytes lostSync = p3;
  // With 0x46 in front, the cutter searches on to packet 4. Packet 3 is never checked, so 4
  // arrives where 3 was expected and one packet counts as lost.
  lostSync[0] = 0x46;
  Bytes split = Join({p1, p2});
  struct Case {
    const char* what;
    std::vector<Bytes> samples;
    // packets includes the lost ones while bits covers only what arrived: 1, 2, 5 gives 5 packets,
    // 2 lost and 3 * 1504 bits.
    uint64_t packets, crcErrors, lost, bits;
  } cases[] = {
      {"in order", {Join({p1, p2, p3})}, 3, 0, 0, 3 * 1504},
      {"1, 2, 5: a dropped run", {Join({p1, p2, p5})}, 5, 0, 2, 3 * 1504},
      {"1, 2, 4: one dropped packet", {Join({p1, p2, p4})}, 4, 0, 1, 3 * 1504},
      {"a bad CRC still advances the expected number", {Join({p1, TestPacket(2, 0x100, true), p3})}, 3, 1, 0, 3 * 1504},
      {"a lost sync byte loses that packet until the next sync", {Join({p1, p2, lostSync, p4, p5, TestPacket(6)})}, 6, 0,
       1, 5 * 1504},
      {"junk before the first sync byte", {Join({Bytes{1, 2, 3, 4, 5}, p1, p2, p3})}, 3, 0, 0, 3 * 1504},
      {"a packet split 100 + 88 over two samples",
       {Bytes(split.begin(), split.begin() + 288), Bytes(split.begin() + 288, split.end())}, 2, 0, 0, 2 * 1504},
      {"other PIDs add bits only", {Join({TestPacket(1, 0x101), TestPacket(9, 0x1FFF)})}, 0, 0, 0, 2 * 1504},
      {"counting starts at a good packet", {Join({TestPacket(0), TestPacket(7, 0x100, true), p4, p5})}, 2, 0, 0,
       4 * 1504},
      {"a restarted generator", {Join({p4, p5, p1, p2})}, 4, 0, 0, 4 * 1504},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTsCaptureFile capture;
    CTsPacketTest test;
    HRESULT hr = E_FAIL;
    // The capture is never started in this test; the pin must still accept the samples and have
    // them counted.
    auto* sink = new CCaptureSinkFilter(&hr, &capture, &test);
    sink->AddRef();
    ASSERT_EQ(hr, S_OK);
    Feed(*sink, c.samples);
    const TsTestCounts n = test.Counts();
    EXPECT_EQ(n.packets, c.packets);
    EXPECT_EQ(n.crcErrors, c.crcErrors);
    EXPECT_EQ(n.lost, c.lost);
    EXPECT_EQ(n.bits, c.bits);
    // Released inside the loop body, before the capture and the packet test whose addresses the
    // sink was given go out of scope.
    sink->Release();
  }
}

TEST_F(CaptureSinkTest, PacketLimitStopsTheCountAndResetClearsIt) {
  CTsPacketTest test;
  // Packets 1 and 2 reach the limit; 3 and 4 then add only their bits, which makes 4 * 1504 in
  // total.
  test.Reset(2);
  CTsPacketCutter cutter(&test);
  const Bytes all = Join({TestPacket(1), TestPacket(2), TestPacket(3), TestPacket(4)});
  cutter.ParseTransportStream(all.data(), all.size());
  EXPECT_EQ(test.Counts().packets, 2u);
  EXPECT_EQ(test.Counts().bits, 4u * 1504) << "bits are counted past the limit";
  test.Reset();
  EXPECT_EQ(test.Counts().bits, 0u);
  EXPECT_FALSE(test.Counts().started);
}

TEST_F(CaptureSinkTest, FilterIsTheClockAndTakesAnyType) {
  HRESULT hr = E_FAIL;
  // The filter must also work as clock and pin owner with neither a capture file nor a packet test
  // behind it.
  auto* sink = new CCaptureSinkFilter(&hr, nullptr, nullptr);
  sink->AddRef();
  IReferenceClock* clock = nullptr;
  ASSERT_EQ(sink->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&clock)), S_OK);
  REFERENCE_TIME now = -1;
  EXPECT_EQ(clock->GetTime(&now), S_OK);
  // QueryInterface and FindPin each hand out a reference of their own, which is given back apart
  // from the one taken by AddRef.
  clock->Release();
  CLSID clsid;
  sink->GetClassID(&clsid);
  EXPECT_EQ(clsid, GUID_NULL);
  IPin* pin = nullptr;
  ASSERT_EQ(sink->FindPin(L"Input", &pin), S_OK);
  AM_MEDIA_TYPE any{};
  any.majortype = MEDIATYPE_Video;
  EXPECT_EQ(pin->QueryAccept(&any), S_OK);
  pin->Release();
  sink->Release();
}

TEST_F(CaptureSinkTest, CaptureFileHoldsTheSamplesUpToTheLimit) {
  CTsCaptureFile capture;
  CTsPacketTest test;
  HRESULT hr = E_FAIL;
  auto* sink = new CCaptureSinkFilter(&hr, &capture, &test);
  sink->AddRef();
  // 1 MB: the capture ends after the sample that reaches it, which is written whole.
  ASSERT_TRUE(capture.Start("C:\\cap1.ts", 1));
  const Bytes chunk = Join({TestPacket(1), TestPacket(2)});
  std::vector<Bytes> samples(2790, chunk);  // 2789 samples are 1,048,664 bytes: past 1 MB on the 2789th
  Feed(*sink, samples);
  EXPECT_FALSE(capture.Capturing());
  EXPECT_TRUE(capture.TakeEndedByLimit());
  // Asking clears the flag, so the end by limit is reported once.
  EXPECT_FALSE(capture.TakeEndedByLimit());
  // 2788 samples are 1,048,288 bytes, 288 short of the limit, so one more is written whole and the
  // 2790th is not.
  EXPECT_EQ(capture.BytesWritten(), 2789u * 376);
  EXPECT_EQ(home_.Read("cap1.ts").size(), 2789u * 376);
  EXPECT_EQ(home_.Read("cap1.ts").substr(0, 376), std::string(chunk.begin(), chunk.end()));

  // A limit of 4097 MB is past 32 bits in bytes; it must not wrap to a 1 MB limit.
  ASSERT_TRUE(capture.Start("C:\\cap2.ts", 4097));
  Feed(*sink, samples);
  // 4097 MB is 4,296,015,872 bytes, which cut to 32 bits leaves 1,048,576. A wrapped limit would
  // have ended this capture at the 2789th sample, as in the first one.
  EXPECT_TRUE(capture.Capturing());
  capture.Stop();
  EXPECT_FALSE(capture.Write(chunk.data(), chunk.size())) << "nothing is written after the stop";
  EXPECT_EQ(home_.Read("cap2.ts").size(), 2790u * 376);
  // Start does not create the folders of a path, so it has to report failure here.
  EXPECT_FALSE(capture.Start("C:\\missing\\folder\\cap3.ts", 0));
  sink->Release();
}

// The streaming thread writes while the dialog's thread stops the capture:
// the file ends with whole samples and nothing follows the stop.
TEST(CaptureThreadsTest, StopWhileSamplesArrive) {
  sarn::test::TempHome home;
  CTsCaptureFile capture;
  ASSERT_TRUE(capture.Start("C:\\threads.ts", 0));
  const Bytes chunk = Join({TestPacket(1), TestPacket(2)});
  std::atomic<int> written{0};
  std::thread streaming([&] {
    // The loop ends at the first refused write; the bound of 20000 keeps the thread finite if the
    // stop were not seen.
    for (int i = 0; i < 20000 && capture.Write(chunk.data(), chunk.size()); ++i) ++written;
  });
  while (written < 50) std::this_thread::yield();
  // At least 50 writes have succeeded by now, so the stop comes after streaming has begun, not
  // before the first sample.
  capture.Stop();
  streaming.join();
  // Read after the join, when no write can still be under way, so the count and the file size can
  // be compared.
  const uint64_t bytes = capture.BytesWritten();
  // A sample is two packets of 188 bytes; a remainder would mean that the stop had cut one short.
  EXPECT_EQ(bytes % 376, 0u);
  EXPECT_EQ(home.Read("threads.ts").size(), bytes);
}

}  // namespace
