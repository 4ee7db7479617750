// CSkinGroup: one skinned window's look from the skin file: its name, sizing
// mode, fonts, colours and the ordered objects it owns.
#pragma once

#include <memory>
#include <vector>

#include "skin/SkinObject.h"

class CIniFile;

namespace skin {
constexpr int kMaxObjectsPerKind = 1024;  // a skin is outside data: larger counts are cut to this
constexpr int kMaxCoordinate = 32767;     // rectangle values are cut to +-this, so layouts cannot overflow
constexpr int kMaxFontHeight = 500;       // caption point sizes are cut to 0 .. this
}  // namespace skin

class CSkinGroup {
 public:
  using ObjectList = std::vector<std::unique_ptr<CSkinObject>>;

  explicit CSkinGroup(LPCSTR name = nullptr);  // The defaults of a new group.
  virtual ~CSkinGroup();
  CSkinGroup(const CSkinGroup&) = delete;
  CSkinGroup& operator=(const CSkinGroup&) = delete;

  // Reads (read-mode accessor) or writes the section "GROUP_<number>" and the object
  // sections; the accessor's prefixes are restored on return.
  virtual void LoadSaveIni(CIniFile& ini);

  CSkinObject* FindObjectByName(LPCSTR name) const;  // First of that name ignoring case; null for none or null.
  CSkinObject* FindObjectById(int commandId) const;  // First with that command id, or null.
  CSkinObject* GetObjectAt(int index) const;         // Null outside 0 .. count-1.
  int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
  ObjectList& GetObjectList() { return m_objects; }
  CSkinObject* AddObject(std::unique_ptr<CSkinObject> object);  // Appends; answers it.

  CString GetName(LPCSTR newName = nullptr);  // Stores newName first when given.
  COLORREF GetFontColor() const { return m_fontColor; }
  CString GetFontFace() const { return m_fontFace; }
  UINT GetZoomType() const { return m_zoomType; }
  UINT GetButtonStyle() const { return m_buttonStyle; }
  const SkinFontRecord& GetButtonFont() const { return m_buttonFont; }
  const CString& GetBackgroundName() const { return m_backgroundName; }  // The last BASE value with "_Normal".
  int GetIndex() const { return m_index; }
  void SetIndex(int n) { m_index = n; }

  // Layout of every BTN, SLD, INFO and EDIT object, in list order.
  void LayoutObjects(float xScale, float yScale, const RECT& newRect, const RECT& baseRect);
  // Loads the four state backgrounds, lets every object create its control on
  // window, frees the backgrounds; answers 0.
  int CreateControls(CWnd* window, CToolTipCtrl* tooltip);
  // Whole-window images while controls are created: 0 normal, 1 mouse down, 2 mouse over, 3 grey.
  CNamedBitmap& GetStateBackground(int i) { return m_backgrounds[i & 3]; }

 private:
  void Load(CIniFile& ini);
  void Save(CIniFile& ini);
  void LoadObjects(CIniFile& ini);

  CNamedBitmap m_backgrounds[4];
  SkinFontRecord m_buttonFont;
  int m_zoomCount = 0;
  UINT m_zoomType = 0;
  COLORREF m_fontColor = 0;
  UINT m_buttonStyle = 0;
  CString m_fontFace = "System";
  ObjectList m_objects;
  CString m_name;
  int m_index = 0;
  int m_bmpCount = 0, m_btnCount = 0, m_infoCount = 0, m_sldCount = 0, m_editCount = 0;
  CString m_backgroundName;
};
