// The BDA control interfaces of tuner and receiver filters and their topology
// nodes, in their documented slot order, with the node types and enums they use.
#pragma once

#include "bda/ks.h"
#include "dshow/strmif.h"

typedef unsigned char BOOLEAN;

// Values the tuning interfaces pass; -1 is "not set" in each.
enum Polarisation {
  BDA_POLARISATION_NOT_SET = -1,
  BDA_POLARISATION_NOT_DEFINED = 0,
  BDA_POLARISATION_LINEAR_H = 1,
  BDA_POLARISATION_LINEAR_V = 2,
  BDA_POLARISATION_CIRCULAR_L = 3,
  BDA_POLARISATION_CIRCULAR_R = 4,
};

enum ModulationType {
  BDA_MOD_NOT_SET = -1,
  BDA_MOD_NOT_DEFINED = 0,
  BDA_MOD_16QAM = 1,
  BDA_MOD_32QAM = 2,
  BDA_MOD_64QAM = 3,
  BDA_MOD_80QAM = 4,
  BDA_MOD_96QAM = 5,
  BDA_MOD_112QAM = 6,
  BDA_MOD_128QAM = 7,
  BDA_MOD_160QAM = 8,
  BDA_MOD_192QAM = 9,
  BDA_MOD_224QAM = 10,
  BDA_MOD_256QAM = 11,
  BDA_MOD_QPSK = 20,
  BDA_MOD_BPSK = 21,
  BDA_MOD_OQPSK = 22,
  BDA_MOD_8VSB = 23,
  BDA_MOD_16VSB = 24,
  BDA_MOD_8PSK = 27,
};

enum FECMethod { BDA_FEC_METHOD_NOT_SET = -1, BDA_FEC_METHOD_NOT_DEFINED = 0, BDA_FEC_VITERBI = 1, BDA_FEC_RS_204_188 = 2 };

enum BinaryConvolutionCodeRate {
  BDA_BCC_RATE_NOT_SET = -1,
  BDA_BCC_RATE_NOT_DEFINED = 0,
  BDA_BCC_RATE_1_2 = 1,
  BDA_BCC_RATE_2_3 = 2,
  BDA_BCC_RATE_3_4 = 3,
  BDA_BCC_RATE_5_6 = 5,
  BDA_BCC_RATE_7_8 = 7,
};

enum SpectralInversion {
  BDA_SPECTRAL_INVERSION_NOT_SET = -1,
  BDA_SPECTRAL_INVERSION_NOT_DEFINED = 0,
  BDA_SPECTRAL_INVERSION_AUTOMATIC = 1,
  BDA_SPECTRAL_INVERSION_NORMAL = 2,
  BDA_SPECTRAL_INVERSION_INVERTED = 3,
};

// Change states of IBDA_DeviceControl::GetChangeState.
#define BDA_CHANGES_COMPLETE 0
#define BDA_CHANGES_PENDING 1

// One control node of a filter's topology: its type, function and name.
struct BDANODE_DESCRIPTOR {
  ULONG ulBdaNodeType;
  GUID guidFunction;  // KSNODE_BDA_*
  GUID guidName;
};

// A joint of the template topology: node types and pin types it links.
struct BDA_TEMPLATE_CONNECTION {
  ULONG FromNodeType;
  ULONG FromNodePinType;
  ULONG ToNodeType;
  ULONG ToNodePinType;
};

struct REGPINMEDIUM {
  GUID clsMedium;
  DWORD dw1;
  DWORD dw2;
};

DEFINE_GUID(IID_IBDA_Topology, 0x79B56888, 0x7FEA, 0x4690, 0xB4, 0x5D, 0x38, 0xFD, 0x3C, 0x78, 0x49, 0xBE);
DEFINE_GUID(IID_IBDA_DeviceControl, 0xFD0A5AF3, 0xB41D, 0x11D2, 0x9C, 0x95, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0);
DEFINE_GUID(IID_IBDA_FrequencyFilter, 0x71985F47, 0x1CA1, 0x11D3, 0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0);
DEFINE_GUID(IID_IBDA_LNBInfo, 0x992CF102, 0x49F9, 0x4719, 0xA6, 0x64, 0xC4, 0xF2, 0x3E, 0x24, 0x08, 0xF4);
DEFINE_GUID(IID_IBDA_DigitalDemodulator, 0xEF30F379, 0x985B, 0x4D10, 0xB6, 0x40, 0xA7, 0x9D, 0x5E, 0x04, 0xE1, 0xE0);
DEFINE_GUID(IID_IBDA_SignalStatistics, 0x1347D106, 0xCF3A, 0x428A, 0xA5, 0xCB, 0xAC, 0x0D, 0x9A, 0x2A, 0x43, 0x38);

// Node functions of BDA topologies.
DEFINE_GUID(KSNODE_BDA_RF_TUNER, 0x71985F4C, 0x1CA1, 0x11D3, 0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0);
DEFINE_GUID(KSNODE_BDA_QAM_DEMODULATOR, 0x71985F4D, 0x1CA1, 0x11D3, 0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0);
DEFINE_GUID(KSNODE_BDA_QPSK_DEMODULATOR, 0x6390C905, 0x27C1, 0x4D67, 0xBD, 0xB7, 0x77, 0xC5, 0x0D, 0x07, 0x93, 0x00);
DEFINE_GUID(KSNODE_BDA_8VSB_DEMODULATOR, 0x71985F4F, 0x1CA1, 0x11D3, 0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0);
DEFINE_GUID(KSNODE_BDA_COFDM_DEMODULATOR, 0x2DAC6E05, 0xEDBE, 0x4B9C, 0xB3, 0x87, 0x1B, 0x6F, 0xAD, 0x7D, 0x64, 0x95);

struct IBDA_Topology : public IUnknown {
  // Node types of the template topology (at most max; *count gets how many there are).
  STDMETHOD(GetNodeTypes)(ULONG* count, ULONG max, ULONG types[]) PURE;
  STDMETHOD(GetNodeDescriptors)(ULONG* count, ULONG max, BDANODE_DESCRIPTOR descriptors[]) PURE;
  // Control interfaces a node type offers.
  STDMETHOD(GetNodeInterfaces)(ULONG nodeType, ULONG* count, ULONG max, GUID interfaces[]) PURE;
  // Pin types the filter can create (CreatePin).
  STDMETHOD(GetPinTypes)(ULONG* count, ULONG max, ULONG types[]) PURE;
  STDMETHOD(GetTemplateConnections)(ULONG* count, ULONG max, BDA_TEMPLATE_CONNECTION connections[]) PURE;
  // Creates a pin of a type and answers its id.
  STDMETHOD(CreatePin)(ULONG pinType, ULONG* pinId) PURE;
  STDMETHOD(DeletePin)(ULONG pinId) PURE;
  STDMETHOD(SetMediaType)(ULONG pinId, AM_MEDIA_TYPE* mt) PURE;
  STDMETHOD(SetMedium)(ULONG pinId, REGPINMEDIUM* medium) PURE;
  // Joins an input and an output pin through the filter's nodes.
  STDMETHOD(CreateTopology)(ULONG inputPinId, ULONG outputPinId) PURE;
  // The control object of a node on the path between two pins.
  STDMETHOD(GetControlNode)(ULONG inputPinId, ULONG outputPinId, ULONG nodeType, IUnknown** node) PURE;
};

struct IBDA_DeviceControl : public IUnknown {
  STDMETHOD(StartChanges)() PURE;   // begins a set of tuning changes
  STDMETHOD(CheckChanges)() PURE;   // whether the pending changes can be made
  STDMETHOD(CommitChanges)() PURE;  // makes them (tunes)
  STDMETHOD(GetChangeState)(ULONG* state) PURE;  // BDA_CHANGES_*
};

struct IBDA_FrequencyFilter : public IUnknown {
  STDMETHOD(put_Autotune)(ULONG transponder) PURE;
  STDMETHOD(get_Autotune)(ULONG* transponder) PURE;
  STDMETHOD(put_Frequency)(ULONG frequency) PURE;  // in units of the multiplier (Hz)
  STDMETHOD(get_Frequency)(ULONG* frequency) PURE;
  STDMETHOD(put_Polarity)(Polarisation polarity) PURE;
  STDMETHOD(get_Polarity)(Polarisation* polarity) PURE;
  STDMETHOD(put_Range)(ULONG range) PURE;
  STDMETHOD(get_Range)(ULONG* range) PURE;
  STDMETHOD(put_Bandwidth)(ULONG bandwidth) PURE;  // MHz
  STDMETHOD(get_Bandwidth)(ULONG* bandwidth) PURE;
  STDMETHOD(put_FrequencyMultiplier)(ULONG multiplier) PURE;
  STDMETHOD(get_FrequencyMultiplier)(ULONG* multiplier) PURE;
};

struct IBDA_LNBInfo : public IUnknown {
  STDMETHOD(put_LocalOscilatorFrequencyLowBand)(ULONG frequency) PURE;  // kHz
  STDMETHOD(get_LocalOscilatorFrequencyLowBand)(ULONG* frequency) PURE;
  STDMETHOD(put_LocalOscilatorFrequencyHighBand)(ULONG frequency) PURE;
  STDMETHOD(get_LocalOscilatorFrequencyHighBand)(ULONG* frequency) PURE;
  STDMETHOD(put_HighLowSwitchFrequency)(ULONG frequency) PURE;
  STDMETHOD(get_HighLowSwitchFrequency)(ULONG* frequency) PURE;
};

struct IBDA_DigitalDemodulator : public IUnknown {
  STDMETHOD(put_ModulationType)(ModulationType* type) PURE;
  STDMETHOD(get_ModulationType)(ModulationType* type) PURE;
  STDMETHOD(put_InnerFECMethod)(FECMethod* method) PURE;
  STDMETHOD(get_InnerFECMethod)(FECMethod* method) PURE;
  STDMETHOD(put_InnerFECRate)(BinaryConvolutionCodeRate* rate) PURE;
  STDMETHOD(get_InnerFECRate)(BinaryConvolutionCodeRate* rate) PURE;
  STDMETHOD(put_OuterFECMethod)(FECMethod* method) PURE;
  STDMETHOD(get_OuterFECMethod)(FECMethod* method) PURE;
  STDMETHOD(put_OuterFECRate)(BinaryConvolutionCodeRate* rate) PURE;
  STDMETHOD(get_OuterFECRate)(BinaryConvolutionCodeRate* rate) PURE;
  STDMETHOD(put_SymbolRate)(ULONG* rate) PURE;  // ksymbols/s
  STDMETHOD(get_SymbolRate)(ULONG* rate) PURE;
  STDMETHOD(put_SpectralInversion)(SpectralInversion* inversion) PURE;
  STDMETHOD(get_SpectralInversion)(SpectralInversion* inversion) PURE;
};

struct IBDA_SignalStatistics : public IUnknown {
  STDMETHOD(put_SignalStrength)(LONG strength) PURE;
  STDMETHOD(get_SignalStrength)(LONG* strength) PURE;
  STDMETHOD(put_SignalQuality)(LONG quality) PURE;
  STDMETHOD(get_SignalQuality)(LONG* quality) PURE;
  STDMETHOD(put_SignalPresent)(BOOLEAN present) PURE;
  STDMETHOD(get_SignalPresent)(BOOLEAN* present) PURE;
  STDMETHOD(put_SignalLocked)(BOOLEAN locked) PURE;
  STDMETHOD(get_SignalLocked)(BOOLEAN* locked) PURE;
  STDMETHOD(put_SampleTime)(LONG ms) PURE;
  STDMETHOD(get_SampleTime)(LONG* ms) PURE;
};
