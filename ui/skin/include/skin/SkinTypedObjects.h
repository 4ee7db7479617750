// The seven typed skin objects: each is made by the skin loader as a copy of a
// loaded entry, creates its control when a skinned window applies its skin, and
// moves, stretches or scales that control when the window is resized.
#pragma once

#include <memory>

#include "skin/BitmapStatic.h"
#include "skin/SkinObject.h"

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
