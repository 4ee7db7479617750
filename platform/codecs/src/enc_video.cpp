// "NS Video Enc" / "CL Video Enc": uncompressed pictures in, an MPEG-2 video
// elementary stream out (one sample per coded picture, no B-pictures, so
// decoding and presentation order agree).
#include <cstring>
#include <mutex>

#include "codec_common.h"
#include "enc_filters.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
}

namespace codecs {

namespace {

constexpr LONG kDefaultBitRate = 5000000;

// Setters only store values in s_; StartStreaming turns them into an encoder context, so a change
// made while running applies at the next start. Receive converts and encodes one picture at a
// time, EndOfStream drains the encoder, and packets leave through DeliverPacket. Since Receive is
// overridden, Transform is not part of the data path.
class VideoEncoder final : public NamedTransform,
                           public INsVideoEncConfig,
                           public INsVideoEncRate,
                           public IClVideoEncConfig,
                           public SettingsSource {
 public:
  VideoEncoder(LPUNKNOWN outer, const EncoderProfile& p)
      : NamedTransform("video encoder", outer, *p.clsid, L"Video In", L"Video Out"), ns_(p.ns) {}

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // Each set sees only its own configuration interfaces. The filter therefore gets its rate
    // either through SetBitRateMbit or through SetBitRate, although both fields exist in s_.
    if (ns_ && riid == IID_INsVideoEncConfig) return GetInterface(static_cast<INsVideoEncConfig*>(this), ppv);
    if (ns_ && riid == IID_INsVideoEncRate) return GetInterface(static_cast<INsVideoEncRate*>(this), ppv);
    if (!ns_ && riid == IID_IClVideoEncConfig) return GetInterface(static_cast<IClVideoEncConfig*>(this), ppv);
    return NamedTransform::NonDelegatingQueryInterface(riid, ppv);
  }

  HRESULT CheckInputType(const CMediaType* mt) override {
    RawVideo v;
    return ParseRawVideo(*mt, &v) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // Only the major type and subtype of the output are checked; its format block may differ from
  // the one GetMediaType offers.
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (CheckInputType(in) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    return out->majortype == MEDIATYPE_Video && out->subtype == MEDIASUBTYPE_MPEG2_VIDEO ? S_OK
                                                                                           : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT SetMediaType(PIN_DIRECTION dir, const CMediaType* mt) override {
    if (dir == PINDIR_INPUT) ParseRawVideo(*mt, &in_);
    return S_OK;
  }
  // Offers a single type, built from in_, so the input type has to be set before this is asked
  // for. The aspect ratio is declared as 4:3 whatever the picture size.
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    mt->InitMediaType();
    mt->SetType(&MEDIATYPE_Video);
    mt->SetSubtype(&MEDIASUBTYPE_MPEG2_VIDEO);
    mt->SetFormatType(&FORMAT_MPEG2Video);
    mt->SetTemporalCompression(TRUE);
    auto* m = reinterpret_cast<MPEG2VIDEOINFO*>(mt->AllocFormatBuffer(sizeof(MPEG2VIDEOINFO)));
    if (!m) return E_OUTOFMEMORY;
    m->hdr.rcSource = {0, 0, in_.width, in_.height};
    m->hdr.rcTarget = m->hdr.rcSource;
    m->hdr.AvgTimePerFrame = in_.frameTime;
    m->hdr.dwPictAspectRatioX = 4;
    m->hdr.dwPictAspectRatioY = 3;
    m->hdr.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    m->hdr.bmiHeader.biWidth = in_.width;
    m->hdr.bmiHeader.biHeight = in_.height;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override {
    // Above any coded picture.
    return SetBuffers(alloc, props, 4, static_cast<LONG>(in_.width * in_.height * 3 + 65536));
  }
  HRESULT Transform(IMediaSample*, IMediaSample*) override { return E_UNEXPECTED; }

  // Builds the whole encoder state anew from in_ and s_. The lock is held from reading the
  // settings to the end, so a setter called meanwhile waits and counts for the next start.
  HRESULT StartStreaming() override {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!codec) return E_FAIL;
    ctx_.reset(avcodec_alloc_context3(codec));
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!ctx_ || !frame_ || !packet_) return E_OUTOFMEMORY;
    std::lock_guard<std::mutex> lock(lock_);
    // Frame times are in 100 ns units: 400000 gives 25 frames a second. A missing frame time is
    // taken as 400000, and one above a second, which divides to 0, falls back to 25 below.
    const int fps = static_cast<int>(10000000 / (in_.frameTime > 0 ? in_.frameTime : 400000));
    ctx_->width = in_.width;
    ctx_->height = in_.height;
    ctx_->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx_->time_base = {1, fps > 0 ? fps : 25};
    ctx_->framerate = {fps > 0 ? fps : 25, 1};
    ctx_->gop_size = s_.gopLength > 0 ? s_.gopLength : 12;
    // Without B-pictures packets come out in input order, which DeliverPacket needs to give out
    // rising times.
    ctx_->max_b_frames = 0;
    ctx_->thread_count = 1;
    ctx_->flags |= AV_CODEC_FLAG_BITEXACT;
    AVDictionary* options = nullptr;
    if (s_.closedGop) {
      ctx_->flags |= AV_CODEC_FLAG_CLOSED_GOP;
      av_dict_set(&options, "sc_threshold", "1000000000", 0);  // closed GOPs need fixed-length GOPs
    }
    // Sets a floor for the quantiser, not a fixed value; rate control may still go coarser.
    if (s_.quantiser > 0) ctx_->qmin = s_.quantiser;
    // The first positive value wins: bits per second, then megabits, then the default. A
    // bitRateMbit of 6 gives 6000000; the LL suffix makes that product 64 bits wide.
    long long rate = s_.bitRate > 0 ? s_.bitRate : s_.bitRateMbit > 0 ? s_.bitRateMbit * 1000000LL : kDefaultBitRate;
    ctx_->bit_rate = rate;
    ctx_->bit_rate_tolerance = static_cast<int>(rate);
    // The peak is value times unit, widened before multiplying so that it cannot overflow a LONG.
    // 20000 x 400 = 8000000 exceeds the default 5000000 and sets a ceiling; a peak at or below the
    // rate, or one left at zero, sets none.
    long long peak = static_cast<long long>(s_.peak[0]) * s_.peak[1];
    if (peak > rate) {
      ctx_->rc_max_rate = peak;
      ctx_->rc_buffer_size = 1835008;  // the main-level VBV buffer
    }
    // Records the rate really chosen, so that Settings can report it beside the requested values.
    s_.usedBitRate = rate;
    const int opened = avcodec_open2(ctx_.get(), codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed before the
    // result is looked at.
    av_dict_free(&options);
    if (opened < 0) return E_FAIL;
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = in_.width;
    frame_->height = in_.height;
    if (av_frame_get_buffer(frame_.get(), 0) < 0) return E_OUTOFMEMORY;
    // The size stays the same and only the pixel format changes, to the planar 4:2:0 the encoder
    // was opened with.
    sws_.reset(sws_getContext(in_.width, in_.height, in_.format, in_.width, in_.height, AV_PIX_FMT_YUV420P,
                              SWS_POINT, nullptr, nullptr, nullptr));
    next_ = 0;
    return sws_ ? S_OK : E_FAIL;
  }
  // Clearing ctx_ is what makes a later Receive answer VFW_E_WRONG_STATE and EndOfStream skip the
  // drain. The settings and the unitsOut count in s_ survive.
  HRESULT StopStreaming() override {
    sws_.reset();
    packet_.reset();
    frame_.reset();
    ctx_.reset();
    return S_OK;
  }

  HRESULT Receive(IMediaSample* sample) override {
    if (!ctx_) return VFW_E_WRONG_STATE;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    if (sample->GetActualDataLength() < RawPictureSize(in_)) return S_OK;  // a short picture is dropped
    // The encoder may still hold a reference to the previous picture's buffer. This gives the
    // frame a buffer of its own in that case, so sws_scale does not overwrite a picture still in
    // use.
    if (av_frame_make_writable(frame_.get()) < 0) return E_OUTOFMEMORY;
    uint8_t* planes[4];
    int strides[4];
    RawPlanes(in_, data, planes, strides);
    sws_scale(sws_.get(), planes, strides, 0, in_.height, frame_->data, frame_->linesize);
    // Pictures are numbered rather than timed: the input sample's own times are not read, and a
    // dropped short picture uses up no number.
    frame_->pts = next_++;
    HRESULT hr = Encode(frame_.get());
    if (FAILED(hr)) NotifyEvent(EC_ERRORABORT, hr, 0);  // the graph must not wait for an end that never comes
    return hr;
  }
  HRESULT EndOfStream() override {
    // A null frame drains the encoder. This has to come before the base class passes the end
    // downstream, or the last packets would arrive after it.
    if (ctx_) Encode(nullptr);
    return NamedTransform::EndOfStream();
  }

  // INsVideoEncConfig
  STDMETHODIMP SetGopLength(LONG v) override { return Store(&s_.gopLength, v); }
  // 1 to 31 is the range of MPEG-2 quantiser scale codes; a value outside it is refused and the
  // old one stays.
  STDMETHODIMP SetQuantiser(LONG v) override { return v < 1 || v > 31 ? E_INVALIDARG : Store(&s_.quantiser, v); }
  STDMETHODIMP SetClosedGop(LONG v) override { return Store(&s_.closedGop, v); }
  // INsVideoEncRate
  STDMETHODIMP SetBitRateMbit(LONG v) override { return v < 1 || v > 15 ? E_INVALIDARG : Store(&s_.bitRateMbit, v); }
  STDMETHODIMP SetSearchRange(LONG v) override { return Store(&s_.searchRange, v); }
  // IClVideoEncConfig
  STDMETHODIMP SetBitRate(LONG v) override { return v < 100000 || v > 15000000 ? E_INVALIDARG : Store(&s_.bitRate, v); }
  STDMETHODIMP SetRateMode(LONG v) override { return Store(&s_.rateMode, v); }
  STDMETHODIMP SetPeakBitRate(LONG value, LONG unit) override {
    std::lock_guard<std::mutex> lock(lock_);
    s_.peak[0] = value;
    s_.peak[1] = unit;
    return S_OK;
  }
  CODEC_SLOT_IMPL(3) CODEC_SLOT_IMPL(4) CODEC_SLOT_IMPL(5) CODEC_SLOT_IMPL(6) CODEC_SLOT_IMPL(7)
  CODEC_SLOT_IMPL(8) CODEC_SLOT_IMPL(9) CODEC_SLOT_IMPL(10) CODEC_SLOT_IMPL(11) CODEC_SLOT_IMPL(12)
  CODEC_SLOT_IMPL(13) CODEC_SLOT_IMPL(14) CODEC_SLOT_IMPL(15) CODEC_SLOT_IMPL(16) CODEC_SLOT_IMPL(17)
  CODEC_SLOT_IMPL(18) CODEC_SLOT_IMPL(19) CODEC_SLOT_IMPL(20) CODEC_SLOT_IMPL(21) CODEC_SLOT_IMPL(22)
  CODEC_SLOT_IMPL(23) CODEC_SLOT_IMPL(24) CODEC_SLOT_IMPL(25) CODEC_SLOT_IMPL(26) CODEC_SLOT_IMPL(27)
  CODEC_SLOT_IMPL(29) CODEC_SLOT_IMPL(30) CODEC_SLOT_IMPL(31) CODEC_SLOT_IMPL(32) CODEC_SLOT_IMPL(33)
  CODEC_SLOT_IMPL(34) CODEC_SLOT_IMPL(35) CODEC_SLOT_IMPL(36) CODEC_SLOT_IMPL(37)

  void Settings(EncoderSettings* out) override {
    std::lock_guard<std::mutex> lock(lock_);
    *out = s_;
  }

 private:
  // The field must belong to s_, since lock_ protects nothing else. Callers check ranges first; no
  // check is made here.
  HRESULT Store(LONG* field, LONG v) {
    std::lock_guard<std::mutex> lock(lock_);
    *field = v;
    return S_OK;
  }

  HRESULT Encode(const AVFrame* f) {
    return codecs::EncodeFrame(ctx_.get(), packet_.get(), f, [this](const AVPacket* pkt) { return DeliverPacket(pkt); });
  }

  HRESULT DeliverPacket(const AVPacket* pkt) {
    // pts is the picture number from Receive, so picture 3 at 400000 per frame runs from 1200000
    // to 1600000.
    REFERENCE_TIME start = pkt->pts * in_.frameTime, stop = start + in_.frameTime;
    HRESULT hr = DeliverEncoded(m_pOutput, pkt, (pkt->flags & AV_PKT_FLAG_KEY) != 0, start, stop);
    // Taken only after delivery, so a slow downstream filter does not block the setters. The
    // packet is counted even when delivery failed.
    std::lock_guard<std::mutex> lock(lock_);
    ++s_.unitsOut;
    return hr;
  }

  bool ns_;
  RawVideo in_;
  AvContext ctx_;
  AvFrame frame_;
  AvPacket packet_;
  Sws sws_;
  int64_t next_ = 0;
  std::mutex lock_;
  EncoderSettings s_;
};

}  // namespace

CUnknown* NewVideoEncoder(const EncoderProfile& p, LPUNKNOWN outer) {
  return new (std::nothrow) VideoEncoder(outer, p);
}

}  // namespace codecs
