// "Stream In" and "Stream Out" on their own: what they connect to, the types
// they take, and what connecting and disconnecting does to the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "drivers/dvb_splitter.h"
#include "dshow/uuids.h"
#include "filtertest/graph_test.h"
#include "live_filters.h"
#include "timeshift/TimeShiftFilter.h"
#include "win32/clock.h"

namespace {

DEFINE_GUID(CLSID_FileLikeSource, 0x7A3C0003, 0x2222, 0x4B4B, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);
DEFINE_GUID(CLSID_EndSink, 0x7A3C0004, 0x2222, 0x4B4B, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

// A source whose pin "Stream 1" serves tstest::LiveByte at the positions asked
// for, or, without a reader, only pushes (no IAsyncReader).
class CFileLikeSource final : public CBaseFilter {
 public:
  class Pin final : public CBasePin, public IAsyncReader {
   public:
    explicit Pin(CFileLikeSource* f) : CBasePin("Stream 1", f, &f->lock_, nullptr, L"Stream 1", PINDIR_OUTPUT), f_(f) {}
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
      if (riid == IID_IAsyncReader && f_->reader_) return GetInterface(static_cast<IAsyncReader*>(this), ppv);
      return CBasePin::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT CheckMediaType(const CMediaType* mt) override { return *mt == f_->type ? S_OK : S_FALSE; }
    HRESULT GetMediaType(int pos, CMediaType* mt) override {
      if (pos < 0) return E_INVALIDARG;
      if (pos > 0) return VFW_S_NO_MORE_ITEMS;
      *mt = f_->type;
      return S_OK;
    }
    STDMETHODIMP RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                  IMemAllocator** actual) override {
      if (!preferred) return E_FAIL;
      ALLOCATOR_PROPERTIES got{};
      HRESULT hr = preferred->SetProperties(props, &got);
      if (FAILED(hr)) return hr;
      preferred->AddRef();
      *actual = preferred;
      return S_OK;
    }
    STDMETHODIMP Request(IMediaSample*, DWORD_PTR) override {
      ++f_->reads;
      return E_NOTIMPL;
    }
    STDMETHODIMP WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SyncReadAligned(IMediaSample*) override {
      ++f_->reads;
      return E_NOTIMPL;
    }
    STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override {
      ++f_->reads;
      for (LONG i = 0; i < length; ++i) buffer[i] = tstest::LiveByte(f_->seed_ + position + i);
      return S_OK;
    }
    STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override {
      *total = *available = f_->length;
      return S_OK;
    }
    STDMETHODIMP BeginFlush() override {
      ++f_->flushes;
      return S_OK;
    }
    STDMETHODIMP EndFlush() override { return S_OK; }

   private:
    CFileLikeSource* f_;
  };

  // seed shifts the byte sequence so two sources serve different bytes.
  CFileLikeSource(bool reader, uint64_t seed)
      : CBaseFilter("File-like source", nullptr, &lock_, CLSID_FileLikeSource),
        reader_(reader),
        seed_(seed),
        pin_(this) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &pin_ : nullptr; }
  IPin* OutPin() { return &pin_; }

  CMediaType type = tstest::ProgramType();
  LONGLONG length = 1LL << 30;
  std::atomic<int> reads{0};    // reads of any kind asked for
  std::atomic<int> flushes{0};  // BeginFlush calls

 private:
  CCritSec lock_;
  bool reader_;
  uint64_t seed_;
  Pin pin_;
};

// The types a pin lists, in order.
std::vector<CMediaType> Listed(IPin* pin) {
  std::vector<CMediaType> out;
  IEnumMediaTypes* e = nullptr;
  if (FAILED(pin->EnumMediaTypes(&e)) || !e) return out;
  AM_MEDIA_TYPE* mt = nullptr;
  while (e->Next(1, &mt, nullptr) == S_OK) {
    out.emplace_back(*mt);
    DeleteMediaType(mt);
  }
  e->Release();
  return out;
}

// A sink whose "Input" takes the one major type it is given and counts the
// ends of stream that reach it.
class CEndSink final : public CBaseFilter {
 public:
  class Pin final : public CBasePin {
   public:
    explicit Pin(CEndSink* f) : CBasePin("Input", f, &f->lock_, nullptr, L"Input", PINDIR_INPUT), f_(f) {}
    HRESULT CheckMediaType(const CMediaType* mt) override { return *mt->Type() == f_->major_ ? S_OK : S_FALSE; }
    STDMETHODIMP EndOfStream() override {
      ++f_->ends;
      return S_OK;
    }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }

   private:
    CEndSink* f_;
  };

  explicit CEndSink(const GUID& major = MEDIATYPE_Stream)
      : CBaseFilter("End sink", nullptr, &lock_, CLSID_EndSink), major_(major), pin_(this) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &pin_ : nullptr; }
  IPin* InPin() { return &pin_; }

  std::atomic<int> ends{0};

 private:
  CCritSec lock_;
  GUID major_;
  Pin pin_;
};

CMediaType StreamType(const GUID& subtype) {
  CMediaType mt(&MEDIATYPE_Stream);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_None);
  return mt;
}

class PinsTest : public filtertest::GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    if (HasFatalFailure()) return;
    ts_ = new CTimeShiftFilter(nullptr, 1 << 20);
    sink_ = new tstest::CPullSink(0x1000);
    ASSERT_EQ(Add(ts_, L"DVB Time-Shift"), S_OK);
    ASSERT_EQ(Add(sink_, L"Sink"), S_OK);
  }
  CFileLikeSource* NewSource(bool reader, uint64_t seed, LPCWSTR name) {
    auto* s = new CFileLikeSource(reader, seed);
    EXPECT_EQ(Add(s, name), S_OK);
    return s;
  }
  CEndSink* NewEnd(LPCWSTR name, const GUID& major = MEDIATYPE_Stream) {
    auto* e = new CEndSink(major);
    EXPECT_EQ(Add(e, name), S_OK);
    return e;
  }
  CTimeShiftInputPin* In() { return static_cast<CTimeShiftInputPin*>(ts_->GetPin(0)); }
  bool OutConnectedTo(IPin* pin) {
    IPin* peer = nullptr;
    ts_->GetPin(1)->ConnectedTo(&peer);
    if (peer) peer->Release();
    return peer == pin;
  }
  // The codes and first parameters of the events the graph holds, taken off it.
  std::vector<std::pair<LONG, LONG_PTR>> TakeEvents() {
    std::vector<std::pair<LONG, LONG_PTR>> events;
    IMediaEvent* ev = nullptr;
    if (FAILED(graph_->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&ev)))) return events;
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    while (ev->GetEvent(&code, &p1, &p2, 0) == S_OK) events.emplace_back(code, p1);
    ev->Release();
    return events;
  }
  // The next bytes "Stream Out" serves, whatever position is asked for.
  std::vector<uint8_t> ReadOut(LONG n) {
    IAsyncReader* reader = nullptr;
    EXPECT_EQ(ts_->GetPin(1)->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader)), S_OK);
    std::vector<uint8_t> out(n);
    EXPECT_EQ(reader->SyncRead(0, n, out.data()), S_OK);
    reader->Release();
    return out;
  }
  static std::vector<uint8_t> Aired(uint64_t from, size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = tstest::LiveByte(from + i);
    return v;
  }

  CTimeShiftFilter* ts_ = nullptr;
  tstest::CPullSink* sink_ = nullptr;
};

// A refused attempt leaves "Stream Out" as it was: only a connection that
// ends takes it down.
TEST_F(PinsTest, StreamInTakesOnlyReaderPins) {
  CEndSink* end = NewEnd(L"End");
  ASSERT_EQ(ts_->Connect(end->InPin()), S_OK);
  CFileLikeSource* pushOnly = NewSource(false, 0, L"Push only");
  EXPECT_TRUE(FAILED(graph_->ConnectDirect(pushOnly->OutPin(), ts_->GetPin(0), nullptr)));
  EXPECT_FALSE(ts_->GetPin(0)->IsConnected());
  EXPECT_TRUE(OutConnectedTo(end->InPin()));
  CFileLikeSource* reader = NewSource(true, 0, L"Reader");
  EXPECT_EQ(graph_->ConnectDirect(reader->OutPin(), ts_->GetPin(0), nullptr), S_OK);
  EXPECT_TRUE(OutConnectedTo(end->InPin()));
}

// The pull member takes the upstream with our sequential allocator (3 x 64 KiB)
// and a range over its whole length, held at the limit of sample times.
TEST_F(PinsTest, StreamInPullsOverTheUpstreamLengthWithItsOwnAllocator) {
  struct Case {
    LONGLONG length;
    REFERENCE_TIME stop;
  } cases[] = {
      {1LL << 30, (1LL << 30) * 10000000},
      {CTimeShiftStream::kLength, CTimeShiftStream::kLength * 10000000},
      {LLONG_MAX, LLONG_MAX},
  };
  CFileLikeSource* source = NewSource(true, 0, L"Source");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    source->length = c.length;
    ASSERT_EQ(graph_->ConnectDirect(source->OutPin(), ts_->GetPin(0), nullptr), S_OK);
    EXPECT_EQ(In()->Pull().RangeStart(), 0);
    EXPECT_EQ(In()->Pull().RangeStop(), c.stop);
    IMemAllocator* own = In()->OwnAllocator();
    IMemAllocator* agreed = In()->Pull().GetAllocator();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(agreed, own) << "the upstream took the pin's allocator";
    ALLOCATOR_PROPERTIES props{};
    agreed->GetProperties(&props);
    EXPECT_EQ(props.cBuffers, 3);
    EXPECT_EQ(props.cbBuffer, 0x10000);
    agreed->Release();
    own->Release();
    graph_->Disconnect(ts_->GetPin(0));
    graph_->Disconnect(source->OutPin());
    EXPECT_EQ(In()->OwnAllocator(), nullptr);
    EXPECT_EQ(In()->Reader(), nullptr);
  }
}

// While the graph is active the pull member keeps a worker that never reads
// and the allocator committed; stopping ends the worker around a flush of the
// upstream and decommits it.
TEST_F(PinsTest, StreamInKeepsAnIdleWorkerWhileActive) {
  CFileLikeSource* source = NewSource(true, 0, L"Source");
  ASSERT_EQ(graph_->ConnectDirect(source->OutPin(), ts_->GetPin(0), nullptr), S_OK);
  IMemAllocator* agreed = In()->Pull().GetAllocator();
  ASSERT_NE(agreed, nullptr);
  IMediaSample* sample = nullptr;
  EXPECT_EQ(agreed->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_NOT_COMMITTED);
  const int flushes = source->flushes;

  ASSERT_EQ(control_->Pause(), S_OK);
  EXPECT_TRUE(In()->Pull().ThreadExists());
  ASSERT_EQ(agreed->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
  sample->Release();
  ASSERT_EQ(control_->Stop(), S_OK);

  EXPECT_FALSE(In()->Pull().ThreadExists());
  EXPECT_EQ(source->flushes, flushes + 1);
  EXPECT_EQ(source->reads, 0) << "the worker asked the upstream for data";
  EXPECT_EQ(agreed->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_NOT_COMMITTED);
  for (const auto& [code, p1] : TakeEvents()) EXPECT_NE(code, EC_ERRORABORT) << std::hex << p1;
  agreed->Release();
}

// An error reported to the pull member aborts the graph with its code and ends
// the stream downstream while streaming; a flush or stop (VFW_E_WRONG_STATE)
// is no error.
TEST_F(PinsTest, PullErrorsAbortTheGraphAndEndTheStream) {
  CFileLikeSource* source = NewSource(true, 0, L"Source");
  CEndSink* end = NewEnd(L"End");
  ASSERT_EQ(graph_->ConnectDirect(source->OutPin(), ts_->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(ts_->Connect(end->InPin()), S_OK);
  struct Case {
    HRESULT hr;
    bool streaming;
    bool aborts;
    bool ends;
  } cases[] = {
      {E_FAIL, true, true, true},
      {VFW_E_TIMEOUT, true, true, true},
      {VFW_E_WRONG_STATE, true, false, false},
      {E_FAIL, false, true, false},  // stopped: nothing to end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.hr << " streaming " << c.streaming);
    ASSERT_EQ(c.streaming ? control_->Pause() : control_->Stop(), S_OK);
    TakeEvents();
    const int ends = end->ends;
    In()->Pull().OnError(c.hr);
    EXPECT_EQ(end->ends - ends, c.ends ? 1 : 0);
    std::vector<std::pair<LONG, LONG_PTR>> events = TakeEvents();
    const bool aborted = std::count(events.begin(), events.end(), std::make_pair(LONG{EC_ERRORABORT}, LONG_PTR{c.hr}));
    EXPECT_EQ(aborted, c.aborts);
  }
}

// The filter's Connect joins "Stream Out" to a pin by the base pin's rules.
TEST_F(PinsTest, ConnectJoinsStreamOutByTheBasePinRules) {
  CFileLikeSource* source = NewSource(true, 0, L"Source");
  ASSERT_EQ(graph_->ConnectDirect(source->OutPin(), ts_->GetPin(0), nullptr), S_OK);
  CEndSink* end = NewEnd(L"End");
  CEndSink* videoOnly = NewEnd(L"Video only", MEDIATYPE_Video);
  const CMediaType audio = StreamType(MEDIASUBTYPE_MPEG2_AUDIO);
  struct Case {
    const char* what;
    IPin* pin;
    const CMediaType* mt;
    HRESULT hr;
  } refused[] = {
      {"no pin", nullptr, nullptr, E_POINTER},
      {"an output", source->OutPin(), nullptr, VFW_E_INVALID_DIRECTION},
      {"no type in common", videoOnly->InPin(), nullptr, VFW_E_NO_ACCEPTABLE_TYPES},
      {"not the input's subtype", end->InPin(), &audio, VFW_E_TYPE_NOT_ACCEPTED},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ts_->Connect(c.pin, c.mt), c.hr);
    EXPECT_FALSE(ts_->GetPin(1)->IsConnected());
  }
  ASSERT_EQ(control_->Pause(), S_OK);
  EXPECT_EQ(ts_->Connect(end->InPin()), VFW_E_NOT_STOPPED);
  ASSERT_EQ(control_->Stop(), S_OK);

  ASSERT_EQ(ts_->Connect(end->InPin()), S_OK);
  EXPECT_TRUE(OutConnectedTo(end->InPin()));
  EXPECT_EQ(ts_->Connect(sink_->InPin()), VFW_E_ALREADY_CONNECTED);
  EXPECT_TRUE(OutConnectedTo(end->InPin()));
}

// A connection announces the length: positions within it are taken (and not
// used by reads), and the bytes become available at the announced rate.
TEST_F(PinsTest, TheConnectionAnnouncesTheStreamLength) {
  struct VirtualClock {
    VirtualClock() { win32::UseVirtualClock(true); }
    ~VirtualClock() { win32::UseVirtualClock(false); }
  } clock;
  CTimeShiftStream& stream = ts_->Stream();
  LONGLONG available = -1;
  EXPECT_EQ(stream.Size(&available), 0);
  EXPECT_EQ(available, 0);
  EXPECT_EQ(stream.SetPointer(1), S_FALSE) << "beyond a length of 0";
  EXPECT_EQ(stream.Alignment(), 1u);

  CFileLikeSource* source = NewSource(true, 0, L"Source");
  ASSERT_EQ(graph_->ConnectDirect(source->OutPin(), ts_->GetPin(0), nullptr), S_OK);
  constexpr LONGLONG kLength = CTimeShiftStream::kLength;
  struct Step {
    uint64_t advanceMs;
    LONGLONG available;
  } steps[] = {
      {0, 0},
      {1, 0xFFFFFFFFLL},
      {213, 214 * 0xFFFFFFFFLL},
      {1, kLength},
      {1ULL << 40, kLength},  // no overflow however long it runs
  };
  for (const Step& s : steps) {
    win32::AdvanceClock(s.advanceMs);
    EXPECT_EQ(stream.Size(&available), kLength);
    EXPECT_EQ(available, s.available);
  }

  struct Pointer {
    LONGLONG position;
    HRESULT hr;
  } pointers[] = {{-1, S_FALSE}, {0, S_OK}, {kLength, S_OK}, {kLength + 1, S_FALSE}, {1000, S_OK}};
  for (const Pointer& p : pointers) EXPECT_EQ(stream.SetPointer(p.position), p.hr) << p.position;
  ASSERT_EQ(graph_->ConnectDirect(ts_->GetPin(1), sink_->InPin(), nullptr), S_OK);
  EXPECT_EQ(ReadOut(100), Aired(0, 100)) << "reads start where the source is, not at the pointer";
}

// Every type connects; MPEG-2 audio streams make the filter audio-only, and
// "Stream Out" then takes exactly the input's major type and subtype.
TEST_F(PinsTest, InputTypeSetsAudioOnlyAndTheTypeStreamOutTakes) {
  struct Case {
    GUID major, subtype;
    bool audioOnly;
  } cases[] = {
      {MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_AUDIO, true},
      {MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_PROGRAM, false},
      {MEDIATYPE_Stream, MEDIASUBTYPE_NULL, false},
      {MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO, false},
  };
  CFileLikeSource* source = NewSource(true, 0, L"Source");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audioOnly);
    source->type.InitMediaType();
    source->type.SetType(&c.major);
    source->type.SetSubtype(&c.subtype);
    ts_->SetAudioOnly(!c.audioOnly);
    ASSERT_EQ(graph_->ConnectDirect(source->OutPin(), ts_->GetPin(0), nullptr), S_OK);
    EXPECT_EQ(ts_->AudioOnly(), c.audioOnly);

    CMediaType other = StreamType(c.subtype == MEDIASUBTYPE_MPEG2_PROGRAM ? MEDIASUBTYPE_MPEG2_AUDIO
                                                                          : MEDIASUBTYPE_MPEG2_PROGRAM);
    other.SetType(&c.major);
    EXPECT_TRUE(FAILED(graph_->ConnectDirect(ts_->GetPin(1), sink_->InPin(), &other))) << "subtype differs";
    CMediaType same = StreamType(c.subtype);
    same.SetType(&c.major);
    if (c.major == MEDIATYPE_Stream) {
      EXPECT_EQ(graph_->ConnectDirect(ts_->GetPin(1), sink_->InPin(), &same), S_OK);
    }

    graph_->Disconnect(ts_->GetPin(0));
    graph_->Disconnect(source->OutPin());
  }
}

// Breaking "Stream In" takes "Stream Out" and its peer down with it; a new
// connection reads its own upstream from position 0, and pass-through ignores
// the positions requests name.
TEST_F(PinsTest, ReconnectingStartsAnewAndDisconnectingTakesTheOutputDown) {
  CFileLikeSource* first = NewSource(true, 0, L"First");
  CFileLikeSource* second = NewSource(true, 1 << 20, L"Second");
  ASSERT_EQ(graph_->ConnectDirect(first->OutPin(), ts_->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph_->ConnectDirect(ts_->GetPin(1), sink_->InPin(), nullptr), S_OK);
  EXPECT_EQ(ReadOut(300), Aired(0, 300));
  EXPECT_EQ(ReadOut(300), Aired(300, 300)) << "the same position asked twice gives the next bytes";

  ASSERT_EQ(graph_->Disconnect(ts_->GetPin(0)), S_OK);
  graph_->Disconnect(first->OutPin());
  EXPECT_FALSE(ts_->GetPin(1)->IsConnected());
  IPin* peer = nullptr;
  EXPECT_EQ(sink_->InPin()->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
  if (peer) peer->Release();

  ASSERT_EQ(graph_->ConnectDirect(second->OutPin(), ts_->GetPin(0), nullptr), S_OK);
  EXPECT_EQ(ReadOut(200), Aired(1 << 20, 200));
}

// "Stream Out" lists the input's type, because the demultiplexer's "Input"
// lists none: two pins that list nothing find no type to connect with. Its
// reader answers the fixed total for both lengths, so a puller that reads the
// available count gets a defined one.
TEST_F(PinsTest, TheSplitterConnectsWithTheTypeStreamOutLists) {
  CFileLikeSource* source = NewSource(true, 0, L"Source");
  ASSERT_EQ(graph_->ConnectDirect(source->OutPin(), ts_->GetPin(0), nullptr), S_OK);
  std::vector<CMediaType> listed = Listed(ts_->GetPin(1));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(*listed[0].Type(), MEDIATYPE_Stream);
  EXPECT_EQ(*listed[0].Subtype(), MEDIASUBTYPE_MPEG2_PROGRAM);

  IBaseFilter* splitter = nullptr;
  ASSERT_EQ(drivers::CreateDvbSplitter(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&splitter)), S_OK);
  ASSERT_EQ(Add(splitter, L"DVB TS Splitter"), S_OK);
  splitter->Release();
  IPin* input = nullptr;
  ASSERT_EQ(splitter->FindPin(L"Input", &input), S_OK);
  EXPECT_TRUE(Listed(input).empty());
  EXPECT_EQ(graph_->ConnectDirect(ts_->GetPin(1), input, nullptr), S_OK);
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(input->ConnectionMediaType(&mt), S_OK);
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_MPEG2_PROGRAM);
  FreeMediaType(mt);
  input->Release();

  IAsyncReader* reader = nullptr;
  ASSERT_EQ(ts_->GetPin(1)->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader)), S_OK);
  LONGLONG total = -1, available = -1;
  EXPECT_EQ(reader->Length(&total, &available), S_OK);
  EXPECT_EQ(total, 0xD600000000LL);
  EXPECT_EQ(available, total);
  reader->Release();
}

}  // namespace
