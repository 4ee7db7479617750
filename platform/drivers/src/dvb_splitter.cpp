// "DVB Splitter": pins, the service choice, the transport-stream PES
// demultiplexer and the stream facts its information interface reports.
#include "drivers/dvb_splitter.h"

#include "splitter_formats.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "drivers/dvb_filters.h"
#include "drivers/dvb_source.h"
#include "stream/pes_time.h"
#include "stream/ts_packet.h"

namespace drivers {
namespace {

constexpr size_t kPacket = 188;
constexpr size_t kVideoBuffer = 1 << 19;
constexpr size_t kAudioBuffer = 1 << 16;

// The PID has 13 bits: the low five of byte 1, then byte 2. Bytes 0x41 0x00 give 0x100, as the
// flag bits above are masked off.
int Pid(const uint8_t* p) { return ((p[1] & 0x1F) << 8) | p[2]; }

// Returns null for a packet that does not parse or carries no payload; size is then left unset, so
// test the pointer first.
const uint8_t* Payload(const uint8_t* p, size_t* size) {
  stream::TsPacket t;
  if (!stream::ReadTsPacket(p, &t) || !t.payload) return nullptr;
  *size = t.payloadSize;
  return t.payload;
}

// 0x06 is private data in general, but DVB carries AC-3 in it, so as an audio type it counts as
// AC-3 here.
bool IsAc3Type(int streamType) { return streamType == 0x81 || streamType == 0x06; }

// Reads the bits of an H.264 NAL unit with its emulation-prevention bytes removed.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      // In 00 00 03 the 3 is only padding against false start codes. The test looks at the input,
      // not at the bytes kept: 00 00 03 01 becomes 00 00 01.
      if (i >= 2 && data[i] == 3 && data[i - 1] == 0 && data[i - 2] == 0) continue;
      bytes_.push_back(data[i]);
    }
  }
  // Past the end this returns 0 and clears ok_ for good, so a parser can read on and ask Ok() once
  // before it uses the values.
  uint32_t Bit() {
    if (pos_ >= bytes_.size() * 8) {
      ok_ = false;
      return 0;
    }
    const uint32_t b = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
    ++pos_;
    return b;
  }
  uint32_t Bits(int n) {
    uint32_t v = 0;
    while (n-- > 0) v = (v << 1) | Bit();
    return v;
  }
  // Exp-Golomb code: count the zeros before the first 1, then read as many bits. For 00101 that is
  // two zeros, then 01, so 3 + 1 = 4. The ok_ test ends the loop when the data runs out.
  uint32_t Ue() {
    int zeros = 0;
    while (ok_ && Bit() == 0 && zeros < 32) ++zeros;
    return zeros ? ((1u << zeros) - 1 + Bits(zeros)) : 0;
  }
  // Maps the unsigned codes 1, 2, 3, 4 to 1, -1, 2, -2.
  int32_t Se() {
    const uint32_t v = Ue();
    return v & 1 ? static_cast<int32_t>((v + 1) / 2) : -static_cast<int32_t>(v / 2);
  }
  bool Ok() const { return ok_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Picture size from a sequence parameter set (the bytes after the NAL header);
// false for one with scaling matrices or cut short.
bool H264PictureSize(const uint8_t* sps, size_t size, int* width, int* height) {
  BitReader r(sps, size);
  const uint32_t profile = r.Bits(8);
  r.Bits(16);  // constraints, level
  r.Ue();
  uint32_t chroma = 1;
  // Only these profiles carry the chroma format and bit depths. For the others nothing may be read
  // here, or all later fields shift; chroma then stays 1, which is 4:2:0.
  if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 || profile == 83 ||
      profile == 86 || profile == 118 || profile == 128) {
    chroma = r.Ue();
    if (chroma == 3) r.Bit();
    r.Ue();
    r.Ue();
    r.Bit();
    if (r.Bit()) return false;  // scaling matrices
  }
  r.Ue();
  const uint32_t pocType = r.Ue();
  // The picture order fields are read just to get past them. Type 2 has none, so it needs no
  // branch.
  if (pocType == 0) {
    r.Ue();
  } else if (pocType == 1) {
    r.Bit();
    r.Se();
    r.Se();
    for (uint32_t i = 0, n = r.Ue(); i < n && r.Ok(); ++i) r.Se();
  }
  r.Ue();
  r.Bit();
  // Both sizes are stored minus one, in units of 16 pixels. Without frameOnly a height unit covers
  // two field rows, hence the factor 2 - frameOnly below.
  const uint32_t w = r.Ue() + 1, h = r.Ue() + 1;
  const uint32_t frameOnly = r.Bit();
  if (!frameOnly) r.Bit();
  r.Bit();
  uint32_t cl = 0, cr = 0, ct = 0, cb = 0;
  if (r.Bit()) {
    cl = r.Ue();
    cr = r.Ue();
    ct = r.Ue();
    cb = r.Ue();
  }
  // The outputs are written only after this test, so a set cut short leaves the caller's old size
  // untouched.
  if (!r.Ok()) return false;
  // Cropping counts in chroma steps. For 4:2:0 frames with w = 120, h = 68 and cb = 4, the width
  // is 1920 and the height 68 * 16 - 4 * 2 = 1080.
  const uint32_t cropX = chroma == 0 || chroma == 3 ? 1 : 2, cropY = (chroma == 1 ? 2 : 1) * (2 - frameOnly);
  *width = static_cast<int>(w * 16 - (cl + cr) * cropX);
  *height = static_cast<int>((2 - frameOnly) * h * 16 - (ct + cb) * cropY);
  return true;
}

}  // namespace

// --- Pins ---

SplitterOutput::SplitterOutput(DvbSplitter* splitter, CCritSec* lock, HRESULT* phr, LPCWSTR name, bool video)
    : CBaseOutputPin("DVB Splitter output", splitter, lock, phr, name),
      video_(video),
      subtype_(video ? MEDIASUBTYPE_MPEG2_VIDEO : kSubtypeMpeg1Audio) {}

// One type is offered, built from the current subtype_ and format_. Without a format block the
// type says FORMAT_None.
HRESULT SplitterOutput::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  CMediaType t(video_ ? &MEDIATYPE_Video : &MEDIATYPE_Audio);
  t.SetSubtype(&subtype_);
  t.SetFormatType(&FORMAT_None);
  if (format_.pbFormat) {
    t.SetFormatType(&format_.formattype);
    t.SetFormat(format_.pbFormat, format_.cbFormat);
  }
  t.SetTemporalCompression(video_);
  t.SetVariableSize();
  *mt = t;
  return S_OK;
}

// The format block is not compared: a peer may connect with another block as long as major type
// and subtype agree.
HRESULT SplitterOutput::CheckMediaType(const CMediaType* mt) {
  return *mt->Type() == (video_ ? MEDIATYPE_Video : MEDIATYPE_Audio) && *mt->Subtype() == subtype_ ? S_OK : S_FALSE;
}

// Four video buffers of 512 KiB or eight audio buffers of 64 KiB. The size is no limit for a unit,
// since DeliverUnit splits larger ones.
HRESULT SplitterOutput::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) {
  ALLOCATOR_PROPERTIES want{video_ ? 4 : 8, static_cast<LONG>(video_ ? kVideoBuffer : kAudioBuffer), 1, 0}, got{};
  return alloc->SetProperties(&want, &got);
}

// Sends one unit as one or more samples: 600000 bytes in buffers of 524288 go out as 524288 and
// 75712. An unconnected pin counts as success, so the other output keeps running. The call may
// block until a buffer is free, so state_ must not be held.
HRESULT SplitterOutput::DeliverUnit(const uint8_t* data, size_t size, REFERENCE_TIME* start, bool sync) {
  if (!IsConnected()) return S_OK;
  bool first = true;
  while (size > 0) {
    IMediaSample* s = nullptr;
    HRESULT hr = GetDeliveryBuffer(&s, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    const size_t n = std::min(size, static_cast<size_t>(s->GetSize()));
    std::memcpy(p, data, n);
    s->SetActualDataLength(static_cast<LONG>(n));
    // Only the first sample gets the time and the sync mark; the rest continue the same unit. The
    // duration is not known here, so the stop is just one 100 ns unit after the start.
    if (first && start) {
      REFERENCE_TIME stop = *start + 1;
      s->SetTime(start, &stop);
    }
    s->SetSyncPoint(first && sync);
    hr = Deliver(s);
    s->Release();
    // S_FALSE from downstream also ends this unit early, but DeliverPending stops only on failures
    // and will try the next unit.
    if (hr != S_OK) return hr;
    data += n;
    size -= n;
    first = false;
  }
  return S_OK;
}

SplitterInput::SplitterInput(DvbSplitter* splitter, CCritSec* lock, HRESULT* phr)
    : CBasePin("DVB Splitter input", splitter, lock, phr, L"Input", PINDIR_INPUT), splitter_(splitter) {}

// A transport stream, or a program stream (MPEG-2 audio of a radio service
// is one too); which of the two comes is told by the bytes.
HRESULT SplitterInput::CheckMediaType(const CMediaType* mt) {
  const GUID& s = *mt->Subtype();
  return *mt->Type() == MEDIATYPE_Stream && (s == MEDIASUBTYPE_MPEG2_TRANSPORT || s == MEDIASUBTYPE_MPEG2_PROGRAM ||
                                             s == MEDIASUBTYPE_MPEG2_AUDIO || s == GUID_NULL)
             ? S_OK
             : S_FALSE;
}

HRESULT SplitterInput::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // Data is pulled, so the upstream pin must offer IAsyncReader. The reference is only a probe and
  // is dropped at once.
  IAsyncReader* reader = nullptr;
  if (FAILED(pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader)))) return VFW_E_NO_TRANSPORT;
  reader->Release();
  return S_OK;
}

HRESULT SplitterInput::CompleteConnect(IPin* pin) {
  HRESULT hr = CBasePin::CompleteConnect(pin);
  if (FAILED(hr)) return hr;
  // Sync reads: a live reader answers each read once its bytes are on the air.
  hr = puller_.Connect(pin, nullptr, TRUE);
  if (FAILED(hr)) return hr;
  // Comes last because ChooseService looks upstream through the connected pin.
  splitter_->ChooseService();
  return S_OK;
}

HRESULT SplitterInput::BreakConnect() {
  puller_.Disconnect();
  return CBasePin::BreakConnect();
}

// Deliberately starts nothing: CBaseFilter::Pause activates the pins one by one, and pulling has
// to wait for StartPulling after all of them.
HRESULT SplitterInput::Active() { return S_OK; }

HRESULT SplitterInput::StartPulling() {
  if (!IsConnected()) return S_OK;
  // CPullPin counts positions as byte offsets times UNITS, so kLiveLength is scaled to match.
  puller_.Seek(0, DvbSourceStream::kLiveLength * UNITS);
  HRESULT hr = puller_.Active();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT SplitterInput::Inactive() {
  if (!IsConnected()) return S_OK;
  return puller_.Inactive();
}

STDMETHODIMP SplitterInput::EndOfStream() {
  splitter_->EndOfInput();
  return S_OK;
}

STDMETHODIMP SplitterInput::BeginFlush() {
  // Pin 0 is the input and the pins after it are outputs, which is what makes the cast valid.
  for (int i = 1; i < splitter_->GetPinCount(); ++i)
    static_cast<SplitterOutput*>(splitter_->GetPin(i))->DeliverBeginFlush();
  return S_OK;
}

STDMETHODIMP SplitterInput::EndFlush() {
  // The collected data goes before the outputs accept samples again, so that nothing from before
  // the flush follows it downstream.
  splitter_->Flush();
  for (int i = 1; i < splitter_->GetPinCount(); ++i)
    static_cast<SplitterOutput*>(splitter_->GetPin(i))->DeliverEndFlush();
  return S_OK;
}

// Samples of the size "Stream 1" pushed, so the outputs follow the air as closely.
HRESULT SplitterInput::Puller::DecideAllocator(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
  // Three buffers are the minimum and a larger count asked for is kept, but the buffer size asked
  // for is not.
  ALLOCATOR_PROPERTIES want{3, static_cast<LONG>(DvbSourceStream::kSampleBytes), 1, 0};
  if (props && props->cBuffers > want.cBuffers) want.cBuffers = props->cBuffers;
  return CPullPin::DecideAllocator(allocator, &want);
}

HRESULT SplitterInput::Puller::Receive(IMediaSample* sample) {
  BYTE* p = nullptr;
  // A sample without data memory is passed over with S_OK, which keeps the puller going; a failure
  // from Demultiplex is handed back to it.
  if (FAILED(sample->GetPointer(&p)) || !p) return S_OK;
  return pin_->splitter_->Demultiplex(p, static_cast<size_t>(std::max<LONG>(0, sample->GetActualDataLength())));
}

HRESULT SplitterInput::Puller::EndOfStream() { return pin_->EndOfStream(); }
HRESULT SplitterInput::Puller::BeginFlush() { return pin_->BeginFlush(); }
HRESULT SplitterInput::Puller::EndFlush() { return pin_->EndFlush(); }

// --- The filter ---

DvbSplitter::DvbSplitter(LPUNKNOWN outer) : CBaseFilter("DVB Splitter", outer, &lock_, CLSID_DvbSplitter) {
  HRESULT hr = S_OK;
  input_ = new SplitterInput(this, &lock_, &hr);
  video_ = new SplitterOutput(this, &lock_, &hr, L"Video", true);
  audio_ = new SplitterOutput(this, &lock_, &hr, L"Audio", false);
}

DvbSplitter::~DvbSplitter() {
  // Matches the reference Run took. The pins share the filter's reference count, so they are
  // deleted directly.
  if (clock_) clock_->Release();
  delete input_;
  delete video_;
  delete audio_;
}

STDMETHODIMP DvbSplitter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_ISplitterVideo) return GetInterface(static_cast<ISplitterVideo*>(this), ppv);
  if (riid == IID_ISplitterInfo) return GetInterface(static_cast<ISplitterInfo*>(this), ppv);
  if (riid == IID_ISplitterSubtitle) return GetInterface(static_cast<ISplitterSubtitle*>(this), ppv);
  if (riid == IID_ISplitterRate) return GetInterface(static_cast<ISplitterRate*>(this), ppv);
  if (riid == IID_ITsStreamMode) return GetInterface(static_cast<ITsStreamMode*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

// The input pulls only once the outputs are active: a reader that answers at
// once (a file) would otherwise deliver before their allocators are committed.
STDMETHODIMP DvbSplitter::Pause() {
  CAutoLock l(&lock_);
  // Read before CBaseFilter::Pause changes m_State. Going from running to paused must neither
  // restart the puller nor reset the time base.
  const bool starting = m_State == State_Stopped;
  if (starting) {
    std::lock_guard<std::mutex> g(state_);
    firstPts_ = -1;  // a new run's stream time begins again
  }
  HRESULT hr = CBaseFilter::Pause();
  if (SUCCEEDED(hr) && starting) hr = input_->StartPulling();
  return hr;
}

STDMETHODIMP DvbSplitter::Run(REFERENCE_TIME start) {
  CAutoLock l(&lock_);
  const bool starting = m_State == State_Stopped;
  // From stopped, the base class goes through Pause first, which takes state_ itself; hence state_
  // is locked only afterwards. Data may already have been parsed by then, so firstPts_ is cleared
  // again and the next time stamp is set against the new clock and start.
  HRESULT hr = CBaseFilter::Run(start);
  std::lock_guard<std::mutex> g(state_);
  if (starting) firstPts_ = -1;  // a new run's stream time begins again
  // The filter keeps its own reference because DeliverPes reads the clock under state_, not under
  // lock_. AddRef comes before Release, since both may be the same clock.
  if (m_pClock) m_pClock->AddRef();
  if (clock_) clock_->Release();
  clock_ = m_pClock;
  runStart_ = start;
  return hr;
}

// The input, then only the outputs the service has: a radio service has no "Video".
int DvbSplitter::GetPinCount() {
  // Must apply the same conditions as GetPin. Without a fixed service both outputs are shown, as
  // their PIDs become known only from the stream, so the count is 3.
  std::lock_guard<std::mutex> l(state_);
  return 1 + (videoPid_ || !fixedService_ ? 1 : 0) + (audioPid_ || !fixedService_ ? 1 : 0);
}

// Numbers close up when an output is absent: for a radio service pin 1 is audio_. An index out of
// range gives null, and the pin returned carries no extra reference.
CBasePin* DvbSplitter::GetPin(int n) {
  std::lock_guard<std::mutex> l(state_);
  std::vector<CBasePin*> pins{input_};
  if (videoPid_ || !fixedService_) pins.push_back(video_);
  if (audioPid_ || !fixedService_) pins.push_back(audio_);
  return n >= 0 && n < static_cast<int>(pins.size()) ? pins[n] : nullptr;
}

namespace {

// Only the interface that identifies a DvbSource makes the cast down valid; other filters fail the
// query and give null.
DvbSource* AsSource(IUnknown* unk) {
  IDvbSourceControl* c = nullptr;
  if (!unk || FAILED(unk->QueryInterface(IID_DvbSourceSelf, reinterpret_cast<void**>(&c)))) return nullptr;
  c->Release();  // the graph keeps the filter alive while the splitter asks it
  return static_cast<DvbSource*>(c);
}

}  // namespace

// The service comes from the source right upstream; with another filter in
// between (the time-shift filter), from the graph's source.
void DvbSplitter::ChooseService() {
  DvbSource* source = nullptr;
  bool direct = false;
  PIN_INFO info{};
  IPin* up = input_->GetConnected();
  if (up && SUCCEEDED(up->QueryPinInfo(&info)) && info.pFilter) {
    source = AsSource(info.pFilter);
    direct = source != nullptr;
    // QueryPinInfo hands out a reference to the filter, which has to be given back.
    info.pFilter->Release();
  }
  IEnumFilters* e = nullptr;
  if (!direct && m_pGraph && SUCCEEDED(m_pGraph->EnumFilters(&e))) {
    IBaseFilter* f = nullptr;
    while (!source && e->Next(1, &f, nullptr) == S_OK) {
      source = AsSource(f);
      f->Release();
    }
    e->Release();
  }
  std::optional<ParsedService> svc = source ? source->SetUpService() : std::nullopt;
  {
    std::lock_guard<std::mutex> l(state_);
    // The shared choice is kept, not its value. It is loaded for each buffer, so a new choice in
    // the source takes effect without a reconnect.
    sourceSubtitleChoice_ = source ? source->SubtitleChoice() : nullptr;
    sourceAudioChoice_ = source ? source->AudioChoice() : nullptr;
    serviceAudio_.clear();
    // Everything learned from an earlier connection is cleared, so that no half unit, time base or
    // picture size carries over to the new service.
    videoPes_ = audioPes_ = subtitlePes_ = Pes{};
    inputKind_ = InputKind::kUnknown;
    program_.clear();
    subtitlePid_ = 0;
    subtitlesOff_ = false;
    subtitleDecoder_ = SubtitleDecoder();
    firstPts_ = -1;
    width_ = height_ = aspect_ = 0;
    audioInfo_ = {};
    audioInfo_.audioType = sdk::kAudioNone;
    packets_ = bytesVideo_ = bytesAudio_ = 0;
    fixedService_ = svc.has_value();
    if (svc) {
      serviceId_ = svc->serviceId;
      pmtPid_ = svc->pmtPid;
      videoPid_ = svc->videoPid;
      videoType_ = svc->videoStreamType;
      audioPid_ = svc->audioPids.empty() ? 0 : svc->audioPids[0];
      // AC-3 is stored as 0x81 whatever its type in the service, so a track of type 0x06 marked as
      // AC-3 becomes 0x81.
      audioType_ = svc->audioStreamTypes.empty() ? 0 : (svc->audioIsAc3[0] ? 0x81 : svc->audioStreamTypes[0]);
      pcrPid_ = svc->pcrPid;
      for (size_t i = 0; i < svc->audioPids.size(); ++i)
        serviceAudio_.emplace_back(svc->audioPids[i], svc->audioIsAc3[i] ? 0x81 : svc->audioStreamTypes[i]);
      serviceSubtitlePids_.clear();
      subtitleStreams_.clear();
      if (svc->subtitlePid) {
        sdk::SubtitleStreamEntry e{};
        std::memcpy(e.language, svc->subtitleLanguage.c_str(), std::min<size_t>(3, svc->subtitleLanguage.size()));
        e.pageId = svc->subtitlePageId;
        e.pid = svc->subtitlePid;
        e.ancillaryPageId = svc->subtitleAncillaryId;
        e.type = svc->subtitleType;
        AddSubtitleStream(e);
      }
    } else {
      serviceId_ = 0;
      // -1 matches no PID, so no PMT is read until the PAT names one. The zero PIDs let ParsePsi
      // fill in the first streams; the types are MPEG-2 video and MPEG audio until then.
      pmtPid_ = -1;
      videoPid_ = audioPid_ = pcrPid_ = 0;
      videoType_ = 2;
      audioType_ = 3;
    }
  }
  // The first pictures and audio frames of the tuned stream give the format blocks.
  std::shared_ptr<const TunedStream> stream = source ? source->LockedStream() : nullptr;
  CMediaType videoFormat, audioFormat;
  {
    std::lock_guard<std::mutex> l(state_);
    std::vector<uint8_t> header;
    if (stream && videoPid_) {
      const auto es = ElementaryStart(stream->bytes, videoPid_, 256 * 1024);
      // If no header turns up here, the size stays 0 and DeliverPes tries again with each video
      // unit.
      NoteVideo(es.data(), es.size());
      if (videoType_ != 0x1B) header = SequenceHeaderOf(es.data(), es.size());
    }
    if (stream && audioPid_) {
      const auto es = ElementaryStart(stream->bytes, audioPid_, 16 * 1024);
      NoteAudio(es.data(), es.size());
    }
    SetVideoFormat(&videoFormat, width_, height_, aspect_, header);
    SetAudioFormat(&audioFormat, IsAc3Type(audioType_), audioInfo_);
  }
  // A connected pin keeps its type, since its peer agreed to that one. A new type waits for the
  // next connection.
  if (!video_->IsConnected()) {
    video_->SetSubtype(videoType_ == 0x1B ? kSubtypeH264 : MEDIASUBTYPE_MPEG2_VIDEO);
    video_->SetFormat(videoFormat);
  }
  if (!audio_->IsConnected()) {
    audio_->SetSubtype(IsAc3Type(audioType_) ? kSubtypeAc3 : kSubtypeMpeg1Audio);
    audio_->SetFormat(audioFormat);
  }
  // The set of pins may have changed, and the new version tells pin enumerators to start over.
  IncrementPinVersion();
}

// PAT and PMT of a stream without a source: the first program, its first
// video and audio streams. Sections are taken from single packets.
void DvbSplitter::ParsePsi(int pid, const uint8_t* packet) {
  // A fixed service is never overridden by the stream's tables. 0x40 marks a packet in which a
  // section starts; others are ignored.
  if (fixedService_ || !(packet[1] & 0x40)) return;
  size_t size = 0;
  const uint8_t* p = Payload(packet, &size);
  // The first payload byte tells how many bytes to skip to the section, which must leave at least
  // its eight header bytes.
  if (!p || size < 1 + p[0] + 8u) return;
  size -= 1 + p[0];
  p += 1 + p[0];
  // The length counts from the fourth byte, so a section takes length + 3 bytes and must end
  // within this packet. With length 13 in a PAT, end is p + 12 and exactly one entry from p + 8
  // fits. Below 9 there is no room for header and CRC.
  const int length = ((p[1] & 0x0F) << 8) | p[2];
  if (static_cast<size_t>(length) + 3 > size || length < 9) return;
  const uint8_t* end = p + 3 + length - 4;  // before the CRC
  if (pid == 0 && p[0] == 0x00) {
    for (const uint8_t* q = p + 8; q + 4 <= end; q += 4) {
      const int program = (q[0] << 8) | q[1];
      // Program 0 points to the network information, not to a service.
      if (program == 0) continue;
      serviceId_ = program;
      pmtPid_ = ((q[2] & 0x1F) << 8) | q[3];
      return;
    }
  } else if (pid == pmtPid_ && p[0] == 0x02) {
    pcrPid_ = ((p[8] & 0x1F) << 8) | p[9];
    const int infoLength = ((p[10] & 0x0F) << 8) | p[11];
    for (const uint8_t* q = p + 12 + infoLength; q + 5 <= end;) {
      const int type = q[0];
      const int esPid = ((q[1] & 0x1F) << 8) | q[2];
      const int esInfo = ((q[3] & 0x0F) << 8) | q[4];
      // A stream of type 0x06 is told by its descriptors: 0x6A marks AC-3, 0x59 DVB subtitles.
      bool ac3 = type == 0x81, subtitle = false;
      sdk::SubtitleStreamEntry entry{};
      for (const uint8_t* d = q + 5; d + 2 <= q + 5 + esInfo && d + 2 <= end; d += 2 + d[1]) {
        ac3 = ac3 || d[0] == 0x6A;
        // A subtitle entry has eight bytes: three of language, one of type, two each for the page
        // and the ancillary page. Only the first entry of the stream is taken.
        if (d[0] == 0x59 && !subtitle && d[1] >= 8 && d + 10 <= end) {
          std::memcpy(entry.language, d + 2, 3);
          entry.type = d[5];
          entry.pageId = static_cast<uint16_t>(d[6] << 8 | d[7]);
          entry.ancillaryPageId = static_cast<uint16_t>(d[8] << 8 | d[9]);
        }
        subtitle = subtitle || d[0] == 0x59;
      }
      entry.pid = static_cast<uint16_t>(esPid);
      // The first stream of each kind wins, as a PID once set is not replaced. The PMT repeats all
      // the time, and this way repeats change nothing.
      if ((type == 0x02 || type == 0x1B) && !videoPid_) {
        videoPid_ = esPid;
        videoType_ = type;
      } else if ((type == 0x03 || type == 0x04 || ac3) && !audioPid_) {
        audioPid_ = esPid;
        audioType_ = ac3 ? 0x81 : type;
      } else if (subtitle) {
        AddSubtitleStream(entry);
      }
      q += 5 + esInfo;
    }
  }
}

void DvbSplitter::NoteVideo(const uint8_t* es, size_t size) {
  if (videoType_ == 0x1B) {
    for (size_t i = 0; i + 5 <= size; ++i) {
      // NAL type 7 is a sequence parameter set. Its parser starts after the three start code bytes
      // and the NAL header. This branch sets no aspect, so aspect_ stays 0 for H.264.
      if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1 && (es[i + 3] & 0x1F) == 7) {
        H264PictureSize(es + i + 4, size - i - 4, &width_, &height_);
        return;
      }
    }
    return;
  }
  for (size_t i = 0; i + 8 <= size; ++i) {
    if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1 && es[i + 3] == 0xB3) {
      // Width and height are 12 bits each over three bytes: 2D 02 40 gives 0x2D0 = 720 and 0x240 =
      // 576.
      width_ = (es[i + 4] << 4) | (es[i + 5] >> 4);
      height_ = ((es[i + 5] & 0x0F) << 8) | es[i + 6];
      aspect_ = es[i + 7] >> 4;  // 2 4:3, 3 16:9
      return;
    }
  }
}

void DvbSplitter::NoteAudio(const uint8_t* es, size_t size) {
  // A known sample rate marks the facts as complete, so they are read once per track.
  // ChooseService and FollowAudioChoice clear it for a new one.
  if (audioInfo_.sampleRate || size < 7) return;
  audioInfo_.pid = audioPid_;
  audioInfo_.streamType = audioType_;
  audioInfo_.audioType = IsAc3Type(audioType_)                        ? sdk::kAudioAc3
                         : audioType_ == 0x0F || audioType_ == 0x11 ? sdk::kAudioAac
                                                                    : sdk::kAudioMpeg;
  if (IsAc3Type(audioType_)) {
    for (size_t i = 0; i + 7 <= size; ++i) {
      if (es[i] != 0x0B || es[i + 1] != 0x77) continue;
      static const int kRates[] = {48000, 44100, 32000, 0};
      static const int kKbps[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
      static const int kChannels[] = {2, 1, 2, 3, 3, 4, 4, 5};
      // The lowest bit of the size code does not change the bit rate and is shifted out. With 0x1C
      // the top bits give 48000 Hz and the code is 14, so 384 kbit/s. The reserved rate gives 0,
      // and the next unit is tried.
      const int code = (es[i + 4] & 0x3F) >> 1;
      audioInfo_.sampleRate = kRates[es[i + 4] >> 6];
      audioInfo_.bitRate = code < 19 ? kKbps[code] * 1000 : 0;
      // Counts the full-range channels from the coding mode; a low-frequency channel is not
      // included.
      audioInfo_.channels = kChannels[es[i + 6] >> 5];
      return;
    }
    return;
  }
  for (size_t i = 0; i + 4 <= size; ++i) {
    if (es[i] != 0xFF || (es[i + 1] & 0xE0) != 0xE0) continue;
    const int version = (es[i + 1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2
    const int layer = (es[i + 1] >> 1) & 3;    // 2 = Layer II
    static const int kL2[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    static const int kL2Lsf[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int kRates[] = {44100, 48000, 32000, 0};
    const int rateIndex = (es[i + 2] >> 2) & 3;
    // Reserved values mean that the sync bits matched by chance, so the search goes on.
    if (layer == 0 || rateIndex == 3) continue;
    // FF FD A4 00 is MPEG-1 Layer II: rate index 1 gives 48000 Hz and bit rate index 10 gives 192
    // kbit/s, in two channels. MPEG-2 uses half the sample rate and its own bit rate table.
    audioInfo_.sampleRate = kRates[rateIndex] / (version == 3 ? 1 : 2);
    audioInfo_.bitRate = (version == 3 ? kL2 : kL2Lsf)[es[i + 2] >> 4] * 1000;
    audioInfo_.channels = (es[i + 3] >> 6) == 3 ? 1 : 2;
    return;
  }
}

// Closes the unit being collected and passes it on. Since open is cleared, payload is dropped
// until the next unit start, and a second call in a row does nothing.
HRESULT DvbSplitter::FinishPes(int pid) {
  Pes* pes = pid == videoPid_ ? &videoPes_ : pid == audioPid_ ? &audioPes_ : &subtitlePes_;
  if (!pes->open) return S_OK;
  pes->open = false;
  std::vector<uint8_t> data = std::move(pes->data);
  pes->data.clear();
  return DeliverPes(pes, data);
}

// Runs under state_ and therefore only queues: units for DeliverPending, subtitle data for the
// callbacks that Demultiplex fires. Data too short or without the 00 00 01 prefix is dropped as
// success, so damage does not stop the stream.
HRESULT DvbSplitter::DeliverPes(Pes* pes, const std::vector<uint8_t>& data) {
  if (data.size() < 9 || data[0] != 0 || data[1] != 0 || data[2] != 1) return S_OK;
  if (pes == &subtitlePes_) {
    // The decoder is fed even with output switched off, so the latest page is there when asked
    // for. The callback gets the whole PES, header included.
    if (subtitleDecoder_.PushPes(data.data(), data.size()) && subtitlesOn_ && callback_)
      pendingCallbacks_.push_back(data);
    return S_OK;
  }
  // Nine fixed bytes, then as many header bytes as the ninth says. A header that claims more than
  // there is drops the unit.
  const size_t header = 9u + data[8];
  if (header > data.size()) return S_OK;
  const uint8_t* es = data.data() + header;
  const size_t size = data.size() - header;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME* time = nullptr;
  // Only a unit whose header has the PTS flag gets a time; others go out without one.
  if (data[7] & 0x80) {
    const int64_t pts = static_cast<int64_t>(stream::ReadPesTime(data.data() + 9));
    const bool recording = recording_.load();
    // The first PTS of a run, audio or video, becomes the zero point for both, which keeps them in
    // step. Live, it is placed at the time elapsed since Run plus 200 ms; for a recording, or
    // before there is a clock, at 0.
    if (firstPts_ < 0) {
      firstPts_ = pts;
      timeBase_ = 0;
      REFERENCE_TIME now = 0;
      // As a live source's latency: what follows arrives ahead of its time, decoded or not.
      constexpr REFERENCE_TIME kLiveLatency = 200 * 10000;
      if (!recording && clock_ && SUCCEEDED(clock_->GetTime(&now)))
        timeBase_ = std::max<REFERENCE_TIME>(0, now - runStart_) + kLiveLatency;
    }
    const int speed = recording ? 1 : std::max(1, speed_.load());
    // The nearer way round the 33-bit clock: audio a little ahead of the first
    // picture's time is earlier, not a day later.
    int64_t delta = (pts - firstPts_) & ((int64_t{1} << 33) - 1);
    // With a first PTS of 1000 and a PTS of 8589934000, the masked difference is 8589933000. That
    // is over half the range, so 2^33 is taken off and -1592 ticks remain, about 18 ms earlier.
    if (delta >= int64_t{1} << 32) delta -= int64_t{1} << 33;
    // 90 kHz ticks become 100 ns units by 1000 / 9: 3600 ticks are 400000, or 40 ms, and 20 ms at
    // speed 2. Times before the start are raised to 0. The timing offset does not apply to
    // recordings.
    start = std::max<REFERENCE_TIME>(
        0, timeBase_ + delta * 1000 / 9 / speed + (recording ? 0 : int64_t{timingMs_.load()} * 10000));
    time = &start;
  }
  Unit unit{nullptr, std::move(data), header, start, time != nullptr, true};
  if (pes == &videoPes_) {
    NoteVideo(es, size);
    bytesVideo_ += static_cast<int64_t>(size);
    // Size and byte count are kept up even while video is off. A recording takes the video
    // regardless of that switch.
    if (!videoOn_ && !recording_) return S_OK;
    bool sync = false;
    for (size_t i = 0; i + 4 <= size && !sync; ++i) {
      if (es[i] || es[i + 1] || es[i + 2] != 1) continue;
      // A decoder can start at an H.264 IDR slice (NAL type 5) or at an MPEG-2 sequence header
      // (0xB3).
      sync = videoType_ == 0x1B ? (es[i + 3] & 0x1F) == 5 : es[i + 3] == 0xB3;
    }
    unit.pin = video_;
    unit.sync = sync;
  } else {
    NoteAudio(es, size);
    bytesAudio_ += static_cast<int64_t>(size);
    unit.pin = audio_;
  }
  pendingUnits_.push_back(std::move(unit));
  return S_OK;
}

// Call with streaming_ held, which keeps units in order, and without state_. The queue is swapped
// out under the lock, and a failure drops the units left in it.
HRESULT DvbSplitter::DeliverPending() {
  std::vector<Unit> units;
  {
    std::lock_guard<std::mutex> l(state_);
    units.swap(pendingUnits_);
  }
  for (Unit& u : units) {
    if (u.pin == video_ && !videoOn_ && !recording_) continue;  // switched off since it was parsed
    REFERENCE_TIME start = u.start;
    HRESULT hr = u.pin->DeliverUnit(u.pes.data() + u.offset, u.pes.size() - u.offset, u.timed ? &start : nullptr,
                                    u.sync);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The PID list and the entry list grow together here. A PID already known is ignored, so a
// repeated PMT adds no duplicates.
void DvbSplitter::AddSubtitleStream(const sdk::SubtitleStreamEntry& entry) {
  if (std::find(serviceSubtitlePids_.begin(), serviceSubtitlePids_.end(), entry.pid) != serviceSubtitlePids_.end())
    return;
  serviceSubtitlePids_.push_back(entry.pid);
  subtitleStreams_.push_back(entry);
}

void DvbSplitter::ResetSubtitleDecoder() {
  const int pid = ActiveSubtitlePid();
  // The decoder is replaced only when the PID changes; otherwise it would lose its pages with each
  // buffer, as this runs for all of them.
  if (!pid || subtitleDecoder_.Pid() == pid) return;
  // The default page serves a stream whose entry gives page 0.
  uint16_t page = kSubtitlePageId;
  for (const auto& e : subtitleStreams_) {
    if (e.pid == pid && e.pageId) page = e.pageId;
  }
  subtitleDecoder_ = SubtitleDecoder(static_cast<uint16_t>(pid), page);
}

// Order of precedence: switched off here, a PID chosen here, the source's choice, the first
// stream. A source choice of -1 gives none, while 0 or a PID the service lacks falls through to
// the first stream. Needs state_.
int DvbSplitter::ActiveSubtitlePid() const {
  if (subtitlesOff_) return 0;
  if (subtitlePid_) return subtitlePid_;
  if (sourceSubtitleChoice_) {
    const int choice = sourceSubtitleChoice_->load();
    if (choice < 0) return 0;
    if (choice && std::count(serviceSubtitlePids_.begin(), serviceSubtitlePids_.end(), choice)) return choice;
  }
  return serviceSubtitlePids_.empty() ? 0 : serviceSubtitlePids_[0];
}

HRESULT DvbSplitter::Demultiplex(const uint8_t* data, size_t size) {
  // Lock order is streaming_, then state_. streaming_ is kept through delivery, so data and end of
  // input cannot overlap.
  std::lock_guard<std::mutex> streaming(streaming_);
  HRESULT hr = DemultiplexLocked(data, size);
  // Downstream may block on a free buffer: delivery runs without the state
  // lock, so the interfaces answer meanwhile.
  HRESULT delivered = DeliverPending();
  // A failure in parsing outweighs one in delivery. Units queued before it have still been sent.
  if (SUCCEEDED(hr)) hr = delivered;
  // The callback runs without the lock: it may ask for the page at once.
  std::vector<std::vector<uint8_t>> fire;
  SubtitleCallback callback;
  {
    std::lock_guard<std::mutex> l(state_);
    fire.swap(pendingCallbacks_);
    callback = callback_;
  }
  for (const auto& pes : fire) {
    if (callback) callback(pes.data(), static_cast<int>(pes.size()));
  }
  return hr;
}

// A track of the same coding as the connected one takes over at once; another
// waits for the next connection (its pin would need another format).
void DvbSplitter::FollowAudioChoice() {
  const int choice = sourceAudioChoice_ ? sourceAudioChoice_->load() : 0;
  if (!choice || choice == audioPid_) return;
  for (const auto& [pid, type] : serviceAudio_) {
    if (pid != choice || IsAc3Type(type) != IsAc3Type(audioType_)) continue;
    audioPid_ = pid;
    audioType_ = type;
    // Half a unit of the old track must not be joined to the new one, and the cleared facts let
    // NoteAudio measure the new track. firstPts_ stays, so the time line runs on.
    audioPes_ = Pes{};
    audioInfo_ = {};
    audioInfo_.audioType = sdk::kAudioNone;
    return;
  }
}

HRESULT DvbSplitter::DemultiplexLocked(const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> l(state_);
  FollowAudioChoice();
  // Settled once per buffer, after which the decoder is matched to it, so both belong to the same
  // PID for the whole loop.
  const int subtitlePid = ActiveSubtitlePid();
  ResetSubtitleDecoder();
  // The kind is decided once and kept until ChooseService; a flush does not reset it.
  if (inputKind_ == InputKind::kUnknown) inputKind_ = SniffInput(data, size);
  if (inputKind_ == InputKind::kProgram) return DemultiplexProgram(data, size);
  // Packets are expected at multiples of 188 from the start of the buffer. One without the sync
  // byte is skipped, and bytes short of a whole packet at the end are not kept for the next call.
  for (size_t off = 0; off + kPacket <= size; off += kPacket) {
    const uint8_t* p = data + off;
    if (p[0] != 0x47) continue;
    ++packets_;
    const int pid = Pid(p);
    if (pid == 0 || pid == pmtPid_) {
      ParsePsi(pid, p);
      continue;
    }
    // A PID of 0 means that the service has no such stream, hence the second test in each pair.
    const bool wanted = (pid == videoPid_ && videoPid_) || (pid == audioPid_ && audioPid_) ||
                        (pid == subtitlePid && subtitlePid);
    if (!wanted) continue;
    Pes* pes = pid == videoPid_ ? &videoPes_ : pid == audioPid_ ? &audioPes_ : &subtitlePes_;
    size_t n = 0;
    const uint8_t* payload = Payload(p, &n);
    if (!payload) continue;
    // The end of a unit is known only when the next one starts, so a unit is delivered one start
    // late. Payload before the first start belongs to a unit whose beginning was missed.
    if (p[1] & 0x40) {
      HRESULT hr = FinishPes(pid);
      if (FAILED(hr)) return hr;
      pes->open = true;
    }
    if (pes->open) pes->data.insert(pes->data.end(), payload, payload + n);
  }
  return S_OK;
}

void DvbSplitter::EndOfInput() {
  std::lock_guard<std::mutex> streaming(streaming_);
  {
    std::lock_guard<std::mutex> l(state_);
    // No further start will close the last units, so they are closed here and delivered before the
    // end of stream is passed on.
    if (videoPid_) FinishPes(videoPid_);
    if (audioPid_) FinishPes(audioPid_);
  }
  DeliverPending();
  video_->DeliverEndOfStream();
  audio_->DeliverEndOfStream();
}

void DvbSplitter::Flush() {
  std::lock_guard<std::mutex> l(state_);
  // PIDs and stream facts stay, as the same stream goes on. Clearing firstPts_ makes the next time
  // stamp a new zero point.
  videoPes_ = audioPes_ = subtitlePes_ = Pes{};
  pendingUnits_.clear();
  program_.clear();
  firstPts_ = -1;
}

// --- Interfaces ---

STDMETHODIMP DvbSplitter::EnableVideo(int on) {
  videoOn_ = on != 0;
  return S_OK;
}

STDMETHODIMP DvbSplitter::SetStreamMode(LONG mode) {
  if (mode != 0 && mode != 1) return E_INVALIDARG;
  // Mode 1 is recording: times start at 0 without latency, speed or timing offset, and video flows
  // even when switched off.
  recording_ = mode == 1;
  return S_OK;
}

STDMETHODIMP DvbSplitter::SetStreamValue(LONG value) {
  streamValue_ = value;
  return S_OK;
}

STDMETHODIMP DvbSplitter::GetVideoInfo(int* width, int* height, int* aspect) {
  if (!width || !height || !aspect) return E_POINTER;
  std::lock_guard<std::mutex> l(state_);
  *width = width_;
  *height = height_;
  *aspect = aspect_;
  // S_FALSE with zeros means that no picture header has been read yet.
  return width_ ? S_OK : S_FALSE;
}

STDMETHODIMP DvbSplitter::GetAudioInfo(BYTE* info) {
  if (!info) return E_POINTER;
  std::lock_guard<std::mutex> l(state_);
  // The caller's buffer must hold the whole audioInfo_ structure, as no size is passed.
  std::memcpy(info, &audioInfo_, sizeof(audioInfo_));
  return audioInfo_.sampleRate ? S_OK : S_FALSE;
}

STDMETHODIMP DvbSplitter::GetAspectRatio(int* aspect) {
  if (!aspect) return E_POINTER;
  std::lock_guard<std::mutex> l(state_);
  *aspect = aspect_;
  return aspect_ ? S_OK : S_FALSE;
}

STDMETHODIMP DvbSplitter::GetStreamInfo(BYTE* info) {
  if (!info) return E_POINTER;
  std::lock_guard<std::mutex> l(state_);
  sdk::StreamInfo7 s{videoPid_, audioPid_, pcrPid_, serviceId_, packets_, bytesVideo_, bytesAudio_};
  std::memcpy(info, &s, sizeof(s));
  return S_OK;
}

STDMETHODIMP DvbSplitter::SetTimingValue(int value) {
  // Milliseconds added to the start of units parsed from now on; those already queued keep their
  // times.
  if (value < 0) return E_INVALIDARG;
  timingMs_ = value;
  return S_OK;
}

STDMETHODIMP DvbSplitter::SetCallback(SubtitleCallback callback) {
  std::lock_guard<std::mutex> l(state_);
  callback_ = callback;
  return S_OK;
}

STDMETHODIMP DvbSplitter::GetCallback(SubtitleCallback* callback) {
  if (!callback) return E_POINTER;
  std::lock_guard<std::mutex> l(state_);
  *callback = callback_;
  return S_OK;
}

// One call with several uses. Value 0 with data returns a page, and without data turns subtitles
// off. Another value selects that PID; data, if given, is then the address of a page pointer to
// fill in.
STDMETHODIMP DvbSplitter::SetSubtitlePid(BYTE* data, int value) {
  std::lock_guard<std::mutex> l(state_);
  if (value == 0) {
    if (data) {  // a page handed out comes back
      // The pointer serves only as a key and is not read through, so an unknown one gives an
      // error.
      auto it = handedOut_.find(reinterpret_cast<const sdk::SubtitlePage*>(data));
      if (it == handedOut_.end()) return E_INVALIDARG;
      handedOut_.erase(it);
      return S_OK;
    }
    subtitlePid_ = 0;
    subtitlesOff_ = true;
    subtitlePes_ = Pes{};
    subtitleDecoder_ = SubtitleDecoder();
    return S_OK;
  }
  if (std::find(serviceSubtitlePids_.begin(), serviceSubtitlePids_.end(), value) == serviceSubtitlePids_.end())
    return E_FAIL;
  // Compared before subtitlePid_ changes: choosing the active stream again keeps the unit being
  // collected, while another PID must not continue it.
  if (value != ActiveSubtitlePid()) subtitlePes_ = Pes{};
  subtitlePid_ = value;
  subtitlesOff_ = false;
  ResetSubtitleDecoder();
  if (!data) return S_OK;
  auto* out = reinterpret_cast<sdk::SubtitlePage**>(data);
  auto page = subtitleDecoder_.Latest();
  if (!page) {
    *out = nullptr;
    return S_FALSE;
  }
  // The map keeps the page alive while the caller uses it, even after the decoder is replaced. A
  // page handed out twice has one entry, so one return releases it.
  handedOut_[&page->page] = page;
  *out = const_cast<sdk::SubtitlePage*>(&page->page);
  return S_OK;
}

STDMETHODIMP DvbSplitter::GetSubtitleInfo(BYTE* info) {
  if (!info) return E_POINTER;
  std::lock_guard<std::mutex> l(state_);
  sdk::SubtitleStreamTable table{};
  // The table has room for five: with seven streams the first five are copied and the count says
  // 5. Unused entries are zero.
  for (size_t i = 0; i < subtitleStreams_.size() && i < 5; ++i) table.entries[i] = subtitleStreams_[i];
  table.count = static_cast<int32_t>(std::min<size_t>(subtitleStreams_.size(), 5));
  std::memcpy(info, &table, sizeof table);
  return subtitleStreams_.empty() ? S_FALSE : S_OK;
}

STDMETHODIMP DvbSplitter::SelectSubtitle(int pid, int page) {
  (void)page;
  return SetSubtitlePid(nullptr, pid);
}

STDMETHODIMP DvbSplitter::SelectStream(int kind, BYTE* data) {
  if (kind != sdk::kStreamSubtitle) return E_INVALIDARG;
  if (!data) return E_POINTER;
  // Having no streams is no error here; the caller sees it from a count of 0.
  GetSubtitleInfo(data);
  return S_OK;
}

STDMETHODIMP DvbSplitter::EnableOutput(int on) {
  subtitlesOn_ = on != 0;
  return S_OK;
}

STDMETHODIMP DvbSplitter::SetSpeed(int factor) {
  // The factor divides the time differences, so 0 must stay out. At 4, pictures 40 ms apart are
  // stamped 10 ms apart.
  if (factor < 1 || factor > 64) return E_INVALIDARG;
  speed_ = factor;
  return S_OK;
}

STDMETHODIMP_(int) DvbSplitter::GetRate() { return speed_.load(); }

HRESULT CreateDvbSplitter(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* f = new (std::nothrow) DvbSplitter(outer);
  if (!f) return E_OUTOFMEMORY;
  // This reference holds the object during the query. When the query fails, the release below
  // deletes the filter; otherwise the caller's reference keeps it.
  f->NonDelegatingAddRef();
  HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}

}  // namespace drivers
