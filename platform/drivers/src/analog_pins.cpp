/*
 * Produces the sample streams of an analog receiver (packed 4:2:2 video, PCM sound and raw VBI
 * lines) and negotiates the links between analog filters. The stream pins share one AnalogState,
 * whose tuning and lock status decide what each buffer contains. For each stream the base class's
 * worker thread first calls OnThreadStartPlay, which zeroes the position and notes the clock, then
 * calls FillBuffer repeatedly. FillBuffer waits until its position is due, draws or synthesizes
 * the content, stamps it with times counted from that start and advances the position. The link
 * pins agree on a major type alone, and LinkPins joins two of them.
 */
#include "analog_pins.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "analog_teletext.h"
#include "dshow/amline21.h"
#include "dshow/amvideo.h"
#include "dshow/capture.h"
#include "dshow/mtype.h"
#include "test_picture.h"
#include "win32/clock.h"

namespace drivers {

namespace {

// Frame durations in 100 ns units: 400000 is 40 ms, or 25 frames a second, and 333667 is about
// 33.37 ms, or 29.97 frames a second.
constexpr REFERENCE_TIME kPalFrame = 400000;
constexpr REFERENCE_TIME kNtscFrame = 333667;
constexpr int kAudioChunkMs = 20;
constexpr int kVbiLines = 18, kVbiSamples = dshow::wst::kLineSamples;

// Matches single standard values only. Anything else, including 0 or a combination such as 3, gets
// the PAL frame time and the default height.
bool IsNtsc(long standard) { return standard == 1 || standard == 2 || standard == 4; }

// Builds a complete 16-bit type with both rectangles covering the whole picture. The frame time is
// a divisor below, so it must not be zero. A subtype other than UYVY is labelled YUY2.
void VideoType(const GUID& subtype, int width, int height, REFERENCE_TIME frame, CMediaType* mt) {
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Video);
  mt->SetSubtype(&subtype);
  mt->SetFormatType(&FORMAT_VideoInfo);
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  vih->rcSource = {0, 0, width, height};
  vih->rcTarget = vih->rcSource;
  vih->AvgTimePerFrame = frame;
  vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih->bmiHeader.biWidth = width;
  vih->bmiHeader.biHeight = height;
  vih->bmiHeader.biPlanes = 1;
  vih->bmiHeader.biBitCount = 16;
  vih->bmiHeader.biCompression = subtype == MEDIASUBTYPE_UYVY ? MAKEFOURCC('U', 'Y', 'V', 'Y') : MAKEFOURCC('Y', 'U', 'Y', '2');
  vih->bmiHeader.biSizeImage = DibImageSize(vih->bmiHeader);
  // Bytes per frame times 8, times frames per second: 640x480 has 614400 bytes, which at 400000
  // units a frame gives 122880000 bits a second. Doubles keep the intermediate product from
  // overflowing 32 bits.
  vih->dwBitRate = static_cast<DWORD>(static_cast<double>(vih->bmiHeader.biSizeImage) * 8 * 1e7 / frame);
  mt->SetSampleSize(vih->bmiHeader.biSizeImage);
  mt->SetTemporalCompression(FALSE);
}

// Returns null unless the format block is a VIDEOINFOHEADER of full size, so callers can read its
// fields after a null check. The pointer refers to the media type's own block and is valid only
// while that block stays in place.
const VIDEOINFOHEADER* VideoInfo(const AM_MEDIA_TYPE& mt) {
  if (mt.formattype != FORMAT_VideoInfo || mt.cbFormat < sizeof(VIDEOINFOHEADER) || !mt.pbFormat) return nullptr;
  return reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
}

}  // namespace

// Writes w * h * 2 bytes, top row first. The width must be even, because each group of four bytes
// holds two pixels that share one U and one V.
void DrawCaptureFrame(uint8_t* out, int w, int h, bool uyvy, const std::string& title, const std::string& clockText,
                      int frame) {
  const size_t size = static_cast<size_t>(w) * h * 2;
  // An empty title means no picture: the frame becomes black, with luma 16 and neutral chroma 128,
  // in the byte order asked for.
  if (title.empty()) {
    for (size_t i = 0; i < size; i += 4) {
      if (uyvy) {
        out[i] = 128, out[i + 1] = 16, out[i + 2] = 128, out[i + 3] = 16;
      } else {
        out[i] = 16, out[i + 1] = 128, out[i + 2] = 16, out[i + 3] = 128;
      }
    }
    return;
  }
  std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(static_cast<size_t>(w / 2) * ((h + 1) / 2)), v(u.size());
  ts::Planes p{y.data(), u.data(), v.data(), w, w / 2, w / 2, w, h};
  ts::DrawTestPicture(p, title, clockText, frame);
  for (int row = 0; row < h; ++row) {
    uint8_t* line = out + static_cast<size_t>(row) * w * 2;
    const uint8_t* ly = &y[static_cast<size_t>(row) * w];
    const uint8_t* lu = &u[static_cast<size_t>(row / 2) * (w / 2)];
    const uint8_t* lv = &v[static_cast<size_t>(row / 2) * (w / 2)];
    for (int x = 0; x < w; x += 2) {
      uint8_t* px = line + x * 2;
      if (uyvy) {
        px[0] = lu[x / 2], px[1] = ly[x], px[2] = lv[x / 2], px[3] = ly[x + 1];
      } else {
        px[0] = ly[x], px[1] = lu[x / 2], px[2] = ly[x + 1], px[3] = lv[x / 2];
      }
    }
  }
}

CAnalogStream::CAnalogStream(HRESULT* phr, CSource* filter, LPCWSTR name, const GUID& category,
                             std::shared_ptr<AnalogState> state)
    : CSourceStream("Analog stream", phr, filter, name), category_(category), state_(std::move(state)) {}

STDMETHODIMP CAnalogStream::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
  return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

// Reports the category given at construction, which lets a graph builder tell a capture pin from a
// VBI pin.
STDMETHODIMP CAnalogStream::Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD length, DWORD* returned) {
  return dshow::GetPinCategoryProperty(category_, set, id, data, length, returned);
}

STDMETHODIMP CAnalogStream::QuerySupported(REFGUID set, DWORD id, DWORD* support) {
  return dshow::QueryPinCategorySupport(set, id, support);
}

// Marks time zero for WaitUntil. Derived streams reset their position before calling this, so
// position and clock start together.
HRESULT CAnalogStream::OnThreadStartPlay() {
  startMs_ = win32::ClockMs();
  return S_OK;
}

// Waits for an offset in 100 ns units, measured from the start of play and not from the previous
// sample, so rounding to milliseconds does not add up. Offset 1001001 is due 100 ms after the
// start. CheckRequest only looks at a pending thread command and leaves it for the base class
// loop; the interrupted FillBuffer still completes its sample early.
void CAnalogStream::WaitUntil(REFERENCE_TIME offset) {
  const uint64_t due = startMs_ + static_cast<uint64_t>(offset / 10000);
  DWORD command = 0;
  // Real sleeps between looks at the clock, so a stopped virtual clock cannot hold up a stop.
  while (win32::ClockMs() < due && !CheckRequest(&command) && !m_bStopSelf)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

CVideoStream::CVideoStream(HRESULT* phr, CSource* filter, LPCWSTR name, const GUID& category,
                           std::shared_ptr<AnalogState> state)
    : CAnalogStream(phr, filter, name, category, std::move(state)) {
  // The standard is read once here. A later change of standard shows up in GetStreamCaps but does
  // not rewrite format_.
  const bool ntsc = IsNtsc(state_->Tuning().standard);
  VideoType(MEDIASUBTYPE_YUY2, kCaptureDefaultWidth, ntsc ? 480 : kCaptureDefaultHeight, ntsc ? kNtscFrame : kPalFrame,
            &format_);
}

STDMETHODIMP CVideoStream::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IAMStreamConfig) return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
  return CAnalogStream::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CVideoStream::CheckMediaType(const CMediaType* mt) {
  if (*mt->Type() != MEDIATYPE_Video) return VFW_E_TYPE_NOT_ACCEPTED;
  if (*mt->Subtype() != MEDIASUBTYPE_YUY2 && *mt->Subtype() != MEDIASUBTYPE_UYVY) return VFW_E_TYPE_NOT_ACCEPTED;
  const VIDEOINFOHEADER* vih = VideoInfo(*mt);
  if (!vih) return VFW_E_TYPE_NOT_ACCEPTED;
  const LONG w = vih->bmiHeader.biWidth, h = vih->bmiHeader.biHeight;
  // The width must be even for the shared chroma pairs. A negative height fails the lower bound,
  // so bottom-up or top-down flags never reach the drawing code.
  if (w < 16 || w > kCaptureDefaultWidth || (w & 1) || h < 16 || h > kCaptureDefaultHeight) return VFW_E_TYPE_NOT_ACCEPTED;
  if (vih->bmiHeader.biBitCount != 16 || vih->AvgTimePerFrame <= 0) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

// Offers the current format first, then the same size and rate in the other byte order. A peer
// that takes types in order therefore gets what SetFormat chose.
HRESULT CVideoStream::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 1) return VFW_S_NO_MORE_ITEMS;
  CAutoLock l(m_pLock);
  if (pos == 0) {
    *mt = format_;
    return S_OK;
  }
  // This needs no null check: format_ starts as a type built by VideoType and is replaced only by
  // types accepted for this pin.
  const VIDEOINFOHEADER* vih = VideoInfo(format_);
  const GUID& other = format_.subtype == MEDIASUBTYPE_YUY2 ? MEDIASUBTYPE_UYVY : MEDIASUBTYPE_YUY2;
  VideoType(other, vih->bmiHeader.biWidth, vih->bmiHeader.biHeight, vih->AvgTimePerFrame, mt);
  return S_OK;
}

// Keeps format_ equal to the negotiated type, so GetFormat still reports it after a disconnect. A
// refused type leaves format_ unchanged.
HRESULT CVideoStream::SetMediaType(const CMediaType* mt) {
  HRESULT hr = CSourceStream::SetMediaType(mt);
  if (SUCCEEDED(hr)) format_ = *mt;
  return hr;
}

// Raises the peer's request where it is too small and never lowers it: at least three buffers,
// each holding a whole frame. An allocator that grants smaller buffers fails the connection here,
// before streaming starts.
HRESULT CVideoStream::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  const VIDEOINFOHEADER* vih = VideoInfo(m_mt);
  if (!vih) return E_UNEXPECTED;
  ALLOCATOR_PROPERTIES want = *props, got{};
  want.cBuffers = std::max<LONG>(want.cBuffers, 3);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, static_cast<LONG>(DibImageSize(vih->bmiHeader)));
  if (want.cbAlign == 0) want.cbAlign = 1;
  HRESULT hr = alloc->SetProperties(&want, &got);
  if (FAILED(hr)) return hr;
  return got.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT CVideoStream::OnThreadStartPlay() {
  frame_ = 0;
  return CAnalogStream::OnThreadStartPlay();
}

HRESULT CVideoStream::FillBuffer(IMediaSample* sample) {
  const VIDEOINFOHEADER* vih = VideoInfo(m_mt);
  if (!vih) return E_UNEXPECTED;
  const int w = vih->bmiHeader.biWidth, h = std::abs(vih->bmiHeader.biHeight);
  const REFERENCE_TIME interval = vih->AvgTimePerFrame;
  const bool uyvy = m_mt.subtype == MEDIASUBTYPE_UYVY;
  // Frame 3 at 400000 units waits until 120 ms after the start, then is stamped 1200000 to
  // 1600000. The stop time equals the next frame's start, so there are no gaps.
  WaitUntil(frame_ * interval);
  BYTE* out = nullptr;
  sample->GetPointer(&out);
  const LONG size = w * h * 2;
  if (sample->GetSize() < size) return E_UNEXPECTED;

  std::string title;
  // The return value is not needed: a title left empty already makes DrawCaptureFrame paint black,
  // so frames keep flowing without a signal.
  state_->VideoLocked(&title);
  SYSTEMTIME st{};
  GetLocalTime(&st);
  char clock[24];
  std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", st.wHour, st.wMinute, st.wSecond);
  DrawCaptureFrame(out, w, h, uyvy, title, clock, static_cast<int>(frame_));
  REFERENCE_TIME start = frame_ * interval, stop = start + interval;
  sample->SetTime(&start, &stop);
  sample->SetSyncPoint(TRUE);
  sample->SetActualDataLength(size);
  ++frame_;
  return S_OK;
}

// Sets the format for the next connection, or renegotiates an existing one. The type is checked
// first because the code below reads its format block without further tests, and the filter must
// be stopped.
STDMETHODIMP CVideoStream::SetFormat(AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  CMediaType t(*mt);
  if (CheckMediaType(&t) != S_OK) return VFW_E_INVALIDMEDIATYPE;
  CAutoLock l(m_pLock);
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  // Callers often change only the bitmap size: the image size follows it, and
  // so do rectangles that covered the whole old picture or leave the new one.
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(t.pbFormat);
  const VIDEOINFOHEADER* was = VideoInfo(format_);
  const LONG w = vih->bmiHeader.biWidth, h = std::abs(vih->bmiHeader.biHeight);
  const RECT whole = {0, 0, was->bmiHeader.biWidth, std::abs(was->bmiHeader.biHeight)};
  vih->bmiHeader.biSizeImage = DibImageSize(vih->bmiHeader);
  t.SetSampleSize(vih->bmiHeader.biSizeImage);
  // Going from 640x480 to 320x240, a rectangle of {0, 0, 640, 480} becomes {0, 0, 320, 240}, while
  // {0, 0, 160, 120} is kept. An all-zero rectangle also stays as it is.
  for (RECT* r : {&vih->rcSource, &vih->rcTarget})
    if (std::memcmp(r, &whole, sizeof whole) == 0 || r->right > w || r->bottom > h) *r = {0, 0, w, h};
  if (!IsConnected()) {
    format_ = t;
    return S_OK;
  }
  // Reconnected with this very type (a plain reconnect would keep the old one);
  // a refusal leaves the old connection and format.
  IPin* peer = GetConnected();
  // QueryAccept can refuse with S_FALSE, which is a success code, so only S_OK counts as consent.
  if (peer->QueryAccept(&t) != S_OK) return VFW_E_INVALIDMEDIATYPE;
  // GetConnected adds no reference and Disconnect drops the pin's own, so this one keeps the peer
  // alive until the Release below.
  peer->AddRef();
  const CMediaType old = m_mt;
  // Both ends must be disconnected, since Connect refuses a pin that is still connected. On
  // success Connect calls SetMediaType, which updates format_; the fallback with the old type
  // restores it the same way.
  Disconnect();
  peer->Disconnect();
  HRESULT hr = Connect(peer, &t);
  if (FAILED(hr)) {
    peer->Disconnect();
    Connect(peer, &old);
  }
  peer->Release();
  return FAILED(hr) ? hr : S_OK;
}

// Hands out a newly allocated copy, which the caller must free with DeleteMediaType.
STDMETHODIMP CVideoStream::GetFormat(AM_MEDIA_TYPE** mt) {
  if (!mt) return E_POINTER;
  CAutoLock l(m_pLock);
  *mt = CreateMediaType(&format_);
  return *mt ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CVideoStream::GetNumberOfCapabilities(int* count, int* size) {
  if (!count || !size) return E_POINTER;
  *count = 2;
  *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
  return S_OK;
}

// Describes the full-size picture for the standard tuned now, YUY2 at index 0 and UYVY at index 1.
// The caller's caps buffer must have the size reported by GetNumberOfCapabilities. An index out of
// range gives S_FALSE, not an error.
STDMETHODIMP CVideoStream::GetStreamCaps(int index, AM_MEDIA_TYPE** mt, BYTE* caps) {
  if (!mt || !caps) return E_POINTER;
  if (index < 0 || index > 1) return S_FALSE;
  const long standard = state_->Tuning().standard;
  const bool ntsc = IsNtsc(standard);
  const int h = ntsc ? 480 : kCaptureDefaultHeight;
  const REFERENCE_TIME frame = ntsc ? kNtscFrame : kPalFrame;
  CMediaType t;
  VideoType(index == 0 ? MEDIASUBTYPE_YUY2 : MEDIASUBTYPE_UYVY, kCaptureDefaultWidth, h, frame, &t);
  *mt = CreateMediaType(&t);
  if (!*mt) return E_OUTOFMEMORY;
  VIDEO_STREAM_CONFIG_CAPS c{};
  c.guid = FORMAT_VideoInfo;
  c.VideoStandard = static_cast<ULONG>(standard);
  c.InputSize = {kCaptureDefaultWidth, h};
  c.MinCroppingSize = {16, 16};
  c.MaxCroppingSize = {kCaptureDefaultWidth, h};
  c.CropGranularityX = c.CropGranularityY = 2;
  c.CropAlignX = c.CropAlignY = 2;
  c.MinOutputSize = {16, 16};
  c.MaxOutputSize = {kCaptureDefaultWidth, h};
  c.OutputGranularityX = c.OutputGranularityY = 2;
  c.MinFrameInterval = frame;
  c.MaxFrameInterval = 10000000;
  // The smallest picture, 16 by 16 pixels at 16 bits, once a second (the longest frame interval):
  // 4096 bits a second.
  c.MinBitsPerSecond = 16 * 16 * 16;
  c.MaxBitsPerSecond = static_cast<LONG>(static_cast<double>(kCaptureDefaultWidth) * h * 16 * 1e7 / frame);
  std::memcpy(caps, &c, sizeof c);
  return S_OK;
}

CAudioStream::CAudioStream(HRESULT* phr, CSource* filter, LPCWSTR name, std::shared_ptr<AnalogState> state)
    : CAnalogStream(phr, filter, name, PIN_CATEGORY_CAPTURE, std::move(state)) {}

HRESULT CAudioStream::GetMediaType(CMediaType* mt) {
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Audio);
  mt->SetSubtype(&MEDIASUBTYPE_PCM);
  mt->SetFormatType(&FORMAT_WaveFormatEx);
  auto* wf = reinterpret_cast<WAVEFORMATEX*>(mt->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
  wf->wFormatTag = WAVE_FORMAT_PCM;
  wf->nChannels = 2;
  wf->nSamplesPerSec = kCaptureSampleRate;
  wf->wBitsPerSample = 16;
  wf->nBlockAlign = 4;
  wf->nAvgBytesPerSec = kCaptureSampleRate * 4;
  mt->SetSampleSize(4);
  return S_OK;
}

HRESULT CAudioStream::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  ALLOCATOR_PROPERTIES want = *props, got{};
  want.cBuffers = std::max<LONG>(want.cBuffers, 8);
  // Room for one 20 ms chunk of 4-byte stereo samples. At a rate of 48000 this would be 960
  // samples, or 3840 bytes. A smaller grant is not refused here; FillBuffer checks the size of
  // each sample instead.
  want.cbBuffer = std::max<LONG>(want.cbBuffer, kCaptureSampleRate / 1000 * kAudioChunkMs * 4);
  if (want.cbAlign == 0) want.cbAlign = 4;
  HRESULT hr = alloc->SetProperties(&want, &got);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CAudioStream::OnThreadStartPlay() {
  samples_ = 0;
  return CAnalogStream::OnThreadStartPlay();
}

HRESULT CAudioStream::FillBuffer(IMediaSample* sample) {
  const LONGLONG count = kCaptureSampleRate / 1000 * kAudioChunkMs;
  WaitUntil(samples_ * 10000000 / kCaptureSampleRate);
  BYTE* out = nullptr;
  sample->GetPointer(&out);
  if (sample->GetSize() < count * 4) return E_UNEXPECTED;
  bool sound = false;  // a line input with nothing plugged in is silent
  // Without a state the stream is silent. On the tuner route a strength of 20 is enough for sound
  // and 19 is not; other routes need a video lock. Silence is still sent as timed samples, so the
  // stream does not stall.
  if (state_) {
    const bool tuner = state_->Tuning().audioRoute == kXbarAudioTuner;
    sound = tuner ? state_->TunerStrength() >= 20 : state_->VideoLocked();
  }
  auto* pcm = reinterpret_cast<int16_t*>(out);
  for (LONGLONG i = 0; i < count; ++i) {
    // The phase comes from the running sample count, not the index within the chunk, so the 1 kHz
    // tone continues without a click from one buffer to the next.
    const double phase = 2 * M_PI * 1000.0 * static_cast<double>(samples_ + i) / kCaptureSampleRate;
    const int16_t s = sound ? static_cast<int16_t>(8000 * std::sin(phase)) : 0;
    pcm[2 * i] = s;
    pcm[2 * i + 1] = s;
  }
  // Both times use the same formula on the sample count, so one chunk's stop is exactly the next
  // one's start, even when the division rounds.
  REFERENCE_TIME start = samples_ * 10000000 / kCaptureSampleRate;
  REFERENCE_TIME stop = (samples_ + count) * 10000000 / kCaptureSampleRate;
  sample->SetTime(&start, &stop);
  sample->SetSyncPoint(TRUE);
  sample->SetActualDataLength(static_cast<LONG>(count * 4));
  samples_ += count;
  return S_OK;
}

CVbiStream::CVbiStream(HRESULT* phr, CSource* filter, std::shared_ptr<AnalogState> state)
    : CAnalogStream(phr, filter, kVbiPinName, PIN_CATEGORY_VBI, std::move(state)) {}

HRESULT CVbiStream::GetMediaType(CMediaType* mt) {
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_VBI);
  mt->SetSubtype(&MEDIASUBTYPE_VBI_RAW8);
  mt->SetFormatType(&FORMAT_None);
  mt->SetSampleSize(kVbiLines * kVbiSamples);
  return S_OK;
}

HRESULT CVbiStream::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  ALLOCATOR_PROPERTIES want = *props, got{};
  want.cBuffers = std::max<LONG>(want.cBuffers, 4);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, kVbiLines * kVbiSamples);
  if (want.cbAlign == 0) want.cbAlign = 1;
  HRESULT hr = alloc->SetProperties(&want, &got);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CVbiStream::OnThreadStartPlay() {
  frame_ = 0;
  return CAnalogStream::OnThreadStartPlay();
}

// Delivers one block of VBI lines per video frame, at the frame time of the standard tuned now.
// Lines without teletext stay at black level.
HRESULT CVbiStream::FillBuffer(IMediaSample* sample) {
  const REFERENCE_TIME interval = IsNtsc(state_->Tuning().standard) ? kNtscFrame : kPalFrame;
  WaitUntil(frame_ * interval);
  BYTE* out = nullptr;
  sample->GetPointer(&out);
  if (sample->GetSize() < kVbiLines * kVbiSamples) return E_UNEXPECTED;
  std::memset(out, dshow::wst::kBlack, kVbiLines * kVbiSamples);  // black level: no data service
  // A channel received through the tuner carries its teletext on all lines but the last two.
  std::string title;
  const AnalogTuning t = state_->Tuning();
  if (t.mode == 1 && t.videoRoute == kXbarVideoTuner && state_->VideoLocked(&title)) {
    // The packet cycle is built only when the channel title changes, and then starts from its
    // first packet. While the title stays the same, the position carries over, even across a loss
    // of signal.
    if (title != teletextChannel_) {
      teletextChannel_ = title;
      teletext_ = TeletextCycle(title);
      nextPacket_ = 0;
    }
    // Sixteen lines are filled per frame. With a cycle of 40 packets, the first frame sends 0 to
    // 15, the second 16 to 31, and the third 32 to 39 followed by 0 to 7. The test for an empty
    // cycle also guards the index and the modulo.
    for (int line = 0; line < kVbiLines - 2 && !teletext_.empty(); ++line) {
      dshow::wst::EncodeLine(teletext_[nextPacket_], out + line * kVbiSamples);
      nextPacket_ = (nextPacket_ + 1) % teletext_.size();
    }
  }
  REFERENCE_TIME start = frame_ * interval, stop = start + interval;
  sample->SetTime(&start, &stop);
  sample->SetActualDataLength(kVbiLines * kVbiSamples);
  ++frame_;
  return S_OK;
}

CAnalogLinkOutput::CAnalogLinkOutput(CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name, const GUID& major)
    : CBaseOutputPin("Analog link", filter, lock, phr, name), major_(major) {}

// Only the major type has to match; subtype and format are ignored. Two link pins therefore
// connect exactly when they were built for the same kind of signal.
HRESULT CAnalogLinkOutput::CheckMediaType(const CMediaType* mt) {
  return *mt->Type() == major_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAnalogLinkOutput::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  mt->InitMediaType();
  mt->SetType(&major_);
  mt->SetSubtype(&GUID_NULL);
  mt->SetFormatType(&FORMAT_None);
  return S_OK;
}

CAnalogLinkInput::CAnalogLinkInput(CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name, const GUID& major)
    : CBaseInputPin("Analog link", filter, lock, phr, name), major_(major) {}

HRESULT CAnalogLinkInput::CheckMediaType(const CMediaType* mt) {
  return *mt->Type() == major_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Offers the same single type as the output side, so either pin's list leads to an agreement.
HRESULT CAnalogLinkInput::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  mt->InitMediaType();
  mt->SetType(&major_);
  mt->SetSubtype(&GUID_NULL);
  mt->SetFormatType(&FORMAT_None);
  return S_OK;
}

// The null media type leaves the choice to the pins' own type lists. Returns false for a missing
// pin or a refused connection, for example when a pin is already connected.
bool LinkPins(IPin* out, IPin* in) {
  if (!out || !in) return false;
  return SUCCEEDED(out->Connect(in, nullptr));
}

}  // namespace drivers
