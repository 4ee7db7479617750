// A folder of its own below the temporary folder for one bench program, removed
// at exit, and unbuffered whole-block file access for the plain-I/O references.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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
  // Reads at least count bytes in blocks of the buffer's size, starting again
  // at the beginning at the end of the file; the bytes read (0 for an empty file).
  int64_t ReadAround(std::vector<char>& buffer, int64_t count) {
    int64_t got = 0;
    bool rewound = false;
    while (got < count) {
      const auto n = static_cast<int64_t>(Read(buffer.data(), buffer.size()));
      if (n > 0) {
        got += n;
        rewound = false;
      } else if (rewound) {
        break;
      } else {
        Rewind();
        rewound = true;
      }
    }
    return got;
  }

 private:
  std::FILE* f_;
};

}  // namespace sarn::bench
