// The BDA tuner and receiver filters of the simulated receivers, as the
// system device enumerator's monikers make them, and the device rows they are
// found by (KSCATEGORY_BDA_NETWORK_TUNER, KSCATEGORY_BDA_RECEIVER_COMPONENT).
#pragma once

#include <string>
#include <vector>

#include "bda/bdaiface.h"

namespace drivers {

// Offered by the BDA tuner and receiver filters and their pins: which
// receiver (and front end) they belong to.
DEFINE_GUID(IID_IReceiverIdentity, 0x9A7E61C3, 0x5B0D, 0x4E52, 0x8C, 0x41, 0x2F, 0x6B, 0x0E, 0x93, 0xD1, 0x57);
struct IReceiverIdentity : public IUnknown {
  STDMETHOD_(int, ReceiverIndex)() PURE;  // 0-based, in hardware.ini order
  STDMETHOD_(int, FrontEndIndex)() PURE;  // 0-based front end the filter tunes
};

// Pin names of the tuner filter.
inline constexpr const wchar_t* kTunerInputPin = L"Input0";
inline constexpr const wchar_t* kTunerOutputPin = L"MPEG2";
inline constexpr const wchar_t* kReceiverInputPin = L"MPEG2 Input";
inline constexpr const wchar_t* kReceiverOutputPin = L"MPEG2 Transport";

// A tuner filter of a receiver's front end: input pin "Input0" at creation,
// output "MPEG2" on IBDA_Topology::CreatePin, RF tuner and demodulator nodes
// after CreateTopology. Its transport pins connect and name their receiver
// (ReceiverIndexOfPin) but deliver no samples: the multiplex itself is reached
// through ReceiverState. E_INVALIDARG for a receiver or front end not installed.
HRESULT CreateBdaTunerFilter(int receiverIndex, int frontEnd, REFIID riid, void** ppv);
// A receiver (demodulator component) filter: an input and an output pin.
HRESULT CreateBdaReceiverFilter(int receiverIndex, REFIID riid, void** ppv);

// One device row of a receiver in a BDA category.
struct BdaDeviceRow {
  int receiver = 0;                // 0-based
  int frontEnd = 0;                // tuner rows: the front end the filter tunes
  std::wstring displayName;        // "@device:pnp:\\?\pci#ven_...#token#{category}\{reference}"
  std::wstring friendlyName;
  std::string instanceToken;       // third '#' piece of the path, as the SetupAPI instance id holds it
};

// The tuner rows of the installed receivers: one per receiver, and one more
// for the second front end of a dual receiver (its device-table row 34 or 35).
std::vector<BdaDeviceRow> BdaTunerRows();
// The receiver-component rows: receivers whose match string has a receiver text.
std::vector<BdaDeviceRow> BdaReceiverRows();
// The receiver-component text the device layer looks for with a tuner match
// string (lower case; the 33-character ones are prefixes); null when none.
const char* ReceiverComponentText(const std::string& tunerMatch);
// Tuners the device layer treats as USB devices (their frequency comes 1750 kHz low).
bool IsUsbTuner(const std::string& match);

}  // namespace drivers
