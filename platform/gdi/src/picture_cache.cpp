/*
 * Loads BMP files as 32-bit pixels and keeps the results in one process-wide store, keyed by path
 * and checked against a file stamp. A load stamps the file, looks for a kept picture with an equal
 * stamp, and otherwise reads, decodes and stamps again before keeping the result. The lock covers
 * the store but not reading or decoding, so two threads may decode the same file at once. Callers
 * share a const picture, which stays alive after the store drops it.
 */
#include "picture_cache.h"

#include <list>
#include <mutex>
#include <unordered_map>

#include "win32/file_stamp.h"

namespace gdi {
namespace {

constexpr size_t kMaxBytes = size_t{64} << 20;

using Stamp = win32::FileStamp;

// age points at this path's node in Cache::ages, so a hit can move the node and a drop can erase
// it without searching the list.
struct Entry {
  Stamp stamp;
  std::shared_ptr<const DecodedPicture> picture;
  std::list<std::string>::iterator age;
};

struct Cache {
  std::mutex lock;
  std::unordered_map<std::string, Entry> entries;
  std::list<std::string> ages;  // most recently used first
  size_t bytes = 0;

  // The caller holds the lock. The size and the age node are read through it, so the map entry has
  // to go last.
  void Drop(std::unordered_map<std::string, Entry>::iterator it) {
    bytes -= it->second.picture->pixels.size() * sizeof(uint32_t);
    ages.erase(it->second.age);
    entries.erase(it);
  }
};

Cache& TheCache() {
  static Cache* cache = new Cache;  // never destroyed: pictures may load during exit
  return *cache;
}

uint32_t PaletteColour(const BmpImage& img, unsigned i) {
  // A pixel may name a colour beyond a short palette; it becomes black.
  if (i >= img.palette.size()) return 0;
  const RGBQUAD& q = img.palette[i];
  return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

}  // namespace

void PixelsFromBmp(const BmpImage& img, DecodedPicture* out) {
  out->width = img.width;
  out->height = img.height;
  out->pixels.resize(static_cast<size_t>(img.width) * img.height);
  // Source rows are packed to whole bytes, without the four-byte padding of a BMP file: 10 pixels
  // at 1 bit take 2 bytes.
  const size_t rowBytes = (static_cast<size_t>(img.width) * img.bitsPerPixel + 7) / 8;
  uint32_t colours[256] = {};
  if (img.bitsPerPixel <= 8)
    for (unsigned i = 0; i < 256; ++i) colours[i] = PaletteColour(img, i);
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* row = img.rows.data() + rowBytes * y;
    uint32_t* to = out->pixels.data() + static_cast<size_t>(img.width) * y;
    switch (img.bitsPerPixel) {
      case 1:
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of row[1].
        for (int x = 0; x < img.width; ++x) to[x] = colours[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        for (int x = 0; x < img.width; ++x) to[x] = colours[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        break;
      case 8:
        for (int x = 0; x < img.width; ++x) to[x] = colours[row[x]];
        break;
      case 24:
        for (int x = 0; x < img.width; ++x, row += 3) to[x] = (uint32_t(row[2]) << 16) | (uint32_t(row[1]) << 8) | row[0];
        break;
      case 32:
        for (int x = 0; x < img.width; ++x, row += 4) to[x] = (uint32_t(row[2]) << 16) | (uint32_t(row[1]) << 8) | row[0];
        break;
      default:
        std::fill(to, to + img.width, 0u);
    }
  }
}

std::shared_ptr<const DecodedPicture> LoadPictureFile(const std::string& path, bool* missing) {
  *missing = false;
  Stamp stamp;
  if (!win32::StampFile(path, &stamp)) {
    *missing = true;
    return nullptr;
  }
  Cache& cache = TheCache();
  {
    std::lock_guard<std::mutex> g(cache.lock);
    auto it = cache.entries.find(path);
    if (it != cache.entries.end()) {
      if (it->second.stamp == stamp) {
        // splice relinks the node without copying it, so the stored age iterator stays valid.
        cache.ages.splice(cache.ages.begin(), cache.ages, it->second.age);
        return it->second.picture;
      }
      cache.Drop(it);
    }
  }
  BmpImage img;
  // When reading fails, a fresh stamp tells a file that vanished since the first one from a file
  // that is there but cannot be decoded.
  if (!ReadBmpFile(path, &img)) {
    *missing = !win32::StampFile(path, &stamp);
    return nullptr;
  }
  auto picture = std::make_shared<DecodedPicture>();
  PixelsFromBmp(img, picture.get());
  // Kept only when the file read is still the one stamped, and settled.
  Stamp after;
  const size_t bytes = picture->pixels.size() * sizeof(uint32_t);
  // A picture above 16 MiB, a quarter of the limit, is returned but not kept, so it cannot push
  // out most of the others.
  if (win32::StampFile(path, &after) && after == stamp && win32::StampSettled(stamp) && bytes <= kMaxBytes / 4) {
    std::lock_guard<std::mutex> g(cache.lock);
    auto it = cache.entries.find(path);
    // Another thread may have stored this path while the lock was free; dropping its entry keeps
    // one age node per path and the byte count right.
    if (it != cache.entries.end()) cache.Drop(it);
    while (cache.bytes + bytes > kMaxBytes && !cache.ages.empty()) cache.Drop(cache.entries.find(cache.ages.back()));
    // The node must exist before the entry is built, since the entry stores ages.begin().
    cache.ages.push_front(path);
    cache.entries.emplace(path, Entry{stamp, picture, cache.ages.begin()});
    cache.bytes += bytes;
  }
  return picture;
}

}  // namespace gdi
