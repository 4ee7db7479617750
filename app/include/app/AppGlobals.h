// Process-wide state of the main program, set at start-up.
#pragma once

#include "mfc/cstring.h"
#include "win32/types.h"

constexpr char kActivateMessageName[] = "{CAE549C8-83E9-4266-8AE4-2051746EA788}";
constexpr char kSingleInstanceMutexName[] = "{A3673CEC-FD36-42af-8ABC-394DBBA881F2}";
// Created by no part of the system: its presence stops the start.
constexpr char kStartBlockMutexName[] = "{7D8852F5-4684-4a73-96BC-9058DCD7EBD7}";
constexpr char kMainWindowClassName[] = "SarnoviteClass";

extern CString g_strLanguageFile;   // "<PATH>\Language\<Language>.txt", built once at start
extern UINT g_nActivateMessage;     // number of the registered activate message
extern BOOL g_bPasswordSet;         // a recording / parental password is stored
extern BOOL g_bExitRequested;       // no usable receiver: the frame is not shown
extern int g_nTunerCount;           // tuner records found by the start-mode 2 probe
extern BOOL g_bSingleSatellite;     // receiver-kind flags of a single tuner record
extern BOOL g_bSingleTerrestrial;
extern BOOL g_bSingleAnalog;
extern BOOL g_bSingleOpenCable;
extern BOOL g_bOpenScanFirst;       // the first-run setup opens the channel scan
extern BOOL g_bSwitchW;             // the command line holds "/w"
