// CNorvueApp: the viewer program's application object: resources, the mode
// from the command line, the frame and its title.
#pragma once

#include <string>
#include <vector>

#include "mfc/app.h"

class CNorvueApp : public CWinApp {
 public:
  CNorvueApp() : CWinApp("Norvue") {}
  BOOL InitInstance() override;
  afx_msg void OnAppAbout();  // the About box, modal

  // The first argument after the program that is not a switch, read as a
  // decimal number: the subtitle page; 0 (teletext mode) for anything else.
  static int SubtitlePageFromArguments(const std::vector<std::string>& args);
  static bool LoadProgramResources(std::string* error);  // resources/norvue.rc

  DECLARE_MESSAGE_MAP()
};
