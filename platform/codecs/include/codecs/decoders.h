// The decoder sets of the digital playback graph: video (MPEG-2, H.264) and
// audio (MPEG audio, AC-3) decoders under the class ids of codec_ids.h.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/codec_ids.h"

namespace codecs {

// Makes every decoder, encoder, multiplexer, deinterlacer, A/V frame and writer
// class of this folder creatable by CoCreateInstance (idempotent).
void RegisterCodecClasses();
// Writes their filter registration (name, merit, pin types) to the registry so
// intelligent connect finds them; S_OK or the registry's failure.
HRESULT RegisterCodecFilters();
// The same registration data for this process only (nothing is written), so a
// program finds the filters before its home folder is set up.
void RegisterBuiltinCodecFilters();

// What a decoder filter was last told through its settings interfaces, for
// tests; all zero before any call. False when the filter is not one of ours.
struct DecoderSettings {
  LONG outputMode = 0;       // IDecoderAudioSettings slot 7
  LONG channelMode = 0;      // IDecoderAudioSettings slot 16
  LONG speakers[2] = {};     // IDecoderAudioOutput slot 3
  LONG channel = 0;          // IDecoderAudioOutput slot 7
  LONG display[3] = {};      // IDecoderVideoDisplay slot 16
  LONG option = 0;           // IDecoderVideoOption slot 23
  BYTE optionBlock[20] = {};
  LONG framesDecoded = 0;    // pictures or audio frames that came out
};
bool GetDecoderSettings(IBaseFilter* filter, DecoderSettings* out);

}  // namespace codecs
