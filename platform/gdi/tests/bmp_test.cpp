// BMP files and LoadImage.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "gdi/gdi.h"
#include "sarn/file_times.h"
#include "sarn/temp_home.h"

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A 5 x 3 picture of six colours (odd width: rows need padding at 8 and 24 bits).
HBITMAP Picture() {
  HBITMAP b = CreateBitmap(5, 3, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  // The DC's first bitmap is put back before the DC goes: a bitmap that is still selected can't be
  // selected into a second DC or deleted, and the callers do both.
  HGDIOBJ old = SelectObject(dc, b);
  const COLORREF c[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(12, 34, 56)};
  // Rows use colours 0 1 2 3 4, then 2 3 4 5 0, then 4 5 0 1 2. All six appear and no two rows are
  // alike, so rows in the wrong order would show.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(dc, x, y, c[(x + 2 * y) % 6]);
  SelectObject(dc, old);
  DeleteDC(dc);
  return b;
}

class Bmp : public sarn::test::HomeTest {};

// Two checks at each depth: writing what was read must repeat the file byte for byte, and
// LoadImage must give the pixels of the bitmap that was saved. At 8 bits this works without loss
// because six colours fit a palette.
TEST_F(Bmp, WrittenAndReadBackIsByteIdenticalAtEachDepth) {
  HBITMAP pic = Picture();
  for (int bits : {8, 24, 32}) {
    std::string first = home_.File("pic" + std::to_string(bits) + ".bmp"), second = first + ".again.bmp";
    ASSERT_TRUE(gdi::SaveBitmap(pic, first, bits)) << bits;
    gdi::BmpImage img;
    ASSERT_TRUE(gdi::ReadBmpFile(first, &img)) << bits;
    EXPECT_EQ(img.bitsPerPixel, bits);
    ASSERT_TRUE(gdi::WriteBmpFile(second, img));
    std::vector<uint8_t> a = FileBytes(first), b = FileBytes(second);
    EXPECT_EQ(a, b) << bits;
    // Rows are padded to 4 bytes: 5 pixels take 8 bytes at 8 bits, 16 at 24 bits and 20 at 32
    // bits. With 54 bytes of headers, and six 4-byte palette entries at 8 bits only, the files are
    // 102, 102 and 114 bytes long.
    size_t stride = ((5 * bits + 31) / 32) * 4;
    EXPECT_EQ(a.size(), 14 + 40 + (bits == 8 ? 6 * 4 : 0) + stride * 3) << bits;
    // The loaded bitmap has the same pixels as the one saved.
    std::string win = "C:\\pic" + std::to_string(bits) + ".bmp";
    HBITMAP loaded = static_cast<HBITMAP>(LoadImage(nullptr, win.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_TRUE(loaded) << bits;
    HDC x = CreateCompatibleDC(nullptr), y = CreateCompatibleDC(nullptr);
    // Each bitmap needs a DC of its own, since a DC holds one bitmap at a time.
    HGDIOBJ ox = SelectObject(x, pic), oy = SelectObject(y, loaded);
    for (int py = 0; py < 3; ++py)
      for (int px = 0; px < 5; ++px) EXPECT_EQ(GetPixel(x, px, py), GetPixel(y, px, py)) << bits << ": " << px << "," << py;
    SelectObject(x, ox);
    SelectObject(y, oy);
    DeleteDC(x);
    DeleteDC(y);
    DeleteObject(loaded);
  }
  DeleteObject(pic);
}

// Row order must survive both ways. A decoder that took the file for the usual bottom-up kind
// would return blue above red.
TEST_F(Bmp, TopDownFilesKeepTheirRowOrder) {
  gdi::BmpImage img;
  img.width = 1;
  img.height = 2;
  img.bitsPerPixel = 24;
  img.topDown = true;
  // Bytes run blue, green, red, and the rows are packed: 3 bytes each here, without the padding to
  // 4 that the file has. Pixel() answers as 0xRRGGBB.
  img.rows = {0, 0, 255, 255, 0, 0};  // red above blue
  std::vector<uint8_t> file = gdi::EncodeBmp(img);
  gdi::BmpImage back;
  ASSERT_TRUE(gdi::DecodeBmp(file, &back));
  EXPECT_TRUE(back.topDown);
  EXPECT_EQ(back.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(back.Pixel(0, 1), 0x0000FFu);
  EXPECT_EQ(gdi::EncodeBmp(back), file);
}

// Doubling 5 x 3 to 10 x 6 makes each source pixel a 2 x 2 block, so (9, 5) must match source (4,
// 2) and (2, 0) must match (1, 0).
TEST_F(Bmp, LoadImageResizesAndMakesDibSections) {
  HBITMAP pic = Picture();
  std::string path = home_.File("skin.bmp");
  ASSERT_TRUE(gdi::SaveBitmap(pic, path, 24));
  HANDLE h = LoadImage(nullptr, "C:\\SKIN.BMP", IMAGE_BITMAP, 10, 6, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  ASSERT_TRUE(h) << "a Windows path, matched without regard to case";
  DIBSECTION ds{};
  // GetObject fills a whole DIBSECTION only for a DIB section; for another bitmap it returns the
  // smaller size of a BITMAP, so the size itself proves the kind.
  ASSERT_EQ(GetObject(h, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, 10);
  EXPECT_EQ(ds.dsBm.bmHeight, 6);
  EXPECT_NE(ds.dsBm.bmBits, nullptr);
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HGDIOBJ oa = SelectObject(a, pic), ob = SelectObject(b, h);
  EXPECT_EQ(GetPixel(b, 9, 5), GetPixel(a, 4, 2));
  EXPECT_EQ(GetPixel(b, 2, 0), GetPixel(a, 1, 0));
  SelectObject(a, oa);
  SelectObject(b, ob);
  DeleteDC(a);
  DeleteDC(b);
  DeleteObject(h);
  DeleteObject(pic);
}

TEST_F(Bmp, BadFilesAreRefused) {
  EXPECT_FALSE(LoadImage(nullptr, "C:\\missing.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The text starts with the right "BM" mark and is longer than the 54 bytes of headers, so it has
  // to be refused for what the headers say.
  home_.Write("bad.bmp", "BM this is not a bitmap at all, not even close to one........");
  EXPECT_FALSE(LoadImage(nullptr, "C:\\bad.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_TRUE(gdi::EncodeBmp(gdi::BmpImage{}).empty()) << "no pixels";
}

// A 2 x 2 picture of one colour, 24 bits: the same size whatever the colour.
void WriteFlat(const std::string& path, COLORREF c) {
  gdi::BmpImage img;
  img.width = img.height = 2;
  img.bitsPerPixel = 24;
  for (int i = 0; i < 4; ++i) img.rows.insert(img.rows.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
  std::vector<uint8_t> bytes = gdi::EncodeBmp(img);
  std::FILE* f = std::fopen(path.c_str(), "r+b");  // in place, as a program rewriting its file does
  if (!f) f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

// Returns CLR_INVALID, which is no RGB value, when the load fails. That path makes no further
// calls, so the caller can still read LoadImage's last error.
COLORREF LoadedColour(const char* winPath) {
  HBITMAP b = static_cast<HBITMAP>(LoadImage(nullptr, winPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!b) return CLR_INVALID;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  COLORREF c = GetPixel(dc, 1, 1);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(b);
  return c;
}

// Pictures of files that stopped changing are kept between loads; no change of the
// file may leave the old picture in use.
class KeptPictures : public Bmp {
 protected:
  // A member, so that it exists before a test's body starts and lasts until the body has ended.
  sarn::test::ShortSettleAge age_;
};

// Each case shows red twice, makes its change, and must then show blue. All the files have the
// same path and size, so those can't tell the old picture from the new one.
TEST_F(KeptPictures, ALoadAfterTheFileChangedShowsTheNewPicture) {
  const std::string path = home_.File("skin.bmp");
  struct Case {
    const char* name;
    bool settled;  // the file had stopped changing before its first load
    std::function<void()> change;
  } cases[] = {
      {"rewritten in place", true, [&] { WriteFlat(path, RGB(0, 0, 255)); }},
      {"rewritten in place, its time set back as it was", true,
       [&] {
         // With the time put back, path, size and modification time are all as they were at the
         // last load; a check of these three alone would still give red.
         timespec before = sarn::test::ModifiedAt(path);
         WriteFlat(path, RGB(0, 0, 255));
         ASSERT_TRUE(sarn::test::SetModified(path, before));
       }},
      {"replaced by another file of the same time", true,
       [&] {
         timespec before = sarn::test::ModifiedAt(path);
         WriteFlat(path + ".new", RGB(0, 0, 255));
         ASSERT_TRUE(sarn::test::SetModified(path + ".new", before));
         // The rename puts a different file under the old name, with equal size and modification
         // time. The picture was never written in place here.
         ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
       }},
      {"new, rewritten at once", false, [&] { WriteFlat(path, RGB(0, 0, 255)); }},
  };
  for (const Case& c : cases) {
    // Without this, WriteFlat would reuse the file the last case left, and the "new" case wouldn't
    // start with a new file.
    std::remove(path.c_str());
    WriteFlat(path, RGB(255, 0, 0));
    if (c.settled) {
      ASSERT_TRUE(sarn::test::WaitSettled(path)) << c.name;
    }
    EXPECT_EQ(LoadedColour("C:\\skin.bmp"), RGB(255, 0, 0)) << c.name;
    // The first load may leave a kept picture and the second may be served from it; both have to
    // be right.
    EXPECT_EQ(LoadedColour("C:\\skin.bmp"), RGB(255, 0, 0)) << c.name << ": loaded again";
    c.change();
    EXPECT_EQ(LoadedColour("C:\\skin.bmp"), RGB(0, 0, 255)) << c.name;
  }
  std::remove(path.c_str());
  // A kept picture must not outlive its file.
  EXPECT_EQ(LoadedColour("C:\\skin.bmp"), CLR_INVALID) << "removed";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The file is settled first so that its picture may be kept. The pixel drawn is (1, 1), the one
// LoadedColour reads, and the first bitmap is still alive during the second load.
TEST_F(KeptPictures, BitmapsLoadedFromOneFileAreIndependent) {
  const std::string path = home_.File("base.bmp");
  WriteFlat(path, RGB(0, 128, 0));
  ASSERT_TRUE(sarn::test::WaitSettled(path));
  HBITMAP first = static_cast<HBITMAP>(LoadImage(nullptr, "C:\\base.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_TRUE(first);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, first);
  SetPixel(dc, 1, 1, RGB(9, 9, 9));
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(LoadedColour("C:\\base.bmp"), RGB(0, 128, 0)) << "drawing on one bitmap changed the next load";
  DeleteObject(first);
}

// The picture is magenta, green, magenta. Pixel (0, 0) gives the transparent colour, so the icon
// should cover only the middle pixel.
TEST_F(Bmp, IconFromBitmapUsesTheCornerAsTransparent) {
  HBITMAP b = CreateBitmap(3, 1, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  RECT all{0, 0, 3, 1};
  HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, key);
  DeleteObject(key);
  SetPixel(dc, 1, 0, RGB(0, 128, 0));
  SelectObject(dc, old);
  ASSERT_TRUE(gdi::SaveBitmap(b, home_.File("icon.bmp"), 24));
  HICON icon = static_cast<HICON>(LoadImage(nullptr, "C:\\icon.bmp", IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  ASSERT_TRUE(icon);
  RECT r{0, 0, 3, 1};
  SelectObject(dc, b);
  // The source bitmap is reused as the canvas. Grey wipes out its magenta, so grey at both ends
  // afterwards means that nothing was drawn there.
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(128, 128, 128));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 128, 0));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(128, 128, 128));
  EXPECT_TRUE(DestroyIcon(icon));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(b);
}

}  // namespace

#include "win32/resource.h"

namespace {

TEST_F(Bmp, LoadBitmapFindsTheModulesBitmapResource) {
  HBITMAP pic = Picture();
  home_.Write("res/app.rc", "");  // makes the folder
  ASSERT_TRUE(gdi::SaveBitmap(pic, home_.File("res/logo.bmp"), 24));
  auto set = std::make_shared<win32::ResourceSet>();
  std::string error;
  // The script is passed as text, and the path beside it tells where "logo.bmp" is to be found: in
  // res, next to app.rc.
  ASSERT_TRUE(win32::ParseResourceText("130 BITMAP \"logo.bmp\"\n", home_.File("res/app.rc"), set.get(), &error)) << error;
  // No module is loaded; the number only serves as the handle the resources are registered under
  // and looked up by.
  HMODULE module = reinterpret_cast<HMODULE>(0x4100);
  win32::SetModuleResources(module, set);
  HBITMAP b = LoadBitmap(module, MAKEINTRESOURCE(130));
  ASSERT_TRUE(b);
  BITMAP bm{};
  GetObject(b, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_FALSE(LoadBitmap(module, MAKEINTRESOURCE(131)));
  win32::UnloadResources(module);
  DeleteObject(b);
  DeleteObject(pic);
}

}  // namespace
