// The tuning and capture bench of dialog 103: device choice, LNB presets,
// tuning by the tuner's source type, the capture commands and the status.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "check/CaptureSink.h"
#include "check/CheckIds.h"
#include "check/CheckTool.h"
#include "mfc/filedlg.h"
#include "win32/clock.h"
#include "win32/commctrl.h"
#include "win32/controls.h"
#include "win32/dialog.h"
#include "win32/drive.h"
#include "win32/file.h"
#include "win32/folders.h"
#include "win32/handle.h"
#include "win32/msgbox.h"
#include "win32/window.h"

namespace {

// Longer texts are cut to 511 characters; an empty control gives an empty string.
std::string Text(HWND dialog, int id) {
  char buf[512] = {};
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

// A decimal number of at most nine digits (so every use stays in 32 bits); false for anything else.
bool Number(const std::string& text, ULONG* value) {
  if (text.empty() || text.size() > 9) return false;
  ULONG v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<ULONG>(c - '0');
  }
  *value = v;
  return true;
}

void Enable(HWND dialog, std::initializer_list<int> ids, bool on) {
  for (int id : ids) EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

void Select(HWND dialog, int id, int index) { SendDlgItemMessage(dialog, id, CB_SETCURSEL, index, 0); }
// Gives -1 when nothing is selected, which callers must handle before using it as an index.
int Selected(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0)); }

constexpr std::initializer_list<int> kSatelliteInputs = {
    IDC_CHECK_FREQUENCY, IDC_CHECK_VERTICAL, IDC_CHECK_HORIZONTAL, IDC_CHECK_LNB_POWER, IDC_CHECK_DISEQC,
    IDC_CHECK_TONE,      IDC_CHECK_LNB_TYPE, IDC_CHECK_LOF1,       IDC_CHECK_LOF_SWITCH, IDC_CHECK_LOF2,
    IDC_CHECK_SYMBOL_RATE, IDC_CHECK_EMULATOR, IDC_CHECK_SATELLITE};
constexpr std::initializer_list<int> kTerrestrialInputs = {IDC_CHECK_FREQUENCY, IDC_CHECK_BANDWIDTH};
constexpr std::initializer_list<int> kCableInputs = {IDC_CHECK_FREQUENCY, IDC_CHECK_SYMBOL_RATE, IDC_CHECK_CONSTELLATION};
constexpr std::initializer_list<int> kAtscInputs = {IDC_CHECK_FREQUENCY};
// Holds every control of the four lists above. A new input belongs here as well as in the list of
// its kind, or EnableInputsOf would not disable it and ChooseDevice would not clear it.
constexpr std::initializer_list<int> kAllInputs = {
    IDC_CHECK_FREQUENCY,  IDC_CHECK_BANDWIDTH, IDC_CHECK_VERTICAL,    IDC_CHECK_HORIZONTAL,   IDC_CHECK_LNB_POWER,
    IDC_CHECK_DISEQC,     IDC_CHECK_TONE,      IDC_CHECK_LNB_TYPE,    IDC_CHECK_LOF1,         IDC_CHECK_LOF_SWITCH,
    IDC_CHECK_LOF2,       IDC_CHECK_SYMBOL_RATE, IDC_CHECK_CONSTELLATION, IDC_CHECK_EMULATOR, IDC_CHECK_SATELLITE};

// Switches everything off first, then on again only what the kind uses. The mask is compared as a
// whole, so 0 or a mix of kinds leaves all inputs disabled.
void EnableInputsOf(HWND dialog, uint32_t typeMask) {
  Enable(dialog, kAllInputs, false);
  if (typeMask == kxsdk::kTunerSatellite) Enable(dialog, kSatelliteInputs, true);
  else if (typeMask == kxsdk::kTunerTerrestrial) Enable(dialog, kTerrestrialInputs, true);
  else if (typeMask == kxsdk::kTunerCable) Enable(dialog, kCableInputs, true);
  else if (typeMask == kxsdk::kTunerAtsc) Enable(dialog, kAtscInputs, true);
}

void SetLnbPreset(HWND dialog, int preset) {
  // Each row holds the first oscillator, the second oscillator and the switch frequency in MHz, in
  // the order of the LNB type items added by FillLnbCombos. Item 1, "Universal LNB", thus fills in
  // 9750, 10600 and 11700. An index outside the table, such as -1 for no selection, leaves the
  // fields as they are.
  static const ULONG kPresets[3][3] = {{5150, 5750, 0}, {9750, 10600, 11700}, {0, 11300, 0}};
  if (preset < 0 || preset > 2) return;
  SetDlgItemInt(dialog, IDC_CHECK_LOF1, kPresets[preset][0], FALSE);
  SetDlgItemInt(dialog, IDC_CHECK_LOF2, kPresets[preset][1], FALSE);
  SetDlgItemInt(dialog, IDC_CHECK_LOF_SWITCH, kPresets[preset][2], FALSE);
}

// Makes the selected list entry the current device. The device is opened just long enough to read
// its driver information and is closed again; Tune opens it anew. If opening fails, the choice
// stands and the driver line is formatted from zeroes.
void ChooseDevice(HWND dialog, CBdaGraphControl* graph, CheckToolState* state) {
  const int j = Selected(dialog, IDC_CHECK_DEVICE);
  graph->CloseDevice();
  state->chosen = j >= 0 && j < state->deviceCount ? j : -1;
  state->driverInfo = {};
  if (state->chosen >= 0) {
    const KXBDADeviceEntry& d = state->devices[j];
    if (SUCCEEDED(graph->OpenDevice(static_cast<int>(d.tunerNumber), d.name))) graph->GetDriverInfo(&state->driverInfo);
    graph->CloseDevice();
  }
  SetDlgItemText(dialog, IDC_CHECK_DRIVER_LINE, FormatDriverInfo(state->driverInfo).c_str());
  SetDlgItemText(dialog, IDC_CHECK_DEVICE_LINE, "");
  for (int id : kAllInputs) SetDlgItemText(dialog, id, "");
  // The arrays devices and deviceInfo share one index. Without a chosen device the mask is 0,
  // which ends in the "not supported" text with all inputs disabled.
  const uint32_t mask = state->chosen >= 0 ? state->deviceInfo[j].tunerKind : 0;
  EnableInputsOf(dialog, mask);
  const char* found = "NOT SUPPORT THIS DEVICE";
  switch (mask) {
    case kxsdk::kTunerSatellite:
      found = "Satellite BDA device found";
      SetDlgItemText(dialog, IDC_CHECK_FREQUENCY_LABEL, "Frequency, MHz");
      Select(dialog, IDC_CHECK_LNB_TYPE, 1);
      // Selecting a combo item from code sends no CBN_SELCHANGE, so the preset's values have to be
      // filled in here.
      SetLnbPreset(dialog, 1);
      CheckRadioButton(dialog, IDC_CHECK_VERTICAL, IDC_CHECK_HORIZONTAL, IDC_CHECK_VERTICAL);
      break;
    case kxsdk::kTunerTerrestrial: found = "Terrestrial BDA device found"; break;
    case kxsdk::kTunerCable: found = "Cable BDA device found"; break;
    case kxsdk::kTunerAtsc: found = "ATSC device found"; break;
  }
  SetDlgItemText(dialog, IDC_CHECK_STATUS_LINE, found);
}

// The tune of the open device's kind from the inputs; E_INVALIDARG for missing or invalid ones.
HRESULT TuneFromInputs(HWND dialog, CBdaGraphControl* graph, CheckToolState* state) {
  ULONG frequency = 0, rate = 0, bandwidth = 0, lof1 = 0, lofSwitch = 0, lof2 = 0, constellation = 0;
  const std::string f = Text(dialog, IDC_CHECK_FREQUENCY);
  if (!Number(f, &frequency) || frequency == 0) return E_INVALIDARG;
  // Frequency, rate and kind are remembered as typed, because Tune builds the proposed file name
  // from them after a lock.
  state->lastFrequency = f;
  switch (graph->SourceType()) {
    case kSourceSatellite: {
      // The single | is needed: both calls must run to fill both variables, and || would skip the
      // second after a valid first field. One valid oscillator is enough; the other then stays 0,
      // as does an unreadable switch frequency.
      const bool haveLof = Number(Text(dialog, IDC_CHECK_LOF1), &lof1) | Number(Text(dialog, IDC_CHECK_LOF2), &lof2);
      Number(Text(dialog, IDC_CHECK_LOF_SWITCH), &lofSwitch);
      // The frequency is typed in MHz here and multiplied by 1000 below; 4294967 is the largest
      // value that still fits 32 bits afterwards.
      if (!haveLof || !Number(Text(dialog, IDC_CHECK_SYMBOL_RATE), &rate) || frequency > 4294967) return E_INVALIDARG;
      kxsdk::LnbData lnb{};
      lnb.power = Selected(dialog, IDC_CHECK_LNB_POWER) == 1 ? 1 : 0;
      lnb.lowOscillatorMHz = lof1;
      lnb.highOscillatorMHz = lof2;
      lnb.switchMHz = lofSwitch;
      // The combo positions are the values sent: tone 0 to 2 for AUTO, OFF and ON, port 0 for none
      // and 1 to 4 for A to D. No selection gives -1 and is turned into 0.
      const int tone = Selected(dialog, IDC_CHECK_TONE), port = Selected(dialog, IDC_CHECK_DISEQC);
      lnb.toneMode = static_cast<uint8_t>(tone >= 0 && tone <= 2 ? tone : 0);
      lnb.diseqcPort = static_cast<uint8_t>(port >= 0 && port <= 4 ? port : 0);
      state->lastRate = Text(dialog, IDC_CHECK_SYMBOL_RATE);
      state->lastKind = "S";
      return graph->TuneSatellite(frequency * 1000, rate, lof1, lofSwitch, lof2,
                                  IsDlgButtonChecked(dialog, IDC_CHECK_HORIZONTAL) == BST_CHECKED, &lnb);
    }
    case kSourceTerrestrial:
      // This kind has no symbol rate, so the bandwidth takes its place in the file name. The
      // permitted range is checked in TuneTerrestrial.
      if (!Number(Text(dialog, IDC_CHECK_BANDWIDTH), &bandwidth)) return E_INVALIDARG;
      state->lastRate = Text(dialog, IDC_CHECK_BANDWIDTH);
      state->lastKind = "T";
      return graph->TuneTerrestrial(frequency, bandwidth);
    case kSourceCable:
      if (!Number(Text(dialog, IDC_CHECK_SYMBOL_RATE), &rate) ||
          !Number(Text(dialog, IDC_CHECK_CONSTELLATION), &constellation))
        return E_INVALIDARG;
      state->lastRate = Text(dialog, IDC_CHECK_SYMBOL_RATE);
      state->lastKind = "C";
      return graph->TuneCable(frequency, rate, static_cast<int>(constellation));
    case kSourceAtsc:
      // The offset is subtracted from an unsigned number, so anything up to 1750 would give 0 or
      // wrap to a huge value. An input of 473000 is tuned as 471250.
      if (frequency <= 1750) return E_INVALIDARG;
      state->lastRate = "6";
      state->lastKind = "ATSC";
      return graph->TuneAtsc(frequency - 1750, 6);
  }
  return E_FAIL;
}

// Opens the chosen device, tunes it from the inputs and, on a lock, moves the dialog from tuning
// to capturing. The device stays open until ResetTune, another device choice or a failed tune
// closes it.
void Tune(HWND dialog, CBdaGraphControl* graph, CheckToolState* state) {
  if (state->chosen < 0) return;
  const KXBDADeviceEntry& d = state->devices[state->chosen];
  HRESULT hr = graph->OpenDevice(static_cast<int>(d.tunerNumber), d.name);
  if (SUCCEEDED(hr)) {
    SetDlgItemText(dialog, IDC_CHECK_STATUS_LINE, "Locking Transponder...");
    hr = TuneFromInputs(dialog, graph, state);
  }
  if (FAILED(hr)) {
    // Invalid arguments are reported for bad input fields as well as for values the tune methods
    // refuse, such as a bandwidth of 9.
    SetDlgItemText(dialog, IDC_CHECK_STATUS_LINE, hr == E_INVALIDARG ? "FAILED: Invalid Arguments!" : "FAILED!");
    // Without this the device would stay open, and the next OpenDevice would return 1 without
    // building a new graph.
    graph->CloseDevice();
    return;
  }
  SetDlgItemText(dialog, IDC_CHECK_STATUS_LINE, "Locked");
  DisableTuningControls(dialog);
  Enable(dialog, {IDC_CHECK_START_CAPTURE, IDC_CHECK_RESET_TUNE, IDC_CHECK_BROWSE, IDC_CHECK_PATH}, true);
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  const std::string path =
      std::string(folder) + "\\" + MakeCaptureFileName(state->lastFrequency, state->lastRate, state->lastKind);
  SetDlgItemText(dialog, IDC_CHECK_PATH, path.c_str());
}

// Closes the device and gives back the tune button and the inputs of the chosen kind.
// CaptureControls disables the reset button during a capture, so the graph is not taken down from
// here while a file is being written.
void ResetTune(HWND dialog, CBdaGraphControl* graph, CheckToolState* state) {
  if (graph->CloseDevice() != 0) SetDlgItemText(dialog, IDC_CHECK_STATUS_LINE, "FAIL");
  Enable(dialog, {IDC_CHECK_TUNE}, true);
  EnableInputsOf(dialog, state->chosen >= 0 ? state->deviceInfo[state->chosen].tunerKind : 0);
  Enable(dialog, {IDC_CHECK_START_CAPTURE, IDC_CHECK_RESET_TUNE}, false);
  SetDlgItemText(dialog, IDC_CHECK_STATUS_LINE, "");
  SetDlgItemText(dialog, IDC_CHECK_PATH, "");
}

// Reset and the limit fields are locked for as long as a capture runs, and stop is available only
// then.
void CaptureControls(HWND dialog, bool capturing) {
  Enable(dialog, {IDC_CHECK_START_CAPTURE, IDC_CHECK_RESET_TUNE, IDC_CHECK_LIMIT, IDC_CHECK_LIMIT_MB,
                  IDC_CHECK_LIMIT_LABEL},
         !capturing);
  Enable(dialog, {IDC_CHECK_STOP_CAPTURE}, capturing);
}

uint64_t FileSize(const char* path) {
  // Sharing for both reading and writing lets the size be read even while another handle is
  // writing the file.
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size{};
  GetFileSizeEx(h, &size);
  CloseHandle(h);
  // An empty file and one that cannot be opened both give 0, and StartCapture then overwrites
  // without asking.
  return size.QuadPart > 0 ? static_cast<uint64_t>(size.QuadPart) : 0;
}

void StartCapture(HWND dialog) {
  BOOL translated = FALSE;
  // An empty or non-numeric limit leaves translated FALSE, and the capture is started with 0,
  // meaning no limit.
  const UINT limitMB = GetDlgItemInt(dialog, IDC_CHECK_LIMIT_MB, &translated, FALSE);
  const std::string typed = Text(dialog, IDC_CHECK_PATH);
  char full[256] = {};
  const DWORD n = typed.empty() ? 0 : GetFullPathNameA(typed.c_str(), sizeof full, full, nullptr);
  // GetFullPathNameA returns 0 on failure and the size it needs when the buffer is too small, so
  // both cases are refused before the buffer is used.
  if (n == 0 || n >= sizeof full) {
    MessageBoxA(dialog, "The path is not correct", "KX", MB_OK);
    return;
  }
  // The question must come before Start, which empties an existing file as it opens it. Answering
  // no clears the path, so a new one has to be entered.
  if (GetFileAttributesA(full) != INVALID_FILE_ATTRIBUTES && FileSize(full) > 0 &&
      MessageBoxA(dialog, "The file is exist, continue to overwrite this file", "KX capture tool", MB_YESNO) != IDYES) {
    SetDlgItemText(dialog, IDC_CHECK_PATH, "");
    return;
  }
  if (!CaptureOfProcess().Start(full, translated ? limitMB : 0)) {
    MessageBoxA(dialog, "Please Check Selected Path Is Correct", "Path Incorrect", MB_OK | MB_ICONWARNING);
    return;
  }
  CaptureControls(dialog, true);
}

// Only fills in the path; the file itself is created by StartCapture. Cancelling keeps the old
// text.
void Browse(HWND dialog) {
  const std::string proposed = Text(dialog, IDC_CHECK_PATH);
  CFileDialog files(FALSE, "ts", proposed.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "TS Files(*.ts)|*.ts||");
  if (files.DoModal() == IDOK) SetDlgItemText(dialog, IDC_CHECK_PATH, files.GetPathName());
}

}  // namespace

// The order of the items is part of the logic: TuneFromInputs sends the positions of power, tone
// and port to the device, and SetLnbPreset uses that of the LNB type. Items are appended, so call
// this once per dialog.
void FillLnbCombos(HWND dialog) {
  struct List {
    int id;
    std::initializer_list<const char*> items;
  };
  const List lists[] = {{IDC_CHECK_LNB_POWER, {"OFF", "ON"}},
                        {IDC_CHECK_DISEQC, {"None", "A", "B", "C", "D"}},
                        {IDC_CHECK_TONE, {"AUTO", "OFF", "ON"}},
                        {IDC_CHECK_LNB_TYPE, {"Low 5150,High 5750", "Universal LNB", "Custom"}}};
  for (const List& l : lists)
    for (const char* item : l.items) SendDlgItemMessage(dialog, l.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

void DisableTuningControls(HWND dialog) {
  Enable(dialog, kAllInputs, false);
  Enable(dialog, {IDC_CHECK_TUNE, IDC_CHECK_DEVICE}, false);
}

// Numbers are not padded: at 9:07 with 11700, 27500 and "S", the name ends in
// "-9-7-11700-27500-S.ts". Two names made within one minute from the same inputs are equal, and
// StartCapture then asks before overwriting a file that has data. Overlong parts are cut at the
// buffer's end.
std::string MakeCaptureFileName(const std::string& frequency, const std::string& rate, const std::string& kind) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char buf[320];
  std::snprintf(buf, sizeof buf, "%u-%u-%u-%u-%u-%s-%s-%s.ts", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                frequency.c_str(), rate.c_str(), kind.c_str());
  return buf;
}

std::string FormatDriverInfo(const kxsdk::DriverInfo& info) {
  // Reads the block by byte offset. The lengths are bounded by strnlen, so a text that fills its
  // field without a terminating zero does not run into what follows.
  const auto* b = reinterpret_cast<const uint8_t*>(&info);
  // The text at 26 ends where the one at 34 begins; the one at 34 at the block's end.
  const std::string first(reinterpret_cast<const char*>(b + 26), strnlen(reinterpret_cast<const char*>(b + 26), 8));
  const std::string second(reinterpret_cast<const char*>(b + 34),
                           strnlen(reinterpret_cast<const char*>(b + 34), sizeof info - 34));
  char versions[64];
  // Version bytes are shown in hex, two digits each: 01 02 03 10 gives "driver ver.0102 FW
  // ver.0310".
  std::snprintf(versions, sizeof versions, "driver ver.%02X%02X FW ver.%02X%02X", b[0], b[1], b[2], b[3]);
  return first + " " + second + " " + versions;
}

// Refreshes the lock mark, the two bars and the text block. While a device is open without a lock,
// each call takes about 100 ms in WaitForLock; with no device open it returns at once as not
// locked.
void UpdateCaptureStatus(HWND dialog) {
  CBdaGraphControl* graph = CheckToolGraph();
  LONG strength = 0, quality = 0;
  const bool locked = graph && graph->WaitForLock(100) == 0;
  CheckDlgButton(dialog, IDC_CHECK_LOCKED, locked ? BST_CHECKED : BST_UNCHECKED);
  if (locked && FAILED(graph->GetSignalStrengthQuality(&strength, &quality))) strength = quality = 0;
  SendDlgItemMessage(dialog, IDC_CHECK_STRENGTH, PBM_SETPOS, static_cast<WPARAM>(strength), 0);
  SendDlgItemMessage(dialog, IDC_CHECK_QUALITY, PBM_SETPOS, static_cast<WPARAM>(quality), 0);
  ULARGE_INTEGER free{};
  const std::string path = Text(dialog, IDC_CHECK_PATH);
  // The first three characters of the path, such as "C:\", name the drive; an empty path asks for
  // the drive of the current directory. If the query fails, the preset 0 is shown.
  GetDiskFreeSpaceExA(path.empty() ? nullptr : path.substr(0, 3).c_str(), &free, nullptr, nullptr);
  char status[256];
  std::snprintf(status, sizeof status,
                " Strength:%d\n Quality:%d\n Free Disk Space  :%6d %s\n File Captured :%6d  MBytes \n ",
                static_cast<int>(strength), static_cast<int>(quality), static_cast<int>(free.QuadPart >> 20), "MBytes",
                static_cast<int>(CaptureOfProcess().BytesWritten() >> 20));
  SetDlgItemText(dialog, IDC_CHECK_STATUS_BLOCK, status);
  // The streaming thread only sets a flag when the limit is reached; the controls change here.
  // Taking the flag clears it, so an update that runs while the message box is open does not show
  // a second one.
  if (CaptureOfProcess().TakeEndedByLimit()) {
    CaptureControls(dialog, false);
    MessageBoxA(dialog, "Stream Capture Done!", "KX", MB_OK);
  }
}

// Returns TRUE for the bench's own controls and FALSE for others, or while the graph or the state
// does not exist. The combo boxes act only on a changed selection and ignore their other
// notifications.
BOOL OnBenchCommand(HWND dialog, int id, int code) {
  CBdaGraphControl* graph = CheckToolGraph();
  CheckToolState* state = CheckToolData();
  if (!graph || !state) return FALSE;
  switch (id) {
    case IDC_CHECK_DEVICE:
      if (code == CBN_SELCHANGE) ChooseDevice(dialog, graph, state);
      return TRUE;
    case IDC_CHECK_LNB_TYPE:
      if (code == CBN_SELCHANGE) SetLnbPreset(dialog, Selected(dialog, IDC_CHECK_LNB_TYPE));
      return TRUE;
    case IDC_CHECK_TUNE: Tune(dialog, graph, state); return TRUE;
    case IDC_CHECK_RESET_TUNE: ResetTune(dialog, graph, state); return TRUE;
    case IDC_CHECK_START_CAPTURE: StartCapture(dialog); return TRUE;
    case IDC_CHECK_STOP_CAPTURE:
      // Stop takes the same lock as Write, so a block being written is finished before the file is
      // closed.
      CaptureOfProcess().Stop();
      CaptureControls(dialog, false);
      return TRUE;
    case IDC_CHECK_BROWSE: Browse(dialog); return TRUE;
    case IDC_CHECK_LIMIT: {
      const bool on = IsDlgButtonChecked(dialog, IDC_CHECK_LIMIT) == BST_CHECKED;
      Enable(dialog, {IDC_CHECK_LIMIT_MB}, on);
      if (!on) SetDlgItemText(dialog, IDC_CHECK_LIMIT_MB, "");
      return TRUE;
    }
    // The satellite list is loaded when the box is ticked, which also fills the satellite combo;
    // clearing the box does nothing.
    case IDC_CHECK_EMULATOR:
      if (IsDlgButtonChecked(dialog, IDC_CHECK_EMULATOR) == BST_CHECKED &&
          !LoadSatelliteList("satellite.dll", &state->lastSatellite, state->satellites, dialog))
        MessageBoxA(dialog, "Get Satellite Information Fail !!", "KX", MB_OK);
      return TRUE;
    case IDC_CHECK_SATELLITE:
      if (code == CBN_SELCHANGE) {
        // The longest entry is 31 characters of name, 4 of position and two brackets, 37 in all,
        // so it fits. With no selection the text stays empty.
        char wanted[64] = {};
        const int sel = Selected(dialog, IDC_CHECK_SATELLITE);
        if (sel >= 0) SendDlgItemMessage(dialog, IDC_CHECK_SATELLITE, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(wanted));
        LoadSatelliteTransponders("satellite.dll", &state->lastSatellite, state->satellites, wanted,
                                  state->transponders, &state->lastTransponder);
      }
      return TRUE;
    case IDC_CHECK_RESET_COUNTERS: {
      BOOL translated = FALSE;
      const UINT limit = GetDlgItemInt(dialog, IDC_CHECK_PACKET_LIMIT, &translated, FALSE);
      // An empty or non-numeric limit resets the test with 0. The update that follows shows the
      // new state without waiting for the next refresh.
      PacketTestOfProcess().Reset(translated ? limit : 0);
      UpdateCaptureStatus(dialog);
      return TRUE;
    }
  }
  return FALSE;
}
