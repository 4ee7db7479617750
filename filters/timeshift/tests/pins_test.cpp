// "Stream In" and "Stream Out" on their own: what they connect to, the types
// they take, and what connecting and disconnecting does to the stream.
#include <gtest/gtest.h>

#include <vector>

#include "drivers/dvb_splitter.h"
#include "dshow/uuids.h"
#include "filtertest/graph_test.h"
#include "live_filters.h"
#include "timeshift/TimeShiftFilter.h"

namespace {

DEFINE_GUID(CLSID_FileLikeSource, 0x7A3C0003, 0x2222, 0x4B4B, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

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
    STDMETHODIMP Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
    STDMETHODIMP WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
    STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override {
      for (LONG i = 0; i < length; ++i) buffer[i] = tstest::LiveByte(f_->seed_ + position + i);
      return S_OK;
    }
    STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override {
      *total = *available = 1LL << 30;
      return S_OK;
    }
    STDMETHODIMP BeginFlush() override { return S_OK; }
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

TEST_F(PinsTest, StreamInTakesOnlyReaderPins) {
  CFileLikeSource* pushOnly = NewSource(false, 0, L"Push only");
  EXPECT_TRUE(FAILED(graph_->ConnectDirect(pushOnly->OutPin(), ts_->GetPin(0), nullptr)));
  EXPECT_FALSE(ts_->GetPin(0)->IsConnected());
  CFileLikeSource* reader = NewSource(true, 0, L"Reader");
  EXPECT_EQ(graph_->ConnectDirect(reader->OutPin(), ts_->GetPin(0), nullptr), S_OK);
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
