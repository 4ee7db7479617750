/*
 * Decodes MPEG audio and AC-3 into 16-bit stereo PCM and sends it downstream. The input type fixes
 * codec and output rate, StartStreaming opens a parser and decoder for it, and Receive cuts the
 * incoming bytes into frames and passes each decoded one to DeliverFrame, which selects channels,
 * sets the time and delivers. A running clock carries the time on to samples that have none.
 * Settings can change while audio runs, so they and the frame counter are guarded by lock_.
 */
#include "dec_audio.h"

#include <cstring>

namespace codecs {

namespace {

constexpr int kOutChannels = 2;

AVCodecID CodecOf(const GUID& subtype) {
  if (subtype == MEDIASUBTYPE_DOLBY_AC3) return AV_CODEC_ID_AC3;
  if (subtype == MEDIASUBTYPE_MPEG2_AUDIO || subtype == MEDIASUBTYPE_MPEG1AudioPayload ||
      subtype == MEDIASUBTYPE_MPEG1Payload || subtype == MEDIASUBTYPE_MPEG1Packet)
    return AV_CODEC_ID_MP2;  // one decoder reads layers I to III
  // CheckInputType reads this value as a refusal of the type.
  return AV_CODEC_ID_NONE;
}

}  // namespace

AudioDecoder::AudioDecoder(LPUNKNOWN outer, const AudioProfile& profile)
    : NamedTransform("audio decoder", outer, *profile.clsid, L"Audio In", L"Audio Out"), profile_(profile) {}

STDMETHODIMP AudioDecoder::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // An interface the profile leaves out falls through to the base class, like an id this filter
  // does not know.
  if (riid == IID_IDecoderAudioSettings && profile_.settings)
    return GetInterface(static_cast<IDecoderAudioSettings*>(this), ppv);
  if (riid == IID_IDecoderAudioOutput && profile_.output)
    return GetInterface(static_cast<IDecoderAudioOutput*>(this), ppv);
  return NamedTransform::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT AudioDecoder::CheckInputType(const CMediaType* mt) {
  if (mt->majortype != MEDIATYPE_Audio || CodecOf(mt->subtype) == AV_CODEC_ID_NONE) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT AudioDecoder::CheckTransform(const CMediaType* in, const CMediaType* out) {
  if (CheckInputType(in) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  // The size test has to precede the cast below, which reads a whole WAVEFORMATEX.
  if (out->majortype != MEDIATYPE_Audio || out->subtype != MEDIASUBTYPE_PCM || out->formattype != FORMAT_WaveFormatEx ||
      out->cbFormat < sizeof(WAVEFORMATEX))
    return VFW_E_TYPE_NOT_ACCEPTED;
  const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(out->pbFormat);
  return wf->wFormatTag == WAVE_FORMAT_PCM && wf->wBitsPerSample == 16 && wf->nChannels == kOutChannels
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioDecoder::SetMediaType(PIN_DIRECTION dir, const CMediaType* mt) {
  if (dir != PINDIR_INPUT) return S_OK;
  codec_ = CodecOf(mt->subtype);
  // Stands when the format block is absent or too short, or its rate lies outside 8000 to 96000:
  // 44100 is taken over, 0 leaves 48000.
  rate_ = 48000;
  if (mt->formattype == FORMAT_WaveFormatEx && mt->cbFormat >= sizeof(WAVEFORMATEX)) {
    const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
    if (wf->nSamplesPerSec >= 8000 && wf->nSamplesPerSec <= 96000) rate_ = static_cast<int>(wf->nSamplesPerSec);
  }
  return S_OK;
}

HRESULT AudioDecoder::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Audio);
  mt->SetSubtype(&MEDIASUBTYPE_PCM);
  mt->SetFormatType(&FORMAT_WaveFormatEx);
  auto* wf = reinterpret_cast<WAVEFORMATEX*>(mt->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
  if (!wf) return E_OUTOFMEMORY;
  wf->wFormatTag = WAVE_FORMAT_PCM;
  wf->nChannels = kOutChannels;
  wf->nSamplesPerSec = static_cast<DWORD>(rate_);
  wf->wBitsPerSample = 16;
  wf->nBlockAlign = kOutChannels * 2;
  // At 48000 Hz this is 48000 * 4 = 192000 bytes per second.
  wf->nAvgBytesPerSec = wf->nSamplesPerSec * wf->nBlockAlign;
  mt->SetSampleSize(wf->nBlockAlign);
  return S_OK;
}

HRESULT AudioDecoder::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  // The longest frame, with room for resampled lengths.
  return SetBuffers(alloc, props, 4, static_cast<LONG>(6 * 1536 * kOutChannels * 2));
}

HRESULT AudioDecoder::StartStreaming() {
  const AVCodec* codec = avcodec_find_decoder(codec_);
  if (!codec) return E_FAIL;
  ctx_.reset(avcodec_alloc_context3(codec));
  parser_.reset(av_parser_init(codec_));
  frame_.reset(av_frame_alloc());
  packet_.reset(av_packet_alloc());
  if (!ctx_ || !parser_ || !frame_ || !packet_) return E_OUTOFMEMORY;
  ctx_->thread_count = 1;
  // An untimed first sample must not continue the clock of an earlier run.
  clockValid_ = false;
  return avcodec_open2(ctx_.get(), codec, nullptr) < 0 ? E_FAIL : S_OK;
}

HRESULT AudioDecoder::StopStreaming() {
  packet_.reset();
  frame_.reset();
  parser_.reset();
  // A null ctx_ marks the stopped state: Receive then refuses samples, and EndOfStream and
  // EndFlush leave the decoder alone.
  ctx_.reset();
  return S_OK;
}

HRESULT AudioDecoder::Receive(IMediaSample* sample) {
  if (!ctx_) return VFW_E_WRONG_STATE;
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data))) return E_POINTER;
  const LONG size = sample->GetActualDataLength();
  REFERENCE_TIME start = 0, stop = 0;
  bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  if (!timed && clockValid_) {  // an untimed sample goes on from the last frame's end
    start = clock_;
    timed = true;
  }
  // libavcodec may read past the end of its input, so the data is copied into a buffer with the
  // zeroed padding it requires.
  std::vector<uint8_t> input(static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  if (size > 0) std::memcpy(input.data(), data, static_cast<size_t>(size));
  const uint8_t* p = input.data();
  int left = size;
  while (left > 0) {
    uint8_t* out = nullptr;
    int outSize = 0;
    // The parser keeps an incomplete frame between calls, so a frame split over two samples comes
    // out while the second is read. Until a frame is complete, outSize is 0.
    int used = av_parser_parse2(parser_.get(), ctx_.get(), &out, &outSize, p, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) return S_OK;
    p += used;
    left -= used;
    if (outSize <= 0) continue;
    packet_->data = out;
    packet_->size = outSize;
    // A frame the decoder rejects is skipped and the loop goes on with the next.
    if (avcodec_send_packet(ctx_.get(), packet_.get()) < 0) continue;
    while (avcodec_receive_frame(ctx_.get(), frame_.get()) >= 0) {
      // start moves on with each timed delivery: two 1152-sample frames at 48000 Hz in a sample
      // starting at 0 get the times 0 and 240000.
      HRESULT hr = DeliverFrame(frame_.get(), &start, &timed);
      av_frame_unref(frame_.get());
      if (FAILED(hr)) return hr;
    }
  }
  clock_ = start;
  clockValid_ = timed;
  return S_OK;
}

HRESULT AudioDecoder::EndOfStream() {
  if (ctx_) {  // the frame the parser still holds, then what the decoder holds
    uint8_t* out = nullptr;
    int outSize = 0;
    // Empty input tells the parser that the stream has ended, which makes it give up its last
    // frame.
    av_parser_parse2(parser_.get(), ctx_.get(), &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    REFERENCE_TIME start = clock_;
    bool timed = clockValid_;
    if (outSize > 0) {
      packet_->data = out;
      packet_->size = outSize;
      avcodec_send_packet(ctx_.get(), packet_.get());
    }
    // A null packet starts draining; after it the decoder takes no input until it is flushed or
    // opened anew.
    avcodec_send_packet(ctx_.get(), nullptr);
    while (avcodec_receive_frame(ctx_.get(), frame_.get()) >= 0) {
      DeliverFrame(frame_.get(), &start, &timed);
      av_frame_unref(frame_.get());
    }
  }
  // Passed on last, so that the drained audio arrives ahead of the end of the stream.
  return NamedTransform::EndOfStream();
}

// Answers 1 to play the first channel on both sides, 2 for the second, 0 to leave them alone. With
// the output interface in the profile only channel counts (76 gives 1, 82 gives 2); otherwise
// channelMode 1 or 2 is used directly.
int AudioDecoder::Selection() {
  std::lock_guard<std::mutex> lock(lock_);
  if (profile_.output) return settings_.channel == 76 ? 1 : settings_.channel == 82 ? 2 : 0;
  return settings_.channelMode == 1 || settings_.channelMode == 2 ? settings_.channelMode : 0;
}

HRESULT AudioDecoder::DeliverFrame(const AVFrame* f, REFERENCE_TIME* start, bool* timed) {
  std::vector<int16_t> pcm;
  ToPcm16(f, kOutChannels, &pcm);
  const int selection = Selection();
  // Works on left/right pairs: (5, 9) becomes (5, 5) for selection 1 and (9, 9) for 2.
  for (size_t i = 0; selection && i + 1 < pcm.size(); i += 2) {
    if (selection == 1) pcm[i + 1] = pcm[i];
    else pcm[i] = pcm[i + 1];
  }
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Counted before the connection test, so frames decoded without a connected output are
    // included.
    ++settings_.framesDecoded;
  }
  if (!m_pOutput || !m_pOutput->IsConnected() || pcm.empty()) return S_OK;
  IMediaSample* out = nullptr;
  HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  const LONG bytes = static_cast<LONG>(pcm.size() * sizeof(int16_t));
  BYTE* buffer = nullptr;
  out->GetPointer(&buffer);
  if (out->GetSize() < bytes) {
    out->Release();
    return E_FAIL;
  }
  std::memcpy(buffer, pcm.data(), static_cast<size_t>(bytes));
  out->SetActualDataLength(bytes);
  out->SetSyncPoint(TRUE);
  if (*timed && f->sample_rate > 0) {
    // Times are in 100 ns units and round down: 1152 samples at 44100 Hz last 261224.
    REFERENCE_TIME stop = *start + static_cast<REFERENCE_TIME>(f->nb_samples) * 10000000 / f->sample_rate;
    out->SetTime(start, &stop);
    *start = stop;
  }
  hr = m_pOutput->Deliver(out);
  out->Release();
  return hr;
}

HRESULT AudioDecoder::EndFlush() {
  {
    CAutoLock r(&m_csReceive);  // a sample still on its way finishes first
    if (ctx_) avcodec_flush_buffers(ctx_.get());
    // After a flush, an untimed sample must not continue from the audio before it.
    clockValid_ = false;
  }
  return NamedTransform::EndFlush();
}

STDMETHODIMP AudioDecoder::SetOutputMode(LONG mode) {
  std::lock_guard<std::mutex> lock(lock_);
  // Kept for Settings to report; Selection and DeliverFrame do not read it.
  settings_.outputMode = mode;
  return S_OK;
}

STDMETHODIMP AudioDecoder::SetChannelMode(LONG channels) {
  std::lock_guard<std::mutex> lock(lock_);
  // Any value is stored, but only 1 and 2 change the sound, from the next frame on.
  settings_.channelMode = channels;
  return S_OK;
}

STDMETHODIMP AudioDecoder::SetSpeakers(LONG a, LONG b) {
  std::lock_guard<std::mutex> lock(lock_);
  settings_.speakers[0] = a;
  settings_.speakers[1] = b;
  return S_OK;
}

STDMETHODIMP AudioDecoder::SetChannel(LONG channel) {
  std::lock_guard<std::mutex> lock(lock_);
  settings_.channel = channel;
  return S_OK;
}

void AudioDecoder::Settings(DecoderSettings* out) {
  // The copy is made under the lock, so a setter on another thread cannot leave it half changed.
  std::lock_guard<std::mutex> lock(lock_);
  *out = settings_;
}

// Gives null for a null pointer or a filter of another class.
AudioDecoder* AsAudioDecoder(IBaseFilter* filter) { return dynamic_cast<AudioDecoder*>(filter); }

}  // namespace codecs
