// Closed captions (line 21) and teletext (WST) decoders, in their documented slot order.
#pragma once

#include "dshow/amvideo.h"

// Declares the COM contracts for controlling two text decoders, one for closed captions and one
// for teletext, with the GUIDs that identify them and the VBI media subtypes. Both interfaces pair
// getters and setters for service state, output format, background and redraw; the teletext one
// adds answer mode, page hold and page access. The methods are pure virtual and called through the
// vtable, so declaration order is the binary contract: moving or inserting one sends already built
// callers to the wrong slot.
DEFINE_GUID(IID_IAMLine21Decoder, 0x6E8D4A21, 0x310C, 0x11D0, 0xB7, 0x9A, 0x00, 0xAA, 0x00, 0x37, 0x67, 0xA7);
// Raw VBI lines from a capture pin, and the teletext packets a VBI codec makes of them.
DEFINE_GUID(MEDIASUBTYPE_VBI_RAW8, 0xCA20D9A0, 0x3E3E, 0x11D1, 0x9B, 0xF9, 0x00, 0xC0, 0x4F, 0xBB, 0xDE, 0xBF);
DEFINE_GUID(MEDIASUBTYPE_TELETEXT, 0xF72A76E3, 0xEB0A, 0x11D0, 0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA);
DEFINE_GUID(IID_IAMWstDecoder, 0xC056DE21, 0x75C2, 0x11D3, 0xA1, 0x84, 0x00, 0x10, 0x5A, 0xEF, 0x9F, 0x33);

enum AM_LINE21_CCLEVEL { AM_L21_CCLEVEL_TC2 = 0 };
// Text2 is 4 and XDS is 5, then the jump to 10 makes Invalid 11; 6 to 9 name no service, so a
// plain test against Invalid does not catch them.
enum AM_LINE21_CCSERVICE {
  AM_L21_CCSERVICE_None = 0,
  AM_L21_CCSERVICE_Caption1,
  AM_L21_CCSERVICE_Caption2,
  AM_L21_CCSERVICE_Text1,
  AM_L21_CCSERVICE_Text2,
  AM_L21_CCSERVICE_XDS,
  AM_L21_CCSERVICE_DefChannel = 10,
  AM_L21_CCSERVICE_Invalid,
};
enum AM_LINE21_CCSTATE { AM_L21_CCSTATE_Off = 0, AM_L21_CCSTATE_On };
enum AM_LINE21_DRAWBGMODE { AM_L21_DRAWBGMODE_Opaque, AM_L21_DRAWBGMODE_Transparent };

struct IAMLine21Decoder : public IUnknown {
  STDMETHOD(GetDecoderLevel)(AM_LINE21_CCLEVEL* level) PURE;
  STDMETHOD(GetCurrentService)(AM_LINE21_CCSERVICE* service) PURE;
  STDMETHOD(SetCurrentService)(AM_LINE21_CCSERVICE service) PURE;
  STDMETHOD(GetServiceState)(AM_LINE21_CCSTATE* state) PURE;
  STDMETHOD(SetServiceState)(AM_LINE21_CCSTATE state) PURE;
  STDMETHOD(GetOutputFormat)(LPBITMAPINFOHEADER header) PURE;
  // Takes a BITMAPINFO, which amvideo.h only forward-declares; an implementer needs the full
  // definition to read it, while the getter fills just the header.
  STDMETHOD(SetOutputFormat)(LPBITMAPINFO info) PURE;
  STDMETHOD(GetBackgroundColor)(DWORD* color) PURE;
  STDMETHOD(SetBackgroundColor)(DWORD color) PURE;
  STDMETHOD(GetRedrawAlways)(LPBOOL option) PURE;
  STDMETHOD(SetRedrawAlways)(BOOL option) PURE;
  STDMETHOD(GetDrawBackgroundMode)(AM_LINE21_DRAWBGMODE* mode) PURE;
  STDMETHOD(SetDrawBackgroundMode)(AM_LINE21_DRAWBGMODE mode) PURE;
};

enum AM_WST_LEVEL { AM_WST_LEVEL_1_5 = 0 };
enum AM_WST_SERVICE { AM_WST_SERVICE_None = 0, AM_WST_SERVICE_Text, AM_WST_SERVICE_IDS, AM_WST_SERVICE_Invalid };
enum AM_WST_STATE { AM_WST_STATE_Off = 0, AM_WST_STATE_On };
enum AM_WST_STYLE { AM_WST_STYLE_None = 0, AM_WST_STYLE_Invers };
enum AM_WST_DRAWBGMODE { AM_WST_DRAWBGMODE_Opaque, AM_WST_DRAWBGMODE_Transparent };

struct AM_WST_PAGE {
  DWORD dwPageNr;   // page number, 100 to 899
  DWORD dwSubPage;
  BYTE* pucPageData;  // 24 rows of 40 characters on GetCurrentPage; the caller's buffer
};
typedef AM_WST_PAGE* PAM_WST_PAGE;

struct IAMWstDecoder : public IUnknown {
  STDMETHOD(GetDecoderLevel)(AM_WST_LEVEL* level) PURE;
  STDMETHOD(GetCurrentService)(AM_WST_SERVICE* service) PURE;
  // No service setter comes before this, unlike in IAMLine21Decoder, so later slots sit one
  // earlier and the two interfaces cannot stand in for each other.
  STDMETHOD(GetServiceState)(AM_WST_STATE* state) PURE;
  STDMETHOD(SetServiceState)(AM_WST_STATE state) PURE;
  STDMETHOD(GetOutputFormat)(LPBITMAPINFOHEADER header) PURE;
  STDMETHOD(SetOutputFormat)(LPBITMAPINFO info) PURE;
  STDMETHOD(GetBackgroundColor)(DWORD* color) PURE;
  STDMETHOD(SetBackgroundColor)(DWORD color) PURE;
  STDMETHOD(GetRedrawAlways)(LPBOOL option) PURE;
  STDMETHOD(SetRedrawAlways)(BOOL option) PURE;
  STDMETHOD(GetDrawBackgroundMode)(AM_WST_DRAWBGMODE* mode) PURE;
  STDMETHOD(SetDrawBackgroundMode)(AM_WST_DRAWBGMODE mode) PURE;
  STDMETHOD(SetAnswerMode)(BOOL answer) PURE;
  STDMETHOD(GetAnswerMode)(BOOL* answer) PURE;
  STDMETHOD(SetHoldPage)(BOOL hold) PURE;
  STDMETHOD(GetHoldPage)(BOOL* hold) PURE;
  // The caller points pucPageData at its own buffer first: 24 rows of 40 one-byte characters need
  // 960 bytes.
  STDMETHOD(GetCurrentPage)(PAM_WST_PAGE page) PURE;
  // Passed by value, but the copy still points at the caller's page data.
  STDMETHOD(SetCurrentPage)(AM_WST_PAGE page) PURE;
};
