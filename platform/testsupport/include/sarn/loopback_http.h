// A small HTTP server on 127.0.0.1 for tests of downloads: one handler per
// path writes the raw answer, each connection on a thread of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sarn::test {

// Writes all of data; false when the peer went away.
bool SendAll(int fd, const std::string& data);
// A whole answer with its length, "Connection: close" and extra header lines.
std::string Response(int status, const std::string& body, const std::string& extra = "");
// The header of an answer whose body of length bytes follows.
std::string Head(int status, size_t length);
// n bytes of a fixed pseudo-random pattern.
std::string Pattern(size_t n, uint32_t seed = 12345);

class LoopbackServer {
 public:
  using Handler = std::function<void(int fd)>;

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void Route(const std::string& path, Handler h) { routes_[path] = std::move(h); }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  bool Stopping();

  // Waits (real time) until the server stops or ms pass; false when stopping.
  bool Pause(int ms);
  // Waits until the server stops: a peer silent for as long as the test runs.
  void WaitForStop();
  // Raises a named signal the other side waits for.
  void Signal(const std::string& name);
  bool WaitSignal(const std::string& name, int ms);
  std::string LastRequest();

 private:
  void AcceptLoop();
  void Serve(int fd);

  int listen_ = -1;
  int port_ = 0;
  std::map<std::string, Handler> routes_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::map<std::string, bool> signals_;
  std::string lastRequest_;
};

}  // namespace sarn::test
