// The format blocks of the splitter's output types: MPEG2VIDEOINFO with the
// picture size, frame time and (MPEG-2) sequence header for video, WAVEFORMATEX
// for audio, as the video and audio decoders read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/sdk_source.h"
#include "dshow/mtype.h"

namespace drivers {

// Elementary-stream bytes of the first PES packets of pid in a stream (up to max bytes).
std::vector<uint8_t> ElementaryStart(const std::string& ts, int pid, size_t max);
// The MPEG-2 sequence header with its extensions (up to the next other start code); empty when none.
std::vector<uint8_t> SequenceHeaderOf(const uint8_t* es, size_t size);

// FORMAT_MPEG2Video: size (0 when unknown), MPEG-2 aspect code, 25 frames a second, the sequence header.
void SetVideoFormat(CMediaType* mt, int width, int height, int aspect, const std::vector<uint8_t>& sequenceHeader);
// FORMAT_WaveFormatEx: MPEG audio (0x0050) or AC-3 (0x2000) with rate, channels and bit rate.
void SetAudioFormat(CMediaType* mt, bool ac3, const sdk::AudioInfo& info);

}  // namespace drivers
