// Tuning spaces, tune requests and locators: the objects a network provider
// is handed, in their documented slot order, and the built-in classes that
// make them (CoCreateInstance with the CLSIDs below).
#pragma once

#include "bda/bdaiface.h"

// The methods below use these types only through pointers, so a declaration is enough.
// ITuneRequest and ILocator are defined further down, but ITuningSpace already needs their names.
struct IEnumGUID;
struct IEnumMoniker;
struct IComponentTypes;
struct IComponents;
struct ITuneRequest;
struct ILocator;

// Interface ids, as passed to QueryInterface. They are compared bit by bit, so one wrong digit
// makes an object answer that it lacks the interface.
DEFINE_GUID(IID_ITuningSpace, 0x061C6E30, 0xE622, 0x11D2, 0x94, 0x93, 0x00, 0xC0, 0x4F, 0x72, 0xD9, 0x80);
DEFINE_GUID(IID_IDVBTuningSpace, 0xADA0B268, 0x3B19, 0x4E5B, 0xAC, 0xC4, 0x49, 0xF8, 0x52, 0xBE, 0x13, 0xBA);
DEFINE_GUID(IID_IDVBTuningSpace2, 0x843188B4, 0xCE62, 0x43DB, 0x96, 0x6B, 0x81, 0x45, 0xA0, 0x94, 0xE0, 0x40);
DEFINE_GUID(IID_IDVBSTuningSpace, 0xCDF7BE60, 0xD954, 0x42FD, 0xA9, 0x72, 0x78, 0x97, 0x19, 0x58, 0xE4, 0x70);
DEFINE_GUID(IID_ITuneRequest, 0x07DDC146, 0xFC3D, 0x11D2, 0x9D, 0x8C, 0x00, 0xC0, 0x4F, 0x72, 0xD9, 0x80);
DEFINE_GUID(IID_IDVBTuneRequest, 0x0D6F567E, 0xA636, 0x42BB, 0x83, 0xBA, 0xCE, 0x4C, 0x17, 0x04, 0xAF, 0xA2);
DEFINE_GUID(IID_ILocator, 0x286D7F89, 0x760C, 0x4F89, 0x80, 0xC4, 0x66, 0x84, 0x1D, 0x25, 0x07, 0xAA);
DEFINE_GUID(IID_IDVBTLocator, 0x8664DA16, 0xDDA2, 0x42AC, 0x92, 0x6A, 0xC1, 0x8F, 0x91, 0x27, 0xC3, 0x02);
DEFINE_GUID(IID_IDVBSLocator, 0x3D7C353C, 0x0D04, 0x45F1, 0xA7, 0x42, 0xF9, 0x7C, 0xC1, 0x18, 0x8D, 0xC8);
DEFINE_GUID(IID_IDVBCLocator, 0x6E42F36E, 0x1DD2, 0x43C4, 0x9F, 0x78, 0x69, 0xD2, 0x5A, 0xE3, 0x90, 0x34);

// Class ids, for creating objects; they are not interchangeable with the interface ids above.
// Satellite has a tuning space class of its own, while terrestrial and cable share
// CLSID_DVBTuningSpace and are told apart by system type and network type.
DEFINE_GUID(CLSID_DVBTuningSpace, 0xC6B14B32, 0x76AA, 0x4A86, 0xA7, 0xAC, 0x5C, 0x79, 0xAA, 0xF5, 0x8D, 0xA7);
DEFINE_GUID(CLSID_DVBSTuningSpace, 0xB64016F3, 0xC9A2, 0x4066, 0x96, 0xF0, 0xBD, 0x95, 0x63, 0x31, 0x47, 0x26);
DEFINE_GUID(CLSID_DVBTuneRequest, 0x15D6504A, 0x5494, 0x499C, 0x88, 0x6C, 0x97, 0x3C, 0x9E, 0x53, 0xB9, 0xF1);
DEFINE_GUID(CLSID_DVBTLocator, 0x9CD64701, 0xBDF3, 0x4D14, 0x8E, 0x03, 0xF1, 0x29, 0x83, 0xD8, 0x66, 0x64);
DEFINE_GUID(CLSID_DVBSLocator, 0x1DF7D126, 0x4050, 0x47F0, 0xA7, 0xCF, 0x4C, 0x4C, 0xA9, 0x24, 0x13, 0x33);
DEFINE_GUID(CLSID_DVBCLocator, 0xC531D9FD, 0x9685, 0x4028, 0x8B, 0x68, 0x6E, 0x12, 0x32, 0x07, 0x9F, 0x1E);

// Network types a DVB tuning space names.
DEFINE_GUID(DVB_TERRESTRIAL_TV_NETWORK_TYPE, 0x216C62DF, 0x6D7F, 0x4E9A, 0x85, 0x71, 0x05, 0xF1, 0x4E, 0xDB, 0x76, 0x6A);
DEFINE_GUID(DVB_SATELLITE_TV_NETWORK_TYPE, 0xFA4B375A, 0x45B4, 0x4D45, 0x84, 0x40, 0x26, 0x39, 0x57, 0xB1, 0x16, 0x23);
DEFINE_GUID(DVB_CABLE_TV_NETWORK_TYPE, 0xDC0C0FE7, 0x0485, 0x4266, 0xB9, 0x3F, 0x68, 0xFB, 0xF8, 0x0E, 0xD8, 0x34);

// These numbers cross the COM boundary as plain integers, so they must not be renumbered.
enum DVBSystemType { DVB_Cable = 0, DVB_Terrestrial = 1, DVB_Satellite = 2 };
// This enum and the next two list just the neutral values: -1 leaves the choice open.
enum GuardInterval { BDA_GUARD_NOT_SET = -1, BDA_GUARD_NOT_DEFINED = 0 };
enum TransmissionMode { BDA_XMIT_MODE_NOT_SET = -1, BDA_XMIT_MODE_NOT_DEFINED = 0 };
enum HierarchyAlpha { BDA_HALPHA_NOT_SET = -1, BDA_HALPHA_NOT_DEFINED = 0 };

// Callers reach methods by slot, so order is part of the contract: inserting or moving one would
// make calls land in the wrong method. IUnknown and IDispatch take slots 0 to 6, get_UniqueName is
// slot 7 and Clone slot 25.
struct ITuningSpace : public IDispatch {
  // By COM rules the caller owns a returned BSTR and frees it with SysFreeString; a BSTR passed to
  // a put method stays the caller's.
  STDMETHOD(get_UniqueName)(BSTR* name) PURE;
  STDMETHOD(put_UniqueName)(BSTR name) PURE;
  STDMETHOD(get_FriendlyName)(BSTR* name) PURE;
  STDMETHOD(put_FriendlyName)(BSTR name) PURE;
  STDMETHOD(get_CLSID)(BSTR* clsid) PURE;
  STDMETHOD(get_NetworkType)(BSTR* type) PURE;
  STDMETHOD(put_NetworkType)(BSTR type) PURE;
  // The same network type as get_NetworkType, but as a GUID and not as text. The double underscore
  // is part of the name.
  STDMETHOD(get__NetworkType)(GUID* type) PURE;
  STDMETHOD(put__NetworkType)(REFCLSID type) PURE;
  // A new tune request of this space.
  STDMETHOD(CreateTuneRequest)(ITuneRequest** request) PURE;
  STDMETHOD(EnumCategoryGUIDs)(IEnumGUID** out) PURE;
  STDMETHOD(EnumDeviceMonikers)(IEnumMoniker** out) PURE;
  STDMETHOD(get_DefaultPreferredComponentTypes)(IComponentTypes** types) PURE;
  STDMETHOD(put_DefaultPreferredComponentTypes)(IComponentTypes* types) PURE;
  STDMETHOD(get_FrequencyMapping)(BSTR* mapping) PURE;
  STDMETHOD(put_FrequencyMapping)(BSTR mapping) PURE;
  // An interface pointer handed out this way carries a reference that the caller must release.
  STDMETHOD(get_DefaultLocator)(ILocator** locator) PURE;
  STDMETHOD(put_DefaultLocator)(ILocator* locator) PURE;
  // Returns the base interface; use QueryInterface on the copy to reach the DVB methods.
  STDMETHOD(Clone)(ITuningSpace** copy) PURE;
};

// Continues the base's table: get_SystemType is slot 26. A method added to ITuningSpace would
// shift this and each interface derived from it.
struct IDVBTuningSpace : public ITuningSpace {
  STDMETHOD(get_SystemType)(DVBSystemType* type) PURE;
  STDMETHOD(put_SystemType)(DVBSystemType type) PURE;
};

struct IDVBTuningSpace2 : public IDVBTuningSpace {
  STDMETHOD(get_NetworkID)(LONG* id) PURE;
  STDMETHOD(put_NetworkID)(LONG id) PURE;
};

// Describes the dish's converter, with frequencies in kHz. Carriers above the switch frequency use
// the high oscillator: with the usual 9750000, 10600000 and 11700000, a carrier at 12000000
// reaches the tuner at 12000000 - 10600000 = 1400000 kHz.
struct IDVBSTuningSpace : public IDVBTuningSpace2 {
  STDMETHOD(get_LowOscillator)(LONG* kHz) PURE;
  STDMETHOD(put_LowOscillator)(LONG kHz) PURE;
  STDMETHOD(get_HighOscillator)(LONG* kHz) PURE;
  STDMETHOD(put_HighOscillator)(LONG kHz) PURE;
  STDMETHOD(get_LNBSwitch)(LONG* kHz) PURE;
  STDMETHOD(put_LNBSwitch)(LONG kHz) PURE;
  STDMETHOD(get_InputRange)(BSTR* range) PURE;
  STDMETHOD(put_InputRange)(BSTR range) PURE;
  STDMETHOD(get_SpectralInversion)(SpectralInversion* inversion) PURE;
  STDMETHOD(put_SpectralInversion)(SpectralInversion inversion) PURE;
};

// Holds the tuning values that the DVB delivery systems share. Values are passed to the put
// methods directly, unlike IBDA_DigitalDemodulator, which takes pointers.
struct ILocator : public IDispatch {
  // 506 MHz is 506000 here. In Hz a 12 GHz satellite carrier would not fit a 32-bit LONG, whose
  // limit is 2147483647.
  STDMETHOD(get_CarrierFrequency)(LONG* kHz) PURE;
  STDMETHOD(put_CarrierFrequency)(LONG kHz) PURE;
  STDMETHOD(get_InnerFEC)(FECMethod* method) PURE;
  STDMETHOD(put_InnerFEC)(FECMethod method) PURE;
  STDMETHOD(get_InnerFECRate)(BinaryConvolutionCodeRate* rate) PURE;
  STDMETHOD(put_InnerFECRate)(BinaryConvolutionCodeRate rate) PURE;
  STDMETHOD(get_OuterFEC)(FECMethod* method) PURE;
  STDMETHOD(put_OuterFEC)(FECMethod method) PURE;
  STDMETHOD(get_OuterFECRate)(BinaryConvolutionCodeRate* rate) PURE;
  STDMETHOD(put_OuterFECRate)(BinaryConvolutionCodeRate rate) PURE;
  STDMETHOD(get_Modulation)(ModulationType* type) PURE;
  STDMETHOD(put_Modulation)(ModulationType type) PURE;
  STDMETHOD(get_SymbolRate)(LONG* rate) PURE;
  STDMETHOD(put_SymbolRate)(LONG rate) PURE;
  STDMETHOD(Clone)(ILocator** copy) PURE;
};

// Adds the terrestrial values after ILocator's last slot. The LP pair describes the low-priority
// stream of hierarchical modulation.
struct IDVBTLocator : public ILocator {
  STDMETHOD(get_Bandwidth)(LONG* mhz) PURE;
  STDMETHOD(put_Bandwidth)(LONG mhz) PURE;
  STDMETHOD(get_LPInnerFEC)(FECMethod* method) PURE;
  STDMETHOD(put_LPInnerFEC)(FECMethod method) PURE;
  STDMETHOD(get_LPInnerFECRate)(BinaryConvolutionCodeRate* rate) PURE;
  STDMETHOD(put_LPInnerFECRate)(BinaryConvolutionCodeRate rate) PURE;
  STDMETHOD(get_HAlpha)(HierarchyAlpha* alpha) PURE;
  STDMETHOD(put_HAlpha)(HierarchyAlpha alpha) PURE;
  STDMETHOD(get_Guard)(GuardInterval* guard) PURE;
  STDMETHOD(put_Guard)(GuardInterval guard) PURE;
  STDMETHOD(get_Mode)(TransmissionMode* mode) PURE;
  STDMETHOD(put_Mode)(TransmissionMode mode) PURE;
  STDMETHOD(get_OtherFrequencyInUse)(VARIANT_BOOL* inUse) PURE;
  // VARIANT_TRUE is -1, not 1, so pass the VARIANT_BOOL constants and not a C++ bool.
  STDMETHOD(put_OtherFrequencyInUse)(VARIANT_BOOL inUse) PURE;
};

struct IDVBSLocator : public ILocator {
  STDMETHOD(get_SignalPolarisation)(Polarisation* polarisation) PURE;
  STDMETHOD(put_SignalPolarisation)(Polarisation polarisation) PURE;
  STDMETHOD(get_WestPosition)(VARIANT_BOOL* west) PURE;
  STDMETHOD(put_WestPosition)(VARIANT_BOOL west) PURE;
  // Tenths of a degree without a direction, which get_WestPosition supplies: 19.2 degrees east is
  // 192 with VARIANT_FALSE.
  STDMETHOD(get_OrbitalPosition)(LONG* tenths) PURE;
  STDMETHOD(put_OrbitalPosition)(LONG tenths) PURE;
  STDMETHOD(get_Azimuth)(LONG* tenths) PURE;
  STDMETHOD(put_Azimuth)(LONG tenths) PURE;
  STDMETHOD(get_Elevation)(LONG* tenths) PURE;
  STDMETHOD(put_Elevation)(LONG tenths) PURE;
};

// Adds no slots, since modulation, symbol rate and FEC in ILocator cover cable. It still needs its
// own type and id so that a cable locator can be asked for and recognised.
struct IDVBCLocator : public ILocator {};

// Joins a tuning space with a locator: CreateTuneRequest makes the request, put_Locator gives it
// the frequency and modulation, and the whole is handed to the network provider.
struct ITuneRequest : public IDispatch {
  STDMETHOD(get_TuningSpace)(ITuningSpace** space) PURE;
  STDMETHOD(get_Components)(IComponents** components) PURE;
  STDMETHOD(Clone)(ITuneRequest** copy) PURE;
  STDMETHOD(get_Locator)(ILocator** locator) PURE;
  STDMETHOD(put_Locator)(ILocator* locator) PURE;
};

// Adds the ids that pick one service within the multiplex: original network, transport stream and
// service. DVB ids have 16 bits, so a LONG leaves room for -1 as "not set".
struct IDVBTuneRequest : public ITuneRequest {
  STDMETHOD(get_ONID)(LONG* id) PURE;
  STDMETHOD(put_ONID)(LONG id) PURE;
  STDMETHOD(get_TSID)(LONG* id) PURE;
  STDMETHOD(put_TSID)(LONG id) PURE;
  STDMETHOD(get_SID)(LONG* id) PURE;
  STDMETHOD(put_SID)(LONG id) PURE;
};
