/*
 * Holds the description of one skin element and the bitmap that belongs to it. The description is
 * copied in from an entry; the picture then comes either from a file of the object's own name or
 * from a rectangle of a shared bitmap. Show and Enable go through GetWindow, which picks the
 * accessor by type, and reach no window until one exists. The picture functions return 0 for
 * success and 1 for failure.
 */
#include "skin/SkinObject.h"

#include "skin/BitmapStatic.h"
#include "files/IniFile.h"
#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"
#include "skin/SkinSlider.h"

CSkinObject::CSkinObject() = default;
CSkinObject::~CSkinObject() = default;

// Copies the description only: the bitmap, the label text and the enabled flag stay the target's
// own. A new description field has to be added here too, or plain objects from CreateSkinObject
// lose it.
void CSkinObject::CopyEntry(const CSkinObject& e) {
  m_textAlign = e.m_textAlign;
  m_type = e.m_type;
  m_bitmapName = e.m_bitmapName;
  m_rect = e.m_rect;
  m_name = e.m_name;
  m_secondName = e.m_secondName;
  m_linkedName = e.m_linkedName;
  m_sliderType = e.m_sliderType;
  m_zoomType = e.m_zoomType;
  m_moveType = e.m_moveType;
  m_sizingMode = e.m_sizingMode;
  m_locationType = e.m_locationType;
  m_beginAngle = e.m_beginAngle;
  m_endAngle = e.m_endAngle;
  m_font = e.m_font;
  m_sliderLocType = e.m_sliderLocType;
  m_buttonStyle = e.m_buttonStyle;
  m_cornerRatio = e.m_cornerRatio;
  m_bitmapSetName = e.m_bitmapSetName;
}

void CSkinObject::SetNumeric(BOOL) {}
void CSkinObject::SetFont(CFont*) {}

void CSkinObject::SetLabel(LPCSTR text, int alignment) {
  m_text = text;
  m_textAlign = alignment;
}

void CSkinObject::Layout(float, float, const RECT&, const RECT&) {}

void CSkinObject::Show(BOOL show) {
  if (CWnd* w = GetWindow(); w && w->GetSafeHwnd()) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSkinObject::Enable(BOOL enable) {
  // Recorded before the window test, so the state is kept even when no window exists yet.
  m_enabled = enable;
  if (CWnd* w = GetWindow(); w && w->GetSafeHwnd()) w->EnableWindow(enable);
}

void CSkinObject::ReleaseBitmap() {
  m_bitmap.DeleteObject();
  // With an empty rectangle CutFromBase returns 1, so a new one has to be set before the next cut.
  m_rect = RECT{0, 0, 0, 0};
}

void CSkinObject::DestroyControl() {
  m_bitmap.DeleteObject();
  m_rect = RECT{0, 0, 0, 0};
}

int CSkinObject::CreateControl(CWnd*, CToolTipCtrl*, CSkinGroup*) {
  m_bitmap.SetName(m_name);
  return m_bitmap.Load(skin::SkinFilePath("//", m_name, ".bmp")) ? 0 : 1;
}

int CSkinObject::CutFromBase() {
  if (m_rect.right - m_rect.left <= 0 || m_rect.bottom - m_rect.top <= 0) return 1;
  CBitmap source;
  if (!LoadBitmapFile(source, skin::SkinFilePath("//", m_bitmapName, ".bmp"))) return 1;
  SIZE size = skin::BitmapSize(source);
  // Right and bottom are exclusive: with a bitmap 100 pixels wide, a rectangle from 60 to 100
  // passes and one ending at 101 is refused.
  if (m_rect.left < 0 || m_rect.top < 0 || m_rect.right > size.cx || m_rect.bottom > size.cy) return 1;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  return CopyBitmapPiece(this, &dc, &source);
}

CWnd* CSkinObject::GetWindow() const {
  switch (m_type) {
    case SKIN_OBJ:
    case SKIN_BMP:
    case SKIN_BTN:
    case SKIN_BASE:
      return GetButtonWindow();
    case SKIN_SLD:
      return GetSliderWindow();
    case SKIN_INFO:
    case SKIN_ZOOM:
      return GetStaticWindow();
    case SKIN_EDIT:
      return GetEditWindow();
    default:
      return nullptr;
  }
}

RECT CSkinObject::SetRect(const RECT* rect) {
  if (rect) m_rect = *rect;
  return m_rect;
}

// Setting the name also resets the second name, so a differing second name has to be set after
// this call.
CString CSkinObject::Name(LPCSTR name) {
  if (name) {
    m_name = name;
    m_secondName = name;
  }
  return m_name;
}

CString CSkinObject::BitmapName(LPCSTR name) {
  if (name) m_bitmapName = name;
  return m_bitmapName;
}

CString CSkinObject::SecondName(LPCSTR name) {
  if (name) m_secondName = name;
  return m_secondName;
}

// The caller sets the kind index and the prefixes first. Index 3 gives _3, and key adds the part,
// as in _3_MOVETYPE; these names have to match what CSkinGroup::LoadObjects reads.
void CSkinObject::SaveIni(CIniFile& ini) {
  NamedRect nr;
  nr.name = m_name;
  nr.rect = m_rect;
  CString n;
  n.Format("_%d", m_kindIndex);
  auto key = [&n](LPCSTR part) { return n + part; };
  switch (m_type) {
    case SKIN_BASE:
      ini.WriteString("_BASE", n, m_name);
      break;
    case SKIN_BMP:
      ini.WriteString("_BMP", "_BASEBMP", m_bitmapName);
      ini.WriteNamedRect("_BMP", n, nr);
      break;
    case SKIN_BTN:
      ini.WriteNamedRect("_BTN", n, nr);
      ini.WriteInt("_BTN", key("_MOVETYPE"), m_moveType);
      break;
    case SKIN_INFO:
    case SKIN_EDIT: {
      LPCSTR section = m_type == SKIN_INFO ? "_INFO" : "_EDIT";
      ini.WriteNamedRect(section, n, nr);
      ini.WriteInt(section, key("_MOVETYPE"), m_moveType);
      ini.WriteInt(section, key("_ZOOMTYPE"), m_zoomType);
      break;
    }
    case SKIN_SLD:
      ini.WriteNamedRect("_SLD", n, nr);
      ini.WriteInt("_SLD", key("_SLDTYPE"), m_sliderType);
      ini.WriteInt("_SLD", key("_MOVETYPE"), m_moveType);
      ini.WriteInt("_SLD", key("_ZOOMTYPE"), m_zoomType);
      ini.WriteInt("_SLD", key("_SLDLOCTYPE"), m_sliderLocType);
      ini.WriteInt("_SLD", key("_SLDBEGINANGLE"), m_beginAngle);
      ini.WriteInt("_SLD", key("_SLDENDANGLE"), m_endAngle);
      break;
    case SKIN_ZOOM:
      ini.WriteNamedRect("_ZOOM", n, nr);
      ini.WriteInt("_ZOOM", key("_LOCATIONTYPE"), m_locationType);
      break;
    default:
      break;
  }
}

int CopyBitmapPiece(CSkinObject* object, CDC* dc, CBitmap* source) {
  if (!object || !dc || !dc->GetSafeHdc() || !source || !source->GetSafeHandle()) return 1;
  RECT r;
  object->GetRect(&r);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return 1;
  CDC src, dst;
  src.CreateCompatibleDC(dc);
  dst.CreateCompatibleDC(dc);
  CBitmap* oldSrc = src.SelectObject(source);
  CNamedBitmap& piece = object->GetBitmap();
  piece.DeleteObject();
  // A fresh memory DC holds a one-pixel monochrome bitmap, so a piece made compatible with dst
  // would lose its colours; the screen DC gives the display's format.
  CClientDC screen(nullptr);
  piece.CreateCompatibleBitmap(&screen, w, h);
  CBitmap* oldDst = dst.SelectObject(&piece);
  dst.BitBlt(0, 0, w, h, &src, r.left, r.top, SRCCOPY);
  // A bitmap can be selected into one memory DC at a time, so both are taken out again before the
  // DCs go.
  dst.SelectObject(oldDst);
  src.SelectObject(oldSrc);
  return 0;
}
