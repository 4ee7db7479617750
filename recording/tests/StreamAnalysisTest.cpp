/*
 * Writes small hand-built MPEG program streams into a temporary home directory and checks what
 * CRecordFile reads from them: the playing time, the MPEG version of the packet headers and
 * whether a file is TV or radio. The playing time is the last audio time stamp minus the first,
 * searched from the front and then backwards from the end in chunks. Many streams therefore place
 * a header just before or after a chunk border. ProgramStream appends each piece in the order of
 * the calls, so the call chain is the file's layout.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "PsFixture.h"
#include "recording/RecordFile.h"
#include "sarn/temp_home.h"

namespace {

using sarn::test::ProgramStream;

// The rows place their headers relative to this size, so they test the chunk borders only while it
// equals the reader's chunk size.
constexpr size_t kChunk = 0x80000;
// Presentation time stamps tick at 90 kHz.
constexpr uint64_t kSecond = 90000;
// Time stamps have 33 bits and start again at 0 after about 26.5 hours.
constexpr uint64_t kWrap = 1ull << 33;

class StreamAnalysisTest : public sarn::test::HomeTest {
 protected:
  // Returns the seconds, or a negative code on failure. The home directory stands for drive C, so
  // the file written here is found under the Windows path.
  int PlayingTime(const std::string& bytes) {
    home_.Write("rec.mpg", bytes);
    return CRecordFile().GetPlayingTime("C:\\rec.mpg");
  }
};

// Parts of a second are dropped: 30 seconds and 89999 ticks give 30. When the last stamp is
// smaller than the first, the counter has wrapped: from 10 seconds before the wrap to 20 seconds
// after it is 30.
TEST_F(StreamAnalysisTest, PlayingTimeFromFirstAndLastTimeStamps) {
  struct Case {
    const char* what;
    // A function rather than the bytes, so each stream is built only when its row runs.
    std::function<ProgramStream()> make;
    int seconds;
  } cases[] = {
      {"one chunk, both directions",
       [] { return ProgramStream().Pack().Pes(0xC0, 10 * kSecond).Fill(1000).Pack().Pes(0xC0, 70 * kSecond); }, 60},
      {"private stream 1 counts",
       [] { return ProgramStream().Pack().Pes(0xBD, kSecond).Fill(100).Pes(0xBD, 31 * kSecond + 89999); }, 30},
      {"the 33-bit counter wrapped",
       [] { return ProgramStream().Pack().Pes(0xC0, kWrap - 10 * kSecond).Fill(500).Pes(0xC0, 20 * kSecond); }, 30},
      {"MPEG-1 headers with a buffer field",
       [] { return ProgramStream().Pack().Mpeg1Pes(0xC0, 5 * kSecond).Fill(300).Mpeg1Pes(0xC0, 125 * kSecond); },
       120},
      {"video time stamps are not used",
       [] {
         // Only one audio stamp is present, so first and last are equal and the result is 0;
         // counting video would give 8000.
         return ProgramStream().Pack().Pes(0xE0, 1000 * kSecond).Pes(0xC0, 100 * kSecond).Fill(200)
             .Pes(0xE0, 9000 * kSecond).Fill(50);
       },
       0},
      {"first chunk video only: first PTS 0",
       [] {
         // The audio header lies in the second chunk, where the forward search no longer looks.
         // The first stamp stays 0 and the result is 100 - 0.
         return ProgramStream().Pack().Pes(0xE0, 50 * kSecond).FillTo(kChunk + 1000).Pes(0xC0, 100 * kSecond)
             .FillTo(2 * kChunk - 100);
       },
       100},
      {"no audio at all",
       [] { return ProgramStream().Pack().Pes(0xE0, 50 * kSecond).Fill(100).Pes(0xE0, 90 * kSecond); }, 0},
      {"last chunk empty, second last holds the end",
       [] {
         // The third chunk is only filler, so the backward search has to step to the second, where
         // the stamp of 42 seconds lies 10 bytes in.
         return ProgramStream().Pack().Pes(0xC0, 0).FillTo(kChunk + 10).Pes(0xC0, 42 * kSecond)
             .FillTo(3 * kChunk);
       },
       42},
      {"exactly two chunks, last one without headers",
       [] { return ProgramStream().Pack().Pes(0xC0, 0).Pes(0xC0, 9 * kSecond).FillTo(2 * kChunk); }, 0},
      {"a chunk and a half: the backward walk runs out",
       [] { return ProgramStream().Pack().Pes(0xC0, 0).Pes(0xC0, 9 * kSecond).FillTo(kChunk + kChunk / 2); }, 0},
      {"last header carries no PTS: last equals first",
       [] {
         // The raw header has a buffer field (0x40 0x20) and then 0x0F, which means no time stamp.
         return ProgramStream().Pack().Pes(0xC0, 7 * kSecond).Fill(100).Raw({0, 0, 1, 0xC0, 0, 10, 0x40, 0x20, 0x0F})
             .Fill(20);
       },
       0},
      {"a header cut at the end of the file decodes an earlier one",
       [] { return ProgramStream().Pack().Pes(0xC0, 0).Fill(100).Pes(0xC0, 11 * kSecond).Raw({0, 0, 1, 0xC0, 0, 9, 0x80}); },
       11},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayingTime(c.make().Bytes()), c.seconds) << c.what;
}

TEST_F(StreamAnalysisTest, PlayingTimeOfAFilePastFourGiB) {
  // Sparse: a header at the start and one just past 4 GiB, inside the second
  // chunk from the end; the last chunk holds none.
  const uint64_t size = (4ull << 30) + kChunk / 2 + kChunk;
  const std::string head = ProgramStream().Pack().Pes(0xC0, 10 * kSecond).Bytes();
  const std::string tail = ProgramStream().Pes(0xC0, 10 * kSecond + 3 * 3600 * kSecond).Bytes();
  home_.Write("long.mpg", head);
  std::filesystem::resize_file(home_.File("long.mpg"), size);
  std::fstream f(home_.File("long.mpg"), std::ios::in | std::ios::out | std::ios::binary);
  // The last chunk begins 256 KiB past 4 GiB and the one before it 256 KiB short of 4 GiB, so this
  // header falls inside the latter. An offset cut to 32 bits would point to byte 100 instead.
  f.seekp(static_cast<std::streamoff>((4ull << 30) + 100));
  // The data must have reached the file before the reader opens it.
  ASSERT_TRUE(f.write(tail.data(), static_cast<std::streamsize>(tail.size())).flush().good());
  f.close();
  EXPECT_EQ(CRecordFile().GetPlayingTime("C:\\long.mpg"), 3 * 3600);
}

TEST_F(StreamAnalysisTest, PlayingTimeFailures) {
  // A file that cannot be opened gives -2, while one that opens but holds no usable first header
  // gives -1.
  EXPECT_EQ(CRecordFile().GetPlayingTime("C:\\missing.mpg"), -2);
  EXPECT_EQ(PlayingTime("just some text, no stream here"), -1);
  EXPECT_EQ(PlayingTime(""), -1);
  // A first header of neither MPEG-1 nor MPEG-2 form.
  EXPECT_EQ(PlayingTime(ProgramStream().Pack().Raw({0, 0, 1, 0xC0, 0, 8, 0x0F}).Pes(0xC0, 0).Bytes()), -1);
  CRecordFile f;
  f.SetFileLength(1234);
  // Without a path the stored length is returned and no file is read.
  EXPECT_EQ(f.GetPlayingTime(), 1234);
}

// The result is 1 for MPEG-2, 0 for MPEG-1 and 3 when undecided. Byte 6 of the first accepted
// header decides, for instance 0x80 for MPEG-2 or the stuffing byte 0xFF for MPEG-1.
TEST_F(StreamAnalysisTest, PesVersion) {
  struct Case {
    std::string bytes;
    int version;
  } cases[] = {
      {ProgramStream().Pack().Pes(0xE0, 0).Bytes(), 1},
      {ProgramStream().Pack().Mpeg1Pes(0xC0, 0).Bytes(), 0},
      {ProgramStream().Raw({0, 0, 1, 0xC0, 0, 5, 0xFF, 0xFF}).Bytes(), 0},
      {ProgramStream().Raw({0, 0, 1, 0xBD, 0, 5, 0x0F, 0}).Bytes(), 3},
      {ProgramStream().Raw({0, 0, 1, 0xEF, 0, 5, 0x80, 0}).Pes(0xC0, 0).Bytes(), 1},  // 0xEF is skipped
      {ProgramStream().Raw({0, 0, 1, 0xEF, 0, 5, 0x80, 0}).Bytes(), 3},
      {ProgramStream().Pack().Raw({0, 0, 1, 0xC0, 0}).Bytes(), 3},                     // cut before byte 6
      {ProgramStream().Pack().Fill(64).Bytes(), 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CRecordFile::GetPesVersion(reinterpret_cast<const BYTE*>(c.bytes.data()), static_cast<int>(c.bytes.size())),
              c.version);
  }
  // A null buffer is undecided whatever length comes with it.
  EXPECT_EQ(CRecordFile::GetPesVersion(nullptr, 10), 3);
}

// TV needs an MPEG-2 video header within the first chunk; everything else that can be opened is
// RADIO, even plain text.
TEST_F(StreamAnalysisTest, DetectFileType) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* type;
  } cases[] = {
      {"MPEG-2 video", ProgramStream().Pack().Pes(0xC0, 0).Pes(0xE0, 0).Bytes(), "TV"},
      {"last video id", ProgramStream().Pack().Pes(0xEF, 0).Bytes(), "TV"},
      {"audio only", ProgramStream().Pack().Pes(0xC0, 0).Pes(0xBD, 0).Bytes(), "RADIO"},
      {"MPEG-1 video header", ProgramStream().Pack().Mpeg1Pes(0xE0, 0).Bytes(), "RADIO"},
      {"video past the first chunk", ProgramStream().Pack().Pes(0xC0, 0).FillTo(kChunk).Pes(0xE0, 0).Bytes(), "RADIO"},
      {"not a stream", "hello", "RADIO"},
  };
  for (const Case& c : cases) {
    home_.Write("f.mpg", c.bytes);
    CRecordFile f;
    f.FilePath("C:\\f.mpg");
    EXPECT_EQ(f.DetectFileType(), c.type) << c.what;
    // Detection also stores its result in the object.
    EXPECT_EQ(f.GetFileType(), c.type) << c.what;
  }
  // The file still holds the last row's text, so the first detection gives RADIO. A later one that
  // cannot open its file returns an empty string but leaves the stored type alone.
  CRecordFile known;
  known.FilePath("C:\\f.mpg");
  known.DetectFileType();
  known.FilePath("C:\\gone.mpg");
  EXPECT_EQ(known.DetectFileType(), "");
  EXPECT_EQ(known.GetFileType(), "RADIO");
  CRecordFile none;
  EXPECT_EQ(none.DetectFileType(), "");
}

}  // namespace
