/*
 * Chooses, creates and fills the data folder of the program, and derives the runtime folder and a
 * short tag from it. At start the home comes from the command line, else from the environment. It
 * has to be set before the shipped files are copied in and leftover temporaries are removed, as
 * both steps work on HomeFolder(). Runtime folder and tag depend on environment and user, not on
 * the chosen home.
 */
#include "win32/home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "win32/atomic_file.h"
#include "win32/path.h"

namespace fs = std::filesystem;

namespace win32 {
namespace {

// Folders below the home that hold stores: "EPG\\Data", "Favorite List" ...
constexpr int kStoreDepth = 3;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset, so the next choice applies.
  return (v && *v) ? std::string(v) : std::string();
}

std::string DefaultHome() {
  std::string h = Env("SARNOVITE_HOME");
  if (!h.empty()) return h;
  std::string xdg = Env("XDG_DATA_HOME");
  if (!xdg.empty()) return xdg + "/sarnovite";
  std::string home = Env("HOME");
  if (home.empty()) home = "/tmp";
  return home + "/.local/share/sarnovite";
}

}  // namespace

std::string ResourceFolder() {
  std::string r = Env("SARNOVITE_RESOURCES");
  if (!r.empty()) return r;
#ifdef SARN_RESOURCE_DIR
  return SARN_RESOURCE_DIR;
#else
  return "resources";
#endif
}

bool PopulateHome(const std::string& dir) {
  fs::path src = fs::path(ResourceFolder()) / "home";
  std::error_code ec;
  // Having no shipped home folder is not an error; there is simply nothing to copy.
  if (!fs::is_directory(src, ec)) return true;
  for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // The iterator's paths start with src: lexical, without resolving each one on the disk.
    fs::path rel = it->path().lexically_relative(src);
    if (rel.empty()) return false;
    fs::path dst = fs::path(dir) / rel;
    if (it->is_directory(ec)) {
      fs::create_directories(dst, ec);
      if (ec) return false;
    } else if (!fs::exists(dst, ec)) {
      fs::create_directories(dst.parent_path(), ec);
      fs::copy_file(it->path(), dst, fs::copy_options::skip_existing, ec);
      if (ec) return false;
    }
  }
  return !ec;
}

bool InitHome(int* argc, char** argv, std::string* error) {
  std::string home;
  if (argc && argv) {
    // Removes the home option by moving the other arguments down: "app --home /x file" becomes
    // "app file" with a count of 2. A final "--home" without a value stays in the list.
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
      if (std::strcmp(argv[i], "--home") == 0 && i + 1 < *argc) {
        home = argv[++i];
      } else if (std::strncmp(argv[i], "--home=", 7) == 0) {
        home = argv[i] + 7;
      } else {
        argv[out++] = argv[i];
      }
    }
    *argc = out;
    argv[out] = nullptr;
  }
  if (home.empty()) home = DefaultHome();
  std::error_code ec;
  // Made absolute, so a later change of the working directory does not move the home.
  fs::path abs = fs::absolute(home, ec);
  if (!ec) home = abs.lexically_normal().string();
  if (!SetHomeFolder(home)) {
    if (error) *error = "cannot create the home folder " + home + ": " + std::strerror(errno);
    return false;
  }
  if (!PopulateHome(HomeFolder())) {
    if (error) *error = "cannot fill the home folder " + home + " from " + ResourceFolder();
    return false;
  }
  // Saves that a crash cut short left their temporaries in the stores' folders.
  RemoveOrphanedTemporaries(HomeFolder(), kStoreDepth);
  return true;
}

std::string RuntimeFolder() {
  std::string dir = Env("SARNOVITE_RUNTIME_DIR");
  if (dir.empty()) {
    std::string xdg = Env("XDG_RUNTIME_DIR");
    dir = xdg.empty() ? "/tmp/sarnovite-" + std::to_string(getuid()) : xdg + "/sarnovite";
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Restricts the folder to its owner, also when it existed before with wider rights.
  chmod(dir.c_str(), 0700);
  return dir;
}

std::string RuntimeTag() {
  // FNV-1a of the folder and the user: stable across processes.
  std::string key = RuntimeFolder() + "#" + std::to_string(getuid());
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static const char* digits = "0123456789abcdef";
  std::string tag;
  // Takes the low 48 bits, lowest digit first: a hash ending in 3f gives a tag that begins with
  // "f3".
  for (int i = 0; i < 12; ++i) tag += digits[(h >> (i * 4)) & 15];
  return tag;
}

}  // namespace win32
