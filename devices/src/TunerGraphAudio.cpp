// CTunerGraph's sound on the digital playback graph: the DirectSound
// renderer, volume and mute, the decoders' channel selection and the audio
// output mode.
#include "TunerGraphInternal.h"
#include "codecs/codec_ids.h"
#include "devices/TunerGraph.h"
#include "dshow/control.h"
#include "dshow/stdfilters.h"
#include "dshow/strmif.h"
#include "dshow/uuids.h"

std::atomic<int> CTunerGraph::lastAudioOutputMode_{-1};

namespace devices::detail {

// Volume steps 0..25 as the renderer's level in hundredths of a decibel.
constexpr LONG kVolumeTable[26] = {-10000, -5000, -3000, -2750, -2520, -2300, -2090, -1890, -1700,
                                   -1520,  -1350, -1190, -1040, -900,  -770,  -650,  -540,  -440,
                                   -350,   -270,  -200,  -160,  -120,  -80,   -40,   0};

LONG VolumeLevel(int index) { return kVolumeTable[index < 0 ? 0 : index > 25 ? 25 : index]; }

// The sound card's mixer belongs to the mixer code, which opens it; until a
// mixer is open the speaker calls report that there is no driver.
int MixerSetSpeakerVolume(DWORD) { return 6; }     // MMSYSERR_NODRIVER
int MixerSetLeftVolume(BOOL, DWORD) { return 6; }
int MixerSetRightVolume(BOOL, DWORD) { return 6; }

}  // namespace devices::detail

using devices::detail::MixerSetLeftVolume;
using devices::detail::MixerSetRightVolume;

void CTunerGraph::AddSoundRenderer() {
  if (soundRenderer_ || !playbackGraph_) return;
  // Without a sound renderer the graph still plays the picture.
  if (FAILED(AddFilterByClsid(playbackGraph_, CLSID_DSoundRender, nullptr, &soundRenderer_))) return;
  soundRenderer_->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&basicAudio_));
}

namespace {

// The decoders' channel selection: 0 both, 1 left, 2 right.
void SelectChannels(int decoderKind, IBaseFilter* audioDecoder, IDecoderAudioSettings* settings, int channels) {
  if (decoderKind == 5) {
    static constexpr LONG kChannel[] = {66, 76, 82};
    IDecoderAudioOutput* output = nullptr;
    if (audioDecoder &&
        SUCCEEDED(audioDecoder->QueryInterface(IID_IDecoderAudioOutput, reinterpret_cast<void**>(&output)))) {
      output->SetChannel(kChannel[channels]);
      output->Release();
    }
  } else if (settings) {
    settings->SetChannelMode(channels);
  }
}

}  // namespace

HRESULT CTunerGraph::ControlAudio(int operation, int value, int index) {
  switch (operation) {
    case 0: {
      const LONG level = devices::detail::VolumeLevel(index);
      volume_ = level;
      if (basicAudio_) return basicAudio_->put_Volume(muted_ ? -10000 : level);
      return devices::detail::MixerSetSpeakerVolume(static_cast<DWORD>(value));
    }
    case 1:
      muted_ = value != 0;
      return basicAudio_ ? basicAudio_->put_Volume(muted_ ? -10000 : volume_) : S_OK;
    case 2:
      SelectChannels(decoderKind_, audioDecoder_, audioSettings_, 0);
      return MixerSetLeftVolume(TRUE, static_cast<DWORD>(value));
    case 3:
      return MixerSetLeftVolume(FALSE, static_cast<DWORD>(value));
    case 4:
      SelectChannels(decoderKind_, audioDecoder_, audioSettings_, 1);
      return S_OK;
    case 5:
      SelectChannels(decoderKind_, audioDecoder_, audioSettings_, 0);
      MixerSetLeftVolume(TRUE, static_cast<DWORD>(value));
      return MixerSetRightVolume(TRUE, static_cast<DWORD>(value));
    case 6:
      return MixerSetRightVolume(FALSE, static_cast<DWORD>(value));
    case 7:
      SelectChannels(decoderKind_, audioDecoder_, audioSettings_, 2);
      return S_OK;
    default:
      return operation;
  }
}

void CTunerGraph::SetAudioOutputMode(int flag, BOOL force) {
  if (decoderKind_ == 5 || !audioSettings_) return;
  const int mode = flag ? 1 : 0;
  if (!force && lastAudioOutputMode_ == mode) return;
  lastAudioOutputMode_ = mode;
  audioOutputMode_ = mode;
  audioSettings_->SetOutputMode(mode ? 4 : 8);
}
