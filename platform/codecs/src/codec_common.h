// Pieces the decoder and encoder filters share: a transform filter with
// named pins, and the sample-format conversions.
#pragma once

#include <memory>
#include <vector>

#include "av_owners.h"
#include "dshow/amvideo.h"
#include "dshow/transfrm.h"

namespace codecs {

// Asks the allocator for at least minBuffers buffers of bufferSize bytes;
// E_FAIL when it gives smaller ones.
HRESULT SetBuffers(IMemAllocator* alloc, const ALLOCATOR_PROPERTIES* asked, LONG minBuffers, LONG bufferSize);

// Copies an encoded packet into a sample of pin and delivers it.
HRESULT DeliverEncoded(CBaseOutputPin* pin, const AVPacket* pkt, BOOL sync, REFERENCE_TIME start,
                       REFERENCE_TIME stop);

// Sends a frame to the encoder (null drains it) and hands every packet it
// gives back to deliver(const AVPacket*).
template <class Deliver>
HRESULT EncodeFrame(AVCodecContext* ctx, AVPacket* packet, const AVFrame* f, Deliver deliver) {
  if (avcodec_send_frame(ctx, f) < 0) return f ? E_FAIL : S_OK;
  while (avcodec_receive_packet(ctx, packet) >= 0) {
    HRESULT hr = deliver(packet);
    av_packet_unref(packet);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// A transform whose two pins carry the names a set's callers look for.
class NamedTransform : public CTransformFilter {
 public:
  NamedTransform(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid, LPCWSTR inName, LPCWSTR outName)
      : CTransformFilter(name, outer, clsid), inName_(inName), outName_(outName) {}
  CBasePin* CreatePinsIfNeeded() override;

 private:
  LPCWSTR inName_;
  LPCWSTR outName_;
};

// The picture size and pixel layout of an uncompressed video type: RGB24,
// RGB32, YUY2 or UYVY with a VIDEOINFOHEADER; false for anything else.
struct RawVideo {
  int width = 0, height = 0;
  AVPixelFormat format = AV_PIX_FMT_NONE;
  bool bottomUp = false;  // RGB rows with a positive height
  REFERENCE_TIME frameTime = 400000;
};
bool ParseRawVideo(const CMediaType& mt, RawVideo* out);
// Bytes of one picture of that layout.
long RawPictureSize(const RawVideo& v);
// Points av planes at a raw picture (flipping bottom-up rows).
void RawPlanes(const RawVideo& v, BYTE* data, uint8_t* planes[4], int strides[4]);

// 16-bit interleaved PCM of up to two channels from a decoded audio frame.
void ToPcm16(const AVFrame* f, int outChannels, std::vector<int16_t>* out);

}  // namespace codecs
