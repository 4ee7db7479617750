// Pictures of frames: PNG through libpng, BMP through the drawing layer's codec,
// each written through a temporary file that replaces the old picture.
#include <png.h>

#include <cstring>

#include "display/display.h"
#include "gdi/gdi.h"
#include "win32/atomic_file.h"
#include "win32/types.h"

namespace display {

namespace {

// A frame is saved only when its pixels fill exactly its size.
bool Whole(const gdi::Frame& f) {
  // The sign checks come before the casts, as a negative size cast to size_t would turn huge. A 4
  // by 3 frame passes with exactly 12 pixels.
  if (f.width <= 0 || f.height <= 0 || f.pixels.size() != size_t(f.width) * size_t(f.height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Hands the write's error on through SetLastError, so a caller that sees false can ask
// GetLastError for the reason.
bool Write(const std::string& path, const std::string& data) {
  DWORD error = 0;
  if (win32::WriteFileAtomic(path, data, &error)) return true;
  SetLastError(error);
  return false;
}

}  // namespace

bool SavePng(const gdi::Frame& f, const std::string& path) {
  if (!Whole(f)) return false;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(f.width);
  img.height = static_cast<png_uint_32>(f.height);
  img.format = PNG_FORMAT_RGB;
  // The size_t cast comes first so that the whole product is computed in size_t, not in int.
  std::vector<uint8_t> rgb(size_t(f.width) * f.height * 3);
  for (size_t i = 0; i < f.pixels.size(); ++i) {
    uint32_t v = f.pixels[i];
    // Pixel 0x00123456 becomes the bytes 12 34 56; the top byte is dropped.
    rgb[i * 3] = uint8_t(v >> 16), rgb[i * 3 + 1] = uint8_t(v >> 8), rgb[i * 3 + 2] = uint8_t(v);
  }
  // With no buffer, libpng only works out the bytes needed and puts them in size; the second call
  // then encodes into a string of that length.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string data(size, '\0');
  const bool encoded = png_image_write_to_memory(&img, data.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&img);
  if (!encoded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The second call sets size to the bytes it wrote, so the string is cut to the real PNG before
  // it goes to disk.
  data.resize(size);
  return Write(path, data);
}

// Fills out only after the whole picture is decoded, so a failed load leaves the caller's frame as
// it was.
bool LoadPng(const std::string& path, gdi::Frame* out) {
  if (!out) return false;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // Set between the two read calls, this makes libpng convert whatever the file holds to three
  // 8-bit channels, which the loop below relies on.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  out->width = static_cast<int>(img.width);
  out->height = static_cast<int>(img.height);
  out->pixels.resize(size_t(out->width) * out->height);
  for (size_t i = 0; i < out->pixels.size(); ++i)
    out->pixels[i] = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
  return true;
}

bool SaveBmp(const gdi::Frame& f, const std::string& path) {
  if (!Whole(f)) return false;
  gdi::BmpImage img;
  img.width = f.width;
  img.height = f.height;
  img.bitsPerPixel = 24;
  img.rows.resize(size_t(f.width) * f.height * 3);
  for (size_t i = 0; i < f.pixels.size(); ++i) {
    uint32_t v = f.pixels[i];
    // BMP keeps blue first: pixel 0x00123456 becomes 56 34 12, the reverse of SavePng.
    img.rows[i * 3] = uint8_t(v), img.rows[i * 3 + 1] = uint8_t(v >> 8), img.rows[i * 3 + 2] = uint8_t(v >> 16);
  }
  return gdi::WriteBmpFile(path, img);
}

// The ending picks the format whatever its case: "a.BMP" is a BMP, while "a.jpg" or a name without
// an ending is written as PNG.
bool SaveFrame(const gdi::Frame& f, const std::string& path) {
  auto ends = [&](const char* ext) {
    size_t n = std::strlen(ext);
    // Keeps the unsigned subtraction below from wrapping on a path shorter than the ending.
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) return false;
    return true;
  };
  return ends(".bmp") ? SaveBmp(f, path) : SavePng(f, path);
}

bool Screenshot(const std::string& path) {
  gdi::Frame f;
  gdi::ComposeDesktop(&f);
  return SaveFrame(f, path);
}

bool ScreenshotWindow(HWND h, const std::string& path) {
  gdi::Frame f;
  gdi::ComposeWindow(h, &f);
  return SaveFrame(f, path);
}

uint64_t FrameHash(const gdi::Frame& f) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  // The size is mixed in first, so 2 by 3 and 3 by 2 frames with the same pixels feed different
  // bytes to the hash.
  mix(static_cast<uint32_t>(f.width));
  mix(static_cast<uint32_t>(f.height));
  for (uint32_t p : f.pixels) mix(p & 0xFFFFFF);
  return h;
}

std::string TakeScreenshotOption(int* argc, char** argv) {
  std::string file;
  if (!argc || !argv) return file;
  int out = 0;
  // Kept arguments move down over removed ones; out never passes i, so none is overwritten unread.
  // {prog, --screenshot, a.png, -x} becomes {prog, -x}. If the option is repeated, the last one
  // wins.
  for (int i = 0; i < *argc; ++i) {
    std::string a = argv[i];
    // A bare option at the very end has no file to take, so it stays in argv for the program.
    if (a == "--screenshot" && i + 1 < *argc) {
      file = argv[++i];
      continue;
    }
    if (a.rfind("--screenshot=", 0) == 0) {
      file = a.substr(13);
      continue;
    }
    argv[out++] = argv[i];
  }
  *argc = out;
  // With nothing removed this writes the slot at the old argc, so argv must have the closing null
  // slot that main's has.
  argv[out] = nullptr;
  return file;
}

}  // namespace display
