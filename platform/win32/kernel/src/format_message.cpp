/*
 * Turns system error codes into English text in the manner of FormatMessage. A lookup goes through
 * two constant tables, first full HRESULT values and then Win32 codes, and yields an empty string
 * for an unknown code. The public call checks its flags, appends a line break unless told
 * otherwise, and writes the text to the caller's buffer or to a block it allocates. Language,
 * source and insert arguments have no effect.
 */
#include "win32/format_message.h"

#include <cstring>

#include "win32/codepage.h"
#include "win32/memory.h"
#include "win32/system.h"

namespace {

struct Text {
  DWORD code;
  const char* text;
};

// The texts carry no line break, because FormatMessageA decides whether to append one. They are
// searched from the top, so the first entry for a code wins.
const Text kTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_MORE_DATA, "More data is available."},
    {WAIT_TIMEOUT_ERROR, "The wait operation timed out."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller."},
    {ERROR_BADKEY, "The configuration registry key is invalid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_REGISTRY_CORRUPT, "The registry is corrupted."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_NO_UNICODE_TRANSLATION, "No mapping for the Unicode character exists in the target multi-byte code page."},
};

// These codes are compared in full, before any reduction to a Win32 code.
const Text kHresultTexts[] = {
    {0x80004001u, "Not implemented"},
    {0x80004002u, "No such interface supported"},
    {0x80004003u, "Invalid pointer"},
    {0x80004004u, "Operation aborted"},
    {0x80004005u, "Unspecified error"},
    {0x8000FFFFu, "Catastrophic failure"},
    {0x8000000Au, "The data necessary to complete this operation is not yet available."},
};

}  // namespace

namespace win32 {

std::string SystemMessage(DWORD code) {
  // This table comes first because the step below may change code. 0x80070005, for example, is not
  // found here, is reduced to 5 and gets the text "Access is denied."
  for (const auto& t : kHresultTexts)
    if (t.code == code) return t.text;
  // An HRESULT of a Win32 code has the same text.
  if ((code & 0xFFFF0000u) == 0x80070000u) code &= 0xFFFF;
  for (const auto& t : kTexts)
    if (t.code == code && *t.text) return t.text;
  // Empty means unknown; FormatMessageA turns that into ERROR_MR_MID_NOT_FOUND.
  return std::string();
}

}  // namespace win32

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, va_list* args) {
  (void)source;
  (void)languageId;
  (void)args;  // system texts here have no inserts
  // Texts from a string or a module are refused even when combined with the system flag. The
  // buffer is needed in allocating mode as well, since the address of the new block is stored
  // through it.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) ||
      !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string text = win32::SystemMessage(messageId);
  if (text.empty()) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // The line break is dropped just when all bits of the width mask are set; another width value
  // neither wraps the text nor removes the break.
  if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != FORMAT_MESSAGE_MAX_WIDTH_MASK) text += "\r\n";
  // The length leaves out the terminating NUL, both here and in the return value, so the sizes
  // below add one.
  DWORD len = static_cast<DWORD>(text.size());
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // When allocating, size is a minimum. "Access is denied." has 17 characters, 19 with the line
    // break, so size 0 allocates 20 bytes and size 64 allocates 64.
    SIZE_T bytes = len + 1 > size ? len + 1 : size;
    auto* mem = static_cast<char*>(LocalAlloc(LMEM_FIXED, bytes));
    if (!mem) return 0;
    // In this mode buffer is really the address of an LPSTR. The caller owns the block stored
    // there and releases it with LocalFree.
    std::memcpy(mem, text.c_str(), len + 1);
    *reinterpret_cast<LPSTR*>(buffer) = mem;
    return len;
  }
  // The text is not cut to fit: for the same 19 characters a size of 19 fails and leaves the
  // buffer untouched, while 20 succeeds.
  if (size < len + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), len + 1);
  return len;
}
