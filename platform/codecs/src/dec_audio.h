// The audio decoders of the decoder sets: MPEG audio (layers I-III) or AC-3
// in, 16-bit stereo PCM out, with the channel selection of the settings.
#pragma once

#include <mutex>
#include <vector>

#include "codec_common.h"
#include "codecs/decoders.h"

namespace codecs {

struct AudioProfile {
  const CLSID* clsid;
  LPCWSTR name;
  bool settings;  // IDecoderAudioSettings (kind 2)
  bool output;    // IDecoderAudioOutput (kind 5)
};

class AudioDecoder final : public NamedTransform, public IDecoderAudioSettings, public IDecoderAudioOutput {
 public:
  AudioDecoder(LPUNKNOWN outer, const AudioProfile& profile);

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
  HRESULT EndFlush() override;
  HRESULT EndOfStream() override;

  CODEC_SLOT_IMPL(4) CODEC_SLOT_IMPL(5) CODEC_SLOT_IMPL(6) CODEC_SLOT_IMPL(8) CODEC_SLOT_IMPL(9)
  CODEC_SLOT_IMPL(10) CODEC_SLOT_IMPL(11) CODEC_SLOT_IMPL(12) CODEC_SLOT_IMPL(13) CODEC_SLOT_IMPL(14)
  CODEC_SLOT_IMPL(15) CODEC_SLOT_IMPL(3)
  // IDecoderAudioSettings
  STDMETHODIMP SetOutputMode(LONG mode) override;
  STDMETHODIMP SetChannelMode(LONG channels) override;
  // IDecoderAudioOutput
  STDMETHODIMP SetSpeakers(LONG a, LONG b) override;
  STDMETHODIMP SetChannel(LONG channel) override;

  void Settings(DecoderSettings* out);

 private:
  HRESULT DeliverFrame(const AVFrame* f, REFERENCE_TIME* start, bool* timed);
  int Selection();  // 0 both, 1 left only, 2 right only

  AudioProfile profile_;
  AVCodecID codec_ = AV_CODEC_ID_MP2;
  int rate_ = 48000;  // of the input's format block, else 48 kHz
  REFERENCE_TIME clock_ = 0;  // where the last frame delivered ended
  bool clockValid_ = false;
  AvContext ctx_;
  AvParser parser_;
  AvFrame frame_;
  AvPacket packet_;
  std::mutex lock_;
  DecoderSettings settings_;
};

AudioDecoder* AsAudioDecoder(IBaseFilter* filter);

}  // namespace codecs
