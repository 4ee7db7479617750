// Objects behind HINTERNET handles, shared by the session and request files.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "win32/internet.h"

namespace win32::inet {

struct Timeouts {
  DWORD connectMs = 30000;
  DWORD receiveMs = 30000;
  DWORD sendMs = 30000;
};

class Object {
 public:
  virtual ~Object() = default;
  Timeouts timeouts;
  std::atomic<bool> closed{false};  // set by InternetCloseHandle; a blocked read gives up
};

class Session : public Object {
 public:
  std::string agent;
  DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;   // PROXY access only
  std::string bypass;  // PROXY access only, as given
};


// Enters an object (a request with its session as parent) and returns its handle.
HINTERNET NewHandle(std::shared_ptr<Object> obj, HINTERNET parent);
std::shared_ptr<Object> Lookup(HINTERNET h);
// Sets the error of the calling thread: SetLastError and the response text.
void Fail(DWORD code, const std::string& detail = std::string());

// Opens a request of a session; null with the error set.
std::shared_ptr<Object> OpenRequest(const Session& session, const std::string& url, const std::string& headers,
                                    DWORD flags);
BOOL ReadRequest(Object& request, void* buffer, DWORD toRead, DWORD* read);
BOOL AvailableRequest(Object& request, DWORD* available);
BOOL QueryRequest(Object& request, DWORD infoLevel, void* buffer, DWORD* length, DWORD* index);
bool IsRequest(const Object& obj);

}  // namespace win32::inet
