// The seven typed skin objects: each is made by the skin loader as a copy of a
// loaded entry, creates its control when a skinned window applies its skin, and
// moves, stretches or scales that control when the window is resized.
#pragma once

#include <memory>

#include "skin/BitmapStatic.h"
#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"
#include "skin/SkinObject.h"
#include "skin/SkinSlider.h"

namespace skin {

// How a control follows a window resized by dx, dy in sizing modes up to 7.
enum class Anchoring { Info, Slider, ButtonOrEdit };
// The control's new rectangle for its move and zoom types; false when the control stays.
bool AnchoredRect(Anchoring kind, int moveType, int zoomType, const RECT& skinRect, int dx, int dy, RECT* out);
// The skin rectangle scaled by the window's factors (sizing modes above 7), each product truncated.
RECT ScaledRect(const RECT& skinRect, float xScale, float yScale);
// The text after the last newline of a string resource: the tooltip part.
CString TooltipPart(const CString& resource);

}  // namespace skin

// A background piece: its rectangle never changes; its bitmap is the named file.
class CSkinBase : public CSkinObject {
 public:
  explicit CSkinBase(const CSkinObject& entry);
  int LoadOwnBitmap() override;  // the piece cut from the background; 0
  int CutFromBase() override;    // the whole "<bitmap name>.BMP"; 1 when missing
  RECT SetRect(const RECT* rect) override;  // answers the rectangle, changes nothing
};

// A bitmap of its own file; no window.
class CSkinBmp : public CSkinObject {
 public:
  explicit CSkinBmp(const CSkinObject& entry);
  void Layout(float xScale, float yScale, const RECT& newRect, const RECT& baseRect) override;  // keeps the scales
  int LoadOwnBitmap() override;  // "<name>.BMP", else the piece of the background (1)
  // Loads "%s//%s.bmp" of the name (0), else its own bitmap (1); nothing when it belongs to a slider.
  int CreateControl(CWnd* parent, CToolTipCtrl* tooltip, CSkinGroup* group) override;
  float GetXScale() const { return m_xScale; }
  float GetYScale() const { return m_yScale; }

 private:
  float m_yScale = 1.0f;
  float m_xScale = 1.0f;
};

// An information field: a bitmap static showing its piece of the background.
class CSkinInfo : public CSkinObject {
 public:
  explicit CSkinInfo(const CSkinObject& entry);
  ~CSkinInfo() override;
  void Layout(float xScale, float yScale, const RECT& newRect, const RECT& baseRect) override;
  void Show(BOOL show) override;
  int LoadOwnBitmap() override;
  void DestroyControl() override;
  int CreateControl(CWnd* parent, CToolTipCtrl* tooltip, CSkinGroup* group) override;
  CBitmapStatic* GetStaticWindow() const override;  // null before the control exists

 private:
  std::unique_ptr<CBitmapStatic> m_static;
};

// A frame piece that marks the background's nine-patch for resizing; its static stays hidden.
class CSkinZoom : public CSkinObject {
 public:
  explicit CSkinZoom(const CSkinObject& entry);
  ~CSkinZoom() override;
  void Show(BOOL show) override;  // always hides
  int LoadOwnBitmap() override;
  void DestroyControl() override;
  int CreateControl(CWnd* parent, CToolTipCtrl* tooltip, CSkinGroup* group) override;
  CBitmapStatic* GetStaticWindow() const override;

 private:
  std::unique_ptr<CBitmapStatic> m_static;
};

// A skinned button with its four state images (normal, down, hover, grey) and caption.
class CSkinBtn : public CSkinObject {
 public:
  explicit CSkinBtn(const CSkinObject& entry);
  ~CSkinBtn() override;
  void SetFont(CFont* font) override;  // a non-null font goes to the button
  CString GetLabel() const override;    // the button's caption without leading blanks
  void SetLabel(LPCSTR text, int alignment) override;
  void Layout(float xScale, float yScale, const RECT& newRect, const RECT& baseRect) override;
  BOOL GetToggle() const override;
  void SetToggle(BOOL toggled) override;  // and repaints with erasing
  void Show(BOOL show) override;
  // "<name>U.BMP" present: each state image loads its own file; else the own bitmap is cut. 0.
  int LoadOwnBitmap() override;
  void ReleaseBitmap() override {}
  void DestroyControl() override;
  // The owner-drawn button at the rectangle with the command id; its images from its own
  // files, else cut from the group's four state backgrounds; a tooltip from the string table.
  int CreateControl(CWnd* parent, CToolTipCtrl* tooltip, CSkinGroup* group) override;
  RECT SetRect(const RECT* rect) override;     // also on the four state images
  CString Name(LPCSTR name = nullptr) override;  // renames the state images too
  CString BitmapName(LPCSTR name = nullptr) override;
  CSkinButton* GetButtonWindow() const override;  // null before the control exists
  CSkinBmp& GetStateImage(int i) { return *m_images[i & 3]; }  // 0 U, 1 D, 2 H, 3 X
  CFont* GetCaptionFont() const { return m_captionFont.get(); }

 private:
  void NameImages();

  COLORREF m_colors[4] = {0, 0x808080, 0xFF0000, 0xFF00FF};  // normal, disabled, hover, pressed
  std::unique_ptr<CFont> m_captionFont;
  std::unique_ptr<CSkinBmp> m_images[4];
  std::unique_ptr<CSkinButton> m_button;
};

// A slider of the kind its slider type and the group's sizing mode choose.
class CSkinSld : public CSkinObject {
 public:
  explicit CSkinSld(const CSkinObject& entry);
  ~CSkinSld() override;
  void Layout(float xScale, float yScale, const RECT& newRect, const RECT& baseRect) override;
  void Show(BOOL show) override;
  int LoadOwnBitmap() override;  // the piece of the background; 0
  void DestroyControl() override;
  // The slider with its track "<name>_Base.bmp" (else its piece) and thumb "<name>.bmp";
  // 1 for a slider type above 15.
  int CreateControl(CWnd* parent, CToolTipCtrl* tooltip, CSkinGroup* group) override;
  CSLDWND* GetSliderWindow() const override;

 private:
  std::unique_ptr<CSLDWND> m_slider;
};

// A skinned edit box with its own font.
class CSkinEdit : public CSkinObject {
 public:
  explicit CSkinEdit(const CSkinObject& entry);
  ~CSkinEdit() override;
  void SetNumeric(BOOL digitsOnly) override;
  void SetFont(CFont* font) override;  // sent when the box exists and has a font of its own
  void SetLabel(LPCSTR text, int alignment) override;  // the box's text; no copy is kept
  void Layout(float xScale, float yScale, const RECT& newRect, const RECT& baseRect) override;
  void Show(BOOL show) override;
  int LoadOwnBitmap() override;
  void DestroyControl() override;
  // The edit box (multi-line when the slider type is 0) at the rectangle with the command id.
  int CreateControl(CWnd* parent, CToolTipCtrl* tooltip, CSkinGroup* group) override;
  CSkinEditCtrl* GetEditWindow() const override;
  int SetReadOnly(BOOL readOnly) override;  // EM_SETREADONLY's answer, 0 without the box
  CFont* GetOwnFont() const { return m_ownFont.get(); }

 private:
  std::unique_ptr<CFont> m_ownFont;
  std::unique_ptr<CSkinEditCtrl> m_edit;
};

namespace skin {
// The slider a slider type makes in a sizing mode (null above 15).
std::unique_ptr<CSLDWND> MakeSlider(int sliderType, int sizingMode, int beginAngle, int endAngle);
}  // namespace skin
