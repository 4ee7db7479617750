// A folder of its own below the temporary folder for one bench program, removed
// at exit, and unbuffered whole-block file access for the plain-I/O references.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace sarn::bench {

class BenchFolder {
 public:
  explicit BenchFolder(const std::string& stem) {
    std::random_device random;
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto p = std::filesystem::temp_directory_path(ec) / (stem + "-" + std::to_string(random()));
      if (!ec && std::filesystem::create_directory(p, ec) && !ec) {
        path_ = p.string();
        return;
      }
    }
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  // Empty when no folder could be made.
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file opened without a stdio buffer, so each read or write is one call to the
// system, as a plain read()/write() loop would make; closed when it goes.
class PlainFile {
 public:
  PlainFile(const std::string& path, const char* mode) : f_(std::fopen(path.c_str(), mode)) {
    if (f_) std::setvbuf(f_, nullptr, _IONBF, 0);
  }
  ~PlainFile() {
    if (f_) std::fclose(f_);
  }
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  explicit operator bool() const { return f_ != nullptr; }
  size_t Read(void* buffer, size_t n) { return f_ ? std::fread(buffer, 1, n, f_) : 0; }
  bool Write(const void* buffer, size_t n) { return f_ && std::fwrite(buffer, 1, n, f_) == n; }
  void Rewind() {
    if (f_) std::rewind(f_);
  }

 private:
  std::FILE* f_;
};

}  // namespace sarn::bench
