// Windows of other processes of this user: each process that has top-level
// windows listens on a Unix socket in the runtime folder and lists its windows
// there as files ("windows/PID-HWND" holding class and title). Plain-number
// messages, ShowWindow, SetForegroundWindow, the window's rectangles and named
// control requests (control_request.cpp) travel over the socket. Every thread
// of it is joined: when the service stops (a new runtime folder, the end of the
// process) the sockets its threads read from are shut down for reading and
// their waits for a window cancelled, so a window that never answers holds
// nobody up, while an answer already given still reaches its caller.
#include <dirent.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "control_internal.h"
#include "win32/home.h"
#include "wnd_internal.h"

using namespace win32::detail;

namespace {

enum Kind : uint32_t { kPost = 1, kSend = 2, kShow = 3, kForeground = 4, kRects = 5, kControl = 6 };
constexpr uint32_t kMagic = 0x314D5753;

struct Request {
  uint32_t magic;
  uint32_t kind;
  uint64_t hwnd;
  uint32_t msg;
  uint32_t timeout;
  uint64_t wParam;
  int64_t lParam;
};
struct Reply {
  int64_t result;
  uint32_t ok;
  uint32_t error;  // kSend not ok: why (0 from a peer that does not say)
  RECT window;  // kRects: the window and its client area, in screen coordinates
  RECT client;
};

struct Listener {
  std::mutex m;
  std::string folder;
  int fd = -1;
  std::thread accept;  // takes the connections of fd
  std::map<HWND, std::string> published;  // window -> its file
};

Listener& L() {
  static auto* l = new Listener;
  return *l;
}

// A connection being served on a thread of its own.
struct Served {
  int fd = -1;  // closed (-1) by its thread when done, under the service's lock
  std::thread thread;
  std::shared_ptr<ThreadQueue> queue;  // the thread's, whose waits a stop cancels
  bool done = false;
};

// The threads of the socket and the sockets they may block on. Left alive at
// exit: threads still ending may touch it.
struct Service {
  std::mutex m;
  bool stopped = false;  // the process is ending: nothing new starts
  std::list<Served> served;
  std::set<int> outgoing;  // sockets of calls to other processes
};

Service& S() {
  static auto* s = new Service;
  return *s;
}

constexpr DWORD kConnectMs = 2000;  // a process too busy to take a connection counts as gone
constexpr DWORD kQuickReplyMs = 5000;  // answers that wait for no window

void SetTimeouts(int fd, DWORD sendMs, DWORD receiveMs) {
  timeval snd{static_cast<time_t>(sendMs / 1000), static_cast<suseconds_t>(sendMs % 1000) * 1000};
  timeval rcv{static_cast<time_t>(receiveMs / 1000), static_cast<suseconds_t>(receiveMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd);  // bounds connect too
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv);
}

// A socket to another process, shut down when the service stops; receiveMs 0
// waits for the answer as long as the caller does (it cuts the socket then).
void StopAtExit();

class Outgoing {
 public:
  Outgoing(DWORD sendMs, DWORD receiveMs) {
    StopAtExit();
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    SetTimeouts(fd, sendMs, receiveMs);
    std::lock_guard<std::mutex> g(S().m);
    if (S().stopped) {
      close(fd);
      errno = ESHUTDOWN;
      return;
    }
    S().outgoing.insert(fd);
    fd_ = fd;
  }
  ~Outgoing() {
    if (fd_ < 0) return;
    {
      std::lock_guard<std::mutex> g(S().m);
      S().outgoing.erase(fd_);
    }
    close(fd_);
  }
  Outgoing(const Outgoing&) = delete;
  Outgoing& operator=(const Outgoing&) = delete;
  int fd() const { return fd_; }
  void Cut() { shutdown(fd_, SHUT_RDWR); }  // ends another thread's blocked read or write

 private:
  int fd_ = -1;
};

std::string SocketPath(const std::string& folder, DWORD pid) { return folder + "/wnd-" + std::to_string(pid) + ".sock"; }
std::string WindowsDir(const std::string& folder) { return folder + "/windows"; }

bool ReadAll(int fd, void* p, size_t n) {
  auto* b = static_cast<char*>(p);
  while (n) {
    ssize_t r = read(fd, b, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    b += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool WriteAll(int fd, const void* p, size_t n) {
  auto* b = static_cast<const char*>(p);
  while (n) {
    ssize_t r = send(fd, b, n, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    b += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool SameUser(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

constexpr uint32_t kControlPayloadMax = win32::kControlNameMax + 1 + win32::kControlArgumentMax;
constexpr DWORD kControlWaitMax = 60000;

// kControl: q.msg payload bytes follow; the reply's result counts the answer's bytes after it.
void ServeControl(int fd, const Request& q) {
  if (q.msg > kControlPayloadMax) return;
  std::string payload(q.msg, '\0');
  if (!ReadAll(fd, payload.data(), payload.size())) return;
  win32::ControlAnswer a = HandleControlRequest(payload, std::min<DWORD>(q.timeout, kControlWaitMax));
  Reply r{};
  r.ok = a.ok ? 1 : 0;
  r.result = static_cast<int64_t>(a.text.size());
  if (WriteAll(fd, &r, sizeof r)) WriteAll(fd, a.text.data(), a.text.size());
}

void Serve(Served* c) {
  {
    std::lock_guard<std::mutex> g(S().m);
    c->queue = MyQueue();
    if (S().stopped) CancelWaits(c->queue.get());
  }
  int fd = c->fd;
  Request q{};
  Reply r{};
  bool valid = SameUser(fd) && ReadAll(fd, &q, sizeof q) && q.magic == kMagic;
  if (valid && q.kind == kControl) {
    ServeControl(fd, q);
  } else if (valid) {
    HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(q.hwnd));
    DWORD thread = 0;
    {
      Guard g(Mutex());
      if (Wnd* w = FindLive(h)) thread = w->thread;
    }
    if (thread) {
      r.ok = 1;
      switch (q.kind) {
        case kPost:
          r.ok = PostMessage(h, q.msg, q.wParam, q.lParam) ? 1 : 0;
          break;
        case kSend: {
          DWORD_PTR res = 0;
          r.ok = SendMessageTimeout(h, q.msg, q.wParam, q.lParam, SMTO_NORMAL, q.timeout, &res) ? 1 : 0;
          if (!r.ok) r.error = GetLastError();
          r.result = static_cast<int64_t>(res);
          break;
        }
        case kShow: {
          int cmd = static_cast<int>(q.wParam);
          RunOnThread(thread, [h, cmd] { return static_cast<LRESULT>(ShowWindow(h, cmd)); }, false);
          break;
        }
        case kForeground:
          RunOnThread(thread, [h] { return static_cast<LRESULT>(SetForegroundWindow(h)); }, false);
          break;
        case kRects: {
          POINT origin{0, 0};
          RECT client{};
          r.ok = GetWindowRect(h, &r.window) && GetClientRect(h, &client) && ClientToScreen(h, &origin) ? 1 : 0;
          r.client = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
          break;
        }
        default:
          r.ok = 0;
      }
    }
    WriteAll(fd, &r, sizeof r);
  }
  std::lock_guard<std::mutex> g(S().m);
  close(c->fd);
  c->fd = -1;
  c->done = true;
}

void JoinAll(std::list<Served>& threads) {
  for (Served& c : threads)
    if (c.thread.joinable()) c.thread.join();
}

void Accept(int lfd) {
  for (;;) {
    int fd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // shut down: the service stops or a new runtime folder took over
    }
    SetTimeouts(fd, kQuickReplyMs, 0);  // a caller that reads no answer holds up no end
    std::list<Served> finished;
    {
      std::lock_guard<std::mutex> g(S().m);
      auto& all = S().served;
      for (auto it = all.begin(); it != all.end();) {
        auto next = std::next(it);
        if (it->done) finished.splice(finished.end(), all, it);
        it = next;
      }
      if (S().stopped) {
        close(fd);
      } else {
        Served& c = all.emplace_back();
        c.fd = fd;
        c.thread = std::thread(Serve, &c);
      }
    }
    JoinAll(finished);
  }
}

// Stops listening on fd and joins the thread that took its connections.
void StopAccepting(int fd, std::thread& accept) {
  if (fd < 0) return;
  shutdown(fd, SHUT_RDWR);
  if (accept.joinable()) accept.join();
  close(fd);
}

// At the end of the process: every thread of the socket is ended and joined
// (none of them runs a window's code, so none of them ends the process).
void StopService() {
  int fd;
  std::thread accept;
  {
    Listener& l = L();
    std::lock_guard<std::mutex> g(l.m);
    fd = l.fd;
    l.fd = -1;
    accept = std::move(l.accept);
  }
  std::list<Served> all;
  {
    std::lock_guard<std::mutex> g(S().m);
    S().stopped = true;
    for (Served& c : S().served) {
      // Only reading ends: an answer already given (a post delivered, a reply
      // made just before the end) still reaches its caller.
      if (c.fd >= 0) shutdown(c.fd, SHUT_RD);
      if (c.queue) CancelWaits(c.queue.get());
    }
    for (int out : S().outgoing) shutdown(out, SHUT_RDWR);
    all.splice(all.end(), S().served);
  }
  StopAccepting(fd, accept);
  JoinAll(all);
}

void Cleanup() {
  {
    Listener& l = L();
    std::lock_guard<std::mutex> g(l.m);
    for (auto& [h, path] : l.published) unlink(path.c_str());
    l.published.clear();
    if (l.fd >= 0) unlink(SocketPath(l.folder, static_cast<DWORD>(getpid())).c_str());
  }
  StopService();
}

void StopAtExit() {
  static bool registered = (atexit(Cleanup), true);
  (void)registered;
}

// Listens in the current runtime folder (again when the folder changed).
bool EnsureListener(std::string* folder) {
  Listener& l = L();
  std::string now = win32::RuntimeFolder();
  *folder = now;
  if (l.fd >= 0 && l.folder == now) return true;
  if (l.fd >= 0) {
    unlink(SocketPath(l.folder, static_cast<DWORD>(getpid())).c_str());
    StopAccepting(l.fd, l.accept);
    l.fd = -1;
  }
  {
    std::lock_guard<std::mutex> g(S().m);
    if (S().stopped) return false;
  }
  StopAtExit();
  mkdir(WindowsDir(now).c_str(), 0700);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = SocketPath(now, static_cast<DWORD>(getpid()));
  if (path.size() >= sizeof addr.sun_path) {
    close(fd);
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return false;
  }
  chmod(path.c_str(), 0600);
  l.fd = fd;
  l.folder = now;
  l.accept = std::thread(Accept, fd);
  return true;
}

bool Alive(DWORD pid) { return pid && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

struct Entry {
  std::string file;
  DWORD pid;
  HWND hwnd;
  std::string cls, title;
};

std::vector<Entry> ListRemote() {
  std::vector<Entry> out;
  std::string dir = WindowsDir(win32::RuntimeFolder());
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  DWORD me = static_cast<DWORD>(getpid());
  while (dirent* e = readdir(d)) {
    unsigned long pid = 0;
    unsigned long long hv = 0;
    if (std::sscanf(e->d_name, "%lu-%llx", &pid, &hv) != 2 || pid == me) continue;
    std::string path = dir + "/" + e->d_name;
    if (!Alive(static_cast<DWORD>(pid))) {
      unlink(path.c_str());
      continue;
    }
    std::ifstream f(path);
    Entry en{path, static_cast<DWORD>(pid), reinterpret_cast<HWND>(static_cast<uintptr_t>(hv)), "", ""};
    if (!std::getline(f, en.cls)) continue;
    std::getline(f, en.title);
    out.push_back(en);
  }
  closedir(d);
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.file < b.file; });
  return out;
}

// One round trip on fd to the process that owns h; false when it cannot be reached.
bool RoundTrip(int fd, HWND h, const Request& q, Reply* r) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = SocketPath(win32::RuntimeFolder(), ProcessOfHwnd(h));
  std::memcpy(addr.sun_path, path.c_str(), std::min(path.size() + 1, sizeof addr.sun_path - 1));
  return connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && SameUser(fd) &&
         WriteAll(fd, &q, sizeof q) && ReadAll(fd, r, sizeof *r) && r->ok;
}

// A round trip whose answer waits for no window.
bool Call(HWND h, const Request& q, Reply* r) {
  Outgoing sock(kConnectMs, kQuickReplyMs);
  return sock.fd() >= 0 && RoundTrip(sock.fd(), h, q, r);
}

Request Make(Kind k, HWND h, UINT msg, WPARAM wp, LPARAM lp, DWORD timeout) {
  return Request{kMagic, k, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)), msg, timeout,
                 static_cast<uint64_t>(wp), static_cast<int64_t>(lp)};
}

}  // namespace

namespace win32::detail {

void PublishWindow(HWND h) {
  std::string cls, title;
  {
    Guard g(Mutex());
    Wnd* w = FindLive(h);
    if (!w || (w->style & WS_CHILD) || w->messageOnly) return;
    cls = w->className;
    title = w->text;
  }
  if (cls.find('\n') != std::string::npos) return;
  std::replace(title.begin(), title.end(), '\n', ' ');
  Listener& l = L();
  std::lock_guard<std::mutex> g(l.m);
  std::string folder;
  if (!EnsureListener(&folder)) return;
  char name[64];
  std::snprintf(name, sizeof name, "/%u-%llx", static_cast<unsigned>(getpid()),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
  std::string path = WindowsDir(folder) + name;
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::trunc);
    f << cls << '\n' << title << '\n';
    if (!f) return;
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) return;
  auto it = l.published.find(h);
  if (it != l.published.end() && it->second != path) unlink(it->second.c_str());
  l.published[h] = path;
}

void UnpublishWindow(HWND h) {
  Listener& l = L();
  std::lock_guard<std::mutex> g(l.m);
  auto it = l.published.find(h);
  if (it == l.published.end()) return;
  unlink(it->second.c_str());
  l.published.erase(it);
}

HWND FindRemoteWindow(LPCSTR cls, LPCSTR title, HWND after) {
  bool skipping = after != nullptr;
  for (const Entry& e : ListRemote()) {
    if (skipping) {
      if (e.hwnd == after) skipping = false;
      continue;
    }
    if (cls && strcasecmp(e.cls.c_str(), cls) != 0) continue;
    if (title && e.title != title) continue;
    return e.hwnd;
  }
  return nullptr;
}

bool RemoteWindowExists(HWND h) {
  for (const Entry& e : ListRemote())
    if (e.hwnd == h) return true;
  return false;
}

bool RemotePost(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Reply r{};
  if (Call(h, Make(kPost, h, msg, wp, lp, 0), &r)) return true;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return false;
}

bool RemoteSend(HWND h, UINT msg, WPARAM wp, LPARAM lp, DWORD timeout, LRESULT* result) {
  // The round trip runs on a helper thread; this thread keeps handling messages
  // sent to it, since the other process may send back while it handles ours.
  // When the time runs out the socket is cut, which ends the helper.
  struct Shared {
    std::atomic<bool> done{false};
    bool ok = false;
    Reply reply{};
    std::weak_ptr<ThreadQueue> waiter;
  };
  Outgoing sock(kConnectMs, 0);
  if (sock.fd() < 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  auto s = std::make_shared<Shared>();
  s->waiter = MyQueue();
  Request q = Make(kSend, h, msg, wp, lp, timeout);
  std::thread helper([s, h, q, fd = sock.fd()] {
    s->ok = RoundTrip(fd, h, q, &s->reply);
    s->done = true;
    Guard g(Mutex());
    if (auto w = s->waiter.lock()) WakeQueue(w.get(), QS_SENDMESSAGE);
  });
  auto me = MyQueue();
  int64_t end = timeout == INFINITE ? -1 : NowMs() + timeout;
  while (!s->done) {
    HandleSent();
    if (s->done) break;
    int64_t left = end < 0 ? INFINITE : end - NowMs();
    if (left <= 0) break;
    me->wake.Wait(static_cast<DWORD>(left));
  }
  bool timedOut = !s->done;
  if (timedOut) sock.Cut();
  helper.join();
  if (!s->ok) {
    DWORD peer = s->reply.error ? s->reply.error : ERROR_INVALID_WINDOW_HANDLE;
    SetLastError(timedOut ? ERROR_TIMEOUT : peer);
    return false;
  }
  *result = static_cast<LRESULT>(s->reply.result);
  return true;
}

bool RemoteShow(HWND h, int cmd) {
  Reply r{};
  return Call(h, Make(kShow, h, 0, static_cast<WPARAM>(cmd), 0, 0), &r);
}

bool RemoteForeground(HWND h) {
  Reply r{};
  return Call(h, Make(kForeground, h, 0, 0, 0, 0), &r);
}

bool RemoteRects(HWND h, RECT* window, RECT* client) {
  Reply r{};
  if (!Call(h, Make(kRects, h, 0, 0, 0, 0), &r)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (window) *window = r.window;
  if (client) *client = r.client;
  return true;
}

bool RemoteControl(DWORD pid, const std::string& payload, DWORD timeoutMs, win32::ControlAnswer* answer) {
  // The reply may take the whole wait; the socket gives up a little after it.
  DWORD ms = std::min<DWORD>(timeoutMs, kControlWaitMax) + 2000;
  Outgoing sock(std::min(ms, kConnectMs), ms);
  int fd = sock.fd();
  if (fd < 0) {
    answer->text = std::strerror(errno);
    return false;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = SocketPath(win32::RuntimeFolder(), pid);
  std::memcpy(addr.sun_path, path.c_str(), std::min(path.size() + 1, sizeof addr.sun_path - 1));
  Request q{kMagic, kControl, 0, static_cast<uint32_t>(payload.size()), std::min<DWORD>(timeoutMs, kControlWaitMax),
            0, 0};
  Reply r{};
  bool reached = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    answer->text = "cannot connect to process " + std::to_string(pid) + ": " + std::strerror(errno);
  } else if (!SameUser(fd)) {
    answer->text = "process " + std::to_string(pid) + " belongs to another user";
  } else if (!WriteAll(fd, &q, sizeof q) || !WriteAll(fd, payload.data(), payload.size()) ||
             !ReadAll(fd, &r, sizeof r) || r.result < 0 ||
             r.result > static_cast<int64_t>(win32::kControlTextMax)) {
    answer->text = "process " + std::to_string(pid) + " did not answer";
  } else {
    std::string text(static_cast<size_t>(r.result), '\0');
    if (ReadAll(fd, text.data(), text.size())) {
      reached = true;
      answer->ok = r.ok != 0;
      answer->text = text;
    } else {
      answer->text = "process " + std::to_string(pid) + " did not answer";
    }
  }
  return reached;
}

std::vector<DWORD> RemoteProcesses(LPCSTR cls) {
  std::vector<DWORD> out;
  for (const Entry& e : ListRemote())
    if (!cls || strcasecmp(e.cls.c_str(), cls) == 0) out.push_back(e.pid);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void RemoteBroadcast(UINT msg, WPARAM wp, LPARAM lp) {
  for (const Entry& e : ListRemote()) {
    Reply r{};
    Call(e.hwnd, Make(kPost, e.hwnd, msg, wp, lp, 0), &r);
  }
}

}  // namespace win32::detail
