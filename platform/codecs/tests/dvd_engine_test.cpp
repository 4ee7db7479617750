/*
 * Tests the DVD recording engine by its results: disc images in a temporary home and the lines of
 * the disc log. The fixture describes six writers in hardware.ini, and Play sends encoded video
 * and audio through a filter graph into either the single muxer filter or the pair of ProDVD
 * filters. A title must be opened before the graph runs and closed after it; only then does
 * ExpectTitle read the finished files back. Further tests build the information tables without a
 * graph and check the writer that a default home provides.
 */
#include "codecs/dvd_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../src/dvd_ifo.h"
#include "codec_fixture.h"
#include "dshow/errors.h"
#include "sarn/temp_home.h"
#include "win32/home.h"
#include "win32/library.h"
#include "win32/registry.h"
#include "sarn/run_command.h"

using namespace codectest;

namespace {

namespace fs = std::filesystem;

// Size of the pictures Play encodes. ExpectTitle looks for the literal text width=96, so a new kW
// must be carried over there.
constexpr int kW = 96, kH = 64;

// Writer 1 a blank DVD-RW, 2 a DVD-R, 3 empty, 4 a full DVD+R, 5 a CD-R, 6 a DVD+RW with little room.
const char kWriters[] =
    "[Disc Writer 1]\nName=Sarno DW-2016\nDisc=DVD-RW\n"
    "[Disc Writer 2]\nName=Sarno DW-2020\nDisc=DVD-R\n"
    "[Disc Writer 3]\nName=Sarno Empty\nDisc=none\n"
    "[Disc Writer 4]\nName=Sarno Full\nDisc=DVD+R\nUsed=4482\n"
    "[Disc Writer 5]\nName=Sarno CD\nDisc=CD-R\n"
    "[Disc Writer 6]\nName=Sarno Small\nDisc=DVD+RW\nCapacity=340KB\n";

// Reads four bytes, highest first: 00 00 01 BA gives 0x1BA. Each char passes through uint8_t
// because a signed char above 0x7F would spread its sign bits over the result. There is no range
// check, so at + 3 must lie inside the string.
uint32_t Be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint8_t>(b[at + 1]) << 16 |
         static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]);
}
uint32_t Be16(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 8 | static_cast<uint8_t>(b[at + 1]);
}

// Keeps what the engine tells its caller.
class Notify final : public IDvdMuxNotify {
 public:
  // A successful query adds a reference that the caller must release; a failed one sets the
  // pointer to null.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDvdMuxNotify) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counters never delete the object, since the tests keep it on the stack. It starts at 1 for
  // the test itself, so a count back at 1 proves that the engine released every reference it took.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP OnProgress(LONG percent) override {
    progress.push_back(percent);
    return S_OK;
  }
  STDMETHODIMP OnEvent(LONG event, LONG) override {
    events.push_back(event);
    return S_OK;
  }
  ULONG refs = 1;
  std::vector<LONG> progress, events;
};

class DvdEngineTest : public sarn::test::HomeTest {
 protected:
  // hardware.ini has to be written before ReloadDiscWriters, or the engine would not see these six
  // writers.
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    home_.Write("hardware.ini", kWriters);
    codecs::RegisterDvdEngine();
    codecs::ReloadDiscWriters();
  }
  void TearDown() override { CoUninitialize(); }

  // Writers are numbered from 1 in folder names and in the log, but from 0 in SelectDevice and the
  // device records: device 5 records into "Writer 6".
  std::string Image(int writer, const std::string& file) {
    return home_.File("Discs/Writer " + std::to_string(writer) + "/VIDEO_TS/" + file);
  }
  std::string ReadImage(int writer, const std::string& file) {
    return home_.Read("Discs/Writer " + std::to_string(writer) + "/VIDEO_TS/" + file);
  }

  // Plays MPEG-2 pictures and audio frames into the engine filters and waits for the end.
  void Play(IBaseFilter* videoTo, LPCWSTR videoPin, IBaseFilter* audioTo, LPCWSTR audioPin, Graph& g,
            bool ac3 = false, int audioFrames = 20) {
    auto* src = new PlaySource;
    // Sample times are in units of 100 ns, so 400000 is 40 ms a picture, or 25 pictures a second.
    IPin* v = src->AddStream(Mpeg2VideoType(kW, kH),
                             Timed(fixture::Encode("mpeg2video", kW, kH, 8, 4, [](int, int, int) {
                               return fixture::Rgb{90, 160, 40};
                             }),
                                   400000));
    const auto sound = EncodeAudio(ac3 ? "ac3" : "mp2", 48000, audioFrames);
    // A failed ASSERT in this helper returns from the helper only; the calling test carries on.
    ASSERT_FALSE(sound.empty());
    // The step is the length of one audio frame at 48000 Hz: 1536 samples of AC-3 last 32 ms
    // (320000), 1152 samples of MP2 last 24 ms (240000).
    IPin* a = src->AddStream(ac3 ? Ac3AudioType(48000, 2) : MpegAudioType(48000, 2), Timed(sound, ac3 ? 320000 : 240000));
    g.Add(src, L"Source");
    ASSERT_EQ(g.graph->ConnectDirect(v, PinNamed(videoTo, videoPin), nullptr), S_OK);
    ASSERT_EQ(g.graph->ConnectDirect(a, PinNamed(audioTo, audioPin), nullptr), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // Each engine filter completes by itself; the graph tells every completion.
    for (int ends = videoTo == audioTo ? 1 : 2; ends > 0; --ends) {
      LONG code = 0;
      EXPECT_EQ(g.events->WaitForCompletion(30000, &code), S_OK);
      EXPECT_EQ(code, EC_COMPLETE);
    }
    g.control->Stop();
  }

  // The VOB holds whole packs, the IFOs are copied into their BUPs, the cell
  // spans the VOB, and ffprobe reads the streams.
  void ExpectTitle(int writer, int set, const char* audioCodec) {
    char base[16];
    // Set 1 gives "VTS_01_", to which the file endings below are added.
    std::snprintf(base, sizeof base, "VTS_%02d_", set);
    const std::string vob = ReadImage(writer, std::string(base) + "1.VOB");
    ASSERT_FALSE(vob.empty());
    EXPECT_EQ(vob.size() % 2048, 0u);
    // Every 2048-byte sector must begin with the MPEG pack start code 00 00 01 BA, which shows
    // that no pack straddles a sector.
    for (size_t at = 0; at < vob.size(); at += 2048) ASSERT_EQ(Be32(vob, at), 0x000001BAu) << "pack at " << at;
    const std::string ifo = ReadImage(writer, std::string(base) + "0.IFO");
    // Fatal, because the fixed offsets read below need these sectors to be there.
    ASSERT_GE(ifo.size(), 5u * 2048);
    EXPECT_EQ(ifo.substr(0, 12), "DVDVIDEO-VTS");
    EXPECT_EQ(ReadImage(writer, std::string(base) + "0.BUP"), ifo);
    // The field holds the number of the last sector, counted from 0, so one is added to get the
    // size.
    const uint32_t ifoSectors = Be32(ifo, 0x1C) + 1;
    EXPECT_EQ(ifoSectors * 2048, ifo.size());
    // A title set is IFO, VOB and BUP in a row. With an IFO of 5 sectors and a VOB of 100 the
    // field would hold 109, the last of 110 sectors.
    EXPECT_EQ(Be32(ifo, 0x0C) + 1, 2 * ifoSectors + vob.size() / 2048) << "last sector of the title set";
    // The program chain table starts at sector 2; its 8-byte header and single 8-byte entry put
    // the chain itself at byte 4112.
    const size_t pgc = 2 * 2048 + 16;
    // The offset stored at 0xE8 counts from the start of the program chain, not of the file.
    const size_t cell = pgc + Be16(ifo, pgc + 0xE8);
    EXPECT_EQ(Be32(ifo, cell + 20), vob.size() / 2048 - 1) << "the cell ends at the VOB's last sector";
    EXPECT_EQ(Be16(ifo, 0x202), 1u) << "one audio stream";
    ASSERT_TRUE(sarn::test::ToolInstalled("ffprobe"));
    // The quotes are needed because the image path contains a space, as in "Writer 1". Sending
    // errors to standard output puts them into the failure message.
    const std::string probe = sarn::test::RunCommand("ffprobe -v error -show_entries format=format_name:stream=codec_name,width -of "
                                  "default=nw=1 '" + Image(writer, std::string(base) + "1.VOB") + "' 2>&1");
    EXPECT_NE(probe.find("format_name=mpeg"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=mpeg2video"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=96"), std::string::npos) << probe;
    EXPECT_NE(probe.find(std::string("codec_name=") + audioCodec), std::string::npos) << probe;
  }

  sarn::test::TempHome& home() { return home_; }
};

// Returns null when the filter lacks the interface. The result carries a reference that the caller
// must release, and T must be the very interface that iid names, because the cast from void*
// cannot check it.
template <class T>
T* Query(IBaseFilter* f, REFIID iid) {
  void* p = nullptr;
  if (f->QueryInterface(iid, &p) != S_OK) return nullptr;
  return static_cast<T*>(p);
}

// Looks for a whole line, exact to the character, anywhere in the log; it says nothing about order
// or how often the line occurs.
bool Logged(const std::string& line) {
  const auto log = codecs::DiscLog();
  return std::find(log.begin(), log.end(), line) != log.end();
}

TEST_F(DvdEngineTest, MuxerRecordsTitlesOntoTheDiscImage) {
  Graph g;
  IBaseFilter* mux = g.Add(CLSID_UleadMuxerFilter, L"Ulead Muxer Filter");
  ASSERT_NE(mux, nullptr);
  auto* disc = Query<IDvdMuxDisc>(mux, IID_IDvdMuxDisc);
  auto* config = Query<IDvdMuxConfig>(mux, IID_IDvdMuxConfig);
  auto* option = Query<IDvdMuxOption>(mux, IID_IDvdMuxOption);
  ASSERT_TRUE(disc && config && option);

  LONG count = 0, kind = 0, blocks = 0, blockSize = 0, titles = -1;
  char name[256] = {};
  ASSERT_EQ(disc->SelectFormat(3), S_OK);
  ASSERT_EQ(disc->GetDeviceCount(&count), S_OK);
  EXPECT_EQ(count, 6);
  ASSERT_EQ(disc->GetDeviceName(0, name), S_OK);
  EXPECT_STREQ(name, "Sarno DW-2016");
  // Valid indexes are 0 to 5, so 6 is the first one past the end.
  EXPECT_EQ(disc->GetDeviceName(6, name), E_INVALIDARG);
  ASSERT_EQ(disc->SelectDevice(0), S_OK);
  ASSERT_EQ(disc->GetMediaKind(&kind), S_OK);
  EXPECT_EQ(kind, 1);
  ASSERT_EQ(disc->GetFreeSpace(&blocks, &blockSize), S_OK);
  // The product is 4699717632, too large for 32 bits, hence the widening before the
  // multiplication.
  EXPECT_EQ(static_cast<int64_t>(blocks) * blockSize, int64_t{4482} * 1024 * 1024);
  LONG profile[27] = {};
  ASSERT_EQ(config->GetProfile(4, profile), S_OK);
  profile[17] = 0;
  EXPECT_EQ(config->SetProfile(profile), S_OK);
  EXPECT_EQ(option->SetOption(3, 1), S_OK);

  Notify notify;
  const char* app = "Keltrix DVD";
  // The first pointer is the application name, which is later read back from the disc's IFO at
  // 0x40; the other seven are null.
  const void* info[8] = {app};
  ASSERT_EQ(disc->Prepare(0, "C:\\", &notify), S_OK);
  EXPECT_EQ(disc->Prepare(0, "C:\\", &notify), E_FAIL) << "one open title at a time";
  ASSERT_EQ(disc->SetApplication(info), S_OK);
  Play(mux, L"Input Video", mux, L"Input Audio", g);
  ASSERT_EQ(disc->CloseTitle(0x200000, "HOLIDAY", &notify), S_OK);
  EXPECT_EQ(disc->CloseTitle(0x200000, "", &notify), E_FAIL) << "nothing open";
  // notify lives on the stack, so a reference kept after the title is closed would dangle once the
  // test returns.
  EXPECT_EQ(notify.refs, 1u) << "the engine let go of the notify object";
  ASSERT_EQ(disc->Prepare(0, "C:\\", &notify), S_OK);
  ASSERT_EQ(disc->CloseTitle(0x200000, "", &notify), S_OK);
  // The second title had no streams: it leaves nothing.
  ExpectTitle(1, 1, "mp2");
  EXPECT_FALSE(fs::exists(Image(1, "VTS_02_1.VOB")));
  EXPECT_TRUE(Logged("close 1 VTS_01 \"HOLIDAY\""));
  EXPECT_TRUE(Logged("drop 1 VTS_02 (empty)"));
  ASSERT_EQ(disc->GetTitleCount(0, &titles), S_OK);
  EXPECT_EQ(titles, 1);

  const std::string vmg = ReadImage(1, "VIDEO_TS.IFO");
  ASSERT_GE(vmg.size(), 3u * 2048);
  EXPECT_EQ(vmg.substr(0, 12), "DVDVIDEO-VMG");
  EXPECT_EQ(vmg.substr(0x40, 11), "Keltrix DVD");
  EXPECT_EQ(Be16(vmg, 0x3E), 1u);
  EXPECT_EQ(ReadImage(1, "VIDEO_TS.BUP"), vmg);
  // The IFO stores table positions as sector numbers, so they are multiplied by 2048 to get byte
  // offsets.
  const size_t tt = Be32(vmg, 0xC4) * 2048;
  EXPECT_EQ(Be16(vmg, tt), 1u);
  // Size divided by 1024 is twice the size in sectors: an IFO of 3 sectors has 6144 bytes and
  // gives 6, the first sector after IFO and BUP.
  EXPECT_EQ(Be32(vmg, tt + 8 + 8), vmg.size() / 1024) << "title set 1 follows the disc's IFO and BUP";
  LONG after = 0;
  ASSERT_EQ(disc->GetFreeSpace(&after, &blockSize), S_OK);
  const int64_t titleSectors = 2 * (ReadImage(1, "VTS_01_0.IFO").size() / 2048) + ReadImage(1, "VTS_01_1.VOB").size() / 2048;
  // The disc's own IFO and BUP also use up space, and they are charged only once written: the
  // blank disc reported its full capacity.
  EXPECT_EQ(blocks - after, titleSectors + 2 * static_cast<int64_t>(vmg.size() / 2048));
  EXPECT_GE(notify.progress.size(), 2u);
  EXPECT_TRUE(notify.events.empty());

  // The disc survives the process: a fresh look reads the same free space.
  codecs::ReloadDiscWriters();
  LONG again = 0;
  ASSERT_EQ(disc->GetFreeSpace(&again, &blockSize), S_OK);
  EXPECT_EQ(again, after);

  // A DVD-RW is erased whole; a DVD-R is not.
  EXPECT_EQ(disc->EraseDisc(0x40000000, &notify), S_OK);
  EXPECT_TRUE(Logged("erase 1 vr"));
  EXPECT_FALSE(fs::exists(Image(1, "VIDEO_TS.IFO")));
  ASSERT_EQ(disc->GetFreeSpace(&again, &blockSize), S_OK);
  // Erasing gives back everything, including the space of the disc's information files.
  EXPECT_EQ(again, blocks);
  ASSERT_EQ(disc->SelectDevice(1), S_OK);
  EXPECT_EQ(disc->EraseDisc(0, &notify), E_FAIL);
  EXPECT_TRUE(Logged("erase 2 refused: a write-once disc"));
  disc->Release();
  config->Release();
  option->Release();
}

// Each disc is refused when a title is opened, before any folder is created, and the reason goes
// to the log. The queries still answer as far as the disc allows: an empty writer has neither kind
// nor space, a full disc has both with 0 blocks, and a CD has space but no DVD kind.
TEST_F(DvdEngineTest, DiscsThatCannotTakeATitleAreRefusedCleanly) {
  Graph g;
  IBaseFilter* mux = g.Add(CLSID_UleadMuxerFilter, L"Ulead Muxer Filter");
  ASSERT_NE(mux, nullptr);
  auto* disc = Query<IDvdMuxDisc>(mux, IID_IDvdMuxDisc);
  ASSERT_NE(disc, nullptr);
  struct Case {
    int writer;  // from 1
    LONG type;
    HRESULT kind;   // GetMediaKind
    HRESULT space;  // GetFreeSpace
    const char* refusal;
  } cases[] = {
      {3, kDiscUnknown, E_FAIL, E_FAIL, "record 3 refused: no disc"},
      {4, kDiscDvdPlusR, S_OK, S_OK, "record 4 refused: the disc is full"},
      {5, kDiscCdR, E_FAIL, S_OK, "record 5 refused: a CD holds no DVD-Video"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    ASSERT_EQ(disc->SelectDevice(c.writer - 1), S_OK);
    // The -1 values make it show if a call returns without filling in its result.
    LONG type = -1, kind = 0, blocks = -1, size = 0;
    ASSERT_EQ(disc->GetDiscType(&type), S_OK);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(disc->GetMediaKind(&kind), c.kind);
    EXPECT_EQ(disc->GetFreeSpace(&blocks, &size), c.space);
    if (c.writer == 4) {
      EXPECT_EQ(blocks, 0);
    }
    EXPECT_EQ(disc->Prepare(0, "C:\\", nullptr), E_FAIL);
    EXPECT_TRUE(Logged(c.refusal));
    EXPECT_FALSE(fs::exists(home().File("Discs/Writer " + std::to_string(c.writer) + "/VIDEO_TS")));
  }
  EXPECT_EQ(disc->SelectDevice(6), E_INVALIDARG);
  EXPECT_EQ(disc->SelectFormat(5), E_INVALIDARG);
  EXPECT_EQ(disc->SelectFormat(0), E_INVALIDARG);
  disc->Release();
}

TEST_F(DvdEngineTest, ADiscThatFillsUpKeepsWhatWasRecorded) {
  Graph g;
  IBaseFilter* mux = g.Add(CLSID_UleadMuxerFilter, L"Ulead Muxer Filter");
  ASSERT_NE(mux, nullptr);
  auto* disc = Query<IDvdMuxDisc>(mux, IID_IDvdMuxDisc);
  ASSERT_NE(disc, nullptr);
  // Device 5 is the DVD+RW with 340KB, which is 170 sectors of 2048 bytes at 1024 bytes per KB.
  ASSERT_EQ(disc->SelectDevice(5), S_OK);
  Notify notify;
  ASSERT_EQ(disc->Prepare(0, "C:\\", &notify), S_OK);
  // 400 MP2 frames of 24 ms make 9.6 seconds of sound, enough to run out of room while the graph
  // is still playing.
  Play(mux, L"Input Video", mux, L"Input Audio", g, false, 400);
  ASSERT_EQ(disc->CloseTitle(0x100000, "SMALL", nullptr), S_OK);
  // Event 1 reports the full disc and must come exactly once, even though samples keep arriving
  // after it.
  ASSERT_EQ(notify.events, std::vector<LONG>{1});
  // CloseTitle was given no notify object here, so it must still release the one that Prepare
  // received.
  EXPECT_EQ(notify.refs, 1u) << "the engine let go of the notify object";
  LONG blocks = -1, size = 0;
  ASSERT_EQ(disc->GetFreeSpace(&blocks, &size), S_OK);
  EXPECT_GE(blocks, 0);
  EXPECT_EQ(ReadImage(6, "VTS_01_1.VOB").size() % 2048, 0u);
  // The title closes normally and the disc gets its information files, so recording has to stop
  // while there is still room for them.
  EXPECT_EQ(ReadImage(6, "VIDEO_TS.IFO").substr(0, 12), "DVDVIDEO-VMG");
  disc->Release();
}

TEST_F(DvdEngineTest, ExportLibraryRecordsTheProDvdFiltersOntoTheSetWriter) {
  HMODULE lib = LoadLibraryA("ProdvdExportDLL.dll");
  ASSERT_NE(lib, nullptr);
  for (const char* fn : {"ExportDLL_SetBufferSize", "ExportDLL_GetDeviceList", "ExportDLL_OpenTray",
                         "ExportDLL_CheckMediaType", "ExportDLL_SetDevice", "ExportDLL_SetMedia",
                         "ExportDLL_GetDiscStatus", "ExportDLL_SetRecordType", "ExportDLL_StartRecording",
                         "ExportDLL_StopRecording", "ExportDLL_WindowsHandleForFinishRecording",
                         "ExportDLL_DeleteTemporaryData", "ExportDLL_FinalizeMedia", "ExportDLL_LockTray",
                         "ExportDLL_UnLockTray"})
    EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(lib, fn)), nullptr) << fn;
  // The function takes no array size, so the caller must provide enough records for every writer.
  auto list = reinterpret_cast<int (*)(DvdDeviceRecord*)>(GetProcAddress(lib, "ExportDLL_GetDeviceList"));
  DvdDeviceRecord records[26] = {};
  ASSERT_EQ(list(records), 6);
  EXPECT_STREQ(records[5].name, "Sarno Small");

  // Each disc's kind as the library names it; no kind without a DVD.
  const struct {
    int writer;
    int ok, kind;
  } kinds[] = {{0, 1, 4}, {1, 1, 3}, {2, 0, 0}, {3, 1, 1}, {4, 0, 0}, {5, 1, 2}};
  for (const auto& k : kinds) {
    int kind = 0;
    EXPECT_EQ(ExportDLL_CheckMediaType(records[k.writer], &kind), k.ok) << k.writer;
    EXPECT_EQ(kind, k.kind) << k.writer;
  }

  // The recorder's order: set the device, run the graph, then start.
  int status[4] = {};
  ASSERT_EQ(ExportDLL_GetDiscStatus(records[1], status), 0);
  const int freeBefore = status[2];
  // The free space of a blank disc does not fit in an int, so it is capped at the largest one,
  // 2147483647.
  EXPECT_EQ(freeBefore, 0x7FFFFFFF);
  EXPECT_EQ(ExportDLL_DeleteTemporaryData(), 1);
  ASSERT_EQ(ExportDLL_SetDevice(records[1]), 1);
  // SetMedia accepts a kind that is not in the writer; the mismatch only comes out in
  // StartRecording.
  ASSERT_EQ(ExportDLL_SetMedia(4), 1);
  EXPECT_EQ(ExportDLL_StartRecording(), 0) << "a DVD-RW was asked for, a DVD-R is in the writer";
  ASSERT_EQ(ExportDLL_SetMedia(3), 1);
  ASSERT_EQ(ExportDLL_LockTray(records[1]), 1);
  EXPECT_EQ(ExportDLL_OpenTray(records[1]), 0);
  Graph g;
  IBaseFilter* video = g.Add(CLSID_ProDvdVideoFilter, L"ProDVD Video Filter");
  IBaseFilter* audio = g.Add(CLSID_ProDvdAudioFilter, L"ProDVD Audio Filter");
  ASSERT_TRUE(video && audio);
  ASSERT_EQ(ExportDLL_StartRecording(), 1);
  EXPECT_EQ(ExportDLL_StartRecording(), 0) << "already recording";
  // AC-3 goes into the sound filter here, and Play waits for two completions because video and
  // audio end in separate filters.
  Play(video, L"Video In", audio, L"Audio In", g, true);
  EXPECT_EQ(ExportDLL_FinalizeMedia(records[1]), 0) << "not while recording";
  ASSERT_EQ(ExportDLL_StopRecording(), 1);
  EXPECT_EQ(ExportDLL_StopRecording(), 0);
  // records[1] is writer 2 on disk. The title can be checked now because StopRecording has closed
  // it.
  ExpectTitle(2, 1, "ac3");
  ASSERT_EQ(ExportDLL_GetDiscStatus(records[1], status), 0);
  EXPECT_EQ(status[2], freeBefore) << "free bytes are told up to 2 GiB - 1";
  EXPECT_EQ(status[1], 1);

  ASSERT_EQ(ExportDLL_FinalizeMedia(records[1]), 1);
  // A finalized disc is told by status 6 instead of 0, and it takes no further recording.
  EXPECT_EQ(ExportDLL_GetDiscStatus(records[1], status), 6);
  EXPECT_EQ(ExportDLL_StartRecording(), 0);
  EXPECT_TRUE(Logged("record 2 refused: the disc is closed"));
  ASSERT_EQ(ExportDLL_UnLockTray(records[1]), 1);
  EXPECT_EQ(ExportDLL_OpenTray(records[1]), 1);
  EXPECT_TRUE(Logged("tray 2 open refused: locked"));
  EXPECT_TRUE(Logged("finalize 2"));
  FreeLibrary(lib);
}

// The information files' tables agree with each other for several title sets.
TEST(DvdIfoTest, DiscTablesPointAtEachTitleSet) {
  using namespace codecs::dvd;
  std::vector<TitleSet> sets(3);
  // The shapes cover a common title, one large enough to spread its address map over many sectors,
  // and an empty one.
  const struct {
    int64_t vob, ms;
    size_t groups;
    bool ntsc;
    // Hours, minutes, seconds and frames, one byte each. 3723480 ms is 1:02:03 plus 480 ms, or 12
    // frames at 25 a second; the rate bits 0x40 make the last byte 0x52. NTSC sets 0xC0 instead.
    uint32_t time;  // BCD playback time with the rate bits
  } shapes[] = {{10, 3723000 + 480, 2, false, 0x01020352}, {600000, 1000, 40000, true, 0x000001C0}, {1, 0, 0, false, 0x40}};
  for (size_t i = 0; i < sets.size(); ++i) {
    sets[i].number = static_cast<int>(i + 1);
    sets[i].vobSectors = shapes[i].vob;
    sets[i].durationMs = shapes[i].ms;
    sets[i].ntsc = shapes[i].ntsc;
    sets[i].video = true;
    for (size_t k = 0; k < shapes[i].groups; ++k) sets[i].vobuSectors.push_back(static_cast<int64_t>(k));
    const auto ifo = TitleSetIfo(sets[i]);
    const std::string b(ifo.begin(), ifo.end());
    EXPECT_EQ(static_cast<int64_t>(b.size()), TitleSetIfoSectors(sets[i]) * 2048);
    const size_t pgc = 2 * 2048 + 16;
    EXPECT_EQ(Be32(b, pgc + 4), shapes[i].time) << i;
    const size_t admap = Be32(b, 0xE4) * 2048;
    // The field holds the last byte of the address map: 4 bytes of header plus 4 per group, less
    // one. Two groups give 11, 40000 give 160003, and none still gives 7 because one entry is
    // always kept.
    EXPECT_EQ(Be32(b, admap), 4 * std::max<size_t>(1, shapes[i].groups) + 3) << i;
  }
  const auto vmg = DiscIfo(sets, "Sarnovite");
  const std::string b(vmg.begin(), vmg.end());
  EXPECT_EQ(static_cast<int64_t>(b.size()), DiscIfoSectors(sets.size()) * 2048);
  const size_t tt = Be32(b, 0xC4) * 2048;
  ASSERT_EQ(Be16(b, tt), 3u);
  // The first title set begins right after the disc's own IFO and BUP, which are equally long.
  int64_t start = 2 * DiscIfoSectors(sets.size());
  for (size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(static_cast<uint8_t>(b[tt + 8 + 12 * i + 6]), i + 1);
    // Title entries take 12 bytes each after an 8-byte header, with the start sector at byte 8.
    // Each set must start where the one before it ended.
    EXPECT_EQ(Be32(b, tt + 8 + 12 * i + 8), start) << i;
    start += TitleSetSectors(sets[i]);
  }
  const size_t atr = Be32(b, 0xD0) * 2048;
  EXPECT_EQ(Be16(b, atr), 3u);
  // The stored value is the last byte, so adding one gives the size: 8 bytes of header and, for
  // each of the three sets, a 4-byte offset and 0x308 bytes of attributes, 2348 in all.
  EXPECT_EQ(Be32(b, atr + 4) + 1, 8 + 3 * (4 + 0x308u));
}

}  // namespace

namespace {

// Kept apart from DvdEngineTest, whose SetUp would write its own hardware.ini.
class DvdDefaultHomeTest : public sarn::test::HomeTest {};

TEST_F(DvdDefaultHomeTest, TheDefaultHomeHasABlankDvdRwWriter) {
  ASSERT_TRUE(win32::PopulateHome(home_.Path()));
  // The writers are read again after the home is filled, since what was read earlier belongs to
  // another home.
  codecs::ReloadDiscWriters();
  DvdDeviceRecord records[26] = {};
  ASSERT_EQ(ExportDLL_GetDeviceList(records), 1);
  EXPECT_STREQ(records[0].name, "Sarno DVD-RW DW-2016");
  int kind = 0, status[4] = {};
  EXPECT_EQ(ExportDLL_CheckMediaType(records[0], &kind), 1);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(ExportDLL_GetDiscStatus(records[0], status), 0);
  // A blank disc gives 0 here, against 1 after the one recording in the export library test.
  EXPECT_EQ(status[1], 0);
}

}  // namespace
