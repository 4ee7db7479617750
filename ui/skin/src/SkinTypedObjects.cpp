#include "skin/SkinTypedObjects.h"

#include "skin/SkinGroup.h"

namespace skin {

bool AnchoredRect(Anchoring kind, int moveType, int zoomType, const RECT& r, int dx, int dy, RECT* out) {
  int left = r.left, top = r.top, w = r.right - r.left, h = r.bottom - r.top;
  const bool info = kind == Anchoring::Info, slider = kind == Anchoring::Slider;
  if (moveType < 0 || moveType > 3 || zoomType < 0 || zoomType > 3) return false;
  switch (moveType * 4 + zoomType) {
    case 0 * 4 + 0:
      if (!slider) return false;
      break;
    case 0 * 4 + 1:
      if (!info && !slider) return false;
      w += dx;
      break;
    case 0 * 4 + 2:
      if (!info && !slider) return false;
      h += dy;
      break;
    case 0 * 4 + 3:
      if (!info) return false;
      w += dx;
      h += dy;
      break;
    case 1 * 4 + 0:
      left += dx;
      break;
    case 1 * 4 + 2:
      if (!info && !slider) return false;
      left += dx;
      h += dy;
      break;
    case 2 * 4 + 0:
      top += dy;
      break;
    case 2 * 4 + 1:
      if (!info && !slider) return false;
      top += dy;
      w += dx;
      break;
    case 3 * 4 + 0:
      left += dx;
      top += dy;
      break;
    default:
      return false;
  }
  *out = RECT{left, top, left + w, top + h};
  return true;
}

RECT ScaledRect(const RECT& r, float xScale, float yScale) {
  int left = static_cast<int>(r.left * xScale), top = static_cast<int>(r.top * yScale);
  int w = static_cast<int>((r.right - r.left) * xScale), h = static_cast<int>((r.bottom - r.top) * yScale);
  return RECT{left, top, left + w, top + h};
}

CString TooltipPart(const CString& resource) {
  int nl = resource.ReverseFind('\n');
  return nl < 0 ? resource : resource.Mid(nl + 1);
}

}  // namespace skin

namespace {

bool HasArea(const RECT& r) { return r.right - r.left != 0 && r.bottom - r.top != 0; }

// Destroys the window through its object first: a tool window that a tooltip has subclassed
// would otherwise lose its control's own clean-up when the object lets it go.
void DestroyStatic(std::unique_ptr<CBitmapStatic>& s) {
  if (s && s->GetSafeHwnd()) s->DestroyWindow();
  s.reset();
}

// The own bitmap from "<name>.BMP" (0), else the piece of the background (1).
int LoadNamedOrCut(CSkinObject& object) {
  CNamedBitmap& own = object.GetBitmap();
  own.DeleteObject();
  own.SetName(object.Name());
  if (own.Load()) return 0;
  object.CutFromBase();
  return 1;
}

// The moved or scaled rectangle of a control for a window resized from base to newRect;
// false when the control stays.
bool LayoutRect(const CSkinObject& o, skin::Anchoring kind, float xScale, float yScale, const RECT& newRect,
                const RECT& baseRect, RECT* out) {
  RECT r;
  o.GetRect(&r);
  if (o.GetSizingMode() > 7) {
    *out = skin::ScaledRect(r, xScale, yScale);
    return true;
  }
  int dx = (newRect.right - newRect.left) - (baseRect.right - baseRect.left);
  int dy = (newRect.bottom - newRect.top) - (baseRect.bottom - baseRect.top);
  return skin::AnchoredRect(kind, o.GetMoveType(), o.GetZoomType(), r, dx, dy, out);
}

}  // namespace

CSkinBase::CSkinBase(const CSkinObject& entry) {
  CopyEntry(entry);
  m_type = SKIN_BASE;
  m_bitmapName = m_name;
}

int CSkinBase::LoadOwnBitmap() {
  CutFromBase();
  return 0;
}

int CSkinBase::CutFromBase() {
  CNamedBitmap file;
  file.SetName(m_bitmapName);
  if (!file.Load()) return 1;
  m_bitmap.DeleteObject();
  m_bitmap.Attach(file.Detach());
  return 0;
}

RECT CSkinBase::SetRect(const RECT*) { return m_rect; }

CSkinBmp::CSkinBmp(const CSkinObject& entry) {
  CopyEntry(entry);
  m_type = SKIN_BMP;
}

void CSkinBmp::Layout(float xScale, float yScale, const RECT&, const RECT&) {
  m_xScale = xScale;
  m_yScale = yScale;
}

int CSkinBmp::LoadOwnBitmap() { return LoadNamedOrCut(*this); }

int CSkinBmp::CreateControl(CWnd*, CToolTipCtrl*, CSkinGroup* group) {
  m_bitmap.DeleteObject();
  if (group && !m_linkedName.IsEmpty()) {
    CSkinObject* linked = group->FindObjectByName(m_linkedName);
    if (linked && linked->GetType() == SKIN_SLD) return 0;
  }
  m_bitmap.SetName(m_name);
  if (m_bitmap.Load(skin::SkinFilePath("//", m_name, ".bmp"))) return 0;
  LoadOwnBitmap();
  return 1;
}

CSkinInfo::CSkinInfo(const CSkinObject& entry) {
  CopyEntry(entry);
  m_type = SKIN_INFO;
}

CSkinInfo::~CSkinInfo() { DestroyStatic(m_static); }

CBitmapStatic* CSkinInfo::GetStaticWindow() const {
  return m_static && m_static->GetSafeHwnd() ? m_static.get() : nullptr;
}

int CSkinInfo::LoadOwnBitmap() { return LoadNamedOrCut(*this); }

int CSkinInfo::CreateControl(CWnd* parent, CToolTipCtrl*, CSkinGroup*) {
  if (!HasArea(m_rect) || !parent) return 1;
  DestroyStatic(m_static);
  m_static = std::make_unique<CBitmapStatic>();
  CutFromBase();
  m_static->SetImage(static_cast<HBITMAP>(m_bitmap.Detach()));
  if (m_sliderType != 1)
    m_static->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, m_rect, parent, static_cast<UINT>(m_commandId));
  m_static->SetCommandId(m_commandId);
  return 0;
}

void CSkinInfo::Layout(float xScale, float yScale, const RECT& newRect, const RECT& baseRect) {
  CBitmapStatic* s = GetStaticWindow();
  if (!s) return;
  RECT r;
  if (LayoutRect(*this, skin::Anchoring::Info, xScale, yScale, newRect, baseRect, &r)) s->MoveWindow(&r, FALSE);
  s->SetSizingMode(m_sizingMode);
  s->SetLayout(m_zoomType, m_moveType, newRect, baseRect, xScale, yScale);
}

void CSkinInfo::Show(BOOL show) {
  if (CBitmapStatic* s = GetStaticWindow()) s->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSkinInfo::DestroyControl() {
  DestroyStatic(m_static);
  CSkinObject::DestroyControl();
}

CSkinZoom::CSkinZoom(const CSkinObject& entry) {
  CopyEntry(entry);
  m_type = SKIN_ZOOM;
}

CSkinZoom::~CSkinZoom() { DestroyStatic(m_static); }

CBitmapStatic* CSkinZoom::GetStaticWindow() const {
  return m_static && m_static->GetSafeHwnd() ? m_static.get() : nullptr;
}

int CSkinZoom::LoadOwnBitmap() { return LoadNamedOrCut(*this); }

int CSkinZoom::CreateControl(CWnd* parent, CToolTipCtrl*, CSkinGroup*) {
  if (!HasArea(m_rect) || m_sliderType == 1 || !parent) return 0;
  DestroyStatic(m_static);
  m_static = std::make_unique<CBitmapStatic>();
  if (m_static->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, m_rect, parent, static_cast<UINT>(m_commandId)))
    m_static->ShowWindow(SW_HIDE);
  return 0;
}

void CSkinZoom::Show(BOOL) {
  if (CBitmapStatic* s = GetStaticWindow()) s->ShowWindow(SW_HIDE);
}

void CSkinZoom::DestroyControl() {
  DestroyStatic(m_static);
  CSkinObject::DestroyControl();
}
