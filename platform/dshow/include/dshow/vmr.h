// The video mixing renderers' and the overlay mixer's interfaces: aspect
// ratio, the alpha bitmap mixed into the picture, the mixer pin's colour key.
#pragma once

#include "dshow/strmif.h"

// Declares the controls an application uses on a video renderer or mixer: how the picture fits its
// window, which bitmap is blended over it, and how a mixer pin's stream is placed, keyed and
// blended. The two aspect ratio interfaces have the same methods but different IIDs, so each must
// be queried under its own. Method order is binary layout and has to stay as it is.
DEFINE_GUID(IID_IVMRAspectRatioControl, 0xEDE80B5C, 0xBAD6, 0x4623, 0xB5, 0x37, 0x65, 0x58, 0x6C, 0x9F, 0x8D, 0xFD);
DEFINE_GUID(IID_IVMRAspectRatioControl9, 0x00D96C29, 0xBBDE, 0x4EFC, 0x99, 0x01, 0xBB, 0x50, 0x36, 0x39, 0x21, 0x46);
DEFINE_GUID(IID_IVMRMixerBitmap9, 0xCED175E5, 0x1935, 0x4820, 0x81, 0xBD, 0xFF, 0x6A, 0xD0, 0x0C, 0x91, 0x08);
DEFINE_GUID(IID_IMixerPinConfig, 0x593CDDE1, 0x0759, 0x11D1, 0x9E, 0x69, 0x00, 0xC0, 0x4F, 0xD7, 0xC1, 0x5B);
DEFINE_GUID(IID_IMixerPinConfig2, 0xEBF47182, 0x8764, 0x11D1, 0x9E, 0x69, 0x00, 0xC0, 0x4F, 0xD7, 0xC1, 0x5B);

enum VMR_ASPECT_RATIO_MODE { VMR_ARMODE_NONE = 0, VMR_ARMODE_LETTER_BOX = 1 };
enum VMR9AspectRatioMode { VMR9ARMode_None = 0, VMR9ARMode_LetterBox = 1 };

struct IVMRAspectRatioControl : public IUnknown {
  STDMETHOD(GetAspectRatioMode)(LPDWORD mode) PURE;
  STDMETHOD(SetAspectRatioMode)(DWORD mode) PURE;  // E_INVALIDARG for an unknown mode
};

struct IVMRAspectRatioControl9 : public IUnknown {
  STDMETHOD(GetAspectRatioMode)(LPDWORD mode) PURE;
  STDMETHOD(SetAspectRatioMode)(DWORD mode) PURE;
};

// Only a pointer to it is stored, so no Direct3D header is needed here.
struct IDirect3DSurface9;

// Bits that say which members of VMR9AlphaBitmap count. A device context with a source rectangle
// is 0x2 | 0x10 = 0x12.
enum VMR9AlphaBitmapFlags {
  VMR9AlphaBitmap_Disable = 0x1,
  VMR9AlphaBitmap_hDC = 0x2,
  VMR9AlphaBitmap_EntireDDS = 0x4,
  VMR9AlphaBitmap_SrcColorKey = 0x8,
  VMR9AlphaBitmap_SrcRect = 0x10,
  VMR9AlphaBitmap_FilterMode = 0x20,
};

// Fractions of the output area rather than pixels: left 0.5, top 0, right 1, bottom 1 covers the
// right half at any window size.
struct VMR9NormalizedRect {
  float left, top, right, bottom;
};

struct VMR9AlphaBitmap {
  DWORD dwFlags;
  HDC hdc;
  IDirect3DSurface9* pDDS;
  RECT rSrc;
  VMR9NormalizedRect rDest;
  FLOAT fAlpha;
  COLORREF clrSrcKey;
  DWORD dwFilterMode;
};

struct IVMRMixerBitmap9 : public IUnknown {
  // Sets or (VMR9AlphaBitmap_Disable) clears the bitmap; E_INVALIDARG for a
  // bitmap with neither a device context nor a surface, or alpha outside 0..1.
  STDMETHOD(SetAlphaBitmap)(const VMR9AlphaBitmap* bitmap) PURE;
  // Changes placement and blending of the bitmap already set; a new image goes through
  // SetAlphaBitmap.
  STDMETHOD(UpdateAlphaBitmapParameters)(const VMR9AlphaBitmap* bitmap) PURE;
  STDMETHOD(GetAlphaBitmapParameters)(VMR9AlphaBitmap* bitmap) PURE;
};

enum AM_ASPECT_RATIO_MODE {
  AM_ARMODE_STRETCHED = 0,
  AM_ARMODE_LETTER_BOX = 1,
  AM_ARMODE_CROP = 2,
  AM_ARMODE_STRETCHED_AS_PRIMARY = 3,
};

#define CK_NOCOLORKEY 0x0
#define CK_INDEX 0x1
#define CK_RGB 0x2

// KeyType selects the members that apply: the palette index for CK_INDEX, the colour range for
// CK_RGB. Equal low and high values name a single colour.
struct COLORKEY {
  DWORD KeyType;  // CK_*
  DWORD PaletteIndex;
  COLORREF LowColorValue;
  COLORREF HighColorValue;
};

struct DDCOLORCONTROL {
  // Set to sizeof(DDCOLORCONTROL) before use: ten 4-byte fields, 40 bytes.
  DWORD dwSize;
  DWORD dwFlags;
  LONG lBrightness;
  LONG lContrast;
  LONG lHue;
  LONG lSaturation;
  LONG lSharpness;
  LONG lGamma;
  LONG lColorEnable;
  DWORD dwReserved1;
};
typedef DDCOLORCONTROL* LPDDCOLORCONTROL;

struct IMixerPinConfig : public IUnknown {
  // Ten-thousandths of the window, so 5000, 0, 10000, 5000 is its top right quarter.
  STDMETHOD(SetRelativePosition)(DWORD left, DWORD top, DWORD right, DWORD bottom) PURE;  // 0..10000
  STDMETHOD(GetRelativePosition)(DWORD* left, DWORD* top, DWORD* right, DWORD* bottom) PURE;
  STDMETHOD(SetZOrder)(DWORD z) PURE;
  STDMETHOD(GetZOrder)(DWORD* z) PURE;
  STDMETHOD(SetColorKey)(COLORKEY* key) PURE;
  // The key and the colour it is drawn with.
  STDMETHOD(GetColorKey)(COLORKEY* key, DWORD* color) PURE;
  STDMETHOD(SetBlendingParameter)(DWORD parameter) PURE;  // 0..255
  STDMETHOD(GetBlendingParameter)(DWORD* parameter) PURE;
  STDMETHOD(SetAspectRatioMode)(AM_ASPECT_RATIO_MODE mode) PURE;
  STDMETHOD(GetAspectRatioMode)(AM_ASPECT_RATIO_MODE* mode) PURE;
  STDMETHOD(SetStreamTransparent)(BOOL transparent) PURE;
  STDMETHOD(GetStreamTransparent)(BOOL* transparent) PURE;
};

// Extends the first interface, so its own methods follow the twelve inherited from
// IMixerPinConfig; adding one there would shift these.
struct IMixerPinConfig2 : public IMixerPinConfig {
  STDMETHOD(SetOverlaySurfaceColorControls)(LPDDCOLORCONTROL controls) PURE;
  STDMETHOD(GetOverlaySurfaceColorControls)(LPDDCOLORCONTROL controls) PURE;
};
