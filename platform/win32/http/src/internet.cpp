// Internet handles, sessions, options and error texts.
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "internet_internal.h"

namespace win32::inet {
namespace {

struct Entry {
  std::shared_ptr<Object> obj;
  uintptr_t parent = 0;
};

struct Table {
  std::mutex mutex;
  std::map<uintptr_t, Entry> entries;
  uintptr_t next = 0xCC0010;
};

Table& T() {
  static Table* t = new Table;
  return *t;
}

struct LastResponse {
  DWORD code = 0;
  std::string text;
};
thread_local LastResponse t_last;

}  // namespace

HINTERNET NewHandle(std::shared_ptr<Object> obj, HINTERNET parent) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  uintptr_t id = t.next;
  t.next += 4;
  t.entries[id] = Entry{std::move(obj), reinterpret_cast<uintptr_t>(parent)};
  return reinterpret_cast<HINTERNET>(id);
}

std::shared_ptr<Object> Lookup(HINTERNET h) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.entries.find(reinterpret_cast<uintptr_t>(h));
  return it == t.entries.end() ? nullptr : it->second.obj;
}

void Fail(DWORD code, const std::string& detail) {
  t_last.code = code;
  if (!detail.empty()) {
    t_last.text = detail;
  } else {
    const char* text = InternetErrorText(code);
    t_last.text = text ? text : "";
  }
  SetLastError(code);
}

}  // namespace win32::inet

namespace win32 {

const char* InternetErrorText(DWORD code) {
  switch (code) {
    case ERROR_INTERNET_OUT_OF_HANDLES: return "No more handles could be generated at this time.";
    case ERROR_INTERNET_TIMEOUT: return "The operation timed out.";
    case ERROR_INTERNET_EXTENDED_ERROR: return "An extended error was returned from the server.";
    case ERROR_INTERNET_INTERNAL_ERROR: return "An internal error occurred.";
    case ERROR_INTERNET_INVALID_URL: return "The URL is invalid.";
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: return "The URL scheme could not be recognized, or is not supported.";
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return "The server name could not be resolved.";
    case ERROR_INTERNET_INVALID_OPTION: return "The option is invalid.";
    case ERROR_INTERNET_BAD_OPTION_LENGTH: return "The length is incorrect for the option type.";
    case ERROR_INTERNET_OPERATION_CANCELLED: return "The operation was canceled.";
    case ERROR_INTERNET_INCORRECT_HANDLE_TYPE: return "The supplied handle is the wrong type for the operation.";
    case ERROR_INTERNET_CANNOT_CONNECT: return "A connection with the server could not be established.";
    case ERROR_INTERNET_CONNECTION_ABORTED: return "The connection with the server was terminated abnormally.";
    case ERROR_INTERNET_CONNECTION_RESET: return "The connection with the server was reset.";
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID: return "The server certificate has expired or is not yet valid.";
    case ERROR_INTERNET_SEC_CERT_CN_INVALID: return "The server certificate name does not match the host.";
    case ERROR_INTERNET_INVALID_CA: return "The certificate authority is invalid or incorrect.";
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR: return "A secure channel error occurred.";
    case ERROR_HTTP_HEADER_NOT_FOUND: return "The requested header could not be located.";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE: return "The server response could not be parsed.";
    case ERROR_HTTP_INVALID_HEADER: return "The supplied header is invalid.";
    case ERROR_HTTP_REDIRECT_FAILED: return "The redirection failed.";
    default: return nullptr;
  }
}

size_t OpenInternetHandleCount() {
  std::lock_guard<std::mutex> lock(inet::T().mutex);
  return inet::T().entries.size();
}

}  // namespace win32

using namespace win32::inet;

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags) {
  if (flags != 0 || (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT &&
                     accessType != INTERNET_OPEN_TYPE_PROXY)) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (accessType == INTERNET_OPEN_TYPE_PROXY && (!proxy || !*proxy)) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_shared<Session>();
  s->agent = agent ? agent : "";
  s->accessType = accessType;
  if (accessType == INTERNET_OPEN_TYPE_PROXY) {
    s->proxy = proxy;
    s->bypass = proxyBypass ? proxyBypass : "";
  }
  HINTERNET h = NewHandle(std::move(s), nullptr);
  SetLastError(ERROR_SUCCESS);
  return h;
}

HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR /*context*/) {
  auto obj = Lookup(session);
  auto s = std::dynamic_pointer_cast<Session>(obj);
  if (!s) {
    Fail(obj ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!url || !*url) {
    Fail(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  const DWORD known = INTERNET_FLAG_TRANSFER_ASCII | INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_PRAGMA_NOCACHE |
                      INTERNET_FLAG_IGNORE_CERT_CN_INVALID | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID |
                      INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_SECURE |
                      INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_RELOAD;
  if (flags & ~known) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string extra;
  if (headers) extra = headersLength == static_cast<DWORD>(-1) ? std::string(headers) : std::string(headers, headersLength);
  auto r = OpenRequest(*s, url, extra, flags);
  if (!r) return nullptr;
  if (s->closed) {
    Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    return nullptr;
  }
  HINTERNET h = NewHandle(std::move(r), session);
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read) {
  if (read) *read = 0;
  auto obj = Lookup(request);
  if (!obj) {
    Fail(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!IsRequest(*obj)) {
    Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  if (!read || (!buffer && toRead)) {
    Fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ReadRequest(*obj, buffer, toRead, read);
}

BOOL InternetQueryDataAvailable(HINTERNET request, LPDWORD available, DWORD /*flags*/, DWORD_PTR /*context*/) {
  auto obj = Lookup(request);
  if (!obj) {
    Fail(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!IsRequest(*obj)) {
    Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  if (!available) {
    Fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return AvailableRequest(*obj, available);
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD length, LPDWORD index) {
  auto obj = Lookup(request);
  if (!obj) {
    Fail(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!IsRequest(*obj)) {
    Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  if (!length || (!buffer && *length)) {
    Fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return QueryRequest(*obj, infoLevel, buffer, length, index);
}

namespace {

DWORD* TimeoutField(Object& obj, DWORD option) {
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: return &obj.timeouts.connectMs;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: return &obj.timeouts.receiveMs;
    case INTERNET_OPTION_SEND_TIMEOUT: return &obj.timeouts.sendMs;
    default: return nullptr;
  }
}

}  // namespace

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  auto obj = Lookup(handle);
  if (!obj) {
    Fail(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD* field = TimeoutField(*obj, option);
  if (!field) {
    Fail(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  if (!buffer || length != sizeof(DWORD)) {
    Fail(ERROR_INTERNET_BAD_OPTION_LENGTH);
    return FALSE;
  }
  DWORD value;
  std::memcpy(&value, buffer, sizeof value);
  *field = value ? value : 30000;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length) {
  auto obj = Lookup(handle);
  if (!obj) {
    Fail(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD* field = TimeoutField(*obj, option);
  if (!field) {
    Fail(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  if (!length) {
    Fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!buffer || *length < sizeof(DWORD)) {
    *length = sizeof(DWORD);
    Fail(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, field, sizeof(DWORD));
  *length = sizeof(DWORD);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  std::vector<std::shared_ptr<Object>> dropped;  // destroyed outside the lock
  {
    Table& t = T();
    std::lock_guard<std::mutex> lock(t.mutex);
    const uintptr_t id = reinterpret_cast<uintptr_t>(handle);
    auto it = t.entries.find(id);
    if (it == t.entries.end()) {
      Fail(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    for (auto c = t.entries.begin(); c != t.entries.end();) {
      if (c->first == id || c->second.parent == id) {
        c->second.obj->closed = true;
        dropped.push_back(std::move(c->second.obj));
        c = t.entries.erase(c);
      } else {
        ++c;
      }
    }
  }
  dropped.clear();
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL InternetGetLastResponseInfoA(LPDWORD error, LPSTR buffer, LPDWORD length) {
  if (!length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (error) *error = t_last.code;
  const std::string& text = t_last.text;
  if (!buffer || *length < text.size() + 1) {
    *length = static_cast<DWORD>(text.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<DWORD>(text.size());
  return TRUE;
}
