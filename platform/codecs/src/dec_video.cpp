/*
 * Turns MPEG-2 or H.264 samples into pictures for the output pin, with line-21 captions on an
 * optional extra pin and bitmaps of the last picture on request. Connecting settles the picture
 * size, frame time and aspect through SetMediaType, and StartStreaming then builds the parser and
 * decoder. From there Receive passes each sample to Decode, which cuts it into packets, Drain
 * collects the finished pictures, and DeliverPicture converts them straight into the output
 * sample. The last picture, its bitmap, the adjustment and the settings are shared with callers on
 * other threads and are guarded by grabLock_. The decoder objects exist only between
 * StartStreaming and StopStreaming.
 */
#include "dec_video.h"

#include <algorithm>
#include <cstring>

#include "win32/memory.h"

namespace codecs {

namespace {

// Bounds both sides of a picture. It also keeps the size arithmetic within 32 bits: 4096 x 4096 x
// 4 bytes is 67108864.
constexpr int kMaxSide = 4096;

bool AcceptsSubtype(AVCodecID codec, const GUID& subtype) {
  if (codec == AV_CODEC_ID_H264) return subtype == MEDIASUBTYPE_H264;
  return subtype == MEDIASUBTYPE_MPEG2_VIDEO || subtype == MEDIASUBTYPE_MPEG1Payload ||
         subtype == MEDIASUBTYPE_MPEG1Packet;
}

// The picture aspect an MPEG-2 sequence header gives (its aspect_ratio_information), 0:0 when it gives none.
void SequenceAspect(const std::vector<uint8_t>& header, DWORD* x, DWORD* y) {
  // The aspect code is the high half of the eighth byte, so a shorter header or another start code
  // leaves the caller's values alone. A byte of 0x33 gives 3, which is 16:9.
  if (header.size() < 8 || header[0] || header[1] || header[2] != 1 || header[3] != 0xB3) return;
  switch (header[7] >> 4) {
    case 2: *x = 4, *y = 3; break;
    case 3: *x = 16, *y = 9; break;
    case 4: *x = 221, *y = 100; break;
    default: break;  // 1 is square pixels: the picture's own shape
  }
}

// Picture size, frame time, picture aspect (0:0 unknown) and sequence header of a compressed video type.
void InputFormat(const CMediaType& mt, int* w, int* h, REFERENCE_TIME* frameTime, DWORD* aspectX, DWORD* aspectY,
                 std::vector<uint8_t>* header) {
  const BITMAPINFOHEADER* bmi = nullptr;
  REFERENCE_TIME avg = 0;
  *aspectX = *aspectY = 0;
  // The structure ends with a one-element DWORD array for the sequence header, so a block without
  // a header may be four bytes shorter than sizeof.
  if (mt.formattype == FORMAT_MPEG2Video && mt.cbFormat >= sizeof(MPEG2VIDEOINFO) - 4) {
    const auto* m = reinterpret_cast<const MPEG2VIDEOINFO*>(mt.pbFormat);
    bmi = &m->hdr.bmiHeader;
    avg = m->hdr.AvgTimePerFrame;
    *aspectX = m->hdr.dwPictAspectRatioX;
    *aspectY = m->hdr.dwPictAspectRatioY;
    const size_t offset = offsetof(MPEG2VIDEOINFO, dwSequenceHeader);
    // The stated header length comes from the media type, so it is checked against the real block
    // size before any byte is copied.
    if (m->cbSequenceHeader > 0 && offset + m->cbSequenceHeader <= mt.cbFormat) {
      const auto* p = reinterpret_cast<const uint8_t*>(m->dwSequenceHeader);
      header->assign(p, p + m->cbSequenceHeader);
    }
  } else if (mt.formattype == FORMAT_VideoInfo2 && mt.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    const auto* v = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
    bmi = &v->bmiHeader;
    avg = v->AvgTimePerFrame;
    *aspectX = v->dwPictAspectRatioX;
    *aspectY = v->dwPictAspectRatioY;
  } else if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
    const auto* v = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
    bmi = &v->bmiHeader;
    avg = v->AvgTimePerFrame;
  }
  if (bmi) {
    // A negative height marks top-down rows and only its magnitude counts. A size outside
    // 1..kMaxSide leaves the caller's defaults in place.
    const int bw = bmi->biWidth, bh = bmi->biHeight < 0 ? -bmi->biHeight : bmi->biHeight;
    if (bw > 0 && bh > 0 && bw <= kMaxSide && bh <= kMaxSide) {
      *w = bw;
      *h = bh;
    }
  }
  if (avg > 0) *frameTime = avg;
  // One zero makes the whole pair unknown. The sequence header is then the second source; an H.264
  // header fails its start code test, so the aspect stays 0:0.
  if (*aspectX == 0 || *aspectY == 0) {
    *aspectX = *aspectY = 0;
    SequenceAspect(*header, aspectX, aspectY);
  }
}

// Whether coded data holds what gives the decoder its picture size: an MPEG-2
// sequence header or an H.264 sequence parameter set.
bool HasSequenceStart(AVCodecID codec, const uint8_t* p, int size) {
  // Searches at every byte offset for the start code 00 00 01 and looks at the byte after it. For
  // H.264 the low five bits are the unit type: 0x67 & 0x1F is 7, a sequence parameter set. Data
  // under four bytes never matches.
  for (int i = 0; i + 3 < size; ++i) {
    if (p[i] || p[i + 1] || p[i + 2] != 1) continue;
    if (codec == AV_CODEC_ID_H264 ? (p[i + 3] & 0x1F) == 7 : p[i + 3] == 0xB3) return true;
  }
  return false;
}

// YV12's planes: Y, then V, then U, rows without padding.
// YV12 comes with VIDEOINFOHEADER2, which carries the picture aspect.
bool IsYv12(const CMediaType& mt, int* w, int* h) {
  if (mt.majortype != MEDIATYPE_Video || mt.subtype != MEDIASUBTYPE_YV12 || mt.formattype != FORMAT_VideoInfo2 ||
      !mt.pbFormat || mt.cbFormat < sizeof(VIDEOINFOHEADER2))
    return false;
  const BITMAPINFOHEADER& bmi = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader;
  const int vw = bmi.biWidth, vh = bmi.biHeight < 0 ? -bmi.biHeight : bmi.biHeight;
  // The chroma planes have half the width and height, so odd sizes have no exact layout here and
  // are refused.
  if (vw <= 0 || vh <= 0 || vw > kMaxSide || vh > kMaxSide || (vw & 1) || (vh & 1)) return false;
  *w = vw;
  *h = vh;
  return true;
}

// An uncompressed type of the decoder's output; YV12 as VIDEOINFOHEADER2 with
// the picture aspect (aspectX:aspectY, 0:0 for the picture's own shape).
void FillVideoType(CMediaType* mt, const GUID& subtype, int w, int h, REFERENCE_TIME frameTime, DWORD aspectX,
                   DWORD aspectY) {
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Video);
  mt->SetSubtype(&subtype);
  // Each output sample is a complete picture that depends on no other.
  mt->SetTemporalCompression(FALSE);
  const bool rgb = subtype == MEDIASUBTYPE_RGB32, yv12 = subtype == MEDIASUBTYPE_YV12;
  // The fields both headers share; the bitmap header's place in it.
  auto fill = [&](auto* v) {
    *v = {};
    v->rcSource = {0, 0, w, h};
    v->rcTarget = {0, 0, w, h};
    v->AvgTimePerFrame = frameTime;
    return &v->bmiHeader;
  };
  BITMAPINFOHEADER* bmi = nullptr;
  if (yv12) {
    mt->SetFormatType(&FORMAT_VideoInfo2);
    auto* v = reinterpret_cast<VIDEOINFOHEADER2*>(mt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER2)));
    // The type is left without a format block when the allocation fails; GetMediaType detects that
    // through Format().
    if (!v) return;
    bmi = fill(v);
    // With no known aspect the picture's own size stands in, such as 720:576, so the header never
    // carries 0:0.
    const bool known = aspectX > 0 && aspectY > 0;
    v->dwPictAspectRatioX = known ? aspectX : static_cast<DWORD>(w);
    v->dwPictAspectRatioY = known ? aspectY : static_cast<DWORD>(h);
  } else {
    mt->SetFormatType(&FORMAT_VideoInfo);
    auto* v = reinterpret_cast<VIDEOINFOHEADER*>(mt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!v) return;
    bmi = fill(v);
  }
  bmi->biSize = sizeof(BITMAPINFOHEADER);
  bmi->biWidth = w;
  bmi->biHeight = h;
  bmi->biPlanes = 1;
  bmi->biBitCount = rgb ? 32 : yv12 ? 12 : 16;
  bmi->biCompression = rgb ? BI_RGB : yv12 ? MAKEFOURCC('Y', 'V', '1', '2') : MAKEFOURCC('Y', 'U', 'Y', '2');
  // For 720 x 576 this gives 622080 bytes as YV12, 829440 as YUY2 and 1658880 as RGB32.
  // DeliverPicture computes the same sizes, so the two must change together.
  bmi->biSizeImage = yv12 ? static_cast<DWORD>(w) * h * 3 / 2 : static_cast<DWORD>(w) * h * (rgb ? 4 : 2);
  mt->SetSampleSize(bmi->biSizeImage);
}

}  // namespace

// The caption pin. It offers and accepts one type, line-21 byte pairs, and has no decoding of its
// own: VideoDecoder::DeliverCaptions fills and sends its samples.
class CaptionOutput final : public CBaseOutputPin {
 public:
  CaptionOutput(CBaseFilter* f, CCritSec* lock, HRESULT* phr) : CBaseOutputPin("captions", f, lock, phr, L"~CC Out") {}
  HRESULT CheckMediaType(const CMediaType* mt) override {
    return mt->majortype == MEDIATYPE_AUXLine21Data && mt->subtype == MEDIASUBTYPE_Line21_BytePair
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    mt->InitMediaType();
    mt->SetType(&MEDIATYPE_AUXLine21Data);
    mt->SetSubtype(&MEDIASUBTYPE_Line21_BytePair);
    mt->SetFormatType(&FORMAT_None);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override {
    ALLOCATOR_PROPERTIES want = *props, got{};
    // Asks for at least four buffers of 256 bytes, room for 128 byte pairs per picture.
    // DeliverCaptions cuts longer data to the sample's size.
    want.cBuffers = want.cBuffers < 4 ? 4 : want.cBuffers;
    want.cbBuffer = 256;
    want.cbAlign = want.cbAlign < 1 ? 1 : want.cbAlign;
    return alloc->SetProperties(&want, &got);
  }
};

VideoDecoder::VideoDecoder(LPUNKNOWN outer, const VideoProfile& profile)
    : NamedTransform("video decoder", outer, *profile.clsid, L"Video In", L"Video Out"), profile_(profile) {
  // The pin exists only for profiles with kCaptions. Elsewhere captions_ stays null, which is why
  // its users test it first.
  if (profile.interfaces & kCaptions) {
    HRESULT hr = S_OK;
    captions_ = std::make_unique<CaptionOutput>(this, &m_csFilter, &hr);
  }
}

// Defined here because the header only declares CaptionOutput, and destroying the unique_ptr needs
// the complete type.
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::GetPinCount() { return captions_ ? 3 : 2; }

CBasePin* VideoDecoder::GetPin(int n) {
  // Index 2 is the caption pin, or null when the profile has none, in agreement with GetPinCount.
  if (n == 2) return captions_.get();
  return NamedTransform::GetPin(n);
}

STDMETHODIMP VideoDecoder::Stop() {
  HRESULT hr = NamedTransform::Stop();
  // The base class knows only its own two pins, so the third is made inactive here, which
  // decommits its allocator.
  if (captions_ && captions_->IsConnected()) captions_->Inactive();
  return hr;
}

// Sends the first-field caption bytes attached to one decoded picture as a single sample. No
// connection, no side data or no usable pair counts as success, so the picture itself still goes
// out.
HRESULT VideoDecoder::DeliverCaptions(const AVFrame* f, REFERENCE_TIME start) {
  if (!captions_ || !captions_->IsConnected()) return S_OK;
  const AVFrameSideData* sd = av_frame_get_side_data(f, AV_FRAME_DATA_A53_CC);
  if (!sd) return S_OK;
  // Caption data comes in threes: valid flag and type, then two bytes; type 0
  // is the first field, the one line 21 carries.
  std::vector<BYTE> pairs;
  for (size_t i = 0; i + 2 < sd->size; i += 3) {
    const uint8_t head = sd->data[i];
    // Bit 2 is the valid flag and the low two bits are the type. A head of 0xFC passes and its two
    // bytes are kept; 0xFD is type 1, the second field, and is skipped.
    if ((head & 0x04) && (head & 0x03) == 0) {
      pairs.push_back(sd->data[i + 1]);
      pairs.push_back(sd->data[i + 2]);
    }
  }
  if (pairs.empty()) return S_OK;
  IMediaSample* out = nullptr;
  HRESULT hr = captions_->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE* buffer = nullptr;
  out->GetPointer(&buffer);
  const LONG n = static_cast<LONG>(std::min<size_t>(pairs.size(), static_cast<size_t>(out->GetSize())));
  std::memcpy(buffer, pairs.data(), static_cast<size_t>(n));
  out->SetActualDataLength(n);
  // A picture without a timestamp gives a caption sample without times instead of a meaningless
  // start.
  if (start != AV_NOPTS_VALUE) {
    REFERENCE_TIME stop = start + frameTime_;
    out->SetTime(&start, &stop);
  }
  hr = captions_->Deliver(out);
  out->Release();
  return hr;
}

// The class implements all these interfaces, but each is handed out only if the profile's flag
// allows it. One object type can thus stand for several decoder kinds; a refused interface goes on
// to the base class.
STDMETHODIMP VideoDecoder::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IDecoderFrameGrab && (profile_.interfaces & kGrab))
    return GetInterface(static_cast<IDecoderFrameGrab*>(this), ppv);
  if (riid == IID_IDecoderVideoDisplay && (profile_.interfaces & kDisplay))
    return GetInterface(static_cast<IDecoderVideoDisplay*>(this), ppv);
  if (riid == IID_IDecoderVideoOption && (profile_.interfaces & kOption))
    return GetInterface(static_cast<IDecoderVideoOption*>(this), ppv);
  if (riid == IID_IDecoderVideoAdjust && (profile_.interfaces & kAdjust))
    return GetInterface(static_cast<IDecoderVideoAdjust*>(this), ppv);
  if (riid == IID_IKsPropertySet && (profile_.interfaces & kKsSnapshot))
    return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages && (profile_.interfaces & kPages))
    return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return NamedTransform::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT VideoDecoder::CheckInputType(const CMediaType* mt) {
  if (mt->majortype != MEDIATYPE_Video || !AcceptsSubtype(profile_.codec, mt->subtype)) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

// YV12 has its own test because it must come with VIDEOINFOHEADER2; other types must parse as
// 32-bit BGRA or YUY2. Sizes are not compared with the input, since DeliverPicture scales to the
// connection's size.
HRESULT VideoDecoder::CheckTransform(const CMediaType* in, const CMediaType* out) {
  if (CheckInputType(in) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  int w = 0, h = 0;
  if (IsYv12(*out, &w, &h)) return S_OK;
  RawVideo v;
  if (!ParseRawVideo(*out, &v) || (v.format != AV_PIX_FMT_BGRA && v.format != AV_PIX_FMT_YUYV422))
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT VideoDecoder::SetMediaType(PIN_DIRECTION dir, const CMediaType* mt) {
  if (dir == PINDIR_INPUT) {
    // Defaults come first because InputFormat writes only what it finds. The old header is cleared
    // for the same reason, or a reconnect could feed the decoder the previous stream's header.
    width_ = 720;
    height_ = 576;
    sequenceHeader_.clear();
    InputFormat(*mt, &width_, &height_, &frameTime_, &aspectX_, &aspectY_, &sequenceHeader_);
  } else {
    RawVideo v;
    if (ParseRawVideo(*mt, &v)) {
      width_ = v.width;
      height_ = v.height;
    }
    // Leaves the size alone unless the type is YV12, so it can follow the other parse without a
    // condition.
    IsYv12(*mt, &width_, &height_);
  }
  return S_OK;
}

HRESULT VideoDecoder::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  // YV12 first: the decoded planes as they are, which renderers convert and scale in one pass.
  const bool planar = !(width_ & 1) && !(height_ & 1);
  const GUID* types[] = {&MEDIASUBTYPE_YV12, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_YUY2};
  // Odd sizes skip YV12: for a 721-wide picture position 0 is RGB32, position 1 is YUY2 and
  // position 2 ends the list.
  const int first = planar ? 0 : 1;
  if (pos + first > 2) return VFW_S_NO_MORE_ITEMS;
  FillVideoType(mt, *types[pos + first], width_, height_, frameTime_, aspectX_, aspectY_);
  return mt->Format() ? S_OK : E_OUTOFMEMORY;
}

HRESULT VideoDecoder::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  // Four bytes per pixel is the largest of the output layouts, so the buffers fit whichever one is
  // agreed.
  return SetBuffers(alloc, props, 2, static_cast<LONG>(width_ * height_ * 4));
}

// Builds a new parser and decoder for each run and clears both header flags, so the stored
// sequence header is sent again and pictures wait for a sequence start once more.
HRESULT VideoDecoder::StartStreaming() {
  const AVCodec* codec = avcodec_find_decoder(profile_.codec);
  if (!codec) return E_FAIL;
  ctx_.reset(avcodec_alloc_context3(codec));
  parser_.reset(av_parser_init(profile_.codec));
  frame_.reset(av_frame_alloc());
  packet_.reset(av_packet_alloc());
  if (!ctx_ || !parser_ || !frame_ || !packet_) return E_OUTOFMEMORY;
  ctx_->thread_count = 1;
  ctx_->flags |= AV_CODEC_FLAG_BITEXACT;
  if (avcodec_open2(ctx_.get(), codec, nullptr) < 0) return E_FAIL;
  sentHeader_ = false;
  sequenceSeen_ = false;
  std::lock_guard<std::mutex> lock(grabLock_);
  // The frame for grabs is created once and outlives StopStreaming, so the last picture can still
  // be fetched after a stop.
  if (!last_) last_.reset(av_frame_alloc());
  return last_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT VideoDecoder::StopStreaming() {
  {
    std::lock_guard<std::mutex> lock(grabLock_);  // a grab may be converting
    toRgb_.reset();
  }
  toOut_.reset();
  packet_.reset();
  frame_.reset();
  parser_.reset();
  ctx_.reset();
  return S_OK;
}

// Takes over the whole delivery from the base class, because one input sample may complete no
// picture, one or several; Transform is therefore not used.
HRESULT VideoDecoder::Receive(IMediaSample* sample) {
  if (!ctx_) return VFW_E_WRONG_STATE;
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data))) return E_POINTER;
  const LONG size = sample->GetActualDataLength();
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  // After a gap the decoder's reference pictures no longer belong to the data that follows, so
  // they are dropped.
  if (sample->IsDiscontinuity() == S_OK) avcodec_flush_buffers(ctx_.get());
  // The header from the media type goes in once per run, before the first data and without a time.
  // The flag is set beforehand, so a failed attempt is not repeated.
  if (!sentHeader_ && !sequenceHeader_.empty()) {
    sentHeader_ = true;
    HRESULT hr = Decode(sequenceHeader_.data(), static_cast<int>(sequenceHeader_.size()), 0, false);
    if (FAILED(hr)) return hr;
  }
  return Decode(data, size, start, timed);
}

HRESULT VideoDecoder::Decode(const uint8_t* data, int size, REFERENCE_TIME start, bool timed) {
  // The parser may read past its input: hand it a padded copy.
  std::vector<uint8_t> input(static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  if (size > 0) std::memcpy(input.data(), data, static_cast<size_t>(size));
  const uint8_t* p = input.data();
  int left = size;
  // Size 0 means flush: the loop makes exactly one pass with no input, which makes the parser give
  // up the packet it still holds.
  const bool flush = size == 0;
  while (left > 0 || flush) {
    uint8_t* out = nullptr;
    int outSize = 0;
    int used = av_parser_parse2(parser_.get(), ctx_.get(), &out, &outSize, p, left,
                                timed ? start : AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) return S_OK;  // damaged data: wait for the next sample
    p += used;
    left -= used;
    // The sample's time goes with the first parse call only; later packets from the same sample
    // must not repeat it.
    timed = false;
    // Pictures before the first sequence header cannot be decoded (the size is not known yet): they are left out.
    if (outSize > 0 && !sequenceSeen_) sequenceSeen_ = HasSequenceStart(profile_.codec, out, outSize);
    // Once a sequence start has been seen, every packet goes through, including the one that held
    // it.
    if (outSize > 0 && sequenceSeen_) {
      packet_->data = out;
      packet_->size = outSize;
      packet_->pts = parser_->pts;
      HRESULT hr = Drain(packet_.get());
      if (FAILED(hr)) return hr;
    }
    if (flush) break;
  }
  return S_OK;
}

HRESULT VideoDecoder::Drain(const AVPacket* pkt) {
  int r = avcodec_send_packet(ctx_.get(), pkt);
  // A packet the decoder rejects is dropped and streaming goes on. With a null packet, which
  // starts the final drain, the result is ignored so the held pictures are still collected.
  if (r < 0 && r != AVERROR(EAGAIN) && pkt) return S_OK;
  for (;;) {
    r = avcodec_receive_frame(ctx_.get(), frame_.get());
    // A negative result means more input is needed or the drain is complete. Either way the loop
    // ends as a success; only a delivery failure is passed back to the caller.
    if (r < 0) return S_OK;
    HRESULT hr = DeliverPicture(frame_.get());
    av_frame_unref(frame_.get());
    if (FAILED(hr)) return hr;
  }
}

bool VideoDecoder::GrabPicture() {
  const bool adjustChanged = std::memcmp(dibAdjust_, adjust_, sizeof adjust_) != 0;
  // The existing bitmap is reused while neither the picture nor the adjustment has changed. Before
  // the first picture dib_ is empty and the result is false.
  if (!last_ || last_->width <= 0 || (!dibStale_ && !adjustChanged)) return !dib_.empty();
  const AVFrame* f = last_.get();
  const int pw = f->width, ph = f->height;
  const size_t pictureRow = static_cast<size_t>(pw) * 4;
  // sws_getCachedContext either returns the context it was given or frees it and makes another, so
  // ownership is released before the call and taken back from the result.
  toRgb_.reset(sws_getCachedContext(toRgb_.release(), pw, ph, static_cast<AVPixelFormat>(f->format), pw, ph,
                                    AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
  if (!toRgb_) return !dib_.empty();
  // For 720 x 576 this is 40 + 2880 x 576 = 1658920 bytes.
  dib_.resize(sizeof(BITMAPINFOHEADER) + pictureRow * ph);
  auto* bmi = reinterpret_cast<BITMAPINFOHEADER*>(dib_.data());
  *bmi = BITMAPINFOHEADER{};
  bmi->biSize = sizeof(BITMAPINFOHEADER);
  bmi->biWidth = pw;
  bmi->biHeight = ph;
  bmi->biPlanes = 1;
  bmi->biBitCount = 32;
  bmi->biCompression = BI_RGB;
  bmi->biSizeImage = static_cast<DWORD>(pictureRow * ph);
  uint8_t* rows = dib_.data() + sizeof(BITMAPINFOHEADER);
  // A positive biHeight means bottom-up rows, so writing starts at the last row in memory and the
  // stride is negative.
  uint8_t* dst[4] = {rows + pictureRow * (ph - 1), nullptr, nullptr, nullptr};
  int dstStride[4] = {-static_cast<int>(pictureRow), 0, 0, 0};
  sws_scale(toRgb_.get(), f->data, f->linesize, 0, ph, dst, dstStride);
  AdjustPicture(rows, pw, ph, adjust_, AdjustUnit(profile_.interfaces));
  // Remembers the adjustment this bitmap was made with, so the next call can tell whether it has
  // to be rebuilt.
  std::memcpy(dibAdjust_, adjust_, sizeof adjust_);
  dibStale_ = false;
  return true;
}

HRESULT VideoDecoder::DeliverPicture(const AVFrame* f) {
  if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide) return S_OK;
  // The grab keeps the picture at its own size; the output gets the
  // connection's size (a type without a format block is taken as 720 x 576).
  const int pw = f->width, ph = f->height;
  bool adjusted = false;
  {
    std::lock_guard<std::mutex> lock(grabLock_);
    // The old reference must go before av_frame_ref fills the frame again. The new one shares the
    // decoder's buffers, so keeping the picture copies no pixels.
    av_frame_unref(last_.get());
    if (av_frame_ref(last_.get(), f) < 0) return E_OUTOFMEMORY;
    dibStale_ = true;
    ++settings_.framesDecoded;
    // Decided under the lock because the adjustment can be set from another thread while pictures
    // are being delivered.
    for (int32_t v : adjust_) adjusted = adjusted || v != 0;
  }
  HRESULT ccResult = DeliverCaptions(f, f->best_effort_timestamp);
  if (FAILED(ccResult)) return ccResult;
  // With no video connection the picture has still been kept for grabs and its captions sent, so
  // this is no failure.
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  IMediaSample* out = nullptr;
  HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE* buffer = nullptr;
  out->GetPointer(&buffer);
  const int w = width_, h = height_;
  const GUID subtype = m_pOutput->CurrentMediaType().subtype;
  const bool rgb = subtype == MEDIASUBTYPE_RGB32, yv12 = subtype == MEDIASUBTYPE_YV12;
  const long bytes = yv12 ? static_cast<LONG>(w) * h * 3 / 2 : static_cast<LONG>(w) * h * (rgb ? 4 : 2);
  // The sample must hold a whole picture before any row is written; otherwise it is released and
  // delivery fails.
  if (out->GetSize() < bytes) {
    out->Release();
    return E_FAIL;
  }
  // The output's planes: YV12 Y, U, V (V is stored first); RGB bottom-up; YUY2 top-down.
  const int outRow = w * (rgb ? 4 : yv12 ? 1 : 2);
  uint8_t* dst[4] = {rgb ? buffer + static_cast<size_t>(outRow) * (h - 1) : buffer, nullptr, nullptr, nullptr};
  int dstStride[4] = {rgb ? -outRow : outRow, 0, 0, 0};
  if (yv12) {
    // For 720 x 576 V starts at byte 414720 and U at 414720 + 360 x 288 = 518400. Index 1 is U and
    // index 2 is V, the order the scaler's YUV420P expects.
    dst[2] = buffer + static_cast<size_t>(w) * h;
    dst[1] = dst[2] + static_cast<size_t>(w / 2) * (h / 2);
    dstStride[1] = dstStride[2] = w / 2;
  }
  const AVPixelFormat outFormat = rgb ? AV_PIX_FMT_BGRA : yv12 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUYV422;
  // Equal sizes need no interpolation, so the cheapest method serves; otherwise bilinear scaling
  // fits the picture to the connection.
  const int scaling = w == pw && h == ph ? SWS_POINT : SWS_BILINEAR;
  if (adjusted) {
    // Adjustment works on RGB: the grab's picture is made now and the output comes from it.
    std::lock_guard<std::mutex> lock(grabLock_);
    // The lock is held through the conversion below because the rows are read from dib_, which a
    // grab on another thread could rebuild.
    GrabPicture();
    const size_t pictureRow = static_cast<size_t>(pw) * 4;
    const uint8_t* rows = dib_.data() + sizeof(BITMAPINFOHEADER);
    const uint8_t* src[4] = {rows + pictureRow * (ph - 1), nullptr, nullptr, nullptr};
    int srcStride[4] = {-static_cast<int>(pictureRow), 0, 0, 0};
    toOut_.reset(sws_getCachedContext(toOut_.release(), pw, ph, AV_PIX_FMT_BGRA, w, h, outFormat, scaling, nullptr,
                                      nullptr, nullptr));
    if (toOut_) sws_scale(toOut_.get(), src, srcStride, 0, ph, dst, dstStride);
  } else {
    // Straight from the decoded planes into the sample: one conversion, no copy between.
    toOut_.reset(sws_getCachedContext(toOut_.release(), pw, ph, static_cast<AVPixelFormat>(f->format), w, h,
                                      outFormat, scaling, nullptr, nullptr, nullptr));
    if (toOut_) sws_scale(toOut_.get(), f->data, f->linesize, 0, ph, dst, dstStride);
  }
  out->SetActualDataLength(bytes);
  out->SetSyncPoint(TRUE);
  const int64_t pts = f->best_effort_timestamp;
  if (pts != AV_NOPTS_VALUE) {
    // The stop time is one frame later: the default frame time of 400000 units of 100 ns is 40 ms.
    REFERENCE_TIME start = pts, stop = pts + frameTime_;
    out->SetTime(&start, &stop);
  }
  hr = m_pOutput->Deliver(out);
  out->Release();
  return hr;
}

HRESULT VideoDecoder::EndOfStream() {
  if (ctx_) {  // the input pin holds the receive lock
    // The order matters: the parser gives up its last packet first, then the null packet drains
    // the pictures the decoder holds back. Only then do the pins hear of the end, so nothing
    // follows it.
    Decode(nullptr, 0, 0, false);
    Drain(nullptr);
  }
  if (captions_ && captions_->IsConnected()) captions_->DeliverEndOfStream();
  return NamedTransform::EndOfStream();
}

HRESULT VideoDecoder::EndFlush() {
  {
    CAutoLock r(&m_csReceive);  // a sample still on its way finishes first
    // Drops the references from before the seek and also takes the decoder out of the drained
    // state EndOfStream leaves, so it accepts packets again.
    if (ctx_) avcodec_flush_buffers(ctx_.get());
  }
  return NamedTransform::EndFlush();
}

STDMETHODIMP VideoDecoder::GetCurrentImage(LONG* size, BYTE* dib) {
  if (!size) return E_POINTER;
  std::lock_guard<std::mutex> lock(grabLock_);
  if (!GrabPicture()) return VFW_E_WRONG_STATE;
  // A null buffer asks for the size only. Callers pass the buffer's capacity in size on the second
  // call; if it is too small, nothing is copied and size keeps its value.
  if (!dib) {
    *size = static_cast<LONG>(dib_.size());
    return S_OK;
  }
  if (*size < static_cast<LONG>(dib_.size())) return E_OUTOFMEMORY;
  std::memcpy(dib, dib_.data(), dib_.size());
  *size = static_cast<LONG>(dib_.size());
  return S_OK;
}

// Only records the three values, under the lock, so that Settings copies a consistent set.
STDMETHODIMP VideoDecoder::SetDisplayMode(LONG a, LONG b, LONG c) {
  std::lock_guard<std::mutex> lock(grabLock_);
  settings_.display[0] = a;
  settings_.display[1] = b;
  settings_.display[2] = c;
  return S_OK;
}

STDMETHODIMP VideoDecoder::GetCurrentImage(HGLOBAL* dib) {
  if (!dib) return E_POINTER;
  *dib = nullptr;
  std::lock_guard<std::mutex> lock(grabLock_);
  if (!GrabPicture()) return VFW_E_WRONG_STATE;
  // The caller owns the returned handle and must free it. On every failure path the output stays
  // null and no memory is left behind.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, dib_.size());
  void* p = mem ? GlobalLock(mem) : nullptr;
  if (!p) {
    if (mem) GlobalFree(mem);
    return E_OUTOFMEMORY;
  }
  std::memcpy(p, dib_.data(), dib_.size());
  GlobalUnlock(mem);
  *dib = mem;
  return S_OK;
}

// Returns what SetOption last stored; the second value is reported as zero.
STDMETHODIMP VideoDecoder::GetOption(LONG* value, LONG* second, BYTE* block20) {
  if (!value || !second || !block20) return E_POINTER;
  std::lock_guard<std::mutex> lock(grabLock_);
  *value = settings_.option;
  *second = 0;
  std::memcpy(block20, settings_.optionBlock, sizeof settings_.optionBlock);
  return S_OK;
}

STDMETHODIMP VideoDecoder::SetOption(LONG value, const BYTE* block20) {
  if (!block20) return E_POINTER;
  std::lock_guard<std::mutex> lock(grabLock_);
  settings_.option = value;
  std::memcpy(settings_.optionBlock, block20, sizeof settings_.optionBlock);
  return S_OK;
}

void VideoDecoder::Settings(DecoderSettings* out) {
  std::lock_guard<std::mutex> lock(grabLock_);
  *out = settings_;
}

// The cast checks the object's real type, so a null pointer or a filter of another class gives
// null.
VideoDecoder* AsVideoDecoder(IBaseFilter* filter) { return dynamic_cast<VideoDecoder*>(filter); }

}  // namespace codecs
