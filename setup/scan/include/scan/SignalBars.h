// The strength and quality bars of a scan page: two level bars laid over the
// page's hidden placeholders, with the percent labels beside them. Each bar
// paints itself whole, so a shorter bar leaves no rest of the longer one.
#pragma once

#include <memory>

#include "skin/FrameStatic.h"

class CSignalBar : public CStaticFrame {
 public:
  // The bar at percent (clamped to 0 .. 100) of its width, in color.
  void SetLevel(int percent, COLORREF color);
  int GetLevel() const { return m_nLevel; }
  COLORREF GetColor() const { return m_color; }
  void Draw(CDC* dc);  // the page's background, then the level bar

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  int m_nLevel = 0;
  COLORREF m_color = 0;
};

class CSignalBars {
 public:
  static constexpr COLORREF kLockedColor = RGB(0, 255, 0);
  static constexpr COLORREF kUnlockedColor = RGB(255, 0, 0);

  // Creates the bars over the placeholders' rectangles; labels get "%d%%".
  void Create(CWnd* page, int strengthPlaceholder, int qualityPlaceholder, int strengthLabel, int qualityLabel);
  void Destroy();
  // Both values clamped to 0 .. 100; green while locked, else red.
  void Show(int strength, int quality, bool locked);
  void Paint(bool locked);  // the page's repaint: both bars in the colour of the lock
  CSignalBar* Strength() const { return m_strength.get(); }
  CSignalBar* Quality() const { return m_quality.get(); }
  static int Clamp(int percent) { return percent < 0 ? 0 : percent > 100 ? 100 : percent; }

 private:
  CWnd* m_page = nullptr;
  int m_strengthLabel = 0;
  int m_qualityLabel = 0;
  std::unique_ptr<CSignalBar> m_strength;
  std::unique_ptr<CSignalBar> m_quality;
};
