/*
 * Turns skin entries into live objects: the base picture, plain bitmaps, static fields, buttons,
 * sliders and edits. Each constructor copies a common entry and fixes its type; CreateControl then
 * builds a child window for the kinds that have one, and Layout moves it when the parent is
 * resized. Layout starts from the stored rectangle and the base window size, scaling for sizing
 * modes above 7 and anchoring otherwise. The objects own their windows and destroy them before the
 * C++ object behind them goes. CreateControl has to come before Layout or Show, which otherwise
 * find no window and do nothing.
 */
#include "skin/SkinTypedObjects.h"

#include "skin/SkinGroup.h"
#include "skin/SliderVariants.h"

namespace skin {

// Move type 1 shifts by dx, 2 by dy and 3 by both; zoom type 1 widens, 2 heightens and 3 does
// both. For an Info rectangle {10, 10, 60, 30} with dx = 100, dy = 50, move 1 and zoom 2, the
// result is {110, 10, 160, 80}. False means the pair is not allowed for this kind, and out is then
// untouched.
bool AnchoredRect(Anchoring kind, int moveType, int zoomType, const RECT& r, int dx, int dy, RECT* out) {
  int left = r.left, top = r.top, w = r.right - r.left, h = r.bottom - r.top;
  const bool info = kind == Anchoring::Info, slider = kind == Anchoring::Slider;
  // Both values must stay within 0 to 3 for the combined key to be unique: move 0 with zoom 4
  // would otherwise read as move 1 with zoom 0.
  if (moveType < 0 || moveType > 3 || zoomType < 0 || zoomType > 3) return false;
  switch (moveType * 4 + zoomType) {
    // A slider that neither moves nor zooms still reports success, so its caller moves it to the
    // same place; other kinds report that they stay.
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

// Width and height are scaled by themselves, so controls of equal size stay equal wherever they
// lie. For left 3, right 8 and scale 1.5, left becomes 4 and the width 7, giving right 11, while
// scaling the right edge would give 12.
RECT ScaledRect(const RECT& r, float xScale, float yScale) {
  int left = static_cast<int>(r.left * xScale), top = static_cast<int>(r.top * yScale);
  int w = static_cast<int>((r.right - r.left) * xScale), h = static_cast<int>((r.bottom - r.top) * yScale);
  return RECT{left, top, left + w, top + h};
}

// MFC command strings hold the status text, a newline and then the tip: "Open a file\nOpen" gives
// "Open". A string without a newline is used whole.
CString TooltipPart(const CString& resource) {
  int nl = resource.ReverseFind('\n');
  return nl < 0 ? resource : resource.Mid(nl + 1);
}

}  // namespace skin

namespace {

// Tests only for zero extents, so an inverted rectangle passes as well.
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
  // The old image goes first, so a failed load cannot leave it behind.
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
  // Sizing modes above 7 scale with the window and always yield a rectangle; the others go through
  // the move and zoom types.
  if (o.GetSizingMode() > 7) {
    *out = skin::ScaledRect(r, xScale, yScale);
    return true;
  }
  // These are changes in window size, not position: from 400 by 300 to 500 by 300 gives dx = 100
  // and dy = 0.
  int dx = (newRect.right - newRect.left) - (baseRect.right - baseRect.left);
  int dy = (newRect.bottom - newRect.top) - (baseRect.bottom - baseRect.top);
  return skin::AnchoredRect(kind, o.GetMoveType(), o.GetZoomType(), r, dx, dy, out);
}

}  // namespace

// The type is set after the copy, so it holds whatever the entry carried. The picture's file goes
// by the object's own name.
CSkinBase::CSkinBase(const CSkinObject& entry) {
  CopyEntry(entry);
  m_type = SKIN_BASE;
  m_bitmapName = m_name;
}

int CSkinBase::LoadOwnBitmap() {
  CutFromBase();
  return 0;
}

// The base picture has nothing to be cut from, so its version loads a file. Loading into a
// temporary keeps the present bitmap when the file fails, and Detach stops the temporary from
// deleting the handle it passes on.
int CSkinBase::CutFromBase() {
  CNamedBitmap file;
  file.SetName(m_bitmapName);
  if (!file.Load()) return 1;
  m_bitmap.DeleteObject();
  m_bitmap.Attach(file.Detach());
  return 0;
}

// The rectangle passed in is ignored; callers get the current one back.
RECT CSkinBase::SetRect(const RECT*) { return m_rect; }

CSkinBmp::CSkinBmp(const CSkinObject& entry) {
  CopyEntry(entry);
  m_type = SKIN_BMP;
}

// There is no window to move here, so only the scale factors are kept.
void CSkinBmp::Layout(float xScale, float yScale, const RECT&, const RECT&) {
  m_xScale = xScale;
  m_yScale = yScale;
}

int CSkinBmp::LoadOwnBitmap() { return LoadNamedOrCut(*this); }

// Creates no window. A bitmap linked to a slider in the group is left empty and counts as success;
// otherwise the file is tried first, and the fallback through LoadOwnBitmap is reported as 1.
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

// Null until the window itself exists, so callers test the object and its handle in one go.
CBitmapStatic* CSkinInfo::GetStaticWindow() const {
  return m_static && m_static->GetSafeHwnd() ? m_static.get() : nullptr;
}

int CSkinInfo::LoadOwnBitmap() { return LoadNamedOrCut(*this); }

// A missing parent or area returns 1 here, where the zoom, button, slider and edit versions return
// 0.
int CSkinInfo::CreateControl(CWnd* parent, CToolTipCtrl*, CSkinGroup*) {
  if (!HasArea(m_rect) || !parent) return 1;
  DestroyStatic(m_static);
  m_static = std::make_unique<CBitmapStatic>();
  CutFromBase();
  // Detach hands the image to the static control and leaves m_bitmap empty, so this object will
  // not delete it.
  m_static->SetImage(static_cast<HBITMAP>(m_bitmap.Detach()));
  // For slider type 1 the object exists with its image but has no window, so GetStaticWindow gives
  // null and Layout and Show do nothing.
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
  // The static receives the layout data even when its rectangle did not change.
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

// The window is created and hidden straight away. A failed creation still returns 0;
// GetStaticWindow tells the difference.
int CSkinZoom::CreateControl(CWnd* parent, CToolTipCtrl*, CSkinGroup*) {
  if (!HasArea(m_rect) || m_sliderType == 1 || !parent) return 0;
  DestroyStatic(m_static);
  m_static = std::make_unique<CBitmapStatic>();
  if (m_static->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, m_rect, parent, static_cast<UINT>(m_commandId)))
    m_static->ShowWindow(SW_HIDE);
  return 0;
}

// The flag is ignored, so showing a whole group leaves this window hidden.
void CSkinZoom::Show(BOOL) {
  if (CBitmapStatic* s = GetStaticWindow()) s->ShowWindow(SW_HIDE);
}

void CSkinZoom::DestroyControl() {
  DestroyStatic(m_static);
  CSkinObject::DestroyControl();
}

namespace {

// Stricter than HasArea, as it also refuses negative coordinates; buttons and edits use it.
bool ValidControlRect(const RECT& r) { return HasArea(r) && r.left >= 0 && r.top >= 0 && r.right >= 0 && r.bottom >= 0; }

// The tooltip of a control: the part after the last newline of the command id's string.
void AddResourceTip(CToolTipCtrl* tooltip, CWnd* control, int commandId) {
  if (!tooltip || !tooltip->GetSafeHwnd() || !control || !control->GetSafeHwnd()) return;
  CString text;
  text.LoadString(static_cast<UINT>(commandId));
  tooltip->AddTool(control, skin::TooltipPart(text));
}

// CreatePointFont counts in tenths of a point, so 9 points at scale 1.5 become 135. WM_SETFONT
// does not copy the font, so the caller has to keep the result for as long as a window uses it.
std::unique_ptr<CFont> PointFont(const SkinFontRecord& record, float scale = 1.0f) {
  auto font = std::make_unique<CFont>();
  font->CreatePointFont(static_cast<int>(record.pointSize * 10 * scale), record.face);
  return font;
}

// Moves a control for a window resized; scaled moves repaint when asked, anchored ones never.
void MoveControl(CWnd* control, const CSkinObject& o, skin::Anchoring kind, float xs, float ys, const RECT& newRect,
                 const RECT& baseRect, BOOL repaintScaled) {
  RECT r;
  if (LayoutRect(o, kind, xs, ys, newRect, baseRect, &r))
    control->MoveWindow(&r, o.GetSizingMode() > 7 ? repaintScaled : FALSE);
}

}  // namespace

namespace skin {

// Maps the skin's slider type to a class and that class's own direction number, and the two do not
// run in parallel: skin type 1 becomes direction 3, while type 5 becomes direction 1. An unknown
// type gives nullptr, which CSkinSld::CreateControl returns as 1.
std::unique_ptr<CSLDWND> MakeSlider(int type, int sizingMode, int beginAngle, int endAngle) {
  auto linear = [sizingMode](int mode) -> std::unique_ptr<CSLDWND> {
    // Anchored sliders and scaled ones use different classes, split at the same value 7 that
    // LayoutRect tests.
    if (sizingMode <= 7) return std::make_unique<CSLDWNDEXST>(mode);
    return std::make_unique<CSLDWND>(mode);
  };
  switch (type) {
    case 0: case 4: return linear(0);
    case 5: return linear(1);
    case 6: return linear(2);
    case 1: case 7: return linear(3);
    case 2: case 8: return std::make_unique<CSLDWNDEX>(0);
    case 9: return std::make_unique<CSLDWNDEX>(1);
    case 10: return std::make_unique<CSLDWNDEX>(2);
    case 3: case 11: return std::make_unique<CSLDWNDEX>(3);
    case 12: return std::make_unique<CRoundSldWnd>(4, beginAngle, endAngle);
    // Types 13 and 14 map to 6 and 5, so the numbers cross over here.
    case 13: return std::make_unique<CRoundSldWnd>(6, beginAngle, endAngle);
    case 14: return std::make_unique<CRoundSldWnd>(5, beginAngle, endAngle);
    case 15: return std::make_unique<CRoundSldWnd>(7, beginAngle, endAngle);
    default: return nullptr;
  }
}

}  // namespace skin

// The button object is made at once, without a window, because label and toggle calls use m_button
// without a null test. The four images must exist before NameImages touches them.
CSkinBtn::CSkinBtn(const CSkinObject& entry) : m_button(std::make_unique<CSkinButton>()) {
  CopyEntry(entry);
  m_type = SKIN_BTN;
  m_text = entry.GetLabel();
  m_captionId = entry.GetCaptionId();
  if (m_sliderType < 0 || m_sliderType > 3) m_sliderType = 0;
  for (auto& image : m_images) image = std::make_unique<CSkinBmp>(entry);
  NameImages();
}

CSkinBtn::~CSkinBtn() {
  if (m_button && m_button->GetSafeHwnd()) m_button->DestroyWindow();
}

// An object named "Play" gets images "PlayU", "PlayD", "PlayH" and "PlayX", for normal, pressed,
// hover and disabled. This index order is shared with the group's state backgrounds and with
// SetBitmaps in CreateControl, so it must not change in one place alone.
void CSkinBtn::NameImages() {
  static const char* const kSuffix[4] = {"U", "D", "H", "X"};
  static const char* const kLook[4] = {"", "_MouseDown", "_MouseOver", "_Gray"};
  for (int i = 0; i < 4; ++i) {
    m_images[i]->Name(m_name + kSuffix[i]);
    m_images[i]->BitmapName(m_bitmapName + kLook[i]);
    m_images[i]->SetRect(&m_rect);
  }
}

// The image names derive from this one, so they are rebuilt whenever a new name is given; a null
// pointer leaves them alone.
CString CSkinBtn::Name(LPCSTR name) {
  CString n = CSkinObject::Name(name);
  if (name) NameImages();
  return n;
}

CString CSkinBtn::BitmapName(LPCSTR name) {
  CString n = CSkinObject::BitmapName(name);
  if (name) NameImages();
  return n;
}

// The images carry the same rectangle as the button and have to follow it.
RECT CSkinBtn::SetRect(const RECT* rect) {
  RECT r = CSkinObject::SetRect(rect);
  if (rect)
    for (auto& image : m_images) image->SetRect(rect);
  return r;
}

CSkinButton* CSkinBtn::GetButtonWindow() const {
  return m_button && m_button->GetSafeHwnd() ? m_button.get() : nullptr;
}

// The caller keeps ownership and must let the font outlive its use by the button.
void CSkinBtn::SetFont(CFont* font) {
  if (font && GetButtonWindow()) m_button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
}

CString CSkinBtn::GetLabel() const { return m_button->GetCaption(); }

void CSkinBtn::SetLabel(LPCSTR text, int alignment) {
  m_textAlign = alignment;
  m_button->SetCaption(text, alignment);
}

BOOL CSkinBtn::GetToggle() const { return m_button->GetToggle(); }

// The state is kept even before a window exists; only the repaint needs one.
void CSkinBtn::SetToggle(BOOL toggled) {
  m_button->SetToggle(toggled);
  if (m_button->GetSafeHwnd()) m_button->Invalidate(TRUE);
}

void CSkinBtn::Show(BOOL show) {
  if (CSkinButton* b = GetButtonWindow()) b->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The file "<name>U" decides: if it loads, each state image loads its own bitmap, otherwise one
// piece is cut for the whole button. The probe changes the bitmap's name, so the plain name is put
// back at the end.
int CSkinBtn::LoadOwnBitmap() {
  m_bitmap.SetName(m_name + "U");
  if (m_bitmap.Load()) {
    for (auto& image : m_images) image->LoadOwnBitmap();
  } else {
    m_bitmap.SetName(m_name);
    CutFromBase();
  }
  m_bitmap.SetName(m_name);
  return 0;
}

// Only the window goes; m_button stays for the next CreateControl. The emptied rectangle makes
// CreateControl do nothing until SetRect supplies a new one.
void CSkinBtn::DestroyControl() {
  m_captionFont.reset();
  if (m_button && m_button->GetSafeHwnd()) m_button->DestroyWindow();
  m_bitmap.DeleteObject();
  m_rect = RECT{0, 0, 0, 0};
}

// Each path returns 0, even when no window was made, so success shows only through
// GetButtonWindow.
int CSkinBtn::CreateControl(CWnd* parent, CToolTipCtrl* tooltip, CSkinGroup* group) {
  if (!ValidControlRect(m_rect) || !parent) return 0;
  // One button for the object's life: a caption or toggle given before the control
  // exists, or before the skin is applied again, stays with it.
  const BOOL wasToggled = m_button->GetToggle();
  if (m_button->GetSafeHwnd()) m_button->DestroyWindow();
  m_captionFont.reset();
  // Text from the entry wins; the string resource is read only when there is none.
  if (m_text.IsEmpty() && m_captionId) m_text.LoadString(static_cast<UINT>(m_captionId));
  if (!m_text.IsEmpty()) {
    m_captionFont = PointFont(m_font);
    // The colours run normal, disabled, hover, down, which differs from the image order of normal,
    // down, hover, disabled.
    m_colors[0] = m_font.normal;
    m_colors[1] = m_font.disabled;
    m_colors[2] = m_font.hover;
    m_colors[3] = m_font.down;
    m_button->SetCaption(m_text, m_textAlign);
    m_button->SetCaptionColors(m_colors[0], m_colors[1], m_colors[2], m_colors[3]);
  }
  if (!m_button->Create(m_name, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, m_rect, parent, static_cast<UINT>(m_commandId)))
    return 0;
  m_button->SetToggle(wasToggled);
  // The shape first, so that the command id applies it also when no size change follows.
  m_button->SetShape(m_buttonStyle);
  m_button->SetCornerRatio(m_cornerRatio);
  m_button->SetCommandId(static_cast<UINT>(m_commandId));
  m_button->SetFallbackName(m_bitmapSetName);
  if (m_captionFont) m_button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_captionFont->GetSafeHandle()), TRUE);
  // The button first tries bitmaps of its own for the command id. Only if that does not return 1
  // are the four states copied from the group's backgrounds and handed over.
  if (m_button->LoadBitmaps(static_cast<UINT>(m_commandId), parent, FALSE) != 1) {
    if (group) {
      CClientDC dc(parent);
      for (int i = 0; i < 4; ++i) CopyBitmapPiece(m_images[i].get(), &dc, &group->GetStateBackground(i));
    }
    // The set owns what it is given: the handles leave their objects here.
    HBITMAP toggled[4] = {};
    // The toggled look comes from other objects in the group, such as "PlayDU" for "Play". One
    // that is not found leaves a null handle, and one that is found gives up its bitmap.
    static const char* const kToggle[4] = {"DU", "DD", "DH", "DX"};
    for (int i = 0; i < 4; ++i)
      if (CSkinObject* o = group ? group->FindObjectByName(m_name + kToggle[i]) : nullptr)
        toggled[i] = static_cast<HBITMAP>(o->GetBitmap().Detach());
    auto take = [this](int i) { return static_cast<HBITMAP>(m_images[i]->GetBitmap().Detach()); };
    m_button->SetBitmaps(take(0), take(1), take(2), take(3), toggled[0], toggled[1], toggled[2], toggled[3]);
  }
  AddResourceTip(tooltip, m_button.get(), m_commandId);
  return 0;
}

void CSkinBtn::Layout(float xScale, float yScale, const RECT& newRect, const RECT& baseRect) {
  CSkinButton* b = GetButtonWindow();
  if (!b) return;
  MoveControl(b, *this, skin::Anchoring::ButtonOrEdit, xScale, yScale, newRect, baseRect, FALSE);
  // Without scaling, AnchoredRect refuses move type 0 for buttons, so nothing moved and no repaint
  // is needed.
  if (m_sizingMode <= 7 && m_moveType == 0) return;
  if (m_sizingMode > 7 && m_captionFont) {
    // Built from the original point size each time, so repeated resizes do not add up. Only the
    // horizontal scale counts.
    m_captionFont = PointFont(m_font, xScale);
    b->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_captionFont->GetSafeHandle()), TRUE);
  }
  b->Invalidate(FALSE);
}

CSkinSld::CSkinSld(const CSkinObject& entry) {
  CopyEntry(entry);
  m_type = SKIN_SLD;
  if (m_sliderType < 0 || m_sliderType > 17) m_sliderType = 0;
}

CSkinSld::~CSkinSld() {
  if (m_slider && m_slider->GetSafeHwnd()) m_slider->DestroyWindow();
}

// Unlike the button and edit getters this does not test for a window, so the result may be a
// slider without one.
CSLDWND* CSkinSld::GetSliderWindow() const { return m_slider.get(); }

int CSkinSld::LoadOwnBitmap() {
  m_bitmap.SetName(m_name);
  CutFromBase();
  return 0;
}

// Builds a new slider each time, as the class depends on type and sizing mode. The bitmaps go in
// before Create, because the window starts out visible and Draw paints nothing without a thumb.
int CSkinSld::CreateControl(CWnd* parent, CToolTipCtrl* tooltip, CSkinGroup*) {
  if (!HasArea(m_rect) || !parent) return 0;
  if (m_slider && m_slider->GetSafeHwnd()) m_slider->DestroyWindow();
  m_slider.reset();
  m_slider = skin::MakeSlider(m_sliderType, m_sizingMode, m_beginAngle, m_endAngle);
  if (!m_slider) return 1;
  CBitmap track;
  // The track comes from "<name>_Base.bmp" if present, otherwise from the piece cut out of the
  // base picture.
  if (!LoadBitmapFile(track, skin::SkinFilePath("//", m_name, "_Base.bmp"))) {
    CutFromBase();
    track.Attach(m_bitmap.Detach());
  }
  // Detach passes the track to the slider, which deletes it. The thumb is loaded from the file of
  // the object's plain name.
  m_slider->SetBitmaps(static_cast<HBITMAP>(track.Detach()), m_name, 0);
  m_slider->SetThumbAlign(m_sliderLocType);
  m_slider->Create(parent, m_rect, static_cast<UINT>(m_commandId), this);
  AddResourceTip(tooltip, m_slider.get(), m_commandId);
  return 0;
}

void CSkinSld::Layout(float xScale, float yScale, const RECT& newRect, const RECT& baseRect) {
  if (!m_slider || !m_slider->GetSafeHwnd()) return;
  MoveControl(m_slider.get(), *this, skin::Anchoring::Slider, xScale, yScale, newRect, baseRect, TRUE);
  // OnZoom takes the new rectangle first, so growth counts as positive. Its table holds the same
  // eight pairs that AnchoredRect accepts for sliders, and a match repaints the slider, which an
  // anchored move does not.
  m_slider->OnZoom(m_zoomType, m_moveType, newRect, baseRect);
}

void CSkinSld::Show(BOOL show) {
  if (m_slider && m_slider->GetSafeHwnd()) m_slider->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSkinSld::DestroyControl() {
  if (m_slider && m_slider->GetSafeHwnd()) m_slider->DestroyWindow();
  m_slider.reset();
  CSkinObject::DestroyControl();
}

CSkinEdit::CSkinEdit(const CSkinObject& entry) {
  CopyEntry(entry);
  m_type = SKIN_EDIT;
  m_text = entry.GetLabel();
  m_captionId = entry.GetCaptionId();
}

CSkinEdit::~CSkinEdit() {
  if (m_edit && m_edit->GetSafeHwnd()) m_edit->DestroyWindow();
}

CSkinEditCtrl* CSkinEdit::GetEditWindow() const { return m_edit && m_edit->GetSafeHwnd() ? m_edit.get() : nullptr; }

// Takes effect only after CreateControl, and each CreateControl starts with a fresh edit object,
// so it has to be repeated then.
void CSkinEdit::SetNumeric(BOOL digitsOnly) {
  if (m_edit) m_edit->SetNumberOnly(digitsOnly);
}

void CSkinEdit::SetFont(CFont* font) {
  if (font && m_ownFont && GetEditWindow())
    m_edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
}

// The text goes straight to the window and is not stored, so a call before CreateControl is lost.
void CSkinEdit::SetLabel(LPCSTR text, int) {
  if (CSkinEditCtrl* e = GetEditWindow()) e->SetWindowText(text);
}

int CSkinEdit::SetReadOnly(BOOL readOnly) {
  CSkinEditCtrl* e = GetEditWindow();
  return e ? static_cast<int>(e->SendMessage(EM_SETREADONLY, readOnly)) : 0;
}

int CSkinEdit::LoadOwnBitmap() { return LoadNamedOrCut(*this); }

// The old window goes before m_ownFont is replaced, since it may still be using that font. As with
// the button, a failure also returns 0.
int CSkinEdit::CreateControl(CWnd* parent, CToolTipCtrl* tooltip, CSkinGroup*) {
  if (!ValidControlRect(m_rect) || !parent) return 0;
  if (m_edit && m_edit->GetSafeHwnd()) m_edit->DestroyWindow();
  m_edit = std::make_unique<CSkinEditCtrl>();
  m_ownFont = PointFont(m_font);
  // Slider type 0 means a multi-line edit here; other types give a single line.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (m_sliderType == 0 ? ES_MULTILINE : 0);
  if (!m_edit->Create(style, m_rect, parent, static_cast<UINT>(m_commandId))) return 0;
  m_edit->SetNotifyId(static_cast<UINT>(m_commandId));
  AddResourceTip(tooltip, m_edit.get(), m_commandId);
  m_edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_ownFont->GetSafeHandle()), TRUE);
  return 0;
}

void CSkinEdit::Layout(float xScale, float yScale, const RECT& newRect, const RECT& baseRect) {
  CSkinEditCtrl* e = GetEditWindow();
  if (!e) return;
  MoveControl(e, *this, skin::Anchoring::ButtonOrEdit, xScale, yScale, newRect, baseRect, TRUE);
  // Edits follow the same anchoring rules as buttons, so move type 0 leaves them in place unless
  // they scale.
  if (m_sizingMode <= 7 && m_moveType == 0) return;
  if (m_sizingMode > 7 && m_ownFont) {
    m_ownFont = PointFont(m_font, xScale);
    e->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_ownFont->GetSafeHandle()), TRUE);
  }
  e->Invalidate(FALSE);
}

void CSkinEdit::Show(BOOL show) {
  if (CSkinEditCtrl* e = GetEditWindow()) e->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The edit object survives without its window, so GetEditWindow returns null and the calls that go
// through it do nothing.
void CSkinEdit::DestroyControl() {
  if (m_edit && m_edit->GetSafeHwnd()) m_edit->DestroyWindow();
  CSkinObject::DestroyControl();
}
