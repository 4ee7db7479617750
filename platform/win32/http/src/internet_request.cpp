// HTTP(S) requests over libcurl's multi interface, driven by the caller's
// thread: each read pumps the transfer until some body bytes are there, so
// data streams and no worker thread is needed. The transport pauses while
// the unread buffer is full.
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "internet_internal.h"

namespace win32::inet {
namespace {

using Clock = std::chrono::steady_clock;

// Not a hard ceiling: OnBody takes a whole block while fewer than 262144 bytes are unread, so
// body_ can pass the limit by one block.
constexpr size_t kBufferLimit = 256 * 1024;  // unread bytes before the transfer pauses
// A longer value delays the notice of a closed handle by as much, since nothing wakes the poll in
// WaitFor early.
constexpr int kPollMs = 50;                   // longest wait between checks for close and time-outs

// libcurl wants its global set-up done before other use, and sessions may open requests from
// several threads at once; call_once makes later callers wait until the first has finished.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Used only when libcurl itself ended the transfer. Time-outs and closes noticed by WaitFor carry
// their own code in failure_ and don't come through here.
DWORD MapCurlError(CURLcode c) {
  switch (c) {
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    // The peer closed before the announced Content-Length or the last chunk had come.
    case CURLE_PARTIAL_FILE: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_PEER_FAILED_VERIFICATION: return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_OUT_OF_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

// Loopback never goes through a proxy, whatever the environment says.
std::string NoProxyList(const std::string& extra) {
  std::string list = "127.0.0.1,localhost,::1";
  std::string more = extra;
  std::replace(more.begin(), more.end(), ';', ',');
  std::replace(more.begin(), more.end(), ' ', ',');
  if (!more.empty()) list += "," + more;
  return list;
}

// One transfer with its own easy and multi handle. Start runs once, before the object is shared,
// and returns when the final headers are in; Read, Available and Query then work under mutex_. The
// transfer moves only while a caller is inside WaitFor or Compact, so the libcurl callbacks run on
// that caller's thread with the lock already held and must not take it again.
class Request : public Object {
 public:
  // The order matters: the easy handle leaves the multi handle before either is freed, and the
  // header list goes last because libcurl keeps a pointer to it instead of a copy. Handles may be
  // null when Start failed early.
  ~Request() override {
    if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
    if (headerList_) curl_slist_free_all(headerList_);
  }

  bool Start(const Session& s, const std::string& url, const std::string& headers, DWORD flags) {
    // A copy, so later changes to the session don't reach this request. WaitFor reads receiveMs
    // afresh on each pass, so a change on the request takes effect at the next check.
    timeouts = s.timeouts;
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!easy_ || !multi_) {
      Fail(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    errbuf_[0] = '\0';
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    // Both lists are needed: the second keeps a redirect from leading to another scheme, such as
    // file or ftp.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps this pointer and may write there until the easy handle is cleaned up, so the
    // buffer is a member.
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errbuf_);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connectMs));
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) ? 0L : 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
    // Must agree with CURLOPT_FOLLOWLOCATION: Interim uses it to tell whether a redirect is the
    // final answer.
    follow_ = !(flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
    if (flags & INTERNET_FLAG_IGNORE_CERT_CN_INVALID) curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
    if (flags & INTERNET_FLAG_IGNORE_CERT_DATE_INVALID) curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 0L);
    if (!s.agent.empty()) curl_easy_setopt(easy_, CURLOPT_USERAGENT, s.agent.c_str());

    // Setting CURLOPT_NOPROXY replaces the environment's list, so that list is read here and
    // merged in. The lower-case name wins, even when its value is empty.
    std::string envNoProxy;
    if (const char* e = std::getenv("no_proxy")) envNoProxy = e;
    else if (const char* e2 = std::getenv("NO_PROXY")) envNoProxy = e2;
    if (s.accessType == INTERNET_OPEN_TYPE_DIRECT) {
      // An empty string turns off proxies altogether, including those named in the environment;
      // leaving the option unset would not.
      curl_easy_setopt(easy_, CURLOPT_PROXY, "");
    } else if (s.accessType == INTERNET_OPEN_TYPE_PROXY) {
      curl_easy_setopt(easy_, CURLOPT_PROXY, s.proxy.c_str());
      noProxy_ = NoProxyList(s.bypass);
      curl_easy_setopt(easy_, CURLOPT_NOPROXY, noProxy_.c_str());
    } else {
      noProxy_ = NoProxyList(envNoProxy);
      curl_easy_setopt(easy_, CURLOPT_NOPROXY, noProxy_.c_str());
    }

    // Splits the caller's block at line feeds and drops a trailing carriage return, as libcurl
    // adds its own line ends. Blank lines are skipped, and the last line needs no line end: "A:
    // 1\r\nB: 2" gives "A: 1" and "B: 2".
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < headers.size()) {
      size_t end = headers.find('\n', pos);
      if (end == std::string::npos) end = headers.size();
      std::string line = headers.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) headerList_ = curl_slist_append(headerList_, line.c_str());
      pos = end + 1;
    }
    if (flags & (INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE))
      headerList_ = curl_slist_append(headerList_, "Cache-Control: no-cache");
    if (headerList_) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);

    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Request::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Request::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    // Nothing is sent yet; the transfer starts with the first curl_multi_perform in WaitFor.
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
      Fail(ERROR_INTERNET_INTERNAL_ERROR);
      return false;
    }
    started_ = Clock::now();
    // While opening, the caller has no request handle to close, so closing the session is the way
    // to cancel.
    sessionClosed_ = &s.closed;  // the session outlives this call, not the request
    bool waited = WaitFor([this] { return headersDone_; });
    // Cleared before any return, since the session may be destroyed while the request lives on.
    sessionClosed_ = nullptr;
    if (!waited) return false;
    // The transfer ended without final headers. If they did come, a later failure isn't reported
    // here: the open succeeds and the reads report it after the buffered bytes.
    if (!headersDone_) {
      if (result_ != CURLE_OK) {
        FailTransfer();
        return false;
      }
      headersDone_ = true;
    }
    return true;
  }

  // Returns as soon as some bytes are there, so fewer than toRead is normal and doesn't mean the
  // end. At the end it returns TRUE without writing *read, so the caller must have zeroed it.
  BOOL Read(void* buffer, DWORD toRead, DWORD* read) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (toRead == 0) return TRUE;
    if (!WaitFor([this] { return Unread() > 0; })) return FALSE;
    // Buffered bytes go out before any error is looked at, so a broken transfer still delivers
    // what had arrived.
    size_t n = std::min<size_t>(toRead, Unread());
    if (n == 0) {
      // The transfer ended: clean or not.
      if (result_ != CURLE_OK) return FailTransfer();
      return TRUE;
    }
    std::memcpy(buffer, body_.data() + pos_, n);
    pos_ += n;
    // Must follow the copy: it can erase from body_ or let libcurl append to it, and either may
    // move the data.
    Compact();
    *read = static_cast<DWORD>(n);
    return TRUE;
  }

  // Blocks like Read until bytes come or the transfer ends, but takes nothing. TRUE with zero
  // means a clean end.
  BOOL Available(DWORD* available) {
    std::lock_guard<std::mutex> lock(mutex_);
    *available = 0;
    if (!WaitFor([this] { return Unread() > 0; })) return FALSE;
    if (Unread() == 0 && result_ != CURLE_OK) return FailTransfer();
    *available = static_cast<DWORD>(std::min<size_t>(Unread(), 0xFFFFFFFFu));
    return TRUE;
  }

  // Answers from what OnHeader stored, without network waits, though the lock makes it wait for a
  // Read in progress.
  BOOL Query(DWORD infoLevel, void* buffer, DWORD* length, DWORD* index) {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool number = infoLevel & HTTP_QUERY_FLAG_NUMBER;
    const DWORD level = infoLevel & 0xFFFF;
    // Counts from zero among headers of the same name. Status and raw headers exist once, so any
    // other index is not found, which ends a caller's loop.
    const DWORD want = index ? *index : 0;
    std::string value;
    bool found = false;
    switch (level) {
      case HTTP_QUERY_STATUS_CODE:
        found = want == 0 && status_ > 0;
        value = std::to_string(status_);
        break;
      case HTTP_QUERY_STATUS_TEXT:
        found = want == 0 && status_ > 0;
        value = statusText_;
        break;
      case HTTP_QUERY_RAW_HEADERS_CRLF:
        found = want == 0;
        value = statusLine_ + "\r\n";
        for (const auto& h : headerLines_) value += h + "\r\n";
        value += "\r\n";
        break;
      case HTTP_QUERY_CONTENT_LENGTH: found = Header("Content-Length", want, &value); break;
      case HTTP_QUERY_CONTENT_TYPE: found = Header("Content-Type", want, &value); break;
      default: Fail(ERROR_INVALID_PARAMETER); return FALSE;
    }
    if (!found) {
      Fail(ERROR_HTTP_HEADER_NOT_FOUND);
      return FALSE;
    }
    if (number) {
      char* end = nullptr;
      unsigned long long v = std::strtoull(value.c_str(), &end, 10);
      // The whole value must be digits that fit a DWORD: "12 bytes" fails on the trailing text,
      // 5000000000 on the range.
      if (value.empty() || *end != '\0' || v > 0xFFFFFFFFull) {
        Fail(ERROR_HTTP_INVALID_HEADER);
        return FALSE;
      }
      if (*length < sizeof(DWORD)) {
        *length = sizeof(DWORD);
        Fail(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      DWORD d = static_cast<DWORD>(v);
      std::memcpy(buffer, &d, sizeof d);
      *length = sizeof d;
    } else {
      // The two lengths differ: on failure the terminator is counted, on success it isn't.
      // "text/plain" asks for 11 bytes and then reports 10.
      if (*length < value.size() + 1) {
        *length = static_cast<DWORD>(value.size() + 1);
        Fail(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      std::memcpy(buffer, value.c_str(), value.size() + 1);
      *length = static_cast<DWORD>(value.size());
    }
    // Moves on only after success, so a retry with a larger buffer gets the same header again.
    if (index) ++*index;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }

 private:
  size_t Unread() const { return body_.size() - pos_; }

  // Frees consumed bytes in large steps: erasing after each read would shift the rest of the
  // buffer every time. A drained buffer is cleared at no such cost.
  void Compact() {
    if (pos_ == body_.size()) {
      body_.clear();
      pos_ = 0;
    } else if (pos_ > kBufferLimit) {
      body_.erase(0, pos_);
      pos_ = 0;
    }
    if (paused_ && Unread() < kBufferLimit) {
      // Cleared before the call, because libcurl may run OnBody inside it and pause again;
      // clearing afterwards would lose that and leave the transfer stuck.
      paused_ = false;
      curl_easy_pause(easy_, CURLPAUSE_CONT);  // may hand over the held-back block at once
    }
  }

  bool Header(const char* name, DWORD want, std::string* value) const {
    size_t n = std::strlen(name);
    DWORD seen = 0;
    for (const auto& h : headerLines_) {
      // The colon check keeps "Content-Type" from matching a longer name that begins the same way.
      if (h.size() > n && h[n] == ':' && strncasecmp(h.c_str(), name, n) == 0) {
        if (seen++ == want) {
          size_t b = h.find_first_not_of(" \t", n + 1);
          *value = b == std::string::npos ? std::string() : h.substr(b);
          while (!value->empty() && (value->back() == ' ' || value->back() == '\t')) value->pop_back();
          return true;
        }
      }
    }
    return false;
  }

  BOOL FailTransfer() {
    std::string detail = errbuf_[0] ? std::string(errbuf_) : std::string();
    // failure_ goes first: when WaitFor gave up, result_ is still CURLE_OK.
    Fail(failure_ ? failure_ : MapCurlError(result_), detail);
    return FALSE;
  }

  // Pumps the transfer until ready() holds or it ends (the caller looks at
  // result_ then). False (error set) on a time-out or a closed handle.
  template <class Ready>
  bool WaitFor(Ready ready) {
    // Once given up, the transfer is not resumed; later calls report the same error.
    if (failure_) return FailTransfer();
    Clock::time_point lastActivity = Clock::now();
    size_t lastBytes = received_;
    while (!ready() && !done_) {
      // Checked only while there is something to wait for. The flags are atomic, so the closing
      // thread needs no lock that the blocked reader holds.
      if (closed || (sessionClosed_ && *sessionClosed_)) {
        failure_ = ERROR_INTERNET_OPERATION_CANCELLED;
        return FailTransfer();
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      // The only place the end of the transfer is learnt; result_ means nothing before done_ is
      // set.
      while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg == CURLMSG_DONE) {
          done_ = true;
          result_ = m->data.result;
        }
      }
      if (ready() || done_) break;
      Clock::time_point now = Clock::now();
      // Header bytes count too, so a slow server is given up only after receiveMs with nothing new
      // at all.
      if (received_ != lastBytes) {
        lastBytes = received_;
        lastActivity = now;
      }
      curl_off_t connectUs = 0;
      // Stays zero until the connection is made, which tells the connecting phase from waiting for
      // data.
      curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connectUs);
      auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
      if (connectUs == 0) {
        // Connecting: curl keeps the connect time-out; this is a backstop.
        lastActivity = now;
        // Widened before adding so that large DWORD values can't wrap. With the defaults this ends
        // the wait after 60 s.
        if (ms(now - started_) > static_cast<long long>(timeouts.connectMs) + timeouts.receiveMs) {
          failure_ = ERROR_INTERNET_TIMEOUT;
          return FailTransfer();
        }
      } else if (ms(now - lastActivity) >= static_cast<long long>(timeouts.receiveMs)) {
        failure_ = ERROR_INTERNET_TIMEOUT;
        std::snprintf(errbuf_, sizeof errbuf_, "No data received for %u ms", static_cast<unsigned>(timeouts.receiveMs));
        return FailTransfer();
      }
      // Between 1 and 50 ms, shortened near the deadline: with 300 ms allowed and 280 ms idle it
      // waits 20 ms.
      long wait = std::min<long long>(kPollMs, std::max<long long>(1, timeouts.receiveMs - ms(now - lastActivity)));
      curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait), nullptr);
    }
    return true;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Request*>(user);
    size_t n = size * count;
    // Pausing takes nothing: libcurl keeps the block and delivers it again after the resume in
    // Compact. A reader can't wait on a paused transfer, as a pause implies unread bytes.
    if (self->Unread() >= kBufferLimit) {
      self->paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    self->body_.append(data, n);
    self->received_ += n;
    // libcurl doesn't pass on the body of a redirect it follows, so body bytes mean the response
    // is one to show.
    self->headersDone_ = true;
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Request*>(user);
    size_t n = size * count;
    self->received_ += n;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Each status line starts a new response, so the headers of an earlier redirect or 1xx are
    // dropped here.
    if (StartsWithNoCase(line, "HTTP/")) {
      self->headerLines_.clear();
      self->statusLine_ = line;
      self->status_ = 0;
      self->statusText_.clear();
      size_t sp = line.find(' ');
      if (sp != std::string::npos) {
        // For "HTTP/1.1 200 Fine Thanks" the spaces are at 8 and 12, giving 200 and "Fine Thanks".
        // Without a second space the text stays empty.
        self->status_ = std::atol(line.c_str() + sp + 1);
        size_t sp2 = line.find(' ', sp + 1);
        if (sp2 != std::string::npos) self->statusText_ = line.substr(sp2 + 1);
      }
    } else if (line.empty()) {
      // The blank line ends one header block. After a followed 302 the wait goes on to the next
      // response.
      if (!self->Interim()) self->headersDone_ = true;
    } else {
      self->headerLines_.push_back(line);
    }
    return n;
  }

  // A response curl goes past: 1xx, or a redirect it follows.
  bool Interim() const {
    if (status_ / 100 == 1) return true;
    if (!follow_) return false;
    if (status_ != 301 && status_ != 302 && status_ != 303 && status_ != 307 && status_ != 308) return false;
    std::string location;
    // A redirect status without a target can't be followed, so the caller gets it as the answer.
    return Header("Location", 0, &location) && !location.empty();
  }

  // Held during the whole wait in Read and Available, so calls on one request run one after
  // another.
  std::mutex mutex_;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  curl_slist* headerList_ = nullptr;
  std::string noProxy_;
  char errbuf_[CURL_ERROR_SIZE];
  bool follow_ = true;
  const std::atomic<bool>* sessionClosed_ = nullptr;  // while opening
  Clock::time_point started_;

  std::string body_;  // unread body bytes from pos_
  // Never beyond body_.size(), so Unread can't wrap.
  size_t pos_ = 0;
  size_t received_ = 0;  // header and body bytes so far, for the inactivity time-out
  bool paused_ = false;
  bool done_ = false;
  CURLcode result_ = CURLE_OK;
  DWORD failure_ = 0;  // our own failure (time-out, close); sticks

  bool headersDone_ = false;
  long status_ = 0;
  std::string statusLine_;
  std::string statusText_;
  std::vector<std::string> headerLines_;  // of the last response
};

}  // namespace

// The wrappers below cast without a check, so a handle's object must pass this test first.
bool IsRequest(const Object& obj) { return dynamic_cast<const Request*>(&obj) != nullptr; }

std::shared_ptr<Object> OpenRequest(const Session& session, const std::string& url, const std::string& headers,
                                    DWORD flags) {
  if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
    size_t colon = url.find(':');
    bool hasScheme = colon != std::string::npos && colon > 0 &&
                     url.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") == colon;
    Fail(hasScheme ? ERROR_INTERNET_UNRECOGNIZED_SCHEME : ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  GlobalInit();
  auto r = std::make_shared<Request>();
  if (!r->Start(session, url, headers, flags)) return nullptr;
  return r;
}

BOOL ReadRequest(Object& request, void* buffer, DWORD toRead, DWORD* read) {
  return static_cast<Request&>(request).Read(buffer, toRead, read);
}

BOOL AvailableRequest(Object& request, DWORD* available) {
  return static_cast<Request&>(request).Available(available);
}

BOOL QueryRequest(Object& request, DWORD infoLevel, void* buffer, DWORD* length, DWORD* index) {
  return static_cast<Request&>(request).Query(infoLevel, buffer, length, index);
}

}  // namespace win32::inet
