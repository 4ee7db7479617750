// The queue of scripts that answer modal UI, and the record of what was shown.
#include "win32/scripted.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

namespace {

// Each kind has its own queue, answered in the order of queueing; m guards everything here.
struct Scripts {
  std::mutex m;
  std::map<std::string, std::deque<win32::ModalScript>> queued;
  std::vector<win32::ModalShown> history;
  // The environment is read once, on the first use of S(). Later only SetModalRecording changes
  // the flag.
  bool recording = [] {
    const char* on = std::getenv("SARNOVITE_RECORD_MODALS");
    return on && *on == '1';
  }();
};

Scripts& S() {
  static auto* s = new Scripts;
  return *s;
}

}  // namespace

namespace win32 {

void QueueModalScript(const std::string& kind, ModalScript script) {
  std::lock_guard<std::mutex> l(S().m);
  S().queued[kind].push_back(std::move(script));
}

void QueueModalAnswer(const std::string& kind, INT_PTR answer) {
  QueueModalScript(kind, [answer](const ModalShown&) { return answer; });
}

// The script is handed out and not run here, so the lock is free by the time it runs and it may
// queue further scripts.
bool TakeModalScript(const std::string& kind, ModalScript* script) {
  std::lock_guard<std::mutex> l(S().m);
  auto it = S().queued.find(kind);
  // A queue that has been used up stays in the map, so finding the kind is not enough.
  if (it == S().queued.end() || it->second.empty()) return false;
  *script = std::move(it->second.front());
  it->second.pop_front();
  return true;
}

size_t PendingModalScripts(const std::string& kind) {
  std::lock_guard<std::mutex> l(S().m);
  auto it = S().queued.find(kind);
  return it == S().queued.end() ? 0 : it->second.size();
}

void SetModalRecording(bool on) {
  std::lock_guard<std::mutex> l(S().m);
  S().recording = on;
  // Switching recording off also forgets what was recorded.
  if (!on) S().history.clear();
}

void RecordModal(const ModalShown& shown) {
  std::lock_guard<std::mutex> l(S().m);
  if (S().recording) S().history.push_back(shown);
}

std::vector<ModalShown> ModalHistory() {
  std::lock_guard<std::mutex> l(S().m);
  return S().history;
}

// Leaves the recording flag as it is.
void ClearModalScripts() {
  std::lock_guard<std::mutex> l(S().m);
  S().queued.clear();
  S().history.clear();
}

}  // namespace win32
