// CSkinDialog: the base of the skinned top-level windows (control panel,
// channel-list panel, skinned guide). A dialog on the empty template 151 that
// takes one skin group, binds the subclass's element table to the group's
// objects, shapes itself from the group's background and mask bitmaps, lets
// the objects create their controls on it and, in the resizable zoom modes,
// stretches its background as a 13-piece frame and lays the objects out again.
#pragma once

#include <functional>
#include <memory>

#include "mfc/dc.h"
#include "mfc/dialog.h"
#include "mfc/gdi_objects.h"
#include "skin/BitmapStatic.h"
#include "skin/SkinGroup.h"

#define IDD_SKINDIALOG 151  // the empty pop-up template of every skinned window

// One row of a skinned window's static element table: the role of the skin object of that name.
struct SkinElementDesc {
  SkinElementDesc(LPCSTR name, int commandId, int enableMask, int captionId, LPCSTR text, int alignment,
                  int reserved1, int reserved2, int reserved3, LPCSTR bitmapSetName, double cornerRatio);
  virtual ~SkinElementDesc();

  CString name;          // the object's name (ignoring case); also stored as its name when not empty
  int commandId;         // control id of the object's window
  int enableMask;        // player-state bits that must all be set for the object to be enabled
  int reserved[3];
  int captionId;         // string resource of the caption when the text is empty
  int alignment;         // 0 left, 1 centre, 2 right
  CString text;
  CString bitmapSetName;  // stored when not empty
  double cornerRatio;
};

namespace skin {

// What the skinned windows ask of the main frame; the frame sets these at start.
struct FrameHooks {
  std::function<void(UINT vk)> processDigitKey;  // digit key-downs of a skinned window
  std::function<CString()> languageFile;         // the language file ("key=value" lines)
};
FrameHooks& Frame();

// Finds, for each row in order, the first object of the group named as the row (ignoring case)
// and applies the row; unmatched rows are skipped. 0 without a group, else 1.
int ApplyElementTable(CSkinGroup* group, const SkinElementDesc* rows, int count);

// Rectangles of the 13 frame pieces of a background of bw x bh from the ZOOM rectangles
// top, centre, bottom, left and right edge (location types 0 to 4).
void FramePieces(const RECT& top, const RECT& centre, const RECT& bottom, const RECT& left, const RECT& right, int bw,
                 int bh, RECT pieces[13]);
// Where each piece goes in a background stretched to w x h (pieces of a bw x bh background).
void StretchedPieces(const RECT pieces[13], int bw, int bh, int w, int h, RECT out[13]);

}  // namespace skin

class CSkinDialog : public CDialog {
 public:
  CSkinDialog(CWnd* parent, CSkinGroup* group);  // template 151, icon 128, zoom mode 0
  ~CSkinDialog() override;

  virtual BOOL IsTopmost() const { return m_topmost; }
  virtual int GetSliderPos(int commandId);             // 0 when the object has no slider
  virtual void SetTopmost(BOOL topmost);               // topmost or not at the current rectangle, shown
  virtual void SetSkinGroup(CSkinGroup* group);        // stores it and applies it
  virtual void SetSliderPos(int commandId, int pos);   // and repaints the slider
  virtual void SetSliderRange(int commandId, int minimum, int maximum, int step);
  virtual void SetAccelerators(HACCEL table) { m_accel = table; }
  virtual void SetZoomMode(int mode) { m_zoomMode = mode; }  // 0-3 fixed, 4+ resizable, 7 rectangular
  virtual void ToggleExtendedShape() {}                // the control panel switches its mask regions
  virtual int ApplySkin();                             // 1 when the group was applied
  virtual int BuildZoomFrame(LPCSTR backgroundName);   // the 13 pieces; 0 without the bitmap
  virtual int BindElementTable();                      // subclasses apply their table; 0 without a group
  virtual void OnSkinHook(int) {}
  virtual void RenderZoomedBackground();               // the background stretched to the window
  virtual void OnZoomPaint1() {}
  virtual void OnZoomPaint2() {}
  virtual void OnZoomPaint3() {}
  // Moves and sizes the window to the bitmap (centred near the desktop's bottom on the first application).
  virtual void LoadBackground(LPCSTR path, BOOL centre);
  // The window rectangle less the mask's black pixels: into out, else made the window region.
  virtual void BuildMaskRegion(LPCSTR path, CRgn* out);
  virtual void LoadMasks();                            // "<group>_Base_Mask" and "<group>_Base_Mask_Second"
  virtual void OnSkinApplied() {}                      // after the controls exist
  virtual void SetRegion(CRgn* region, BOOL redraw);   // a copy becomes the window region

  void SetPaintBackground(BOOL on) { m_paintBackground = on; }
  void SetExtendedShape(bool on) { m_extendedShape = on; }
  CSkinGroup* GetSkinGroup() const { return m_group; }
  int GetZoomMode() const { return m_zoomMode; }
  SIZE GetBaseSize() const { return SIZE{m_baseWidth, m_baseHeight}; }
  const RECT& GetPiece(int i) const { return m_pieces[i]; }
  const RECT& GetMaskBounds() const { return m_maskBounds; }  // of the first mask
  const RECT& GetSecondMaskBounds() const { return m_secondMaskBox.bounds; }
  CNamedBitmap& GetCurrentBackground() { return m_currentBackground; }
  CToolTipCtrl* GetToolTip() const { return m_tooltip.get(); }
  CRgn& GetMaskRegion(int i) { return i ? m_maskRegion2 : m_maskRegion1; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* mmi);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

  int m_bottomMargin = 0;
  int m_rightMargin = 0;
  int m_zoomMode = 0;
  BOOL m_paintBackground = FALSE;
  BOOL m_topmost = FALSE;
  int m_baseWidth = 0, m_baseHeight = 0;
  RECT m_maskBounds = {0, 0, 0, 0};
  RECT m_baseWindowRect = {0, 0, 0, 0};
  RECT m_pieces[13] = {};
  CNamedBitmap m_currentBackground;
  CNamedBitmap m_loadedBackground;
  CNamedBitmap m_spareBitmap;
  float m_xScale = 1.0f, m_yScale = 1.0f;
  CRgn m_maskRegion1, m_maskRegion2;
  HICON m_hIcon = nullptr;
  CSkinGroup* m_group;  // borrowed
  std::unique_ptr<CToolTipCtrl> m_tooltip;
  CBitmapStatic m_backgroundStatic;
  HACCEL m_accel = nullptr;
  bool m_extendedShape = false;
  // Bounding box and margins of a mask region.
  struct MaskBox {
    RECT bounds;
    int right, bottom;
  };
  MaskBox CurrentMaskBox() const;
  MaskBox m_secondMaskBox = {{0, 0, 0, 0}, 0, 0};

 private:
  void LoadTooltipTexts();
  void RegionFromCornerColor();
  CSLDWND* SliderOf(int commandId) const;  // the slider of the object with that command id, or null
};
