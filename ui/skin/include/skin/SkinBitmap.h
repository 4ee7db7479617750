// Skin folder paths and the bitmap helpers every skinned control shares: the
// named bitmap, bitmap loading and colour-key regions.
#pragma once

#include "mfc/cstring.h"
#include "mfc/dc.h"
#include "mfc/gdi_objects.h"

// The current skin folder followed by a backslash; set by the frame before it loads a skin.
extern CString g_strSkinFolder;

namespace skin {

constexpr COLORREF kColorKey = RGB(255, 0, 255);  // transparent pixels of skin images

// True when a name from a skin file may become a file name inside the skin folder:
// not empty, not absolute, no drive colon and no ".." component; subfolders are allowed.
bool IsSafeName(LPCSTR name);
// g_strSkinFolder + separator + name + suffix; empty when the name is not safe.
CString SkinFilePath(LPCSTR separator, LPCSTR name, LPCSTR suffix);
// Width and height of a bitmap; 0 x 0 without one.
SIZE BitmapSize(HBITMAP bitmap);
// The rectangle 0, 0, width, height less the pixels of colour key of the image
// placed at its top-left; pixels beyond the image stay. Null on a bad size.
HRGN RectMinusColorKey(HBITMAP image, int width, int height, COLORREF key = kColorKey);

}  // namespace skin

// Frees the bitmap and loads the file as a DIB section at its own size; FALSE when it cannot.
BOOL LoadBitmapFile(CBitmap& bitmap, LPCSTR path);
// The bitmap's area without its 0xFF00FF pixels into region (freed first); 0 without a bitmap, else 1.
int CreateColorKeyRegion(CBitmap* bitmap, CRgn& region);

// A bitmap that knows its name and the file it loads from.
class CNamedBitmap : public CBitmap {
 public:
  void SetName(LPCSTR name);                   // Stores the name; the file name becomes "name.BMP".
  const CString& GetName() const { return m_name; }
  const CString& GetFileName() const { return m_fileName; }
  // Loads path, or g_strSkinFolder + the file name when path is empty; FALSE when
  // nothing loads (an unsafe name never reaches the disk). Frees what it held.
  BOOL Load(LPCSTR path = nullptr);

 private:
  CString m_name;
  CString m_fileName;
};
