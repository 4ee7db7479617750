// The real-time DVD engine: the export library "ProdvdExportDLL.dll" with its
// ExportDLL_ functions, "ProDVD Video Filter" and "ProDVD Audio Filter" that it
// records from, and "Ulead Muxer Filter" that records through its own
// interfaces. A disc writer is simulated: its disc is the folder
// "C:\Discs\Writer N" of the home, where a recording becomes a DVD-Video
// image (VIDEO_TS with IFO, BUP and VOB files). The writers and their discs
// come from the [Disc Writer N] sections of hardware.ini.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/guid.h"
#include "com/unknown.h"
#include "dshow/strmif.h"

DEFINE_GUID(CLSID_ProDvdVideoFilter, 0x3EFCD2E8, 0x2B2B, 0x4672, 0xBB, 0x9B, 0xDA, 0x3C, 0x09, 0xD4, 0xE9, 0x49);
DEFINE_GUID(CLSID_ProDvdAudioFilter, 0x7C3AF2C0, 0x4769, 0x4084, 0xA9, 0xC3, 0x30, 0xA3, 0x2E, 0x89, 0x47, 0x2A);
DEFINE_GUID(CLSID_UleadMuxerFilter, 0xCF957F80, 0x77FE, 0x4192, 0xA5, 0x9F, 0x95, 0xCA, 0x43, 0xBD, 0x04, 0xBA);
DEFINE_GUID(IID_IDvdMuxConfig, 0xCF957F53, 0x77FE, 0x4192, 0xA5, 0x9F, 0x95, 0xCA, 0x43, 0xBD, 0x04, 0xBA);
DEFINE_GUID(IID_IDvdMuxDisc, 0x41199F5C, 0x28F8, 0x45AA, 0xAB, 0x42, 0x5C, 0x74, 0x17, 0x8C, 0x9F, 0xFE);
DEFINE_GUID(IID_IDvdMuxOption, 0xCF957F56, 0x77FE, 0x4192, 0xA5, 0x9F, 0x95, 0xCA, 0x43, 0xBD, 0x04, 0xBA);
DEFINE_GUID(IID_IDvdMuxNotify, 0xEC6F822C, 0x52DC, 0x4255, 0xBB, 0xE5, 0xCD, 0x97, 0xA2, 0xBF, 0x07, 0x91);

// Disc types as the muxer's GetDiscType answers them.
enum DvdDiscType {
  kDiscUnknown = 0, kDiscCdR = 1, kDiscCdRw = 2, kDiscDvdMinusR = 3, kDiscDvdMinusRw = 4,
  kDiscDvdPlusR = 5, kDiscDvdPlusRw = 6, kDiscDvdRam = 7,
};

// What the engine tells its caller (implemented by the caller).
struct IDvdMuxNotify : public IUnknown {
  // Progress of the disc operation under way (recording start, closing,
  // erasing), in percent.
  STDMETHOD(OnProgress)(LONG percent) PURE;  // 3
  // An event: 1 the disc filled up (value2: sectors written), 2 a write failed.
  STDMETHOD(OnEvent)(LONG event, LONG value2) PURE;  // 4
};

#ifndef DVD_SLOT
#define DVD_SLOT(n) STDMETHOD(Slot##n)() PURE
#endif

// Muxer interface A: the recording profile, 27 values (value 0 is the mode it
// was read for: 4 for "minus" discs and DVD-RAM, 8 for "plus" discs; value 1
// the video bit rate in kbit/s; the others are kept as given).
struct IDvdMuxConfig : public IUnknown {
  DVD_SLOT(3); DVD_SLOT(4); DVD_SLOT(5);
  STDMETHOD(SetProfile)(const LONG* block27) PURE;               // 6: E_POINTER, E_INVALIDARG for another mode
  STDMETHOD(GetProfile)(LONG mode, LONG* block27) PURE;          // 7: E_INVALIDARG unless mode 4 or 8
};

// Muxer interface B: the disc writers and the disc. The format is kept; the
// image is always DVD-Video.
struct IDvdMuxDisc : public IUnknown {
  STDMETHOD(SelectFormat)(LONG format) PURE;          // 3: 1 DVD+VR, 2 DVD-VR, 3 DVD-Video, 4 (record type 3); else E_INVALIDARG
  STDMETHOD(GetMediaKind)(LONG* kind) PURE;           // 4: 1 minus disc, 2 plus disc, 3 DVD-RAM; E_FAIL without a DVD
  STDMETHOD(GetDeviceCount)(LONG* count) PURE;        // 5: writers that write the format (all before SelectFormat)
  STDMETHOD(GetDeviceName)(LONG index, char* text256) PURE;  // 6: E_INVALIDARG for a bad index
  DVD_SLOT(7); DVD_SLOT(8);
  STDMETHOD(SelectDevice)(LONG index) PURE;           // 9: E_INVALIDARG for a bad index
  STDMETHOD(ReleaseDevice)() PURE;                    // 10: ends the session; a title still open is closed, keeping what it holds
  DVD_SLOT(11);
  STDMETHOD(GetDiscType)(LONG* type) PURE;            // 12: DvdDiscType, kDiscUnknown without a disc
  DVD_SLOT(13); DVD_SLOT(14); DVD_SLOT(15);
  // 16: opens a recording on the selected writer's disc. E_FAIL without a disc,
  // for a CD, a closed disc or one with no room; the work folder is not used.
  STDMETHOD(Prepare)(LONG flags, const char* workFolder, IDvdMuxNotify* notify) PURE;
  STDMETHOD(GetTitleCount)(LONG which, LONG* value) PURE;  // 17: which 0: titles on the disc
  STDMETHOD(SetApplication)(const void* block64) PURE;      // 18: first member a char* name, kept in the disc's IFO
  // 19: ends the open recording: its title set and the disc's VIDEO_TS.IFO are
  // written, the disc gets the volume title. E_FAIL with no open recording.
  STDMETHOD(CloseTitle)(LONG blockSize, const char* volumeTitle, IDvdMuxNotify* notify) PURE;
  DVD_SLOT(20); DVD_SLOT(21); DVD_SLOT(22); DVD_SLOT(23); DVD_SLOT(24); DVD_SLOT(25);
  STDMETHOD(GetFreeSpace)(LONG* blocks, LONG* blockSize) PURE;  // 26: free 2048-byte blocks; E_FAIL without a disc
  // 27: erases a rewritable disc (0x40000000: formatted for DVD-VR). E_FAIL
  // without a disc, for a write-once disc or while recording.
  STDMETHOD(EraseDisc)(LONG flags, IDvdMuxNotify* notify) PURE;
};

// Muxer interface C: numbered options, kept (3: NAV packs wanted, 4: chapters every n minutes).
struct IDvdMuxOption : public IUnknown {
  DVD_SLOT(3);
  STDMETHOD(SetOption)(LONG id, LONG value) PURE;  // 4
};

// A writer as the export library lists it: 48 bytes, the name first.
struct DvdDeviceRecord {
  char name[32];
  int32_t index;      // 0-based writer index
  int32_t discType;   // DvdDiscType when listed
  int32_t reserved[2];
};
static_assert(sizeof(DvdDeviceRecord) == 48, "device records are 48 bytes");

// Media kinds of ExportDLL_CheckMediaType: 1 DVD+R, 2 DVD+RW, 3 DVD-R, 4 DVD-RW, 5 DVD-RAM.
extern "C" {
int ExportDLL_SetBufferSize(int megabytes);                         // 1
int ExportDLL_GetDeviceList(DvdDeviceRecord* records);              // count (0..26) filled into records[26]
int ExportDLL_OpenTray(DvdDeviceRecord device);                     // 1; 0 while the tray is locked
int ExportDLL_CheckMediaType(DvdDeviceRecord device, int* kind);    // 1 with a DVD in it; else 0, *kind untouched
int ExportDLL_SetDevice(DvdDeviceRecord device);                    // 1; 0 for an unknown writer
int ExportDLL_SetMedia(int kind);                                   // 1; 0 for a kind that is not 1..5
// 0 a disc with room, 5 no disc, 6 full or closed; block[0] the disc type,
// block[1] the titles on it, block[2] free bytes (at most 0x7FFFFFFF), block[3] 0.
int ExportDLL_GetDiscStatus(DvdDeviceRecord device, int* block4);
int ExportDLL_SetRecordType(int type);                              // 1 for 0..3, else 0
int ExportDLL_StartRecording();  // 1: the encoder filters' streams now go to the disc; 0 no writer/disc/room
int ExportDLL_StopRecording();   // 1: the title is written; 0 when not recording
int ExportDLL_WindowsHandleForFinishRecording(HWND window);         // 1; told (WM_USER+701, 1, 0) when a full disc ends a recording
int ExportDLL_DeleteTemporaryData();                                // 1; removes title sets left unfinished
int ExportDLL_FinalizeMedia(DvdDeviceRecord device);                // 1: the disc is closed; 0 no disc or recording
int ExportDLL_LockTray(DvdDeviceRecord device);                     // 1
int ExportDLL_UnLockTray(DvdDeviceRecord device);                   // 1
}

namespace codecs {

// Enters "ProdvdExportDLL.dll" into the built-in library table and makes the
// three filters creatable (RegisterCodecLibraries does it).
void RegisterDvdEngine();
// The disc operations done in this process, in order, for tests: "erase 1",
// "record 1 VTS_02", "close 1 VTS_02 \"TITLE\"", "finalize 1", "tray 1 open",
// "tray 1 locked" ... (writers counted from 1).
std::vector<std::string> DiscLog();
// Windows path of writer index's disc folder (index from 0).
std::string DiscFolder(int index);
// Forgets the writers and discs read so far; the next call reads them again.
void ReloadDiscWriters();

}  // namespace codecs
