// The default skin of a new home, loaded as the frame loads its skin.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "skin/SkinBitmap.h"
#include "skin/SkinSet.h"
#include "win32/folders.h"
#include "win32/home.h"

namespace paneltest {

// Fills the test home as a new home is filled, makes its default skin the current
// skin folder and loads the skin file into the set.
inline void LoadDefaultSkin(const std::string& home, CSkinSet* set) {
  ASSERT_TRUE(win32::PopulateHome(home));
  g_strSkinFolder = "C:\\Skins\\default\\";
  SetCurrentDirectoryA("C:\\Skins\\default");
  ASSERT_EQ(set->Load("C:\\Skins\\default\\default.SKN", 0), 1);
}

}  // namespace paneltest
