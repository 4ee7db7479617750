/*
 * Exposes the I-frame decoder as plain functions and registers them under a library name. A call
 * runs demuxing, decoding and BMP building in turn, then lends the caller a per-thread buffer.
 */
#include "codecs/kxdec.h"

#include <vector>

#include "bmp_image.h"
#include "iframe_decoder.h"
#include "mpeg_demux.h"
#include "win32/library.h"

namespace {

// One image per thread, so two threads making thumbnails never free each
// other's buffer.
thread_local std::vector<BYTE> t_image;

}  // namespace

// The returned pointer lasts until the next call or Free_Buf on the same thread, or until that
// thread ends. data must not point into the previous result, which is freed before data is read.
// Only outData is required among the outputs.
int Dec_I_FrameToBuf(BYTE* data, int length, BYTE** outData, int* outLength, int* width, int* height) {
  if (outData) *outData = nullptr;
  if (outLength) *outLength = 0;
  if (width) *width = 0;
  if (height) *height = 0;
  Free_Buf();
  if (!data || length <= 0 || !outData) return 0;
  codecs::VideoStream video = codecs::ExtractVideo(data, static_cast<size_t>(length));
  codecs::Picture picture;
  if (!codecs::DecodeFirstIFrame(video, &picture)) return 0;
  t_image = codecs::BmpFileImage(picture);
  *outData = t_image.data();
  if (outLength) *outLength = static_cast<int>(t_image.size());
  if (width) *width = picture.width;
  if (height) *height = picture.height;
  return 1;
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void Free_Buf() { std::vector<BYTE>().swap(t_image); }

namespace codecs {

void RegisterKxDecLibrary() {
  win32::RegisterBuiltinLibrary("kxDec.dll", {{"Dec_I_FrameToBuf", &Dec_I_FrameToBuf}, {"Free_Buf", &Free_Buf}});
}

}  // namespace codecs
