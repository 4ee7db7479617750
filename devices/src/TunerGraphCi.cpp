// CTunerGraph's CI module: status, module information and the menu dialogue,
// over the private command channel or the source filter's CI interface.
#include <cstring>

#include "devices/TunerGraph.h"
#include "win32/sync.h"

namespace {

using kxsdk::CiMenuBlock;

// The record's texts: each within its field and ended there, whatever the other side left in it.
void CopyText(char* to, const char* from, size_t size) {
  const size_t n = strnlen(from, size - 1);
  std::memcpy(to, from, n);
  std::memset(to + n, 0, size - n);
}

// The fields a host record and a menu block share (their first 1680 bytes).
void CopyMenuFields(CiMenuBlock* to, const CiMenuBlock* from) {
  CopyText(to->title, from->title, sizeof to->title);
  CopyText(to->subtitle, from->subtitle, sizeof to->subtitle);
  CopyText(to->bottom, from->bottom, sizeof to->bottom);
  for (size_t i = 0; i < std::size(to->items); ++i) CopyText(to->items[i], from->items[i], sizeof to->items[i]);
  to->kind = from->kind;
  to->itemCount = from->itemCount;
  to->choice = from->choice;
  to->blind = from->blind;
  CopyText(to->prompt, from->prompt, sizeof to->prompt);
  to->answerLength = from->answerLength;
  CopyText(to->answer, from->answer, sizeof to->answer);
}

// The record seen through the block's layout; only the shared fields are touched.
CiMenuBlock* AsBlock(BYTE* record) { return reinterpret_cast<CiMenuBlock*>(record); }

constexpr DWORD kCiEventWaitMs = 15000;

}  // namespace

int CTunerGraph::GetCiStatus(int* status, int* second) {
  if (!bdaActive_) {
    if (sourceCi_) sourceCi_->GetCiStatus(status, second);
    return 1;
  }
  kxsdk::CiStatus block{};
  const BOOL ok = CmdGetCiStatus(&block);
  if (ok) {
    if (status) *status = static_cast<int>(block.status);
    if (second) *second = static_cast<int>(block.menuState);
  }
  return ok ? 1 : 0;
}

int CTunerGraph::GetCiInfo(BYTE* info) {
  if (!bdaActive_) {
    if (sourceCi_) sourceCi_->GetCiInfo(info);
    return 1;
  }
  return info && CmdGetCiInfo(reinterpret_cast<kxsdk::CiInfo*>(info)) ? 1 : 0;
}

int CTunerGraph::EnterCiMenu() {
  if (!bdaActive_) {
    if (sourceCi_) sourceCi_->EnterMenu();
    return 1;
  }
  return CmdEnterCiMenu() ? 1 : 0;
}

int CTunerGraph::GetCiMenu(BYTE* record, int* value) {
  if (!bdaActive_) {
    if (sourceCi_) sourceCi_->GetMenu(record, value);
    return 1;
  }
  // The driver signals the page through its event; the menu is read after the wait in any case.
  if (HasEventDevice() && deviceEvent_) {
    WaitForSingleObject(deviceEvent_, kCiEventWaitMs);
    ResetEvent(deviceEvent_);
  }
  CiMenuBlock block{};
  const BOOL ok = CmdGetCiMenu(&block);
  if (ok && record) {
    CopyMenuFields(AsBlock(record), &block);
    if (value) *value = static_cast<int>(block.extra);
  }
  return ok ? 1 : 0;
}

int CTunerGraph::SendCiMenuAnswer(BYTE* record, int value) {
  if (!bdaActive_) {
    if (sourceCi_) sourceCi_->SendMenuAnswer(record, value);
    return 1;
  }
  CiMenuBlock block{};
  if (record) {
    CopyMenuFields(&block, AsBlock(record));
    block.extra = static_cast<uint32_t>(value);
  }
  const BOOL ok = CmdSendCiAnswer(&block);
  if (ok && record) CopyMenuFields(AsBlock(record), &block);
  return ok ? 1 : 0;
}

int CTunerGraph::CloseCiMenu() {
  if (!bdaActive_) {
    if (sourceCi_) sourceCi_->CloseMenu();
    return 1;
  }
  return CmdCloseCiMenu() ? 1 : 0;
}
