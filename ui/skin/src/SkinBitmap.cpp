/*
 * Builds file paths below g_strSkinFolder, loads bitmaps from them and turns colour-keyed images
 * into regions. A name that IsSafeName refuses gives an empty path, which LoadBitmapFile refuses
 * in turn, so callers can chain the two without a check between.
 */
#include "skin/SkinBitmap.h"

#include "gdi/image.h"
#include "gdi/region.h"

CString g_strSkinFolder;

namespace skin {

// Goes through the name component by component and refuses one that is exactly two dots: "a\..\b"
// fails, while "a..b" passes.
bool IsSafeName(LPCSTR name) {
  if (!name || !*name || *name == '\\' || *name == '/') return false;  // absolute
  const char* component = name;
  for (const char* p = name;; ++p) {
    if (*p == ':') return false;  // a drive, or a stream of a file
    if (*p == '\\' || *p == '/' || !*p) {
      if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
      if (!*p) return true;
      component = p + 1;
    }
  }
}

CString SkinFilePath(LPCSTR separator, LPCSTR name, LPCSTR suffix) {
  if (!IsSafeName(name)) return CString();
  return g_strSkinFolder + CString(separator) + CString(name) + CString(suffix);
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !::GetObject(bitmap, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

// The caller owns the result. A missing image gives the full rectangle, an empty size gives null.
HRGN RectMinusColorKey(HBITMAP image, int width, int height, COLORREF key) {
  if (width <= 0 || height <= 0) return nullptr;
  HRGN region = ::CreateRectRgn(0, 0, width, height);
  if (!image) return region;
  HRGN keyed = gdi::RegionOfColor(image, key);
  // Removing rather than toggling keeps key pixels past the window out of the region.
  if (keyed) {
    ::CombineRgn(region, region, keyed, RGN_DIFF);
    ::DeleteObject(keyed);
  }
  return region;
}

}  // namespace skin

BOOL LoadBitmapFile(CBitmap& bitmap, LPCSTR path) {
  // The old bitmap goes first, so after a failure the object is empty rather than showing the
  // previous image.
  bitmap.DeleteObject();
  if (!path || !*path) return FALSE;
  HANDLE h = ::LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_LOADFROMFILE);
  return h && bitmap.Attach(h);
}

int CreateColorKeyRegion(CBitmap* bitmap, CRgn& region) {
  region.DeleteObject();
  if (!bitmap || !bitmap->GetSafeHandle()) return 0;
  HRGN r = gdi::RegionFromColorKey(*bitmap, skin::kColorKey);
  if (!r) return 0;
  region.Attach(r);
  return 1;
}

void CNamedBitmap::SetName(LPCSTR name) {
  m_name = name;
  m_fileName = m_name + ".BMP";
}

BOOL CNamedBitmap::Load(LPCSTR path) {
  // An explicit path is used as it is; otherwise m_name is checked, since m_fileName is made from
  // it.
  if (path && *path) return LoadBitmapFile(*this, path);
  DeleteObject();
  if (!skin::IsSafeName(m_name)) return FALSE;
  return LoadBitmapFile(*this, g_strSkinFolder + m_fileName);
}
