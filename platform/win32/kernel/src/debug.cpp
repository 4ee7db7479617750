/*
 * Splits debug text into lines, keeps the newest 256 in memory and appends them to a log file
 * under the home folder. The public functions take g_mutex, and the helpers rely on it being held.
 * A line goes to the file first, where repeats are folded and the file is rotated at its size
 * limit, then into the memory list, which keeps repeats and works without a home folder.
 */
#include "win32/debug.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "win32/path.h"

namespace {

constexpr size_t kKeptLines = 256;
constexpr size_t kDefaultLogLimit = 4 << 20;

// The log file, kept open while the home folder stays; a line repeated at
// once is written once, with its count when the next one comes.
struct LogFile {
  std::string home;
  int fd = -1;
  size_t size = 0;
  size_t limit = kDefaultLogLimit;
  std::string last;
  size_t repeats = 0;  // of last, not yet written
};

std::mutex g_mutex;
std::deque<std::string>& Lines() {
  static std::deque<std::string> lines;
  return lines;
}
LogFile& Log() {
  static LogFile log;
  return log;
}

void CloseLog(LogFile& log) {
  if (log.fd >= 0) close(log.fd);
  log.fd = -1;
}

bool OpenLog(LogFile& log, const std::string& home) {
  CloseLog(log);
  log.home = home;
  log.last.clear();
  log.repeats = 0;
  std::string dir = home + "/log";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  log.fd = open((dir + "/debug.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  struct stat st{};
  // The size found on disk counts, so the limit spans several runs.
  log.size = log.fd >= 0 && fstat(log.fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
  return log.fd >= 0;
}

void WriteRaw(LogFile& log, const std::string& text) {
  // Past the limit the file becomes debug.log.1 (one old file) and a new one starts.
  if (log.size > 0 && log.size + text.size() > log.limit) {
    std::string dir = log.home + "/log";
    std::rename((dir + "/debug.log").c_str(), (dir + "/debug.log.1").c_str());
    // Copied because OpenLog clears last; without restoring it, the next repeat would be written
    // out again. Until OpenLog closes it, the descriptor still points at the renamed file.
    std::string home = log.home, last = log.last;
    if (!OpenLog(log, home)) return;
    log.last = last;
  }
  const char* p = text.data();
  size_t left = text.size();
  while (left) {
    // write may take only part of the text, so the loop goes on with the rest. On an error the
    // remainder is dropped, and size counts just what was written.
    ssize_t n = write(log.fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
    log.size += static_cast<size_t>(n);
  }
}

void FlushRepeats(LogFile& log) {
  if (log.repeats == 0 || log.fd < 0) return;
  char note[64];
  // Three equal lines in a row give the line once, then a note of 2 more times.
  std::snprintf(note, sizeof note, "(the line above %zu more time%s)\n", log.repeats, log.repeats == 1 ? "" : "s");
  log.repeats = 0;
  WriteRaw(log, note);
}

void AppendLine(const std::string& line) {
  LogFile& log = Log();
  std::string home = win32::HomeFolder();
  if (home.empty()) return;
  if ((log.fd < 0 || home != log.home) && !OpenLog(log, home)) return;
  // An empty last also means that nothing was written yet, so blank lines are never folded.
  if (line == log.last && !log.last.empty()) {
    ++log.repeats;
    return;
  }
  FlushRepeats(log);
  log.last = line;
  WriteRaw(log, line + "\n");
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::string s(text);
  std::lock_guard<std::mutex> lock(g_mutex);
  size_t start = 0;
  while (start < s.size()) {
    size_t nl = s.find('\n', start);
    // The end of the text closes a line too: "a\r\nb" gives "a" and "b", and a final newline adds
    // no blank line.
    size_t end = nl == std::string::npos ? s.size() : nl;
    std::string line = s.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    AppendLine(line);
    Lines().push_back(std::move(line));
    if (Lines().size() > kKeptLines) Lines().pop_front();
    start = end + 1;
  }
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

void SetDebugLogLimit(size_t bytes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Log().limit = bytes ? bytes : kDefaultLogLimit;
}

void FlushDebugLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  FlushRepeats(Log());
  // Forgotten so that the same line, if it comes next, is written in full and not counted under
  // the note.
  Log().last.clear();
}

}  // namespace win32
