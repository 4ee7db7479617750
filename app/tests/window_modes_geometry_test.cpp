// The arithmetic of the window modes: the aspect fit of a dragged rectangle,
// the PIP windows' rectangles from their slots, and the DIB section made from
// a packed picture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/DibSection.h"
#include "app/MainFrame.h"
#include "win32/rect.h"

namespace {

TEST(WindowModesGeometryTest, FitKeepsTheCornerAndMovesTheSideThatFollows) {
  const struct {
    RECT proposed;
    int x, y;
    BOOL widthFromHeight;
    RECT fitted;
  } cases[] = {
      {{100, 50, 420, 230}, 16, 9, TRUE, {100, 50, 420, 230}},   // already 16:9
      {{100, 20, 420, 230}, 16, 9, TRUE, {100, 20, 473, 230}},   // taller from the top: wider
      {{100, 50, 500, 230}, 16, 9, FALSE, {100, 50, 500, 275}},  // wider from a side: taller
      {{0, 0, 400, 100}, 4, 3, FALSE, {0, 0, 400, 300}},
      {{0, 0, 400, 100}, 4, 3, TRUE, {0, 0, 133, 100}},          // integer arithmetic rounds down
      {{10, 10, 20, 20}, 0, 3, TRUE, {10, 10, 20, 20}},          // no aspect: unchanged
  };
  for (const auto& c : cases) {
    const RECT out = CMainFrame::FitRectToAspect(nullptr, c.proposed, c.x, c.y, c.widthFromHeight);
    EXPECT_TRUE(EqualRect(&out, &c.fitted)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
  }
}

TEST(WindowModesGeometryTest, PipWindowsTakeTheirSlotAndTheirDevicesAspect) {
  const RECT client = {0, 0, 600, 450};
  const int topRight[8] = {2, 3, 0, 3, 1, 3, 1, 3};
  const int bottomLeft[8] = {0, 3, 2, 3, 1, 3, 1, 3};
  const int noDenominators[8] = {5, 0, 5, -1, 1, 3, 1, 0};
  const struct {
    const int* slot;
    int aspect;
    RECT rc;
  } cases[] = {
      {topRight, 2, {400, 0, 600, 150}},     // 4:3 from the width
      {topRight, 3, {400, 0, 600, 112}},     // 16:9
      {topRight, 0, {400, 0, 600, 150}},     // unknown: the slot's own height
      {bottomLeft, 3, {0, 300, 200, 412}},
      {noDenominators, 0, {0, 0, 200, 0}},   // a denominator of 0 or less makes its term 0
  };
  for (const auto& c : cases) {
    const RECT rc = CMainFrame::PipSlotRect(c.slot, client, c.aspect);
    EXPECT_TRUE(EqualRect(&rc, &c.rc)) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
  }
  const RECT offset = {10, 20, 610, 470};  // the client's origin is added
  const RECT rc = CMainFrame::PipSlotRect(topRight, offset, 2);
  EXPECT_EQ(rc.left, 410);
  EXPECT_EQ(rc.top, 20);
}

TEST(WindowModesGeometryTest, DeviceColoursByIndex) {
  const COLORREF expected[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0), RGB(0, 0, 255), RGB(128, 128, 255),
                               RGB(128, 128, 255)};
  for (int device = 0; device < 6; ++device) EXPECT_EQ(CMainFrame::DeviceColor(device), expected[device]) << device;
  EXPECT_EQ(CMainFrame::DeviceColor(-1), RGB(128, 128, 255));
}

// A packed picture: information header, colour table, bits, and nothing after them.
std::vector<BYTE> Packed(int width, int height, int bits, int colours, BYTE fill) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  const int stride = ((width * bits + 31) / 32) * 4;
  std::vector<BYTE> out(40 + 4 * colours + stride * height, fill);
  std::memcpy(out.data(), &h, sizeof h);
  for (int i = 0; i < colours; ++i) out[40 + 4 * i] = static_cast<BYTE>(i);
  return out;
}

TEST(WindowModesGeometryTest, DibSectionTakesTheBitsThatFollowTheColourTable) {
  const struct {
    int bits, colours;
  } cases[] = {{8, 256}, {24, 0}, {4, 16}};
  for (const auto& c : cases) {
    // On the heap at its exact size, so a read past the picture is caught.
    std::vector<BYTE> picture = Packed(4, 2, c.bits, c.colours, 0x5A);
    auto* exact = new BYTE[picture.size()];
    std::memcpy(exact, picture.data(), picture.size());
    void* bits = nullptr;
    const DWORD fileSize = static_cast<DWORD>(picture.size() + 14);
    HBITMAP section = CreateDibSectionFromDib(exact, &bits, nullptr, 0, fileSize);
    ASSERT_NE(section, nullptr) << c.bits;
    ASSERT_NE(bits, nullptr);
    const size_t bitsSize = picture.size() - (40 + 4 * c.colours);
    std::vector<BYTE> expected(bitsSize, 0x5A);
    EXPECT_EQ(std::memcmp(bits, expected.data(), bitsSize), 0) << c.bits;
    DeleteObject(section);
    delete[] exact;
  }
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDibSectionFromDib(nullptr, &bits, nullptr, 0, 100), nullptr);
  EXPECT_EQ(bits, nullptr);
}

}  // namespace
