// Creation functions of the built-in standard filters.
#pragma once

#include "com/unknown.h"

namespace dshow {

// These functions share one signature, so they can be kept in a table of creators: outer is the
// aggregating object or null, riid the interface wanted, and ppv receives it.
HRESULT CreateVmr9(LPUNKNOWN outer, REFIID riid, void** ppv);
// This and CreateVideoRenderer build the same class under different class ids and pin names; a
// change to it affects both.
HRESULT CreateVmr7(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateVideoRenderer(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateOverlayMixer(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateDSoundRenderer(LPUNKNOWN outer, REFIID riid, void** ppv);
// Its input takes any media type, unlike the DirectSound renderer, which takes PCM audio only.
HRESULT CreateNullRenderer(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateFileWriter(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateWstCodec(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateWstDecoder(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateLine21Decoder(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateSmartTee(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateKernelTee(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateCaptureGraphBuilder(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateSystemClock(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateFilterMapper(LPUNKNOWN outer, REFIID riid, void** ppv);
HRESULT CreateFileSource(LPUNKNOWN outer, REFIID riid, void** ppv);
// Makes every class above creatable and lists the filters for intelligent connect.
void RegisterStandardFilters();

}  // namespace dshow
