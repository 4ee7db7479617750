// The renderers' control interfaces: audio volume and balance, the video
// window, the video picture (IBasicVideo, IBasicVideo2), in their documented slot order.
#pragma once

#include "dshow/strmif.h"

// The seven slots inherited through IDispatch (three of them from IUnknown) come first, so
// put_Volume is slot 7 counting from zero. Adding, removing or moving a method here shifts the
// later ones, and a caller built against the old layout then lands in the wrong function.
struct IBasicAudio : public IDispatch {
  // The scale is logarithmic: -600 is -6 dB, about half the amplitude, and -2000 is -20 dB, a
  // tenth of it.
  STDMETHOD(put_Volume)(long volume) PURE;  // -10000 (silence) to 0 (full), hundredths of a dB; E_INVALIDARG outside
  STDMETHOD(get_Volume)(long* volume) PURE;
  STDMETHOD(put_Balance)(long balance) PURE;  // -10000 (left) to 10000 (right)
  STDMETHOD(get_Balance)(long* balance) PURE;
};

// Automation's true has every bit set, so it differs from TRUE (1): a flag holding OATRUE fails a
// comparison with TRUE. Test it against OAFALSE instead.
#define OATRUE (-1)
#define OAFALSE (0)

struct IVideoWindow : public IDispatch {
  STDMETHOD(put_Caption)(BSTR caption) PURE;
  // By the COM rule for returned strings, the caller owns *caption and frees it with
  // SysFreeString.
  STDMETHOD(get_Caption)(BSTR* caption) PURE;
  STDMETHOD(put_WindowStyle)(long style) PURE;
  STDMETHOD(get_WindowStyle)(long* style) PURE;
  STDMETHOD(put_WindowStyleEx)(long style) PURE;
  STDMETHOD(get_WindowStyleEx)(long* style) PURE;
  STDMETHOD(put_AutoShow)(long autoShow) PURE;
  STDMETHOD(get_AutoShow)(long* autoShow) PURE;
  STDMETHOD(put_WindowState)(long state) PURE;  // SW_* value
  STDMETHOD(get_WindowState)(long* state) PURE;
  STDMETHOD(put_BackgroundPalette)(long palette) PURE;
  STDMETHOD(get_BackgroundPalette)(long* palette) PURE;
  STDMETHOD(put_Visible)(long visible) PURE;  // OATRUE / OAFALSE
  STDMETHOD(get_Visible)(long* visible) PURE;
  // The single properties run left, width, top, height, while SetWindowPosition takes left, top,
  // width, height.
  STDMETHOD(put_Left)(long left) PURE;
  STDMETHOD(get_Left)(long* left) PURE;
  STDMETHOD(put_Width)(long width) PURE;
  STDMETHOD(get_Width)(long* width) PURE;
  STDMETHOD(put_Top)(long top) PURE;
  STDMETHOD(get_Top)(long* top) PURE;
  STDMETHOD(put_Height)(long height) PURE;
  STDMETHOD(get_Height)(long* height) PURE;
  STDMETHOD(put_Owner)(OAHWND owner) PURE;
  STDMETHOD(get_Owner)(OAHWND* owner) PURE;
  STDMETHOD(put_MessageDrain)(OAHWND drain) PURE;
  STDMETHOD(get_MessageDrain)(OAHWND* drain) PURE;
  // From here the getter precedes the setter for two properties, unlike the pairs above. Tidying
  // the order would swap slots, and a binary caller's get would pass its pointer as a colour.
  STDMETHOD(get_BorderColor)(long* color) PURE;
  STDMETHOD(put_BorderColor)(long color) PURE;
  STDMETHOD(get_FullScreenMode)(long* mode) PURE;
  STDMETHOD(put_FullScreenMode)(long mode) PURE;
  STDMETHOD(SetWindowForeground)(long focus) PURE;
  STDMETHOD(NotifyOwnerMessage)(OAHWND hwnd, long msg, LONG_PTR wParam, LONG_PTR lParam) PURE;
  // Takes extents, not a right and bottom edge: a RECT of 10, 20, 330, 260 is passed as 10, 20,
  // 320, 240.
  STDMETHOD(SetWindowPosition)(long left, long top, long width, long height) PURE;
  STDMETHOD(GetWindowPosition)(long* left, long* top, long* width, long* height) PURE;
  STDMETHOD(GetMinIdealImageSize)(long* width, long* height) PURE;
  STDMETHOD(GetMaxIdealImageSize)(long* width, long* height) PURE;
  STDMETHOD(GetRestorePosition)(long* left, long* top, long* width, long* height) PURE;
  STDMETHOD(HideCursor)(long hide) PURE;
  STDMETHOD(IsCursorHidden)(long* hidden) PURE;
};

struct IBasicVideo : public IDispatch {
  // REFTIME is a double in seconds, not the 100 ns units of REFERENCE_TIME: 25 frames per second
  // is 0.04, not 400000.
  STDMETHOD(get_AvgTimePerFrame)(REFTIME* time) PURE;
  STDMETHOD(get_BitRate)(long* rate) PURE;
  STDMETHOD(get_BitErrorRate)(long* rate) PURE;
  STDMETHOD(get_VideoWidth)(long* width) PURE;
  STDMETHOD(get_VideoHeight)(long* height) PURE;
  STDMETHOD(put_SourceLeft)(long v) PURE;
  STDMETHOD(get_SourceLeft)(long* v) PURE;
  STDMETHOD(put_SourceWidth)(long v) PURE;
  STDMETHOD(get_SourceWidth)(long* v) PURE;
  STDMETHOD(put_SourceTop)(long v) PURE;
  STDMETHOD(get_SourceTop)(long* v) PURE;
  STDMETHOD(put_SourceHeight)(long v) PURE;
  STDMETHOD(get_SourceHeight)(long* v) PURE;
  STDMETHOD(put_DestinationLeft)(long v) PURE;
  STDMETHOD(get_DestinationLeft)(long* v) PURE;
  STDMETHOD(put_DestinationWidth)(long v) PURE;
  STDMETHOD(get_DestinationWidth)(long* v) PURE;
  STDMETHOD(put_DestinationTop)(long v) PURE;
  STDMETHOD(get_DestinationTop)(long* v) PURE;
  STDMETHOD(put_DestinationHeight)(long v) PURE;
  STDMETHOD(get_DestinationHeight)(long* v) PURE;
  // Hands over the four values together. With single puts, going from left 0, width 640 to left
  // 320, width 320 by setting left first asks for 320 to 960 in between, beyond a 640 wide
  // picture.
  STDMETHOD(SetSourcePosition)(long left, long top, long width, long height) PURE;
  STDMETHOD(GetSourcePosition)(long* left, long* top, long* width, long* height) PURE;
  STDMETHOD(SetDefaultSourcePosition)() PURE;
  STDMETHOD(SetDestinationPosition)(long left, long top, long width, long height) PURE;
  STDMETHOD(GetDestinationPosition)(long* left, long* top, long* width, long* height) PURE;
  STDMETHOD(SetDefaultDestinationPosition)() PURE;
  STDMETHOD(GetVideoSize)(long* width, long* height) PURE;
  STDMETHOD(GetVideoPaletteEntries)(long start, long count, long* retrieved, long* palette) PURE;
  // The last frame as a packed DIB (BITMAPINFOHEADER and bits); with a null
  // image only the size. E_UNEXPECTED before a frame, E_OUTOFMEMORY for a short buffer.
  STDMETHOD(GetCurrentImage)(long* bufferSize, long* image) PURE;
  // The answer is the HRESULT itself, S_OK for yes and S_FALSE for no. SUCCEEDED accepts both, so
  // compare with S_OK.
  STDMETHOD(IsUsingDefaultSource)() PURE;
  STDMETHOD(IsUsingDefaultDestination)() PURE;
};

// Extends IBasicVideo at its end, so a pointer to this interface also serves callers of the base;
// a method added to the base would move this slot.
struct IBasicVideo2 : public IBasicVideo {
  // The picture's aspect ratio (its frame size); VFW_E_NOT_CONNECTED before a format.
  STDMETHOD(GetPreferredAspectRatio)(long* aspectX, long* aspectY) PURE;
};
