// "STATIC": text, bitmaps and icons (handles kept), SS_NOTIFY clicks, owner draw.
#include "ctl_internal.h"

namespace win32::ctl {
namespace {

// The handle is borrowed: the control never deletes it. SetImage stores both fields together, so
// imageType always describes the current image.
struct StaticState {
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

// The type is a number within the masked bits, not a flag, so it must be compared with ==.
DWORD Type(HWND h) { return Style(h) & SS_TYPEMASK; }

bool TypeFits(DWORD type, UINT imageType) {
  if (type == SS_BITMAP) return imageType == IMAGE_BITMAP;
  // An icon control accepts cursors as well.
  if (type == SS_ICON) return imageType == IMAGE_ICON || imageType == IMAGE_CURSOR;
  if (type == SS_ENHMETAFILE) return imageType == IMAGE_ENHMETAFILE;
  return false;
}

// Without SS_CENTERIMAGE or SS_REALSIZECONTROL the control takes the image's size.
void FitToImage(HWND h, StaticState* s) {
  if (Style(h) & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) return;
  SIZE sz{};
  // A null image or an unknown size leaves the control as large as it was.
  if (!ImageSize(s->image, s->imageType, &sz)) return;
  SetWindowPos(h, nullptr, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Answers the previous handle, so the caller can free it. Null means there was none or the kind
// does not fit the style; in the latter case the old image stays.
HANDLE SetImage(HWND h, StaticState* s, UINT type, HANDLE image) {
  if (!TypeFits(Type(h), type)) return nullptr;
  HANDLE old = s->image;
  s->image = image;
  s->imageType = type;
  FitToImage(h, s);
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) MakeState<StaticState>(h);
  auto* s = StateOf<StaticState>(h);
  if (!s) return DefWindowProc(h, msg, wp, lp);
  bool notify = (Style(h) & SS_NOTIFY) != 0;
  switch (msg) {
    case WM_NCDESTROY:
      FreeState<StaticState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case STM_SETIMAGE:
      return reinterpret_cast<LRESULT>(SetImage(h, s, static_cast<UINT>(wp), reinterpret_cast<HANDLE>(lp)));
    case STM_GETIMAGE:
      // The stored kind must match too: a cursor in an SS_ICON control is returned for
      // IMAGE_CURSOR but not for IMAGE_ICON. STM_GETICON returns either.
      return TypeFits(Type(h), static_cast<UINT>(wp)) && s->imageType == wp ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_SETICON:
      // This message carries the handle in wParam, where STM_SETIMAGE has the kind.
      return reinterpret_cast<LRESULT>(SetImage(h, s, IMAGE_ICON, reinterpret_cast<HANDLE>(wp)));
    case STM_GETICON:
      return Type(h) == SS_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse falls through to the window beneath, so a plain label does not
      // block it.
      return notify ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (notify) Command(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (notify) Command(h, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (notify) Command(h, wp ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT: {
      // The default procedure stores the text before the repaint is requested.
      LRESULT r = DefWindowProc(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_PAINT:
      if (Type(h) == SS_OWNERDRAW) {
        if (HWND parent = NotifyTarget(h)) {
          DRAWITEMSTRUCT dis{};
          dis.CtlType = ODT_STATIC;
          dis.CtlID = static_cast<UINT>(Id(h));
          dis.itemAction = ODA_DRAWENTIRE;
          dis.itemState = IsWindowEnabled(h) ? 0 : ODS_DISABLED;
          dis.hwndItem = h;
          dis.hDC = OwnerDrawDC(h);
          GetClientRect(h, &dis.rcItem);
          // The parent draws during this call, so dis may live on the stack and the DC is released
          // right after.
          SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
          ReleaseOwnerDrawDC(h, dis.hDC);
        }
        // Done even without a parent to draw, or WM_PAINT would repeat endlessly.
        ValidateRect(h, nullptr);
        return 0;
      }
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl
