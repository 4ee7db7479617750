/*
 * Builds named transform pins, turns DirectShow video types into libav picture layouts, converts
 * decoded audio to 16-bit PCM and moves encoded packets into media samples. ParseRawVideo fills
 * the RawVideo that RawPictureSize and RawPlanes work from; both take the row length from Stride,
 * so buffer size and row addresses agree.
 */
#include "codec_common.h"

#include <cstring>

#include <algorithm>
#include <new>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace codecs {

// Both pins are made together on the first call; a set m_pInput marks them as made.
CBasePin* NamedTransform::CreatePinsIfNeeded() {
  if (!m_pInput) {
    HRESULT hr = S_OK;
    m_pInput = new (std::nothrow) CTransformInputPin("input", this, &hr, inName_);
    m_pOutput = new (std::nothrow) CTransformOutputPin("output", this, &hr, outName_);
  }
  return m_pInput;
}

bool ParseRawVideo(const CMediaType& mt, RawVideo* out) {
  if (mt.majortype != MEDIATYPE_Video || mt.formattype != FORMAT_VideoInfo || !mt.pbFormat ||
      mt.cbFormat < sizeof(VIDEOINFOHEADER))
    return false;
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
  // Filled locally and copied out after the last check, so a refused type leaves *out untouched.
  RawVideo v;
  v.width = vih->bmiHeader.biWidth;
  v.height = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
  if (vih->AvgTimePerFrame > 0) v.frameTime = vih->AvgTimePerFrame;
  if (mt.subtype == MEDIASUBTYPE_YUY2) {
    v.format = AV_PIX_FMT_YUYV422;
  } else if (mt.subtype == MEDIASUBTYPE_UYVY) {
    v.format = AV_PIX_FMT_UYVY422;
  } else if (mt.subtype == MEDIASUBTYPE_RGB32) {
    v.format = AV_PIX_FMT_BGRA;
    // Only RGB uses the sign of the height for row order; the YUV layouts are top-down either way.
    v.bottomUp = vih->bmiHeader.biHeight > 0;
  } else if (mt.subtype == MEDIASUBTYPE_RGB24) {
    v.format = AV_PIX_FMT_BGR24;
    v.bottomUp = vih->bmiHeader.biHeight > 0;
  } else {
    return false;
  }
  // Two neighbouring pixels share their colour samples in YUY2 and UYVY, so an odd width has no
  // whole last pair. The 4096 limit keeps a picture within 64 MiB, which fits a 32-bit long.
  if (v.width <= 0 || v.height <= 0 || v.width > 4096 || v.height > 4096 || (v.width & 1)) return false;
  *out = v;
  return true;
}

namespace {
int BytesPerPixel(AVPixelFormat f) {
  switch (f) {
    case AV_PIX_FMT_BGRA: return 4;
    case AV_PIX_FMT_BGR24: return 3;
    default: return 2;
  }
}
// Rows are padded to 4 bytes: BGR24 at width 638 needs 1914 bytes and gets 1916.
int Stride(const RawVideo& v) { return (v.width * BytesPerPixel(v.format) + 3) & ~3; }
}  // namespace

long RawPictureSize(const RawVideo& v) { return static_cast<long>(Stride(v)) * v.height; }

void RawPlanes(const RawVideo& v, BYTE* data, uint8_t* planes[4], int strides[4]) {
  const int stride = Stride(v);
  planes[1] = planes[2] = planes[3] = nullptr;
  strides[1] = strides[2] = strides[3] = 0;
  if (v.bottomUp) {
    // The top row of the picture is the last one in memory, so the plane starts there and a
    // negative stride walks back. With 480 rows of 1920 bytes it starts at offset 919680.
    planes[0] = data + static_cast<ptrdiff_t>(stride) * (v.height - 1);
    strides[0] = -stride;
  } else {
    planes[0] = data;
    strides[0] = stride;
  }
}

namespace {
int16_t Clip16(float s) {
  // Clamping comes first because converting an out-of-range float to int16_t is undefined.
  s = std::clamp(s, -1.0f, 1.0f);
  return static_cast<int16_t>(s * 32767.0f);
}
}  // namespace

// Appends to out without clearing it.
void ToPcm16(const AVFrame* f, int outChannels, std::vector<int16_t>* out) {
  const int inChannels = f->ch_layout.nb_channels;
  if (inChannels <= 0) return;
  const auto fmt = static_cast<AVSampleFormat>(f->format);
  const bool planar = av_sample_fmt_is_planar(fmt);
  for (int i = 0; i < f->nb_samples; ++i) {
    for (int c = 0; c < outChannels; ++c) {
      // Missing channels repeat the last one, so mono fills both sides; surplus input channels are
      // dropped, not mixed in.
      const int src = std::min(c, inChannels - 1);
      const int plane = planar ? src : 0;
      const int index = planar ? i : i * inChannels + src;
      int16_t s = 0;
      switch (fmt) {
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P: s = reinterpret_cast<const int16_t*>(f->extended_data[plane])[index]; break;
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P:
          s = static_cast<int16_t>(reinterpret_cast<const int32_t*>(f->extended_data[plane])[index] >> 16);
          break;
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP: s = Clip16(reinterpret_cast<const float*>(f->extended_data[plane])[index]); break;
        default: break;
      }
      out->push_back(s);
    }
  }
}

HRESULT SetBuffers(IMemAllocator* alloc, const ALLOCATOR_PROPERTIES* asked, LONG minBuffers, LONG bufferSize) {
  ALLOCATOR_PROPERTIES want = *asked, got{};
  if (want.cBuffers < minBuffers) want.cBuffers = minBuffers;
  want.cbBuffer = bufferSize;
  if (want.cbAlign < 1) want.cbAlign = 1;
  HRESULT hr = alloc->SetProperties(&want, &got);
  if (FAILED(hr)) return hr;
  // An allocator may settle on other values than those requested, so its answer is checked.
  return got.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT DeliverEncoded(CBaseOutputPin* pin, const AVPacket* pkt, BOOL sync, REFERENCE_TIME start,
                       REFERENCE_TIME stop) {
  IMediaSample* out = nullptr;
  HRESULT hr = pin->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE* buffer = nullptr;
  out->GetPointer(&buffer);
  if (out->GetSize() < pkt->size) {
    // Each path after GetDeliveryBuffer releases the sample; one kept back would be missing from
    // the allocator's pool.
    out->Release();
    return E_FAIL;
  }
  std::memcpy(buffer, pkt->data, static_cast<size_t>(pkt->size));
  out->SetActualDataLength(pkt->size);
  out->SetSyncPoint(sync);
  out->SetTime(&start, &stop);
  hr = pin->Deliver(out);
  out->Release();
  return hr;
}

}  // namespace codecs
