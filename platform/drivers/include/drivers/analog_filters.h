// The filters of the simulated analog receivers as the system device
// enumerator's monikers make them: video capture, crossbar, TV tuner (TV and
// FM), TV audio and the device audio capture, all acting on the receiver's
// AnalogState. Listed in CLSID_VideoInputDeviceCategory, AM_KSCATEGORY_CROSSBAR,
// _TVTUNER, _TVAUDIO and KSCATEGORY_CAPTURE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bda/ks.h"
#include "dshow/strmif.h"

// The tuner property set of the TV tuner filter (IKsPropertySet).
DEFINE_GUID(PROPSETID_TUNER, 0x6A2E0605, 0x28E4, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56);
enum { KSPROPERTY_TUNER_STATUS = 6 };
// The tuner status: a read fills the fields after the header (a 16-byte buffer gets the fields alone).
struct KSPROPERTY_TUNER_STATUS_S {
  KSPROPERTY Property;
  ULONG CurrentFrequency;  // Hz: the FM frequency, or the video carrier of the TV channel
  ULONG PLLOffset;         // signed Hz from the tuned frequency to the station (FM), 0 on TV
  ULONG SignalStrength;    // 0..100
  ULONG Busy;              // 0: the tuner has settled
};
static_assert(sizeof(KSPROPERTY_TUNER_STATUS_S) == 40);

namespace drivers {

// Pin names.
inline constexpr const wchar_t* kCapturePinName = L"Capture";
inline constexpr const wchar_t* kPreviewPinName = L"Preview";
inline constexpr const wchar_t* kCaptureAudioPinName = L"Audio";
inline constexpr const wchar_t* kVbiPinName = L"VBI";
inline constexpr const wchar_t* kCaptureVideoInName = L"Analog Video In";
inline constexpr const wchar_t* kTunerVideoPinName = L"Analog Video";
inline constexpr const wchar_t* kTunerAudioPinName = L"Analog Audio";
inline constexpr const wchar_t* kTvAudioInName = L"TVAudio In";
inline constexpr const wchar_t* kTvAudioOutName = L"TVAudio Out";
inline constexpr const wchar_t* kXbarVideoTunerInName = L"Video Tuner In";
inline constexpr const wchar_t* kXbarAudioTunerInName = L"Audio Tuner In";
inline constexpr const wchar_t* kXbarVideoDecoderOutName = L"Video Decoder Out";
inline constexpr const wchar_t* kXbarAudioDecoderOutName = L"Audio Decoder Out";

// Picture and sound the capture pins deliver.
inline constexpr int kCaptureDefaultWidth = 720;
inline constexpr int kCaptureDefaultHeight = 576;
inline constexpr int kCaptureSampleRate = 48000;  // 16-bit stereo PCM, a 1 kHz tone while locked

// The video capture filter: input "Analog Video In"; outputs "Capture"
// (PIN_CATEGORY_CAPTURE), "Preview" (PIN_CATEGORY_PREVIEW), "Audio" and "VBI"
// (PIN_CATEGORY_VBI) — RZQ41B has "VBI" third and its audio pin fourth.
// Video pins: VIDEOINFOHEADER YUY2 or UYVY with IAMStreamConfig; the filter has
// IAMAnalogVideoDecoder and IAMVideoProcAmp. Kinds whose chain the capture graph
// builder finds upstream bring their crossbar, tuner and TV audio into the graph
// they join, connected. E_INVALIDARG for an analog receiver not installed.
HRESULT CreateAnalogCaptureFilter(int receiverIndex, REFIID riid, void** ppv);
// The crossbar (IAMCrossbar): video tuner, composite, S-video, audio tuner and
// two line inputs; video and audio decoder outputs.
HRESULT CreateAnalogCrossbarFilter(int receiverIndex, REFIID riid, void** ppv);
// The TV tuner (IAMTVTuner, IKsPropertySet with the tuner status): outputs
// "Analog Video" and "Analog Audio".
HRESULT CreateAnalogTunerFilter(int receiverIndex, REFIID riid, void** ppv);
// The TV audio filter (IAMTVAudio): "TVAudio In" and "TVAudio Out".
HRESULT CreateAnalogTvAudioFilter(int receiverIndex, REFIID riid, void** ppv);
// The device audio capture: one PCM output "Capture" with the receiver's sound.
HRESULT CreateAnalogAudioCaptureFilter(int receiverIndex, REFIID riid, void** ppv);
// The wave-in capture of a sound card ([Sound Name]): the sound of the analog
// receiver whose LineIn= names it, silence when none does. E_INVALIDARG for an unknown card.
HRESULT CreateLineInCaptureFilter(const std::string& soundName, REFIID riid, void** ppv);

// Draws one capture picture into out (width * height * 2 bytes of YUY2, or UYVY):
// the test picture with the title and clock text, or black for an empty title.
void DrawCaptureFrame(uint8_t* out, int width, int height, bool uyvy, const std::string& title,
                      const std::string& clockText, int frame);

// One device of an analog receiver in a category.
struct AnalogDeviceRow {
  int receiver = 0;          // -1 for a sound card's row
  std::string sound;         // the sound card of a wave-in row, as [Sound Name] gives it
  std::wstring displayName;  // "@device:pnp:\\?\<match>#<token>#{category}\global"
  std::wstring friendlyName;
};
// Rows of the installed analog receivers in a category (the five above; in the
// wave-in category CLSID_AudioInputDeviceCategory one row per sound card, named as
// its mixer device, then CX's audio function and the USB hybrid's "DTV-DVB Q41A
// Audio"; in {FBF6F530-07B9-11D2-A71E-0000F8004788} the USB hybrid's sound under
// the interface class {a7c7a5b0-...}). The crossbar, tuner and TV audio of E0,
// E1, Q1 and Q2 carry their own reference GUID instead of the match string.
// Empty for another category.
std::vector<AnalogDeviceRow> AnalogDeviceRows(REFCLSID category);

}  // namespace drivers
