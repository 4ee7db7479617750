// The main frame as the dialogs and pages find it: the application's main window.
#pragma once

class CMainFrame;

// The application's main window when it is the frame; null without one.
CMainFrame* AppMainFrame();
