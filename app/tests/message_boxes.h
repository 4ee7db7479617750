// The message boxes and other modals of a test: answered by script, their texts kept.
#pragma once

#include <string>
#include <vector>

#include "win32/msgbox.h"
#include "win32/scripted.h"

namespace apptest {

// Answers the next count message boxes with answer; their texts go to shown, the last
// one's flags to flags.
inline void AnswerMessageBoxes(std::vector<std::string>* shown, int count = 1, INT_PTR answer = IDOK,
                               UINT* flags = nullptr) {
  for (int i = 0; i < count; ++i)
    win32::QueueModalScript(win32::kModalMessageBox, [=](const win32::ModalShown& box) {
      shown->push_back(box.text);
      if (flags) *flags = box.flags;
      return answer;
    });
}

// The texts of the modals of the kind shown since the modals were last cleared, in order.
inline std::vector<std::string> ModalTexts(const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& m : win32::ModalHistory())
    if (m.kind == kind) out.push_back(m.text);
  return out;
}
inline std::vector<std::string> MessageBoxTexts() { return ModalTexts(win32::kModalMessageBox); }

}  // namespace apptest
