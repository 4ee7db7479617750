#include "win32/debug.h"

#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "win32/path.h"

namespace {

constexpr size_t kKeptLines = 256;

std::mutex g_mutex;
std::deque<std::string>& Lines() {
  static std::deque<std::string> lines;
  return lines;
}

void AppendToFile(const std::string& text) {
  std::string home = win32::HomeFolder();
  if (home.empty()) return;
  std::string dir = home + "/log";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  int fd = open((dir + "/debug.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const char* p = text.data();
  size_t left = text.size();
  while (left) {
    ssize_t n = write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::string s(text);
  std::string file;
  std::lock_guard<std::mutex> lock(g_mutex);
  size_t start = 0;
  while (start < s.size()) {
    size_t nl = s.find('\n', start);
    size_t end = nl == std::string::npos ? s.size() : nl;
    std::string line = s.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    file += line + "\n";
    Lines().push_back(std::move(line));
    if (Lines().size() > kKeptLines) Lines().pop_front();
    start = end + 1;
  }
  AppendToFile(file);
}

namespace win32 {

std::vector<std::string> DebugLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::vector<std::string>(Lines().begin(), Lines().end());
}

void ClearDebugLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Lines().clear();
}

}  // namespace win32
