// The slider variants of skins: the rotary knob and the frame slider, drawn as
// one frame of a series, and the slider whose thumb is a window of its own.
#pragma once

#include "skin/BitmapStatic.h"
#include "skin/SkinBitmapSet.h"
#include "skin/SkinSlider.h"

namespace skin {

// What the knob's angle map needs: the window's client rectangle, the range and the angles.
struct KnobGeometry {
  RECT client = {0, 0, 0, 0};
  int minimum = 0, maximum = 100;
  int beginAngle = 0, endAngle = 0;
  int angleOffset = 0;  // 90 for types 4 and 5, 0 for 6 and 7
  bool mirror = false;  // types 5 and 7
};
// The value under a point: the pointer's share of a whole turn times the range, scaled
// by the sweep, from the minimum; current when the point lies outside the sweep, 0 brought
// into the range when the window is empty.
int KnobValueFromPoint(const KnobGeometry& k, int x, int y, int current);
// The frame that shows pos among n frames; 0 for an empty range or no frames.
int FrameIndex(int pos, int minimum, int maximum, int frames);

}  // namespace skin

// Shared by the two frame variants: frames from a strip, no thumb.
class CFrameSliderBase : public CSLDWND {
 public:
  explicit CFrameSliderBase(int type) : CSLDWND(type) {}
  // The handle (taken over) gives the cell size; frames from "%s//%s.bmp" of framesName.
  BOOL SetBitmaps(HBITMAP cell, LPCSTR framesName, int unused) override;
  // Background from "%s//%s.bmp" of its name; frames with the cell size set before.
  BOOL SetBitmapFiles(LPCSTR backgroundName, LPCSTR framesName, int unused) override;
  void Draw(CDC* dc) override;                  // The frame of the position at the top-left.
  void BuildRegion(CDC* dc) override;           // Applied to the window.
  void OnZoom(int, int, const RECT&, const RECT&) override {}
  int GetFrameCount() const { return m_frameCount; }
  int CurrentFrame() const { return skin::FrameIndex(m_pos, m_minimum, m_maximum, m_frameCount); }

 protected:
  BOOL LoadFrames(LPCSTR framesName);
  int m_frameCount = 0;
  CSkinBitmapSet m_frames;
};

class CRoundSldWnd : public CFrameSliderBase {
 public:
  CRoundSldWnd(int type, int beginAngle, int endAngle);  // Types 4 to 7.
  BOOL Create(CWnd* parent, const RECT& rect, UINT commandId, CSkinObject* owner) override;  // Cut by frame 0.
  int ValueFromPoint(POINT p) const override;

 private:
  int m_angleOffset;
  BOOL m_mirror;
};

class CSLDWNDEX : public CFrameSliderBase {
 public:
  explicit CSLDWNDEX(int type) : CFrameSliderBase(type) {}  // Types 0 to 3.
  BOOL Create(CWnd* parent, const RECT& rect, UINT commandId, CSkinObject* owner) override;
};

class CSLDWNDEXST : public CSLDWND {
 public:
  explicit CSLDWNDEXST(int type) : CSLDWND(type) {}  // Types 0 to 3.
  // The thumb window first (a sibling below the slider), then the slider window.
  BOOL Create(CWnd* parent, const RECT& rect, UINT commandId, CSkinObject* owner) override;
  BOOL SetBitmaps(HBITMAP background, LPCSTR thumbName, int unused) override;
  void Draw(CDC* dc) override;
  void DrawBackground(CDC* dc) override;  // At its own size grown by the zoom amounts.
  CBitmapStatic& GetThumbWindow() { return m_thumbWindow; }
  POINT ThumbWindowPos() const;           // Where the thumb window goes for the position.

 protected:
  SIZE ThumbSize() const override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  RECT m_createRect = {0, 0, 0, 0};
  CBitmapStatic m_thumbWindow;
  CTransparentBitmap m_stTransparent;
  CNamedBitmap m_stThumbs[4];
  CRgn m_stThumbRegion;
  CString m_thumbName;
};
