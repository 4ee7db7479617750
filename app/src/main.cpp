#include <cstdio>
#include <cstring>
#include <string>

#include "win32/path.h"
#include "win32/process.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("quorvane 0.1.0\n");
      return 0;
    }
  }
  std::string error;
  if (!win32::InitProcess(&argc, argv, "quorvane", &error)) {
    std::fprintf(stderr, "quorvane: %s\n", error.c_str());
    return 1;
  }
  std::printf("quorvane 0.1.0, home %s\n", win32::HomeFolder().c_str());
  return 0;
}
