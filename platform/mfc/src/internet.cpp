/*
 * Reads HTTP and HTTPS resources through WinINet and presents them as read-only files.
 * CInternetSession holds the session handle; OpenURL makes a request, checks its status and
 * returns a CHttpFile that the caller must delete. Reads draw on one buffer: Fill appends chunks
 * to buf_, bufPos_ marks the next unread byte, and taken_ counts the bytes handed out. Failures in
 * opening and reading are thrown as CInternetException pointers, while the query and option
 * methods return FALSE.
 */
#include "mfc/internet.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

IMPLEMENT_DYNAMIC(CInternetException, CException)
IMPLEMENT_DYNAMIC(CInternetFile, CStdioFile)
IMPLEMENT_DYNAMIC(CHttpFile, CInternetFile)
IMPLEMENT_DYNAMIC(CInternetSession, CObject)

namespace {
constexpr DWORD kChunk = 4096;
}

BOOL CInternetException::GetErrorMessage(LPTSTR buf, UINT size, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  if (!buf || size == 0) return FALSE;
  buf[0] = 0;
  const char* known = win32::InternetErrorText(m_dwError);
  std::string text = known ? known : "";
  if (!m_strDetail.IsEmpty()) text += (text.empty() ? "" : "\n") + std::string(m_strDetail);
  if (text.empty()) return FALSE;
  // One byte is kept for the terminator, so a size of 8 takes at most 7 characters; cut text still
  // returns TRUE.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  memcpy(buf, text.data(), n);
  buf[n] = 0;
  return TRUE;
}

void AfxThrowInternetException(DWORD_PTR context, DWORD error, LPCTSTR detail) {
  if (error == 0) error = GetLastError();
  throw new CInternetException(error, context, detail);
}

CInternetFile::CInternetFile(HINTERNET request, LPCTSTR url, DWORD_PTR context)
    : m_hFile_(request), m_dwContext(context), m_strURL(url) {
  m_strFileName = url;
}

CInternetFile::~CInternetFile() {
  if (m_hFile_) InternetCloseHandle(m_hFile_);
}

bool CInternetFile::Fill() {
  if (!m_hFile_) AfxThrowInternetException(m_dwContext, ERROR_INTERNET_OPERATION_CANCELLED);
  // Old bytes are dropped only when all of them have been read. Otherwise the new chunk goes
  // behind them, which lets ReadString find a line that spans chunks.
  if (bufPos_ == buf_.size()) {
    buf_.clear();
    bufPos_ = 0;
  }
  size_t old = buf_.size();
  buf_.resize(old + kChunk);
  DWORD got = 0;
  if (!InternetReadFile(m_hFile_, buf_.data() + old, kChunk, &got)) {
    // The error is saved before the resize, and the buffer returns to its old length so that
    // unread bytes survive the exception.
    DWORD err = GetLastError();
    buf_.resize(old);
    AfxThrowInternetException(m_dwContext, err);
  }
  buf_.resize(old + got);
  return got > 0;
}

UINT CInternetFile::Read(void* buf, UINT count) {
  auto* out = static_cast<char*>(buf);
  UINT n = 0;
  while (n < count) {
    // Fill is called only when the buffer is used up, so a short count means the end of the data.
    if (bufPos_ == buf_.size() && !Fill()) break;
    size_t take = std::min(static_cast<size_t>(count - n), buf_.size() - bufPos_);
    memcpy(out + n, buf_.data() + bufPos_, take);
    bufPos_ += take;
    n += static_cast<UINT>(take);
  }
  taken_ += n;
  return n;
}

BOOL CInternetFile::ReadString(CString& line) {
  size_t eol;
  // Fetches more until a newline turns up or the data ends. bufPos_ is read anew on each turn
  // because Fill may reset it to 0.
  while ((eol = buf_.find('\n', bufPos_)) == std::string::npos && Fill()) {
  }
  if (eol == std::string::npos && bufPos_ == buf_.size()) {
    line.Empty();
    return FALSE;
  }
  size_t end = eol == std::string::npos ? buf_.size() : eol;
  size_t len = end - bufPos_;
  // With "ab\r\ncd" the first call finds the newline at 3, drops the '\r' to return "ab" and moves
  // on by 4; the second returns "cd", which has no newline. The len test keeps an empty line from
  // looking at the byte before it.
  if (len > 0 && buf_[end - 1] == '\r') --len;
  line = CString(buf_.data() + bufPos_, static_cast<int>(len));
  size_t next = eol == std::string::npos ? end : eol + 1;
  taken_ += next - bufPos_;
  bufPos_ = next;
  return TRUE;
}

LPTSTR CInternetFile::ReadString(LPTSTR buf, UINT max) {
  if (!buf || max == 0) return nullptr;
  UINT n = 0;
  while (n + 1 < max) {
    if (bufPos_ == buf_.size() && !Fill()) break;
    char c = buf_[bufPos_++];
    ++taken_;
    buf[n++] = c;
    if (c == '\n') break;
  }
  buf[n] = 0;
  // As with fgets, the newline stays in buf and null means the end of the data. With max 1 only
  // the terminator fits, so an empty string comes back instead.
  return n == 0 && max > 1 ? nullptr : buf;
}

void CInternetFile::WriteString(LPCTSTR) { AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, m_strURL); }

void CInternetFile::Write(const void*, UINT) {
  AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, m_strURL);
}

ULONGLONG CInternetFile::Seek(LONGLONG, UINT) { AfxThrowFileException(CFileException::badSeek, -1, m_strURL); }

void CInternetFile::SetLength(ULONGLONG) {
  AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, m_strURL);
}

// Counts just the bytes fetched but not yet read, not the size of the resource.
ULONGLONG CInternetFile::GetLength() const { return buf_.size() - bufPos_; }

ULONGLONG CInternetFile::GetPosition() const { return taken_; }

void CInternetFile::Close() {
  if (m_hFile_) InternetCloseHandle(m_hFile_);
  m_hFile_ = nullptr;
  buf_.clear();
  bufPos_ = 0;
}

BOOL CInternetFile::SetReadTimeout(DWORD ms) {
  return m_hFile_ && InternetSetOptionA(m_hFile_, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms);
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& status) const {
  DWORD len = sizeof status;
  return m_hFile_ && HttpQueryInfoA(m_hFile_, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr);
}

BOOL CHttpFile::QueryInfo(DWORD infoLevel, CString& value) const {
  if (!m_hFile_) return FALSE;
  // A zero length makes the first call report the size needed. The second call sets len to the
  // text length without the terminator, which is what CString gets.
  DWORD len = 0;
  char probe[1];
  if (HttpQueryInfoA(m_hFile_, infoLevel, probe, &len, nullptr)) {
    value.Empty();
    return TRUE;
  }
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return FALSE;
  std::string text(len, '\0');
  if (!HttpQueryInfoA(m_hFile_, infoLevel, text.data(), &len, nullptr)) return FALSE;
  value = CString(text.data(), static_cast<int>(len));
  return TRUE;
}

CInternetSession::CInternetSession(LPCTSTR agent, DWORD_PTR context, DWORD accessType, LPCTSTR proxyName,
                                   LPCTSTR proxyBypass, DWORD flags)
    : m_dwContext(context), m_strAgent(agent) {
  m_hSession = InternetOpenA(agent, accessType, proxyName, proxyBypass, flags);
  if (!m_hSession) AfxThrowInternetException(context);
}

CInternetSession::~CInternetSession() { Close(); }

void CInternetSession::Close() {
  if (m_hSession) InternetCloseHandle(m_hSession);
  m_hSession = nullptr;
}

CStdioFile* CInternetSession::OpenURL(LPCTSTR url, DWORD_PTR context, DWORD flags, LPCTSTR headers,
                                      DWORD headersLength) {
  if (!m_hSession) AfxThrowInternetException(context, ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  if (!url || (strncasecmp(url, "http://", 7) != 0 && strncasecmp(url, "https://", 8) != 0))
    AfxThrowInternetException(context, ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  if (headers && headersLength == 0) headersLength = static_cast<DWORD>(-1);
  HINTERNET req = InternetOpenUrlA(m_hSession, url, headers, headersLength, flags, context);
  if (!req) AfxThrowInternetException(context);
  // From here the file owns req, so deleting the file on the failure paths also closes the
  // request.
  auto* file = new CHttpFile(req, url, context);
  DWORD status = 0;
  if (!file->QueryInfoStatusCode(status)) {
    // Taken before the delete, since closing the handle may change the last error.
    DWORD err = GetLastError();
    delete file;
    AfxThrowInternetException(context, err ? err : ERROR_HTTP_INVALID_SERVER_RESPONSE);
  }
  // A status of 400 or more is thrown, not returned as a file: a 404 becomes an exception whose
  // detail holds the status, its text and the URL. The text must be queried while the file still
  // exists.
  if (status >= 400) {
    CString line;
    file->QueryInfo(HTTP_QUERY_STATUS_TEXT, line);
    CString detail;
    detail.Format("The server answered %lu %s for %s.", static_cast<unsigned long>(status), line.GetString(), url);
    delete file;
    AfxThrowInternetException(context, ERROR_INTERNET_EXTENDED_ERROR, detail);
  }
  return file;
}

BOOL CInternetSession::SetOption(DWORD option, DWORD value, DWORD) {
  return m_hSession && InternetSetOptionA(m_hSession, option, &value, sizeof value);
}

BOOL CInternetSession::QueryOption(DWORD option, DWORD& value) const {
  DWORD len = sizeof value;
  return m_hSession && InternetQueryOptionA(m_hSession, option, &value, &len);
}
