// The control classes over the window layer's controls.
#include "mfc_fixture.h"

#include "fixtures/controls_res.h"
#include "gdi/draw.h"
#include "gdi/imagelist.h"
#include "gdi/objects.h"
#include "mfc/controls.h"
#include "mfc/ddx.h"
#include "win32/ctl_test.h"

namespace {

class CServicesDlg : public CDialog {
 public:
  CServicesDlg() : CDialog(IDD_TUNING) {}
  CListCtrl list;
  CComboBox mode;
  CSliderCtrl volume;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_SERVICES, list);
    DDX_Control(pDX, IDC_MODE, mode);
    DDX_Control(pDX, IDC_VOLUME, volume);
  }
};

struct Controls : mfctest::MfcTest {
  void SetUp() override {
    MfcTest::SetUp();
    std::string error;
    ASSERT_TRUE(win32::LoadResourceScript(mfctest::Module(), SARN_FIXTURE_DIR "/controls.rc", &error)) << error;
    win32::RegisterControlClasses();
    ASSERT_TRUE(dlg.Create(IDD_TUNING));
    dlg.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    dlg.DestroyWindow();
    MfcTest::TearDown();
  }
  CWinApp app{"Controls"};
  CServicesDlg dlg;
};

int CALLBACK ByData(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : a > b ? 1 : 0; }

TEST_F(Controls, ListCtrlKeepsDataChecksAndSelectionThroughASort) {
  CListCtrl& l = dlg.list;
  l.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  EXPECT_EQ(l.InsertColumn(0, "Name", LVCFMT_LEFT, 120), 0);
  EXPECT_EQ(l.InsertColumn(1, "Freq", LVCFMT_RIGHT, 60), 1);
  const char* names[] = {"ZDF", "ARD", "3sat"};
  for (int i = 0; i < 3; ++i) {
    l.InsertItem(i, names[i]);
    l.SetItemText(i, 1, CString(names[i]) + "-f");
    l.SetItemData(i, static_cast<DWORD_PTR>(3 - i));
  }
  l.SetCheck(0);
  l.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(l.SortItems(ByData, 0));
  EXPECT_EQ(l.GetItemText(0, 0), CString("3sat"));
  EXPECT_EQ(l.GetItemText(2, 1), CString("ZDF-f"));
  EXPECT_EQ(l.GetItemData(2), 3u);
  EXPECT_TRUE(l.GetCheck(2));
  EXPECT_FALSE(l.GetCheck(0));
  std::vector<int> selected;
  for (POSITION pos = l.GetFirstSelectedItemPosition(); pos;) selected.push_back(l.GetNextSelectedItem(pos));
  EXPECT_EQ(selected, std::vector<int>{1});
  EXPECT_EQ(l.GetExtendedStyle() & LVS_EX_GRIDLINES, static_cast<DWORD>(LVS_EX_GRIDLINES));
  ASSERT_TRUE(l.GetHeaderCtrl());
  EXPECT_EQ(l.GetHeaderCtrl()->GetItemCount(), 2);
  CRect cell;
  ASSERT_TRUE(l.GetSubItemRect(1, 1, LVIR_BOUNDS, cell));
  EXPECT_EQ(cell.left, 120);
  UINT flags = 0;
  EXPECT_EQ(l.HitTest(cell.CenterPoint(), &flags), 1);  // full-row select
  EXPECT_EQ(l.GetCountPerPage(), l.GetCountPerPage());
  EXPECT_TRUE(l.EnsureVisible(2, FALSE));
  EXPECT_EQ(l.GetTopIndex(), 0);
}

TEST_F(Controls, ListCtrlLabelEditThroughItsEditObject) {
  CListCtrl& l = dlg.list;
  l.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
  l.InsertItem(0, "Favourites");
  l.SetFocus();
  CEdit* edit = l.EditLabel(0);
  ASSERT_TRUE(edit);
  EXPECT_EQ(l.GetEditControl(), edit);
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, CString("Favourites"));
  edit->SetWindowText("Films");
  edit->SendMessage(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(l.GetEditControl());
  EXPECT_EQ(l.GetItemText(0, 0), CString("Favourites"));
}

TEST_F(Controls, ComboAndSliderObjectsOverDialogControls) {
  EXPECT_EQ(dlg.mode.GetCount(), 2);
  EXPECT_EQ(dlg.mode.SetCurSel(5), CB_ERR);
  EXPECT_EQ(dlg.mode.GetCurSel(), CB_ERR);
  EXPECT_EQ(dlg.mode.FindStringExact(-1, "dvb-t"), 1);
  EXPECT_EQ(dlg.mode.SelectString(-1, "DVB-C"), 0);
  CString t;
  dlg.mode.GetLBText(1, t);
  EXPECT_EQ(t, CString("DVB-T"));
  dlg.volume.SetRange(0, 10, TRUE);
  dlg.volume.SetPos(7);
  EXPECT_EQ(dlg.volume.GetPos(), 7);
  win32::test::DragSlider(dlg.volume.m_hWnd, 3);
  mfc::test::Pump();
  EXPECT_EQ(dlg.volume.GetPos(), 3);
}

class CSwatch : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemAction); }
  std::vector<UINT> drawn;
};

TEST_F(Controls, ControlsMadeAtRunTime) {
  CStatic picture;
  ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, CRect(5, 5, 45, 45), &dlg, 2001));
  auto bmp = reinterpret_cast<HBITMAP>(0x3100);
  EXPECT_EQ(picture.SetBitmap(bmp), nullptr);
  EXPECT_EQ(picture.GetBitmap(), bmp);
  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(5, 50, 105, 60), &dlg, 2002));
  progress.SetRange32(0, 200000);
  progress.SetPos(150000);
  int lo = -1, hi = -1;
  progress.GetRange(lo, hi);
  EXPECT_EQ(hi, 200000);
  EXPECT_EQ(progress.GetPos(), 150000);
  progress.SetBarColor(RGB(0, 0, 255));
  EXPECT_EQ(win32::ProgressBarColour(progress.m_hWnd), RGB(0, 0, 255));
  CSwatch swatch;
  ASSERT_TRUE(swatch.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(50, 5, 70, 25), &dlg, 2003));
  swatch.Invalidate();
  swatch.UpdateWindow();
  EXPECT_EQ(swatch.drawn, std::vector<UINT>{ODA_DRAWENTIRE});  // the dialog reflects WM_DRAWITEM to it
  // A second owner-drawn button with the same id draws itself, not the first one.
  CSwatch twin;
  ASSERT_TRUE(twin.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(75, 5, 95, 25), &dlg, 2003));
  twin.Invalidate();
  twin.UpdateWindow();
  EXPECT_EQ(twin.drawn, std::vector<UINT>{ODA_DRAWENTIRE});
  EXPECT_EQ(swatch.drawn, std::vector<UINT>{ODA_DRAWENTIRE});
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, CRect(5, 70, 105, 85), &dlg, 2004));
  edit.SetWindowText("123");
  edit.SetSel(1, 2);
  int a = 0, b = 0;
  edit.GetSel(a, b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  edit.ReplaceSel("9");
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString("193"));
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2));
  EXPECT_FALSE(images.Create(16, 16, ILC_COLOR32, 2, 2));
  EXPECT_EQ(images.Add(reinterpret_cast<HICON>(0x3200)), 0);
  EXPECT_EQ(images.GetImageCount(), 1);
}

// The picture of image idx of a list, drawn into a fresh 32-bit bitmap: its pixel at (0, 0).
COLORREF FirstPixelOf(HIMAGELIST list, int idx) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(4, 4, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  ImageList_Draw(list, idx, dc, 0, 0, ILD_NORMAL);
  COLORREF c = GetPixel(dc, 0, 0);
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  return c;
}

using ImageLists = mfctest::MfcTest;  // the frame fixture's resources hold the logo

TEST_F(ImageLists, FromABitmapResourceAndFromBitmapsTheCallerThenDeletes) {
  CImageList strip;
  ASSERT_TRUE(strip.Create(IDB_LOGO, 1, 0, RGB(0, 128, 128)));  // the 3 x 2 blue logo, one pixel per image
  EXPECT_EQ(strip.GetImageCount(), 3);
  EXPECT_EQ(FirstPixelOf(strip, 2), RGB(0, 0, 255));
  CImageList none;
  EXPECT_FALSE(none.Create(IDB_MISSING, 1, 0, RGB(0, 128, 128)));

  CImageList icons;
  ASSERT_TRUE(icons.Create(3, 2, ILC_COLOR32 | ILC_MASK, 1, 1));
  {
    CBitmap logo;
    ASSERT_TRUE(logo.LoadBitmap(IDB_LOGO));
    EXPECT_EQ(icons.Add(&logo, RGB(0, 128, 128)), 0);
  }  // the caller's bitmap is gone: the list still draws the picture
  CBitmap other;
  ASSERT_TRUE(other.CreateBitmap(3, 2, 1, 32, nullptr));  // may take the freed handle's place
  EXPECT_EQ(FirstPixelOf(icons, 0), RGB(0, 0, 255));
}

// An owner-drawn list of channels that measures and draws its own rows.
class CChannelList : public CListBox {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT m) override { m->itemHeight = 24; }
  void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(static_cast<int>(d->itemID)); }
  int CompareItem(LPCOMPAREITEMSTRUCT c) override {
    return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
  }
  std::vector<int> drawn;
};

TEST_F(Controls, OwnerDrawnListMeasuresDrawsAndSortsItself) {
  CChannelList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT, CRect(5, 5, 105, 60), &dlg, 2010));
  EXPECT_EQ(list.GetItemHeight(0), 24);
  for (LPARAM v : {3, 1, 2}) list.SendMessage(LB_ADDSTRING, 0, v);
  EXPECT_EQ(list.GetItemData(0), 1u);
  EXPECT_EQ(list.GetItemData(2), 3u);
  list.Invalidate();
  list.UpdateWindow();
  EXPECT_EQ(list.drawn, (std::vector<int>{0, 1, 2}));  // 55 pixels show three rows of 24
}

TEST_F(Controls, ToolTipTextsAndRelay) {
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&dlg));
  CWnd* ok = dlg.GetDlgItem(IDOK);
  ASSERT_TRUE(tips.AddTool(ok, "Apply and close"));
  CString text;
  tips.GetText(text, ok);
  EXPECT_EQ(text, CString("Apply and close"));
  tips.UpdateTipText("Close", ok);
  tips.GetText(text, ok);
  EXPECT_EQ(text, CString("Close"));
  POINT c = win32::test::Center(ok->m_hWnd);
  win32::InjectMouseMove(c.x, c.y);  // the tool's window relays for itself
  mfc::test::AdvanceAndPump(700, 50);
  EXPECT_EQ(win32::TooltipShownText(tips.m_hWnd), "Close");
  EXPECT_EQ(tips.GetToolCount(), 1);
  tips.DelTool(ok);
  EXPECT_EQ(tips.GetToolCount(), 0);
}

}  // namespace
