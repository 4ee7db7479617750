/*
 * Packs the images of a control into one horizontal strip, the bitmap this object itself holds,
 * with one cell for each state or frame. Load and SetBitmaps fill a strip of states, LoadFrames a
 * strip of frames, and the getters copy a single cell out. m_cellRect holds the cell size,
 * m_stateMask the states that have an image and m_frameCount the number of frames. LoadFrames
 * needs m_cellRect set beforehand, and a mask region is applied only once an owner with a window
 * is set.
 */
#include "skin/SkinBitmapSet.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "gdi/region.h"
#include "skin/SkinBitmap.h"

namespace {

// Suffixes of the nine state images, by cell.
const char* const kSuffix[9] = {"U.bmp", "D.bmp", "H.bmp", "X.bmp", "DU.bmp", "DD.bmp", "DH.bmp", "DX.bmp", "HS.bmp"};

}  // namespace

CSkinBitmapSet::CSkinBitmapSet() = default;
CSkinBitmapSet::~CSkinBitmapSet() = default;

// The cell numbers follow the order of kSuffix and of the bits in m_stateMask, so the three must
// change together. A value not listed falls back to the normal cell.
int CSkinBitmapSet::CellOfState(DWORD state) {
  switch (state) {
    case SKIN_STATE_NORMAL: return 0;
    case SKIN_STATE_DOWN: return 1;
    case SKIN_STATE_HOVER: return 2;
    case SKIN_STATE_DISABLED: return 3;
    case SKIN_STATE_TOGGLED: return 4;
    case SKIN_STATE_TOGGLED_DOWN: return 5;
    case SKIN_STATE_TOGGLED_HOVER: return 6;
    case SKIN_STATE_TOGGLED_DISABLED: return 7;
    case SKIN_STATE_HIGHLIGHT: return 8;
    default: return 0;
  }
}

// The fallback is tried file by file, so one set can mix images of both names. If both fail, out
// is left empty.
BOOL CSkinBitmapSet::LoadImageFile(LPCSTR suffix, CBitmap& out) const {
  if (LoadBitmapFile(out, skin::SkinFilePath("", m_name, suffix))) return TRUE;
  return LoadBitmapFile(out, skin::SkinFilePath("", m_fallbackName, suffix));
}

BOOL CSkinBitmapSet::CreateStrip(int cells) {
  DeleteObject();
  // The product is taken in 64 bits: a width of 300000000 times 9 cells is 2700000000, which would
  // overflow an int.
  int w = m_cellRect.right, h = m_cellRect.bottom;
  // The cells come from images already loaded, so only the strip's width needs a bound.
  if (w <= 0 || h <= 0 || cells <= 0 || int64_t{w} * cells > INT_MAX) return FALSE;
  m_cellCapacity = cells;
  // The strip is made compatible with the screen, because a fresh memory DC holds a monochrome
  // bitmap and would give a monochrome strip.
  CClientDC screen(nullptr);
  return CreateCompatibleBitmap(&screen, w * cells, h);
}

// The DC must already have the strip selected. Cell 3 of width 40 starts at x 120; an image larger
// than the cell is cut off at the right and bottom.
BOOL CSkinBitmapSet::PutCell(CDC* dc, CBitmap* bitmap, int index) {
  if (!dc || !dc->GetSafeHdc() || !bitmap || !bitmap->GetSafeHandle() || index < 0 || index >= m_cellCapacity)
    return FALSE;
  CDC src;
  src.CreateCompatibleDC(dc);
  CBitmap* old = src.SelectObject(bitmap);
  dc->BitBlt(index * m_cellRect.right, 0, m_cellRect.right, m_cellRect.bottom, &src, 0, 0, SRCCOPY);
  src.SelectObject(old);
  return TRUE;
}

BOOL CSkinBitmapSet::Load() {
  DeleteObject();
  m_cellRect = RECT{0, 0, 0, 0};
  m_stateMask = 0;
  m_frameCount = 0;
  CBitmap images[9];
  // The normal image is the only one required, since it sets the cell size for all the others.
  if (!LoadImageFile(kSuffix[0], images[0])) return FALSE;
  m_stateMask = SKIN_STATE_NORMAL;
  SIZE size = skin::BitmapSize(images[0]);
  m_cellRect = RECT{0, 0, size.cx, size.cy};
  const int plain[] = {1, 2, 3, 8};
  for (int cell : plain)
    if (LoadImageFile(kSuffix[cell], images[cell])) m_stateMask |= 1u << cell;
  // All nine cells are reserved even when images are missing, so that a state keeps its fixed
  // place in the strip.
  if (!CreateStrip(9)) {
    m_stateMask = 0;
    return FALSE;
  }
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(this);
    for (int cell : {0, 1, 2, 3, 8})
      if (images[cell].GetSafeHandle()) PutCell(&dc, &images[cell], cell);
    // A bitmap can be selected into one DC at a time, so the strip must be released before
    // LoadToggleBitmaps selects it into its own.
    dc.SelectObject(old);
  }
  LoadToggleBitmaps();
  ApplyMaskRegion();
  return TRUE;
}

BOOL CSkinBitmapSet::SetBitmaps(HBITMAP normal, HBITMAP down, HBITMAP hover, HBITMAP disabled, HBITMAP toggled,
                                HBITMAP toggledDown, HBITMAP toggledHover, HBITMAP toggledDisabled) {
  HBITMAP handles[8] = {normal, down, hover, disabled, toggled, toggledDown, toggledHover, toggledDisabled};
  if (!normal) {
    for (HBITMAP h : handles)
      if (h) ::DeleteObject(h);  // the set owns what it is handed, also when it refuses
    return FALSE;
  }
  // These objects take over the handles and delete them on return; by then the pixels are in the
  // strip.
  CBitmap images[8];
  m_stateMask = 0;
  for (int i = 0; i < 8; ++i)
    if (handles[i] && images[i].Attach(handles[i])) m_stateMask |= 1u << i;
  SIZE size = skin::BitmapSize(normal);
  m_cellRect = RECT{0, 0, size.cx, size.cy};
  m_frameCount = 0;
  // Eight cells suffice, as there is no highlight image among the arguments.
  if (!CreateStrip(8)) {
    m_stateMask = 0;
    return FALSE;
  }
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(this);
    for (int i = 0; i < 8; ++i)
      if (images[i].GetSafeHandle()) PutCell(&dc, &images[i], i);
    dc.SelectObject(old);
  }
  // The skin's files fill in only when no toggled image at all was passed; otherwise they would
  // overwrite the cells just drawn.
  if (!toggled && !toggledDown && !toggledHover && !toggledDisabled) LoadToggleBitmaps();
  ApplyMaskRegion();
  return TRUE;
}

BOOL CSkinBitmapSet::LoadToggleBitmaps() {
  if (!GetSafeHandle()) return FALSE;
  CBitmap images[4];
  // Without the plain toggled image the whole group is left out. The other three are optional: i =
  // 2 reads kSuffix[6], fills cell 6 and sets bit 6.
  if (!LoadImageFile(kSuffix[4], images[0])) return FALSE;
  for (int i = 1; i < 4; ++i) LoadImageFile(kSuffix[4 + i], images[i]);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(this);
  for (int i = 0; i < 4; ++i)
    if (images[i].GetSafeHandle() && PutCell(&dc, &images[i], 4 + i)) m_stateMask |= 1u << (4 + i);
  dc.SelectObject(old);
  return TRUE;
}

void CSkinBitmapSet::ApplyMaskRegion() {
  if (!GetSafeHandle() || !m_owner || !m_owner->GetSafeHwnd()) return;
  CBitmap mask;
  if (!LoadBitmapFile(mask, skin::SkinFilePath("\\", m_name, "_Mask.bmp"))) return;
  CRect window;
  m_owner->GetWindowRect(&window);
  HRGN region = skin::RectMinusColorKey(mask, window.Width(), window.Height());
  if (!region) return;
  // The handle given to SetWindowRgn belongs to the system afterwards, so m_maskRegion keeps a
  // copy of its own.
  m_maskRegion.DeleteObject();
  m_maskRegion.Attach(::CreateRectRgn(0, 0, 0, 0));
  ::CombineRgn(m_maskRegion, region, nullptr, RGN_COPY);
  m_owner->SetWindowRgn(region, TRUE);  // the window takes the region
}

// Cuts a sheet into cells of the current size and packs the used ones side by side. Only whole
// cells count: a sheet 100 wide with cells of 32 has 3 columns.
BOOL CSkinBitmapSet::LoadFrames(int) {
  DeleteObject();
  m_frameCount = 0;
  m_stateMask = 0;
  int cw = m_cellRect.right - m_cellRect.left, ch = m_cellRect.bottom - m_cellRect.top;
  CBitmap image;
  if (cw <= 0 || ch <= 0 || !LoadBitmapFile(image, skin::SkinFilePath("//", m_name, ".bmp"))) return FALSE;
  m_cellRect = RECT{0, 0, cw, ch};
  SIZE size = skin::BitmapSize(image);
  int columns = size.cx / cw, rows = size.cy / ch;
  CDC src;
  src.CreateCompatibleDC(nullptr);
  CBitmap* oldSrc = src.SelectObject(&image);
  std::vector<POINT> taken;
  // A cell is empty when the pixel a third of the way into it is pure white. With 30 by 30 cells,
  // row 1 and column 2 are judged by pixel (70, 40). Frames are numbered row by row, and empty
  // cells take no number.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (src.GetPixel(c * cw + cw / 3, r * ch + ch / 3) != RGB(255, 255, 255)) taken.push_back(POINT{c * cw, r * ch});
  BOOL ok = FALSE;
  if (!taken.empty() && CreateStrip(static_cast<int>(taken.size()))) {
    CDC dst;
    dst.CreateCompatibleDC(nullptr);
    CBitmap* oldDst = dst.SelectObject(this);
    for (size_t i = 0; i < taken.size(); ++i)
      dst.BitBlt(static_cast<int>(i) * cw, 0, cw, ch, &src, taken[i].x, taken[i].y, SRCCOPY);
    dst.SelectObject(oldDst);
    m_frameCount = static_cast<int>(taken.size());
    ok = TRUE;
  }
  src.SelectObject(oldSrc);
  return ok;
}

// The index is not checked here; the getters below do that through the mask or the frame count.
BOOL CSkinBitmapSet::CopyCell(int index, CBitmap* out) {
  if (!out || !GetSafeHandle()) return FALSE;
  out->DeleteObject();
  CClientDC screen(nullptr);
  if (!out->CreateCompatibleBitmap(&screen, m_cellRect.right, m_cellRect.bottom)) return FALSE;
  CDC src, dst;
  src.CreateCompatibleDC(nullptr);
  dst.CreateCompatibleDC(nullptr);
  CBitmap* oldSrc = src.SelectObject(this);
  CBitmap* oldDst = dst.SelectObject(out);
  dst.BitBlt(0, 0, m_cellRect.right, m_cellRect.bottom, &src, index * m_cellRect.right, 0, SRCCOPY);
  dst.SelectObject(oldDst);
  src.SelectObject(oldSrc);
  return TRUE;
}

BOOL CSkinBitmapSet::GetStateBitmap(DWORD state, CBitmap* out, CWnd*) {
  // After LoadFrames the mask is zero and this fails, just as GetCellBitmap fails after Load,
  // where the frame count is zero.
  if (!(m_stateMask & state) || !GetSafeHandle()) return FALSE;
  return CopyCell(CellOfState(state), out);
}

BOOL CSkinBitmapSet::GetCellBitmap(int index, CBitmap* out, CWnd*) {
  if (!GetSafeHandle() || index < 0 || index >= m_frameCount) return FALSE;
  return CopyCell(index, out);
}
