// Class ids of the decoder and encoder sets the device layer creates, and the
// settings interfaces it calls on them, in slot order (slots count IUnknown's
// three). Unnamed slots exist only to keep the order; they answer E_NOTIMPL.
#pragma once

#include "com/guid.h"
#include "com/unknown.h"
#include "dshow/strmif.h"

// Decoder sets, by the receiver's decoder kind.
DEFINE_GUID(CLSID_DecoderKind1Video, 0x0246CA20, 0x776D, 0x11D2, 0x80, 0x10, 0x00, 0x10, 0x4B, 0x9B, 0x85, 0x92);
DEFINE_GUID(CLSID_DecoderKind1Audio, 0x7E2E0DC1, 0x31FD, 0x11D2, 0x9C, 0x21, 0x00, 0x10, 0x4B, 0x38, 0x01, 0xF6);
DEFINE_GUID(CLSID_DecoderKind2Video, 0xDD1C057A, 0xFE99, 0x477C, 0x83, 0x5F, 0x3A, 0x89, 0xEF, 0x57, 0x7C, 0x7F);
DEFINE_GUID(CLSID_DecoderKind2H264, 0xF141C519, 0x48A6, 0x4B92, 0x80, 0x53, 0xAF, 0xEE, 0x27, 0xD5, 0xD0, 0x69);
DEFINE_GUID(CLSID_DecoderKind2Audio, 0xBB9DFB08, 0x373E, 0x49C6, 0x88, 0xF8, 0xC6, 0x53, 0x85, 0x89, 0xF8, 0xD9);
DEFINE_GUID(CLSID_DecoderKind3Video, 0xF50B3F13, 0x19C4, 0x11CF, 0xAA, 0x9A, 0x02, 0x60, 0x8C, 0x9B, 0xAB, 0xA2);
DEFINE_GUID(CLSID_DecoderKind3Audio, 0xE32C3B01, 0xC81B, 0x4D01, 0x8A, 0xD4, 0x2B, 0x93, 0xF7, 0xFA, 0x54, 0x4C);
DEFINE_GUID(CLSID_DecoderKind4Video, 0x3C78B8E2, 0x6C4D, 0x11D1, 0xAD, 0xE2, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x77);
DEFINE_GUID(CLSID_DecoderKind4Audio, 0x3C78B8E2, 0x6C4D, 0x11D1, 0xAD, 0xE2, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x88);
DEFINE_GUID(CLSID_DecoderKind5Video, 0xF50B3F10, 0x19C4, 0x11CF, 0xAA, 0x9A, 0x02, 0x60, 0x8C, 0x9B, 0xAB, 0xA2);
DEFINE_GUID(CLSID_DecoderKind5H264, 0xB16D8CF7, 0x82CB, 0x4AEB, 0xA3, 0x90, 0xB5, 0xD9, 0x5A, 0xE0, 0xFF, 0x84);
DEFINE_GUID(CLSID_DecoderKind5Audio, 0x51653990, 0x57B3, 0x11CF, 0x8E, 0xB1, 0x02, 0x60, 0x8C, 0x9B, 0xAB, 0xA2);

// Encoder sets of the analog recording: "NS" for decoder kind 5, "CL" for the others.
DEFINE_GUID(CLSID_NsVideoEnc, 0x49959500, 0x53E6, 0x464F, 0x8F, 0x00, 0x4D, 0x7F, 0x84, 0x81, 0x49, 0x10);
DEFINE_GUID(CLSID_NsAudioEnc, 0x5A521030, 0x08D5, 0x415D, 0x94, 0x37, 0x0E, 0x00, 0xE8, 0xCD, 0xEF, 0xB2);
DEFINE_GUID(CLSID_NsMux, 0x7DE8DE2C, 0xFB89, 0x475A, 0xA1, 0x39, 0x05, 0x09, 0xA1, 0x1B, 0xBB, 0x60);
DEFINE_GUID(CLSID_NsAvFrame, 0xF3BB14C7, 0x99C5, 0x4B56, 0x93, 0x3F, 0xBC, 0x86, 0x99, 0x3D, 0xE3, 0x21);
DEFINE_GUID(CLSID_NsDeInterlace, 0x915E719B, 0x22DD, 0x4751, 0x92, 0x20, 0x6B, 0x40, 0xA6, 0xC6, 0x18, 0x9C);
DEFINE_GUID(CLSID_ClVideoEnc, 0xFCB24EBF, 0xB9D0, 0x40D9, 0x90, 0x76, 0xF2, 0x7B, 0x93, 0xDB, 0xB9, 0x52);
DEFINE_GUID(CLSID_ClAudioEnc, 0x649A74A7, 0x879B, 0x4A01, 0x91, 0x78, 0x3C, 0xA1, 0xC2, 0xD4, 0xE4, 0x00);
DEFINE_GUID(CLSID_ClMux, 0x6770E328, 0x9B73, 0x40C5, 0x91, 0xE6, 0xE2, 0xF3, 0x21, 0xAE, 0xDE, 0x57);
DEFINE_GUID(CLSID_ClFileWriter, 0x8B348F9F, 0x3E12, 0x46EA, 0x91, 0x99, 0x35, 0x35, 0xEE, 0x50, 0x21, 0x58);
DEFINE_GUID(CLSID_ClDeInterlace, 0x1B063980, 0x3DFD, 0x11D4, 0x8E, 0x04, 0x00, 0x10, 0x5A, 0x62, 0x69, 0x88);

// Decoder interfaces.
DEFINE_GUID(IID_IDecoderAudioSettings, 0x66AA0EC6, 0x10E5, 0x494C, 0xAE, 0x9B, 0x55, 0x41, 0x26, 0x4C, 0xE5, 0x97);
DEFINE_GUID(IID_IDecoderFrameGrab, 0x509C4001, 0x13C5, 0x11D5, 0x8F, 0x2A, 0x00, 0x80, 0xC8, 0x4E, 0x9C, 0x39);
DEFINE_GUID(IID_IDecoderVideoDisplay, 0xD8E60C96, 0x4DD5, 0x4DB6, 0xBB, 0x87, 0xFA, 0x52, 0x98, 0x56, 0x91, 0x34);
DEFINE_GUID(IID_IDecoderAudioOutput, 0xAB77522D, 0xF3AE, 0x4BD7, 0xBF, 0x5C, 0xCC, 0x4B, 0x8D, 0x29, 0xFB, 0x09);
DEFINE_GUID(IID_IDecoderVideoOption, 0xE1893DE6, 0x9DD0, 0x4B6E, 0xB9, 0xEC, 0x84, 0xA9, 0x17, 0x0C, 0x87, 0x77);
DEFINE_GUID(IID_IDecoderVideoAdjust, 0xD27AFE1D, 0x1875, 0x4402, 0x86, 0xA9, 0x07, 0xCB, 0xF6, 0x8D, 0x83, 0x59);
// Property set of the kind-4 video decoder's snapshot (IKsPropertySet, id 4,
// Set with a pointer-sized output that gets a global memory handle holding a
// BMP file of the current picture; the caller frees it).
DEFINE_GUID(PROPSETID_DecoderKind4Snapshot, 0x3C78B8E2, 0x6C4D, 0x11D1, 0xAD, 0xE2, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x43);
// The kind-1 video decoder's status page (ISpecifyPropertyPages): stream,
// picture size, pictures decoded, output layout.
DEFINE_GUID(CLSID_DecoderKind1VideoPage, 0x0246CA21, 0x776D, 0x11D2, 0x80, 0x10, 0x00, 0x10, 0x4B, 0x9B, 0x85, 0x92);

// Encoder, multiplexer and deinterlacer interfaces.
DEFINE_GUID(IID_INsVideoEncConfig, 0xC71B9FC1, 0xD78B, 0x11D5, 0x8C, 0x79, 0x00, 0x10, 0x5A, 0x68, 0x0A, 0x99);
DEFINE_GUID(IID_INsVideoEncRate, 0xC71B9FC3, 0xD78B, 0x11D5, 0x8C, 0x79, 0x00, 0x10, 0x5A, 0x68, 0x0A, 0x99);
DEFINE_GUID(IID_INsMuxConfig, 0x76D99523, 0xCEAE, 0x11D5, 0xAC, 0xAD, 0x00, 0x50, 0xBA, 0xBC, 0xE1, 0x17);
DEFINE_GUID(IID_INsDeinterlaceConfig, 0x738FB679, 0xB62F, 0x487A, 0xB2, 0x91, 0x17, 0x13, 0x58, 0x07, 0x89, 0xF7);
DEFINE_GUID(IID_IClVideoEncConfig, 0x0290BB80, 0x3AA9, 0x11D3, 0x97, 0x72, 0x00, 0xA0, 0xC9, 0x5C, 0xA3, 0xCA);
DEFINE_GUID(IID_IClAudioEncConfig, 0xADE9F361, 0xDCAD, 0x49B5, 0xB3, 0x62, 0xD0, 0x6A, 0xF2, 0x78, 0xFE, 0x71);
DEFINE_GUID(IID_IClMuxConfig, 0x4D3DD460, 0x6F79, 0x11D3, 0xB1, 0xAB, 0x00, 0x80, 0xC8, 0x4E, 0x9C, 0x15);

// A slot kept only for the order.
#define CODEC_SLOT(n) STDMETHOD(Slot##n)() PURE

// Kind-2 audio decoder: output mode (slot 7: the device layer passes 4 or 8;
// stored, the output stays PCM) and channel selection (slot 16: 0 both,
// 1 left on both channels, 2 right on both).
struct IDecoderAudioSettings : public IUnknown {
  CODEC_SLOT(3); CODEC_SLOT(4); CODEC_SLOT(5); CODEC_SLOT(6);
  STDMETHOD(SetOutputMode)(LONG mode) PURE;  // 7
  CODEC_SLOT(8); CODEC_SLOT(9); CODEC_SLOT(10); CODEC_SLOT(11);
  CODEC_SLOT(12); CODEC_SLOT(13); CODEC_SLOT(14); CODEC_SLOT(15);
  STDMETHOD(SetChannelMode)(LONG channels) PURE;  // 16
};

// Kind-2 video and H.264 decoders.
// Picture adjustment (slots 12, 14): brightness, hue, sharpness, contrast,
// saturation, each -255..255 (0 leaves the picture as it is). Slot 14 sets
// the values whose bit (1 << position) is in the mask; E_INVALIDARG for a set
// value out of range or an unknown mask bit, nothing changed then.
// Slot 17: the current picture as a packed DIB (40-byte header, 32-bit
// bottom-up rows). With a null dib *size gets the bytes needed; else *size is
// the buffer's size. VFW_E_WRONG_STATE before the first picture,
// E_OUTOFMEMORY for a buffer that is too small.
struct IDecoderFrameGrab : public IUnknown {
  CODEC_SLOT(3); CODEC_SLOT(4); CODEC_SLOT(5); CODEC_SLOT(6); CODEC_SLOT(7);
  CODEC_SLOT(8); CODEC_SLOT(9); CODEC_SLOT(10); CODEC_SLOT(11);
  STDMETHOD(GetAdjustment)(LONG* brightness, LONG* hue, LONG* sharpness, LONG* contrast,
                           LONG* saturation) PURE;  // 12
  CODEC_SLOT(13);
  STDMETHOD(SetAdjustment)(LONG brightness, LONG hue, LONG sharpness, LONG contrast, LONG saturation,
                           LONG mask) PURE;  // 14
  CODEC_SLOT(15); CODEC_SLOT(16);
  STDMETHOD(GetCurrentImage)(LONG* size, BYTE* dib) PURE;  // 17
};

// Kind-5 video decoder's picture adjustment, two views of one state.
// Slots 3, 4: brightness, contrast, saturation, each -100..100. Slots 11, 12:
// brightness, hue, sharpness -100..100 and contrast 155..355 (the first
// view's contrast plus 255). 0 (contrast 255 in the second) leaves the picture
// as it is; E_INVALIDARG for a value out of range (nothing changed), E_POINTER
// for a null output.
struct IDecoderVideoAdjust : public IUnknown {
  STDMETHOD(GetLevels)(LONG* brightness, LONG* contrast, LONG* saturation) PURE;  // 3
  STDMETHOD(SetLevels)(LONG brightness, LONG contrast, LONG saturation) PURE;     // 4
  CODEC_SLOT(5); CODEC_SLOT(6); CODEC_SLOT(7); CODEC_SLOT(8); CODEC_SLOT(9); CODEC_SLOT(10);
  STDMETHOD(SetPicture)(LONG brightness, LONG hue, LONG sharpness, LONG contrast) PURE;      // 11
  STDMETHOD(GetPicture)(LONG* brightness, LONG* hue, LONG* sharpness, LONG* contrast) PURE;  // 12
};

// Kind-5 video decoder: display mode (slot 16, stored) and the current picture
// as a global memory block holding a packed DIB (slot 17; the caller frees it).
struct IDecoderVideoDisplay : public IUnknown {
  CODEC_SLOT(3); CODEC_SLOT(4); CODEC_SLOT(5); CODEC_SLOT(6); CODEC_SLOT(7);
  CODEC_SLOT(8); CODEC_SLOT(9); CODEC_SLOT(10); CODEC_SLOT(11); CODEC_SLOT(12);
  CODEC_SLOT(13); CODEC_SLOT(14); CODEC_SLOT(15);
  STDMETHOD(SetDisplayMode)(LONG a, LONG b, LONG c) PURE;  // 16
  STDMETHOD(GetCurrentImage)(HGLOBAL* dib) PURE;           // 17
};

// Kind-5 audio decoder: speaker set-up (slot 3, stored) and channel selection
// (slot 7: 'B' 66 both, 'L' 76 left, 'R' 82 right).
struct IDecoderAudioOutput : public IUnknown {
  STDMETHOD(SetSpeakers)(LONG a, LONG b) PURE;  // 3
  CODEC_SLOT(4); CODEC_SLOT(5); CODEC_SLOT(6);
  STDMETHOD(SetChannel)(LONG channel) PURE;  // 7
};

// Kind-5 video decoder option: a value, a second value and a 20-byte block
// (slot 22 reads them, slot 23 writes the value and the block).
struct IDecoderVideoOption : public IUnknown {
  CODEC_SLOT(3); CODEC_SLOT(4); CODEC_SLOT(5); CODEC_SLOT(6); CODEC_SLOT(7);
  CODEC_SLOT(8); CODEC_SLOT(9); CODEC_SLOT(10); CODEC_SLOT(11); CODEC_SLOT(12);
  CODEC_SLOT(13); CODEC_SLOT(14); CODEC_SLOT(15); CODEC_SLOT(16); CODEC_SLOT(17);
  CODEC_SLOT(18); CODEC_SLOT(19); CODEC_SLOT(20); CODEC_SLOT(21);
  STDMETHOD(GetOption)(LONG* value, LONG* second, BYTE* block20) PURE;   // 22
  STDMETHOD(SetOption)(LONG value, const BYTE* block20) PURE;            // 23
};

// "NS Video Enc": pictures per GOP (slot 3), the finest quantiser 1..31 the
// rate control may use (slot 5), closed GOPs when not 0 (slot 7).
struct INsVideoEncConfig : public IUnknown {
  STDMETHOD(SetGopLength)(LONG pictures) PURE;  // 3
  CODEC_SLOT(4);
  STDMETHOD(SetQuantiser)(LONG q) PURE;  // 5
  CODEC_SLOT(6);
  STDMETHOD(SetClosedGop)(LONG closed) PURE;  // 7
};

// "NS Video Enc": bit rate in Mbit/s, 1..15 (slot 13), motion search range
// code (slot 15, stored).
struct INsVideoEncRate : public IUnknown {
  CODEC_SLOT(3); CODEC_SLOT(4); CODEC_SLOT(5); CODEC_SLOT(6); CODEC_SLOT(7);
  CODEC_SLOT(8); CODEC_SLOT(9); CODEC_SLOT(10); CODEC_SLOT(11); CODEC_SLOT(12);
  STDMETHOD(SetBitRateMbit)(LONG mbit) PURE;  // 13
  CODEC_SLOT(14);
  STDMETHOD(SetSearchRange)(LONG code) PURE;  // 15
};

// NS multiplexer: streams (slot 4: the device layer passes 1 audio only, 3
// audio and video; stored, the stream takes what its inputs are connected to).
struct INsMuxConfig : public IUnknown {
  CODEC_SLOT(3);
  STDMETHOD(SetStreams)(LONG streams) PURE;  // 4
};

// "NS DeInterlace": mode (slot 3: 0 pass through, 1 blend the fields).
struct INsDeinterlaceConfig : public IUnknown {
  STDMETHOD(SetMode)(LONG mode) PURE;  // 3
};

// "CL Video Enc": bit rate in bit/s, 100000..15000000 (slot 10), rate mode
// (slot 28, stored), peak rate as value x unit bit/s (slot 38; used when above
// the bit rate).
struct IClVideoEncConfig : public IUnknown {
  CODEC_SLOT(3); CODEC_SLOT(4); CODEC_SLOT(5); CODEC_SLOT(6); CODEC_SLOT(7);
  CODEC_SLOT(8); CODEC_SLOT(9);
  STDMETHOD(SetBitRate)(LONG bitsPerSecond) PURE;  // 10
  CODEC_SLOT(11); CODEC_SLOT(12); CODEC_SLOT(13); CODEC_SLOT(14); CODEC_SLOT(15);
  CODEC_SLOT(16); CODEC_SLOT(17); CODEC_SLOT(18); CODEC_SLOT(19); CODEC_SLOT(20);
  CODEC_SLOT(21); CODEC_SLOT(22); CODEC_SLOT(23); CODEC_SLOT(24); CODEC_SLOT(25);
  CODEC_SLOT(26); CODEC_SLOT(27);
  STDMETHOD(SetRateMode)(LONG mode) PURE;  // 28
  CODEC_SLOT(29); CODEC_SLOT(30); CODEC_SLOT(31); CODEC_SLOT(32); CODEC_SLOT(33);
  CODEC_SLOT(34); CODEC_SLOT(35); CODEC_SLOT(36); CODEC_SLOT(37);
  STDMETHOD(SetPeakBitRate)(LONG value, LONG unit) PURE;  // 38
};

// "CL Aidio Enc": thirteen 32-bit values (slot 7), kept whole; the tenth picks
// the bit rate: 18 gives 256 kbit/s, others 192 kbit/s (224 kbit/s unset).
struct IClAudioEncConfig : public IUnknown {
  CODEC_SLOT(3); CODEC_SLOT(4); CODEC_SLOT(5); CODEC_SLOT(6);
  STDMETHOD(SetConfig)(const LONG* block13) PURE;  // 7
};

// "CL Mux": streams (slot 6: the device layer passes 1 audio only, 2 audio and
// video; stored, the stream takes what its inputs are connected to).
struct IClMuxConfig : public IUnknown {
  CODEC_SLOT(3); CODEC_SLOT(4); CODEC_SLOT(5);
  STDMETHOD(SetStreams)(LONG streams) PURE;  // 6
};

// The writers' file-name interface: the capture header's once it is there.
#include "dshow/capture.h"

#define CODEC_SLOT_IMPL(n) \
  STDMETHODIMP Slot##n() override { return E_NOTIMPL; }
