// CSkinObject: one entry of a skin group (background piece, bitmap, button,
// information field, slider, frame piece or edit box) with what the skin file
// and the element tables give it. The typed objects derive from it and own
// the entry's control; this base has none.
#pragma once

#include "mfc/controls.h"
#include "mfc/cstring.h"
#include "skin/SkinBitmap.h"

class CIniFile;
class CSkinGroup;
class CSkinButton;
class CSkinEditCtrl;
class CSLDWND;
class CBitmapStatic;
struct SkinElementDesc;

// Type codes of skin objects, as the skin file and the element tables use them.
enum SkinObjectType {
  SKIN_OBJ = 0,
  SKIN_BMP = 1,
  SKIN_BTN = 2,
  SKIN_SLD = 3,
  SKIN_INFO = 4,
  SKIN_BASE = 5,
  SKIN_ZOOM = 6,
  SKIN_EDIT = 7,
};

// Caption font and colours of buttons and edit boxes.
struct SkinFontRecord {
  CString face = "System";
  int pointSize = 12;
  COLORREF normal = 0;
  COLORREF disabled = 0x808080;
  COLORREF hover = 0xFF0000;
  COLORREF down = 0xFF00FF;
};

class CSkinObject {
 public:
  CSkinObject();
  virtual ~CSkinObject();
  CSkinObject(const CSkinObject&) = delete;
  CSkinObject& operator=(const CSkinObject&) = delete;

  // What a typed object takes over from a loaded entry: alignment, type, names,
  // rectangle, slider type and angles, sizing, move, zoom and location types,
  // font record, slider location type, button style, corner ratio, bitmap-set name.
  void CopyEntry(const CSkinObject& entry);

  virtual void SetNumeric(BOOL digitsOnly);                 // Nothing here.
  virtual void SetFont(CFont* font);                        // Nothing here.
  virtual SkinFontRecord GetFontRecord() const { return m_font; }
  virtual void SetFontRecord(const SkinFontRecord& font) { m_font = font; }
  virtual void SetBitmapSetName(LPCSTR name) { m_bitmapSetName = name; }
  virtual CString GetBitmapSetName() const { return m_bitmapSetName; }
  virtual CString GetLabel() const { return m_text; }
  virtual void SetLabel(LPCSTR text, int alignment);        // Stores both.
  virtual int GetCaptionId() const { return m_captionId; }
  virtual void SetCaptionId(int id) { m_captionId = id; }
  // Moves or scales the control for a window resized from base to newRect; nothing here.
  virtual void Layout(float xScale, float yScale, const RECT& newRect, const RECT& baseRect);
  virtual void SetType(int type) { m_type = type; }
  virtual void SetKindIndex(int n) { m_kindIndex = n; }
  virtual void SaveIni(CIniFile& ini);                      // Writes the kind's keys (number = kind index).
  virtual void ApplyDescriptor(const SkinElementDesc& desc);  // Takes the element table's entry.
  virtual BOOL GetToggle() const { return FALSE; }
  virtual void SetToggle(BOOL) {}
  virtual void Show(BOOL show);                             // Shows or hides the control when it exists.
  virtual void Enable(BOOL enable);                         // Stores the flag; the control follows.
  virtual int GetSliderType() const { return m_sliderType; }
  virtual void SetSliderType(int type) { m_sliderType = type; }
  virtual void GetAngles(int& begin, int& end) const { begin = m_beginAngle; end = m_endAngle; }
  virtual void SetAngles(int begin, int end) { m_beginAngle = begin; m_endAngle = end; }
  virtual void SetLinkedName(LPCSTR name) { m_linkedName = name; }
  virtual int GetType() const { return m_type; }
  virtual int LoadOwnBitmap() { return 0; }                 // Nothing loaded here.
  virtual void ReleaseBitmap();                             // Frees the own bitmap, empties the rectangle.
  virtual void SetCommandId(int id) { m_commandId = id; }
  virtual void DestroyControl();                            // Frees the own bitmap, rectangle 0,0,0,0.
  // Loads "%s//%s.bmp" of the name into the own bitmap: 0 when loaded, 1 otherwise.
  virtual int CreateControl(CWnd* parent, CToolTipCtrl* tooltip, CSkinGroup* group);
  // Own bitmap = the rectangle cut out of "%s//%s.bmp" of the bitmap name: 0, or 1 when
  // the rectangle is empty, the file is missing or the rectangle is not inside it.
  virtual int CutFromBase();
  virtual CSLDWND* GetSliderWindow() const { return nullptr; }
  virtual int GetCommandId() const { return m_commandId; }
  virtual RECT SetRect(const RECT* rect);                   // Stores rect when given; answers the rectangle.
  virtual CString Name(LPCSTR name = nullptr);              // Sets name and second name when given.
  virtual CString BitmapName(LPCSTR name = nullptr);
  virtual CString SecondName(LPCSTR name = nullptr);
  virtual CString LinkedName() const { return m_linkedName; }
  virtual CBitmapStatic* GetStaticWindow() const { return nullptr; }
  virtual void GetRect(RECT* rect) const { *rect = m_rect; }
  virtual CSkinButton* GetButtonWindow() const { return nullptr; }
  virtual CWnd* GetWindow() const;                          // The control of the object's kind, or null.
  virtual CSkinEditCtrl* GetEditWindow() const { return nullptr; }
  virtual int SetReadOnly(BOOL) { return 1; }

  void SetIndex(int n) { m_groupIndex = n; }
  int GetIndex() const { return m_groupIndex; }
  int GetKindIndex() const { return m_kindIndex; }
  int GetSizingMode() const { return m_sizingMode; }
  void SetSizingMode(int mode) { m_sizingMode = mode; }
  int GetMoveType() const { return m_moveType; }
  void SetMoveType(int type) { m_moveType = type; }
  int GetZoomType() const { return m_zoomType; }
  void SetZoomType(int type) { m_zoomType = type; }
  int GetLocationType() const { return m_locationType; }
  void SetLocationType(int type) { m_locationType = type; }
  int GetSliderLocType() const { return m_sliderLocType; }
  void SetSliderLocType(int type) { m_sliderLocType = type; }
  int GetButtonStyle() const { return m_buttonStyle; }
  void SetButtonStyle(int style) { m_buttonStyle = style; }
  double GetCornerRatio() const { return m_cornerRatio; }
  void SetCornerRatio(double ratio) { m_cornerRatio = ratio; }
  int GetEnableMask() const { return m_enableMask; }
  void SetEnableMask(int mask) { m_enableMask = mask; }
  int GetTextAlign() const { return m_textAlign; }
  BOOL IsEnabled() const { return m_enabled; }
  CNamedBitmap& GetBitmap() { return m_bitmap; }
  // With a non-zero enable mask: enabled exactly when every mask bit is set in the player state.
  void UpdateEnable(int playerState);

 protected:
  int m_buttonStyle = 0;
  int m_sliderLocType = 0;
  SkinFontRecord m_font;
  int m_locationType = -1;
  int m_sizingMode = 0;
  int m_moveType = 0;
  int m_zoomType = 0;
  int m_kindIndex = -1;
  int m_groupIndex = 0;
  int m_type = SKIN_OBJ;
  int m_sliderType = 0;
  int m_beginAngle = 0;
  int m_endAngle = 0;
  CString m_name;
  CString m_bitmapName;
  CString m_secondName;
  CString m_bitmapSetName;
  RECT m_rect = {0, 0, 0, 0};
  int m_commandId = 0;
  int m_captionId = 0;
  CString m_text;
  CNamedBitmap m_bitmap;
  CString m_linkedName;
  int m_enableMask = 0;
  int m_textAlign = 0;
  BOOL m_enabled = TRUE;
  double m_cornerRatio = 1.0;
};

// Makes the object's own bitmap the object's rectangle of source, copied through dc: 0, or 1 without dc or source.
int CopyBitmapPiece(CSkinObject* object, CDC* dc, CBitmap* source);
// A new typed object of the entry's type as a copy of it (the group owns it).
CSkinObject* CreateSkinObject(const CSkinObject& entry);
