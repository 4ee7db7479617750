// A test home with the list folders, a frame of the given type whose list
// files lie there, and the 32-bit count that follows a list file's header.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sarn/temp_home.h"

namespace apptest {

inline std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Frame is CMainFrameLists or a frame built on it.
template <class Frame>
class ListHomeTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    home_.Write("List/.keep", "");
    home_.Write("Favorite List/.keep", "");
    frame_.m_strInstallPath = "C:";
    frame_.CreateProgramListFile();
  }

  Frame frame_;
};

}  // namespace apptest
