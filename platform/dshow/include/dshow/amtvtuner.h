// Analog capture interfaces: crossbar, TV tuner (TV and FM), TV audio, video
// decoder, picture controls and stream formats, in their documented slot order.
#pragma once

#include "dshow/amvideo.h"
#include "dshow/strmif.h"

// Declares the COM contracts for controlling analog capture hardware: routing inputs, tuning,
// choosing sound modes and video standards, adjusting the picture and picking a stream format. The
// enums supply the values and bit masks that the methods carry, mostly as plain long, so the
// compiler does not catch a value from the wrong enum. Tuner and TV audio share one callback
// interface for events, and the TV tuner extends the general tuner. Vtable order and enum values
// are the binary contract, so changing either breaks callers that are already built.
DEFINE_GUID(IID_IAMCrossbar, 0xC6E13380, 0x30AC, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56);
DEFINE_GUID(IID_IAMTunerNotification, 0x211A8760, 0x03AC, 0x11D1, 0x8D, 0x13, 0x00, 0xAA, 0x00, 0xBD, 0x83, 0x39);
DEFINE_GUID(IID_IAMTuner, 0x211A8761, 0x03AC, 0x11D1, 0x8D, 0x13, 0x00, 0xAA, 0x00, 0xBD, 0x83, 0x39);
// Differs from IID_IAMTuner just in the last digit of the first field; since IAMTVTuner derives
// from IAMTuner, one object pointer can answer both IDs.
DEFINE_GUID(IID_IAMTVTuner, 0x211A8766, 0x03AC, 0x11D1, 0x8D, 0x13, 0x00, 0xAA, 0x00, 0xBD, 0x83, 0x39);
DEFINE_GUID(IID_IAMTVAudio, 0x83EC1C30, 0x23D1, 0x11D1, 0x99, 0xE6, 0x00, 0xA0, 0xC9, 0x56, 0x02, 0x66);
DEFINE_GUID(IID_IAMAnalogVideoDecoder, 0xC6E13350, 0x30AC, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56);
DEFINE_GUID(IID_IAMVideoProcAmp, 0xC6E13360, 0x30AC, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56);
DEFINE_GUID(IID_IAMStreamConfig, 0xC6E13340, 0x30AC, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56);
DEFINE_GUID(IID_IAMAudioInputMixer, 0x54C39221, 0x8380, 0x11D0, 0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5);

// The AM_KSCATEGORY values name device categories, not interfaces: they serve to find devices and
// are no use to QueryInterface.
DEFINE_GUID(AM_KSCATEGORY_CAPTURE, 0x65E8773D, 0x8F56, 0x11D0, 0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
DEFINE_GUID(AM_KSCATEGORY_CROSSBAR, 0xA799A801, 0xA46D, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0x24, 0x01, 0xDC, 0xD4);
DEFINE_GUID(AM_KSCATEGORY_TVTUNER, 0xA799A800, 0xA46D, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0x24, 0x01, 0xDC, 0xD4);
DEFINE_GUID(AM_KSCATEGORY_TVAUDIO, 0xA799A802, 0xA46D, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0x24, 0x01, 0xDC, 0xD4);
DEFINE_GUID(AM_KSCATEGORY_SPLITTER, 0x0A4252A0, 0x7E70, 0x11D0, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00);
DEFINE_GUID(AM_KSCATEGORY_VBICODEC, 0x07DAD660, 0x22F1, 0x11D1, 0xA9, 0xF4, 0x00, 0xC0, 0x4F, 0xBB, 0xDE, 0x8F);

// Video connectors run from 1 to 15 (Black) and audio ones start at 0x1000, so comparing with
// PhysConn_Audio_Tuner tells the two apart. The values are implicit: an entry inserted in the
// middle would renumber those after it.
enum PhysicalConnectorType {
  PhysConn_Video_Tuner = 1,
  PhysConn_Video_Composite,
  PhysConn_Video_SVideo,
  PhysConn_Video_RGB,
  PhysConn_Video_YRYBY,
  PhysConn_Video_SerialDigital,
  PhysConn_Video_ParallelDigital,
  PhysConn_Video_SCSI,
  PhysConn_Video_AUX,
  PhysConn_Video_1394,
  PhysConn_Video_USB,
  PhysConn_Video_VideoDecoder,
  PhysConn_Video_VideoEncoder,
  PhysConn_Video_SCART,
  PhysConn_Video_Black,
  PhysConn_Audio_Tuner = 0x1000,
  PhysConn_Audio_Line,
  PhysConn_Audio_Mic,
  PhysConn_Audio_AESDigital,
  PhysConn_Audio_SPDIFDigital,
  PhysConn_Audio_SCSI,
  PhysConn_Audio_AUX,
  PhysConn_Audio_1394,
  PhysConn_Audio_USB,
  PhysConn_Audio_AudioDecoder,
};

struct IAMCrossbar : public IUnknown {
  // Outputs come before inputs here and in the routing calls; both are plain long, so swapped
  // arguments compile without complaint.
  STDMETHOD(get_PinCounts)(long* outputCount, long* inputCount) PURE;
  STDMETHOD(CanRoute)(long outputIndex, long inputIndex) PURE;  // S_OK or S_FALSE
  STDMETHOD(Route)(long outputIndex, long inputIndex) PURE;     // inputIndex -1 disconnects
  STDMETHOD(get_IsRoutedTo)(long outputIndex, long* inputIndex) PURE;
  // The related pin (video and audio of one input) and the PhysicalConnectorType.
  STDMETHOD(get_CrossbarPinInfo)(BOOL isInput, long pinIndex, long* relatedIndex, long* physicalType) PURE;
};

// Single bits, so a mask can hold several: TV with FM radio is 0x1 | 0x2 = 0x3. DEFAULT is 0 and
// cannot be found by testing a mask.
enum AMTunerModeType {
  AMTUNER_MODE_DEFAULT = 0,
  AMTUNER_MODE_TV = 0x1,
  AMTUNER_MODE_FM_RADIO = 0x2,
  AMTUNER_MODE_AM_RADIO = 0x4,
  AMTUNER_MODE_DSS = 0x8,
};
// Negative, so these markers cannot collide with sub-channel numbers counted from 0.
enum AMTunerSubChannel { AMTUNER_SUBCHAN_NO_TUNE = -2, AMTUNER_SUBCHAN_DEFAULT = -1 };
// HASNOSIGNALSTRENGTH is -1, which is also nonzero: compare with AMTUNER_SIGNALPRESENT instead of
// testing for truth, or a tuner that cannot measure looks like one with a signal.
enum AMTunerSignalStrength { AMTUNER_HASNOSIGNALSTRENGTH = -1, AMTUNER_NOSIGNAL = 0, AMTUNER_SIGNALPRESENT = 1 };
enum AMTunerEventType { AMTUNER_EVENT_CHANGED = 0x1 };
enum TunerInputType { TunerInputCable = 0, TunerInputAntenna = 1 };

// One bit per standard, so a device can report several at once: PAL_B | PAL_G is 0x10 | 0x40 =
// 0x50. A current format is one of these values, while the available formats are a mask.
enum AnalogVideoStandard {
  AnalogVideo_None = 0,
  AnalogVideo_NTSC_M = 0x1,
  AnalogVideo_NTSC_M_J = 0x2,
  AnalogVideo_NTSC_433 = 0x4,
  AnalogVideo_PAL_B = 0x10,
  AnalogVideo_PAL_D = 0x20,
  AnalogVideo_PAL_G = 0x40,
  AnalogVideo_PAL_H = 0x80,
  AnalogVideo_PAL_I = 0x100,
  AnalogVideo_PAL_M = 0x200,
  AnalogVideo_PAL_N = 0x400,
  AnalogVideo_PAL_60 = 0x800,
  AnalogVideo_SECAM_B = 0x1000,
  AnalogVideo_SECAM_D = 0x2000,
  AnalogVideo_SECAM_G = 0x4000,
  AnalogVideo_SECAM_H = 0x8000,
  AnalogVideo_SECAM_K = 0x10000,
  AnalogVideo_SECAM_K1 = 0x20000,
  AnalogVideo_SECAM_L = 0x40000,
  AnalogVideo_SECAM_L1 = 0x80000,
  AnalogVideo_PAL_N_COMBO = 0x100000,
};

// Implemented by the client and handed to RegisterNotificationCallBack. OnEvent carries just the
// event type, so a client must query the tuner to learn what changed.
struct IAMTunerNotification : public IUnknown {
  STDMETHOD(OnEvent)(AMTunerEventType event) PURE;
};

struct IAMTuner : public IUnknown {
  // TV: a channel of the country's table; FM: a frequency in Hz (sub-channels AMTUNER_SUBCHAN_*).
  STDMETHOD(put_Channel)(long channel, long videoSubChannel, long audioSubChannel) PURE;
  // Read the result according to get_Mode: the same long is a channel number for TV but a
  // frequency for FM, where 100 MHz comes back as 100000000.
  STDMETHOD(get_Channel)(long* channel, long* videoSubChannel, long* audioSubChannel) PURE;
  STDMETHOD(ChannelMinMax)(long* min, long* max) PURE;
  STDMETHOD(put_CountryCode)(long country) PURE;
  STDMETHOD(get_CountryCode)(long* country) PURE;
  STDMETHOD(put_TuningSpace)(long space) PURE;
  STDMETHOD(get_TuningSpace)(long* space) PURE;
  STDMETHOD(Logon)(HANDLE user) PURE;
  STDMETHOD(Logout)() PURE;
  STDMETHOD(SignalPresent)(long* strength) PURE;  // AMTunerSignalStrength
  STDMETHOD(put_Mode)(AMTunerModeType mode) PURE;
  STDMETHOD(get_Mode)(AMTunerModeType* mode) PURE;
  STDMETHOD(GetAvailableModes)(long* modes) PURE;  // AMTunerModeType bits
  // events is a mask of AMTunerEventType bits. Unregistering takes just the pointer, so keep the
  // same one to identify the registration later.
  STDMETHOD(RegisterNotificationCallBack)(IAMTunerNotification* notify, long events) PURE;
  STDMETHOD(UnRegisterNotificationCallBack)(IAMTunerNotification* notify) PURE;
};

// Its methods follow the 3 of IUnknown and the 15 of IAMTuner, so get_AvailableTVFormats is slot
// 18 counting from 0. A method added to IAMTuner would shift this whole interface.
struct IAMTVTuner : public IAMTuner {
  STDMETHOD(get_AvailableTVFormats)(long* standards) PURE;  // AnalogVideoStandard bits
  // Read-only here; the setter for the standard is on IAMAnalogVideoDecoder.
  STDMETHOD(get_TVFormat)(long* standard) PURE;
  // Tunes the channel with fine tuning; *found 1 when a signal was found.
  STDMETHOD(AutoTune)(long channel, long* found) PURE;
  // Takes no channel, so it works on what earlier AutoTune calls left in the tuner; call it after
  // them.
  STDMETHOD(StoreAutoTune)() PURE;
  STDMETHOD(get_NumInputConnections)(long* count) PURE;
  // index picks one of the connections counted by get_NumInputConnections. This describes how that
  // input is fed; put_ConnectInput selects the input to use.
  STDMETHOD(put_InputType)(long index, TunerInputType type) PURE;
  STDMETHOD(get_InputType)(long index, TunerInputType* type) PURE;
  STDMETHOD(put_ConnectInput)(long index) PURE;
  STDMETHOD(get_ConnectInput)(long* index) PURE;
  STDMETHOD(get_VideoFrequency)(long* hz) PURE;
  STDMETHOD(get_AudioFrequency)(long* hz) PURE;
};

// Bits that combine across two groups: stereo with language A is 0x2 | 0x10 = 0x12.
enum TVAudioMode {
  AMTVAUDIO_MODE_MONO = 0x1,
  AMTVAUDIO_MODE_STEREO = 0x2,
  AMTVAUDIO_MODE_LANG_A = 0x10,
  AMTVAUDIO_MODE_LANG_B = 0x20,
  AMTVAUDIO_MODE_LANG_C = 0x40,
};

struct IAMTVAudio : public IUnknown {
  STDMETHOD(GetHardwareSupportedTVAudioModes)(long* modes) PURE;
  STDMETHOD(GetAvailableTVAudioModes)(long* modes) PURE;
  STDMETHOD(get_TVAudioMode)(long* mode) PURE;
  STDMETHOD(put_TVAudioMode)(long mode) PURE;
  // Uses the same callback type as IAMTuner, and OnEvent does not name its sender: a client that
  // must tell tuner events from audio events needs two callback objects.
  STDMETHOD(RegisterNotificationCallBack)(IAMTunerNotification* notify, long events) PURE;
  STDMETHOD(UnRegisterNotificationCallBack)(IAMTunerNotification* notify) PURE;
};

struct IAMAnalogVideoDecoder : public IUnknown {
  STDMETHOD(get_AvailableTVFormats)(long* standards) PURE;
  // Expects one AnalogVideoStandard value, not the mask from get_AvailableTVFormats; test the
  // wanted bit against that mask first.
  STDMETHOD(put_TVFormat)(long standard) PURE;
  STDMETHOD(get_TVFormat)(long* standard) PURE;
  STDMETHOD(get_HorizontalLocked)(long* locked) PURE;
  STDMETHOD(put_VCRHorizontalLocking)(long locking) PURE;
  STDMETHOD(get_VCRHorizontalLocking)(long* locking) PURE;
  STDMETHOD(get_NumberOfLines)(long* lines) PURE;
  STDMETHOD(put_OutputEnable)(long enable) PURE;
  STDMETHOD(get_OutputEnable)(long* enable) PURE;
};

// Consecutive indexes from 0 to 9, not bits: they go into the property argument of IAMVideoProcAmp
// and cannot be combined.
enum VideoProcAmpProperty {
  VideoProcAmp_Brightness = 0,
  VideoProcAmp_Contrast,
  VideoProcAmp_Hue,
  VideoProcAmp_Saturation,
  VideoProcAmp_Sharpness,
  VideoProcAmp_Gamma,
  VideoProcAmp_ColorEnable,
  VideoProcAmp_WhiteBalance,
  VideoProcAmp_BacklightCompensation,
  VideoProcAmp_Gain,
};
// These are bits, so capsFlags of 0x3 means that a property supports both automatic and manual
// control.
enum VideoProcAmpFlags { VideoProcAmp_Flags_Auto = 0x1, VideoProcAmp_Flags_Manual = 0x2 };

struct IAMVideoProcAmp : public IUnknown {
  // Limits and step belong to the device, so read them before Set. With min 0, max 100 and step 5,
  // 35 lies on the grid and 37 does not.
  STDMETHOD(GetRange)(long property, long* min, long* max, long* step, long* defaultValue, long* capsFlags) PURE;
  STDMETHOD(Set)(long property, long value, long flags) PURE;
  STDMETHOD(Get)(long property, long* value, long* flags) PURE;
};

// Crosses the interface as raw bytes through GetStreamCaps, so field order and sizes must not
// change. With default alignment, 4 bytes of padding before MinFrameInterval put it at offset 104
// and the whole is 128 bytes.
struct VIDEO_STREAM_CONFIG_CAPS {
  GUID guid;  // format type
  ULONG VideoStandard;
  SIZE InputSize;
  SIZE MinCroppingSize;
  SIZE MaxCroppingSize;
  int CropGranularityX;
  int CropGranularityY;
  int CropAlignX;
  int CropAlignY;
  SIZE MinOutputSize;
  SIZE MaxOutputSize;
  int OutputGranularityX;
  int OutputGranularityY;
  int StretchTapsX;
  int StretchTapsY;
  int ShrinkTapsX;
  int ShrinkTapsY;
  // In 100-nanosecond units, so the smallest interval is the highest frame rate: 333333 is about
  // 30 frames per second.
  LONGLONG MinFrameInterval;
  LONGLONG MaxFrameInterval;
  LONG MinBitsPerSecond;
  LONG MaxBitsPerSecond;
};

struct IAMStreamConfig : public IUnknown {
  STDMETHOD(SetFormat)(AM_MEDIA_TYPE* mt) PURE;
  // The current format, a task-memory type (DeleteMediaType frees it).
  STDMETHOD(GetFormat)(AM_MEDIA_TYPE** mt) PURE;
  // Call this before GetStreamCaps: count bounds the index, and size tells how large a buffer caps
  // must point to.
  STDMETHOD(GetNumberOfCapabilities)(int* count, int* size) PURE;  // size: of the caps structure
  // caps is an untyped buffer that the caller supplies; compare the reported size with the
  // structure it means to read before casting. The media type comes back through mt as a separate
  // result.
  STDMETHOD(GetStreamCaps)(int index, AM_MEDIA_TYPE** mt, BYTE* caps) PURE;
};

struct IAMAudioInputMixer : public IUnknown {
  STDMETHOD(put_Enable)(BOOL enable) PURE;
  STDMETHOD(get_Enable)(BOOL* enable) PURE;
  STDMETHOD(put_Mono)(BOOL mono) PURE;
  STDMETHOD(get_Mono)(BOOL* mono) PURE;
  STDMETHOD(put_MixLevel)(double level) PURE;
  STDMETHOD(get_MixLevel)(double* level) PURE;
  STDMETHOD(put_Pan)(double pan) PURE;
  STDMETHOD(get_Pan)(double* pan) PURE;
  STDMETHOD(put_Loudness)(BOOL loudness) PURE;
  STDMETHOD(get_Loudness)(BOOL* loudness) PURE;
  STDMETHOD(put_Treble)(double treble) PURE;
  STDMETHOD(get_Treble)(double* treble) PURE;
  // One number rather than the minimum and maximum pair of IAMVideoProcAmp::GetRange; read it
  // before choosing a value for put_Treble. get_BassRange has the same form.
  STDMETHOD(get_TrebleRange)(double* range) PURE;
  STDMETHOD(put_Bass)(double bass) PURE;
  STDMETHOD(get_Bass)(double* bass) PURE;
  STDMETHOD(get_BassRange)(double* range) PURE;
};
