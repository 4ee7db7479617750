/*
 * Runs a small HTTP server on the loopback interface for tests. One thread polls the listening
 * socket and starts a thread per connection, which reads one request, finds a handler by its exact
 * path and lets it write raw bytes to the socket. The stop flag, the named signals and the last
 * request are shared under mutex_, and cv_ wakes handlers that wait on them. routes_ is read
 * without that mutex, so it has to be filled before the first request arrives.
 */
#include "sarn/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace sarn::test {

// send() may take only part of the data, so the loop goes on from off. MSG_NOSIGNAL turns a
// hung-up client into a false result instead of a SIGPIPE that would end the test program.
bool SendAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

namespace {

// Leaves out the blank line that ends the headers, so that Response() can still put extra ones in.
std::string StatusAndLength(int status, size_t length) {
  return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : status == 404 ? " Not Found" : " X") +
         "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n";
}

}  // namespace

std::string Head(int status, size_t length) { return StatusAndLength(status, length) + "\r\n"; }

// extra is pasted in as it is: each header line in it must bring its own "\r\n".
std::string Response(int status, const std::string& body, const std::string& extra) {
  return StatusAndLength(status, body.size()) + extra + "\r\n" + body;
}

std::string Pattern(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  uint32_t x = seed;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat quickly. Seed 1 gives
    // x = 1103527590 first, so the first byte is 65.
    c = static_cast<char>(x >> 24);
  }
  return s;
}

LoopbackServer::LoopbackServer() {
  listen_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listen_, 16);
  socklen_t len = sizeof a;
  // The bind asked for port 0, so the system picked a free one; it is read back here.
  getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  // The acceptor goes first: it is the thread that appends to connections_, which must not grow
  // while the loop below joins.
  acceptor_.join();
  for (auto& t : connections_) t.join();
  close(listen_);
}

bool LoopbackServer::Stopping() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stop_;
}

bool LoopbackServer::Pause(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // True when the whole time passed, false as soon as the server is stopping.
  return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void LoopbackServer::WaitForStop() {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return stop_; });
}

void LoopbackServer::Signal(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signals_[name] = true;
  }
  cv_.notify_all();
}

bool LoopbackServer::WaitSignal(const std::string& name, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A signal stays set once given, so one sent before the wait still counts. Stopping ends the
  // wait with false.
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop_ || signals_[name]; }) && !stop_;
}

std::string LoopbackServer::LastRequest() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastRequest_;
}

void LoopbackServer::AcceptLoop() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
    }
    pollfd p{listen_, POLLIN, 0};
    // The short timeout lets the loop look at stop_ again; a bare accept() could block the
    // destructor's join for good.
    if (poll(&p, 1, 20) <= 0) continue;
    int fd = accept(listen_, nullptr, nullptr);
    if (fd < 0) continue;
    connections_.emplace_back([this, fd] { Serve(fd); });
  }
}

void LoopbackServer::Serve(int fd) {
  std::string req;
  char buf[1024];
  while (req.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // After 500 ms of silence, whatever has arrived is still recorded and routed.
    if (poll(&p, 1, 500) <= 0) break;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    req.append(buf, static_cast<size_t>(n));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastRequest_ = req;
  }
  size_t a = req.find(' ');
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is "/a".
  size_t b = a == std::string::npos ? a : req.find(' ', a + 1);
  std::string path = b == std::string::npos ? "" : req.substr(a + 1, b - a - 1);
  auto it = routes_.find(path);
  if (it != routes_.end())
    it->second(fd);
  else
    SendAll(fd, Response(404, "no route"));
  shutdown(fd, SHUT_WR);
  // The socket is closed here, so a handler must leave it open.
  close(fd);
}

}  // namespace sarn::test
