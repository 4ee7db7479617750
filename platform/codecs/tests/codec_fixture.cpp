/*
 * Runs filters under test in a real filter graph, between a source that plays a prepared list of
 * samples and a sink that keeps copies of what arrives. The helpers build media types, encode a
 * test tone and attach times to units, whose results feed AddStream. Data then flows on the
 * graph's streaming threads into KeepSink, whose mutex shares it with the test thread. A test
 * waits for the end before reading the results if it needs them complete.
 */
#include "codec_fixture.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace codectest {

namespace {

DEFINE_GUID(CLSID_PlaySource, 0x5D1C00A1, 0x2222, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07);
DEFINE_GUID(CLSID_KeepSink, 0x5D1C00A2, 0x2222, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07);

class PlayStream final : public CSourceStream {
 public:
  PlayStream(PlaySource* f, HRESULT* phr, const std::wstring& name, const CMediaType& mt, std::vector<Sample> s)
      : CSourceStream("play", phr, f, name.c_str()), mt_(mt), samples_(std::move(s)) {
    // Reads the member, as the parameter has been moved from. The largest sample sets the buffer
    // size, so FillBuffer can copy any sample without a check.
    for (const auto& x : samples_) largest_ = std::max(largest_, static_cast<LONG>(x.bytes.size()));
  }
  HRESULT GetMediaType(CMediaType* mt) override {
    *mt = mt_;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES*) override {
    // An empty list, or one with only empty samples, still asks for buffers of one byte.
    ALLOCATOR_PROPERTIES want{4, largest_ > 0 ? largest_ : 1, 1, 0}, got{};
    return alloc->SetProperties(&want, &got);
  }
  HRESULT FillBuffer(IMediaSample* s) override {
    // S_FALSE makes the base class send the end of the stream. next_ is not rewound, so the list
    // plays once per object.
    if (next_ >= samples_.size()) return S_FALSE;
    const Sample& x = samples_[next_++];
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::memcpy(p, x.bytes.data(), x.bytes.size());
    s->SetActualDataLength(static_cast<LONG>(x.bytes.size()));
    if (x.start >= 0) {
      // The stop time is one unit later, just enough for a non-empty interval.
      REFERENCE_TIME start = x.start, stop = x.start + 1;
      s->SetTime(&start, &stop);
    } else {
      // A negative start means untimed. Buffers are reused, so the times of an earlier sample have
      // to be cleared.
      s->SetTime(nullptr, nullptr);
    }
    s->SetSyncPoint(TRUE);
    return S_OK;
  }

 private:
  CMediaType mt_;
  std::vector<Sample> samples_;
  size_t next_ = 0;
  LONG largest_ = 0;
};

}  // namespace

PlaySource::PlaySource() : CSource("play source", nullptr, CLSID_PlaySource) {}

IPin* PlaySource::AddStream(const CMediaType& mt, std::vector<Sample> samples) {
  HRESULT hr = S_OK;
  const std::wstring name = L"Out " + std::to_wstring(m_paStreams.size());
  // The base constructor adds the pin to the filter, which then owns it; the returned pointer
  // carries no reference. The name was taken from the count before that, so the first pin is "Out
  // 0".
  auto* s = new PlayStream(this, &hr, name, mt, std::move(samples));
  return s;
}

class KeepSink::Input final : public CBaseInputPin {
 public:
  Input(KeepSink* f, HRESULT* phr) : CBaseInputPin("keep", f, &f->lock_, phr, L"In"), owner_(f) {}
  HRESULT CheckMediaType(const CMediaType* mt) override {
    if (mt->majortype != owner_->major_) return S_FALSE;
    // GUID_NULL as the wanted subtype accepts any subtype of the major type.
    return owner_->subtype_ == GUID_NULL || mt->subtype == owner_->subtype_ ? S_OK : S_FALSE;
  }
  STDMETHODIMP Receive(IMediaSample* s) override {
    HRESULT hr = CBaseInputPin::Receive(s);
    if (hr != S_OK) return hr;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    REFERENCE_TIME start = -1, stop = 0;
    // -1 marks a sample without a time, the same convention PlayStream reads.
    if (FAILED(s->GetTime(&start, &stop))) start = -1;
    std::lock_guard<std::mutex> g(owner_->m_);
    // The bytes are copied because the sample is reused. Both lists grow under one lock, so equal
    // indexes belong to the same sample.
    owner_->received_.emplace_back(p, p + s->GetActualDataLength());
    owner_->starts_.push_back(start);
    return S_OK;
  }
  STDMETHODIMP EndOfStream() override {
    {
      std::lock_guard<std::mutex> g(owner_->m_);
      // Set under the mutex, so a waiter cannot miss it between testing the flag and going to
      // sleep.
      owner_->ended_ = true;
    }
    owner_->cv_.notify_all();
    return S_OK;
  }

 private:
  KeepSink* owner_;
};

KeepSink::KeepSink(const GUID& major, const GUID& subtype)
    : CBaseFilter("keep sink", nullptr, &lock_, CLSID_KeepSink), major_(major), subtype_(subtype) {
  HRESULT hr = S_OK;
  input_ = std::make_unique<Input>(this, &hr);
}
KeepSink::~KeepSink() = default;
CBasePin* KeepSink::GetPin(int n) { return n == 0 ? input_.get() : nullptr; }

// Returns at once if the end came earlier, and false when the time runs out first.
bool KeepSink::WaitForEnd(int ms) {
  std::unique_lock<std::mutex> g(m_);
  return cv_.wait_for(g, std::chrono::milliseconds(ms), [&] { return ended_; });
}
// Returns a copy made under the lock, so the caller can read it while samples still arrive.
std::vector<Bytes> KeepSink::Received() {
  std::lock_guard<std::mutex> g(m_);
  return received_;
}
std::vector<REFERENCE_TIME> KeepSink::Starts() {
  std::lock_guard<std::mutex> g(m_);
  return starts_;
}
CMediaType KeepSink::Type() { return input_->CurrentMediaType(); }

Graph::Graph() {
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                   reinterpret_cast<void**>(&graph));
  // Without a graph object the other pointers are not fetched, and Add must not be called.
  if (!graph) return;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
}

Graph::~Graph() {
  if (control) {
    // Streaming has to end before references are dropped, as the threads still use the filters.
    control->Stop();
    control->Release();
  }
  if (events) events->Release();
  if (graph) graph->Release();
  for (auto* f : owned) f->Release();
}

IBaseFilter* Graph::Add(REFCLSID clsid, LPCWSTR name) {
  IBaseFilter* f = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&f))))
    return nullptr;
  graph->AddFilter(f, name);
  // Keeps the reference from creation until the destructor; the graph holds its own. The caller
  // gets a borrowed pointer, or null if creation failed.
  owned.push_back(f);
  return f;
}

void Graph::Add(IBaseFilter* f, LPCWSTR name) {
  // The caller keeps its own reference; this extra one is given back by the destructor.
  f->AddRef();
  graph->AddFilter(f, name);
  owned.push_back(f);
}

IPin* PinNamed(IBaseFilter* f, LPCWSTR name) {
  IPin* pin = nullptr;
  if (FAILED(f->FindPin(name, &pin))) return nullptr;
  pin->Release();  // the filter keeps it
  return pin;
}

IBaseFilter* PeerFilter(IPin* pin) {
  IPin* peer = nullptr;
  if (!pin || pin->ConnectedTo(&peer) != S_OK) return nullptr;
  PIN_INFO info{};
  peer->QueryPinInfo(&info);
  peer->Release();
  // QueryPinInfo added a reference to the filter. It is dropped here, so the result is valid only
  // while something else, such as the graph, holds that filter.
  if (info.pFilter) info.pFilter->Release();
  return info.pFilter;
}

namespace {

CMediaType VideoInfoType(const GUID& subtype, int w, int h, WORD bits, DWORD compression) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_VideoInfo);
  auto* v = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  // 40 ms in 100 ns units, which is 25 frames a second.
  v->AvgTimePerFrame = 400000;
  v->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  v->bmiHeader.biWidth = w;
  v->bmiHeader.biHeight = h;
  v->bmiHeader.biPlanes = 1;
  v->bmiHeader.biBitCount = bits;
  v->bmiHeader.biCompression = compression;
  // A 720 x 576 picture at 16 bits takes 829440 bytes.
  v->bmiHeader.biSizeImage = static_cast<DWORD>(w * h * bits / 8);
  return mt;
}

CMediaType Mpeg2Info(const GUID& subtype, int w, int h) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_MPEG2Video);
  auto* m = reinterpret_cast<MPEG2VIDEOINFO*>(mt.AllocFormatBuffer(sizeof(MPEG2VIDEOINFO)));
  m->hdr.AvgTimePerFrame = 400000;
  m->hdr.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  m->hdr.bmiHeader.biWidth = w;
  m->hdr.bmiHeader.biHeight = h;
  return mt;
}

CMediaType WaveType(const GUID& subtype, WORD tag, int rate, int channels, WORD bits) {
  CMediaType mt(&MEDIATYPE_Audio);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  auto* wf = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
  wf->wFormatTag = tag;
  wf->nChannels = static_cast<WORD>(channels);
  wf->nSamplesPerSec = static_cast<DWORD>(rate);
  wf->wBitsPerSample = bits;
  // Compressed types pass 0 bits and get a block of one byte, which makes the byte rate below
  // equal to the sample rate. 16-bit stereo gives 4, so 192000 bytes a second at 48000 Hz.
  wf->nBlockAlign = static_cast<WORD>(bits ? channels * bits / 8 : 1);
  wf->nAvgBytesPerSec = wf->nSamplesPerSec * wf->nBlockAlign;
  return mt;
}

}  // namespace

CMediaType Mpeg2VideoType(int w, int h) { return Mpeg2Info(MEDIASUBTYPE_MPEG2_VIDEO, w, h); }
CMediaType H264VideoType(int w, int h) { return Mpeg2Info(MEDIASUBTYPE_H264, w, h); }
CMediaType MpegAudioType(int rate, int channels) {
  return WaveType(MEDIASUBTYPE_MPEG2_AUDIO, WAVE_FORMAT_MPEG, rate, channels, 0);
}
CMediaType Ac3AudioType(int rate, int channels) {
  return WaveType(MEDIASUBTYPE_DOLBY_AC3, WAVE_FORMAT_DOLBY_AC3_SPDIF, rate, channels, 0);
}
CMediaType Yuy2Type(int w, int h) { return VideoInfoType(MEDIASUBTYPE_YUY2, w, h, 16, MAKEFOURCC('Y', 'U', 'Y', '2')); }
CMediaType PcmType(int rate, int channels) { return WaveType(MEDIASUBTYPE_PCM, WAVE_FORMAT_PCM, rate, channels, 16); }

// Encodes a 440 Hz tone on the left channel with silence on the right, one entry per packet. An
// encoder that is missing or fails to open gives an empty list.
std::vector<Bytes> EncodeAudio(const char* encoder, int rate, int frames) {
  std::vector<Bytes> out;
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (!codec) return out;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->sample_rate = rate;
  ctx->bit_rate = 192000;
  av_channel_layout_default(&ctx->ch_layout, 2);
  ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return out;
  }
  AVFrame* f = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  int64_t t = 0;
  auto drain = [&] {
    // Ends when the encoder wants more input or is finished. The bytes are copied out because the
    // packet is reused.
    while (avcodec_receive_packet(ctx, pkt) >= 0) {
      out.emplace_back(pkt->data, pkt->data + pkt->size);
      av_packet_unref(pkt);
    }
  };
  for (int i = 0; i < frames; ++i) {
    // Set again in each round, since av_frame_unref clears the fields along with the buffer.
    f->format = ctx->sample_fmt;
    f->nb_samples = ctx->frame_size;
    f->sample_rate = rate;
    av_channel_layout_default(&f->ch_layout, 2);
    av_frame_get_buffer(f, 0);
    for (int s = 0; s < f->nb_samples; ++s, ++t) {
      // t runs on across frames, so the wave has no jump at a frame border.
      const float left = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(t) / rate));
      // This format interleaves both channels in one plane, while the float format below has a
      // plane for each.
      if (ctx->sample_fmt == AV_SAMPLE_FMT_S16) {
        auto* d = reinterpret_cast<int16_t*>(f->data[0]);
        d[2 * s] = static_cast<int16_t>(left * 32767);
        d[2 * s + 1] = 0;
      } else if (ctx->sample_fmt == AV_SAMPLE_FMT_FLTP) {
        reinterpret_cast<float*>(f->data[0])[s] = left;
        reinterpret_cast<float*>(f->data[1])[s] = 0;
      }
    }
    // t has already moved past this frame, so its length is taken off: with 1152 samples a frame
    // the stamps are 0, 1152, 2304.
    f->pts = t - f->nb_samples;
    avcodec_send_frame(ctx, f);
    av_frame_unref(f);
    drain();
  }
  // A null frame tells the encoder that the input is over, and the last drain collects the packets
  // it held back.
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&ctx);
  return out;
}

std::vector<Sample> Timed(const std::vector<Bytes>& units, REFERENCE_TIME step) {
  std::vector<Sample> out;
  // With a step of 400000 the units start at 0, 400000, 800000 and so on.
  for (size_t i = 0; i < units.size(); ++i) out.push_back({units[i], static_cast<REFERENCE_TIME>(i) * step});
  return out;
}

}  // namespace codectest
