// "NS Audio Enc" / "CL Aidio Enc": 16-bit PCM in, MPEG-1 Layer II frames out
// (one sample per frame of 1152 samples).
#include <cstring>
#include <mutex>
#include <vector>

#include "codec_common.h"
#include "enc_filters.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace codecs {

namespace {

// The tenth value of the settings block picks the bit rate; 18 is what the
// recording sets.
long long AudioBitRate(const LONG* block, bool given) {
  // Without a settings block the rate is 224 kbit/s; any block given selects 256 or 192.
  if (!given) return 224000;
  return block[9] == 18 ? 256000 : 192000;
}

// Overrides Receive instead of using the base class's one-in, one-out Transform, because input
// samples and Layer II frames differ in size. PCM is widened to stereo in pending_, cut into
// frames by EncodeFrame, and passed downstream from DeliverPacket.
class AudioEncoder final : public NamedTransform, public IClAudioEncConfig, public SettingsSource {
 public:
  AudioEncoder(LPUNKNOWN outer, const EncoderProfile& p)
      : NamedTransform("audio encoder", outer, *p.clsid, L"Audio In", L"Audio Out"), ns_(p.ns) {}

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // With ns_ set the settings interface is not offered, so configured_ stays false and the
    // default bit rate applies.
    if (!ns_ && riid == IID_IClAudioEncConfig) return GetInterface(static_cast<IClAudioEncConfig*>(this), ppv);
    return NamedTransform::NonDelegatingQueryInterface(riid, ppv);
  }

  HRESULT CheckInputType(const CMediaType* mt) override {
    // The size check must come before the cast below, which reads a whole WAVEFORMATEX.
    if (mt->majortype != MEDIATYPE_Audio || mt->subtype != MEDIASUBTYPE_PCM || mt->formattype != FORMAT_WaveFormatEx ||
        mt->cbFormat < sizeof(WAVEFORMATEX))
      return VFW_E_TYPE_NOT_ACCEPTED;
    const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
    // These are the three sampling rates of MPEG-1 audio.
    const bool rate = wf->nSamplesPerSec == 32000 || wf->nSamplesPerSec == 44100 || wf->nSamplesPerSec == 48000;
    return wf->wBitsPerSample == 16 && (wf->nChannels == 1 || wf->nChannels == 2) && rate ? S_OK
                                                                                           : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (CheckInputType(in) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    return out->majortype == MEDIATYPE_Audio && out->subtype == MEDIASUBTYPE_MPEG1AudioPayload
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT SetMediaType(PIN_DIRECTION dir, const CMediaType* mt) override {
    if (dir == PINDIR_INPUT) {
      // The output type and the encoder are both built from these values, so the input type has to
      // be set before them.
      const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
      rate_ = static_cast<int>(wf->nSamplesPerSec);
      channels_ = wf->nChannels;
    }
    return S_OK;
  }
  HRESULT GetMediaType(int pos, CMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    mt->InitMediaType();
    mt->SetType(&MEDIATYPE_Audio);
    mt->SetSubtype(&MEDIASUBTYPE_MPEG1AudioPayload);
    mt->SetFormatType(&FORMAT_WaveFormatEx);
    auto* wf = reinterpret_cast<WAVEFORMATEX*>(mt->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    if (!wf) return E_OUTOFMEMORY;
    wf->wFormatTag = WAVE_FORMAT_MPEG;
    // Output is stereo even for mono input, as Receive doubles the single channel.
    wf->nChannels = 2;
    wf->nSamplesPerSec = static_cast<DWORD>(rate_);
    // For example, 224000 bit/s gives 28000 bytes per second.
    wf->nAvgBytesPerSec = static_cast<DWORD>(Rate() / 8);
    wf->nBlockAlign = 1;
    return S_OK;
  }
  // A Layer II frame takes 144 * bit rate / sampling rate bytes, so 384 kbit/s at 32 kHz needs
  // 1728.
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override {
    // Above a Layer II frame at 384 kbit/s.
    return SetBuffers(alloc, props, 8, 4096);
  }
  // Not part of the data path, since Receive does not call it.
  HRESULT Transform(IMediaSample*, IMediaSample*) override { return E_UNEXPECTED; }

  HRESULT StartStreaming() override {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return E_FAIL;
    ctx_.reset(avcodec_alloc_context3(codec));
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!ctx_ || !frame_ || !packet_) return E_OUTOFMEMORY;
    // Interleaved 16-bit samples, the same layout as pending_, so a frame can be copied in one
    // piece.
    ctx_->sample_fmt = AV_SAMPLE_FMT_S16;
    ctx_->sample_rate = rate_;
    // The bit rate is read here, so a SetConfig during streaming changes the encoder only at the
    // next start.
    ctx_->bit_rate = Rate();
    av_channel_layout_default(&ctx_->ch_layout, 2);
    ctx_->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(ctx_.get(), codec, nullptr) < 0) return E_FAIL;
    {
      std::lock_guard<std::mutex> lock(lock_);
      s_.usedBitRate = ctx_->bit_rate;
    }
    // Leftover samples and the sample clock are reset, so each run begins at time 0.
    pending_.clear();
    next_ = 0;
    return S_OK;
  }
  HRESULT StopStreaming() override {
    packet_.reset();
    frame_.reset();
    ctx_.reset();
    return S_OK;
  }

  HRESULT Receive(IMediaSample* sample) override {
    // The encoder exists only between StartStreaming and StopStreaming.
    if (!ctx_) return VFW_E_WRONG_STATE;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const auto* pcm = reinterpret_cast<const int16_t*>(data);
    // Samples per channel: 4608 bytes of 16-bit stereo make 1152.
    const size_t count = static_cast<size_t>(sample->GetActualDataLength()) / (2 * channels_);
    for (size_t i = 0; i < count; ++i) {
      pending_.push_back(pcm[i * channels_]);
      // For mono the index is channels_ - 1 = 0, repeating the same sample; for stereo it is 1,
      // the right channel.
      pending_.push_back(pcm[i * channels_ + (channels_ - 1)]);
    }
    const size_t frame = static_cast<size_t>(ctx_->frame_size) * 2;
    size_t used = 0;
    // used moves past each encoded frame and the vector is erased once afterwards, avoiding a
    // shift per frame. With 1152-sample frames, 5000 pending values make two frames of 2304 and
    // leave 392.
    for (; pending_.size() - used >= frame; used += frame) {
      HRESULT hr = EncodeFrame(pending_.data() + used);
      if (FAILED(hr)) {
        // Tells the graph that streaming has failed, besides returning the error upstream.
        NotifyEvent(EC_ERRORABORT, hr, 0);
        return hr;
      }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(used));
    return S_OK;
  }
  HRESULT EndOfStream() override {
    if (ctx_) {
      if (!pending_.empty()) {
        // Receive leaves less than a whole frame behind, so this only ever lengthens the buffer.
        pending_.resize(static_cast<size_t>(ctx_->frame_size) * 2, 0);  // the last frame padded with silence
        EncodeFrame(pending_.data());
        pending_.clear();
      }
      // A null frame drains the encoder. This must precede the base call, which passes the end of
      // stream on, so the last packets arrive before it.
      Flush(nullptr);
    }
    return NamedTransform::EndOfStream();
  }

  STDMETHODIMP SetConfig(const LONG* block13) override {
    if (!block13) return E_POINTER;
    std::lock_guard<std::mutex> lock(lock_);
    // The caller's block must be at least as large as audioBlock.
    std::memcpy(s_.audioBlock, block13, sizeof s_.audioBlock);
    configured_ = true;
    return S_OK;
  }
  CODEC_SLOT_IMPL(3) CODEC_SLOT_IMPL(4) CODEC_SLOT_IMPL(5) CODEC_SLOT_IMPL(6)

  void Settings(EncoderSettings* out) override {
    std::lock_guard<std::mutex> lock(lock_);
    *out = s_;
  }

 private:
  // Takes lock_, which is not recursive, so callers must not already hold it.
  long long Rate() {
    std::lock_guard<std::mutex> lock(lock_);
    return AudioBitRate(s_.audioBlock, configured_);
  }

  HRESULT EncodeFrame(const int16_t* samples) {
    frame_->format = AV_SAMPLE_FMT_S16;
    frame_->nb_samples = ctx_->frame_size;
    frame_->sample_rate = rate_;
    av_channel_layout_default(&frame_->ch_layout, 2);
    // Format, sample count and channel layout must be set first, because the buffer is sized from
    // them.
    if (av_frame_get_buffer(frame_.get(), 0) < 0) return E_OUTOFMEMORY;
    // Four bytes per sample pair: two channels of 16 bits, or 4608 bytes for 1152 samples.
    std::memcpy(frame_->data[0], samples, static_cast<size_t>(ctx_->frame_size) * 4);
    frame_->pts = next_;
    next_ += ctx_->frame_size;
    HRESULT hr = Flush(frame_.get());
    // Drops this reference so the next call can attach a new buffer to the same frame object.
    av_frame_unref(frame_.get());
    return hr;
  }

  HRESULT Flush(const AVFrame* f) {
    // The codecs:: qualifier reaches the shared helper, which the member of the same name would
    // otherwise hide.
    return codecs::EncodeFrame(ctx_.get(), packet_.get(), f, [this](const AVPacket* pkt) { return DeliverPacket(pkt); });
  }

  HRESULT DeliverPacket(const AVPacket* pkt) {
    // Timestamps count samples: 1152 at 48 kHz is 240000, or 24 ms. Both ends are derived from the
    // running count instead of adding rounded durations, so rounding errors do not build up.
    REFERENCE_TIME start = pkt->pts * 10000000 / rate_;
    REFERENCE_TIME stop = (pkt->pts + ctx_->frame_size) * 10000000 / rate_;
    HRESULT hr = DeliverEncoded(m_pOutput, pkt, TRUE, start, stop);
    // Locked only after delivery, so downstream work never runs under lock_. The unit is counted
    // even if delivery failed.
    std::lock_guard<std::mutex> lock(lock_);
    ++s_.unitsOut;
    return hr;
  }

  bool ns_;
  int rate_ = 48000;
  int channels_ = 2;
  bool configured_ = false;
  AvContext ctx_;
  AvFrame frame_;
  AvPacket packet_;
  std::vector<int16_t> pending_;  // stereo samples not yet in a frame
  // Timestamp of the next frame, in samples since streaming started.
  int64_t next_ = 0;
  // Guards s_ and configured_, which are also reached through SetConfig and Settings; the encoder
  // objects and pending_ are used without it.
  std::mutex lock_;
  EncoderSettings s_;
};

}  // namespace

CUnknown* NewAudioEncoder(const EncoderProfile& p, LPUNKNOWN outer) {
  return new (std::nothrow) AudioEncoder(outer, p);
}

}  // namespace codecs
