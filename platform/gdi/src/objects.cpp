// The handle table, stock objects, selection and GetObject.
#include <cstring>
#include <unordered_map>

#include "gdi_internal.h"

namespace gdi {
namespace {

// Maps handles to shared objects and tracks which of them are selected into DCs. A handle is the
// object's own address; AddObject enters it and Lookup turns it back into a shared pointer, which
// keeps the object alive while it is in use. SelectObject raises and lowers the selected counts,
// and DeleteObject refuses an object whose count is above zero. Stock objects are built on first
// need and stay in the table. One non-recursive mutex guards the table, so object destructors that
// look up handles must run outside it.
std::unordered_map<HGDIOBJ, std::shared_ptr<Obj>>& Table() {
  // Never freed, so the table is still usable while other statics are destroyed at exit.
  static auto* t = new std::unordered_map<HGDIOBJ, std::shared_ptr<Obj>>;
  return *t;
}

// Builds the stock objects once, even if several threads ask together. This calls AddObject, which
// locks TableMutex, so a caller must not hold that mutex.
HGDIOBJ* Stock() {
  static HGDIOBJ stock[20] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    auto brush = [](COLORREF c, UINT style) {
      auto b = std::make_shared<Brush>();
      b->color = c;
      b->style = style;
      b->stock = true;
      return AddObject(b);
    };
    auto pen = [](COLORREF c, UINT style) {
      auto p = std::make_shared<Pen>();
      p->color = c;
      p->style = style;
      p->stock = true;
      return AddObject(p);
    };
    auto font = [](LONG height, const char* face) {
      auto f = std::make_shared<Font>();
      f->lf.lfHeight = height;
      f->lf.lfWeight = FW_NORMAL;
      std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
      f->stock = true;
      return AddObject(f);
    };
    stock[WHITE_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
    stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), BS_SOLID);
    stock[GRAY_BRUSH] = brush(RGB(128, 128, 128), BS_SOLID);
    stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), BS_SOLID);
    stock[BLACK_BRUSH] = brush(RGB(0, 0, 0), BS_SOLID);
    stock[NULL_BRUSH] = brush(0, BS_NULL);
    stock[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
    stock[BLACK_PEN] = pen(RGB(0, 0, 0), PS_SOLID);
    stock[NULL_PEN] = pen(0, PS_NULL);
    stock[OEM_FIXED_FONT] = font(-11, "Terminal");
    stock[ANSI_FIXED_FONT] = font(-11, "Courier");
    stock[ANSI_VAR_FONT] = font(-11, "MS Sans Serif");
    stock[SYSTEM_FONT] = font(-14, "System");
    stock[DEVICE_DEFAULT_FONT] = font(-14, "System");
    auto pal = std::make_shared<Palette>();
    pal->stock = true;
    pal->entries.resize(20);
    // Room is made for 20 entries, then cut to the number actually delivered.
    UINT n = GetSystemPaletteEntries(nullptr, 0, 20, pal->entries.data());
    pal->entries.resize(n);
    stock[DEFAULT_PALETTE] = AddObject(pal);
    stock[SYSTEM_FIXED_FONT] = font(-13, "Fixedsys");
    stock[DEFAULT_GUI_FONT] = font(-11, "MS Shell Dlg");
    stock[DC_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
    stock[DC_PEN] = pen(RGB(0, 0, 0), PS_SOLID);
  });
  return stock;
}

}  // namespace

// Guards the table, not the contents of the objects. Code holding it must not call AddObject,
// Lookup or RemoveObject, which lock it again.
std::mutex& TableMutex() {
  static std::mutex m;
  return m;
}

// Adding an object that is already present gives the same handle and a single entry, so one
// RemoveObject takes it out.
HGDIOBJ AddObject(std::shared_ptr<Obj> o) {
  HGDIOBJ h = o.get();
  std::lock_guard<std::mutex> l(TableMutex());
  Table()[h] = std::move(o);
  return h;
}

// The shared pointer keeps the object valid even if another thread removes the handle meanwhile.
// Null and unknown handles give null.
std::shared_ptr<Obj> Lookup(HGDIOBJ h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> l(TableMutex());
  auto it = Table().find(h);
  return it == Table().end() ? nullptr : it->second;
}

// Locals are destroyed in reverse order, so keep, declared before the lock, lets go after the
// mutex is free. The order matters: the last reference to a Dc runs ~Dc, which calls Lookup and
// would deadlock under the lock. Unknown handles are ignored.
void RemoveObject(HGDIOBJ h) {
  std::shared_ptr<Obj> keep;  // destroyed outside the lock
  std::lock_guard<std::mutex> l(TableMutex());
  auto it = Table().find(h);
  if (it == Table().end()) return;
  keep = std::move(it->second);
  Table().erase(it);
}

size_t LiveObjects() {
  // Must come before the lock: building the stock objects takes the same mutex.
  Stock();
  std::lock_guard<std::mutex> l(TableMutex());
  size_t n = 0;
  for (auto& [h, o] : Table())
    if (!o->stock) ++n;
  return n;
}

// Gives every new DC its default pen, brush, font and palette. They go in without raising
// selected, which DeleteObject does not consult for stock objects.
HDC NewDc(std::shared_ptr<Dc> dc) {
  HGDIOBJ* stock = Stock();
  dc->s.pen = stock[BLACK_PEN];
  dc->s.brush = stock[WHITE_BRUSH];
  dc->s.font = stock[SYSTEM_FONT];
  dc->s.palette = stock[DEFAULT_PALETTE];
  return static_cast<HDC>(AddObject(std::move(dc)));
}

// Swaps the target and sets the bounds to the whole new bitmap. The old bitmap is found through
// dc.s.bitmap, so it must be left before that field is overwritten. SelectObject makes the checks
// on kind and prior selection before calling this.
void SelectBitmapInto(Dc& dc, HBITMAP bmp) {
  auto b = BitmapOf(bmp);
  if (auto old = BitmapOf(dc.s.bitmap)) LeaveDc(*old);
  dc.s.bitmap = bmp;
  dc.target = b;
  if (b) {
    ++b->selected;
    dc.bounds = RECT{0, 0, b->width, b->height};
  }
}

// Releases what is still selected, so that pens, brushes, fonts and bitmaps do not stay
// undeletable after their DC is gone. The DC's own bitmap and the job's pages leave the table
// last.
Dc::~Dc() {
  if (auto b = BitmapOf(s.bitmap)) LeaveDc(*b);
  for (HGDIOBJ h : {s.pen, s.brush, s.font})
    if (auto o = Lookup(h)) --o->selected;
  if (ownBitmap) RemoveObject(ownBitmap);
  for (HBITMAP p : job.pages) RemoveObject(p);
}

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int which) {
  // The stock numbers run from 0 to 19 with a gap at 9.
  if (which < 0 || which >= 20 || which == 9) return nullptr;
  return Stock()[which];
}

// DCs are rejected as invalid handles here. Stock objects report success but remain, and a
// selected object gives FALSE without setting the last error.
BOOL DeleteObject(HGDIOBJ h) {
  auto o = Lookup(h);
  if (!o || o->type == OBJ_DC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;
  if (o->selected > 0) return FALSE;
  RemoveObject(h);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
  auto o = Lookup(h);
  if (!o) return 0;
  // Memory DCs are stored under OBJ_DC like the others; only kind tells them apart.
  if (o->type == OBJ_DC) return static_cast<Dc*>(o.get())->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  return o->type;
}

int GetObject(HGDIOBJ h, int size, LPVOID out) {
  auto o = Lookup(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto give = [&](const void* p, int n) {
    // A null buffer asks for the size needed.
    if (!out) return n;
    if (size < n) {
      if (o->type != OBJ_BITMAP || size < static_cast<int>(sizeof(BITMAP))) return 0;
      n = size;
    }
    std::memcpy(out, p, n);
    return n;
  };
  switch (o->type) {
    case OBJ_BITMAP: {
      auto* b = static_cast<Bitmap*>(o.get());
      DIBSECTION ds{};
      ds.dsBm.bmWidth = b->width;
      ds.dsBm.bmHeight = b->height;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(b->dib ? b->dibBits : b->bpp);
      // DIB rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, so (151 / 32) * 4 = 16
      // bytes. Monochrome rows are padded to 2 bytes: 17 pixels give (32 / 16) * 2 = 4. Other
      // bitmaps use 4 bytes a pixel.
      ds.dsBm.bmWidthBytes = b->dib ? ((b->width * b->dibBits + 31) / 32) * 4
                                    : (b->bpp == 1 ? ((b->width + 15) / 16) * 2 : b->width * 4);
      if (b->dib) {
        // Without packed bits, bmBits is where the pixel memory starts. A positive biHeight means
        // the bottom row comes first, hence Row(height - 1).
        if (b->packed) ds.dsBm.bmBits = b->packed;
        else ds.dsBm.bmBits = b->header.biHeight > 0 ? static_cast<void*>(b->Row(b->height - 1)) : b->base;
        ds.dsBmih = b->header;
        ds.dshSection = b->section;
        ds.dsOffset = b->offset;
        // A DIB section gives the long structure only if the buffer has room for it, otherwise
        // just the BITMAP part. A size query passing 0 therefore gets sizeof(BITMAP).
        return give(&ds, size >= static_cast<int>(sizeof(DIBSECTION)) ? sizeof(DIBSECTION) : sizeof(BITMAP));
      }
      return give(&ds.dsBm, sizeof(BITMAP));
    }
    case OBJ_BRUSH: {
      auto* b = static_cast<Brush*>(o.get());
      // A negative hatch means none. A pattern takes precedence over a hatch, and either one
      // overrides the stored style.
      LOGBRUSH lb{b->style, b->color, static_cast<ULONG_PTR>(b->hatch < 0 ? 0 : b->hatch)};
      if (b->pattern) lb.lbStyle = BS_PATTERN;
      else if (b->hatch >= 0) lb.lbStyle = BS_HATCHED;
      return give(&lb, sizeof lb);
    }
    case OBJ_PEN: {
      auto* p = static_cast<Pen*>(o.get());
      LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
      return give(&lp, sizeof lp);
    }
    case OBJ_FONT:
      return give(&static_cast<Font*>(o.get())->lf, sizeof(LOGFONT));
    case OBJ_PAL: {
      // For a palette the answer is just its entry count, as a WORD.
      WORD n = static_cast<WORD>(static_cast<Palette*>(o.get())->entries.size());
      return give(&n, sizeof n);
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// Pens, brushes and fonts share the slot code at the end, while bitmaps and regions return
// earlier. The result is the previous object, which callers select back before deleting their own.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  auto dc = DcOf(hdc);
  auto o = Lookup(h);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ* slot = nullptr;
  switch (o->type) {
    case OBJ_PEN: slot = &dc->s.pen; break;
    case OBJ_BRUSH: slot = &dc->s.brush; break;
    case OBJ_FONT: slot = &dc->s.font; break;
    // A region is passed on to SelectClipRgn, so the result is that call's region code and not a
    // handle.
    case OBJ_REGION: return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    case OBJ_BITMAP: {
      auto b = std::static_pointer_cast<Bitmap>(o);
      // Bitmaps go only into memory DCs and into one DC at a time; selecting the same one again
      // into its own DC is allowed.
      if (dc->kind != DcKind::Memory || (b->selected > 0 && dc->s.bitmap != h)) return nullptr;
      HGDIOBJ old = dc->s.bitmap;
      SelectBitmapInto(*dc, static_cast<HBITMAP>(h));
      // The clip belonged to the previous bitmap, so the new one starts unclipped.
      dc->s.hasClip = false;
      dc->s.clip.clear();
      return old;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  HGDIOBJ old = *slot;
  // Lowering the old count and raising the new one cancel out if the same object is selected
  // again.
  if (auto prev = Lookup(old)) --prev->selected;
  ++o->selected;
  *slot = h;
  return old;
}

// Only reads the DC, so no count changes; other types give null.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = DcOf(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->s.pen;
    case OBJ_BRUSH: return dc->s.brush;
    case OBJ_FONT: return dc->s.font;
    case OBJ_BITMAP: return dc->s.bitmap;
    case OBJ_PAL: return dc->s.palette;
  }
  return nullptr;
}
