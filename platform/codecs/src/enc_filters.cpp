/*
 * Turns a profile into a filter by switching on its role, and reads the settings back from a
 * filter made this way. Both encoder sets share the factories; the profile passed along tells them
 * apart.
 */
#include "enc_filters.h"

#include "dshow/strmif.h"

namespace codecs {

CUnknown* NewVideoEncoder(const EncoderProfile& p, LPUNKNOWN outer);
CUnknown* NewAudioEncoder(const EncoderProfile& p, LPUNKNOWN outer);
CUnknown* NewProgramMux(const EncoderProfile& p, LPUNKNOWN outer);
CUnknown* NewAvFrame(const EncoderProfile& p, LPUNKNOWN outer);
CUnknown* NewFileWriter(const EncoderProfile& p, LPUNKNOWN outer);
CUnknown* NewDeinterlacer(const EncoderProfile& p, LPUNKNOWN outer);

CUnknown* NewEncoderFilter(const EncoderProfile& p, LPUNKNOWN outer) {
  switch (p.role) {
    case EncoderRole::VideoEnc: return NewVideoEncoder(p, outer);
    case EncoderRole::AudioEnc: return NewAudioEncoder(p, outer);
    case EncoderRole::Mux: return NewProgramMux(p, outer);
    case EncoderRole::AvFrame: return NewAvFrame(p, outer);
    case EncoderRole::Writer: return NewFileWriter(p, outer);
    case EncoderRole::Deinterlace: return NewDeinterlacer(p, outer);
  }
  return nullptr;
}

bool GetEncoderSettings(IBaseFilter* filter, EncoderSettings* out) {
  // A cross-cast: it succeeds only if the object behind the interface also derives from
  // SettingsSource. For a null or foreign filter the result is false and *out stays untouched.
  auto* source = dynamic_cast<SettingsSource*>(filter);
  if (!source) return false;
  source->Settings(out);
  return true;
}

}  // namespace codecs
