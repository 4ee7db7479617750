#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "mpeg/start_code.h"
#include "filtertest/stream_builder.h"

using mpeg::BackwardScanner;
using mpeg::Piece;
using mpeg::ScanResult;
using filtertest::StreamBuilder;

TEST(StartCode, FindsCodesButNotInTheLastSixBytes) {
  StreamBuilder b;
  b.Data(3);
  size_t first = b.Code(0xBA);
  b.Data(10);
  size_t second = b.Code(0xE0);
  b.Data(3);  // the second code has 7 bytes from it: still scanned
  EXPECT_EQ(mpeg::FindStartCode(b.bytes.data(), b.Size(), 0), static_cast<ptrdiff_t>(first));
  EXPECT_EQ(mpeg::FindStartCode(b.bytes.data(), b.Size(), first + 1), static_cast<ptrdiff_t>(second));
  EXPECT_EQ(mpeg::FindStartCode(b.bytes.data(), b.Size() - 1, first + 1), -1);
}

// Edge cases of the scan, each in a buffer of exactly its size (so a read past
// either end is caught): codes at the ends of the scanned range, runs of zeros,
// lone zeros and ones, a code cut by the end and found again in the next
// buffer, which starts with the kept tail.
TEST(StartCode, EdgeCasesAtTheEndsAndInRunsOfZeros) {
  constexpr uint8_t F = 0x40;  // filler
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t pos;
    ptrdiff_t found;
  } cases[] = {
      {"empty", {}, 0, -1},
      {"code at the first byte, seven bytes", {0, 0, 1, 0xB3, F, F, F}, 0, 0},
      {"code at the first byte, six bytes", {0, 0, 1, 0xB3, F, F}, 0, -1},
      {"code at the last scanned byte", {F, F, F, 0, 0, 1, 0xE0, F, F, F}, 0, 3},
      {"code one byte later", {F, F, F, F, 0, 0, 1, 0xE0, F, F}, 0, -1},
      {"01 as the very last byte", {F, F, F, F, F, F, F, F, 0, 0, 1}, 0, -1},
      {"run of zeros before the 01", {0, 0, 0, 0, 0, 1, 0xBA, F, F, F, F, F}, 0, 3},
      {"zeros without a 01", std::vector<uint8_t>(24, 0), 0, -1},
      {"one zero before the 01", {F, 0, 1, 0xBA, 0, 1, 0, F, F, F, F, F}, 0, -1},
      {"ones before the code", {1, 1, 0, 1, 1, 0, 0, 1, 0xB5, F, F, F, F, F}, 0, 5},
      {"00 01 00 00 01", {0, 1, 0, 0, 1, 0xB8, F, F, F, F, F, F}, 0, 2},
      {"from inside a code", {0, 0, 1, 0xBA, F, 0, 0, 1, 0xE0, F, F, F, F, F}, 1, 5},
      {"from the code's 01", {0, 0, 1, 0xBA, F, F, F, F}, 2, -1},
      {"from exactly the code", {F, 0, 0, 1, 0xBA, F, F, F}, 1, 1},
      {"from the last six bytes", {0, 0, 1, 0xBA, F, F, F, F, F, F}, 4, -1},
      {"from past the end", {0, 0, 1, 0xBA, F, F, F, F}, 20, -1},
      {"code cut by the buffer's end", {F, F, F, F, F, F, F, F, 0, 0, 1, 0xE0, 7}, 0, -1},
      {"its kept tail and the next buffer", {F, 0, 0, 1, 0xE0, 7, F, F, F, F}, 0, 1},
      {"zeros cut by the end, 01 in the next buffer", {0, 0, 1, 0xE0, F, F, F}, 0, 0},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size()]);
    std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
    EXPECT_EQ(mpeg::FindStartCode(exact.get(), c.bytes.size(), c.pos), c.found) << c.what;
  }
}

// Against the definition: the first 00 00 01 at or after pos with more than
// six bytes from it, over many short buffers made of zeros, ones and codes.
TEST(StartCode, AgreesWithTheDefinitionOnEveryPosition) {
  std::mt19937 rng(5);
  const uint8_t alphabet[] = {0, 0, 0, 1, 1, 0xB3, 0x47};
  for (int round = 0; round < 3000; ++round) {
    const size_t len = rng() % 48;
    const std::unique_ptr<uint8_t[]> data(new uint8_t[len]);
    for (size_t i = 0; i < len; ++i) data[i] = alphabet[rng() % sizeof alphabet];
    for (size_t pos = 0; pos <= len + 1; ++pos) {
      ptrdiff_t want = -1;
      for (size_t i = pos; i + mpeg::kScanTail < len && want < 0; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) want = static_cast<ptrdiff_t>(i);
      ASSERT_EQ(mpeg::FindStartCode(data.get(), len, pos), want) << "round " << round << " pos " << pos;
    }
  }
}

TEST(StartCode, ClassifiesStreamIds) {
  struct Case {
    uint8_t id;
    bool ending;
    bool video;
  } cases[] = {{0x00, true, false}, {0x01, false, false}, {0xB3, false, false}, {0xB5, false, false},
               {0xB8, false, false}, {0xB9, true, false}, {0xBB, true, false}, {0xBC, false, false},
               {0xBD, true, false},  {0xBF, true, false},  {0xC0, true, false}, {0xE0, true, true},
               {0xEF, true, true},   {0xF0, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(mpeg::IsEndingCode(c.id), c.ending) << std::hex << int(c.id);
    EXPECT_EQ(mpeg::IsVideoPacket(c.id), c.video) << std::hex << int(c.id);
  }
}

TEST(StartCode, PictureCodingTypeFromTheSixthByte) {
  for (int type = 1; type <= 3; ++type) {
    StreamBuilder b;
    size_t at = b.Picture(type);
    b.Data(8);
    EXPECT_EQ(mpeg::IsIPictureAt(b.bytes.data(), b.Size(), at), type == 1);
  }
}

TEST(ForwardRule, PieceRunsFromIPictureToNextEndingCode) {
  StreamBuilder b;
  b.Code(0xBA);
  b.Data(8);
  b.Picture(2);
  b.Data(20);
  size_t i = b.Picture(1);
  b.Code(0xB5);  // extension and slices stay inside the piece
  b.Data(30);
  b.Code(0x01);
  b.Data(30);
  size_t end = b.Code(0xC0);
  b.Data(20);
  Piece p;
  ASSERT_EQ(mpeg::NextForwardPiece(b.bytes.data(), b.Size(), 0, &p), ScanResult::kPiece);
  EXPECT_EQ(p.start, i);
  EXPECT_EQ(p.length, end - i);
  EXPECT_EQ(mpeg::NextForwardPiece(b.bytes.data(), b.Size(), p.start + p.length, &p), ScanResult::kNone);
}

TEST(ForwardRule, UnfinishedPieceIsPartialFromItsStart) {
  StreamBuilder b;
  b.Data(10);
  size_t i = b.Picture(1);
  b.Data(40);
  Piece p;
  ASSERT_EQ(mpeg::NextForwardPiece(b.bytes.data(), b.Size(), 0, &p), ScanResult::kPartial);
  EXPECT_EQ(p.start, i);
}

// A video packet, an I-picture split over two packets, a P-picture: the
// backward rule gives the I-picture piece and the continuation payload.
TEST(BackwardRule, IPictureAndItsContinuationPayload) {
  StreamBuilder b;
  b.VideoPacket();
  size_t i = b.Picture(1);
  b.Data(50, 1);
  size_t pes2 = b.Size();
  size_t payload = b.VideoPacket(3);
  b.Data(40, 2);
  b.Code(0xB2);  // user data inside the payload does not end it
  b.Data(10, 3);
  size_t p2 = b.Picture(2);
  b.Data(30);
  b.VideoPacket();
  b.Data(30);
  BackwardScanner s;
  auto index = mpeg::IndexBackwardBlock(b.bytes.data(), b.Size(), &s);
  ASSERT_EQ(index.size(), 2u);
  EXPECT_TRUE(index[0].iframeStart);
  EXPECT_EQ(index[0].start, i);
  EXPECT_EQ(index[0].length, pes2 - i);
  EXPECT_FALSE(index[1].iframeStart);
  EXPECT_EQ(index[1].start, payload);
  EXPECT_EQ(index[1].length, p2 - payload);
  EXPECT_FALSE(s.Inside());  // the P-picture ended the I-frame: the last packet is not taken
}

// The usual broadcast shape: each picture opens its own video packet, so the
// packet after an I-frame continues it with nothing (its payload starts with
// the next picture). The scan goes on past that empty continuation to the
// frames after it; only data ending inside a piece ends the index.
TEST(BackwardRule, EmptyContinuationIsPassedAndTheIndexGoesOn) {
  StreamBuilder b;
  std::vector<size_t> iframes;
  for (int k = 0; k < 3; ++k) {
    b.Code(0xBA);
    b.Data(10, 0x11);
    b.VideoPacket();
    iframes.push_back(b.Picture(1));
    b.Data(60, static_cast<uint8_t>(k));
    for (int type : {2, 3}) {
      b.Code(0xBA);
      b.Data(10, 0x11);
      b.VideoPacket();
      b.Picture(type);
      b.Data(30);
    }
  }
  BackwardScanner s;
  auto index = mpeg::IndexBackwardBlock(b.bytes.data(), b.Size(), &s);
  std::vector<size_t> starts;
  for (const Piece& p : index) {
    EXPECT_TRUE(p.iframeStart);
    EXPECT_GT(p.length, 0u);
    starts.push_back(p.start);
  }
  EXPECT_EQ(starts, iframes);
}

TEST(BackwardRule, InsideFlagCarriesAcrossBlocks) {
  StreamBuilder b;
  size_t payload = b.VideoPacket();
  b.Data(20);
  b.Picture(3);
  b.Data(20);
  BackwardScanner s;
  EXPECT_TRUE(mpeg::IndexBackwardBlock(b.bytes.data(), b.Size(), &s).empty());
  s.SetInside(true);
  auto index = mpeg::IndexBackwardBlock(b.bytes.data(), b.Size(), &s);
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0].start, payload);
}

TEST(BackwardRule, UnfinishedIPictureEndsTheIndex) {
  StreamBuilder b;
  b.Picture(1);
  b.Data(20);
  b.Code(0xC0);
  b.Data(10);
  b.Picture(1);
  b.Data(40);
  BackwardScanner s;
  auto index = mpeg::IndexBackwardBlock(b.bytes.data(), b.Size(), &s);
  EXPECT_EQ(index.size(), 1u);
}

TEST(BackwardRule, GroupsReversedAndFirstBlockTrimmed) {
  auto P = [](size_t start, bool i) { return Piece{start, 1, i}; };
  struct Case {
    std::vector<Piece> in;
    bool firstBlock;
    std::vector<size_t> starts;
  } cases[] = {
      {{P(1, false), P(2, true), P(3, false), P(4, true), P(5, false), P(6, false)}, false, {4, 5, 6, 2, 3}},
      {{P(1, false), P(2, true), P(3, false), P(4, true), P(5, false)}, true, {2, 3}},
      {{P(1, false), P(2, false)}, false, {}},
      {{P(1, false), P(2, false)}, true, {}},
      {{P(1, true)}, true, {}},
  };
  for (auto& c : cases) {
    if (c.firstBlock) mpeg::DropFromLastIFrameStart(&c.in);
    mpeg::ReverseGroups(&c.in);
    std::vector<size_t> starts;
    for (const Piece& p : c.in) starts.push_back(p.start);
    EXPECT_EQ(starts, c.starts);
  }
}

TEST(BackwardRule, VideoPacketHeaderCutByTheEndIsNotReadPast) {
  StreamBuilder b;
  b.Data(4);
  b.Code(0xE0);
  b.bytes.insert(b.bytes.end(), {0x07, 0xEC, 0x81});  // the header's length byte is past the end
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[b.Size()]);
  std::copy(b.bytes.begin(), b.bytes.end(), exact.get());
  BackwardScanner s;
  s.SetInside(true);
  Piece p;
  EXPECT_EQ(s.Next(exact.get(), b.Size(), 0, &p), ScanResult::kNone);
}
