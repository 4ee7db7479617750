// CTunerGraph's small analog routines beside the tuning graph: crossbar pins
// by physical type, the routing of the audio decoder output, and the TV sound
// modes of the analog capture graph's TV audio filter.
#include <initializer_list>

#include "DeviceEnumeration.h"
#include "devices/TunerGraph.h"
#include "dshow/amtvtuner.h"

namespace {

// The mode after current among the available ones: mono, stereo, then the
// languages; language C, else mono, when nothing further is available.
long NextTvAudioMode(long available, long current) {
  const long fallback = available & AMTVAUDIO_MODE_LANG_C ? AMTVAUDIO_MODE_LANG_C : AMTVAUDIO_MODE_MONO;
  auto first = [available](std::initializer_list<long> modes, long otherwise) {
    for (long m : modes)
      if (available & m) return m;
    return otherwise;
  };
  switch (current) {
    case AMTVAUDIO_MODE_MONO:
      return first({AMTVAUDIO_MODE_STEREO, AMTVAUDIO_MODE_LANG_A, AMTVAUDIO_MODE_LANG_B, AMTVAUDIO_MODE_LANG_C},
                   AMTVAUDIO_MODE_MONO);
    case AMTVAUDIO_MODE_STEREO: return first({AMTVAUDIO_MODE_LANG_A, AMTVAUDIO_MODE_LANG_B}, fallback);
    case AMTVAUDIO_MODE_LANG_A: return first({AMTVAUDIO_MODE_LANG_B}, fallback);
    case AMTVAUDIO_MODE_LANG_B: return fallback;
    default: return AMTVAUDIO_MODE_MONO;
  }
}

}  // namespace

HRESULT CTunerGraph::GetCrossbarPinIndex(IAMCrossbar* crossbar, long physicalType, BOOL outputSide, long* n) {
  if (!crossbar || !n) return E_POINTER;
  long outputs = 0, inputs = 0;
  if (FAILED(crossbar->get_PinCounts(&outputs, &inputs))) return E_FAIL;
  const long count = outputSide ? outputs : inputs;
  long seen = 0;
  for (long i = 0; i < count; ++i) {
    long related = 0, type = 0;
    if (FAILED(crossbar->get_CrossbarPinInfo(outputSide ? FALSE : TRUE, i, &related, &type)) || type != physicalType)
      continue;
    if (seen++ == *n) {
      *n = i;
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT CTunerGraph::RouteCrossbar(IAMCrossbar* crossbar, long inputType, BOOL connect, long n) {
  long output = 0;
  HRESULT hr = GetCrossbarPinIndex(crossbar, PhysConn_Audio_AudioDecoder, TRUE, &output);
  if (FAILED(hr)) return hr;
  if (!connect) return crossbar->Route(output, -1);
  long input = n;
  hr = GetCrossbarPinIndex(crossbar, inputType, FALSE, &input);
  if (FAILED(hr)) return hr;
  long routed = -1;
  if (SUCCEEDED(crossbar->get_IsRoutedTo(output, &routed)) && routed == input) return S_OK;
  return crossbar->Route(output, input);
}

int CTunerGraph::GetTvAudioModes() const {
  // This capture kind's TV sound is not reached through a TV audio filter.
  if (devices::detail::EqualsIgnoringAsciiCase(std::wstring_view(captureRecord_.matchString),
                                                std::string_view("{7044f869-596b-4ba0-a29f-84414fd30ec8}")))
    return 1;
  long modes = 0;
  if (!tvAudio_ || FAILED(tvAudio_->GetAvailableTVAudioModes(&modes))) return 0;
  return static_cast<int>(modes);
}

int CTunerGraph::GetTvAudioMode() const {
  long mode = 0;
  if (!tvAudio_ || FAILED(tvAudio_->get_TVAudioMode(&mode))) return 0;
  return static_cast<int>(mode);
}

int CTunerGraph::GetBestTvAudioMode() {
  if (!tvAudio_) return 0;
  long available = 0, current = 0;
  tvAudio_->GetAvailableTVAudioModes(&available);
  tvAudio_->get_TVAudioMode(&current);
  const long next = NextTvAudioMode(available, current);
  tvAudio_->put_TVAudioMode(next);
  return static_cast<int>(next);
}
