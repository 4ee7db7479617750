// The filters of the encoder sets, made from one table of profiles.
#pragma once

#include <cstddef>

#include "codecs/encoders.h"
#include "com/cunknown.h"

namespace codecs {

enum class EncoderRole { VideoEnc, AudioEnc, Mux, AvFrame, Writer, Deinterlace };

struct EncoderProfile {
  const CLSID* clsid;
  LPCWSTR name;  // the registered name
  EncoderRole role;
  bool ns;  // the decoder-kind-5 set (its interfaces and pin names)
};

inline constexpr EncoderProfile kEncoderProfiles[] = {
    {&CLSID_NsVideoEnc, L"NS Video Enc", EncoderRole::VideoEnc, true},
    {&CLSID_NsAudioEnc, L"NS Audio Enc", EncoderRole::AudioEnc, true},
    {&CLSID_NsMux, L"NS Mux", EncoderRole::Mux, true},
    {&CLSID_NsAvFrame, L"NS AV Frame", EncoderRole::AvFrame, true},
    {&CLSID_NsDeInterlace, L"NS DeInterlace", EncoderRole::Deinterlace, true},
    {&CLSID_ClVideoEnc, L"CL Video Enc", EncoderRole::VideoEnc, false},
    {&CLSID_ClAudioEnc, L"CL Aidio Enc", EncoderRole::AudioEnc, false},
    {&CLSID_ClMux, L"CL Mux", EncoderRole::Mux, false},
    {&CLSID_ClFileWriter, L"CL File Writer", EncoderRole::Writer, false},
    {&CLSID_ClDeInterlace, L"CL DeInterlace", EncoderRole::Deinterlace, false},
};
inline constexpr size_t kEncoderProfileCount = sizeof kEncoderProfiles / sizeof kEncoderProfiles[0];

// A new filter of a profile (not referenced), null without memory.
CUnknown* NewEncoderFilter(const EncoderProfile& profile, LPUNKNOWN outer);

// Each filter of the sets answers its settings through this.
class SettingsSource {
 public:
  virtual void Settings(EncoderSettings* out) = 0;

 protected:
  ~SettingsSource() = default;
};

}  // namespace codecs
