/*
 * Defines the process-wide settings and receiver flags with the values they hold until start-up
 * sets them.
 */
#include "app/AppGlobals.h"

CString g_strLanguageFile;
UINT g_nActivateMessage = 0;
BOOL g_bPasswordSet = FALSE;
BOOL g_bExitRequested = FALSE;
int g_nTunerCount = 0;
BOOL g_bSingleSatellite = FALSE;
BOOL g_bSingleTerrestrial = FALSE;
BOOL g_bSingleAnalog = FALSE;
BOOL g_bSingleOpenCable = FALSE;
BOOL g_bOpenScanFirst = FALSE;
BOOL g_bSwitchW = FALSE;
