#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

#include "filtertest/gop_recording.h"
#include "receive/ReceiveStream.h"
#include "sarn/temp_home.h"

namespace {

using filtertest::FrameNumber;
using Recording = filtertest::GopRecording;

// Groups that end with more than a block of a long P-picture, so every I-frame
// lies in a whole block.
void Tail(Recording& r) {
  r.Pack();
  r.Picture(2, 0x90000, 999);
  r.Pack();
}

Recording Groups(int n) {
  Recording r;
  r.Groups(n);
  Tail(r);
  return r;
}

class TrickPlayTest : public sarn::test::HomeTest {
 protected:
  void Load(const std::vector<uint8_t>& bytes) {
    std::ofstream(home_.File("rec.mpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(stream_.LoadFile("C:\\rec.mpg"), S_OK);
  }
  // Reads chunk bytes at a time until a read answers other than S_OK.
  std::vector<uint8_t> ReadToEnd(DWORD chunk, size_t maxReads = 100000) {
    std::vector<uint8_t> out, buf(chunk);
    for (size_t n = 0; n < maxReads; ++n) {
      DWORD got = 0;
      HRESULT hr = stream_.Read(buf.data(), chunk, FALSE, &got);
      out.insert(out.end(), buf.begin(), buf.begin() + got);
      if (hr != S_OK) {
        // The last bytes come with S_FALSE; a read that finds none fails.
        EXPECT_EQ(hr, got > 0 ? S_FALSE : E_FAIL) << got;
        last_ = hr;
        return out;
      }
      EXPECT_EQ(got, chunk);
    }
    ADD_FAILURE() << "no end after " << maxReads << " reads";
    return out;
  }
  // Splits delivered bytes at I-picture headers into frame numbers; false when
  // a piece is not exactly that frame of the recording.
  static bool Frames(const std::vector<uint8_t>& out, const Recording& rec, std::vector<int>* frames) {
    size_t at = 0;
    while (at < out.size()) {
      if (out.size() - at < 10) return false;
      int k = FrameNumber(out.data() + at);
      if (k >= static_cast<int>(rec.iframes.size())) return false;
      const auto& f = rec.iframes[k];
      if (out.size() - at < f.size() || !std::equal(f.begin(), f.end(), out.begin() + at)) return false;
      frames->push_back(k);
      at += f.size();
    }
    return true;
  }

  CReceiveStream stream_;
  HRESULT last_ = S_OK;
};

TEST_F(TrickPlayTest, FastForwardDeliversEveryIFrameInOrderWhateverTheReadSize) {
  const Recording rec = Groups(60);
  Load(rec.bytes);
  std::vector<uint8_t> expected;
  for (const auto& f : rec.iframes) expected.insert(expected.end(), f.begin(), f.end());
  for (DWORD chunk : {997u, 0x10000u, 0x90000u}) {
    ASSERT_TRUE(stream_.MoveTo(0));
    ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kForward), S_OK);
    auto out = ReadToEnd(chunk);
    EXPECT_NE(last_, S_OK);
    EXPECT_TRUE(stream_.Ended());
    // A piece cut by a read goes on at the next; the last read is short.
    EXPECT_TRUE(out == expected) << chunk << ": " << out.size() << " of " << expected.size();
    LONGLONG pos = stream_.FilePosition();
    EXPECT_GT(pos + static_cast<LONGLONG>(CReceiveTrickPlay::kBlock), static_cast<LONGLONG>(rec.bytes.size()));
    stream_.StopTrick(CReceiveTrickPlay::kForward);
  }
}

TEST_F(TrickPlayTest, AMoveDuringAPushStartsItOverFromThere) {
  const Recording rec = Groups(30);
  Load(rec.bytes);
  std::vector<uint8_t> expected;
  for (const auto& f : rec.iframes) expected.insert(expected.end(), f.begin(), f.end());
  ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kForward), S_OK);
  std::vector<uint8_t> buf(rec.iframes[0].size() + rec.iframes[1].size() / 2);
  DWORD got = 0;
  ASSERT_EQ(stream_.Read(buf.data(), static_cast<DWORD>(buf.size()), FALSE, &got), S_OK);  // ends inside a piece
  ASSERT_TRUE(stream_.MoveTo(0));
  EXPECT_EQ(stream_.TrickMode(), CReceiveTrickPlay::kForward);
  auto out = ReadToEnd(0x10000);
  EXPECT_TRUE(out == expected) << "nothing of the old block first: " << out.size() << " of " << expected.size();
}

TEST_F(TrickPlayTest, FastBackwardDeliversWholeIFramesLatestFirstDownToTheFirstMegabyte) {
  const Recording rec = Groups(60);
  Load(rec.bytes);
  const LONGLONG start = static_cast<LONGLONG>(rec.bytes.size()) - 0x100000;
  ASSERT_TRUE(stream_.MoveTo(start));
  ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kBackward), S_OK);
  auto out = ReadToEnd(0x10000);
  EXPECT_NE(last_, S_OK);
  EXPECT_TRUE(stream_.Ended());
  EXPECT_LT(stream_.FilePosition(), CReceiveTrickPlay::kBackwardFloor + static_cast<LONGLONG>(CReceiveTrickPlay::kBlock));
  std::vector<int> frames;
  ASSERT_TRUE(Frames(out, rec, &frames)) << "only whole I-frames";
  ASSERT_GT(frames.size(), 20u);
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_LT(frames[i], frames[i - 1]) << "at " << i;
  EXPECT_LT(frames.front(), 60);
  // Frames of the first MiB stay unplayed; the ones between come, none left out.
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[i - 1] - 1);
  stream_.StopTrick(CReceiveTrickPlay::kBackward);
}

// I-frames up to the file's end, the last ones in a block shorter than 512 KiB.
TEST_F(TrickPlayTest, TheLastBlockOfTheFilePlaysInBothDirections) {
  Recording rec;
  rec.Groups(30);
  rec.Pack();
  ASSERT_NE(rec.bytes.size() % CReceiveTrickPlay::kBlock, 0u);
  Load(rec.bytes);
  ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kForward), S_OK);
  std::vector<int> frames;
  ASSERT_TRUE(Frames(ReadToEnd(0x10000), rec, &frames));
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back(), 29) << "forward plays the I-frames of the short last block";
  EXPECT_EQ(frames.size(), 30u);
  EXPECT_EQ(stream_.FilePosition(), static_cast<LONGLONG>(rec.bytes.size()));

  // Backward from the very end (where normal play stops) starts from the last whole block.
  ASSERT_TRUE(stream_.MoveTo(static_cast<LONGLONG>(rec.bytes.size())));
  ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kBackward), S_OK);
  frames.clear();
  ASSERT_TRUE(Frames(ReadToEnd(0x10000), rec, &frames));
  ASSERT_GT(frames.size(), 5u);
  EXPECT_GE(frames.front(), 25) << "the latest I-frames first";
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[i - 1] - 1) << "at " << i;
  EXPECT_TRUE(stream_.Ended());
}

TEST_F(TrickPlayTest, AnIFrameLongerThanABlockIsLeftBehind) {
  Recording rec;
  for (int k = 0; k < 10; ++k) rec.Group(k, 30000);
  rec.Group(10, 0xB0000);  // 704 KiB: never whole in one block
  for (int k = 11; k < 20; ++k) rec.Group(k, 30000);
  Tail(rec);
  Load(rec.bytes);
  ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kForward), S_OK);
  auto out = ReadToEnd(0x10000, 2000);
  EXPECT_NE(last_, S_OK);
  std::vector<int> frames;
  ASSERT_TRUE(Frames(out, rec, &frames));
  std::vector<int> expected;
  for (int k = 0; k < 20; ++k)
    if (k != 10) expected.push_back(k);
  EXPECT_EQ(frames, expected);

  stream_.StopTrick(CReceiveTrickPlay::kForward);
  ASSERT_TRUE(stream_.MoveTo(static_cast<LONGLONG>(rec.bytes.size()) - 0x80000));
  ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kBackward), S_OK);
  ReadToEnd(0x10000, 2000);
  EXPECT_NE(last_, S_OK);
  EXPECT_TRUE(stream_.Ended());
}

// Bytes full of start codes of every kind, packets cut short and header
// lengths that point past the data: reads end in both directions.
TEST_F(TrickPlayTest, DamagedRecordingEndsInBothDirections) {
  std::mt19937 rng(7);
  std::vector<uint8_t> bytes(3 << 20);
  for (auto& b : bytes) b = static_cast<uint8_t>(0x40 | (rng() & 0x3F));
  const uint8_t kinds[] = {0x00, 0x00, 0xE0, 0xE0, 0xBA, 0xB3, 0xC0, 0xB9};
  for (size_t at = 0; at + 16 < bytes.size(); at += 40 + rng() % 3000) {
    uint8_t s = kinds[rng() % sizeof kinds];
    bytes[at] = 0;
    bytes[at + 1] = 0;
    bytes[at + 2] = 1;
    bytes[at + 3] = s;
    bytes[at + 5] = static_cast<uint8_t>(rng() & 1 ? 0x08 : 0x10);  // I or P when a picture
    bytes[at + 8] = static_cast<uint8_t>(rng());                      // header length when a packet
  }
  Load(bytes);
  ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kForward), S_OK);
  ReadToEnd(0x8000, 20000);
  EXPECT_TRUE(stream_.Ended());
  stream_.StopTrick(CReceiveTrickPlay::kForward);

  ASSERT_TRUE(stream_.MoveTo(static_cast<LONGLONG>(bytes.size()) - 0x80000));
  ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kBackward), S_OK);
  ReadToEnd(0x8000, 20000);
  EXPECT_TRUE(stream_.Ended());
}

// Started with no file, a push plays the next file loaded (the player's
// answer stays S_OK); a read before that serves the memory ring.
TEST_F(TrickPlayTest, APushStartedWithoutAFilePlaysTheNextFileLoaded) {
  const Recording rec = Groups(20);
  std::vector<uint8_t> expected;
  for (const auto& f : rec.iframes) expected.insert(expected.end(), f.begin(), f.end());
  ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kForward), S_OK);
  EXPECT_EQ(stream_.TrickMode(), CReceiveTrickPlay::kForward);
  Load(rec.bytes);
  EXPECT_TRUE(ReadToEnd(0x10000) == expected) << "I-frames only";
}

// An I-picture header cut by a video packet after its first 6 bytes, the
// packet's payload running past the block's end: the next block starts at that
// packet, so no byte before it comes twice.
TEST_F(TrickPlayTest, FastForwardResumesAtTheCutPacketAndRepeatsNothing) {
  Recording rec;
  int k = 0;
  while (rec.bytes.size() < CReceiveTrickPlay::kBlock - 40000) rec.Group(k++, 30000);
  rec.Pack();
  const size_t header = rec.Code(0x00);
  rec.bytes.insert(rec.bytes.end(), {0x12, 0x08});  // temporal reference, I-picture
  const size_t payload = rec.VideoPacket();
  rec.bytes.insert(rec.bytes.end(), {0xFF, 0xF8});
  rec.Data(60000);
  const size_t end = rec.Size();
  ASSERT_GT(end, CReceiveTrickPlay::kBlock);
  rec.Pack();
  for (int n = 0; n < 3; ++n) rec.Group(k + n, 30000);
  const std::vector<std::vector<uint8_t>> after(rec.iframes.end() - 3, rec.iframes.end());
  Tail(rec);
  Load(rec.bytes);

  std::vector<uint8_t> expected;
  for (int n = 0; n < k; ++n) expected.insert(expected.end(), rec.iframes[n].begin(), rec.iframes[n].end());
  expected.insert(expected.end(), rec.bytes.begin() + header, rec.bytes.begin() + header + 6);
  expected.insert(expected.end(), rec.bytes.begin() + payload, rec.bytes.begin() + end);
  for (const auto& f : after) expected.insert(expected.end(), f.begin(), f.end());
  for (DWORD chunk : {997u, 0x10000u}) {
    ASSERT_TRUE(stream_.MoveTo(0));
    ASSERT_EQ(stream_.StartTrick(CReceiveTrickPlay::kForward), S_OK);
    auto out = ReadToEnd(chunk);
    EXPECT_TRUE(out == expected) << chunk << ": " << out.size() << " of " << expected.size();
    stream_.StopTrick(CReceiveTrickPlay::kForward);
  }
}

}  // namespace
