/*
 * Counts the CWaitCursor objects alive across threads, raised and lowered atomically.
 */
#include "mfc/wait_cursor.h"

#include <atomic>

namespace {
std::atomic<int> g_waits{0};
}

CWaitCursor::CWaitCursor() { ++g_waits; }
CWaitCursor::~CWaitCursor() { --g_waits; }

int mfc::WaitCursorCount() { return g_waits.load(); }
