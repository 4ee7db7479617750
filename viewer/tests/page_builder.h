// Builds teletext page files for the tests: header, 25 x 40 cells with odd
// parity, written below the test's home folder.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "sarn/temp_home.h"

namespace norvue::test {

inline uint8_t Odd(uint8_t code) {
  code &= 0x7F;
  return __builtin_parity(code) ? code : static_cast<uint8_t>(code | 0x80);
}

class PageBytes {
 public:
  PageBytes() : bytes_(12 + 1000, Odd(' ')) {
    for (int i = 0; i < 12; ++i) bytes_[i] = 0;
  }
  PageBytes& Option(uint8_t option) { bytes_[9] = option; return *this; }
  PageBytes& HeaderPage(uint8_t bcd) { bytes_[5] = bcd; return *this; }
  // Codes from (row, column) on, each given its parity bit.
  PageBytes& Codes(int row, int column, std::initializer_list<int> codes) {
    int n = row * 40 + column;
    for (int c : codes) bytes_[12 + n++] = Odd(static_cast<uint8_t>(c));
    return *this;
  }
  PageBytes& Text(int row, int column, const std::string& text) {
    int n = row * 40 + column;
    for (char c : text) bytes_[12 + n++] = Odd(static_cast<uint8_t>(c));
    return *this;
  }
  PageBytes& Raw(int row, int column, uint8_t byte) { bytes_[12 + row * 40 + column] = byte; return *this; }
  PageBytes& Truncate(size_t size) { bytes_.resize(size); return *this; }
  std::string Str() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::vector<uint8_t> bytes_;
};

// Writes a page file into TeleText\Data\ (or folder) and answers its Windows path.
inline std::string WritePage(const sarn::test::TempHome& home, const std::string& name, const PageBytes& page,
                             const std::string& folder = "TeleText/Data") {
  home.Write(folder + "/" + name, page.Str());
  std::string win = "C:\\" + folder + "\\" + name;
  for (char& c : win)
    if (c == '/') c = '\\';
  return win;
}

}  // namespace norvue::test
