// The video decoders of the decoder sets: MPEG-2 or H.264 elementary stream
// in, YV12, RGB32 or YUY2 pictures out, the current picture kept for frame grabs.
#pragma once

#include <mutex>
#include <vector>

#include "bda/ks.h"
#include "codec_common.h"
#include "codecs/decoders.h"
#include "com/proppage.h"

namespace codecs {

enum VideoInterfaces : unsigned {
  kGrab = 1, kDisplay = 2, kOption = 4, kCaptions = 8, kKsSnapshot = 16, kPages = 32, kAdjust = 64
};

class CaptionOutput;

// The picture adjustment a decoder keeps, whichever interface sets it.
enum AdjustIndex { kBrightness, kContrast, kHue, kSaturation, kSharpness, kAdjustValues };

struct VideoProfile {
  const CLSID* clsid;
  LPCWSTR name;
  AVCodecID codec;
  unsigned interfaces;
};

class VideoDecoder final : public NamedTransform,
                           public IDecoderFrameGrab,
                           public IDecoderVideoDisplay,
                           public IDecoderVideoOption,
                           public IDecoderVideoAdjust,
                           public IKsPropertySet,
                           public ISpecifyPropertyPages {
 public:
  VideoDecoder(LPUNKNOWN outer, const VideoProfile& profile);
  ~VideoDecoder() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckInputType(const CMediaType* mt) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT SetMediaType(PIN_DIRECTION dir, const CMediaType* mt) override;
  HRESULT Transform(IMediaSample*, IMediaSample*) override { return E_UNEXPECTED; }
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;
  // With captions a third pin, "~CC Out" (rendered only when asked for by
  // itself), carries the line-21 byte pairs of the pictures' caption data.
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  STDMETHODIMP Stop() override;

  // IDecoderFrameGrab
  CODEC_SLOT_IMPL(3) CODEC_SLOT_IMPL(4) CODEC_SLOT_IMPL(5) CODEC_SLOT_IMPL(6) CODEC_SLOT_IMPL(7)
  CODEC_SLOT_IMPL(8) CODEC_SLOT_IMPL(9) CODEC_SLOT_IMPL(10) CODEC_SLOT_IMPL(11) CODEC_SLOT_IMPL(12)
  CODEC_SLOT_IMPL(13) CODEC_SLOT_IMPL(14) CODEC_SLOT_IMPL(15) CODEC_SLOT_IMPL(16) CODEC_SLOT_IMPL(17)
  CODEC_SLOT_IMPL(18) CODEC_SLOT_IMPL(19) CODEC_SLOT_IMPL(20) CODEC_SLOT_IMPL(21)
  STDMETHODIMP GetCurrentImage(LONG* size, BYTE* dib) override;
  STDMETHODIMP GetAdjustment(LONG* brightness, LONG* hue, LONG* sharpness, LONG* contrast, LONG* saturation) override;
  STDMETHODIMP SetAdjustment(LONG brightness, LONG hue, LONG sharpness, LONG contrast, LONG saturation,
                             LONG mask) override;
  // IDecoderVideoAdjust
  STDMETHODIMP GetLevels(LONG* brightness, LONG* contrast, LONG* saturation) override;
  STDMETHODIMP SetLevels(LONG brightness, LONG contrast, LONG saturation) override;
  STDMETHODIMP SetPicture(LONG brightness, LONG hue, LONG sharpness, LONG contrast) override;
  STDMETHODIMP GetPicture(LONG* brightness, LONG* hue, LONG* sharpness, LONG* contrast) override;
  // IDecoderVideoDisplay
  STDMETHODIMP SetDisplayMode(LONG a, LONG b, LONG c) override;
  STDMETHODIMP GetCurrentImage(HGLOBAL* dib) override;
  // IDecoderVideoOption
  STDMETHODIMP GetOption(LONG* value, LONG* second, BYTE* block20) override;
  STDMETHODIMP SetOption(LONG value, const BYTE* block20) override;

  // IKsPropertySet (kind 4): Set of the snapshot property (id 4) puts a
  // global memory handle holding a BMP file of the current picture into the
  // pointer-sized property data; VFW_E_WRONG_STATE before the first picture.
  // Id 3 gets and sets the picture adjustment: four 32-bit values,
  // brightness, contrast, hue, saturation, each -128..127 (0 leaves the
  // picture as it is); E_INVALIDARG for a value outside or a short buffer.
  STDMETHODIMP Set(REFGUID propSet, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                   DWORD dataLength) override;
  STDMETHODIMP Get(REFGUID propSet, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                   DWORD dataLength, DWORD* returned) override;
  STDMETHODIMP QuerySupported(REFGUID propSet, DWORD id, DWORD* typeSupport) override;
  // ISpecifyPropertyPages (kind 1): the decoder's status page.
  STDMETHODIMP GetPages(CAUUID* pages) override;

  void Settings(DecoderSettings* out);
  // What the status page shows.
  struct Status {
    int width = 0, height = 0;  // of the last picture; 0 before one
    LONG pictures = 0;
    bool yuy2 = false;          // the output's layout, else RGB32
    bool connected = false;
  };
  Status CurrentStatus();

 private:
  HRESULT Decode(const uint8_t* data, int size, REFERENCE_TIME start, bool timed);
  HRESULT Drain(const AVPacket* pkt);
  HRESULT DeliverPicture(const AVFrame* f);
  HRESULT DeliverCaptions(const AVFrame* f, REFERENCE_TIME start);
  // Under grabLock_: makes dib_ from the last picture when it is out of date; false before a picture.
  bool GrabPicture();

  VideoProfile profile_;
  std::unique_ptr<CaptionOutput> captions_;
  int width_ = 720, height_ = 576;   // the output's picture size
  REFERENCE_TIME frameTime_ = 400000;
  DWORD aspectX_ = 0, aspectY_ = 0;  // the picture's aspect from the input type; 0:0 its own shape
  std::vector<uint8_t> sequenceHeader_;
  bool sentHeader_ = false;
  bool sequenceSeen_ = false;  // the decoder has had a sequence header since it started
  AvContext ctx_;
  AvParser parser_;
  AvFrame frame_;
  AvPacket packet_;
  Sws toRgb_, toOut_;
  std::mutex grabLock_;
  // The last picture as decoded; the grab's bitmap is made from it only when asked for.
  AvFrame last_;
  bool dibStale_ = false;
  int32_t dibAdjust_[kAdjustValues] = {};  // the adjustment dib_ was made with
  std::vector<BYTE> dib_;  // header and bottom-up BGRA rows of the last picture
  DecoderSettings settings_;
  // In the decoder kind's own values (grabLock_).
  int32_t adjust_[kAdjustValues] = {};
};

// What one step of a decoder kind's adjustment values is worth: the value
// that doubles contrast or saturation (kind 4: 128, 2: 255, 5: 100); 0 for a
// decoder without adjustment.
int AdjustUnit(unsigned interfaces);

// Applies an adjustment (AdjustIndex order, values in that unit) to
// bottom-up or top-down 32-bit BGRA rows without gaps.
void AdjustPicture(uint8_t* bgra, int width, int height, const int32_t adjust[kAdjustValues], int unit);

// Makes the kind-1 status page creatable.
void RegisterDecoderPages();

// The filter behind a handed-out IBaseFilter of ours, or null.
VideoDecoder* AsVideoDecoder(IBaseFilter* filter);

}  // namespace codecs
