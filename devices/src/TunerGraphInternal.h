// Helpers the tuner graph's files share: interface release, the worker
// threads' start and join, and the match-string lists.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>

#include "devices/TunerGraph.h"
#include "win32/types.h"

struct IBaseFilter;
struct IGraphBuilder;

namespace devices::detail {

template <class T>
void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

// A referenced copy of an interface field taken under the lock that guards
// it, so another thread may release the field meanwhile.
template <class T>
class Held {
 public:
  Held(std::mutex& lock, T* const& field) {
    std::lock_guard<std::mutex> l(lock);
    p_ = field;
    if (p_) p_->AddRef();
  }
  ~Held() {
    if (p_) p_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Releases a guarded field under its lock.
template <class T>
void ReleaseLocked(std::mutex& lock, T*& field) {
  T* old;
  {
    std::lock_guard<std::mutex> l(lock);
    old = field;
    field = nullptr;
  }
  if (old) old->Release();
}

// Removes the filter from the graph (when both exist) and releases it.
void RemoveFromGraph(IGraphBuilder* graph, IBaseFilter*& filter);

// Starts body on a thread of its own; the handle, or null.
HANDLE StartGraphThread(std::function<DWORD()> body);
// Waits without a time-out for the thread to end, handling the messages
// other threads send to the caller meanwhile (a worker may be sending to the
// caller's window), then closes and clears the handle.
void JoinGraphThread(HANDLE* thread);

// An unconnected output pin of the filter, as the pin utilities find it.
bool HasFreeOutput(IBaseFilter* filter);
// Any output pin, connected or not: the splitter makes its outputs once it
// knows the stream, and rendering connects every one it can.
bool HasOutput(IBaseFilter* filter);

// True when text equals one of the strings, ignoring the case of A to Z.
bool MatchesAny(const std::wstring& text, std::initializer_list<const char*> strings);

// Elements of a program record's tuning block (GraphProgram::tuning).
enum TuningElement : int {
  kLnbType = 1,
  kLnbFrequency1 = 2,
  kLnbFrequency2 = 3,
  kFrequency = 4,
  kSymbolRate = 5,
  kPolarisation = 6,
  kSwitchInput = 7,
  kTone = 8,
  kToneBurst = 9,
  kSwitchPort = 10,
  kLnbPower = 11,
  kModulation = 12,
};

// A 32-bit field of the record's head, by its byte offset.
inline int32_t ProgramHeadField(const GraphProgram& p, size_t offset) {
  int32_t value;
  std::memcpy(&value, p.head + offset, sizeof value);
  return value;
}
// The record's source kind (1 satellite, 2 cable, 3 terrestrial, 4 analog, 5 open cable, 10 FM).
inline int32_t ProgramKind(const GraphProgram& p) { return ProgramHeadField(p, 60); }
inline int32_t ProgramNumber(const GraphProgram& p) { return ProgramHeadField(p, 64); }
inline int32_t ProgramDeviceIndex(const GraphProgram& p) { return ProgramHeadField(p, 76); }  // the finder
inline int32_t ProgramTunerInput(const GraphProgram& p) { return ProgramHeadField(p, 80); }   // 0-based

}  // namespace devices::detail
