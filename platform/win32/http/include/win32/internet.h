// Internet sessions and HTTP(S) downloads over libcurl, synchronous only.
// A request handle streams: InternetReadFile hands over body bytes as they
// arrive. Closing a session closes the requests opened from it.
#pragma once

#include "win32/types.h"

typedef void* HINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_FLAG_TRANSFER_ASCII 0x00000001
#define INTERNET_FLAG_TRANSFER_BINARY 0x00000002
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100
#define INTERNET_FLAG_IGNORE_CERT_CN_INVALID 0x00001000
#define INTERNET_FLAG_IGNORE_CERT_DATE_INVALID 0x00002000
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000
#define INTERNET_FLAG_SECURE 0x00800000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define INTERNET_FLAG_DONT_CACHE INTERNET_FLAG_NO_CACHE_WRITE
#define INTERNET_FLAG_EXISTING_CONNECT 0x20000000
#define INTERNET_FLAG_ASYNC 0x10000000
#define INTERNET_FLAG_RELOAD 0x80000000

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
#define INTERNET_OPTION_DATA_RECEIVE_TIMEOUT 8

#define HTTP_QUERY_CONTENT_TYPE 1
#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_STATUS_TEXT 20
#define HTTP_QUERY_RAW_HEADERS_CRLF 22
#define HTTP_QUERY_FLAG_NUMBER 0x20000000

#define HTTP_STATUS_OK 200
#define HTTP_STATUS_NOT_FOUND 404
#define HTTP_STATUS_SERVER_ERROR 500

#define INTERNET_ERROR_BASE 12000
#define ERROR_INTERNET_OUT_OF_HANDLES 12001L
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_EXTENDED_ERROR 12003L
#define ERROR_INTERNET_INTERNAL_ERROR 12004L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INVALID_OPTION 12009L
#define ERROR_INTERNET_BAD_OPTION_LENGTH 12010L
#define ERROR_INTERNET_OPERATION_CANCELLED 12017L
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_INTERNET_SEC_CERT_DATE_INVALID 12037L
#define ERROR_INTERNET_SEC_CERT_CN_INVALID 12038L
#define ERROR_INTERNET_INVALID_CA 12045L
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR 12157L
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L
#define ERROR_HTTP_INVALID_HEADER 12153L
#define ERROR_HTTP_REDIRECT_FAILED 12156L

// A session. accessType PRECONFIG takes the proxy from the environment
// (http_proxy ...), DIRECT uses none, PROXY the given one; loopback is always
// direct. Null with ERROR_INVALID_PARAMETER for INTERNET_FLAG_ASYNC or another
// access type.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
// Opens an http:// or https:// address and waits for the response headers
// (redirects followed unless INTERNET_FLAG_NO_AUTO_REDIRECT). A 4xx/5xx answer
// still gives a handle: read the status with HttpQueryInfoA. headers: extra
// request lines ("Name: value\r\n"), headersLength (DWORD)-1 for a terminated
// text. Null with ERROR_INTERNET_UNRECOGNIZED_SCHEME, _INVALID_URL,
// _NAME_NOT_RESOLVED, _CANNOT_CONNECT, _TIMEOUT, _INCORRECT_HANDLE_TYPE (no
// session), ERROR_INVALID_PARAMETER (unknown flags) ...
HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
// Reads up to toRead body bytes, waiting only until some arrive. TRUE with
// *read 0 at the end of the body. A connection cut before the announced end:
// FALSE with ERROR_INTERNET_CONNECTION_ABORTED (or _RESET); no data within the
// receive time-out: FALSE with ERROR_INTERNET_TIMEOUT.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read);
// Bytes that can be read without waiting (waits for the first ones); 0 at the
// end. FALSE as InternetReadFile.
BOOL InternetQueryDataAvailable(HINTERNET request, LPDWORD available, DWORD flags, DWORD_PTR context);
// A response header. With HTTP_QUERY_FLAG_NUMBER the value as a DWORD (*length
// at least 4); else the text and its length without the terminator, or FALSE
// with ERROR_INSUFFICIENT_BUFFER and the size needed (with the terminator).
// ERROR_HTTP_HEADER_NOT_FOUND when absent, ERROR_INTERNET_INCORRECT_HANDLE_TYPE
// for a session. index may be null; only the first occurrence is answered.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD length, LPDWORD index);
// Sets a DWORD time-out in milliseconds on a session (inherited by the requests
// opened afterwards) or a request: INTERNET_OPTION_CONNECT_TIMEOUT (default
// 30000), INTERNET_OPTION_RECEIVE_TIMEOUT / _DATA_RECEIVE_TIMEOUT (no data for
// that long; default 30000), INTERNET_OPTION_SEND_TIMEOUT (accepted, kept).
// 0 means the default. FALSE with ERROR_INTERNET_INVALID_OPTION,
// ERROR_INTERNET_BAD_OPTION_LENGTH, ERROR_INVALID_HANDLE.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length);
// Reads back an option of InternetSetOptionA into a DWORD; *length becomes 4.
BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length);
// Closes a session (and its requests) or a request. FALSE with
// ERROR_INVALID_HANDLE for anything else.
BOOL InternetCloseHandle(HINTERNET handle);
// The transport's text of this thread's last failed internet call and its
// code. TRUE with the text (length without the terminator); FALSE with
// ERROR_INSUFFICIENT_BUFFER and the size needed when it does not fit.
BOOL InternetGetLastResponseInfoA(LPDWORD error, LPSTR buffer, LPDWORD length);

namespace win32 {
// English text of an ERROR_INTERNET_* / ERROR_HTTP_* code; null when unknown.
const char* InternetErrorText(DWORD code);
// Number of open internet handles (tests look for leaks with it).
size_t OpenInternetHandleCount();
}  // namespace win32
