/*
 * Adds text-mode translation and read buffering on top of CFile. Reads pull bytes one at a time
 * from a read-ahead chunk, folding "\r\n" into "\n" in text mode, while writes expand "\n" the
 * other way. Buffering leaves the handle's own position ahead of the reader's, so calls that
 * write, seek, resize, flush or report the position first drop the read-ahead and move the handle
 * back.
 */
#include <algorithm>
#include <cstring>

#include "mfc/file.h"
#include "win32/file.h"

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr size_t kChunk = 4096;
}

CStdioFile::CStdioFile(LPCTSTR fileName, UINT openFlags) {
  CFileException e;
  if (!Open(fileName, openFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

BOOL CStdioFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
  ahead_.clear();
  aheadPos_ = 0;
  // Text is the default: only typeBinary turns translation off. Both type bits are handled here
  // and removed before CFile sees the flags.
  text_ = !(openFlags & typeBinary);
  return CFile::Open(fileName, openFlags & ~(typeText | typeBinary), error);
}

int CStdioFile::RawByte() {
  if (aheadPos_ == ahead_.size()) {
    ahead_.resize(kChunk);
    DWORD got = 0;
    if (!ReadFile(m_hFile, ahead_.data(), kChunk, &got, nullptr)) {
      // Emptied before throwing, so a later read cannot return the zero bytes that resize put
      // there.
      ahead_.clear();
      aheadPos_ = 0;
      ThrowLastError();
    }
    ahead_.resize(got);
    aheadPos_ = 0;
    if (got == 0) return -1;
  }
  return static_cast<unsigned char>(ahead_[aheadPos_++]);
}

int CStdioFile::GetByte() {
  int c = RawByte();
  if (text_ && c == '\r') {
    int d = RawByte();
    if (d == '\n') return '\n';
    // The step back is valid even if reading d refilled the chunk: the position is then 1 and
    // becomes 0.
    if (d >= 0) --aheadPos_;  // a lone "\r" stays
  }
  return c;
}

// Gives back the bytes read ahead, so the handle's position is the reader's.
void CStdioFile::DropReadAhead() const {
  size_t left = ahead_.size() - aheadPos_;
  ahead_.clear();
  aheadPos_ = 0;
  if (left == 0 || m_hFile == hFileNull) return;
  LARGE_INTEGER back;
  // With 4096 bytes buffered and 10 consumed, this moves back 4086, leaving the handle at 10.
  back.QuadPart = -static_cast<LONGLONG>(left);
  SetFilePointerEx(m_hFile, back, nullptr, FILE_CURRENT);
}

BOOL CStdioFile::ReadString(CString& line) {
  std::string s;
  int c = GetByte();
  if (c < 0) {
    line.Empty();
    return FALSE;
  }
  // The newline is consumed but not stored. A last line without one still returns TRUE, and so
  // does an empty line.
  for (; c >= 0 && c != '\n'; c = GetByte()) s += static_cast<char>(c);
  line = CString(s.data(), static_cast<int>(s.size()));
  return TRUE;
}

LPTSTR CStdioFile::ReadString(LPTSTR buf, UINT max) {
  if (!buf || max == 0) return nullptr;
  UINT n = 0;
  while (n + 1 < max) {
    int c = GetByte();
    if (c < 0) break;
    buf[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[n] = 0;
  // Unlike the CString form, this keeps the newline. A max of 1 yields an empty string without
  // reading; otherwise null means end of file.
  return n == 0 && max > 1 ? nullptr : buf;
}

void CStdioFile::WriteString(LPCTSTR text) {
  if (!text) return;
  Write(text, static_cast<UINT>(strlen(text)));
}

UINT CStdioFile::Read(void* buf, UINT count) {
  char* out = static_cast<char*>(buf);
  UINT n = 0;
  for (int c; n < count && (c = GetByte()) >= 0;) out[n++] = static_cast<char>(c);
  return n;
}

void CStdioFile::Write(const void* buf, UINT count) {
  DropReadAhead();
  if (!text_) return CFile::Write(buf, count);
  const char* p = static_cast<const char*>(buf);
  std::string out;
  out.reserve(count + count / 16);
  for (UINT i = 0; i < count; ++i) {
    if (p[i] == '\n') out += '\r';
    out += p[i];
  }
  CFile::Write(out.data(), static_cast<UINT>(out.size()));
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
  DropReadAhead();
  return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetLength() const { return CFile::GetLength(); }

void CStdioFile::SetLength(ULONGLONG length) {
  DropReadAhead();
  CFile::SetLength(length);
}

ULONGLONG CStdioFile::GetPosition() const {
  DropReadAhead();
  return CFile::GetPosition();
}

void CStdioFile::Flush() {
  DropReadAhead();
  CFile::Flush();
}

void CStdioFile::Close() {
  ahead_.clear();
  aheadPos_ = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  ahead_.clear();
  aheadPos_ = 0;
  CFile::Abort();
}
