// Layout checks of the satellite dialogs: controls with their rectangles in a
// window's client coordinates lie inside its client area, none over another.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "mfc/wnd.h"

namespace sattest {

inline CRect ClientRectOf(CWnd* window, HWND control) {
  CRect rect;
  ::GetWindowRect(control, &rect);
  window->ScreenToClient(&rect);
  return rect;
}

// controls: (id, rectangle) pairs.
inline void ExpectInsideWithoutOverlap(CWnd* window, const std::vector<std::pair<int, CRect>>& controls) {
  CRect client;
  window->GetClientRect(&client);
  for (size_t i = 0; i < controls.size(); ++i) {
    const auto& [id, rect] = controls[i];
    CRect inside;
    EXPECT_TRUE(inside.IntersectRect(&rect, &client) && inside == rect) << id;
    for (size_t j = i + 1; j < controls.size(); ++j) {
      CRect both;
      EXPECT_FALSE(both.IntersectRect(&rect, &controls[j].second)) << id << " " << controls[j].first;
    }
  }
}

}  // namespace sattest
