// The driver's SDK for its source-filter side: the class ids of "DVB Source",
// "DVB Splitter", "DVB TS Dump" / "DVB Dump", every interface of those filters
// in slot order (slots count IUnknown's three), and the layouts of the blocks
// that travel through them. The device layer includes this header, so caller
// and driver share one declaration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/guid.h"
#include "com/unknown.h"
#include "drivers/sdk_command.h"

// Class ids.
DEFINE_GUID(CLSID_DvbSource, 0x7CDF271B, 0xB889, 0x4CFB, 0x9F, 0x61, 0x9D, 0x5E, 0x7C, 0x18, 0x08, 0x94);
DEFINE_GUID(CLSID_DvbSplitter, 0x93274581, 0x5423, 0x11D4, 0x90, 0x1A, 0x52, 0x54, 0xAB, 0x1F, 0x87, 0x09);
// "DVB TS Dump" in the tuning graph and "DVB Dump" in the analog time-shift chain.
DEFINE_GUID(CLSID_DvbTsDump, 0x20E66186, 0xE276, 0x4E04, 0x9A, 0xA8, 0xE8, 0x2B, 0x59, 0x55, 0xAC, 0xA2);

// "DVB Source" interfaces.
DEFINE_GUID(IID_IDvbSourceControl, 0x8430234F, 0xD800, 0x42A6, 0x94, 0x8E, 0x23, 0x7A, 0x0B, 0xE6, 0x59, 0xA0);
DEFINE_GUID(IID_IDvbSourceLnbSwitch, 0x965AE5D0, 0xC66B, 0x4CA5, 0xBB, 0x24, 0x50, 0xCF, 0xDB, 0x24, 0x0E, 0x29);
DEFINE_GUID(IID_IDvbSourceTunerSelect, 0xC9CB1F43, 0x255E, 0x45C8, 0xA5, 0x2E, 0xCF, 0xE8, 0x76, 0x75, 0x7D, 0xFA);
DEFINE_GUID(IID_IDvbSourcePower, 0x939E9505, 0x030E, 0x43E7, 0xBE, 0xEA, 0xD4, 0x3B, 0x5A, 0x50, 0xF7, 0xE8);
DEFINE_GUID(IID_IDvbSourceStreams, 0xBD46E752, 0x87F8, 0x4B0E, 0xAA, 0xF2, 0x26, 0x3A, 0xD2, 0x63, 0x70, 0x1E);
DEFINE_GUID(IID_IDvbSourceAudio, 0x6DEAF298, 0xFEC2, 0x4371, 0xBA, 0xEB, 0x8E, 0xFA, 0x5F, 0xF4, 0x2A, 0x40);
DEFINE_GUID(IID_IDvbSourceCi, 0x39D4FB19, 0x934D, 0x4884, 0xBC, 0x31, 0x4A, 0x2D, 0x0D, 0xB8, 0x74, 0xDA);
DEFINE_GUID(IID_IDvbSourcePositioner, 0x3F91196E, 0xC493, 0x4EAA, 0xB7, 0x7F, 0xEB, 0x1F, 0x44, 0x30, 0x51, 0xCC);
DEFINE_GUID(IID_IDvbSourceCiData, 0x96A9CE98, 0xD03D, 0x42CB, 0xA3, 0xEE, 0x54, 0xCA, 0xB3, 0xE7, 0x17, 0x6C);
DEFINE_GUID(IID_IDvbSourceSubtitle, 0xDC0954C2, 0xE34C, 0x43C0, 0x93, 0x25, 0x4F, 0x61, 0xAB, 0xD8, 0xD0, 0x14);
DEFINE_GUID(IID_IDvbSourceTeletext, 0xDBC8F8CC, 0x89E3, 0x4841, 0xA8, 0x9D, 0xF7, 0x2D, 0x57, 0x5B, 0x4F, 0xA4);
// Queried by the device layer and never called; "DVB Source" does not offer them.
DEFINE_GUID(IID_IDvbSourceExtra1, 0x32836AF4, 0xAA5D, 0x4A79, 0x8C, 0x05, 0xBA, 0x4F, 0x54, 0xFB, 0x5F, 0x3E);
DEFINE_GUID(IID_IDvbSourceExtra2, 0xA46E99E5, 0x0F47, 0x49C9, 0xA8, 0x69, 0x37, 0xF0, 0x2C, 0xEE, 0xFB, 0x4F);
DEFINE_GUID(IID_IDvbSourceExtra3, 0xF5F565DA, 0xF1D2, 0x4C06, 0xB1, 0xC6, 0xFE, 0x63, 0xAE, 0xEE, 0xE8, 0xD8);
DEFINE_GUID(IID_IDvbSourceExtra4, 0xFECCCC13, 0xE34B, 0x465F, 0x94, 0x5B, 0xA1, 0x85, 0xA7, 0x9E, 0x5B, 0x03);

// "DVB Splitter" interfaces.
DEFINE_GUID(IID_ISplitterVideo, 0xA33C1CE9, 0x6C91, 0x432B, 0x98, 0x1D, 0x0B, 0x86, 0x1E, 0x01, 0xD5, 0xF6);
DEFINE_GUID(IID_ISplitterInfo, 0x361C97FF, 0xD4D8, 0x4F7D, 0x80, 0x67, 0x8B, 0x98, 0x27, 0xAC, 0xCF, 0xF0);
DEFINE_GUID(IID_ISplitterSubtitle, 0xF11E3E82, 0xEFCB, 0x4CBA, 0x96, 0xE9, 0xA7, 0x53, 0xE9, 0xB0, 0x5F, 0xAF);
DEFINE_GUID(IID_ISplitterRate, 0xAC261821, 0xD027, 0x4A58, 0xA7, 0x6D, 0x69, 0xA4, 0xE7, 0x0E, 0xD9, 0xD7);
DEFINE_GUID(IID_ITsStreamMode, 0xB8298F95, 0x63D8, 0x4EB5, 0x95, 0x21, 0x1D, 0x98, 0x8B, 0x1C, 0xBE, 0xBA);

// "DVB TS Dump" interface.
DEFINE_GUID(IID_IDvbDumpControl, 0xD966B9BA, 0x9AB0, 0x4C24, 0x90, 0x64, 0x08, 0x61, 0x0D, 0x68, 0xA9, 0x7C);

namespace drivers::sdk {

// The parts of the 976-byte program record that the source filter reads and
// fills, at the record's offsets. Bytes not named are the device layer's.
#pragma pack(push, 1)
struct ProgramRecordView {
  uint8_t head[96];          // text, class, kind, number, flags, device, input
  int32_t tuning[16];        // 96: the scan parameter block
  // Service block (160..763); its link word at 600 (record 760).
  int32_t serviceKey1;       // 160: service id
  int32_t serviceKey2;       // 164: transport stream id
  int32_t serviceKey3;       // 168: original network id
  int32_t videoPid;          // 172: 0 = radio
  int32_t audioPids[5];      // 176
  char subtitling[44];       // 196: audio languages, "eng,deu"
  int32_t analogChannel;     // 240: 0 for digital services
  uint8_t scrambled;         // 244
  char name[256];            // 245
  char provider[256];        // 501
  uint8_t serviceSpare[3];   // 757
  uint32_t serviceLink;      // 760: low half of the previous record's service block address
  // Display block (764..971); its link word at 204 (record 968).
  char displayName[60];      // 764
  int32_t streamValue2;      // 824: PMT PID, handed back with the stream set-up
  int32_t pcrPid;            // 828 (ours)
  int32_t displaySpare1;     // 832
  int32_t streamValue1;      // 836: service id again, handed back with the stream set-up
  int32_t serviceType;       // 840 (ours): the SDT service type
  int32_t tv;                // 844: 1 TV, 0 radio
  int32_t audioCount;        // 848 (ours)
  uint8_t ciService;         // 852: scrambled and a CI slot to descramble it
  uint8_t displaySpare2[115];
  uint32_t displayLink;      // 968: low half of the previous record's display block address
  uint32_t next;             // 972
};
#pragma pack(pop)
static_assert(sizeof(ProgramRecordView) == 976, "ProgramRecord is 976 bytes");
static_assert(offsetof(ProgramRecordView, serviceKey1) == 160 && offsetof(ProgramRecordView, videoPid) == 172 &&
                  offsetof(ProgramRecordView, scrambled) == 244 && offsetof(ProgramRecordView, name) == 245 &&
                  offsetof(ProgramRecordView, provider) == 501 && offsetof(ProgramRecordView, serviceLink) == 760 &&
                  offsetof(ProgramRecordView, displayName) == 764 && offsetof(ProgramRecordView, streamValue2) == 824 &&
                  offsetof(ProgramRecordView, streamValue1) == 836 &&
                  offsetof(ProgramRecordView, tv) == 844 && offsetof(ProgramRecordView, ciService) == 852 &&
                  offsetof(ProgramRecordView, displayLink) == 968,
              "ProgramRecord offsets");
constexpr size_t kServiceBlockOffset = 160;  // FillServices' first argument points here
constexpr size_t kDisplayBlockOffset = 764;  // and its second here

// A 4-byte word cannot hold a 64-bit address, so a record the scan chains for
// FillServices lives in a ScanRecord: the record, then the full addresses of
// the previous record's two blocks (null ends the chain). The words at 760 and
// 968 carry their low halves, as the list files do, and are not followed.
struct ScanRecord {
  ProgramRecordView record;
  uint8_t* previousService = nullptr;  // previous record's service block, or null
  uint8_t* previousDisplay = nullptr;  // previous record's display block, or null
};
static_assert(offsetof(ScanRecord, previousService) == 976, "links follow the record");
// The ScanRecord holding a service block handed to FillServices.
inline ScanRecord* ScanRecordOfServiceBlock(uint8_t* block) {
  return reinterpret_cast<ScanRecord*>(block - kServiceBlockOffset);
}

// The CI menu block (1684 bytes: the host's 1680-byte CI MMI record and the
// value at 1680), the 76-byte module information and the status values are
// those of the command channel (sdk_command.h): both paths drive one module.
using CiMenuBlock = kxsdk::CiMenuBlock;
using CiInfo = kxsdk::CiInfo;

// Service collection status (IDvbSourceControl slot 8).
enum CollectionStatus : int { kCollecting = 0, kCollected = 1, kCollectionFailed = 2 };

// Stream kinds of IDvbSourceStreams::SelectStream and ISplitterSubtitle::SelectStream:
// the list of the service's streams of that kind each fills.
enum StreamKind : int { kStreamTeletextSubtitle = 1, kStreamSubtitle = 2 };

// Audio types of AudioInfo::audioType, as the programme information shows them.
enum AudioType : int32_t { kAudioNone = -1, kAudioMpeg = 0, kAudioAc3 = 1, kAudioAac = 2 };

// Splitter stream information (ISplitterInfo slots 5 and 7).
#pragma pack(push, 1)
struct AudioInfo {
  int32_t audioType;      // 0: AudioType
  int32_t pid;
  int32_t sampleRate;     // Hz
  int32_t channels;
  int32_t bitRate;        // bit/s
  int32_t streamType;     // 20: PMT stream type (0x03/0x04 MPEG audio, 0x81 or 0x06 AC-3; 0 none)
};
struct StreamInfo7 {
  int32_t videoPid;
  int32_t audioPid;
  int32_t pcrPid;
  int32_t serviceId;
  int64_t packets;        // transport packets received since the input connected
  int64_t bytesVideo;     // elementary-stream bytes delivered
  int64_t bytesAudio;
};
#pragma pack(pop)

// A decoded DVB subtitle page as the splitter hands it out (ISplitterSubtitle
// slot 5): regions in the 720 x 576 plane, each with its objects, each object
// a BMP file image (14-byte file header, 40-byte information header, 24-bit
// bottom-up rows; transparent pixels in the key colour RGB(16, 0, 16)).
// Pointers take 8 bytes here and sit on 8-byte boundaries, so they and the
// fields after them lie later than in a 32-bit layout (page: regions at 24;
// region: next at 32; object: image at 16, size at 24, next at 32).
struct SubtitleObject {
  uint16_t id;              // 0
  uint16_t x;               // 2: offset in the region
  uint16_t y;               // 4
  uint16_t width;           // 6: pixels
  uint16_t height;          // 8
  uint16_t depth;           // 10 (ours): 2, 4 or 8 bits per pixel as coded
  uint8_t spare[4];
  const uint8_t* image;     // 16: BMP file image
  uint32_t imageSize;       // 24
  SubtitleObject* next;     // 32
};
struct SubtitleRegion {
  uint16_t id;              // 0
  uint16_t x;               // 2: in the 720 x 576 plane
  uint16_t y;               // 4
  uint16_t width;           // 6
  uint16_t height;          // 8
  uint16_t depth;           // 10 (ours): region depth in bits
  uint8_t spare[12];
  SubtitleObject* objects;  // 24: first object
  SubtitleRegion* next;     // 32
};
struct SubtitlePage {
  uint16_t pid;             // 0
  uint16_t pageId;          // 2: composition page
  uint16_t version;         // 4
  uint16_t timeOut;         // 6: seconds the page stays
  int64_t pts;              // 8: 90 kHz presentation time
  uint16_t displayWidth;    // 16: display definition, 720 by default
  uint16_t displayHeight;   // 18: 576 by default
  SubtitleRegion* regions;  // 24: first region; null clears the picture
};
static_assert(offsetof(SubtitlePage, regions) == 24 && offsetof(SubtitleRegion, objects) == 24 &&
                  offsetof(SubtitleRegion, next) == 32 && offsetof(SubtitleObject, image) == 16 &&
                  offsetof(SubtitleObject, imageSize) == 24 && offsetof(SubtitleObject, next) == 32,
              "subtitle page layout");

// The 84-byte subtitle stream table (ISplitterSubtitle slot 6): five entries
// with the PID at byte 6 of each, and the count.
#pragma pack(push, 1)
struct SubtitleStreamEntry {
  char language[4];         // 0: ISO 639-2 and a zero
  uint16_t pageId;          // 4: composition page
  uint16_t pid;             // 6
  uint16_t ancillaryPageId; // 8
  uint8_t type;             // 10: subtitling type of the descriptor
  uint8_t spare[5];
};
struct SubtitleStreamTable {
  SubtitleStreamEntry entries[5];
  int32_t count;            // 80
};

// The 44-byte teletext subtitle table (IDvbSourceStreams slot 3, kind 1).
struct TeletextSubtitleTable {
  int32_t count;            // 0
  int32_t pages[5];         // 4: page codes (0x888 for page 888)
  char languages[5][4];     // 24: ISO 639-2 and a zero
};
#pragma pack(pop)
static_assert(sizeof(SubtitleStreamTable) == 84 && offsetof(SubtitleStreamEntry, pid) == 6, "stream table");
static_assert(sizeof(TeletextSubtitleTable) == 44 && offsetof(TeletextSubtitleTable, languages) == 24,
              "teletext subtitle table");

}  // namespace drivers::sdk

// Tuning, stream set-up, service collection, signal, recording and EPG.
struct IDvbSourceControl : public IUnknown {
  // 3: LNB type and oscillators (MHz) for satellite tuning; 0 for a second oscillator = none.
  STDMETHOD(SetLnb)(int lnbType, int lowMHz, int highMHz) PURE;
  // 4: the last tune request: frequency, rate, polarisation; E_FAIL before any.
  STDMETHOD(GetTuning)(int* frequency, int* rate, int* polarisation) PURE;
  // 5: tunes the receiver's selected front end and waits for the lock: frequency
  // (kHz terrestrial and cable, MHz satellite), bandwidth (MHz) or symbol rate
  // (ksps; 0 = any), polarisation (>= 1 horizontal) or QAM size, tone mode (1
  // forces the 22 kHz tone on, 0 leaves it to the band), switch port 0..4.
  // Non-zero = locked.
  STDMETHOD_(BOOL, Tune)(int frequency, int rate, int polarisation, int toneMode, int switchPort) PURE;
  // 6: stream set-up: mode, video PID, audio PID, CI byte, service id
  // (streamValue1), PMT PID (streamValue2), 0, 0. All zero stops the stream;
  // video and audio PID 1 with mode 0 switch "Stream 1" to the dump's data.
  STDMETHOD(SetStream)(int mode, int videoPid, int audioPid, BYTE ciService, int serviceId, int pmtPid, int r1,
                       int r2) PURE;
  // 7: starts collecting the services of the tuned carrier; E_FAIL without lock.
  STDMETHOD(StartServiceCollection)() PURE;
  // 8: CollectionStatus and the number of services found.
  STDMETHOD(GetServiceCollection)(int* status, int* count) PURE;
  // 9: fills the chain of service and display blocks (ScanRecord) in PAT order.
  STDMETHOD(FillServices)(BYTE* serviceBlock, BYTE* displayBlock) PURE;
  // 10: lock byte, strength and quality 0..100; FALSE on a null output.
  STDMETHOD_(BOOL, GetSignal)(BYTE* locked, int* strength, int* quality) PURE;
  // 11: records "Stream 1" to a host or Windows path: the set-up service alone
  // (a PAT naming only it, its PMT, PCR and streams; SDT, EIT and TOT). a: the
  // record's tv value (>= 1 with the video, else audio only; -1 the whole
  // multiplex); b > 0: only that audio track.
  STDMETHOD(StartRecording)(LPCSTR fileName, int a, int b) PURE;
  // 12: closes the recording; S_FALSE when none ran.
  STDMETHOD(StopRecording)() PURE;
  // 13: events of the set-up service (every service before a set-up).
  STDMETHOD(GetEpgEventCount)(int* count) PURE;
  // 14: up to count 584-byte EpgEvent records into events.
  STDMETHOD(GetEpgEvents)(BYTE* events, int count) PURE;
  // 15: reads the EIT of the tuned stream again.
  STDMETHOD(RequestProgramInfo)() PURE;
};

// 22 kHz tone and tone burst.
struct IDvbSourceLnbSwitch : public IUnknown {
  STDMETHOD(GetLnbSwitch)(int* tone, int* toneBurst) PURE;  // 3: values last set
  STDMETHOD(SetTone)(int tone) PURE;                         // 4: > 0 tone on
  STDMETHOD(SetToneBurst)(int toneBurst) PURE;               // 5: 0 none, 1 A, 2 B
};

// LNB power and the receiver's front ends (1-based).
struct IDvbSourceTunerSelect : public IUnknown {
  STDMETHOD(SetLnbPower)(int on) PURE;                      // 3
  STDMETHOD(GetFrontEndCount)(int* count) PURE;             // 4
  STDMETHOD(GetFrontEndKind)(int index, int* networkKind) PURE;  // 5: E_INVALIDARG out of range
  STDMETHOD(GetCurrentFrontEnd)(int* index) PURE;           // 6
  STDMETHOD(SelectFrontEnd)(int index) PURE;                // 7: E_INVALIDARG out of range
};

// Tuner power.
struct IDvbSourcePower : public IUnknown {
  STDMETHOD(ResetDemodulator)() PURE;       // 3: drops the lock of the selected front end
  STDMETHOD(GetPower)(int* on) PURE;        // 4
  STDMETHOD(WakeFrontEnd)() PURE;           // 5: powers the selected front end up
  STDMETHOD(GetFrontEndReady)(int* ready) PURE;  // 6: powered and selected
  STDMETHOD(SetPower)(int on) PURE;         // 7
};

// Stream selection of the set-up service.
struct IDvbSourceStreams : public IUnknown {
  // 3: fills the set-up service's list of a StreamKind: the 84-byte
  // SubtitleStreamTable (kind 2) or the 44-byte TeletextSubtitleTable (kind 1),
  // count 0 when it has none; E_INVALIDARG for another kind, E_FAIL without a service.
  STDMETHOD(SelectStream)(int kind, BYTE* data) PURE;
  STDMETHOD(SetStreamOption)(int option) PURE;      // 4: kept (1 and 2 before every channel change)
  STDMETHOD(ResetScanStreams)() PURE;               // 5: forgets the scan options
  // 6: channel preview: writes the next picture of the service whose service
  // block (a record's bytes from 160) is given, as a BMP file named base, n
  // and ".bmp" (host or Windows path); E_INVALIDARG for a service the tuned
  // multiplex lacks or that has no video, E_FAIL when nothing could be written.
  STDMETHOD(SetStreamPids)(BYTE* serviceBlock, LPCSTR pictureBase, int n) PURE;
  STDMETHOD(ResetStreamSelection)() PURE;           // 7: ends the picture request; the service's first streams again
  // 8: *ready 1 once the requested picture is written (else 0), *n its number.
  STDMETHOD(GetStreamPids)(int* ready, int* n) PURE;
  STDMETHOD(SetScanOption)(int option, int value) PURE;  // 9: option 1: collect only TV and radio services
};

struct IDvbSourceAudio : public IUnknown {
  // 3: the set-up service's audio PID to play (its track list turned round); E_INVALIDARG for another.
  STDMETHOD(SetAudioChannel)(int pid) PURE;
};

// The CI slot and its module's menu dialogue.
struct IDvbSourceCi : public IUnknown {
  // 3: kxsdk::kCi* status and kxsdk::kCiMenu* menu state, as GET_CI_STATUS gives them.
  STDMETHOD(GetCiStatus)(int* status, int* menuState) PURE;
  STDMETHOD(GetCiInfo)(BYTE* info) PURE;                    // 4: a 76-byte CiInfo; E_FAIL without a module
  STDMETHOD(EnterMenu)() PURE;                              // 5: opens the module's main menu
  // 6: the page shown into the record's 1680 bytes, *value the block's value at 1680.
  STDMETHOD(GetMenu)(BYTE* record, int* value) PURE;
  // 7: the answer in the record (choice, enquiry text) with value 1 (0 cancels
  // an enquiry); the record comes back as the next page.
  STDMETHOD(SendMenuAnswer)(BYTE* record, int value) PURE;
  STDMETHOD(CloseMenu)() PURE;                              // 8
};

// DiSEqC 1.2 positioner; each command takes time on the process clock.
struct IDvbSourcePositioner : public IUnknown {
  STDMETHOD(DriveEast)(int steps) PURE;          // 3: 0 = until halted
  STDMETHOD(DriveWest)(int steps) PURE;          // 4
  STDMETHOD(Halt)() PURE;                        // 5
  STDMETHOD(SetEastLimit)() PURE;                // 6
  STDMETHOD(SetWestLimit)() PURE;                // 7
  STDMETHOD(DisableLimits)() PURE;               // 8
  STDMETHOD(StoreZero)() PURE;                   // 9
  STDMETHOD(GotoZero)() PURE;                    // 10
  // 11: satellite longitude (tenths), site longitude and latitude (degrees);
  // 0 when a move started (an angle of 0 turns the dish to the meridian),
  // E_INVALIDARG for a coordinate out of range.
  STDMETHOD(GotoAngle)(double satelliteTenths, double siteLongitude, double siteLatitude, double* angle,
                       double* elevation) PURE;
  STDMETHOD(StorePosition)(int slot) PURE;       // 12
  STDMETHOD(GotoPosition)(int slot) PURE;        // 13: E_INVALIDARG for a slot never stored
};

// The network kind, the dump's binding and the CI bytes.
struct IDvbSourceCiData : public IUnknown {
  STDMETHOD(SetNetworkKind)(int kind) PURE;                    // 3: picks the receiver of that kind
  STDMETHOD(SetDumpValue)(LONG_PTR value) PURE;                // 4: IDvbDumpControl::GetValue of the tuning graph
  STDMETHOD(ReadCiData)(BYTE* buffer, int* count) PURE;        // 5: up to 1024 pending CI bytes
  STDMETHOD(ReadRemainingCiData)(BYTE* buffer, int* count) PURE;  // 6: the same at stop
  STDMETHOD(AttachDump)(int on, LONG_PTR handle) PURE;          // 7: 1 + dump handle, or 0, 0
};

// DVB subtitles of the set-up service. The splitter of the same graph decodes
// the PID chosen here (ISplitterSubtitle hands out the pages).
struct IDvbSourceSubtitle : public IUnknown {
  STDMETHOD(GetSubtitleCount)(int* count) PURE;                // 3: subtitle streams of the service
  // 4: PID and language (4 bytes: ISO 639-2 and a zero); E_INVALIDARG out of range.
  STDMETHOD(GetSubtitlePid)(int index, int* pid, char* language) PURE;
  STDMETHOD(StartSubtitles)(int pid) PURE;                     // 5: chooses the PID; E_FAIL when the service lacks it
  STDMETHOD(StopSubtitles)() PURE;                             // 6: no subtitles decoded
  // 7: chooses pid (page: its composition page, 0 any); pid 0 stops; E_FAIL for a PID the service lacks.
  STDMETHOD(SelectSubtitle)(int pid, int page) PURE;
};

// EBU teletext of the set-up service, decoded by the source from the tuned
// stream and drawn by it into a window. Page codes carry one hex digit per
// decimal digit (page 100 = 0x100); sub-page 0 is the sub-page received last.
// The device layer's operations map to the slots as: TeletextSetPid 5,
// TeletextRepaint 6, TeletextGetPage 7, TeletextStop 8, TeletextNextPage 9,
// TeletextPrevPage 10, TeletextGetPageText 11, TeletextGetPageSize 12.
struct IDvbSourceTeletext : public IUnknown {
  STDMETHOD(GetTeletextPidCount)(int* count) PURE;                 // 3
  STDMETHOD(GetTeletextPid)(int index, int* pid) PURE;             // 4: E_INVALIDARG out of range
  // 5: decodes pid and shows page/subPage in window (null: no drawing); mode
  // 2 draws the page on its black background (every mode draws alike).
  // E_FAIL for a PID the service lacks; the page need not have arrived.
  STDMETHOD(SetTeletextPid)(HWND window, int pid, int page, int subPage, int mode) PURE;
  STDMETHOD(StartTeletext)() PURE;                                 // 6: draws the page again; E_FAIL before slot 5
  STDMETHOD(GetTeletextPage)(int page, int subPage) PURE;          // 7: S_OK and shows it when received; E_FAIL otherwise
  STDMETHOD(StopTeletext)() PURE;                                  // 8
  // 9 and 10: the received page after (before) *page/*subPage, round the
  // end: S_OK with both written; E_FAIL when nothing was received.
  STDMETHOD(NextTeletextPage)(int* page, int* subPage) PURE;
  STDMETHOD(PrevTeletextPage)(int* page, int* subPage) PURE;
  // 11: 25 rows of 40 characters (1000 bytes): the page's 7-bit codes as sent
  // (spacing attributes below 0x20 included), 0 where nothing came; columns
  // 0..7 of row 0 hold " P" and the page number. E_FAIL when not received.
  STDMETHOD(ReadTeletextPage)(int page, int subPage, BYTE* buffer) PURE;
  STDMETHOD(GetTeletextPageSize)(int* width, int* height) PURE;    // 12: pixels of the drawing (window client size)
  // 13: page 0 and no data: S_OK; else shows the page (flag: sub-page) like
  // slot 7 and, with data, writes its six FastText links (int32 page codes, 0 none).
  STDMETHOD(SelectTeletext)(int page, BYTE* data, int flag) PURE;
};

// Splitter: video output on / off.
struct ISplitterVideo : public IUnknown {
  STDMETHOD(EnableVideo)(int on) PURE;  // 3
};

// Splitter: stream information of the service it demultiplexes.
struct ISplitterInfo : public IUnknown {
  // 3: a value the receive filter hands on (its meaning is the caller's); kept.
  STDMETHOD(SetStreamValue)(LONG value) PURE;
  // 4: picture size and MPEG-2 aspect code (2 4:3, 3 16:9, 4 2.21:1); S_FALSE before a sequence header.
  STDMETHOD(GetVideoInfo)(int* width, int* height, int* aspect) PURE;
  STDMETHOD(GetAudioInfo)(BYTE* info) PURE;                         // 5: an AudioInfo
  STDMETHOD(GetAspectRatio)(int* aspect) PURE;                      // 6: the aspect code alone
  STDMETHOD(GetStreamInfo)(BYTE* info) PURE;                        // 7: a StreamInfo7
  STDMETHOD(SetTimingValue)(int value) PURE;                        // 8: ms added to every sample time (1500 after analog)
};

// Called on the splitter's thread, without its locks, with the PES packet that completed a subtitle page.
typedef void (*SubtitleCallback)(const BYTE* pes, int length);

// Splitter: DVB subtitles of the demultiplexed service. It decodes the chosen
// subtitle PID (at first the service's first one) and keeps the latest page.
struct ISplitterSubtitle : public IUnknown {
  STDMETHOD(SetCallback)(SubtitleCallback callback) PURE;   // 3
  STDMETHOD(GetCallback)(SubtitleCallback* callback) PURE;  // 4
  // 5: value a PID: decodes that PID (E_FAIL when the stream lacks it); with
  // data, *(SubtitlePage**)data gets its latest page (S_FALSE and null before
  // any), held until given back. Value 0: data a page handed out is given back
  // (E_INVALIDARG for another pointer); without data subtitles stop.
  STDMETHOD(SetSubtitlePid)(BYTE* data, int value) PURE;
  // 6: the 84-byte SubtitleStreamTable of the service; S_FALSE when it has none.
  STDMETHOD(GetSubtitleInfo)(BYTE* info) PURE;
  STDMETHOD(SelectSubtitle)(int pid, int page) PURE;        // 7: as slot 5 without data
  STDMETHOD(SelectStream)(int kind, BYTE* data) PURE;       // 8: kStreamSubtitle: fills the table as slot 6, S_OK
  STDMETHOD(EnableOutput)(int on) PURE;                     // 9: callbacks on (the default) or off
};

// Splitter: trick-play speed.
struct ISplitterRate : public IUnknown {
  STDMETHOD(SetSpeed)(int factor) PURE;  // 3: 1 normal, 2, 4, 8, 16
  STDMETHOD_(int, GetRate)() PURE;       // 4: the speed set, 0 before any
};

// Splitter as "DVB TS Filter" of a disc recorder's graph: 0 plays (the
// default), 1 records — every sample of the service goes on with the stream's
// own times, whatever the video switch, the trick-play speed or the timing value.
struct ITsStreamMode : public IUnknown {
  STDMETHOD(SetStreamMode)(LONG mode) PURE;  // 3: E_INVALIDARG for other modes
};

// "DVB TS Dump" / "DVB Dump".
struct IDvbDumpControl : public IUnknown {
  // 3: the dump's handle (non-zero), for IDvbSourceCiData::SetDumpValue (the
  // source then serves the receiver the dump's tuner belongs to) and AttachDump
  // (the source then delivers what the dump's "Input" receives).
  STDMETHOD(GetValue)(LONG_PTR* value) PURE;
};
