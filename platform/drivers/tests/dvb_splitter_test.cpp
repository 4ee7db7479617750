/*
 * Builds filter graphs around the DVB splitter and the TS dump and checks what comes out of them.
 * The usual chain runs from the source through the splitter into capture sinks, on a virtual clock
 * the test steps forward. The service is set up before the input is connected, because the
 * splitter takes its output pins from the service it finds upstream. Other tests put a dump in the
 * chain, whose value lets a second source deliver the dump's input or binds a source to a
 * receiver. Interfaces a test queries are released in it, while sinks are left to the fixture.
 */
#include <future>
#include <tuple>
#include <cstring>

#include "drivers/bda_filters.h"
#include "drivers/dvb_splitter.h"
#include "dshow/amvideo.h"
#include "dvb_fixture.h"

namespace {

using namespace dvbtest;

// "DVB Source" -> "DVB Splitter" -> one sink per output the splitter offers.
class SplitterTest : public SourceTest {
 protected:
  // The clock is made virtual before a graph can run, so the pace of the stream is the test's to
  // set. The graph gets both filters here but no connections, since the pins depend on the service
  // each test chooses.
  void SetUp() override {
    SourceTest::SetUp();
    win32::UseVirtualClock(true);
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                     reinterpret_cast<void**>(&graph_)));
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DvbSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(&splitter_)));
    media_ = Query<IMediaControl>(graph_, IID_IMediaControl);
    ASSERT_EQ(graph_->AddFilter(filter_, L"DVB Source"), S_OK);
    ASSERT_EQ(graph_->AddFilter(splitter_, L"DVB Splitter"), S_OK);
  }
  // GoogleTest calls this even after a failed assertion in SetUp, hence the null checks. The graph
  // is stopped first, so that no stream thread delivers while sinks and filters are removed. The
  // base tear-down comes last, when filter_ is out of the graph.
  void TearDown() override {
    if (media_) {
      media_->Stop();
      media_->Release();
    }
    for (auto* s : sinks_) {
      graph_->RemoveFilter(s);
      // Gives back the reference taken in ConnectOutput.
      s->NonDelegatingRelease();
    }
    if (graph_) {
      graph_->RemoveFilter(splitter_);
      graph_->RemoveFilter(filter_);
      graph_->Release();
    }
    if (splitter_) splitter_->Release();
    SourceTest::TearDown();
  }
  // Connects "Stream 1" to the splitter's input; the splitter then knows the service.
  void ConnectInput() {
    IPin *out = nullptr, *in = nullptr;
    ASSERT_EQ(filter_->FindPin(L"Stream 1", &out), S_OK);
    ASSERT_EQ(splitter_->FindPin(L"Input", &in), S_OK);
    ASSERT_EQ(graph_->ConnectDirect(out, in, nullptr), S_OK);
    out->Release();
    in->Release();
  }
  // The subtype an output offers, or GUID_NULL when the splitter has no such pin.
  GUID OutputSubtype(const wchar_t* name) {
    IPin* pin = nullptr;
    if (splitter_->FindPin(name, &pin) != S_OK) return GUID_NULL;
    IEnumMediaTypes* types = nullptr;
    pin->EnumMediaTypes(&types);
    AM_MEDIA_TYPE* mt = nullptr;
    GUID subtype = GUID_NULL;
    if (types->Next(1, &mt, nullptr) == S_OK) {
      subtype = mt->subtype;
      // Next allocates the type for its caller, so it is freed here once the subtype has been
      // copied.
      DeleteMediaType(mt);
    }
    types->Release();
    pin->Release();
    return subtype;
  }
  // Connects a new sink to one output, or returns null when the splitter has no such pin, so
  // callers assert on the result. The checks are EXPECT because ASSERT returns without a value and
  // cannot stand in this function.
  CaptureSink* ConnectOutput(const wchar_t* name, const GUID& major) {
    IPin* pin = nullptr;
    if (splitter_->FindPin(name, &pin) != S_OK) return nullptr;
    auto* sink = new CaptureSink(major);
    // A new filter object starts without references. This one is the fixture's own and keeps the
    // sink readable until TearDown, whatever the graph does.
    sink->NonDelegatingAddRef();
    sinks_.push_back(sink);
    EXPECT_EQ(graph_->AddFilter(sink, name), S_OK);
    EXPECT_EQ(graph_->ConnectDirect(pin, sink->input, nullptr), S_OK);
    pin->Release();
    return sink;
  }

  IGraphBuilder* graph_ = nullptr;
  IBaseFilter* splitter_ = nullptr;
  IMediaControl* media_ = nullptr;
  std::vector<CaptureSink*> sinks_;
};

// Sends three services through one splitter and expects the pins to change with each: video with
// audio, audio alone for the radio service, and H.264 with AC-3 on the satellite receiver.
TEST_F(SplitterTest, OutputsFollowTheServiceSetUp) {
  struct Case {
    int kind;
    int frequency, rate, polarisation, port;
    int serviceId;
    GUID video, audio;
  };
  // For kind 40 the rate field carries the bandwidth, 8, and for kind 31 the symbol rate.
  // GUID_NULL as the video type means that no Video pin may exist.
  const Case cases[] = {
      {40, 474000, 8, 0, 0, 0x1001, MEDIASUBTYPE_MPEG2_VIDEO, drivers::kSubtypeMpeg1Audio},
      {40, 474000, 8, 0, 0, 0x1002, GUID_NULL, drivers::kSubtypeMpeg1Audio},
      {31, 11494, 22000, 1, 1, 0x2001, drivers::kSubtypeH264, drivers::kSubtypeAc3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serviceId);
    UseKind(c.kind);
    ASSERT_EQ(control_->SetLnb(1, 10600, 9750), S_OK);
    ASSERT_TRUE(Tune(c.frequency, c.rate, c.polarisation, 0, c.port));
    ASSERT_EQ(control_->SetStream(0, 0, 0, 0, c.serviceId, 0, 0, 0), S_OK);
    ConnectInput();
    EXPECT_EQ(OutputSubtype(L"Video"), c.video);
    EXPECT_EQ(OutputSubtype(L"Audio"), c.audio);
    auto* info = Query<ISplitterInfo>(splitter_, IID_ISplitterInfo);
    drivers::sdk::StreamInfo7 stream{};
    info->GetStreamInfo(reinterpret_cast<BYTE*>(&stream));
    EXPECT_EQ(stream.serviceId, c.serviceId);
    info->Release();
    // Disconnect breaks one end of a connection, so it is called for both pins. Otherwise the next
    // ConnectInput would meet a pin that is still connected.
    IPin* in = nullptr;
    splitter_->FindPin(L"Input", &in);
    graph_->Disconnect(in);
    in->Release();
    IPin* out = nullptr;
    filter_->FindPin(L"Stream 1", &out);
    graph_->Disconnect(out);
    out->Release();
  }
}

// A decoder without a free buffer holds the splitter's delivery; the interface
// thread's questions about pins and streams still answer at once.
TEST_F(SplitterTest, InterfacesAnswerWhileDownstreamIsBlocked) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  ConnectInput();
  CaptureSink* video = ConnectOutput(L"Video", MEDIATYPE_Video);
  CaptureSink* audio = ConnectOutput(L"Audio", MEDIATYPE_Audio);
  ASSERT_TRUE(video && audio);
  // Set before Run, so that the first video sample already gets stuck.
  video->Hold(true);
  // Lets the sink go on every way out of the test. If an ASSERT returned with the sink held, the
  // stream thread would still be stuck in it when TearDown stops the graph.
  struct Release {
    CaptureSink* sink;
    ~Release() { sink->Hold(false); }
  } release{video};
  ASSERT_EQ(media_->Run(), S_OK);
  // Steps the clock while the stream threads wait on it; once delivery blocks
  // in the sink they no longer do.
  for (int t = 0; t < 3000 && !video->Held(); t += 20)
    if (win32::WaitForClockIdle(1, 200)) win32::AdvanceClock(20);
  // Without a blocked delivery the questions below would prove nothing.
  ASSERT_TRUE(video->Held());

  auto* info = Query<ISplitterInfo>(splitter_, IID_ISplitterInfo);
  // Runs on a thread of its own, so the test thread can put a time limit on it. The answers travel
  // back as a tuple and are checked once the limit has been kept.
  auto answers = std::async(std::launch::async, [&] {
    IEnumPins* pins = nullptr;
    int count = 0;
    if (splitter_->EnumPins(&pins) == S_OK) {
      IPin* pin = nullptr;
      while (pins->Next(1, &pin, nullptr) == S_OK) {
        ++count;
        pin->Release();
      }
      pins->Release();
    }
    drivers::sdk::StreamInfo7 stream{};
    info->GetStreamInfo(reinterpret_cast<BYTE*>(&stream));
    int width = 0, height = 0, aspect = 0;
    info->GetVideoInfo(&width, &height, &aspect);
    return std::make_tuple(count, stream.serviceId, width);
  });
  // A generous bound: before the delivery left the state lock this waited for good.
  const bool answered = answers.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Let go before the check, because the destructor of a future from std::async waits for its
  // thread. Returning with the sink still held could hang the test where it should fail.
  video->Hold(false);
  ASSERT_TRUE(answered);
  const auto [pins, service, width] = answers.get();
  // The three pins are Input, Video and Audio.
  EXPECT_EQ(pins, 3);
  EXPECT_EQ(service, 0x1001);
  EXPECT_GT(width, 0);
  info->Release();
  // The sample that was held goes through as well and proves little by itself, so at least four
  // new ones are asked for.
  const int before = video->samples;
  AdvanceUntil([&] { return video->samples > before + 3; }, 3000, 20, [&] { return video->Size(); });
  EXPECT_GT(video->samples, before + 3) << "delivery goes on once the decoder takes samples again";
}

// Checks the delivered bytes, then the information interface, then the two switches. The last
// parts build on each other: recording mode is tried while video is still switched off.
TEST_F(SplitterTest, DemultiplexesVideoAndAudioOfTheService) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  ConnectInput();
  CaptureSink* video = ConnectOutput(L"Video", MEDIATYPE_Video);
  CaptureSink* audio = ConnectOutput(L"Audio", MEDIATYPE_Audio);
  ASSERT_TRUE(video && audio);
  ASSERT_EQ(media_->Run(), S_OK);
  AdvanceUntil([&] { return video->samples > 10 && audio->samples > 10; }, 3000, 20,
               [&] { return video->Size() + audio->Size(); });
  // These are copies taken while the graph is up, and more video may pass before the splitter's
  // counter is read. That is why bytesVideo is compared with GE and not for equality.
  const std::string v = video->Data(), a = audio->Data();
  ASSERT_GT(v.size(), 4u);
  // The length is given because the start code begins with zero bytes, which would end a plain C
  // string at once.
  EXPECT_EQ(v.substr(0, 4), std::string("\0\0\1\xB3", 4)) << "video starts at its sequence header";
  ASSERT_GT(a.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(a[0]), 0xFF) << "audio starts at a frame";
  // An MPEG audio frame begins with eleven set bits: the whole first byte and the top three of the
  // second, hence the mask 0xE0.
  EXPECT_EQ(static_cast<uint8_t>(a[1]) & 0xE0, 0xE0);

  auto* info = Query<ISplitterInfo>(splitter_, IID_ISplitterInfo);
  int width = 0, height = 0, aspect = 0;
  ASSERT_EQ(info->GetVideoInfo(&width, &height, &aspect), S_OK);
  EXPECT_EQ(width, 176);
  EXPECT_EQ(height, 144);
  drivers::sdk::AudioInfo ai{};
  ASSERT_EQ(info->GetAudioInfo(reinterpret_cast<BYTE*>(&ai)), S_OK);
  EXPECT_EQ(ai.sampleRate, 48000);
  EXPECT_GT(ai.bitRate, 0);
  EXPECT_EQ(ai.audioType, drivers::sdk::kAudioMpeg);
  drivers::sdk::StreamInfo7 si{};
  ASSERT_EQ(info->GetStreamInfo(reinterpret_cast<BYTE*>(&si)), S_OK);
  EXPECT_EQ(si.serviceId, 0x1001);
  EXPECT_GE(si.bytesVideo, static_cast<int64_t>(v.size()));
  info->Release();

  // Video off: audio goes on, video stops.
  auto* onOff = Query<ISplitterVideo>(splitter_, IID_ISplitterVideo);
  ASSERT_EQ(onOff->EnableVideo(0), S_OK);
  onOff->Release();
  // Measured after the switch, so video delivered before it does not count.
  const size_t videoBefore = video->Size(), audioBefore = audio->Size();
  // The condition never holds, so the full 500 ms pass. Video has to stay silent through them
  // while audio grows, which also shows that the graph was still running.
  AdvanceUntil([&] { return false; }, 500, 20, [&] { return video->Size() + audio->Size(); });
  EXPECT_EQ(video->Size(), videoBefore);
  EXPECT_GT(audio->Size(), audioBefore);

  // Recording mode: the recorder gets all of the service, video switch or not.
  auto* mode = Query<ITsStreamMode>(splitter_, IID_ITsStreamMode);
  // Mode 2 is refused and mode 1 is the recording mode. EnableVideo(0) is still in force, so
  // growth in the video sink shows that the mode overrides the switch.
  EXPECT_EQ(mode->SetStreamMode(2), E_INVALIDARG);
  ASSERT_EQ(mode->SetStreamMode(1), S_OK);
  mode->Release();
  AdvanceUntil([&] { return video->Size() > videoBefore; }, 1000, 20, [&] { return video->Size() + audio->Size(); });
  EXPECT_GT(video->Size(), videoBefore);
}

// The audio command hands the service's second track to the source while the
// graph runs; the splitter goes on with that track, no reconnection needed.
TEST_F(SplitterTest, RunningSplitterFollowsTheAudioTrackTheSourceWasGiven) {
  ASSERT_TRUE(Tune(546000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1201, 0, 0, 0), S_OK);
  // Kept in a local because duo points into it.
  const drivers::ParsedTransportStream tables = Tables();
  const drivers::ParsedService* duo = tables.FindService(0x1201);
  ASSERT_TRUE(duo && duo->audioPids.size() == 2u);
  ConnectInput();
  CaptureSink* audio = ConnectOutput(L"Audio", MEDIATYPE_Audio);
  ASSERT_NE(audio, nullptr);
  ASSERT_EQ(media_->Run(), S_OK);
  auto* info = Query<ISplitterInfo>(splitter_, IID_ISplitterInfo);
  // Gives 0 as long as the splitter has no audio information, so a value other than 0 also tells
  // that audio has started.
  auto audioPid = [&] {
    drivers::sdk::AudioInfo ai{};
    return info->GetAudioInfo(reinterpret_cast<BYTE*>(&ai)) == S_OK ? ai.pid : 0;
  };
  AdvanceUntil([&] { return audioPid() != 0; }, 3000, 20, [&] { return audio->Size(); });
  EXPECT_EQ(audioPid(), duo->audioPids[0]);
  auto* track = Query<IDvbSourceAudio>(filter_, IID_IDvbSourceAudio);
  // The PID goes to the source, not to the splitter. The Audio pin and its sink stay connected
  // through the change.
  ASSERT_EQ(track->SetAudioChannel(duo->audioPids[1]), S_OK);
  track->Release();
  // The change need not show at once, so the clock is stepped until the splitter reports the
  // second PID, for at most 3000 ms.
  AdvanceUntil([&] { return audioPid() == duo->audioPids[1]; }, 3000, 20, [&] { return audio->Size(); });
  EXPECT_EQ(audioPid(), duo->audioPids[1]);
  info->Release();
}

// Runs the satellite service through the same chain. Samples of both kinds are awaited first,
// because the picture size and audio format checked here are expected from the stream itself.
TEST_F(SplitterTest, H264PictureSizeAndAc3AudioFromTheStream) {
  UseKind(31);
  ASSERT_EQ(control_->SetLnb(1, 10600, 9750), S_OK);
  ASSERT_TRUE(Tune(11494, 22000, 1, 0, 1));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x2001, 0, 0, 0), S_OK);
  ConnectInput();
  CaptureSink* video = ConnectOutput(L"Video", MEDIATYPE_Video);
  CaptureSink* audio = ConnectOutput(L"Audio", MEDIATYPE_Audio);
  ASSERT_TRUE(video && audio);
  ASSERT_EQ(media_->Run(), S_OK);
  AdvanceUntil([&] { return video->samples > 5 && audio->samples > 5; }, 3000, 20,
               [&] { return video->Size() + audio->Size(); });
  auto* info = Query<ISplitterInfo>(splitter_, IID_ISplitterInfo);
  int width = 0, height = 0, aspect = 0;
  EXPECT_EQ(info->GetVideoInfo(&width, &height, &aspect), S_OK);
  EXPECT_EQ(width, 176);
  EXPECT_EQ(height, 144);
  drivers::sdk::AudioInfo ai{};
  ASSERT_EQ(info->GetAudioInfo(reinterpret_cast<BYTE*>(&ai)), S_OK);
  EXPECT_EQ(ai.sampleRate, 48000);
  EXPECT_EQ(ai.audioType, drivers::sdk::kAudioAc3) << "the programme information reads 1 as AC3";
  const std::string a = audio->Data();
  ASSERT_GT(a.size(), 2u);
  EXPECT_EQ(a.substr(0, 2), "\x0B\x77") << "audio starts at an AC-3 sync frame";
  info->Release();
}

// Neither control needs a running graph. The speed is tried without any connection, the subtitle
// choice after the input has been connected to a service.
TEST_F(SplitterTest, RateAndSubtitleControls) {
  auto* rate = Query<ISplitterRate>(splitter_, IID_ISplitterRate);
  EXPECT_EQ(rate->GetRate(), 0);
  // GetRate starts at 0, before any speed is set, and then returns each accepted factor. 0 itself
  // cannot be set.
  for (int f : {2, 4, 8, 16}) {
    ASSERT_EQ(rate->SetSpeed(f), S_OK);
    EXPECT_EQ(rate->GetRate(), f);
  }
  EXPECT_EQ(rate->SetSpeed(0), E_INVALIDARG);
  rate->Release();
  // The generated services carry no subtitle stream: no PID can be chosen.
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  ConnectInput();
  auto* sub = Query<ISplitterSubtitle>(splitter_, IID_ISplitterSubtitle);
  EXPECT_EQ(sub->SetSubtitlePid(nullptr, 0x150), E_FAIL);
  // With PID 0 the call gives a page back, and null is accepted as nothing to give back.
  EXPECT_EQ(sub->SetSubtitlePid(nullptr, 0), S_OK);
  drivers::sdk::SubtitleStreamTable table;
  // A service without subtitles is answered by S_FALSE and a count of 0, not by an error.
  EXPECT_EQ(sub->GetSubtitleInfo(reinterpret_cast<BYTE*>(&table)), S_FALSE);
  EXPECT_EQ(table.count, 0);
  sub->Release();
}

// A second source attached to a dump delivers what the dump's input receives.
TEST_F(SplitterTest, DumpHandsItsInputToTheAttachedSource) {
  IBaseFilter* dump = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DvbTsDump, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&dump)));
  auto* dumpControl = Query<IDvbDumpControl>(dump, IID_IDvbDumpControl);
  // A number that stands for this dump. It is what the second source gets in order to find the
  // dump, in place of an interface pointer.
  LONG_PTR handle = 0;
  ASSERT_EQ(dumpControl->GetValue(&handle), S_OK);
  EXPECT_NE(handle, 0);
  dumpControl->Release();

  IBaseFilter* second = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&second)));
  ASSERT_EQ(graph_->AddFilter(dump, L"DVB Dump"), S_OK);
  ASSERT_EQ(graph_->AddFilter(second, L"Second Source"), S_OK);
  IPin *out = nullptr, *in = nullptr, *out2 = nullptr;
  filter_->FindPin(L"Stream 1", &out);
  dump->FindPin(L"Input", &in);
  ASSERT_EQ(graph_->ConnectDirect(out, in, nullptr), S_OK);
  // Made by hand because ConnectOutput looks for pins on the splitter. It still goes into sinks_,
  // so TearDown removes and releases it.
  auto* sink = new CaptureSink;
  sink->NonDelegatingAddRef();
  sinks_.push_back(sink);
  graph_->AddFilter(sink, L"Sink");
  second->FindPin(L"Stream 1", &out2);
  ASSERT_EQ(graph_->ConnectDirect(out2, sink->input, nullptr), S_OK);

  auto* data = Query<IDvbSourceCiData>(second, IID_IDvbSourceCiData);
  EXPECT_EQ(data->SetDumpValue(handle), S_FALSE) << "the upstream filter names no receiver";
  // A number that belongs to no dump is refused, while a known dump without a receiver behind it
  // gave S_FALSE.
  EXPECT_EQ(data->SetDumpValue(handle + 1000), E_INVALIDARG);
  // From here the second source is fed by the dump. Its own set-up below passes service id 0, so
  // the choice of service stays with the first source.
  ASSERT_EQ(data->AttachDump(1, handle), S_OK);
  auto* control2 = Query<IDvbSourceControl>(second, IID_IDvbSourceControl);
  ASSERT_EQ(control2->SetStream(0, 1, 1, 0, 0, 0, 0, 0), S_OK);
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  ASSERT_EQ(media_->Run(), S_OK);
  // Built after Tune, because its length comes from the stream the receiver is locked to.
  const std::string file = AiredProgram(0x1001, Source()->LockedStream()->bytes.size());
  AdvanceUntil([&] { return sink->Size() >= file.size() / 2; }, 3000, 20, [&] { return sink->Size(); }, 2);
  const std::string got = sink->Data();
  ASSERT_GE(got.size(), file.size() / 2);
  // The first halves are compared byte for byte, so anything lost, repeated or out of order on the
  // way through the dump shows.
  EXPECT_EQ(got.compare(0, file.size() / 2, file, 0, file.size() / 2), 0);
  // The graph stops first, then the second source is detached, and only then is the dump released,
  // so the source does not draw on a dump that is going away.
  media_->Stop();
  data->AttachDump(0, 0);
  data->Release();
  control2->Release();
  out->Release();
  in->Release();
  out2->Release();
  graph_->RemoveFilter(dump);
  graph_->RemoveFilter(second);
  dump->Release();
  second->Release();
}

// Without a set-up service upstream (a source fed by a dump), the splitter
// takes the streams of the program stream it is given.
TEST_F(SplitterTest, WithoutASetUpServiceTheProgramStreamsStreamsAreDemultiplexed) {
  // The chain is source, dump, second source, splitter. The second source has no service of its
  // own, so the splitter cannot take its PIDs from upstream.
  IBaseFilter *dump = nullptr, *second = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DvbTsDump, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&dump)));
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&second)));
  LONG_PTR handle = 0;
  auto* dumpControl = Query<IDvbDumpControl>(dump, IID_IDvbDumpControl);
  dumpControl->GetValue(&handle);
  dumpControl->Release();
  graph_->AddFilter(dump, L"DVB Dump");
  graph_->AddFilter(second, L"Second Source");
  IPin *out = nullptr, *dumpIn = nullptr, *out2 = nullptr, *in = nullptr;
  filter_->FindPin(L"Stream 1", &out);
  dump->FindPin(L"Input", &dumpIn);
  ASSERT_EQ(graph_->ConnectDirect(out, dumpIn, nullptr), S_OK);
  auto* data = Query<IDvbSourceCiData>(second, IID_IDvbSourceCiData);
  auto* control2 = Query<IDvbSourceControl>(second, IID_IDvbSourceControl);
  ASSERT_EQ(data->AttachDump(1, handle), S_OK);
  ASSERT_EQ(control2->SetStream(0, 1, 1, 0, 0, 0, 0, 0), S_OK);
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  second->FindPin(L"Stream 1", &out2);
  splitter_->FindPin(L"Input", &in);
  // ConnectInput would join the first source to the splitter, but here the input belongs to the
  // second one.
  ASSERT_EQ(graph_->ConnectDirect(out2, in, nullptr), S_OK);
  CaptureSink* video = ConnectOutput(L"Video", MEDIATYPE_Video);
  ASSERT_NE(video, nullptr);
  ASSERT_EQ(media_->Run(), S_OK);
  AdvanceUntil([&] { return video->samples > 5; }, 3000, 20, [&] { return video->Size(); }, 2);
  const std::string v = video->Data();
  ASSERT_GT(v.size(), 4u);
  EXPECT_EQ(v.substr(0, 4), std::string("\0\0\1\xB3", 4));
  auto* info = Query<ISplitterInfo>(splitter_, IID_ISplitterInfo);
  drivers::sdk::StreamInfo7 stream{};
  info->GetStreamInfo(reinterpret_cast<BYTE*>(&stream));
  // Only the Video output is connected, so the audio bytes show that the splitter finds and counts
  // a stream even when no sink takes it.
  EXPECT_GT(stream.bytesVideo, 0);
  EXPECT_GT(stream.bytesAudio, 0);
  // Slot 3 takes a plain value, as the receive filter hands it on: never a pointer to write through.
  EXPECT_EQ(info->SetStreamValue(0x4000), S_OK);
  info->Release();
  media_->Stop();
  data->AttachDump(0, 0);
  // The six interfaces are of different types and are released through IUnknown, the base they
  // share.
  for (IUnknown* u : std::initializer_list<IUnknown*>{data, control2, out, dumpIn, out2, in}) u->Release();
  graph_->RemoveFilter(dump);
  graph_->RemoveFilter(second);
  dump->Release();
  second->Release();
}

// Given a transport stream instead, it takes the first program of the PAT
// and its streams from the PMT.
TEST_F(SplitterTest, WithoutASetUpServiceTheFirstProgramOfATransportStreamIsDemultiplexed) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  const std::string file = Source()->LockedStream()->bytes;
  // No graph is needed: the filter is made directly, holds one reference of the test, and gets the
  // whole stream in a single call.
  auto* splitter = new drivers::DvbSplitter(nullptr);
  splitter->NonDelegatingAddRef();
  EXPECT_EQ(splitter->Demultiplex(reinterpret_cast<const uint8_t*>(file.data()), file.size()), S_OK);
  drivers::sdk::StreamInfo7 stream{};
  splitter->GetStreamInfo(reinterpret_cast<BYTE*>(&stream));
  const drivers::ParsedTransportStream tables = Tables();
  const drivers::ParsedService* first = tables.FindService(0x1001);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(stream.serviceId, 0x1001);
  EXPECT_EQ(stream.videoPid, first->videoPid);
  // A transport packet has 188 bytes, so this count takes in all the packets of the stream and not
  // just those of the chosen program.
  EXPECT_EQ(stream.packets, static_cast<int64_t>(file.size() / 188));
  EXPECT_GT(stream.bytesVideo, 0);
  splitter->NonDelegatingRelease();
}

// In the tuning graph the dump sits behind a receiver's BDA tuner; its value
// binds the playback graph's source to that receiver (SyncDeviceKind).
TEST_F(SplitterTest, DumpValueBindsTheSourceToTheTunersReceiver) {
  // Differs from receiver 0, where the source starts, so the change of receiver can be seen.
  constexpr int kBdaReceiver = 2;
  IBaseFilter *tuner = nullptr, *dump = nullptr;
  ASSERT_EQ(drivers::CreateBdaTunerFilter(kBdaReceiver, 0, IID_IBaseFilter, reinterpret_cast<void**>(&tuner)), S_OK);
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DvbTsDump, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&dump)));
  ASSERT_EQ(graph_->AddFilter(tuner, L"Tuner"), S_OK);
  ASSERT_EQ(graph_->AddFilter(dump, L"DVB TS Dump"), S_OK);
  auto* topology = Query<IBDA_Topology>(tuner, IID_IBDA_Topology);
  ULONG outId = 0;
  // The tuner's output pin is requested through its topology interface before FindPin looks for
  // it.
  ASSERT_EQ(topology->CreatePin(1, &outId), S_OK);
  topology->Release();
  IPin *out = nullptr, *in = nullptr;
  ASSERT_EQ(tuner->FindPin(drivers::kTunerOutputPin, &out), S_OK);
  ASSERT_EQ(dump->FindPin(L"Input", &in), S_OK);
  ASSERT_EQ(graph_->ConnectDirect(out, in, nullptr), S_OK);

  auto* dumpControl = Query<IDvbDumpControl>(dump, IID_IDvbDumpControl);
  LONG_PTR value = 0;
  ASSERT_EQ(dumpControl->GetValue(&value), S_OK);
  auto* data = Query<IDvbSourceCiData>(filter_, IID_IDvbSourceCiData);
  EXPECT_EQ(Source()->ReceiverIndex(), 0);
  // S_OK because a receiver's tuner sits upstream of this dump. For a dump behind another source
  // the same call gives S_FALSE.
  EXPECT_EQ(data->SetDumpValue(value), S_OK);
  EXPECT_EQ(Source()->ReceiverIndex(), kBdaReceiver);
  // The device layer then names the record's network kind, which receiver 1 offers too.
  EXPECT_EQ(data->SetNetworkKind(40), S_OK);
  // A receiver bound through the dump's value is not given up for another one that offers the same
  // network kind.
  EXPECT_EQ(Source()->ReceiverIndex(), kBdaReceiver);

  // What that receiver's tuner is tuned to is what the source collects.
  drivers::ReceiverState::Of(kBdaReceiver)->Tune(drivers::Family::Terrestrial, {474000, 8, 0, 0});
  win32::AdvanceClock(drivers::ReceiverState::kLockDelayMs);  // this fixture runs on the virtual clock
  EXPECT_EQ(control_->StartServiceCollection(), S_OK);
  data->Release();
  dumpControl->Release();
  // Both ends are disconnected before the two filters are taken out of the graph.
  graph_->Disconnect(out);
  graph_->Disconnect(in);
  out->Release();
  in->Release();
  graph_->RemoveFilter(dump);
  graph_->RemoveFilter(tuner);
  dump->Release();
  tuner->Release();
}

// The splitter and the dump can each be found by more than one name. The lower-case "dvb ts
// splitter" shows that a name need not match in case.
TEST(DvbFilterNamesTest, EveryNameTheSystemUsesFindsItsClass) {
  struct Case {
    const char* name;
    const CLSID* clsid;
  };
  const Case cases[] = {{"DVB Source", &CLSID_DvbSource},     {"DVB Splitter", &CLSID_DvbSplitter},
                        {"DVB TS Filter", &CLSID_DvbSplitter}, {"dvb ts splitter", &CLSID_DvbSplitter},
                        {"DVB TS Dump", &CLSID_DvbTsDump},     {"DVB Dump", &CLSID_DvbTsDump}};
  for (const Case& c : cases) {
    CLSID got{};
    ASSERT_TRUE(drivers::DvbFilterClassByName(c.name, &got)) << c.name;
    EXPECT_EQ(got, *c.clsid) << c.name;
  }
  // An unknown name gives false, and in that case the place for the class id may be null.
  EXPECT_FALSE(drivers::DvbFilterClassByName("DVB Time-Shift", nullptr));
}

}  // namespace

namespace {
// Atomic because the callback counts while the test thread polls. It is not a local because the
// callback is a plain function pointer with no argument to carry a context.
std::atomic<int> subtitleCalls{0};
// Counts private stream 1 packets, id 0xBD at byte 3, that are longer than the 9 bytes that open a
// PES header. A null, bare or foreign buffer leaves the counter alone.
void CountSubtitle(const BYTE* pes, int length) {
  if (pes && length > 9 && pes[3] == 0xBD) ++subtitleCalls;
}
}  // namespace

// The live service's subtitles: the table of its streams, a callback per decoded
// page, and the latest page handed out until it is given back.
TEST_F(SplitterTest, SubtitlePagesOfTheLiveServiceAreHandedOutAndGivenBack) {
  ASSERT_TRUE(Tune(522000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1101, 0, 0, 0), S_OK);
  ConnectInput();
  auto* sub = Query<ISplitterSubtitle>(splitter_, IID_ISplitterSubtitle);
  drivers::sdk::SubtitleStreamTable table{};
  // The table is there as soon as the input is connected, before the graph runs, so it does not
  // wait for a decoded page.
  ASSERT_EQ(sub->GetSubtitleInfo(reinterpret_cast<BYTE*>(&table)), S_OK);
  ASSERT_EQ(table.count, 1);
  const int pid = table.entries[0].pid;
  EXPECT_STREQ(table.entries[0].language, "eng");
  EXPECT_EQ(table.entries[0].pageId, 1);
  // A recorded file's subtitle list comes through slot 8 with the same table.
  drivers::sdk::SubtitleStreamTable listed{};
  ASSERT_EQ(sub->SelectStream(drivers::sdk::kStreamSubtitle, reinterpret_cast<BYTE*>(&listed)), S_OK);
  EXPECT_EQ(std::memcmp(&listed, &table, sizeof table), 0);
  drivers::sdk::SubtitlePage* page = nullptr;
  // With a real PID the call writes a page pointer through its first argument, hence the address
  // of page. Before the first page the pointer stays null, and a PID outside the table fails.
  EXPECT_EQ(sub->SetSubtitlePid(reinterpret_cast<BYTE*>(&page), pid), S_FALSE) << "nothing decoded yet";
  EXPECT_EQ(page, nullptr);
  EXPECT_EQ(sub->SetSubtitlePid(reinterpret_cast<BYTE*>(&page), pid + 1), E_FAIL);

  // Counter and callback are set before Run, so the first page cannot pass uncounted.
  subtitleCalls = 0;
  ASSERT_EQ(sub->SetCallback(&CountSubtitle), S_OK);
  ConnectOutput(L"Video", MEDIATYPE_Video);
  ConnectOutput(L"Audio", MEDIATYPE_Audio);
  ASSERT_EQ(media_->Run(), S_OK);
  // The first caption shows at 0.1 s of the stream and goes at 0.9 s.
  AdvanceUntil([&] { return subtitleCalls >= 1; }, 3000, 20, [] { return size_t(subtitleCalls.load()); });
  ASSERT_GE(subtitleCalls.load(), 1);
  ASSERT_EQ(sub->SetSubtitlePid(reinterpret_cast<BYTE*>(&page), pid), S_OK);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->pid, pid);
  EXPECT_EQ(page->displayWidth, 720);
  // The latest page may be the one that takes the caption away and so has no regions. The contents
  // are checked only when there are some.
  if (page->regions) {
    ASSERT_NE(page->regions->objects, nullptr);
    EXPECT_EQ(page->regions->y, 500);
    EXPECT_EQ(page->regions->objects->image[0], 'B');
  }
  // The page stays valid after later pages until it is given back, once.
  AdvanceUntil([&] { return subtitleCalls >= 3; }, 3000, 20, [] { return size_t(subtitleCalls.load()); });
  // At least two more callbacks have come since the page was fetched, and its fields still have to
  // be readable.
  EXPECT_EQ(page->displayHeight, 576);
  // With PID 0 the first argument is the page itself, not the address of the pointer as above.
  // From here on page must not be read; giving it back again is refused.
  EXPECT_EQ(sub->SetSubtitlePid(reinterpret_cast<BYTE*>(page), 0), S_OK);
  EXPECT_EQ(sub->SetSubtitlePid(reinterpret_cast<BYTE*>(page), 0), E_INVALIDARG);
  // Output off: no more callbacks.
  ASSERT_EQ(sub->EnableOutput(0), S_OK);
  // Taken after the output was switched off. The stream then runs for the full 1500 ms, as the
  // condition below never holds, and the counter must not move.
  const int calls = subtitleCalls;
  AdvanceUntil([] { return false; }, 1500, 20, [] { return size_t(subtitleCalls.load()); });
  EXPECT_EQ(subtitleCalls.load(), calls);
  // Unhooked before the interface is released, while the graph is still up.
  sub->SetCallback(nullptr);
  sub->Release();
}

// The output types carry the format blocks the decoders read: picture size and
// sequence header for video, rate, channels and bit rate for audio.
TEST_F(SplitterTest, OutputTypesCarryTheirFormatBlocks) {
  struct Case {
    int kind, frequency, rate, polarisation, port, serviceId;
    bool mpeg2, ac3;
  };
  // mpeg2 marks the case whose video type must carry a sequence header, and ac3 picks the expected
  // audio format tag.
  const Case cases[] = {{40, 474000, 8, 0, 0, 0x1001, true, false}, {31, 11494, 22000, 1, 1, 0x2001, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serviceId);
    UseKind(c.kind);
    if (c.kind == 31) {
      ASSERT_EQ(control_->SetLnb(1, 10600, 9750), S_OK);
    }
    ASSERT_TRUE(Tune(c.frequency, c.rate, c.polarisation, 0, c.port));
    ASSERT_EQ(control_->SetStream(0, 0, 0, 0, c.serviceId, 0, 0, 0), S_OK);
    ConnectInput();
    // Copies the first type a pin offers. Assigning to a CMediaType copies the format block too,
    // so mt can be freed right after. A missing pin gives an empty type, which then fails the
    // formattype check.
    auto first = [&](const wchar_t* name) {
      IPin* pin = nullptr;
      CMediaType out;
      if (splitter_->FindPin(name, &pin) != S_OK) return out;
      IEnumMediaTypes* types = nullptr;
      pin->EnumMediaTypes(&types);
      AM_MEDIA_TYPE* mt = nullptr;
      if (types->Next(1, &mt, nullptr) == S_OK) {
        out = *mt;
        DeleteMediaType(mt);
      }
      types->Release();
      pin->Release();
      return out;
    };
    const CMediaType video = first(L"Video"), audio = first(L"Audio");
    ASSERT_EQ(video.formattype, FORMAT_MPEG2Video);
    // The sequence header closes the structure and varies in length, so the block has to reach its
    // start but may be shorter than sizeof(MPEG2VIDEOINFO).
    ASSERT_GE(video.cbFormat, offsetof(MPEG2VIDEOINFO, dwSequenceHeader));
    const auto* m = reinterpret_cast<const MPEG2VIDEOINFO*>(video.pbFormat);
    EXPECT_EQ(m->hdr.bmiHeader.biWidth, 176);
    EXPECT_EQ(m->hdr.bmiHeader.biHeight, 144);
    // The unit is 100 ns: 400000 of them are 40 ms, which is 25 frames a second.
    EXPECT_EQ(m->hdr.AvgTimePerFrame, 400000);
    if (c.mpeg2) {
      // 12 bytes are a sequence header without its optional matrices, and enough for the width
      // read below.
      ASSERT_GE(m->cbSequenceHeader, 12u);
      const auto* h = reinterpret_cast<const uint8_t*>(m->dwSequenceHeader);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(h), 4), std::string("\0\0\1\xB3", 4));
      // The width is the 12 bits after the start code. 176 is 0x0B0, so h[4] holds 0x0B and the
      // upper half of h[5] is 0; 0x0B << 4 gives 176 again.
      EXPECT_EQ((h[4] << 4) | (h[5] >> 4), 176) << "the header of this stream";
    }
    ASSERT_EQ(audio.formattype, FORMAT_WaveFormatEx);
    ASSERT_GE(audio.cbFormat, sizeof(WAVEFORMATEX));
    const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(audio.pbFormat);
    // 0x2000 is the wave format tag for AC-3.
    EXPECT_EQ(wf->wFormatTag, c.ac3 ? 0x2000 : WAVE_FORMAT_MPEG);
    EXPECT_EQ(wf->nSamplesPerSec, 48000u);
    EXPECT_GT(wf->nAvgBytesPerSec, 0u);
    EXPECT_GE(wf->nChannels, 1);
    // Both ends are disconnected before the next case changes the receiver, so ConnectInput can
    // join them again and the splitter takes up the new service.
    IPin* in = nullptr;
    splitter_->FindPin(L"Input", &in);
    graph_->Disconnect(in);
    in->Release();
    IPin* out = nullptr;
    filter_->FindPin(L"Stream 1", &out);
    graph_->Disconnect(out);
    out->Release();
  }
}
