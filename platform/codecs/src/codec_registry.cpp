// The classes of this folder: built-in class registration and the filter
// registry entries intelligent connect reads.
#include <mutex>

#include "codecs/decoders.h"
#include "codecs/encoders.h"
#include "com/objbase.h"
#include "dec_audio.h"
#include "dec_video.h"
#include "dshow/setup.h"
#include "enc_filters.h"

namespace codecs {

namespace {

// One row per video decoder class. RegisterVideo walks the table by index to register the creation
// functions and ForEachFilter walks it to describe the filters, so a new row reaches both. The
// last member holds the interface bits; kCaptions also adds a third pin to the registration.
const VideoProfile kVideo[] = {
    {&CLSID_DecoderKind1Video, L"Video Decoder", AV_CODEC_ID_MPEG2VIDEO, kPages},
    {&CLSID_DecoderKind2Video, L"Video Decoder", AV_CODEC_ID_MPEG2VIDEO, kGrab | kCaptions},
    {&CLSID_DecoderKind2H264, L"H.264 Decoder", AV_CODEC_ID_H264, kGrab},
    {&CLSID_DecoderKind3Video, L"Video Decoder", AV_CODEC_ID_MPEG2VIDEO, 0},
    {&CLSID_DecoderKind4Video, L"Video Decoder", AV_CODEC_ID_MPEG2VIDEO, kKsSnapshot},
    {&CLSID_DecoderKind5Video, L"Video Decoder", AV_CODEC_ID_MPEG2VIDEO, kDisplay | kOption | kAdjust},
    {&CLSID_DecoderKind5H264, L"H.264 Decoder", AV_CODEC_ID_H264, kDisplay},
};
// The two flags choose which settings interfaces AudioDecoder hands out; with both false it offers
// neither.
const AudioProfile kAudio[] = {
    {&CLSID_DecoderKind1Audio, L"Audio Decoder", false, false},
    {&CLSID_DecoderKind2Audio, L"Audio Decoder", true, false},
    {&CLSID_DecoderKind3Audio, L"Audio Decoder", false, false},
    {&CLSID_DecoderKind4Audio, L"Audio Decoder", false, false},
    {&CLSID_DecoderKind5Audio, L"Audio Decoder", false, true},
};

// Turns a new object into the interface the caller asked for. A fresh CUnknown has no references,
// so a temporary one is held during the query: on success the caller's reference outlives it, on
// failure the release deletes the object. A null obj is reported as E_OUTOFMEMORY.
HRESULT Hand(CUnknown* obj, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!obj) return E_OUTOFMEMORY;
  obj->NonDelegatingAddRef();
  HRESULT hr = obj->NonDelegatingQueryInterface(riid, ppv);
  obj->NonDelegatingRelease();
  return hr;
}

// A creation function gets no argument that tells which class is wanted, so the table index is
// built into the template and each row has a function of its own.
template <size_t N>
HRESULT CreateVideo(LPUNKNOWN outer, REFIID riid, void** ppv) {
  return Hand(new (std::nothrow) VideoDecoder(outer, kVideo[N]), riid, ppv);
}
template <size_t N>
HRESULT CreateAudio(LPUNKNOWN outer, REFIID riid, void** ppv) {
  return Hand(new (std::nothrow) AudioDecoder(outer, kAudio[N]), riid, ppv);
}
template <size_t N>
HRESULT CreateEncoderFilter(LPUNKNOWN outer, REFIID riid, void** ppv) {
  return Hand(NewEncoderFilter(kEncoderProfiles[N], outer), riid, ppv);
}

// The fold makes one registration call per index, in table order.
template <size_t... I>
void RegisterVideo(std::index_sequence<I...>) {
  (com::RegisterBuiltinClass(*kVideo[I].clsid, CreateVideo<I>), ...);
}
template <size_t... I>
void RegisterAudio(std::index_sequence<I...>) {
  (com::RegisterBuiltinClass(*kAudio[I].clsid, CreateAudio<I>), ...);
}
template <size_t... I>
void RegisterEncoders(std::index_sequence<I...>) {
  (com::RegisterBuiltinClass(*kEncoderProfiles[I].clsid, CreateEncoderFilter<I>), ...);
}

// ForEachFilter gives the lengths of these type lists as literal numbers, so adding a type here
// means raising the number there too.
const REGPINTYPES kMpeg2In[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_MPEG2_VIDEO},
                                {&MEDIATYPE_Video, &MEDIASUBTYPE_MPEG1Payload}};
const REGPINTYPES kH264In[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_H264}};
const REGPINTYPES kVideoOut[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_RGB32}, {&MEDIATYPE_Video, &MEDIASUBTYPE_YUY2}};
const REGPINTYPES kCaptionOut[] = {{&MEDIATYPE_AUXLine21Data, &MEDIASUBTYPE_Line21_BytePair}};
const REGPINTYPES kAudioIn[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG2_AUDIO},
                                {&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG1AudioPayload},
                                {&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG1Payload},
                                {&MEDIATYPE_Audio, &MEDIASUBTYPE_DOLBY_AC3}};
const REGPINTYPES kAudioOut[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};

}  // namespace

void RegisterCodecClasses() {
  // Both filter registrations below come through here, so repeated calls are normal. Threads
  // arriving during the first call wait until it has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterVideo(std::make_index_sequence<std::size(kVideo)>());
    RegisterAudio(std::make_index_sequence<std::size(kAudio)>());
    RegisterEncoders(std::make_index_sequence<kEncoderProfileCount>());
    RegisterDecoderPages();
  });
}

namespace {

// Hands each filter's registration data to enter (HRESULT(const AMOVIESETUP_FILTER&)).
template <class Enter>
HRESULT ForEachFilter(Enter enter) {
  // The pin array and the filter record live on the stack for one pass of the loop, so enter must
  // copy whatever it wants to keep. The first failure ends the walk, with the filters before it
  // already entered.
  for (const auto& v : kVideo) {
    const bool h264 = v.codec == AV_CODEC_ID_H264;
    const REGFILTERPINS pins[] = {
        {L"Video In", FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, h264 ? 1u : 2u, h264 ? kH264In : kMpeg2In},
        {L"Video Out", FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 2, kVideoOut},
        {L"~CC Out", FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, kCaptionOut}};
    // The caption pin stands last in the array, so a count of 2 leaves it out and 3 includes it.
    const AMOVIESETUP_FILTER f = {v.clsid, v.name, MERIT_NORMAL, (v.interfaces & kCaptions) ? 3u : 2u, pins};
    HRESULT hr = enter(f);
    if (FAILED(hr)) return hr;
  }
  for (const auto& a : kAudio) {
    const REGFILTERPINS pins[] = {{L"Audio In", FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 4, kAudioIn},
                                  {L"Audio Out", FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, kAudioOut}};
    const AMOVIESETUP_FILTER f = {a.clsid, a.name, MERIT_NORMAL, 2, pins};
    HRESULT hr = enter(f);
    if (FAILED(hr)) return hr;
  }
  // Encoders and their kin are only ever created by class id.
  for (size_t i = 0; i < kEncoderProfileCount; ++i) {
    // With this merit intelligent connect passes the filters over, so no pins are described.
    const AMOVIESETUP_FILTER f = {kEncoderProfiles[i].clsid, kEncoderProfiles[i].name, MERIT_DO_NOT_USE, 0, nullptr};
    HRESULT hr = enter(f);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT RegisterCodecFilters() {
  // The classes come first, so that a filter found through its registration can also be created.
  RegisterCodecClasses();
  return ForEachFilter([](const AMOVIESETUP_FILTER& f) { return dshow::RegisterFilter(f, true); });
}

void RegisterBuiltinCodecFilters() {
  RegisterCodecClasses();
  // The callback answers S_OK each time, so the walk reaches the end of all three tables and its
  // result carries no information.
  ForEachFilter([](const AMOVIESETUP_FILTER& f) {
    dshow::RegisterBuiltinFilter(f);
    return S_OK;
  });
}

// The filter's real class decides which settings are read; when neither cast succeeds, out is left
// as it was.
bool GetDecoderSettings(IBaseFilter* filter, DecoderSettings* out) {
  if (auto* v = AsVideoDecoder(filter)) {
    v->Settings(out);
    return true;
  }
  if (auto* a = AsAudioDecoder(filter)) {
    a->Settings(out);
    return true;
  }
  return false;
}

}  // namespace codecs
