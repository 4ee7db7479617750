// CTunerGraph's picture values (brightness, hue, sharpness, contrast,
// saturation, each 0..50 at the interface) mapped onto the decoder of the
// decoder kind. The analog picture has no capture graph here, so the digital
// decoder answers, and Reset (analog only) leaves the values alone.
#include <cstdint>

#include "TunerGraphInternal.h"
#include "bda/ks.h"
#include "codecs/codec_ids.h"
#include "devices/TunerGraph.h"
#include "dshow/strmif.h"

namespace {

// Positions in the caller's array v, which must hold five ints. Kind 2 takes its values in this
// same order, while kinds 4 and 5 need them rearranged.
enum { kBrightness, kHue, kSharpness, kContrast, kSaturation };
constexpr DWORD kKind4Adjust = 3;  // brightness, contrast, hue, saturation as four int32

// The result carries the reference QueryInterface added, so the caller releases it. It is null
// when the object is null or lacks the interface.
template <class T>
T* QueryOn(IUnknown* object, REFIID iid) {
  T* p = nullptr;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&p));
  return p;
}

}  // namespace

// v keeps its former contents when the decoder is of another kind, lacks the interface or fails
// the read, so callers should fill in defaults first.
void CTunerGraph::GetVideoProcAmp(int* v) {
  if (!v) return;
  if (decoderKind_ == 2) {
    auto* grab = QueryOn<IDecoderFrameGrab>(IsH264Decoder() ? h264Decoder_ : videoDecoder_, IID_IDecoderFrameGrab);
    if (!grab) return;
    LONG d[5] = {};
    if (SUCCEEDED(grab->GetAdjustment(&d[0], &d[1], &d[2], &d[3], &d[4])))
      for (int i = 0; i < 5; ++i) v[i] = static_cast<int>((d[i] * 5 + 1275) / 51);
    grab->Release();
  } else if (decoderKind_ == 4) {
    auto* props = QueryOn<IKsPropertySet>(videoDecoder_, IID_IKsPropertySet);
    if (!props) return;
    int32_t d[4] = {};
    DWORD returned = 0;
    if (SUCCEEDED(props->Get(PROPSETID_DecoderKind4Snapshot, kKind4Adjust, nullptr, 0, d, sizeof d, &returned))) {
      // The decoder's order differs from v's, hence the table. The scale maps -128 to 0 and 127 to
      // (1270 + 1280) / 51 = 50.
      const int order[4] = {kBrightness, kContrast, kHue, kSaturation};  // sharpness is not read
      for (int i = 0; i < 4; ++i) v[order[i]] = (d[i] * 10 + 1280) / 51;
    }
    props->Release();
  } else if (decoderKind_ == 5) {
    auto* adjust = QueryOn<IDecoderVideoAdjust>(videoDecoder_, IID_IDecoderVideoAdjust);
    if (!adjust) return;
    LONG levels[3] = {}, picture[4] = {};
    // Both reads must succeed before v is written, so a failure cannot leave it half updated.
    if (SUCCEEDED(adjust->GetLevels(&levels[0], &levels[1], &levels[2])) &&
        SUCCEEDED(adjust->GetPicture(&picture[0], &picture[1], &picture[2], &picture[3]))) {
      v[kBrightness] = static_cast<int>((picture[0] + 100) / 4);
      v[kHue] = static_cast<int>((picture[1] + 100) / 4);
      v[kSharpness] = static_cast<int>((picture[2] + 100) / 4);
      // Contrast has its own offset: 155 gives 0 and 355 gives 50, where the other values run from
      // -100 to 100.
      v[kContrast] = static_cast<int>((picture[3] - 155) / 4);
      v[kSaturation] = static_cast<int>((levels[2] + 100) / 4);
    }
    adjust->Release();
  }
}

void CTunerGraph::SetVideoProcAmp(const int* v) {
  if (!v) return;
  if (decoderKind_ == 2) {
    auto* grab = QueryOn<IDecoderFrameGrab>(IsH264Decoder() ? h264Decoder_ : videoDecoder_, IID_IDecoderFrameGrab);
    if (!grab) return;
    LONG d[5];
    // Spreads 0..50 over -255..255: 0 gives -255, 25 gives 255 - 255 = 0, and 50 gives 510 - 255 =
    // 255.
    for (int i = 0; i < 5; ++i) d[i] = v[i] * 51 / 5 - 255;
    grab->SetAdjustment(d[0], d[1], d[2], d[3], d[4], 31);
    grab->Release();
  } else if (decoderKind_ == 4) {
    auto* props = QueryOn<IKsPropertySet>(videoDecoder_, IID_IKsPropertySet);
    if (!props) return;
    int32_t d[4];
    const int order[4] = {kBrightness, kContrast, kHue, kSaturation};
    // 50 gives 255 - 128 = 127 and 0 gives -128, the ends of a signed byte.
    for (int i = 0; i < 4; ++i) d[i] = v[order[i]] * 51 / 10 - 128;
    props->Set(PROPSETID_DecoderKind4Snapshot, kKind4Adjust, nullptr, 0, d, sizeof d);
    props->Release();
  } else if (decoderKind_ == 5) {
    auto* adjust = QueryOn<IDecoderVideoAdjust>(videoDecoder_, IID_IDecoderVideoAdjust);
    if (!adjust) return;
    auto level = [&](int i) { return static_cast<LONG>(v[i] * 4 - 100); };
    // Brightness and contrast go to both calls. GetVideoProcAmp reads these two back from the
    // picture values and takes saturation from the levels.
    adjust->SetLevels(level(kBrightness), level(kContrast), level(kSaturation));
    adjust->SetPicture(level(kBrightness), level(kHue), level(kSharpness), static_cast<LONG>(v[kContrast] * 4 + 155));
    adjust->Release();
  }
}

void CTunerGraph::ResetVideoProcAmp(int*) {}
