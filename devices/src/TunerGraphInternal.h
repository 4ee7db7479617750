// Helpers the tuner graph's files share: interface release, the worker
// threads' start and join, and the match-string lists.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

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

// Removes the filter from the graph (when both exist) and releases it.
void RemoveFromGraph(IGraphBuilder* graph, IBaseFilter*& filter);

// Starts body on a thread of its own; the handle, or null.
HANDLE StartGraphThread(std::function<DWORD()> body);
// Waits without a time-out for the thread to end, handling the messages
// other threads send to the caller meanwhile (a worker may be sending to the
// caller's window), then closes and clears the handle.
void JoinGraphThread(HANDLE* thread);

// True when text equals one of the strings, ignoring the case of A to Z.
bool MatchesAny(const std::wstring& text, std::initializer_list<const char*> strings);

}  // namespace devices::detail
