/*
 * Keeps an ordered list of skin objects and moves it to and from an ini file. Loading reads the
 * group's header first, because the counts in it drive the loops that build objects kind by kind
 * from one reused entry through CreateSkinObject. Saving goes the other way: it counts and
 * renumbers the objects in the list, then lets the typed ones write their own keys. Both
 * directions name their section from the group's index, which has to be set before, and both put
 * the accessor's prefixes back on exit. Controls are created from the list in a separate step.
 */
#include "skin/SkinGroup.h"

#include <algorithm>

#include "mfc/wait_cursor.h"
#include "files/IniFile.h"

namespace {

// The accessor's prefixes for one nested part, put back when it ends.
class PrefixScope {
 public:
  // The setters hand back the prefix they replace, which is what the destructor restores.
  // LoadObjects opens a scope inside Load's, so on its return Load has its empty prefixes again.
  PrefixScope(CIniFile& ini, LPCSTR section, LPCSTR key)
      : m_ini(ini), m_section(ini.SetSectionPrefix(section)), m_key(ini.SetKeyPrefix(key)) {}
  ~PrefixScope() {
    m_ini.SetSectionPrefix(m_section);
    m_ini.SetKeyPrefix(m_key);
  }
  void Key(LPCSTR key) { m_ini.SetKeyPrefix(key); }

 private:
  CIniFile& m_ini;
  CString m_section;
  CString m_key;
};

int Capped(int count) { return std::clamp(count, 0, skin::kMaxObjectsPerKind); }

LONG Coordinate(LONG v) { return std::clamp<LONG>(v, -skin::kMaxCoordinate - 1, skin::kMaxCoordinate); }

CString Number(LPCSTR format, int n) {
  CString s;
  s.Format(format, n);
  return s;
}

}  // namespace

CSkinGroup::CSkinGroup(LPCSTR name) : m_name(name) {}
CSkinGroup::~CSkinGroup() = default;

CString CSkinGroup::GetName(LPCSTR newName) {
  if (newName) m_name = newName;
  return m_name;
}

// The group owns the object from here on; the returned pointer is borrowed and ends with the
// group's entry.
CSkinObject* CSkinGroup::AddObject(std::unique_ptr<CSkinObject> object) {
  m_objects.push_back(std::move(object));
  return m_objects.back().get();
}

// Case is ignored and the first match in list order wins, so a later object with the same name is
// not reachable this way.
CSkinObject* CSkinGroup::FindObjectByName(LPCSTR name) const {
  if (!name) return nullptr;
  for (const auto& o : m_objects)
    if (o->Name().CompareNoCase(name) == 0) return o.get();
  return nullptr;
}

CSkinObject* CSkinGroup::FindObjectById(int commandId) const {
  for (const auto& o : m_objects)
    if (o->GetCommandId() == commandId) return o.get();
  return nullptr;
}

CSkinObject* CSkinGroup::GetObjectAt(int index) const {
  if (index < 0 || index >= GetObjectCount()) return nullptr;
  return m_objects[static_cast<size_t>(index)].get();
}

void CSkinGroup::LayoutObjects(float xScale, float yScale, const RECT& newRect, const RECT& baseRect) {
  for (const auto& o : m_objects) {
    int t = o->GetType();
    if (t == SKIN_BTN || t == SKIN_SLD || t == SKIN_INFO || t == SKIN_EDIT) o->Layout(xScale, yScale, newRect, baseRect);
  }
}

int CSkinGroup::CreateControls(CWnd* window, CToolTipCtrl* tooltip) {
  CWaitCursor wait;
  static const char* const kSuffix[4] = {"_Base_Normal.bmp", "_Base_MouseDown.bmp", "_Base_MouseOver.bmp",
                                         "_Base_Gray.bmp"};
  for (int i = 0; i < 4; ++i) {
    CString path = skin::SkinFilePath("", m_name, kSuffix[i]);
    if (path.IsEmpty() || !m_backgrounds[i].Load(path)) m_backgrounds[i].DeleteObject();
  }
  // The four pictures exist just for this loop: each object gets the group while they are loaded
  // and has to take what it needs before they are freed below. An object that fails does not stop
  // the ones after it.
  for (size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->CreateControl(window, tooltip, this);
  for (CNamedBitmap& b : m_backgrounds) b.DeleteObject();
  return 0;
}

void CSkinGroup::LoadSaveIni(CIniFile& ini) {
  if (ini.IsReadMode())
    Load(ini);
  else
    Save(ini);
}

void CSkinGroup::Load(CIniFile& ini) {
  PrefixScope scope(ini, "", "");
  CString section = Number("GROUP_%d", m_index);
  int groupSize = 0;
  ini.GetString(section, "GROUP_NAME", m_name);
  ini.GetUInt(section, "GROUP_ZOOM_TYPE", m_zoomType);
  ini.GetInt(section, "GROUP_SIZE", groupSize);
  ini.GetInt(section, "BMP_SIZE", m_bmpCount);
  ini.GetInt(section, "BTN_SIZE", m_btnCount);
  ini.GetUInt(section, "BTN_STYLE", m_buttonStyle);
  ini.GetInt(section, "INFO_SIZE", m_infoCount);
  ini.GetInt(section, "SLD_SIZE", m_sldCount);
  ini.GetString(section, "FONT_FACE", m_fontFace);
  ini.GetInt(section, "ZOOM_SIZE", m_zoomCount);
  ini.GetInt(section, "EDIT_SIZE", m_editCount);
  ini.GetColor(section, "FONT_COLOR", m_fontColor);
  ini.GetColor(section, "BTN_FONT_COLOR_NOR", m_buttonFont.normal);
  ini.GetColor(section, "BTN_FONT_COLOR_DIS", m_buttonFont.disabled);
  ini.GetColor(section, "BTN_FONT_COLOR_MSO", m_buttonFont.hover);
  ini.GetColor(section, "BTN_FONT_COLOR_MSD", m_buttonFont.down);
  UINT height = 0;
  ini.GetUInt(section, "BTN_FONT_Height", height);
  // The limit is applied while the value is unsigned: a stored 4294967295 cast first would turn
  // into -1 and slip under the maximum.
  m_buttonFont.pointSize = static_cast<int>(std::min<UINT>(height, skin::kMaxFontHeight));
  ini.GetString(section, "BTN_FONT_FACE", m_buttonFont.face);
  if (m_fontFace.IsEmpty()) m_fontFace = "System";
  if (m_buttonFont.face.IsEmpty()) m_buttonFont.face = "System";
  // The counts come from the file and bound the loops in LoadObjects, so they are capped first; a
  // stored -3 becomes 0 and reads nothing.
  m_bmpCount = Capped(m_bmpCount);
  m_btnCount = Capped(m_btnCount);
  m_infoCount = Capped(m_infoCount);
  m_sldCount = Capped(m_sldCount);
  m_zoomCount = Capped(m_zoomCount);
  m_editCount = Capped(m_editCount);
  // GROUP_SIZE acts as a switch here: 0 skips the objects, while how many are read comes from the
  // per-kind counts.
  if (groupSize != 0) LoadObjects(ini);
}

void CSkinGroup::LoadObjects(CIniFile& ini) {
  PrefixScope scope(ini, Number("GROUP_%d", m_index), "");
  // One scratch entry carries over what a kind does not read (a ZOOM after an SLD keeps its slider type).
  CSkinObject entry;
  // Runs across all kinds: the six BASE entries take 0 to 5, so with two BMP entries the first BTN
  // gets index 8 and kind index 0.
  int running = 0;
  auto add = [&](int type, int n) {
    entry.SetType(type);
    entry.SetKindIndex(n);
    entry.SetIndex(running++);
    if (type != SKIN_BASE) entry.SetSizingMode(static_cast<int>(m_zoomType));
    if (CSkinObject* made = CreateSkinObject(entry)) m_objects.emplace_back(made);
  };
  auto readRect = [&](LPCSTR section, int n) {
    NamedRect nr;
    ini.GetNamedRect(section, Number("_%d", n), nr);
    for (LONG* v : {&nr.rect.left, &nr.rect.top, &nr.rect.right, &nr.rect.bottom}) *v = Coordinate(*v);
    entry.Name(nr.name);
    entry.SetRect(&nr.rect);
  };
  // The number sits before the part: n = 3 with _MOVETYPE asks for _3_MOVETYPE, the same key that
  // SaveIni writes.
  auto readInt = [&](LPCSTR section, int n, LPCSTR part) {
    int v = 0;
    ini.GetInt(section, Number("_%d", n) + part, v);
    return v;
  };

  scope.Key("BASE");
  m_backgroundName.Empty();
  for (int n = 0; n < 6; ++n) {
    CString value;
    ini.GetString("_BASE", Number("_%d", n), value);
    entry.Name(value);
    entry.BitmapName(value);
    // The last BASE name holding _Normal becomes the bitmap name of the BTN, INFO, SLD, ZOOM and
    // EDIT entries. The match is case-sensitive, and without one that name stays empty.
    if (value.Find("_Normal") >= 0) m_backgroundName = value;
    add(SKIN_BASE, n);
  }
  // Pieces of the skin now come from the background, never from the BASE rectangle.
  RECT empty = {0, 0, 0, 0};
  entry.SetRect(&empty);

  scope.Key("BMP");
  for (int n = 0; n < m_bmpCount; ++n) {
    readRect("_BMP", n);
    CString shared;
    ini.GetString("_BMP", "_BASEBMP", shared);
    entry.BitmapName(shared);
    add(SKIN_BMP, n);
  }
  scope.Key("BTN");
  for (int n = 0; n < m_btnCount; ++n) {
    readRect("_BTN", n);
    entry.BitmapName(m_backgroundName);
    entry.SetMoveType(readInt("_BTN", n, "_MOVETYPE"));
    entry.SetButtonStyle(static_cast<int>(m_buttonStyle));
    entry.SetFontRecord(m_buttonFont);
    add(SKIN_BTN, n);
  }
  scope.Key("INFO");
  for (int n = 0; n < m_infoCount; ++n) {
    readRect("_INFO", n);
    entry.BitmapName(m_backgroundName);
    entry.SetMoveType(readInt("_INFO", n, "_MOVETYPE"));
    entry.SetZoomType(readInt("_INFO", n, "_ZOOMTYPE"));
    add(SKIN_INFO, n);
  }
  scope.Key("SLD");
  for (int n = 0; n < m_sldCount; ++n) {
    readRect("_SLD", n);
    entry.BitmapName(m_backgroundName);
    int type = readInt("_SLD", n, "_SLDTYPE");
    // Types 0 to 17 are kept; 18 or -1 falls back to 0.
    entry.SetSliderType(type < 0 || type > 17 ? 0 : type);
    entry.SetMoveType(readInt("_SLD", n, "_MOVETYPE"));
    entry.SetZoomType(readInt("_SLD", n, "_ZOOMTYPE"));
    entry.SetSliderLocType(readInt("_SLD", n, "_SLDLOCTYPE"));
    entry.SetAngles(readInt("_SLD", n, "_SLDBEGINANGLE"), readInt("_SLD", n, "_SLDENDANGLE"));
    add(SKIN_SLD, n);
  }
  scope.Key("ZOOM");
  for (int n = 0; n < m_zoomCount; ++n) {
    readRect("_ZOOM", n);
    entry.BitmapName(m_backgroundName);
    entry.SetLocationType(readInt("_ZOOM", n, "_LOCATIONTYPE"));
    add(SKIN_ZOOM, n);
  }
  scope.Key("EDIT");
  for (int n = 0; n < m_editCount; ++n) {
    readRect("_EDIT", n);
    entry.BitmapName(m_backgroundName);
    entry.SetMoveType(readInt("_EDIT", n, "_MOVETYPE"));
    entry.SetZoomType(readInt("_EDIT", n, "_ZOOMTYPE"));
    // Set again so that edits have this font in a group without buttons, where nothing above put
    // it into the entry.
    entry.SetFontRecord(m_buttonFont);
    add(SKIN_EDIT, n);
  }
}

void CSkinGroup::Save(CIniFile& ini) {
  PrefixScope scope(ini, "", "");
  // Counted anew from the list, since objects may have been added after loading; the range test
  // keeps an unknown type out of the array.
  int counts[8] = {};
  for (const auto& o : m_objects)
    if (o->GetType() >= 0 && o->GetType() < 8) ++counts[o->GetType()];
  m_bmpCount = counts[SKIN_BMP];
  m_btnCount = counts[SKIN_BTN];
  m_infoCount = counts[SKIN_INFO];
  m_sldCount = counts[SKIN_SLD];
  m_zoomCount = counts[SKIN_ZOOM];
  m_editCount = counts[SKIN_EDIT];

  CString section = Number("GROUP_%d", m_index);
  ini.WriteString(section, "GROUP_NAME", m_name);
  ini.WriteUInt(section, "GROUP_ZOOM_TYPE", m_zoomType);
  ini.WriteInt(section, "GROUP_SIZE", GetObjectCount());
  ini.WriteInt(section, "BMP_SIZE", m_bmpCount);
  ini.WriteInt(section, "BTN_SIZE", m_btnCount);
  ini.WriteUInt(section, "BTN_STYLE", m_buttonStyle);
  ini.WriteInt(section, "INFO_SIZE", m_infoCount);
  ini.WriteInt(section, "SLD_SIZE", m_sldCount);
  ini.WriteString(section, "FONT_FACE", m_fontFace);
  ini.WriteColor(section, "FONT_COLOR", m_fontColor);
  ini.WriteInt(section, "ZOOM_SIZE", m_zoomCount);
  ini.WriteInt(section, "EDIT_SIZE", m_editCount);
  ini.WriteColor(section, "BTN_FONT_COLOR_NOR", m_buttonFont.normal);
  ini.WriteColor(section, "BTN_FONT_COLOR_DIS", m_buttonFont.disabled);
  ini.WriteColor(section, "BTN_FONT_COLOR_MSO", m_buttonFont.hover);
  ini.WriteColor(section, "BTN_FONT_COLOR_MSD", m_buttonFont.down);
  ini.WriteUInt(section, "BTN_FONT_Height", static_cast<UINT>(m_buttonFont.pointSize));
  ini.WriteString(section, "BTN_FONT_FACE", m_buttonFont.face);

  // Indexed by type value, so the words have to stay in the order of the SKIN_ constants.
  static const char* const kWord[8] = {"", "BMP", "BTN", "SLD", "INFO", "BASE", "ZOOM", "EDIT"};
  int kindNumber[8] = {};
  // Set only after the header, whose calls already pass the full section name.
  ini.SetSectionPrefix(section);
  int position = 0;
  for (const auto& o : m_objects) {
    int t = o->GetType();
    o->SetIndex(position++);
    if (t <= SKIN_OBJ || t > SKIN_EDIT) continue;
    // Numbers restart per kind: a list of BTN, SLD, BTN gets positions 0, 1, 2 but kind indexes 0,
    // 0, 1. Loading then returns both buttons ahead of the slider.
    o->SetKindIndex(kindNumber[t]++);
    ini.SetKeyPrefix(kWord[t]);
    o->SaveIni(ini);
  }
}
