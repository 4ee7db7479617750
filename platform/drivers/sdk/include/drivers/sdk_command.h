// The receiver driver's SDK for its private command channel: one property of
// the BDA tuner filter's input pin ("Input0" / "Antenna In Pin"), set through
// IKsPropertySet::Set with the command block below as its data. The device
// layer and the simulated driver both include this header, so they cannot
// disagree on a code or a layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "com/guid.h"

namespace kxsdk {

// Property set of the channel (property id 0) and the GUID a command block starts with.
DEFINE_GUID(KSPROPSETID_KxCommand, 0xE5644CC4, 0x17A1, 0x4EED, 0xBD, 0x90, 0x74, 0xFD, 0xA1, 0xD6, 0x54, 0x23);
DEFINE_GUID(KXGUID_CommandBlock, 0x255E0082, 0x2017, 0x4B03, 0x90, 0xF8, 0x85, 0x6A, 0x62, 0xCB, 0x3D, 0x67);
constexpr uint32_t KXPROPERTY_COMMAND = 0;
constexpr uint32_t kInstanceDataLength = 24;  // instance data: zeros, not read

// Command codes.
constexpr uint32_t KXBDA_IOCTL_SET_TUNER_POWER = 0xAA000190;   // in: 1 byte, 1 on / 0 off
constexpr uint32_t KXBDA_IOCTL_SEND_DISEQC = 0xAA0001A0;       // in: DiseqcBlock
constexpr uint32_t KXBDA_IOCTL_CHECK_INTERFACE = 0xAA0001E4;   // succeeds on the maker's tuners
constexpr uint32_t KXBDA_IOCTL_GET_DEVICE_INFO = 0xAA0001F0;   // out: DeviceInfo
constexpr uint32_t KXBDA_IOCTL_GET_DRIVER_INFO = 0xAA0001F4;   // out: DriverInfo
constexpr uint32_t KXBDA_IOCTL_SET_LNB_DATA = 0xAA000200;      // in: LnbData
constexpr uint32_t KXBDA_IOCTL_GET_LNB_DATA = 0xAA000204;      // out: LnbData
constexpr uint32_t KXBDA_IOCTL_GET_CI_STATUS = 0xAA000320;     // out: CiStatus
constexpr uint32_t KXBDA_IOCTL_GET_CI_INFO = 0xAA000324;       // out: CiInfo
constexpr uint32_t KXBDA_IOCTL_ENTER_CI_MENU = 0xAA000328;
constexpr uint32_t KXBDA_IOCTL_GET_CI_MENU = 0xAA00032C;       // out: CiMenuBlock
constexpr uint32_t KXBDA_IOCTL_SEND_CI_ANSWER = 0xAA000330;    // out (in and out): CiMenuBlock with the answer
constexpr uint32_t KXBDA_IOCTL_CLOSE_CI_MENU = 0xAA000334;
constexpr uint32_t KXBDA_IOCTL_SEND_CI_DATA = 0xAA000338;      // in: n bytes (n <= 255)
constexpr uint32_t KXBDA_IOCTL_REGISTER_EVENT = 0xAA000340;    // in: 4 bytes, the event HANDLE's value
constexpr uint32_t KXBDA_IOCTL_UNREGISTER_EVENT = 0xAA000344;  // in: 4 bytes, the event HANDLE's value

#pragma pack(push, 1)

// The 40-byte block as the driver's 32-bit interface defines it. The address
// fields hold the low 32 bits of the caller's pointers; the driver reads the
// full pointers from the Command that carries the block.
struct CommandBlock {
  GUID command;           // KXGUID_CommandBlock
  uint32_t code;          // KXBDA_IOCTL_*
  uint32_t inAddress;     // input data, or 0
  uint32_t inLength;
  uint32_t outAddress;    // output buffer, or 0
  uint32_t outLength;
  uint32_t returnedAddress;  // 32-bit count of bytes returned
};
static_assert(sizeof(CommandBlock) == 40);

// What travels as the property data (sizeof(Command) bytes): the block and,
// beside it, the pointers it names.
struct Command {
  CommandBlock block;
  const void* in;
  void* out;
  uint32_t* returned;
};

// Fills a command; the pointers must stay valid until Set returns.
inline void InitCommand(Command* c, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                        uint32_t* returned) {
  std::memset(c, 0, sizeof *c);
  c->block.command = KXGUID_CommandBlock;
  c->block.code = code;
  c->block.inAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
  c->block.inLength = in ? inLength : 0;
  c->block.outAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out));
  c->block.outLength = out ? outLength : 0;
  c->block.returnedAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(returned));
  c->in = in;
  c->out = out;
  c->returned = returned;
}

// Tuner kinds of DeviceInfo::tunerKind.
constexpr uint32_t kTunerSatellite = 1, kTunerTerrestrial = 2, kTunerCable = 4, kTunerAtsc = 8;

// Output of GET_DEVICE_INFO.
struct DeviceInfo {
  char name[32];         // device name, zero-terminated
  uint32_t tunerKind;    // kTuner*
  uint8_t bdaByte;       // 0 or 1: no BDA tuning; 255: first-generation kinds; other: second generation
  uint8_t frontEnds;     // number of front ends
  uint8_t tunerInputs;   // number of tuner inputs
  uint8_t reserved1[4];
  uint8_t ciSlot;        // non-zero: a CI slot
  uint16_t vendorId;     // PCI or USB ids of the card
  uint16_t productId;
  char serial[24];       // serial number text
  uint8_t reserved2[168];
};
static_assert(offsetof(DeviceInfo, tunerKind) == 32 && offsetof(DeviceInfo, bdaByte) == 36 &&
              offsetof(DeviceInfo, ciSlot) == 43 && sizeof(DeviceInfo) == 240);

// Output of GET_DRIVER_INFO.
struct DriverInfo {
  char driverVersion[32];    // "1.4.2.0"
  char firmwareVersion[32];
  char driverDate[32];       // "2024-05-03"
  char description[160];
};
static_assert(sizeof(DriverInfo) == 256);

// LNB set-up (SET_LNB_DATA, GET_LNB_DATA).
struct LnbData {
  uint8_t power;          // 0 off, 1 on
  uint8_t toneSelector;   // 0 none, 1 22 kHz switch tone, 2 tone burst
  uint8_t zero1[2];
  uint32_t lowOscillatorMHz;
  uint32_t highOscillatorMHz;
  uint32_t switchMHz;     // 0: single oscillator
  uint8_t toneMode;       // 22 kHz: 0 automatic, 1 off, 2 on
  uint8_t diseqcPort;     // 0 none, 1..4 A..D
  uint8_t zero2[2];
};
static_assert(sizeof(LnbData) == 20 && offsetof(LnbData, toneMode) == 16);

// Input of SEND_DISEQC.
struct DiseqcBlock {
  uint32_t length;        // message bytes, 3..12
  uint8_t message[12];    // framing byte first
};
static_assert(sizeof(DiseqcBlock) == 16);

// CI module status values (CiStatus::status); the host shows a module as
// present for 1 and 2.
constexpr uint32_t kCiNoModule = 0;      // slot empty
constexpr uint32_t kCiInitialising = 1;  // module found, not ready yet
constexpr uint32_t kCiReady = 2;         // module ready
constexpr uint32_t kCiNoSlot = 6;        // the receiver has no CI slot

// CI menu states (CiStatus::menuState): the host opens its menu page on 3 and
// ends it on 5.
constexpr uint32_t kCiMenuIdle = 0;      // nothing new since the last read
constexpr uint32_t kCiMenuWaiting = 3;   // the module has a menu, list or enquiry to show
constexpr uint32_t kCiMenuClosed = 5;    // the module closed its menu

// Output of GET_CI_STATUS.
struct CiStatus {
  uint32_t status;         // kCi* status
  uint32_t menuState;      // kCiMenu*
  uint32_t caSystemCount;  // CA systems the module's card offers
  uint8_t reserved[36];
};
static_assert(sizeof(CiStatus) == 48);

// Output of GET_CI_INFO.
struct CiInfo {
  uint16_t applicationType;  // 1 conditional access
  uint16_t manufacturer;
  uint16_t manufacturerCode;
  char menuString[70];       // the module's name, zero-terminated
};
static_assert(sizeof(CiInfo) == 76);

// What a CI menu block shows (CiMenuBlock::kind).
constexpr uint32_t kCiShowNothing = 0, kCiShowMenu = 1, kCiShowList = 2, kCiShowEnquiry = 3;

// GET_CI_MENU and SEND_CI_ANSWER. The first 1680 bytes are the host's CI MMI
// record; texts are zero-terminated.
struct CiMenuBlock {
  char title[256];
  char subtitle[256];
  char bottom[256];
  char items[9][42];        // menu or list items
  uint8_t pad[2];
  uint32_t kind;            // kCiShow*
  uint32_t itemCount;       // items in use
  uint32_t choice;          // answer to a menu: 1-based item, 0 = back
  uint32_t blind;           // enquiry: non-zero hides the typed answer
  char prompt[256];         // enquiry text
  uint32_t answerLength;    // enquiry: expected answer length
  char answer[256];         // enquiry answer
  uint32_t extra;           // read: the module's slot; answer: the caller's value (1 answer, 0 cancel)
};
static_assert(offsetof(CiMenuBlock, items) == 768 && offsetof(CiMenuBlock, kind) == 1148 &&
              offsetof(CiMenuBlock, prompt) == 1164 && offsetof(CiMenuBlock, answerLength) == 1420 &&
              offsetof(CiMenuBlock, answer) == 1424 && offsetof(CiMenuBlock, extra) == 1680 &&
              sizeof(CiMenuBlock) == 1684);

#pragma pack(pop)

}  // namespace kxsdk
