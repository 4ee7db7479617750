/*
 * Checks how PES packets become a recording: through CProgramStreamWriter alone, through
 * CRecordSplitter in front of it, and through the filter's IReceiveRecord with bytes read from the
 * memory ring. The helpers at the top build packets and take a written program stream apart again,
 * so the checks work on its structures and times. A program stream gets going only once an audio
 * packet and then a video packet with a sequence header have come; what comes before is dropped.
 * Times are counted from that first picture, which gets 30000.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>


#include "filtertest/clock_pump.h"
#include "drivers/ts_generator.h"
#include "receive/ReceiveFilter.h"
#include "sarn/temp_home.h"
#include "win32/msgbox.h"
#include "win32/scripted.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packs a 33-bit time into five bytes as 3, 8, 7, 8 and 7 bits; the first, third and fifth end in
// a marker bit 1. With prefix 2, 90000 becomes 21 00 05 BF 21 (hex).
void PutTime(Bytes* b, uint8_t prefix, uint64_t t) {
  b->push_back(static_cast<uint8_t>((prefix << 4) | ((t >> 29) & 0x0E) | 1));
  b->push_back(static_cast<uint8_t>(t >> 22));
  b->push_back(static_cast<uint8_t>(((t >> 14) & 0xFE) | 1));
  b->push_back(static_cast<uint8_t>(t >> 7));
  b->push_back(static_cast<uint8_t>(((t << 1) & 0xFE) | 1));
}

// Undoes PutTime and ignores the prefix and the marker bits. The casts come before the shifts
// because the top three bits move up by 30, past what 32 bits hold. The bytes 21 00 05 BF 21 give
// 65536 + 24448 + 16 = 90000.
uint64_t GetTime(const uint8_t* p) {
  return (static_cast<uint64_t>((p[0] >> 1) & 0x07) << 30) | (static_cast<uint64_t>(p[1]) << 22) |
         (static_cast<uint64_t>(p[2] >> 1) << 15) | (static_cast<uint64_t>(p[3]) << 7) | (p[4] >> 1);
}

// A PES packet as a receiver delivers it; pts/dts < 0: none.
Bytes Pes(uint8_t id, const Bytes& payload, int64_t pts = -1, int64_t dts = -1) {
  Bytes h;
  if (pts >= 0) PutTime(&h, dts >= 0 ? 3 : 2, static_cast<uint64_t>(pts));
  if (pts >= 0 && dts >= 0) PutTime(&h, 1, static_cast<uint64_t>(dts));
  // The length counts what follows its own field: three flag bytes, the times and the payload. 500
  // bytes with a PTS give 3 + 5 + 500 = 508. Only 16 bits are stored, so a test with a larger
  // payload sets the field itself.
  size_t length = 3 + h.size() + payload.size();
  Bytes p = {0x00, 0x00, 0x01, id, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x80,
             static_cast<uint8_t>(pts < 0 ? 0x00 : dts < 0 ? 0x80 : 0xC0), static_cast<uint8_t>(h.size())};
  p.insert(p.end(), h.begin(), h.end());
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

Bytes Filler(size_t n, uint8_t seed = 0x40) {
  Bytes b(n);
  // Values stay between 40 and 7F hex. Without 00 and 0B a payload holds no start code and no AC-3
  // sync word except where a test puts one.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(0x40 | ((seed + i) & 0x3F));
  return b;
}

// A video payload that opens with a sequence header.
Bytes SequenceStart(size_t n) {
  Bytes b = {0x00, 0x00, 0x01, 0xB3, 0x16, 0x01, 0x20, 0x13};
  Bytes rest = Filler(n);
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// One structure of the written program stream.
struct Unit {
  uint8_t id;
  size_t at, size;
};

// Splits a program stream into pack headers, system headers, PES packets and the end code.
bool Units(const Bytes& ps, std::vector<Unit>* units) {
  size_t at = 0;
  while (at + 4 <= ps.size()) {
    if (ps[at] || ps[at + 1] || ps[at + 2] != 1) return false;
    uint8_t id = ps[at + 3];
    // A pack header is taken as 14 bytes, without stuffing, and the end code as 4. The others
    // carry a 16-bit length that counts from behind their first six bytes.
    size_t size = id == 0xBA ? 14 : id == 0xB9 ? 4 : 6 + ((ps[at + 4] << 8) | ps[at + 5]);
    if (at + size > ps.size()) return false;
    units->push_back({id, at, size});
    at += size;
  }
  // One to three bytes left over make the stream invalid. An empty one passes with no units, so
  // callers also check what was found.
  return at == ps.size();
}

uint64_t Scr(const uint8_t* p) {
  // The 33 bits sit in bytes 4 to 8 as 3, 2, 8, 5, 2, 8 and 5 bits, with marker bits between them
  // that are skipped.
  return (static_cast<uint64_t>((p[4] >> 3) & 0x07) << 30) | (static_cast<uint64_t>(p[4] & 0x03) << 28) |
         (static_cast<uint64_t>(p[5]) << 20) | (static_cast<uint64_t>(p[6] >> 3) << 15) |
         (static_cast<uint64_t>(p[6] & 0x03) << 13) | (static_cast<uint64_t>(p[7]) << 5) | (p[8] >> 3);
}

// A PES packet's PTS, or -1.
int64_t Pts(const Bytes& ps, const Unit& u) {
  if (!(ps[u.at + 7] & 0x80)) return -1;
  return static_cast<int64_t>(GetTime(&ps[u.at + 9]));
}

class WriterTest : public sarn::test::HomeTest {
 protected:
  Bytes Written(const std::string& name = "out.mpg") {
    std::ifstream in(home_.File(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const Bytes& packet) { writer_.Packet(packet.data(), packet.size()); }
  CProgramStreamWriter writer_;
};

TEST_F(WriterTest, StartsWithANavigationPackAndRebasesToTheFirstPicture) {
  ASSERT_TRUE(writer_.Open("C:\\out.mpg", false));
  Write(Pes(0xC0, Filler(500), 80000));  // sets the packet size; dropped before the first picture
  Write(Pes(0xE0, Filler(300), 85000));  // no sequence header: dropped
  // This picture is the base: a later time becomes time - 90000 + 30000, so 91000 turns into
  // 31000, 93000 into 33000 and the DTS 87000 into 27000.
  Write(Pes(0xE0, SequenceStart(300), 90000, 87000));
  Write(Pes(0xC0, Filler(500), 91000));
  Write(Pes(0xE0, Filler(300), 93000));
  ASSERT_TRUE(writer_.Close());
  Bytes ps = Written();
  std::vector<Unit> u;
  ASSERT_TRUE(Units(ps, &u));
  std::vector<uint8_t> ids;
  for (const auto& x : u) ids.push_back(x.id);
  // The navigation pack is BA BB BF BF. Behind it each packet has its own pack header BA, the
  // first one also a system header BB, and B9 closes the file.
  EXPECT_EQ(ids, (std::vector<uint8_t>{0xBA, 0xBB, 0xBF, 0xBF, 0xBA, 0xBB, 0xE0, 0xBA, 0xC0, 0xBA, 0xE0, 0xB9}));
  EXPECT_EQ(Scr(&ps[0]), 0u) << "(0 + 10) * 1800 / 25200";
  EXPECT_EQ(u[4].at, 2048u) << "the navigation pack fills 2048 bytes";
  EXPECT_EQ(Bytes(ps.begin() + 14, ps.begin() + 38),
            (Bytes{0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x05, 0xE1, 0xFF, 0xB9, 0xE0, 0xE8, 0xB8,
                   0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02}));
  EXPECT_EQ(ps[u[2].at + 6], 0x00) << "PCI";
  EXPECT_EQ(ps[u[3].at + 6], 0x01) << "DSI";
  // The clock in a pack header follows the place in the file and not the packet times: 2058 * 1800
  // / 25200 = 147 at offset 2048.
  EXPECT_EQ(Scr(&ps[u[4].at]), (2048u + 10) * 1800 / 25200);
  // PES headers: 19 bytes, 81 then the flags, data length 10.
  const Unit& v = u[6];
  EXPECT_EQ(ps[v.at + 6], 0x81);
  EXPECT_EQ(ps[v.at + 7], 0xC0);
  EXPECT_EQ(ps[v.at + 8], 0x0A);
  EXPECT_EQ(Pts(ps, v), 30000) << "the first picture is 30000 after the base";
  EXPECT_EQ(GetTime(&ps[v.at + 14]), 27000u);
  EXPECT_EQ(v.size, 19u + 308);
  EXPECT_EQ(Pts(ps, u[8]), 31000);
  EXPECT_EQ(Pts(ps, u[10]), 33000);
}

TEST_F(WriterTest, LongVideoIsCutIntoPacketsOfTheAudioPacketSize) {
  ASSERT_TRUE(writer_.Open("C:\\out.mpg", false));
  Bytes audio = Pes(0xC0, Filler(987), 1000);
  // The audio packet has 9 + 5 + 987 = 1001 bytes, so the packet size is 998. Less 3 flag bytes
  // and 10 bytes of times that leaves 985 of payload: 2500 bytes are cut into 985, 985 and 530.
  const size_t packetSize = audio.size() - 4 + 1;  // the bytes after the start code, plus 1
  Write(audio);
  Write(Pes(0xE0, SequenceStart(100), 2000));
  Write(Pes(0xE0, Filler(2500), 5000));
  ASSERT_TRUE(writer_.Close());
  Bytes ps = Written();
  std::vector<Unit> u;
  ASSERT_TRUE(Units(ps, &u));
  std::vector<Unit> video;
  for (size_t i = 0; i < u.size(); ++i)
    if (u[i].id == 0xE0) {
      EXPECT_EQ(u[i - 1].id, i > 0 && u[i - 1].id == 0xBB ? 0xBB : 0xBA) << "each behind its pack header";
      video.push_back(u[i]);
    }
  ASSERT_EQ(video.size(), 1u + 3) << "one for the sequence start, three for 2500 bytes";
  const size_t chunk = packetSize - 13;
  EXPECT_EQ(video[1].size, 6 + packetSize);
  EXPECT_EQ(video[2].size, 6 + packetSize);
  EXPECT_EQ(video[3].size, 19 + (2500 - 2 * chunk));
  EXPECT_EQ(Pts(ps, video[1]), 33000);
  EXPECT_EQ(Pts(ps, video[2]), -1) << "only the first piece carries the time";
  EXPECT_EQ(Pts(ps, video[3]), -1);
}

TEST_F(WriterTest, Ac3GoesToPrivateStreamOneWithItsFrameHeader) {
  ASSERT_TRUE(writer_.Open("C:\\out.mpg", false));
  Write(Pes(0xC0, Filler(200), 1000));
  Write(Pes(0xE0, SequenceStart(100), 1000));
  Bytes ac3 = Filler(600);
  // Three sync words, the first at offset 5. The four bytes checked below hold 80, the count 03,
  // and 00 06, the place of the first one counted from 1.
  for (size_t at : {5u, 200u, 400u}) {
    ac3[at] = 0x0B;
    ac3[at + 1] = 0x77;
  }
  Write(Pes(0xBD, ac3, 4000));
  Bytes wrong = Pes(0xBD, ac3, 5000);
  wrong[5] ^= 1;  // its length field no longer matches
  Write(wrong);
  ASSERT_TRUE(writer_.Close());
  Bytes ps = Written();
  std::vector<Unit> u;
  ASSERT_TRUE(Units(ps, &u));
  std::vector<Unit> priv;
  for (const auto& x : u)
    if (x.id == 0xBD) priv.push_back(x);
  ASSERT_EQ(priv.size(), 1u) << "a packet whose length does not match is dropped";
  EXPECT_EQ(priv[0].size, 6 + 600 + 17);
  EXPECT_EQ(Bytes(ps.begin() + priv[0].at + 19, ps.begin() + priv[0].at + 23), (Bytes{0x80, 0x03, 0x00, 0x06}));
  EXPECT_EQ(Pts(ps, priv[0]), 33000);
}

// Audio packets without a length ("unbounded") whose copy would not fit the
// 16-bit length field are dropped; the stream stays readable.
TEST_F(WriterTest, UnboundedAudioTooLongForItsLengthFieldIsDropped) {
  for (uint8_t id : {0xC0, 0xBD}) {
    ASSERT_TRUE(writer_.Open("C:\\out.mpg", false));
    Write(Pes(0xC0, Filler(200), 1000));
    Write(Pes(0xE0, SequenceStart(100), 1000));
    // With 13 bytes of header and the 4 of AC-3, 65517 bytes give a length of 65534, which still
    // fits into 16 bits; 70000 do not.
    for (size_t n : {size_t{0xFFFF - 13 - 4 - 1}, size_t{70000}}) {
      Bytes big = Pes(id, Filler(n), 4000);
      big[4] = big[5] = 0;
      Write(big);
    }
    Write(Pes(id, Filler(300), 7000));
    ASSERT_TRUE(writer_.Close());
    Bytes ps = Written();
    std::vector<Unit> u;
    ASSERT_TRUE(Units(ps, &u)) << std::hex << int(id);
    std::vector<size_t> sizes;
    for (const auto& x : u)
      if (x.id == id) sizes.push_back(x.size);
    const size_t head = 19 + (id == 0xBD ? 4 : 0);
    EXPECT_EQ(sizes, (std::vector<size_t>{head + 0xFFFF - 13 - 4 - 1, head + 300})) << std::hex << int(id);
  }
}

TEST_F(WriterTest, TimesUseAllThirtyThreeBits) {
  const uint64_t top = 1ULL << 33;
  // The second case crosses the wrap of the 33-bit clock: 10000 + 5000 + 30000 = 45000. The third
  // would be 960000 - 1000000 + 30000 = -10000, so the packet is written without a time; an expect
  // of 0 stands for that.
  struct Case {
    uint64_t base, later, expect;
  } cases[] = {
      {(1ULL << 32) + 5, (1ULL << 32) + 5 + 90000, 120000},  // above 32 bits
      {top - 10000, 5000, 45000},                           // the clock went round
      {1000000, 960000, 0},                                 // before the base: no time
  };
  for (const auto& c : cases) {
    // Open has to forget the base of the case before, or the next one would be measured from the
    // wrong picture.
    ASSERT_TRUE(writer_.Open("C:\\out.mpg", false));
    Write(Pes(0xC0, Filler(200), 1));
    Write(Pes(0xE0, SequenceStart(100), static_cast<int64_t>(c.base)));
    Write(Pes(0xE0, Filler(100), static_cast<int64_t>(c.later)));
    ASSERT_TRUE(writer_.Close());
    Bytes ps = Written();
    std::vector<Unit> u;
    ASSERT_TRUE(Units(ps, &u));
    std::vector<int64_t> pts;
    for (const auto& x : u)
      if (x.id == 0xE0) pts.push_back(Pts(ps, x));
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0], 30000);
    EXPECT_EQ(pts[1], c.expect ? static_cast<int64_t>(c.expect) : -1) << c.base;
  }
}

TEST_F(WriterTest, OpenFailsForAFolderThatIsNotThereAndAnEmptyFileGetsNoEndCode) {
  EXPECT_FALSE(writer_.Open("C:\\no\\such\\folder\\out.mpg", false));
  EXPECT_FALSE(writer_.IsOpen());
  ASSERT_TRUE(writer_.Open("C:\\out.mpg", false));
  // The packet size comes from the first audio packet, so without one even a picture with a
  // sequence header is not written.
  Write(Pes(0xE0, SequenceStart(100), 1000));  // before any audio: dropped
  EXPECT_TRUE(writer_.Close());
  EXPECT_TRUE(Written().empty());
}

TEST_F(WriterTest, SplitterFindsStartCodesWhereverBlocksCutThem) {
  Bytes stream = Pes(0xC0, Filler(200), 1000);
  Bytes first = Pes(0xE0, SequenceStart(100), 1000);
  stream.insert(stream.end(), first.begin(), first.end());
  for (int i = 1; i <= 10; ++i) {
    for (uint8_t id : {0xC0, 0xBD, 0xE0}) {
      Bytes p = Pes(id, Filler(50 + i), 1000 + 3000 * i);
      // Added after Pes set the length, so these video packets are five bytes longer than their
      // field says, and they are still written.
      if (id == 0xE0) p.insert(p.end(), {0x00, 0x00, 0x01, 0xB5, 0x00});  // other codes stay inside
      stream.insert(stream.end(), p.begin(), p.end());
    }
  }
  Bytes whole;
  // The uncut stream goes first and becomes the reference; the smaller blocks then have to give
  // the same file byte for byte. Blocks of one to three bytes cut each four-byte start code.
  for (size_t block : {stream.size(), size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{7}}) {
    ASSERT_TRUE(writer_.Open("C:\\out.mpg", false));
    CRecordSplitter splitter(&writer_);
    for (size_t at = 0; at < stream.size(); at += block)
      splitter.Split(stream.data() + at, std::min(block, stream.size() - at));
    // No start code follows the last packet, so Finish has to hand it over, and before Close,
    // while the writer still takes packets.
    splitter.Finish();
    ASSERT_TRUE(writer_.Close());
    Bytes out = Written();
    if (whole.empty()) {
      whole = out;
      std::vector<Unit> u;
      ASSERT_TRUE(Units(out, &u));
      std::map<uint8_t, int> count;
      for (const auto& x : u) ++count[x.id];
      EXPECT_EQ(count[0xC0], 10);
      EXPECT_EQ(count[0xBD], 10);
      EXPECT_EQ(count[0xE0], 11);
    } else {
      EXPECT_TRUE(out == whole) << "blocks of " << block;
    }
  }
}

// The filter's IReceiveRecord over the memory ring.
class RecordTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    HRESULT hr = S_OK;
    rcv_ = new CReceiveFilter(nullptr, &hr);
    // No graph owns the filter here, so the test holds a reference of its own and gives it back
    // last in TearDown.
    rcv_->NonDelegatingAddRef();
    rcv_->NonDelegatingQueryInterface(IID_IReceiveRecord, reinterpret_cast<void**>(&record_));
    rcv_->NonDelegatingQueryInterface(IID_IReceiveSettings, reinterpret_cast<void**>(&settings_));
    settings_->GetValue(&ring_);
  }
  void TearDown() override {
    record_->Release();
    settings_->Release();
    rcv_->NonDelegatingRelease();
  }
  // Passes the bytes through the ring as the disc recorder and the graph would.
  void Serve(const Bytes& bytes, size_t chunk = 0x8000) {
    Bytes out(chunk);
    for (size_t at = 0; at < bytes.size(); at += chunk) {
      size_t n = std::min(chunk, bytes.size() - at);
      // fed_ counts on over calls and recordings, so the write place wraps with the ring and goes
      // on where the last Serve stopped.
      for (size_t i = 0; i < n; ++i) ring_[(fed_ + i) % kReceiveRingSize] = bytes[at + i];
      fed_ += n;
      // The new write position is set after the bytes are in place. The read then takes exactly
      // these n bytes, so it finds them all and the next chunk overwrites nothing unread.
      settings_->SetValue(static_cast<LONG>(fed_ % kReceiveRingSize));
      DWORD got = 0;
      ASSERT_EQ(rcv_->Stream().Read(out.data(), static_cast<DWORD>(n), FALSE, &got), S_OK);
    }
  }
  Bytes Written(const std::string& name) {
    std::ifstream in(home_.File(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  filtertest::ClockPump pump_{1};
  CReceiveFilter* rcv_ = nullptr;
  IReceiveRecord* record_ = nullptr;
  IReceiveSettings* settings_ = nullptr;
  BYTE* ring_ = nullptr;
  uint64_t fed_ = 0;
};

TEST_F(RecordTest, StartAndStopAnswerTheirErrors) {
  EXPECT_EQ(record_->StopRecord(), E_FAIL) << "none runs";
  EXPECT_EQ(record_->StartRecord("C:\\no\\such\\out.mpg", 1, 0), E_FAIL) << "the file cannot be created";
  ASSERT_EQ(record_->StartRecord("C:\\a.mpg", 1, 0), S_OK);
  EXPECT_EQ(record_->StartRecord("C:\\b.mpg", 1, 0), E_FAIL) << "one at a time";
  CWin32File reader;
  EXPECT_TRUE(reader.Open("C:\\a.mpg", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING))
      << "others may read the file while it is written";
  EXPECT_EQ(record_->StopRecord(), S_OK);
  EXPECT_TRUE(Written("a.mpg").empty()) << "nothing came: no end code";
}

TEST_F(RecordTest, AFileThatCannotBeWrittenIsReportedAtTheStop) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Bytes stream = Pes(0xC0, Filler(700), 1000);
  Bytes next = Pes(0xC0, Filler(700), 4000);
  stream.insert(stream.end(), next.begin(), next.end());
  for (LONG mode : {0, 1}) {
    win32::ClearModalScripts();
    win32::QueueModalAnswer(win32::kModalMessageBox, IDOK);
    // The device opens like a file but fails writes for lack of space, so the start succeeds and
    // the trouble shows only later.
    ASSERT_EQ(record_->StartRecord("Z:\\dev\\full", mode, 0), S_OK);
    Serve(stream);
    EXPECT_EQ(record_->StopRecord(), mode == 0 ? E_FAIL : S_OK) << "program streams write nothing before a picture";
    auto shown = win32::ModalHistory();
    if (mode == 0) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].kind, win32::kModalMessageBox);
      EXPECT_EQ(shown[0].text, "The record file handle wasn't closed!");
      EXPECT_EQ(shown[0].caption, "Error!");
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
  ASSERT_EQ(record_->StartRecord("C:\\after.mpg", 0, 0), S_OK) << "the next recording starts clean";
  Serve(stream);
  EXPECT_EQ(record_->StopRecord(), S_OK);
  // Raw mode keeps the audio although no picture came; the 4 bytes more are the end code.
  EXPECT_EQ(Written("after.mpg").size(), stream.size() + 4);
}

TEST_F(RecordTest, RawModeWritesThePacketsAsTheyCameAcrossReadBoundaries) {
  Bytes stream;
  for (int i = 0; i < 40; ++i) {
    Bytes p = i % 3 ? Pes(0xC0, Filler(700 + i), 1000 * i) : Pes(0xE0, Filler(3000 + i), 1000 * i);
    stream.insert(stream.end(), p.begin(), p.end());
  }
  ASSERT_EQ(record_->StartRecord("C:\\raw.mpg", 0, 0), S_OK);
  Serve(stream, 1001);  // start codes fall across reads
  ASSERT_EQ(record_->StopRecord(), S_OK);
  Bytes raw = Written("raw.mpg");
  stream.insert(stream.end(), {0x00, 0x00, 0x01, 0xB9});  // the end code closes every non-empty file
  EXPECT_TRUE(raw == stream) << raw.size() << " of " << stream.size();
}

// The packet still being collected when the recording stops: written when its
// length field says it is whole (or it has none), dropped when cut short.
TEST_F(RecordTest, StopWritesTheLastPacketOnlyWhenItIsWhole) {
  Bytes head;
  for (int i = 0; i < 3; ++i) {
    Bytes p = Pes(0xC0, Filler(700 + i), 1000 * i);
    head.insert(head.end(), p.begin(), p.end());
  }
  const Bytes audio = Pes(0xC0, Filler(500), 9000);
  Bytes unbounded = Pes(0xE0, Filler(3000), 9000);
  unbounded[4] = unbounded[5] = 0;
  // served is how much of last goes in. The whole audio packet has 514 bytes and a length field of
  // 508; 513 bytes leave one missing, and 5 bytes end after the first half of the field. An
  // unbounded packet can't show that it lacks 100 bytes, so it is kept.
  struct Case {
    const char* what;
    const Bytes& last;
    size_t served;
    bool kept;
  } cases[] = {
      {"whole", audio, audio.size(), true},
      {"cut short by a byte", audio, audio.size() - 1, false},
      {"unbounded video", unbounded, unbounded.size() - 100, true},
      {"cut inside its length field", audio, 5, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(record_->StartRecord("C:\\last.mpg", 0, 0), S_OK);
    Bytes stream = head;
    stream.insert(stream.end(), c.last.begin(), c.last.begin() + static_cast<ptrdiff_t>(c.served));
    Serve(stream, 1001);
    ASSERT_EQ(record_->StopRecord(), S_OK);
    Bytes want = c.kept ? stream : head;
    want.insert(want.end(), {0x00, 0x00, 0x01, 0xB9});
    Bytes got = Written("last.mpg");
    EXPECT_TRUE(got == want) << c.what << ": " << got.size() << " of " << want.size();
  }
}

TEST_F(RecordTest, EveryRecordingOfEveryFilterHasItsNavigationPack) {
  HRESULT hr = S_OK;
  auto* other = new CReceiveFilter(nullptr, &hr);
  other->NonDelegatingAddRef();
  Bytes stream = Pes(0xC0, Filler(300), 1000);
  Bytes v = Pes(0xE0, SequenceStart(200), 2000);
  stream.insert(stream.end(), v.begin(), v.end());
  Bytes tail = Pes(0xC0, Filler(300), 3000);  // completes the video packet
  stream.insert(stream.end(), tail.begin(), tail.end());
  // The second round shows that the navigation pack comes with each recording and not once per
  // filter; the other filter, that it isn't shared between filters.
  for (const char* name : {"one.mpg", "two.mpg"}) {
    ASSERT_EQ(other->StartRecord("C:\\other.mpg", 1, 0), S_OK);  // another filter records at the same time
    ASSERT_EQ(record_->StartRecord((std::string("C:\\") + name).c_str(), 1, 0), S_OK);
    Serve(stream);
    ASSERT_EQ(record_->StopRecord(), S_OK);
    ASSERT_EQ(other->StopRecord(), S_OK);
    Bytes ps = Written(name);
    std::vector<Unit> u;
    ASSERT_TRUE(Units(ps, &u)) << name;
    ASSERT_GE(u.size(), 4u);
    EXPECT_EQ(u[2].id, 0xBF) << name;
    EXPECT_EQ(u.back().id, 0xB9) << name;
  }
  other->NonDelegatingRelease();
}

// A generated broadcast as the PES packets of its TV service, in the order they start.
Bytes BroadcastPes(std::vector<drivers::AudioCodec> audio) {
  drivers::MuxDescription mux;
  mux.durationSeconds = 2.0;
  drivers::ServiceDescription tv;
  tv.serviceId = 0x101;
  tv.name = "Alpha";
  tv.audio = std::move(audio);
  mux.services = {tv};
  std::string msg, ts;
  EXPECT_TRUE(drivers::ResolvePids(&mux, &msg)) << msg;
  EXPECT_TRUE(drivers::GenerateTransportStream(mux, &ts, &msg)) << msg;
  const auto& svc = mux.services[0];
  std::vector<uint16_t> pids = {svc.videoPid};
  pids.insert(pids.end(), svc.audioPids.begin(), svc.audioPids.end());
  std::map<uint16_t, Bytes> open;
  Bytes out;
  auto flush = [&](uint16_t pid) {
    // A packet goes to out when the next one of its PID starts, so packets of different PIDs are
    // not mixed into each other.
    auto& b = open[pid];
    out.insert(out.end(), b.begin(), b.end());
    b.clear();
  };
  for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
    const auto* p = reinterpret_cast<const uint8_t*>(ts.data() + at);
    uint16_t pid = static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]);
    if (std::find(pids.begin(), pids.end(), pid) == pids.end() || !(p[3] & 0x10)) continue;
    // An adaptation field comes first when bit 20 hex is set: one length byte plus that many more.
    // With p[4] = 7 the payload starts at 4 + 8 = 12.
    size_t payload = 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
    if (payload >= 188) continue;
    // Bit 40 hex marks the first bytes of a PES packet. What comes before the first such start of
    // a PID belongs to a packet whose head is missing and is skipped.
    if (p[1] & 0x40) flush(pid);
    else if (open[pid].empty()) continue;
    open[pid].insert(open[pid].end(), p + payload, p + 188);
  }
  // The last packet of each PID has no successor to push it out.
  for (uint16_t pid : pids) flush(pid);
  return out;
}

std::string Capture(const std::string& command) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

TEST_F(RecordTest, ProgramStreamOfABroadcastIsReadByFfprobeWithSteadyTimes) {
  struct Case {
    std::vector<drivers::AudioCodec> audio;
    const char* audioCodec;
  } cases[] = {{{drivers::AudioCodec::Mp2}, "mp2"}, {{drivers::AudioCodec::Ac3}, "ac3"}};
  int n = 0;
  for (const auto& c : cases) {
    std::string name = "ps" + std::to_string(n++) + ".mpg";
    Bytes pes = BroadcastPes(c.audio);
    ASSERT_FALSE(pes.empty());
    ASSERT_EQ(record_->StartRecord(("C:\\" + name).c_str(), 1, 0), S_OK);
    Serve(pes);
    ASSERT_EQ(record_->StopRecord(), S_OK);
    std::string file = home_.File(name);
    std::string streams = Capture("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + file + "' 2>&1");
    EXPECT_NE(streams.find("mpeg2video"), std::string::npos) << streams;
    EXPECT_NE(streams.find(c.audioCodec), std::string::npos) << streams;
    std::istringstream packets(
        Capture("ffprobe -v error -show_entries packet=codec_type,pts -of csv=p=0 '" + file + "' 2>&1"));
    std::string line;
    std::map<std::string, std::vector<long long>> pts;
    while (std::getline(packets, line)) {
      auto comma = line.find(',');
      // stderr goes into the same text, so a message of ffprobe without a comma ends the test here
      // and is shown.
      ASSERT_NE(comma, std::string::npos) << line;
      std::string value = line.substr(comma + 1);
      if (value == "N/A" || value.empty()) continue;
      pts[line.substr(0, comma)].push_back(std::stoll(value));
    }
    for (const char* type : {"video", "audio"}) {
      const auto& t = pts[type];
      ASSERT_GT(t.size(), 10u) << type;
      EXPECT_GE(t.front(), 0);
      auto sorted = t;
      // Video packets come in decoding order, where times may step back, so gaps are measured on
      // the sorted times. 9000 ticks of the 90 kHz clock are 0.1 s.
      std::sort(sorted.begin(), sorted.end());
      for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LT(sorted[i] - sorted[i - 1], 9000) << type << ": a gap in the times at " << i;
      // Three seconds for a broadcast of two: a time that jumped or went round would spread them
      // further.
      EXPECT_LT(sorted.back() - sorted.front(), 3 * 90000) << type;
    }
  }
}

}  // namespace
