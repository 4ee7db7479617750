// Format blocks of video and audio media types: bitmap, video and MPEG-2
// video headers, wave formats. Laid out byte for byte as the formats define.
#pragma once

#include "dshow/strmif.h"

#define BI_RGB 0L
#ifndef MAKEFOURCC
#define MAKEFOURCC(a, b, c, d) \
  (static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) | \
   (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24))
#endif
#define WAVE_FORMAT_PCM 0x0001
#define WAVE_FORMAT_MPEG 0x0050
#define WAVE_FORMAT_MPEGLAYER3 0x0055
#define WAVE_FORMAT_DOLBY_AC3_SPDIF 0x0092

#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;  // extra bytes after the struct
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// The drawing layer (gdi/objects.h) defines it too: whichever comes first does.
#include "win32/bitmap_header.h"

struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);

struct VIDEOINFOHEADER2 {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  DWORD dwInterlaceFlags;
  DWORD dwCopyProtectFlags;
  DWORD dwPictAspectRatioX;
  DWORD dwPictAspectRatioY;
  DWORD dwControlFlags;
  DWORD dwReserved2;
  BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER2) == 112);

struct MPEG2VIDEOINFO {
  VIDEOINFOHEADER2 hdr;
  DWORD dwStartTimeCode;
  DWORD cbSequenceHeader;  // bytes of dwSequenceHeader that follow
  DWORD dwProfile;
  DWORD dwLevel;
  DWORD dwFlags;
  DWORD dwSequenceHeader[1];
};
static_assert(sizeof(MPEG2VIDEOINFO) == 136);

// The full bitmap info (with its colour table) belongs to the drawing layer;
// the decoders' interfaces pass it by pointer only.
struct BITMAPINFO;
typedef BITMAPINFO* LPBITMAPINFO;

// Bytes of a picture's rows (each DWORD-aligned) times its height.
inline DWORD DibImageSize(const BITMAPINFOHEADER& h) {
  DWORD row = ((static_cast<DWORD>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  return row * static_cast<DWORD>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
}
