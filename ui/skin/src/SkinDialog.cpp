/*
 * A dialog that takes its size, outline and background from the bitmaps of a skin group. ApplySkin
 * does the main work: it loads the base and mask images, sizes the window to them, puts a static
 * with the background below the controls and records the resulting size. In zoom modes above 3
 * that size is the reference for OnSize, which lays out the controls again and has the background
 * rebuilt from thirteen pieces measured by BuildZoomFrame. The group is held by a plain pointer
 * and must outlive its use here. Keys and tooltip texts reach the rest of the program through the
 * hooks in skin::Frame.
 */
#include "skin/SkinDialog.h"

#include <cctype>
#include <cstdlib>

#include "mfc/app.h"
#include "mfc/file.h"
#include "win32/accel.h"
#include "win32/metrics.h"
#include "win32/strings.h"
#include "win32/window.h"

// Null strings become empty ones, which ApplyDescriptor reads as "keep the present name" for the
// name and the bitmap set.
SkinElementDesc::SkinElementDesc(LPCSTR n, int id, int mask, int caption, LPCSTR t, int align, int r1, int r2, int r3,
                                 LPCSTR setName, double ratio)
    : name(n ? n : ""), commandId(id), enableMask(mask), reserved{r1, r2, r3}, captionId(caption), alignment(align),
      text(t ? t : ""), bitmapSetName(setName ? setName : ""), cornerRatio(ratio) {}

SkinElementDesc::~SkinElementDesc() = default;

void CSkinObject::ApplyDescriptor(const SkinElementDesc& d) {
  m_commandId = d.commandId;
  m_captionId = d.captionId;
  m_text = d.text;
  m_enableMask = d.enableMask;
  m_textAlign = d.alignment;
  m_cornerRatio = d.cornerRatio;
  if (!d.bitmapSetName.IsEmpty()) SetBitmapSetName(d.bitmapSetName);
  if (!d.name.IsEmpty()) Name(d.name);
}

void CSkinObject::UpdateEnable(int playerState) {
  // All bits of the mask must be set in the state: mask 6 with state 2 disables, with state 7
  // enables. A zero mask leaves the object as it is.
  if (m_enableMask != 0) Enable((playerState & m_enableMask) == m_enableMask);
}

namespace skin {

FrameHooks& Frame() {
  // The one shared instance is built at the first call, so it can be used even while other globals
  // are still being constructed.
  static FrameHooks hooks;
  return hooks;
}

int ApplyElementTable(CSkinGroup* group, const SkinElementDesc* rows, int count) {
  if (!group) return 0;
  for (int i = 0; i < count; ++i)
    if (CSkinObject* o = group->FindObjectByName(rows[i].name)) o->ApplyDescriptor(rows[i]);
  return 1;
}

namespace {
int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }
}  // namespace

// Cuts a background of bw by bh into 13 pieces: 0 to 2 are the top row, 3 to 5 the left column, 6
// the centre, 7 to 9 the right column and 10 to 12 the bottom row. With bw 200, a centre from 20
// to 180 and a top edge from 60 to 140, the top row splits at 60 and 140.
void FramePieces(const RECT& t, const RECT& c, const RECT& b, const RECT& l, const RECT& r, int bw, int bh,
                 RECT p[13]) {
  p[0] = RECT{0, 0, t.left, c.top};
  p[1] = RECT{t.left, 0, t.right, c.top};
  p[2] = RECT{t.right, 0, bw, c.top};
  // The middle piece of each side is set before its neighbours, because they take their borders
  // from it; the same goes for 8 and 11.
  p[4] = RECT{0, l.top, c.left, l.bottom};
  p[3] = RECT{0, 0, p[4].right, p[4].top};
  p[5] = RECT{0, p[4].bottom, p[4].right, bh};
  p[6] = c;
  p[8] = RECT{c.right, r.top, bw, r.bottom};
  p[7] = RECT{p[8].left, c.top, bw, p[8].top};
  p[9] = RECT{p[8].left, p[8].bottom, bw, bh};
  p[11] = RECT{b.left, c.bottom, b.right, bh};
  p[10] = RECT{0, p[11].top, p[11].left, p[11].bottom};
  p[12] = RECT{p[11].right, p[11].top, bw, p[11].bottom};
}

// Places the pieces for a window of w by h: corners keep their size and move by the growth, edges
// stretch. If 200 grows to 260, a top right corner at 140 to 200 moves to 200 to 260, and the top
// edge from 60 to 140 becomes 60 to 200. A window that is too small can give inverted rectangles,
// which the renderer skips.
void StretchedPieces(const RECT p[13], int bw, int bh, int w, int h, RECT out[13]) {
  const int sx = w - bw, sy = h - bh;
  auto moved = [](const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; };
  for (int i : {0, 3}) out[i] = p[i];
  out[2] = moved(p[2], sx, 0);
  out[7] = moved(p[7], sx, 0);
  out[5] = moved(p[5], 0, sy);
  out[10] = moved(p[10], 0, sy);
  out[9] = moved(p[9], sx, sy);
  out[12] = moved(p[12], sx, sy);
  // The edges fill between their neighbours; the centre takes the rest.
  out[1] = RECT{p[1].left, p[1].top, p[1].left + (w - W(p[0]) - W(p[2])), p[1].bottom};
  out[11] = RECT{p[11].left, h - H(p[11]), p[11].left + (w - W(p[10]) - W(p[12])), h};
  out[4] = RECT{p[4].left, p[4].top, p[4].right, p[4].bottom + sy};
  out[8] = RECT{w - W(p[8]), p[8].top, w, p[8].bottom + sy};
  out[6] = RECT{p[6].left, p[6].top, p[6].left + (w - W(p[3]) - W(p[7])), p[6].top + (h - H(p[0]) - H(p[10]))};
}

}  // namespace skin

BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_NCHITTEST()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSkinDialog::CSkinDialog(CWnd* parent, CSkinGroup* group) : CDialog(IDD_SKINDIALOG, parent), m_group(group) {
  m_hIcon = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(128));
}

CSkinDialog::~CSkinDialog() {
  // The window goes while the object is still a CSkinDialog, so the handlers of this class see its
  // destruction.
  if (m_hWnd) DestroyWindow();
}

BOOL CSkinDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyleEx(WS_EX_ACCEPTFILES, 0);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  // With the caption gone, OnLButtonDown is what lets the user move the window.
  ModifyStyle(WS_CAPTION, WS_CLIPCHILDREN);
  // The tooltip control must exist before ApplySkin, which hands it to the controls, and the texts
  // come after it, because they are attached to the controls' windows.
  m_tooltip = std::make_unique<CToolTipCtrl>();
  m_tooltip->Create(this);
  ApplySkin();
  LoadTooltipTexts();
  return TRUE;
}

int CSkinDialog::ApplySkin() {
  if (!m_group || !m_hWnd) return 0;
  BindElementTable();
  CString name = m_group->GetName();
  // No static yet means no skin was applied before; only then is the window placed afresh, later
  // skins keep its position.
  const BOOL first = m_backgroundStatic.GetSafeHwnd() == nullptr;
  if (CSkinObject* base = m_group->FindObjectByName(name + "_Base_Normal")) {
    CString path = skin::SkinFilePath("//", base->Name(), ".bmp");
    LoadBackground(path, first);
    // Two copies are kept: m_loadedBackground stays at its original size as the source for
    // stretching, while each stretch replaces m_currentBackground.
    LoadBitmapFile(m_loadedBackground, path);
    LoadBitmapFile(m_currentBackground, path);
    // If the pieces cannot be measured, the dialog falls back to its fixed size rather than
    // stretch without them.
    if (m_zoomMode > 3 && !BuildZoomFrame(base->Name())) m_zoomMode = 0;
  }
  if (CSkinObject* mask = m_group->FindObjectByName(name + "_Base_Mask")) {
    // The mask image sizes the window again, and this has to happen before LoadMasks, which cuts
    // the region to the window's size.
    LoadBackground(skin::SkinFilePath("//", mask->Name(), ".bmp"), first);
    LoadMasks();
    CRgn& shape = m_extendedShape ? m_maskRegion2 : m_maskRegion1;
    if (shape.GetSafeHandle()) SetRegion(&shape, TRUE);
  } else {
    // A group without a mask is rectangular, also after one that had a shape.
    m_maskRegion1.DeleteObject();
    m_maskRegion2.DeleteObject();
    SetWindowRgn(nullptr, TRUE);
  }
  // The static takes the bitmap's size; made at the client area the window has now.
  CRect client;
  GetClientRect(&client);
  if (m_backgroundStatic.GetSafeHwnd()) m_backgroundStatic.DestroyWindow();
  m_backgroundStatic.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, client, this, 0);
  m_backgroundStatic.SetBitmap(static_cast<HBITMAP>(m_loadedBackground.GetSafeHandle()));
  m_backgroundStatic.Invalidate();
  m_group->CreateControls(this, m_tooltip.get());
  // Below every control, so that the controls show over it and take the clicks.
  m_backgroundStatic.SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CRect window;
  GetWindowRect(&window);
  // The base size is read once the images have sized the window. Until then it is zero, which
  // makes OnSize and OnGetMinMaxInfo leave the first sizing alone.
  m_baseWidth = window.Width();
  m_baseHeight = window.Height();
  m_baseWindowRect = window;
  OnSkinApplied();
  UpdateWindow();
  m_backgroundStatic.UpdateWindow();
  return 1;
}

int CSkinDialog::BindElementTable() { return m_group ? 1 : 0; }

// Only sizes and places the window; the bitmap is read for its dimensions and dropped on return.
// An image that does not load leaves the window as it is.
void CSkinDialog::LoadBackground(LPCSTR path, BOOL centre) {
  CBitmap bmp;
  if (!LoadBitmapFile(bmp, path)) return;
  SIZE size = skin::BitmapSize(bmp);
  CRect desktop;
  GetDesktopWindow()->GetWindowRect(&desktop);
  int x, y;
  if (centre) {
    // Centred across and 30 pixels above the lower edge: on a desktop of 1920 by 1080, an image of
    // 400 by 300 goes to (760, 750).
    x = (desktop.Width() - size.cx) >> 1;
    y = desktop.Height() - size.cy - 30;
  } else {
    CRect now;
    GetWindowRect(&now);
    x = now.left;
    // The top stays where it is unless a taller skin would then reach into the lowest 30 pixels of
    // the desktop.
    y = std::min<int>(desktop.Height() - size.cy - 30, now.top);
  }
  RECT r{x, y, x + size.cx, y + size.cy};
  // The rectangle so far is the wanted client area, so the borders of the window styles are added
  // around it.
  AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Makes a region of the window's size without the black pixels of the mask. As a side effect it
// overwrites the current box and margins, which is why LoadMasks saves them around the second
// call. If the image does not load, nothing changes.
void CSkinDialog::BuildMaskRegion(LPCSTR path, CRgn* out) {
  CRect window;
  GetWindowRect(&window);
  CBitmap mask;
  if (!LoadBitmapFile(mask, path)) return;
  CRgn region;
  region.Attach(skin::RectMinusColorKey(mask, window.Width(), window.Height(), RGB(0, 0, 0)));
  if (!region.GetSafeHandle()) return;
  region.GetRgnBox(&m_maskBounds);
  CRect client;
  GetClientRect(&client);
  // The margins tie the box to the far edges: a client width of 400 and a box ending at 390 give
  // 10, and OnSize later ends the box 10 before the new edge.
  m_rightMargin = client.Width() - m_maskBounds.right;
  m_bottomMargin = client.Height() - m_maskBounds.bottom;
  if (out) {
    out->DeleteObject();
    out->CreateRectRgn(0, 0, 0, 0);
    out->CopyRgn(&region);
  } else {
    // Without a target the region goes straight to the window.
    SetRegion(&region, TRUE);
  }
}

void CSkinDialog::LoadMasks() {
  if (!m_group) return;
  CString name = m_group->GetName();
  CSkinObject* first = m_group->FindObjectByName(name + "_Base_Mask");
  if (first) BuildMaskRegion(skin::SkinFilePath("//", first->Name(), ".bmp"), &m_maskRegion1);
  if (CSkinObject* second = m_group->FindObjectByName(name + "_Base_Mask_Second")) {
    // Each mask keeps its own box and margins; the first's stay the current ones.
    const MaskBox firstBox = CurrentMaskBox();
    BuildMaskRegion(skin::SkinFilePath("//", second->Name(), ".bmp"), &m_maskRegion2);
    m_secondMaskBox = CurrentMaskBox();
    // If there is no first mask, the box of the second stays the current one.
    if (first) {
      m_maskBounds = firstBox.bounds;
      m_rightMargin = firstBox.right;
      m_bottomMargin = firstBox.bottom;
    }
  }
}

CSkinDialog::MaskBox CSkinDialog::CurrentMaskBox() const { return MaskBox{m_maskBounds, m_rightMargin, m_bottomMargin}; }

// Hands the window a copy, so the caller's region stays usable. Detach is needed because the
// system owns the copy from then on and the local object must not delete it.
void CSkinDialog::SetRegion(CRgn* region, BOOL redraw) {
  if (!region || !region->GetSafeHandle() || !m_hWnd) return;
  CRgn copy;
  copy.CreateRectRgn(0, 0, 0, 0);
  copy.CopyRgn(region);
  SetWindowRgn(static_cast<HRGN>(copy.Detach()), redraw);
}

int CSkinDialog::BuildZoomFrame(LPCSTR backgroundName) {
  if (!m_group) return 0;
  CNamedBitmap background;
  background.SetName(backgroundName);
  if (!background.Load()) return 0;
  SIZE size = skin::BitmapSize(background);
  RECT edge[5] = {};  // by location type: top, centre, bottom, left, right
  for (const auto& o : m_group->GetObjectList()) {
    int at = o->GetLocationType();
    // The location type serves as the index into edge, so values outside 0 to 4 are left out. An
    // edge without an object stays an empty rectangle.
    if (o->GetType() == SKIN_ZOOM && at >= 0 && at < 5) o->GetRect(&edge[at]);
  }
  skin::FramePieces(edge[0], edge[1], edge[2], edge[3], edge[4], size.cx, size.cy, m_pieces);
  return 1;
}

void CSkinDialog::RenderZoomedBackground() {
  m_maskRegion1.DeleteObject();
  m_maskRegion2.DeleteObject();
  CRect window;
  GetWindowRect(&window);
  const int w = window.Width(), h = window.Height();
  if (m_backgroundStatic.GetSafeHwnd()) m_backgroundStatic.MoveWindow(0, 0, w, h);
  SIZE loaded = skin::BitmapSize(m_loadedBackground);
  if (w <= 0 || h <= 0 || loaded.cx <= 0) return;
  RECT dest[13];
  // The source is the image as loaded, not the last result, so repeated resizing does not add up
  // losses.
  skin::StretchedPieces(m_pieces, loaded.cx, loaded.cy, w, h, dest);
  CClientDC screen(nullptr);
  CNamedBitmap stretched;
  stretched.CreateCompatibleBitmap(&screen, w, h);
  CDC src, dst;
  src.CreateCompatibleDC(&screen);
  dst.CreateCompatibleDC(&screen);
  CBitmap* oldSrc = src.SelectObject(&m_loadedBackground);
  CBitmap* oldDst = dst.SelectObject(&stretched);
  dst.SetStretchBltMode(COLORONCOLOR);
  for (int i = 0; i < 13; ++i) {
    const RECT& s = m_pieces[i];
    const RECT& d = dest[i];
    // Negative sizes would make StretchBlt mirror the image, so empty and inverted pieces are left
    // out.
    if (s.right <= s.left || s.bottom <= s.top || d.right <= d.left || d.bottom <= d.top) continue;
    dst.StretchBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, &src, s.left, s.top, s.right - s.left,
                   s.bottom - s.top, SRCCOPY);
  }
  // The new bitmap must be out of the DC before it passes to m_currentBackground and the static.
  dst.SelectObject(oldDst);
  src.SelectObject(oldSrc);
  m_currentBackground.DeleteObject();
  m_currentBackground.Attach(stretched.Detach());
  m_backgroundStatic.SetBitmap(static_cast<HBITMAP>(m_currentBackground.GetSafeHandle()));
  // Mode 7 already got its rectangle in OnSize; the other zoom modes take their outline from the
  // colour in the corner.
  if (m_zoomMode > 3 && m_zoomMode != 7) {
    RegionFromCornerColor();
    m_backgroundStatic.SetBitmap(static_cast<HBITMAP>(m_currentBackground.GetSafeHandle()));
  }
}

// Takes the pixel at the top left as the key and cuts pixels of that colour from the window's
// outline. Limiting this to the outer bands keeps the same colour in the centre from making holes
// there.
void CSkinDialog::RegionFromCornerColor() {
  CRect window;
  GetWindowRect(&window);
  const int w = window.Width(), h = window.Height();
  HBITMAP bmp = static_cast<HBITMAP>(m_currentBackground.GetSafeHandle());
  CDC probe;
  probe.CreateCompatibleDC(nullptr);
  CBitmap* old = probe.SelectObject(&m_currentBackground);
  COLORREF key = probe.GetPixel(0, 0);
  probe.SelectObject(old);
  const RECT& c = m_pieces[6];
  const int dx = w - m_baseWidth;
  const int leftEnd = c.left, rightStart = c.right + dx;
  // Half of the frame's height counts at top and bottom. With a base height of 100 and a centre
  // from 30 to 80, the bands are the top 15 and the last 10 rows. The right band moves with the
  // growth in width.
  const int topEnd = c.top / 2, bottomStart = h - (m_baseHeight - c.bottom) / 2;
  // Key-coloured pixels are cut only in the four bands around the centre.
  CRgn bands, band, keyed;
  bands.CreateRectRgn(0, 0, leftEnd, h);
  for (RECT r : {RECT{rightStart, 0, w, h}, RECT{leftEnd, 0, rightStart, topEnd}, RECT{leftEnd, bottomStart, rightStart, h}}) {
    band.DeleteObject();
    band.CreateRectRgnIndirect(&r);
    bands.CombineRgn(&bands, &band, RGN_OR);
  }
  keyed.Attach(gdi::RegionOfColor(bmp, key));
  m_maskRegion1.DeleteObject();
  m_maskRegion1.CreateRectRgn(0, 0, w, h);
  // If no key-coloured region comes back, the window stays a full rectangle.
  if (keyed.GetSafeHandle()) {
    keyed.CombineRgn(&keyed, &bands, RGN_AND);
    m_maskRegion1.CombineRgn(&m_maskRegion1, &keyed, RGN_DIFF);
  }
  SetRegion(&m_maskRegion1, TRUE);
}

void CSkinDialog::OnSize(UINT, int, int) {
  Default();
  // Sizing before a skin is applied, or in a mode of fixed size, needs no layout.
  if ((m_baseWidth == 0 && m_baseHeight == 0) || m_zoomMode <= 3 || !m_group) return;
  CRect window;
  GetWindowRect(&window);
  // The factors compare with the base size, not the last one: a base width of 200 and a window of
  // 300 give 1.5.
  m_xScale = m_baseWidth ? static_cast<float>(window.Width()) / static_cast<float>(m_baseWidth) : 1.0f;
  m_yScale = m_baseHeight ? static_cast<float>(window.Height()) / static_cast<float>(m_baseHeight) : 1.0f;
  CRect client;
  GetClientRect(&client);
  if (m_zoomMode == 7) {
    // The box of the mask that shapes the window.
    const MaskBox box = m_extendedShape && m_maskRegion2.GetSafeHandle() ? m_secondMaskBox : CurrentMaskBox();
    CRgn rect;
    // The left and top of the box stay fixed and the margins follow the far edges: a box from 5
    // with a margin of 10 runs from 5 to 490 in a client width of 500.
    rect.CreateRectRgn(box.bounds.left, box.bounds.top, client.Width() - box.right, client.Height() - box.bottom);
    SetRegion(&rect, TRUE);
  }
  CSkinObject* base = m_group->FindObjectByName(m_group->GetName() + "_Base_normal");
  m_group->LayoutObjects(m_xScale, m_yScale, window, m_baseWindowRect);
  if (base) RenderZoomedBackground();
  const RECT& c = m_pieces[6];
  if (c.right > c.left && c.bottom > c.top) {
    // The top strip stops before the right column, and both strips reach 2 pixels beyond their
    // frame piece.
    RECT top{0, 0, client.Width() - (m_pieces[8].right - m_pieces[8].left), c.top + 2};
    RECT left{0, 0, (m_pieces[4].right - m_pieces[4].left) + 2, client.Height()};
    InvalidateRect(&top, TRUE);
    InvalidateRect(&left, TRUE);
  }
}

void CSkinDialog::OnPaint() {
  CPaintDC dc(this);
  if (m_backgroundStatic.GetSafeHwnd() && m_backgroundStatic.IsWindowVisible() && m_zoomMode > 3) {
    OnZoomPaint1();
    OnZoomPaint2();
    OnZoomPaint3();
    // The zoom hooks have just run, so the static is asked to draw the background again.
    m_backgroundStatic.Invalidate(TRUE);
  }
  if (m_paintBackground && m_loadedBackground.GetSafeHandle()) {
    CRect window;
    GetWindowRect(&window);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&m_loadedBackground);
    // Copied at its original size without stretching, whatever the zoom mode.
    dc.BitBlt(0, 0, window.Width(), window.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
  }
}

// In zoom modes the bottom right corner is the only part that resizes. Everything else is reported
// as client area, so a click there reaches OnLButtonDown and moves the window.
LRESULT CSkinDialog::OnNcHitTest(CPoint point) {
  LRESULT hit = Default();
  if (m_zoomMode <= 3 || hit == HTBOTTOMRIGHT) return hit;
  if (hit != HTCLIENT) return HTCLIENT;
  CRect window;
  GetWindowRect(&window);
  // Both values are screen coordinates. The grip is as large as a scroll bar's arrow: with metrics
  // of 17 and a right edge at 800 it starts at x 783.
  if (point.x >= window.right - GetSystemMetrics(SM_CXHSCROLL) && point.y >= window.bottom - GetSystemMetrics(SM_CYVSCROLL))
    return HTBOTTOMRIGHT;
  return HTCLIENT;
}

void CSkinDialog::OnGetMinMaxInfo(MINMAXINFO* mmi) {
  if (m_baseWidth == 0) {
    Default();
    return;
  }
  // The base size is the smallest allowed; in fixed modes it is the largest too, so the size
  // cannot change.
  mmi->ptMinTrackSize = POINT{m_baseWidth, m_baseHeight};
  if (m_zoomMode <= 3) mmi->ptMaxTrackSize = POINT{m_baseWidth, m_baseHeight};
}

void CSkinDialog::OnLButtonDown(UINT, CPoint point) {
  // IsZoomed asks whether the window is maximized and has nothing to do with m_zoomMode. A
  // maximized window is not dragged.
  if (!IsZoomed()) {
    ClientToScreen(&point);
    // Posing as a click on the caption starts the system's move loop, so this call returns only
    // when the drag is over. The message expects screen coordinates.
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  }
  Default();
}

BOOL CSkinDialog::OnEraseBkgnd(CDC*) { return TRUE; }

void CSkinDialog::OnDestroy() {
  Default();
  m_tooltip.reset();
  // Empty pieces make a later OnSize skip its redraw strips until a new frame is measured.
  for (RECT& p : m_pieces) p = RECT{0, 0, 0, 0};
}

namespace {
// The whole class name is compared without regard to case, so controls of other classes do not
// count as edit boxes.
bool IsEditBox(HWND h) { return h && _stricmp(win32::ClassNameOf(h).c_str(), "Edit") == 0; }
}  // namespace

// The order matters: the tooltip sees each message first, then digits are taken, then accelerators
// get their turn, so an accelerator on a plain digit works only inside an edit box.
BOOL CSkinDialog::PreTranslateMessage(MSG* pMsg) {
  if (m_tooltip && m_tooltip->GetSafeHwnd()) m_tooltip->RelayEvent(pMsg);
  // Digits typed into an edit box stay there; elsewhere in the window they choose a channel.
  if (pMsg->message == WM_KEYDOWN && !IsEditBox(pMsg->hwnd)) {
    UINT vk = static_cast<UINT>(std::toupper(static_cast<int>(pMsg->wParam & 0xFF)));
    // The second range is the numeric keypad. The hook gets the raw key code, so keypad 5 arrives
    // as 0x65 and not as '5'. The key is consumed even when no hook is set.
    if ((vk >= '0' && vk <= '9') || (pMsg->wParam >= 0x60 && pMsg->wParam <= 0x69)) {
      if (skin::Frame().processDigitKey) skin::Frame().processDigitKey(static_cast<UINT>(pMsg->wParam));
      return TRUE;
    }
  }
  if (m_accel && TranslateAccelerator(m_hWnd, m_accel, pMsg)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

// Reads lines of the form id=text and gives the text to the tooltip of the control with that id.
// It is optional: without a hook, path or readable file the tips stay as they were.
void CSkinDialog::LoadTooltipTexts() {
  if (!m_group || !m_tooltip || !skin::Frame().languageFile) return;
  CString path = skin::Frame().languageFile();
  if (path.IsEmpty()) return;
  CStdioFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) return;
  try {
    CString line;
    while (file.ReadString(line)) {
      // The first equals sign splits the line, so "1021=Play=Pause" gives id 1021 and the text
      // "Play=Pause". A key that is not a number becomes 0 and is skipped below.
      int eq = line.Find('=');
      if (eq < 0) continue;
      CString value = line.Mid(eq + 1);
      int id = std::atoi(line.Left(eq));
      if (value.IsEmpty() || id <= 0) continue;
      CSkinObject* o = m_group->FindObjectById(id);
      CWnd* w = o ? o->GetWindow() : nullptr;
      if (w && w->GetSafeHwnd()) m_tooltip->UpdateTipText(value, w);
    }
  } catch (CException* e) {
    // A read error ends the loading quietly and keeps the tips set so far. The exception object
    // has to be released through Delete.
    e->Delete();
  }
}

void CSkinDialog::SetTopmost(BOOL topmost) {
  m_topmost = topmost;
  CRect r;
  GetWindowRect(&r);
  // Position and size are passed unchanged; SWP_SHOWWINDOW also shows a dialog that was hidden.
  SetWindowPos(topmost ? &wndTopMost : &wndNoTopMost, r.left, r.top, r.Width(), r.Height(), SWP_SHOWWINDOW);
}

// With a null group ApplySkin returns at once, so the window keeps the look it has.
void CSkinDialog::SetSkinGroup(CSkinGroup* group) {
  m_group = group;
  ApplySkin();
}
