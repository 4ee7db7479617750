// CTunerGraph's forwarders to "DVB Source" and "DVB Splitter": the service's
// streams and the channel-preview picture, the guide events, the teletext the
// source draws and the subtitle streams and pages.
#include <algorithm>
#include <cstring>
#include <memory>

#include "devices/TunerGraph.h"

namespace sdk = drivers::sdk;

// Subtitle streams of a TV file go to the splitter and all other requests to the source, with no
// fallback from one to the other. Only S_OK gives TRUE: S_FALSE counts as failure, and so does a
// null interface, because hr starts as E_FAIL.
BOOL CTunerGraph::SelectStream(int kind, BYTE* data) {
  HRESULT hr = E_FAIL;
  if (kind == sdk::kStreamSubtitle && playMode_ == kPlayFileTv) {
    if (splitterSubtitle_) hr = splitterSubtitle_->SelectStream(kind, data);
  } else if (sourceStreams_) {
    hr = sourceStreams_->SelectStream(kind, data);
  }
  return hr == S_OK ? TRUE : FALSE;
}

void CTunerGraph::SetStreamOption(int value) {
  if (sourceStreams_) sourceStreams_->SetStreamOption(value);
}

void CTunerGraph::SetStreamPids(BYTE* serviceBlock, const char* pictureBase, int n) {
  if (sourceStreams_) sourceStreams_->SetStreamPids(serviceBlock, pictureBase, n);
}

// Without a source neither output is written, so the caller must initialise both.
void CTunerGraph::GetStreamPids(int* ready, int* n) {
  if (sourceStreams_) sourceStreams_->GetStreamPids(ready, n);
}

void CTunerGraph::ResetStreamSelection() {
  if (sourceStreams_) sourceStreams_->ResetStreamSelection();
}

void CTunerGraph::ResetScanStreams() {
  if (sourceStreams_) sourceStreams_->ResetScanStreams();
}

// The flag is kept even when there is no source to pass it to.
void CTunerGraph::SetScanServiceOption(bool on) {
  serviceFilter_ = on;
  if (sourceStreams_) sourceStreams_->SetScanOption(1, on ? 1 : 0);
}

void CTunerGraph::SetAudioChannelMode(int channel, int outputMode) {
  if (sourceAudio_) sourceAudio_->SetAudioChannel(channel);
  // Another track may carry another coding: the output mode is applied again.
  SetAudioOutputMode(outputMode, TRUE);
}

// Asks for the count first and then fetches that many events into a zeroed array. No events is
// reported as E_FAIL, like a missing source. On success the caller owns the array and must free it
// with delete[]; on failure neither output is changed.
HRESULT CTunerGraph::GetEpgEvents(drivers::EpgEvent** events, int* count) {
  if (!sourceControl_ || !events || !count) return E_FAIL;
  int n = 0;
  if (FAILED(sourceControl_->GetEpgEventCount(&n)) || n <= 0) return E_FAIL;
  std::unique_ptr<drivers::EpgEvent[]> array(new drivers::EpgEvent[n]());
  const HRESULT hr = sourceControl_->GetEpgEvents(reinterpret_cast<BYTE*>(array.get()), n);
  // Only a filled array is handed out: a caller that sees the failure frees nothing.
  if (FAILED(hr)) return hr;
  *count = n;
  *events = array.release();
  return hr;
}

void CTunerGraph::RequestProgramInfo() {
  if (sourceControl_) sourceControl_->RequestProgramInfo();
}

// Without the source's teletext interface this and the teletext calls below return E_FAIL and
// leave their output arguments unwritten.
HRESULT CTunerGraph::TeletextSetPid(HWND window, int pid, int page, int subPage, int mode) {
  return sourceTeletext_ ? sourceTeletext_->SetTeletextPid(window, pid, page, subPage, mode) : E_FAIL;
}

HRESULT CTunerGraph::TeletextStart() { return sourceTeletext_ ? sourceTeletext_->StartTeletext() : E_FAIL; }

HRESULT CTunerGraph::TeletextGetPage(int page, int subPage) {
  return sourceTeletext_ ? sourceTeletext_->GetTeletextPage(page, subPage) : E_FAIL;
}

HRESULT CTunerGraph::TeletextStop() { return sourceTeletext_ ? sourceTeletext_->StopTeletext() : E_FAIL; }

HRESULT CTunerGraph::TeletextGetPageList(int* page, int* subPage) {
  return sourceTeletext_ ? sourceTeletext_->NextTeletextPage(page, subPage) : E_FAIL;
}

HRESULT CTunerGraph::TeletextGetSubPages(int* page, int* subPage) {
  return sourceTeletext_ ? sourceTeletext_->PrevTeletextPage(page, subPage) : E_FAIL;
}

HRESULT CTunerGraph::TeletextReadPage(int page, int subPage, BYTE* buffer) {
  return sourceTeletext_ ? sourceTeletext_->ReadTeletextPage(page, subPage, buffer) : E_FAIL;
}

HRESULT CTunerGraph::TeletextGetLinks(int* width, int* height) {
  return sourceTeletext_ ? sourceTeletext_->GetTeletextPageSize(width, height) : E_FAIL;
}

// The splitter's output is switched on before a page or data is selected and switched off only
// after the clearing call (0, null, 0) has reached the source. With a flag alone, such as (0,
// null, 1), the output keeps its state. The returned result is the source's, not the splitter's.
HRESULT CTunerGraph::TeletextSelect(int page, BYTE* data, int flag) {
  if (!sourceTeletext_) return E_FAIL;
  if ((page || data) && splitterSubtitle_) splitterSubtitle_->EnableOutput(1);
  const HRESULT hr = sourceTeletext_->SelectTeletext(page, data, flag);
  if (!page && !data && !flag && splitterSubtitle_) splitterSubtitle_->EnableOutput(0);
  return hr;
}

HRESULT CTunerGraph::SetSubtitleCallback(SubtitleCallback callback) {
  return splitterSubtitle_ ? splitterSubtitle_->SetCallback(callback) : E_FAIL;
}

// With no splitter there is nothing to clear, so value 0 succeeds and any other value fails.
BOOL CTunerGraph::SetSubtitlePid(BYTE* data, int value) {
  if (!splitterSubtitle_) return value == 0 ? TRUE : FALSE;
  return splitterSubtitle_->SetSubtitlePid(data, value) == S_OK ? TRUE : FALSE;
}

BOOL CTunerGraph::GetSubtitleInfo(BYTE* info) {
  if (!splitterSubtitle_) return info ? FALSE : TRUE;
  return splitterSubtitle_->GetSubtitleInfo(info) == S_OK ? TRUE : FALSE;
}

// In a TV file the splitter's S_OK becomes TRUE, and without a splitter only page 0 succeeds.
// Otherwise the low byte of the source's result is returned, so 0x0101 would come back as 1.
int CTunerGraph::SelectSubtitle(int pid, int page) {
  if (playMode_ == kPlayFileTv) {
    if (!splitterSubtitle_) return page == 0 ? TRUE : FALSE;
    return splitterSubtitle_->SelectSubtitle(pid, page) == S_OK ? TRUE : FALSE;
  }
  if (!sourceSubtitle_) return 1;
  return static_cast<int>(static_cast<uint32_t>(sourceSubtitle_->SelectSubtitle(pid, page)) & 0xFF);
}

// The live subtitle branch copies a whole SubtitleStreamTable however few streams there are, so
// the buffer must be at least that large.
BOOL CTunerGraph::GetStreamList(int kind, BYTE* buffer) {
  if (!buffer) return FALSE;
  if (kind != sdk::kStreamSubtitle || playMode_ == kPlayFileTv) return SelectStream(kind, buffer);
  // A live service's subtitle streams, as the source's subtitle interface lists them.
  if (!sourceSubtitle_) return FALSE;
  int count = 0;
  if (FAILED(sourceSubtitle_->GetSubtitleCount(&count))) return FALSE;
  sdk::SubtitleStreamTable table{};
  // The index i counts the source's streams and table.count the filled entries, so a stream whose
  // query fails leaves no gap: if the second of three fails, entries 0 and 1 are filled and count
  // is 2. Streams beyond the table's capacity are dropped.
  for (int i = 0; i < count && table.count < static_cast<int>(std::size(table.entries)); ++i) {
    int pid = 0;
    char language[4] = {};
    if (FAILED(sourceSubtitle_->GetSubtitlePid(i, &pid, language))) continue;
    sdk::SubtitleStreamEntry& entry = table.entries[table.count++];
    std::memcpy(entry.language, language, 3);
    entry.pid = static_cast<uint16_t>(pid);
  }
  std::memcpy(buffer, &table, sizeof table);
  return TRUE;
}

// The address of the caller's pointer travels as the data argument, and the splitter stores the
// page through it. Pid 0 is refused because the same call with 0 is the release. The pointer is
// cleared first, so S_OK without a page still gives FALSE.
BOOL CTunerGraph::GetSubtitlePage(sdk::SubtitlePage** page, int pid) {
  if (!page || !splitterSubtitle_ || pid == 0) return FALSE;
  *page = nullptr;
  return splitterSubtitle_->SetSubtitlePid(reinterpret_cast<BYTE*>(page), pid) == S_OK && *page ? TRUE : FALSE;
}

// Here the page itself is passed, not the address of a pointer as in GetSubtitlePage. Without a
// splitter the call does nothing, so pages must go back while the interface is still held.
void CTunerGraph::ReleaseSubtitlePage(sdk::SubtitlePage* page) {
  if (page && splitterSubtitle_) splitterSubtitle_->SetSubtitlePid(reinterpret_cast<BYTE*>(page), 0);
}
