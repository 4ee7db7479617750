// One channel (digital service, analog channel, AV input or FM station) as
// the list files and "CurPlayProFile.txt" hold it: 976 packed little-endian
// bytes. The list link lives beside the record in ProgramNode; the record's
// own `next` field is only carried through files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "app/ScanParams.h"

// Source kinds of ProgramRecord::kind.
enum ProgramSourceKind : int32_t {
  kSourceSatellite = 1,
  kSourceCable = 2,
  kSourceTerrestrial = 3,
  kSourceAnalog = 4,  // analog TV channel or AV input
  kSourceOpenCable = 5,
  kSourceFM = 10,
};

// Fixed channel numbers of the AV inputs.
constexpr int32_t kSVideoNumber = 998;
constexpr int32_t kCompositeNumber = 999;

#pragma pack(push, 1)
// ScanParams as it stood when the transponder was scanned, with the
// transponder's own values set in.
struct ProgramTuning {
  int32_t positionerSlot;  // positioner slot 1..5, else 0; band-scanned cable: the step in MHz
  int32_t lnbType;         // analog: tuner input type (0 cable, 1 antenna)
  int32_t lnbFrequency1;   // MHz; analog: the channel's frequency from the channel table
  int32_t lnbFrequency2;   // MHz, 0 = none
  int32_t frequency;       // kHz (terrestrial, cable), MHz (satellite), Hz (FM); analog: video standard
  int32_t symbolRate;      // ksps, or bandwidth in MHz; analog: country code
  int32_t polarisation;    // satellite: 0 V, >= 1 H; cable: QAM size
  int32_t switchInput;     // 22 kHz tone mode: 0 automatic, 1 off, 2 on
  int32_t tone;            // > 0 selects the tone
  int32_t toneBurst;       // > 0 selects the burst
  int32_t switchPort;      // DiSEqC 1.0 port: 0 none, 1..4 A..D
  int32_t lnbPower;        // 1 = on
  int32_t modulation;      // BDA modulation type, 0 = not set
  int32_t reserved[3];
};

struct ProgramRecord {
  char text[10];            // kept and copied, never interpreted
  char className[50];       // programme class, empty when none
  int32_t kind;             // ProgramSourceKind
  int32_t number;           // channel number, unique within a list
  int32_t checked;          // 1 = marked as favourite
  int32_t parentalLock;     // non-zero: playing asks for the password
  int32_t deviceIndex;      // receiver of the device table that found it
  int32_t tunerInput;       // tuner input of that receiver (0-based)
  uint8_t reserved1[12];
  ProgramTuning tuning;
  // Service block (160..763), filled by the driver's source filter.
  int32_t serviceKey1;      // FM: the frequency in Hz
  int32_t serviceKey2;
  int32_t serviceKey3;
  int32_t videoPid;         // non-zero = TV; analog and AV: 1
  int32_t audioPids[5];     // 0 = none
  char subtitling[44];
  int32_t analogChannel;    // analog and AV: the channel number (998 / 999 for the inputs)
  uint8_t scrambled;        // non-zero = pay
  char name[256];           // service name; leading blanks are not significant
  char provider[256];
  uint8_t serviceReserved[3];
  uint32_t serviceScanLink;  // scan use only
  // Display block (764..971).
  char displayName[60];     // shown on the channel list and the OSD
  int32_t streamValue2;
  uint8_t displayReserved1[8];
  int32_t streamValue1;
  uint8_t displayReserved2[4];
  int32_t tv;               // >= 1 TV, < 1 radio
  uint8_t displayReserved3[4];
  uint8_t ciService;        // non-zero: descrambled by the CI module
  uint8_t displayReserved4[115];
  uint32_t displayScanLink;  // scan use only
  uint32_t next;            // written to files as it stands; ignored and zeroed on reading
};
#pragma pack(pop)

constexpr size_t kProgramRecordSize = 976;
constexpr size_t kServiceBlockOffset = 160;
constexpr size_t kServiceBlockSize = 604;
constexpr size_t kDisplayBlockOffset = 764;
constexpr size_t kDisplayBlockSize = 208;

static_assert(sizeof(ProgramTuning) == 64 && sizeof(ProgramTuning) == sizeof(ScanParams));
static_assert(sizeof(ProgramRecord) == kProgramRecordSize);
static_assert(offsetof(ProgramRecord, className) == 10 && offsetof(ProgramRecord, kind) == 60 &&
              offsetof(ProgramRecord, number) == 64 && offsetof(ProgramRecord, checked) == 68 &&
              offsetof(ProgramRecord, parentalLock) == 72 && offsetof(ProgramRecord, deviceIndex) == 76 &&
              offsetof(ProgramRecord, tunerInput) == 80 && offsetof(ProgramRecord, tuning) == 96);
static_assert(offsetof(ProgramRecord, tuning) + offsetof(ProgramTuning, frequency) == 112 &&
              offsetof(ProgramRecord, tuning) + offsetof(ProgramTuning, polarisation) == 120 &&
              offsetof(ProgramRecord, tuning) + offsetof(ProgramTuning, modulation) == 144);
static_assert(offsetof(ProgramRecord, serviceKey1) == kServiceBlockOffset && offsetof(ProgramRecord, videoPid) == 172 &&
              offsetof(ProgramRecord, audioPids) == 176 && offsetof(ProgramRecord, subtitling) == 196 &&
              offsetof(ProgramRecord, analogChannel) == 240 && offsetof(ProgramRecord, scrambled) == 244 &&
              offsetof(ProgramRecord, name) == 245 && offsetof(ProgramRecord, provider) == 501 &&
              offsetof(ProgramRecord, serviceScanLink) == 760);
static_assert(offsetof(ProgramRecord, displayName) == kDisplayBlockOffset &&
              offsetof(ProgramRecord, streamValue2) == 824 && offsetof(ProgramRecord, streamValue1) == 836 &&
              offsetof(ProgramRecord, tv) == 844 && offsetof(ProgramRecord, ciService) == 852 &&
              offsetof(ProgramRecord, displayScanLink) == 968 && offsetof(ProgramRecord, next) == 972);
static_assert(kDisplayBlockOffset + kDisplayBlockSize == offsetof(ProgramRecord, next) &&
              kServiceBlockOffset + kServiceBlockSize == kDisplayBlockOffset);

// A record in a list: the link the 32-bit record kept in `next` is here.
// A node comes alone (new) or with many others from one allocation
// (ProgramNodeBatch); either way it is given back with delete.
struct ProgramNode : ProgramRecord {
  ProgramNode* pNext = nullptr;

  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;
};

struct ProgramNodeBlock;

// Room for up to capacity nodes in one allocation, which lives until the batch
// and every node taken from it are gone.
class ProgramNodeBatch {
 public:
  explicit ProgramNodeBatch(size_t capacity);
  ~ProgramNodeBatch();
  ProgramNodeBatch(const ProgramNodeBatch&) = delete;
  ProgramNodeBatch& operator=(const ProgramNodeBatch&) = delete;

  // A node whose record bytes are left as they are (the caller fills them)
  // and whose pNext is null; null when the batch is used up or has no room.
  ProgramNode* Take();

  // Records read straight into their nodes: RunRoom gives room for count
  // records back to back (null when fewer slots are left), SpreadRun moves the
  // first `records` of them into their nodes, RunRecord is the record of the
  // run's node i and RunNode hands that node out (pNext null). Nodes of the
  // run not handed out stay unused.
  char* RunRoom(size_t count);
  void SpreadRun(size_t records);
  const char* RunRecord(size_t i) const;
  ProgramNode* RunNode(size_t i);

 private:
  char* Slot(size_t i) const;

  ProgramNodeBlock* block_ = nullptr;
  size_t capacity_ = 0;
  size_t next_ = 0;     // slots used up (taken or in a run)
  size_t handed_ = 0;   // nodes handed out
  size_t run_ = 0;      // first slot of the last run
};

// Forces a NUL into the last byte of every text array (records read from outside).
void TerminateRecordTexts(ProgramRecord* record);

// Copies a scan parameter block into the record's tuning block.
void SetTuningFromScan(ProgramRecord* record, const ScanParams& scan);
