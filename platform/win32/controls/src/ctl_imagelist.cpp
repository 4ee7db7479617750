// Image lists: a count of images of one size over the bitmap and icon handles
// they were added from. The pixels belong to the drawing layer.
#include <map>
#include <mutex>
#include <vector>

#include "ctl_internal.h"

namespace {

// Maps opaque handles to lists of entries that refer to the caller's bitmaps and icons, with one
// mutex guarding the lot. The functions look a handle up under that lock and report failure if it
// is unknown. Removing an entry or destroying a list drops the records and does not delete the
// bitmaps or icons.
struct ImageList {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int grow = 0;
  COLORREF back = CLR_NONE;
  std::vector<win32::ImageListEntry> images;
};

std::mutex& Mutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<HIMAGELIST, ImageList>& Lists() {
  static auto* m = new std::map<HIMAGELIST, ImageList>;
  return *m;
}

// Call with the mutex held. The pointer is valid only until the lock is released, since another
// thread may then destroy the list.
ImageList* Find(HIMAGELIST h) {
  auto it = Lists().find(h);
  return it == Lists().end() ? nullptr : &it->second;
}

// How many images of the list's width a bitmap holds: its width over cx, at least one.
int Slices(const ImageList& l, HANDLE bitmap) {
  SIZE sz{};
  if (!win32::ctl::ImageSize(bitmap, IMAGE_BITMAP, &sz) || l.cx <= 0) return 1;
  // Integer division drops a partial image at the right: a width of 70 with cx 16 gives 4.
  return std::max(1, static_cast<int>(sz.cx) / l.cx);
}

// Adds one entry per slice, all sharing the bitmap handle and told apart by slice number, and
// returns the index of the first. A 64-pixel bitmap in a list of 16-pixel images adds slices 0 to
// 3.
int AddBitmap(HIMAGELIST h, HBITMAP image, HBITMAP mask, COLORREF key) {
  if (!image) return -1;
  std::unique_lock<std::mutex> g(Mutex());
  ImageList* l = Find(h);
  if (!l) return -1;
  // Slices runs on a copy because the list may change or vanish while the mutex is free.
  ImageList copy = *l;
  g.unlock();
  int n = Slices(copy, image);  // the hook may take locks of its own
  g.lock();
  // Looked up again, as the list may have been destroyed in the meantime and the old pointer would
  // dangle.
  l = Find(h);
  if (!l) return -1;
  int first = static_cast<int>(l->images.size());
  for (int i = 0; i < n; ++i) l->images.push_back({image, false, i, mask, key});
  return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  static uintptr_t next = 0x1000;
  std::lock_guard<std::mutex> g(Mutex());
  // Handles are counter values, not addresses, and are not reused, so a destroyed list's handle
  // isn't mistaken for a newer list. The counter is advanced under the lock.
  auto h = reinterpret_cast<HIMAGELIST>(next++);
  ImageList& l = Lists()[h];
  l.cx = cx;
  l.cy = cy;
  l.flags = flags;
  l.grow = grow;
  // Only reserves memory: the new list still counts 0 images.
  l.images.reserve(static_cast<size_t>(std::max(0, initial)));
  return h;
}

BOOL ImageList_Destroy(HIMAGELIST h) {
  std::lock_guard<std::mutex> g(Mutex());
  return Lists().erase(h) ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) { return AddBitmap(h, image, mask, CLR_NONE); }

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF mask) { return AddBitmap(h, image, nullptr, mask); }

int ImageList_ReplaceIcon(HIMAGELIST h, int index, HICON icon) {
  std::lock_guard<std::mutex> g(Mutex());
  ImageList* l = Find(h);
  if (!l || !icon) return -1;
  win32::ImageListEntry e{icon, true, 0, nullptr, CLR_NONE};
  // An index of -1 appends. Any other index must name an existing image, which is overwritten in
  // place.
  if (index == -1) {
    l->images.push_back(e);
    return static_cast<int>(l->images.size()) - 1;
  }
  if (index < 0 || static_cast<size_t>(index) >= l->images.size()) return -1;
  l->images[static_cast<size_t>(index)] = e;
  return index;
}

BOOL ImageList_Remove(HIMAGELIST h, int index) {
  std::lock_guard<std::mutex> g(Mutex());
  ImageList* l = Find(h);
  if (!l) return FALSE;
  if (index == -1) {
    l->images.clear();
    return TRUE;
  }
  if (index < 0 || static_cast<size_t>(index) >= l->images.size()) return FALSE;
  // Later images move down by one, so indices a caller holds beyond this one change.
  l->images.erase(l->images.begin() + index);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST h) {
  std::lock_guard<std::mutex> g(Mutex());
  ImageList* l = Find(h);
  return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST h, UINT count) {
  std::lock_guard<std::mutex> g(Mutex());
  ImageList* l = Find(h);
  if (!l) return FALSE;
  // Growing adds default entries to be filled in later, for instance by ImageList_ReplaceIcon.
  // Shrinking drops entries from the end.
  l->images.resize(count);
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  std::lock_guard<std::mutex> g(Mutex());
  ImageList* l = Find(h);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF colour) {
  std::lock_guard<std::mutex> g(Mutex());
  ImageList* l = Find(h);
  // CLR_NONE is also a new list's colour, so this result alone doesn't prove the handle is
  // unknown.
  if (!l) return CLR_NONE;
  COLORREF old = l->back;
  l->back = colour;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST h) {
  std::lock_guard<std::mutex> g(Mutex());
  ImageList* l = Find(h);
  return l ? l->back : CLR_NONE;
}

namespace win32 {

// Hands out a copy made under the lock, so the caller can walk it while the list changes. A null
// out only tests whether the list exists.
bool ImageListEntries(HIMAGELIST h, std::vector<ImageListEntry>* out) {
  std::lock_guard<std::mutex> g(Mutex());
  ImageList* l = Find(h);
  if (!l) return false;
  if (out) *out = l->images;
  return true;
}

}  // namespace win32
