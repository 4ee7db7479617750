// Resource ids of the main program, shared by resources/quorvane.rc and the code.
#pragma once

#define IDR_MAINFRAME 128        // the frame's title, icon and menu
#define IDD_ABOUTBOX 100         // the About box
#define IDC_ABOUT_PROGRAM 1469   // hidden static naming the program; also its command text
#define IDC_ABOUT_NOTICE 1470    // the maker's notice
#define IDC_ABOUT_VERSION 1977   // program name and version
#define ID_APP_ABOUT 0xE140      // the About command
#define ID_STOP 32773            // "Stop": the current device back to live play or idle
#define ID_TOP_MOST 32817        // "Top Most": the frame stays above other windows
#define IDS_ABOUT_PROGRAM 1469   // the command text of the program when the language file has none
