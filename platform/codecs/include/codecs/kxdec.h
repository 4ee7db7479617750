// kxDec, the thumbnail library: the first I-frame of an MPEG recording as a
// BMP file image. Also reachable as the built-in library "kxDec.dll".
#pragma once

#include "win32/types.h"

// Decodes the first I-frame (MPEG-1/2 video, or an H.264 IDR picture) of a
// transport stream, program stream or bare video stream of length bytes.
// Answers 1 with *outData: a complete 24-bit bottom-up BMP file image of
// *outLength bytes, and the picture's *width and *height in pixels. The image
// belongs to the library: it stays valid until Free_Buf or the next call on
// the same thread. Answers 0 with null/0 outputs for data without a decodable
// I-frame or bad arguments. Output pointers may be null, except outData.
int Dec_I_FrameToBuf(BYTE* data, int length, BYTE** outData, int* outLength, int* width, int* height);
// Releases the calling thread's image of Dec_I_FrameToBuf; harmless when none.
void Free_Buf();

namespace codecs {
// Enters "kxDec.dll" into the built-in library table.
void RegisterKxDecLibrary();
}  // namespace codecs
