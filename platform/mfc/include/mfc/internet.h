// The class library's internet classes over win32/internet.h: a session that
// opens http:// and https:// addresses as read-only files. Failures throw
// CInternetException* (catch, report, e->Delete()), so a caller never takes
// an error page or a cut-short body for the file it asked for.
#pragma once

#include "mfc/exception.h"
#include "mfc/file.h"
#include "win32/internet.h"

#define PRE_CONFIG_INTERNET_ACCESS INTERNET_OPEN_TYPE_PRECONFIG
#define LOCAL_INTERNET_ACCESS INTERNET_OPEN_TYPE_DIRECT
#define CERN_PROXY_INTERNET_ACCESS INTERNET_OPEN_TYPE_PROXY

class CInternetException : public CException {
  DECLARE_DYNAMIC(CInternetException)
 public:
  explicit CInternetException(DWORD error, DWORD_PTR context = 0, LPCTSTR detail = nullptr)
      : m_dwError(error), m_dwContext(context), m_strDetail(detail) {}

  // The code's text (win32::InternetErrorText), then the detail on a line of its
  // own; FALSE (buf emptied) for a code without text and no detail.
  BOOL GetErrorMessage(LPTSTR buf, UINT size, PUINT helpContext = nullptr) const override;

  DWORD m_dwError;      // ERROR_INTERNET_* / ERROR_HTTP_*
  DWORD_PTR m_dwContext;  // the context of the session or the OpenURL call
  CString m_strDetail;  // the server's status line for an error answer, else empty
};

// Throws a new CInternetException; error 0 takes GetLastError().
[[noreturn]] void AfxThrowInternetException(DWORD_PTR context, DWORD error = 0, LPCTSTR detail = nullptr);

// A response body read as a file. Read fills the buffer unless the body ends;
// a cut connection or a time-out throws CInternetException*. Seeking and
// writing are not offered (they throw CFileException* badSeek / accessDenied).
class CInternetFile : public CStdioFile {
  DECLARE_DYNAMIC(CInternetFile)
 public:
  CInternetFile(HINTERNET request, LPCTSTR url, DWORD_PTR context);
  ~CInternetFile() override;  // Closes the request.

  UINT Read(void* buf, UINT count) override;  // Bytes read, 0 at the end of the body.
  BOOL ReadString(CString& line) override;     // The next line without "\r\n" / "\n"; FALSE at the end.
  LPTSTR ReadString(LPTSTR buf, UINT max) override;  // Up to max - 1 characters, "\n" kept; null at the end.
  void WriteString(LPCTSTR text) override;
  void Write(const void* buf, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetLength() const override;    // Bytes buffered but not yet taken.
  ULONGLONG GetPosition() const override;  // Bytes taken so far.
  void SetLength(ULONGLONG length) override;
  void Flush() override {}
  void Close() override;  // Closes the request; later reads throw.
  void Abort() override { Close(); }

  BOOL SetReadTimeout(DWORD ms);  // INTERNET_OPTION_RECEIVE_TIMEOUT of this request.
  CString GetFileURL() const { return m_strURL; }
  operator HINTERNET() const { return m_hFile_; }

 protected:
  bool Fill();  // more body bytes into the buffer; false at the end; throws on failure
  HINTERNET m_hFile_;
  DWORD_PTR m_dwContext;
  CString m_strURL;

 private:
  std::string buf_;
  size_t bufPos_ = 0;
  ULONGLONG taken_ = 0;
};

class CHttpFile : public CInternetFile {
  DECLARE_DYNAMIC(CHttpFile)
 public:
  using CInternetFile::CInternetFile;
  BOOL QueryInfoStatusCode(DWORD& status) const;  // FALSE when the request is closed.
  // A header (HTTP_QUERY_*) as text; FALSE when absent.
  BOOL QueryInfo(DWORD infoLevel, CString& value) const;
};

class CInternetSession : public CObject {
  DECLARE_DYNAMIC(CInternetSession)
 public:
  // Opens the session; throws CInternetException* when it cannot be opened.
  explicit CInternetSession(LPCTSTR agent = nullptr, DWORD_PTR context = 1,
                            DWORD accessType = PRE_CONFIG_INTERNET_ACCESS, LPCTSTR proxyName = nullptr,
                            LPCTSTR proxyBypass = nullptr, DWORD flags = 0);
  ~CInternetSession() override;  // Closes the session and its requests.

  // Opens an http:// or https:// address: a new CHttpFile (the caller
  // deletes it) once a 1xx-3xx answer's headers are in. Throws
  // CInternetException*: the transport's error (ERROR_INTERNET_CANNOT_CONNECT,
  // _UNRECOGNIZED_SCHEME ...), or ERROR_INTERNET_EXTENDED_ERROR with the status
  // line in m_strDetail for a 4xx/5xx answer.
  CStdioFile* OpenURL(LPCTSTR url, DWORD_PTR context = 1, DWORD flags = INTERNET_FLAG_TRANSFER_ASCII,
                      LPCTSTR headers = nullptr, DWORD headersLength = 0);
  // A DWORD option of the session (time-outs in ms, win32/internet.h); FALSE as InternetSetOptionA.
  BOOL SetOption(DWORD option, DWORD value, DWORD flags = 0);
  BOOL QueryOption(DWORD option, DWORD& value) const;  // FALSE as InternetQueryOptionA.
  virtual void Close();  // Closes the session; requests opened from it fail afterwards.

  DWORD_PTR GetContext() const { return m_dwContext; }
  CString GetUserAgent() const { return m_strAgent; }
  operator HINTERNET() const { return m_hSession; }

 protected:
  HINTERNET m_hSession = nullptr;
  DWORD_PTR m_dwContext;
  CString m_strAgent;
};
