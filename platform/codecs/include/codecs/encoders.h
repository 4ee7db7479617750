// The encoder sets of the analog recording: MPEG-2 video and MPEG-1 Layer II
// audio encoders, the program-stream multiplexer, the A/V frame filter, the
// deinterlacers and the writer, under the class ids of codec_ids.h
// (RegisterCodecClasses in decoders.h makes them creatable).
#pragma once

#include "codecs/codec_ids.h"

namespace codecs {

// What a filter of the encoder sets was last told through its settings
// interfaces (zero before any call), and what its encoder then used.
struct EncoderSettings {
  LONG gopLength = 0;       // INsVideoEncConfig slot 3
  LONG quantiser = 0;       // slot 5
  LONG closedGop = 0;       // slot 7
  LONG bitRateMbit = 0;     // INsVideoEncRate slot 13
  LONG searchRange = 0;     // slot 15
  LONG bitRate = 0;         // IClVideoEncConfig slot 10
  LONG rateMode = 0;        // slot 28
  LONG peak[2] = {};        // slot 38
  LONG audioBlock[13] = {}; // IClAudioEncConfig slot 7
  LONG streams = 0;         // INsMuxConfig slot 4 / IClMuxConfig slot 6
  LONG deinterlace = 0;     // INsDeinterlaceConfig slot 3
  long long usedBitRate = 0;  // bit/s the encoder ran with (video and audio encoders)
  LONG unitsOut = 0;          // pictures, audio frames or packs delivered
};
// False when the filter is not one of the encoder sets'.
bool GetEncoderSettings(IBaseFilter* filter, EncoderSettings* out);

}  // namespace codecs
