// CWaitCursor: the hourglass while an object lives. Only counted here; the
// display shows a cursor from the count.
#pragma once

class CWaitCursor {
 public:
  CWaitCursor();   // One more wait.
  ~CWaitCursor();  // One wait less.
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore() {}  // The count is unchanged by dialogs here, so nothing to restore.
};

namespace mfc {
int WaitCursorCount();  // Live CWaitCursor objects of the process.
}  // namespace mfc
