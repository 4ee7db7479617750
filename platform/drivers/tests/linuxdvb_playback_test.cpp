// A Path=linuxdvb receiver's filters over the fake adapter, its dvr fed with
// the generator's stream: the tuning graph's "MPEG2" pin carries the card's
// packets through the receiver filter unchanged, "DVB Source" reads the
// multiplex's tables from them (its service collection waits for them) and
// its "Stream 1" airs the service the generator put in, which "DVB Splitter"
// takes apart into the service's video and audio, and the graphs stop while
// the card is silent.
#include <gtest/gtest.h>

#include "bda_fixture.h"
#include "drivers/linuxdvb_stream.h"
#include "drivers/ts_generator.h"
#include "dshow/control.h"
#include "dvb_fixture.h"
#include "fake_dvb_adapter.h"
#include "stream/ts_packet.h"

namespace {

const char* const kCard = R"(
[Receiver 1]
Name=Card Terrestrial
Row=14
Path=linuxdvb
Adapter=0
)";

const char* const kMultiplex = R"(
[Multiplex Card]
TransportStreamId=0x0301
Seed=7
Duration=1s
Size=176x144
Service=0x301 "Card One" Provider="Card Co"
Service=0x302 "Card Radio" Provider="Card Co" Radio
)";

using dvbtest::Eventually;

// The elementary stream of a PID: its PES packets' payloads in order.
std::string ElementaryStream(const std::string& ts, uint16_t pid) {
  std::string out;
  for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
    const auto* p = reinterpret_cast<const uint8_t*>(ts.data() + at);
    stream::TsPacket t;
    if (!stream::ReadTsPacket(p, &t) || t.pid != pid || !t.payload) continue;
    const uint8_t* data = t.payload;
    if (t.payloadStart) data += 9 + data[8];  // the PES header
    if (data < p + 188) out.append(reinterpret_cast<const char*>(data), static_cast<size_t>(p + 188 - data));
  }
  return out;
}

IPin* PinOf(IBaseFilter* f, const wchar_t* name) {
  IPin* p = nullptr;
  f->FindPin(name, &p);
  return p;
}

class CardPlaybackTest : public bdatest::BdaTest {
 protected:
  void SetUp() override {
    bdatest::BdaTest::SetUp();
    win32::UseVirtualClock(false);  // the card paces the stream, read in poll on the real clock
    home_.Write("hardware.ini", kCard);
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    drivers::HardwareConfig hw;
    ASSERT_TRUE(drivers::ParseHardwareConfig(kMultiplex, "m.ini", &hw, &err)) << err.Text();
    std::string error;
    ASSERT_TRUE(drivers::GenerateTransportStream(hw.multiplexes.begin()->second, &ts_, &error)) << error;
    fake_ = std::make_shared<dvbtest::FakeDvbAdapter>();
    fake_->carriers = {{474000000, true, 0xC000, 20000}};
    fake_->loop = false;
    fake_->readLimit = 188 * 50 + 17;  // reads that end inside a packet
    drivers::SetDvbDeviceFiles(fake_);
  }
  void TearDown() override {
    for (IUnknown* u : std::initializer_list<IUnknown*>{tuning_, playback_, receiver_, source_})
      if (u) u->Release();
    for (auto* s : {tunerSink_, streamSink_})
      if (s) s->Release();
    drivers::SetDvbDeviceFiles(nullptr);
    bdatest::BdaTest::TearDown();
  }

  static IGraphBuilder* NewGraph() {
    IGraphBuilder* g = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&g)),
              S_OK);
    return g;
  }
  static HRESULT Connect(IGraphBuilder* g, IBaseFilter* from, const wchar_t* out, IBaseFilter* to, const wchar_t* in) {
    IPin* a = PinOf(from, out);
    IPin* b = PinOf(to, in);
    const HRESULT hr = a && b ? g->ConnectDirect(a, b, nullptr) : E_FAIL;
    if (a) a->Release();
    if (b) b->Release();
    return hr;
  }
  static HRESULT Control(IGraphBuilder* g, bool run) {
    IMediaControl* c = nullptr;
    g->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&c));
    const HRESULT hr = run ? c->Run() : c->Stop();
    c->Release();
    return hr;
  }

  // The tuning graph: tuner "MPEG2" -> receiver filter -> a sink, tuned to the card's carrier.
  void BuildTuning() {
    OpenReceiver(0, &tuner_);
    ASSERT_EQ(Submit(tuner_, 474000, 8, 0, BDA_MOD_NOT_SET), S_OK);
    ASSERT_TRUE(PollLock(tuner_));
    tuning_ = NewGraph();
    ASSERT_EQ(drivers::CreateBdaReceiverFilter(0, IID_IBaseFilter, reinterpret_cast<void**>(&receiver_)), S_OK);
    tunerSink_ = new dvbtest::CaptureSink();
    tunerSink_->AddRef();
    ASSERT_EQ(tuning_->AddFilter(tuner_.filter, L"tuner"), S_OK);
    ASSERT_EQ(tuning_->AddFilter(receiver_, L"receiver"), S_OK);
    ASSERT_EQ(tuning_->AddFilter(tunerSink_, L"sink"), S_OK);
    ASSERT_EQ(Connect(tuning_, tuner_.filter, drivers::kTunerOutputPin, receiver_, drivers::kReceiverInputPin), S_OK);
    ASSERT_EQ(Connect(tuning_, receiver_, drivers::kReceiverOutputPin, tunerSink_, L"In"), S_OK);
  }

  // The playback side: "DVB Source" bound to the card's receiver, "Stream 1" -> a sink.
  void BuildPlayback() {
    playback_ = NewGraph();
    ASSERT_EQ(CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&source_)),
              S_OK);
    auto* data = dvbtest::Query<IDvbSourceCiData>(source_, IID_IDvbSourceCiData);
    ASSERT_EQ(data->SetNetworkKind(30), S_OK);
    data->Release();
    streamSink_ = new dvbtest::CaptureSink();
    streamSink_->AddRef();
    ASSERT_EQ(playback_->AddFilter(source_, L"DVB Source"), S_OK);
    ASSERT_EQ(playback_->AddFilter(streamSink_, L"sink"), S_OK);
  }
  // The card's first pass, read whole: the source knows the multiplex's tables
  // and has been handed every packet of it, so none of them waits for a service
  // set up next. Null on failure.
  const drivers::ParsedService* FirstPass() {
    fake_->Feed(ts_);
    EXPECT_TRUE(Eventually([&] { return (tables_ = Source()->LockedStream()) != nullptr; })) << Source()->LastError();
    EXPECT_TRUE(fake_->WaitDrained()) << "the reader hands the whole first pass on";
    EXPECT_TRUE(Eventually([&] { return tunerSink_->Size() == ts_.size(); })) << "the whole first pass is read";
    return tables_ ? tables_->tables.FindService(0x301) : nullptr;
  }
  // Sets up the service on the source, as the channel change does.
  void SetUpService(const drivers::ParsedService& s) {
    auto* control = dvbtest::Query<IDvbSourceControl>(source_, IID_IDvbSourceControl);
    EXPECT_EQ(control->SetStream(0, s.videoPid, s.audioPids.at(0), 0, s.serviceId, s.pmtPid, 0, 0), S_OK);
    control->Release();
  }
  drivers::DvbSource* Source() {
    auto* c = dvbtest::Query<IDvbSourceControl>(source_, IID_DvbSourceSelf);
    c->Release();
    return static_cast<drivers::DvbSource*>(c);
  }

  std::string ts_;
  std::shared_ptr<const drivers::TunedStream> tables_;
  std::shared_ptr<dvbtest::FakeDvbAdapter> fake_;
  bdatest::Tuner tuner_;
  IGraphBuilder* tuning_ = nullptr;
  IGraphBuilder* playback_ = nullptr;
  IBaseFilter* receiver_ = nullptr;
  IBaseFilter* source_ = nullptr;
  dvbtest::CaptureSink* tunerSink_ = nullptr;
  dvbtest::CaptureSink* streamSink_ = nullptr;
};

TEST_F(CardPlaybackTest, TheCardsStreamReachesBothGraphsUnchanged) {
  BuildTuning();
  BuildPlayback();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Control(tuning_, true), S_OK);
  EXPECT_FALSE(Source()->LockedStream()) << "no tables before the card delivers";
  auto* control = dvbtest::Query<IDvbSourceControl>(source_, IID_IDvbSourceControl);
  ASSERT_EQ(control->StartServiceCollection(), S_OK);
  int status = -1, count = -1;
  ASSERT_EQ(control->GetServiceCollection(&status, &count), S_OK);
  EXPECT_EQ(status, drivers::sdk::kCollecting) << "the collection waits for the card's tables";

  // The first pass gives the tables.
  const drivers::ParsedService* one = FirstPass();
  ASSERT_TRUE(one);
  EXPECT_EQ(one->name, "Card One");
  ASSERT_TRUE(tables_->tables.FindService(0x302));
  ASSERT_EQ(control->GetServiceCollection(&status, &count), S_OK);
  EXPECT_EQ(status, drivers::sdk::kCollected);
  EXPECT_EQ(count, 2);
  control->Release();

  // The service is set up, "Stream 1" runs, and the second pass plays.
  SetUpService(*one);
  ASSERT_EQ(Connect(playback_, source_, L"Stream 1", streamSink_, L"In"), S_OK);
  ASSERT_EQ(Control(playback_, true), S_OK);
  fake_->Feed(ts_);
  std::string expected;
  drivers::ProgramStreamMux mux(drivers::ServiceTracks(*one, true, one->audioPids.at(0)));
  mux.Push(reinterpret_cast<const uint8_t*>(ts_.data()), ts_.size(), &expected);
  ASSERT_GT(expected.size(), 1000u);
  EXPECT_TRUE(Eventually([&] { return tunerSink_->Size() >= 2 * ts_.size() && streamSink_->Size() >= expected.size(); }))
      << tunerSink_->Size() << " and " << streamSink_->Size();
  EXPECT_TRUE(tunerSink_->Data() == ts_ + ts_) << "the receiver filter passes the card's packets on unchanged";
  EXPECT_TRUE(streamSink_->Data() == expected) << "Stream 1 airs the service of the card's second pass: "
                                               << streamSink_->Size() << " bytes of " << expected.size();

  // The card's buffer runs over: the receiver counts it, the playback graph
  // hears of it as stream trouble that goes on playing, and the stream goes on.
  fake_->Overflow();
  fake_->Feed(ts_);
  EXPECT_TRUE(Eventually([&] { return tunerSink_->Size() >= 3 * ts_.size() && streamSink_->Size() > expected.size(); }));
  EXPECT_EQ(drivers::ReceiverState::Of(0)->StreamOverflows(), 1u);
  IMediaEventEx* events = nullptr;
  ASSERT_EQ(playback_->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)), S_OK);
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  bool told = false;
  while (!told && events->GetEvent(&code, &p1, &p2, 0) == S_OK) told = code == EC_STREAM_ERROR_STILLPLAYING && p2 == 1;
  events->Release();
  EXPECT_TRUE(told) << "the overflow is on the graph's event path with its count";

  // The card falls silent: both graphs still stop, and the devices close.
  EXPECT_EQ(Control(playback_, false), S_OK);
  EXPECT_EQ(Control(tuning_, false), S_OK);
  source_->Release();
  source_ = nullptr;
  playback_->Release();
  playback_ = nullptr;
  EXPECT_EQ(fake_->OpenCount(), 1u) << "the front end alone stays open with its tuner";
}

TEST_F(CardPlaybackTest, TheSplitterGivesTheServicesVideoAndAudioOfTheCard) {
  BuildTuning();
  BuildPlayback();
  if (HasFatalFailure()) return;
  IBaseFilter* splitter = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DvbSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&splitter)),
            S_OK);
  ASSERT_EQ(playback_->AddFilter(splitter, L"DVB Splitter"), S_OK);
  splitter->Release();  // the graph holds it
  ASSERT_EQ(Control(tuning_, true), S_OK);
  const drivers::ParsedService* one = FirstPass();
  ASSERT_TRUE(one);
  SetUpService(*one);
  ASSERT_EQ(Connect(playback_, source_, L"Stream 1", splitter, L"Input"), S_OK);
  auto* video = new dvbtest::CaptureSink(MEDIATYPE_Video);
  auto* audio = new dvbtest::CaptureSink(MEDIATYPE_Audio);
  for (auto* sink : {video, audio}) {
    sink->AddRef();
    ASSERT_EQ(playback_->AddFilter(sink, sink == video ? L"video" : L"audio"), S_OK);
  }
  ASSERT_EQ(Connect(playback_, splitter, L"Video", video, L"In"), S_OK);
  ASSERT_EQ(Connect(playback_, splitter, L"Audio", audio, L"In"), S_OK);
  ASSERT_EQ(Control(playback_, true), S_OK);
  // Two passes: the splitter holds a frame back until the next one begins.
  fake_->Feed(ts_);
  fake_->Feed(ts_);
  const std::string videoIn = ElementaryStream(ts_, one->videoPid), audioIn = ElementaryStream(ts_, one->audioPids[0]);
  ASSERT_GT(videoIn.size(), 1000u);
  ASSERT_GT(audioIn.size(), 100u);
  EXPECT_TRUE(Eventually([&] { return video->Size() >= videoIn.size() && audio->Size() >= audioIn.size(); }))
      << video->Size() << " of " << videoIn.size() << ", " << audio->Size() << " of " << audioIn.size();
  const std::string v = video->Data(), a = audio->Data();
  EXPECT_TRUE(v.substr(0, videoIn.size()) == videoIn) << "the first pass's pictures come out as they went in";
  EXPECT_TRUE(a.substr(0, audioIn.size()) == audioIn) << "and its sound";

  EXPECT_EQ(Control(playback_, false), S_OK);
  EXPECT_EQ(Control(tuning_, false), S_OK);
  for (auto* sink : {video, audio}) {
    playback_->RemoveFilter(sink);
    sink->Release();
  }
}

}  // namespace
