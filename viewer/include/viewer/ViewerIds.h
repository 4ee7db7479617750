// Resource, command, control and message numbers of the viewer, shared by
// resources/norvue.rc and the code.
#pragma once

#define IDR_NORVUE 128            // document template string, icon, menu and accelerators
#define IDD_NORVUE_ABOUT 100      // the About box
#define IDD_GOTO_PAGE 132         // the go-to dialog
#define IDD_FIND_PAGE 136         // the find dialog
#define IDC_LINK_CURSOR 135       // the cursor shown over a link
#define IDR_NORVUE_TOOLBAR 139    // the toolbar the combo boxes sit on

#define IDC_PAGE_COMBO 1008       // page combo box (toolbar and go-to dialog)
#define IDC_SUBPAGE_COMBO 1010    // subpage combo box (toolbar and go-to dialog)
#define IDC_FIND_LIST 1011        // result list of the find dialog
#define IDC_FIND_TEXT 1012        // text to find
#define IDC_FIND_RUN 1013         // Find button
#define IDC_FIND_EXIT 1015        // Exit button

#define ID_SAVE_SUBPAGE 32774     // File / Save / Current SubPage
#define ID_SAVE_PAGE 32775        // File / Save / Current Page
#define ID_SAVE_MAGAZINE 32776    // File / Save / Magazine
#define ID_FULL_SCREEN 32777      // Window / Full Screen
#define ID_GOTO_PAGE 32778        // View / GoTo
#define ID_PREVIOUS_PAGE 32779    // View / Previous
#define ID_NEXT_PAGE 32780        // View / Next
#define ID_HOLD_PAGE 32781        // View / Hold
#define ID_FLASH_PAGE 32782       // View / Flash (release)
#define ID_SAVE_PICTURE 32784     // File / Save As (BMP export)

#define ID_NORVUE_OPEN 57601      // File / Open (.ttx)
#define ID_NORVUE_SAVE 57603      // the document's Save (Ctrl+S)
#define ID_NORVUE_PRINT 57607
#define ID_NORVUE_PRINT_DIRECT 57608
#define ID_NORVUE_PRINT_PREVIEW 57609
#define ID_NORVUE_PRINT_SETUP 57606
#define ID_NORVUE_MRU_FILE1 57616
#define ID_NORVUE_FIND 57636      // Edit / Find
#define ID_NORVUE_ABOUT 57664
#define ID_NORVUE_EXIT 57665

#define IDS_BMP_OK 61446          // "OK": the glyph picture was read
#define IDS_BMP_CANT_OPEN 61447
#define IDS_BMP_READ_ERROR 61448
#define IDS_BMP_NOT_BMP 61449
#define IDS_BMP_COMPRESSED 61450
#define IDS_BMP_OUT_OF_MEMORY 61451
#define IDS_BMP_CORRUPT_PALETTE 61452
#define IDS_BMP_ALLOC_FAILED 61453
#define IDS_LABEL_PAGE 61460      // "Page"
#define IDS_LABEL_SUBPAGE 61461   // "Sub Page"
#define IDS_DETECTING 61462       // "Status : Detecting ..."
#define IDS_VIEWER_TITLE 61463    // "Teletext Viewer"
#define IDS_TTX_FILTER 61464      // ".ttx" file dialog filter
#define IDS_BMP_FILTER 61465      // picture export filter

#define NORVUE_TIMER_ID 1
