// Small skins for the tests: bitmaps drawn from letter pictures and .SKN text
// written into the test's own home, with g_strSkinFolder pointing at it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/image.h"
#include "sarn/temp_home.h"
#include "skin/SkinBitmap.h"
#include "win32/folders.h"

namespace skintest {

// Letters of the pictures: K black, W white, R red, G green, B blue, Y yellow, M magenta (the key).
inline COLORREF ColorOf(char c) {
  switch (c) {
    case 'W': return RGB(255, 255, 255);
    case 'R': return RGB(255, 0, 0);
    case 'G': return RGB(0, 255, 0);
    case 'B': return RGB(0, 0, 255);
    case 'Y': return RGB(255, 255, 0);
    case 'M': return RGB(255, 0, 255);
    default: return RGB(0, 0, 0);
  }
}

// A picture of rows of equal length; a cell of one letter is a block of cw x ch pixels.
inline gdi::BmpImage Picture(const std::vector<std::string>& rows, int cw = 1, int ch = 1) {
  gdi::BmpImage img;
  img.width = static_cast<int>(rows.at(0).size()) * cw;
  img.height = static_cast<int>(rows.size()) * ch;
  img.bitsPerPixel = 24;
  img.rows.resize(static_cast<size_t>(img.width) * 3 * static_cast<size_t>(img.height));
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      COLORREF c = ColorOf(rows[static_cast<size_t>(y / ch)][static_cast<size_t>(x / cw)]);
      uint8_t* p = &img.rows[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 3];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return img;
}

// A home with the skin folder "C:\Skins\Test" as the current skin.
class SkinTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    home_.Write("Skins/Test/.keep", "");
    g_strSkinFolder = "C:\\Skins\\Test\\";
    SetCurrentDirectoryA("C:\\Skins\\Test");
  }
  void TearDown() override { g_strSkinFolder.Empty(); }

  void WriteBmp(const std::string& name, const std::vector<std::string>& rows, int cw = 1, int ch = 1) {
    ASSERT_TRUE(gdi::WriteBmpFile(home_.File("Skins/Test/" + name), Picture(rows, cw, ch))) << name;
  }
  void WriteSkin(const std::string& text, const std::string& name = "Test.SKN") {
    home_.Write("Skins/Test/" + name, text);
  }
  static const char* SkinPath() { return "C:\\Skins\\Test\\Test.SKN"; }
};

// The colour of a bitmap's pixel.
inline COLORREF PixelOf(HBITMAP bmp, int x, int y) {
  gdi::BmpImage img;
  if (!gdi::BmpFromBitmap(bmp, 32, &img) || x >= img.width || y >= img.height) return CLR_INVALID;
  uint32_t v = img.Pixel(x, y);
  return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
}

}  // namespace skintest
