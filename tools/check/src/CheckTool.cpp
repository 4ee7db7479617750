/*
 * Does its work inside the creation of a dialog: the WM_INITDIALOG handler lists the receivers,
 * opens them in turn to read their information, writes the last one read to the registry and
 * destroys the dialog again. CheckToolMain owns the graph control and the state as locals and
 * shares them with the dialog procedure through file-level pointers. Those must be set before
 * InitInstance, since WM_INITDIALOG is handled before CreateDialogParam returns.
 */
#include "check/CheckTool.h"

#include <cstring>

#include "check/CheckIds.h"
#include "check/CheckTrace.h"
#include "check/CaptureSink.h"
#include "win32/controls.h"
#include "win32/dialog.h"
#include "win32/message.h"
#include "win32/registry.h"
#include "win32/window.h"

namespace {

CBdaGraphControl* g_graph = nullptr;
CheckToolState* g_state = nullptr;
HWND g_dialog = nullptr;
bool g_initialised = false;  // WM_INITDIALOG ran: the dialog may be gone already when its creation returns

}  // namespace

CBdaGraphControl* CheckToolGraph() { return g_graph; }
CheckToolState* CheckToolData() { return g_state; }

void SaveDeviceToRegistry(const char* name, DWORD typeMask) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDriversKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, &disposition) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, "Device_Type", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&typeMask), sizeof typeMask);
  // REG_SZ data includes its terminating zero, so a name of 5 characters is stored as 6 bytes.
  RegSetValueExA(key, "Device_Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                 static_cast<DWORD>(std::strlen(name) + 1));
  RegCloseKey(key);
}

// Only a receiver whose information was read becomes the last device: a
// failed read leaves nothing of its own in the block to record.
void QueryListedDevices(CBdaGraphControl* graph, CheckToolState* state) {
  // Without this, a run in which no receiver can be read would record the result of an earlier
  // one.
  state->lastDevice = {};
  for (int j = 0; j < state->deviceCount; ++j) {
    const KXBDADeviceEntry& d = state->devices[j];
    TraceDiseqc("Device %u: %s, source type %u\n", d.index, d.name, d.sourceType);
    state->deviceInfo[j] = {};
    if (FAILED(graph->OpenDevice(static_cast<int>(d.tunerNumber), d.name))) continue;
    graph->StopGraph();
    // A later success replaces an earlier one: if only the third of three receivers fails, the
    // second is recorded.
    if (graph->GetDeviceInfo(&state->deviceInfo[j])) state->lastDevice = state->deviceInfo[j];
    graph->RunGraph();
    graph->CloseDevice();
  }
}

void SaveLastDevice(const CheckToolState& state) {
  // The driver's name field need not end inside its 32 bytes.
  char name[sizeof state.lastDevice.name + 1] = {};
  // The extra last byte of name stays zero, so std::strlen finds an end even when all 32 bytes are
  // filled.
  std::memcpy(name, state.lastDevice.name, sizeof state.lastDevice.name);
  SaveDeviceToRegistry(name, state.lastDevice.tunerKind);
}

void RecordReceivers(CBdaGraphControl* graph, CheckToolState* state) {
  state->deviceCount = graph->EnumKXBDADevs(state->devices);
  QueryListedDevices(graph, state);
  SaveLastDevice(*state);
}

INT_PTR CALLBACK CheckDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      g_initialised = true;
      FillLnbCombos(dialog);
      if (g_graph && g_state) {
        RecordReceivers(g_graph, g_state);
        for (int j = 0; j < g_state->deviceCount; ++j)
          SendDlgItemMessage(dialog, IDC_CHECK_DEVICE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_state->devices[j].name));
      }
      EndDialog(dialog, 0);
      // CreateDialogParam makes a modeless dialog, which takes DestroyWindow to remove; once it is
      // gone, the loop in CheckToolMain ends.
      DestroyWindow(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        CaptureOfProcess().Stop();
        EndDialog(dialog, 0);
        DestroyWindow(dialog);
        return TRUE;
      }
      return OnBenchCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_TIMER:
      UpdateCaptureStatus(dialog);
      return TRUE;
  }
  return FALSE;
}

BOOL InitInstance(HINSTANCE instance, int show) {
  g_initialised = false;
  g_dialog = CreateDialogParam(instance, MAKEINTRESOURCE(IDD_CHECK_TOOL), nullptr, CheckDlgProc, 0x10000);
  // A null handle is a failure only when WM_INITDIALOG did not run; otherwise the handler has
  // finished its work and destroyed the dialog.
  if (!g_dialog) return g_initialised ? TRUE : FALSE;
  if (IsWindow(g_dialog)) {
    ShowWindow(g_dialog, show);
    UpdateWindow(g_dialog);
  }
  return TRUE;
}

int CheckToolMain(HINSTANCE instance, int show) {
  CBdaGraphControl graph;
  CheckToolState state;
  g_graph = &graph;
  g_state = &state;
  MSG msg{};
  const BOOL made = InitInstance(instance, show);
  while (made && g_dialog && IsWindow(g_dialog) && GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // The pointers must not outlive the two locals they refer to.
  g_graph = nullptr;
  g_state = nullptr;
  g_dialog = nullptr;
  // msg starts zeroed, so the result is 0 when the dialog was gone before the loop could fetch a
  // message.
  return made ? static_cast<int>(msg.wParam) : 1;
}
