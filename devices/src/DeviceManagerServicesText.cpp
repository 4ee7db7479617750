// The device manager's text services: programme-guide events, the analog and
// digital teletext, the subtitle streams and pages.
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

// An index such as -3 gives E_FAIL without asking GetGraph. On that path neither *events nor
// *count is written, so the caller must not walk the list after a failure.
HRESULT CDeviceManager::GetEpgEvents(drivers::EpgEvent** events, int* count, int index) {
  // Only -1 stands for the current device here; other negative indexes have no graph.
  CTunerGraph* graph = index == -1 || index >= 0 ? GetGraph(index) : nullptr;
  return graph ? graph->GetEpgEvents(events, count) : E_FAIL;
}

// Returns nothing, so a caller can't learn from it whether a current device was there to take the
// request.
void CDeviceManager::RequestProgramInfo() {
  if (CTunerGraph* graph = GetGraph(-1)) graph->RequestProgramInfo();
}

int CDeviceManager::AttachTeletextWindow(int flag, HWND owner, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->AttachTeletextWindow(flag, owner) : 0;
}

// AM_WST_PAGE is DirectShow's type for a World Standard Teletext page. The methods of this group
// that return int answer 0 for a missing graph, whereas the HRESULT methods further down answer
// E_FAIL, and there 0 is S_OK. Don't test both groups the same way.
int CDeviceManager::GetTeletextPage(AM_WST_PAGE* page, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetTeletextPage(page) : 0;
}

int CDeviceManager::SetTeletextPage(DWORD page, DWORD subPage, BYTE* data, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->SetTeletextPage(page, subPage, data) : 0;
}

int CDeviceManager::SetTeletextHoldPage(int flag, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->SetTeletextHoldPage(flag) : 0;
}

// The teletext window setters drop the call silently when the index has no graph; nothing is
// stored to be applied later.
void CDeviceManager::SetTeletextWindowPosition(const RECT* rect, BOOL fullScreen, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->SetTeletextWindowPosition(rect, fullScreen);
}

void CDeviceManager::SetTeletextAnswerMode(int flag, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->SetTeletextAnswerMode(flag);
}

void CDeviceManager::SetTeletextOpaque(int opaque, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->SetTeletextOpaque(opaque);
}

// All five values go to the graph unchecked and unchanged; this layer sets no range for the pid,
// page or subpage.
HRESULT CDeviceManager::TeletextSetPid(HWND window, int pid, int page, int subPage, int mode, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TeletextSetPid(window, pid, page, subPage, mode) : E_FAIL;
}

HRESULT CDeviceManager::TeletextStart(int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TeletextStart() : E_FAIL;
}

HRESULT CDeviceManager::TeletextGetPage(int page, int subPage, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TeletextGetPage(page, subPage) : E_FAIL;
}

HRESULT CDeviceManager::TeletextStop(int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TeletextStop() : E_FAIL;
}

// Without a graph the two outputs are left as they were, so only the HRESULT tells whether they
// hold a page. The same goes for TeletextGetSubPages and TeletextGetLinks.
HRESULT CDeviceManager::TeletextGetPageList(int* page, int* subPage, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TeletextGetPageList(page, subPage) : E_FAIL;
}

HRESULT CDeviceManager::TeletextGetSubPages(int* page, int* subPage, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TeletextGetSubPages(page, subPage) : E_FAIL;
}

// Reads through the graph's TeletextReadPage. No buffer size is passed, so the caller must supply
// room for all that the graph writes; GetStreamList and GetSubtitleInfo have the same condition.
HRESULT CDeviceManager::TeletextGetPageText(int page, int subPage, BYTE* buffer, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TeletextReadPage(page, subPage, buffer) : E_FAIL;
}

HRESULT CDeviceManager::TeletextGetLinks(int* width, int* height, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TeletextGetLinks(width, height) : E_FAIL;
}

HRESULT CDeviceManager::TeletextSelect(int page, BYTE* data, int flag, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TeletextSelect(page, data, flag) : E_FAIL;
}

// The kind is passed on as it is, here and in GetStreamList, so which kinds exist is decided by
// the graph.
int CDeviceManager::SelectStream(int kind, BYTE* data, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->SelectStream(kind, data) : 0;
}

int CDeviceManager::GetStreamList(int kind, BYTE* buffer, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetStreamList(kind, buffer) : 0;
}

void CDeviceManager::SetStreamOption(int value, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->SetStreamOption(value);
}

// Answers 0 whether or not a graph took the callback, so the result can't confirm the
// registration.
int CDeviceManager::SetSubtitleCallback(SubtitleCallback callback, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->SetSubtitleCallback(callback);
  return 0;
}

int CDeviceManager::SetSubtitlePid(BYTE* data, int value, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->SetSubtitlePid(data, value) : 0;
}

HRESULT CDeviceManager::GetSubtitleInfo(BYTE* info, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetSubtitleInfo(info) : E_FAIL;
}

int CDeviceManager::SelectSubtitle(int a, int b, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->SelectSubtitle(a, b) : 0;
}

// A page obtained here goes back through ReleaseSubtitlePage on the same device. Without a graph
// the answer is 0 and *page is not written.
int CDeviceManager::GetSubtitlePage(drivers::sdk::SubtitlePage** page, int pid, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetSubtitlePage(page, pid) : 0;
}

// Index -1 is resolved at the time of the call. If the current device changed since
// GetSubtitlePage, the page would go to another graph, so pass the explicit index when a page is
// held for long. Without a graph nothing is released.
void CDeviceManager::ReleaseSubtitlePage(drivers::sdk::SubtitlePage* page, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->ReleaseSubtitlePage(page);
}
