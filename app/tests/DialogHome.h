// A home for tests of the dialogs that take the main frame from the
// application's main window: the program's templates, a language file with
// the test's own texts, and modals recorded and scripted.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "language_file.h"
#include "app/AppGlobals.h"
#include "app/ViewerApp.h"
#include "mfc/app.h"
#include "sarn/temp_home.h"
#include "win32/controls.h"
#include "win32/scripted.h"

namespace apptest {

class DialogHomeTest : public sarn::test::HomeTest {
 protected:
  explicit DialogHomeTest(const char* appName) : app_(appName) {}

  // From SetUp: the frame the dialogs find and the language file's lines.
  void SetUpDialogs(CWnd* frame, const std::string& language) {
    win32::RegisterControlClasses();  // as the program's start does
    std::string error;
    ASSERT_TRUE(CViewerApp::LoadProgramResources(&error)) << error;
    languageFile_.Use(home_, language);
    app_.m_pMainWnd = frame;
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
  }
  void TearDown() override {
    app_.m_pMainWnd = nullptr;
    win32::ClearModalScripts();
  }

  CWinApp app_;
  TestLanguage languageFile_;
};

}  // namespace apptest
