// Drawing objects and device contexts of the class library: ownership of
// handles, temporary wrappers of selected objects, painting through CPaintDC.
#include <gtest/gtest.h>

#include "mfc/afx.h"
#include "mfc/dc.h"
#include "mfc_fixture.h"

namespace {

using mfctest::MfcTest;

// The foreign brush is created outside the block and the CBrush inside it, so the closing brace
// destroys only the wrapper object and what it owns.
TEST(GdiObjects, OwnedHandlesGoWithTheirObjectTemporaryOnesStay) {
  HGDIOBJ owned = nullptr;
  HBRUSH foreign = ::CreateSolidBrush(RGB(1, 2, 3));
  {
    CBrush brush(RGB(10, 20, 30));
    owned = brush.m_hObject;
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(::GetObjectType(owned), static_cast<DWORD>(OBJ_BRUSH));
    CBrush* temp = CBrush::FromHandle(foreign);
    EXPECT_EQ(CBrush::FromHandle(foreign), temp);  // one wrapper per handle and class
    // Temp dangles after this call; the brush behind it must survive, which the type query on
    // foreign checks below.
    mfc::DeleteDcTempObjects();
  }
  EXPECT_EQ(::GetObjectType(owned), 0u);
  EXPECT_EQ(::GetObjectType(foreign), static_cast<DWORD>(OBJ_BRUSH));

  CBrush attached;
  EXPECT_TRUE(attached.Attach(foreign));
  EXPECT_FALSE(attached.Attach(foreign));  // holds one already
  // Detach hands the handle back without deleting it, so the test has to delete the brush itself.
  EXPECT_EQ(attached.Detach(), foreign);
  ::DeleteObject(foreign);
}

TEST(GdiObjects, MemoryDcDrawsIntoTheSelectedBitmapAndGivesTheOldOneBack) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateBitmap(8, 4, 1, 32, nullptr));
  EXPECT_EQ(bmp.GetBitmapDimension(), CSize(8, 4));
  CBitmap* old = dc.SelectObject(&bmp);
  ASSERT_NE(old, nullptr);
  // The handle is copied because old may be a temporary wrapper, which DeleteDcTempObjects drops
  // before the last check.
  HGDIOBJ oldHandle = old->m_hObject;

  dc.FillSolidRect(0, 0, 8, 4, RGB(0, 0, 255));
  // The arguments are position and size: columns 2 to 4 and rows 1 to 2 turn red, so (5, 1) is the
  // first blue pixel to the right.
  dc.FillSolidRect(2, 1, 3, 2, RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(2, 1), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(5, 1), RGB(0, 0, 255));

  CDC copy;
  ASSERT_TRUE(copy.CreateCompatibleDC(&dc));
  CBitmap target;
  ASSERT_TRUE(target.CreateCompatibleBitmap(&dc, 8, 4));
  copy.SelectObject(&target);
  EXPECT_TRUE(copy.BitBlt(0, 0, 8, 4, &dc, 0, 0, SRCCOPY));
  EXPECT_EQ(copy.GetPixel(3, 2), RGB(255, 0, 0));

  // Selecting the old bitmap back frees bmp, which is destroyed before dc because it was declared
  // later.
  EXPECT_EQ(dc.SelectObject(old)->m_hObject, bmp.m_hObject);
  mfc::DeleteDcTempObjects();
  EXPECT_NE(::GetObjectType(oldHandle), 0u);  // the DC's own bitmap was never ours to delete
}

TEST(GdiObjects, RegionsCombineAndAnswerHitTests) {
  CRgn a, b, both;
  ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
  ASSERT_TRUE(b.CreateRectRgn(5, 5, 15, 15));
  EXPECT_EQ(CRgn().CombineRgn(&a, &b, RGN_OR), ERROR);  // no region of its own yet
  // CombineRgn fills an existing region, so an empty one is created first.
  ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
  RECT box{};
  both.GetRgnBox(&box);
  EXPECT_EQ(CRect(box), CRect(5, 5, 10, 10));
  // XOR removes the shared square from 5 to 10, leaving two separate corners: (1, 1) lies in a
  // alone, (7, 7) in both.
  EXPECT_EQ(both.CombineRgn(&a, &b, RGN_XOR), COMPLEXREGION);
  EXPECT_TRUE(both.PtInRegion(1, 1));
  EXPECT_FALSE(both.PtInRegion(7, 7));
  both.OffsetRgn(100, 0);
  EXPECT_TRUE(both.PtInRegion(101, 1));
}

class PaintWnd : public CWnd {
 public:
  int painted = 0;
  COLORREF seen = 0;
  void OnPaint() {
    // Constructing the CPaintDC validates the update region; without it WM_PAINT would keep
    // coming.
    CPaintDC dc(this);
    ++painted;
    dc.FillSolidRect(&dc.m_ps.rcPaint, RGB(0, 128, 0));
    seen = dc.GetPixel(1, 1);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PaintWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(MfcTest, PaintDcValidatesTheWindowAndClientDcReadsItsPixels) {
  PaintWnd w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "paint", WS_POPUP | WS_VISIBLE, 0, 0, 20, 10, nullptr, 0));
  // UpdateWindow sends WM_PAINT directly when something is invalid, so no message loop is needed.
  w.UpdateWindow();
  EXPECT_EQ(w.painted, 1);
  EXPECT_EQ(w.seen, RGB(0, 128, 0));
  RECT update{};
  EXPECT_FALSE(::GetUpdateRect(w.m_hWnd, &update, FALSE));
  w.UpdateWindow();
  EXPECT_EQ(w.painted, 1);  // nothing left to paint
  {
    CClientDC client(&w);
    ASSERT_NE(client.m_hDC, nullptr);
    EXPECT_EQ(client.GetWindow(), &w);
  }
  w.DestroyWindow();
}

}  // namespace
