/*
 * Gives a test a fresh home folder under the system's temporary directory, with its own runtime
 * directory, and deletes it at the end. The runtime variable belongs to the whole process, so
 * homes that overlap must end in reverse order.
 */
#include "sarn/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "win32/path.h"

namespace fs = std::filesystem;

namespace sarn::test {

TempHome::TempHome() {
  std::string tmpl = (fs::temp_directory_path() / "sarn-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in tmpl itself.
  char* made = mkdtemp(tmpl.data());
  EXPECT_NE(made, nullptr);
  path_ = tmpl;
  fs::create_directories(path_ + "/.runtime");
  if (const char* r = std::getenv("SARNOVITE_RUNTIME_DIR")) {
    hadRuntime_ = true;
    oldRuntime_ = r;
  }
  setenv("SARNOVITE_RUNTIME_DIR", (path_ + "/.runtime").c_str(), 1);
  EXPECT_TRUE(win32::SetHomeFolder(path_));
}

TempHome::~TempHome() {
  if (hadRuntime_)
    setenv("SARNOVITE_RUNTIME_DIR", oldRuntime_.c_str(), 1);
  else
    unsetenv("SARNOVITE_RUNTIME_DIR");
  // With an error code, remove_all reports trouble without throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempHome::Write(const std::string& rel, const std::string& content) const {
  fs::path p = fs::path(path_) / rel;
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << content;
}

// A file that cannot be opened reads as an empty string.
std::string TempHome::Read(const std::string& rel) const {
  std::ifstream f(fs::path(path_) / rel, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace sarn::test
