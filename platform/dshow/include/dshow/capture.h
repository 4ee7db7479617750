// The capture graph builder (ICaptureGraphBuilder2), pin categories and the
// file sink interface of writers.
#pragma once

#include "dshow/strmif.h"

DEFINE_GUID(CLSID_CaptureGraphBuilder2, 0xBF87B6E1, 0x8C27, 0x11D0, 0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5);
DEFINE_GUID(IID_ICaptureGraphBuilder2, 0x93E5A4E0, 0x2D50, 0x11D2, 0xAB, 0xFA, 0x00, 0xA0, 0xC9, 0xC6, 0xE3, 0x8D);
DEFINE_GUID(IID_IFileSinkFilter, 0xA2104830, 0x7C70, 0x11CF, 0x8B, 0xCE, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6);
DEFINE_GUID(IID_IFileSinkFilter2, 0x00855B90, 0xCE1B, 0x11D0, 0xBD, 0x4F, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);

DEFINE_GUID(PIN_CATEGORY_CAPTURE, 0xFB6C4281, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_PREVIEW, 0xFB6C4282, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_ANALOGVIDEOIN, 0xFB6C4283, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_VBI, 0xFB6C4284, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_VIDEOPORT, 0xFB6C4285, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_NABTS, 0xFB6C4286, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_EDS, 0xFB6C4287, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_TELETEXT, 0xFB6C4288, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_CC, 0xFB6C4289, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_STILL, 0xFB6C428A, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_TIMECODE, 0xFB6C428B, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(PIN_CATEGORY_VIDEOPORT_VBI, 0xFB6C428C, 0x0353, 0x11D1, 0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(LOOK_UPSTREAM_ONLY, 0xAC798BE0, 0x98E3, 0x11D1, 0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5);
// Pin property set (IKsPropertySet of the pin): AMPROPERTY_PIN_CATEGORY answers its category.
DEFINE_GUID(AMPROPSETID_Pin, 0x9B00F101, 0x1567, 0x11D1, 0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5);
enum AMPROPERTY_PIN { AMPROPERTY_PIN_CATEGORY = 0, AMPROPERTY_PIN_MEDIUM = 1 };
DEFINE_GUID(LOOK_DOWNSTREAM_ONLY, 0xAC798BE1, 0x98E3, 0x11D1, 0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5);

#define VFW_S_NOPREVIEWPIN _HRESULT_TYPEDEF_(0x0004027Eu)
#define AM_FILE_OVERWRITE 0x00000001

struct IFileSinkFilter : public IUnknown {
  // The file to write (a Windows path); the media type is optional.
  STDMETHOD(SetFileName)(LPCOLESTR fileName, const AM_MEDIA_TYPE* mt) PURE;
  // The file name in task memory (the caller frees it); E_FAIL before SetFileName.
  STDMETHOD(GetCurFile)(LPOLESTR* fileName, AM_MEDIA_TYPE* mt) PURE;
};

struct IFileSinkFilter2 : public IFileSinkFilter {
  STDMETHOD(SetMode)(DWORD flags) PURE;  // AM_FILE_OVERWRITE
  STDMETHOD(GetMode)(DWORD* flags) PURE;
};

struct IAMCopyCaptureFileProgress;

struct ICaptureGraphBuilder2 : public IUnknown {
  STDMETHOD(SetFiltergraph)(IGraphBuilder* graph) PURE;  // E_UNEXPECTED when one is set already
  // The graph, made on first use when none was set.
  STDMETHOD(GetFiltergraph)(IGraphBuilder** graph) PURE;
  // Adds the filter of class *type with its IFileSinkFilter set to file.
  STDMETHOD(SetOutputFileName)(const GUID* type, LPCOLESTR file, IBaseFilter** mux, IFileSinkFilter** sink) PURE;
  // An interface on a filter, its pins or the filters around it: category
  // LOOK_UPSTREAM_ONLY / LOOK_DOWNSTREAM_ONLY limits the direction, a pin
  // category starts at that output pin. E_NOINTERFACE when none has it.
  STDMETHOD(FindInterface)(const GUID* category, const GUID* type, IBaseFilter* filter, REFIID riid, void** ppv) PURE;
  // Connects a source's output of the category and major type (or the source
  // pin itself) through an optional intermediate filter to a sink, or renders
  // it when there is no sink. A preview request on a filter with only a
  // capture pin goes through a Smart Tee (VFW_S_NOPREVIEWPIN).
  STDMETHOD(RenderStream)(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate,
                          IBaseFilter* sink) PURE;
  STDMETHOD(ControlStream)(const GUID* category, const GUID* type, IBaseFilter* filter, REFERENCE_TIME* start,
                           REFERENCE_TIME* stop, WORD startCookie, WORD stopCookie) PURE;
  STDMETHOD(AllocCapFile)(LPCOLESTR file, DWORDLONG size) PURE;
  STDMETHOD(CopyCaptureFile)(LPOLESTR oldFile, LPOLESTR newFile, int allowEscAbort,
                             IAMCopyCaptureFileProgress* callback) PURE;
  // The num-th (0-based) pin of a filter (or the pin given) of a direction,
  // category and major type, unconnected if asked; E_FAIL when there is none.
  STDMETHOD(FindPin)(IUnknown* source, PIN_DIRECTION dir, const GUID* category, const GUID* type, BOOL unconnected,
                     int num, IPin** pin) PURE;
};

namespace dshow {

// IKsPropertySet::Get of a pin of the given category: answers AMPROPERTY_PIN_CATEGORY
// (the set or id not offered, HRESULT_FROM_WIN32 of ERROR_SET_NOT_FOUND / ERROR_NOT_FOUND,
// for others; E_UNEXPECTED for a short buffer).
HRESULT GetPinCategoryProperty(REFGUID category, REFGUID set, DWORD id, LPVOID data, DWORD length, DWORD* returned);
// IKsPropertySet::QuerySupported of such a pin: get only (KSPROPERTY_SUPPORT_GET).
HRESULT QueryPinCategorySupport(REFGUID set, DWORD id, DWORD* support);
// A pin's category through its IKsPropertySet; false when it tells none.
bool PinCategory(IPin* pin, GUID* category);

}  // namespace dshow
