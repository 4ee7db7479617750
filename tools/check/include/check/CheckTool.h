// The check tool's program: dialog 103 finds the maker's receivers while it
// is initialised, asks each for its device information, records the last
// one's name and type mask under HKEY_CURRENT_USER "Software\Zolta\Drivers\"
// and ends before it is ever shown. The dialog's tuning and capture bench
// (CheckBench.cpp) is kept for the commands its controls send.
#pragma once

#include <string>

#include "check/BdaGraphControl.h"
#include "check/SatelliteFile.h"
#include "win32/types.h"

constexpr const char* kDriversKey = "Software\\Zolta\\Drivers\\";

// What dialog 103 keeps between its commands.
struct CheckToolState {
  KXBDADeviceEntry devices[kMaxDevices] = {};
  int deviceCount = 0;
  kxsdk::DeviceInfo deviceInfo[kMaxDevices] = {};
  kxsdk::DeviceInfo lastDevice = {};  // all zero while no device's information was read
  kxsdk::DriverInfo driverInfo = {};  // of the device chosen on the bench
  int chosen = -1;                     // the bench's device, -1 none
  std::string lastFrequency, lastRate, lastKind;  // of the last tune, for the capture file's name
  SatelliteListEntry satellites[kMaxSatellites] = {};
  int lastSatellite = -1;
  TransponderListEntry transponders[kMaxTransponderEntries] = {};
  int lastTransponder = -1;
};

// WinMain: creates the graph object and the dialog, runs the message loop
// while the dialog exists; 0, or 1 when the dialog could not be made.
int CheckToolMain(HINSTANCE instance, int show);
// Creates dialog 103 (no owner, parameter 0x10000) and shows it; FALSE when it cannot be made.
BOOL InitInstance(HINSTANCE instance, int show);
INT_PTR CALLBACK CheckDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The start-up's work: lists the receivers, reads each one's device
// information in list order and records the last one read.
void RecordReceivers(CBdaGraphControl* graph, CheckToolState* state);
// Its steps: each listed device's information in list order (the last one read
// becomes state->lastDevice), and the registry values of the last device.
void QueryListedDevices(CBdaGraphControl* graph, CheckToolState* state);
void SaveLastDevice(const CheckToolState& state);
// Writes "Device_Type" (REG_DWORD) and "Device_Name" (REG_SZ); failures are ignored.
void SaveDeviceToRegistry(const char* name, DWORD typeMask);

// The tool's graph object and dialog state while CheckToolMain runs; null otherwise.
CBdaGraphControl* CheckToolGraph();
CheckToolState* CheckToolData();

// Dialog routines of the bench.
void FillLnbCombos(HWND dialog);
void DisableTuningControls(HWND dialog);
void UpdateCaptureStatus(HWND dialog);
// "2005-12-21-8-5-11954-27500-S.ts": local date and time, frequency, rate, kind.
std::string MakeCaptureFileName(const std::string& frequency, const std::string& rate, const std::string& kind);
// "<text at 26> <text at 34> driver ver.XX.XX FW ver.XX.XX" of a driver information block.
std::string FormatDriverInfo(const kxsdk::DriverInfo& info);
// The bench's WM_COMMAND handling; TRUE when the command was one of its own.
BOOL OnBenchCommand(HWND dialog, int id, int code);
