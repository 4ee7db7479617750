// The object behind a file HANDLE and the table of open files that share
// modes, deletes, moves and byte-range locks are checked against.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "win32/handle.h"
#include "win32/types.h"

namespace win32 {

class FileObject : public KernelObject {
 public:
  FileObject(int fd, dev_t dev, ino_t ino, DWORD access, DWORD share);
  ~FileObject() override;  // leaves the open-file table, drops its locks, closes fd
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int fd() const { return fd_; }
  dev_t dev() const { return dev_; }
  ino_t ino() const { return ino_; }
  DWORD access() const { return access_; }
  DWORD share() const { return share_; }
  bool CanRead() const;
  bool CanWrite() const;
  // ERROR_LOCK_VIOLATION when another handle locked part of [offset, offset+len).
  DWORD CheckRange(uint64_t offset, uint64_t len) const;
  DWORD Lock(uint64_t offset, uint64_t len);
  DWORD Unlock(uint64_t offset, uint64_t len);

 private:
  friend std::shared_ptr<FileObject> OpenFileObject(const std::string&, DWORD, DWORD, DWORD, DWORD,
                                                    DWORD*);
  int fd_;
  dev_t dev_;
  ino_t ino_;
  DWORD access_;
  DWORD share_;
  bool registered_ = false;
};

// CreateFileA without the handle: the opened file, or null with *error. On
// success *error is ERROR_ALREADY_EXISTS when CREATE_ALWAYS / OPEN_ALWAYS
// found the file, else ERROR_SUCCESS.
std::shared_ptr<FileObject> OpenFileObject(const std::string& winPath, DWORD access, DWORD share,
                                           DWORD disposition, DWORD flags, DWORD* error);

// ERROR_SHARING_VIOLATION when a handle of this process has the host file open
// without FILE_SHARE_DELETE (a delete, a move or a replace would conflict).
DWORD CheckDeleteShare(const std::string& hostPath);

}  // namespace win32
