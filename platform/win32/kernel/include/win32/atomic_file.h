// Writing files that hold the user's data: the new content goes to a
// temporary file beside the old one, is flushed to the disk and then renamed
// over it, so a crash or a full disk leaves either the old or the new file.
// A crash can leave the temporary behind; later writes remove such ones.
#pragma once

#include <functional>
#include <string>

#include "win32/types.h"

namespace win32 {

// When a replacement reaches the disk: kNow flushes the new content and the
// rename before the write returns; kLater leaves that to the system (a crash of
// the program still leaves the old or the new file) for stores that are written
// often and flushed together later with FlushToDisk.
enum class Durability { kNow, kLater };

// Replaces hostPath with data. False with *error (a Win32 code: ERROR_DISK_FULL,
// ERROR_ACCESS_DENIED, ERROR_PATH_NOT_FOUND ...) when the file was not
// replaced; the old file is then untouched.
bool WriteFileAtomic(const std::string& hostPath, const std::string& data, DWORD* error = nullptr,
                     Durability durability = Durability::kNow);

// Flushes a file and its folder's entry for it to the disk; false when the file cannot be opened.
bool FlushToDisk(const std::string& hostPath);

// WriteFileAtomic of a Windows path (through the path layer); false with
// *error and the thread's last error on failure.
bool WriteWinFileAtomic(const std::string& winPath, const std::string& data, DWORD* error = nullptr);

// Whether a file name is one of WriteFileAtomic's temporaries
// (".NAME.sarn-tmp.PID.XXXXXX", PID the writing process).
bool IsAtomicWriteTemporary(const std::string& name);

// Removes the temporaries in dir, and in its folders depth levels down, whose
// writer is gone: it died (or ended) before its rename. Temporaries being
// written stay. Each write also removes those of its own file. How many went.
int RemoveOrphanedTemporaries(const std::string& dir, int depth);

// Reads a whole host file; false with *error when it cannot be read.
bool ReadWholeFile(const std::string& hostPath, std::string* data, DWORD* error = nullptr);

// Win32 error code for an errno value.
DWORD ErrnoToWin32(int err);

// Test hook: called after the temporary file is written and flushed, before
// the rename, with the temporary file's path. Returning false fails the write
// there (as a crash at that point would, the temporary file is left behind).
void SetAtomicWriteHook(std::function<bool(const std::string& tempPath)> hook);

}  // namespace win32
