// sarn-tsgen: writes the transport streams of the multiplexes a hardware.ini
// describes.
//   sarn-tsgen --config hardware.ini --list
//   sarn-tsgen --config hardware.ini --multiplex NAME [--seed N] --output FILE.ts
//   sarn-tsgen --config hardware.ini --cache DIR     (every multiplex, as DIR/<hash>.ts)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drivers/hardware_config.h"
#include "drivers/ts_generator.h"
#include "win32/atomic_file.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sarn-tsgen --config FILE (--list | --multiplex NAME [--seed N] --output FILE"
               " | --cache DIR)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string config, multiplex, output, cache;
  bool list = false, hasSeed = false;
  unsigned long seed = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the following argument as the value and moves i past it. At the end of the line it
    // returns false, so the option matches nothing and ends in Usage().
    auto next = [&](std::string* v) {
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    std::string seedText;
    if (a == "--config" && next(&config)) continue;
    if (a == "--multiplex" && next(&multiplex)) continue;
    if (a == "--output" && next(&output)) continue;
    if (a == "--cache" && next(&cache)) continue;
    if (a == "--list") { list = true; continue; }
    if (a == "--seed" && next(&seedText)) {
      // Base 0 accepts decimal, hex as in 0x10, and octal with a leading zero: 010 is 8.
      seed = std::strtoul(seedText.c_str(), nullptr, 0);
      hasSeed = true;
      continue;
    }
    return Usage();
  }
  if (config.empty()) return Usage();
  drivers::HardwareConfig cfg;
  drivers::ConfigError err;
  if (!drivers::LoadHardwareConfig(config, &cfg, &err)) {
    std::fprintf(stderr, "sarn-tsgen: %s\n", err.Text().c_str());
    return 1;
  }
  // The modes are tried in a fixed order: --list wins over --cache, and --cache over --multiplex
  // with --output.
  if (list) {
    for (const auto& [name, mux] : cfg.multiplexes)
      std::printf("%s\t%s\t%zu services\n", name.c_str(), drivers::DescriptionHash(mux).c_str(),
                  mux.services.size());
    return 0;
  }
  std::string error;
  if (!cache.empty()) {
    for (const auto& [name, mux] : cfg.multiplexes) {
      std::string path;
      // Stops at the first multiplex that fails. The files made before it stay, and their paths
      // are already printed. --seed is not used here.
      if (!drivers::CachedTransportStream(mux, cache, &path, &error)) {
        std::fprintf(stderr, "sarn-tsgen: %s: %s\n", name.c_str(), error.c_str());
        return 1;
      }
      std::printf("%s\t%s\n", name.c_str(), path.c_str());
    }
    return 0;
  }
  if (multiplex.empty() || output.empty()) return Usage();
  const drivers::MuxDescription* found = cfg.FindMultiplex(multiplex);
  if (!found) {
    std::fprintf(stderr, "sarn-tsgen: no [Multiplex %s] in %s\n", multiplex.c_str(), config.c_str());
    return 1;
  }
  // A copy, because the lookup gives a pointer to const and the seed may have to change.
  drivers::MuxDescription mux = *found;
  // The separate flag lets --seed 0 count as a seed. Only the low 32 bits are kept.
  if (hasSeed) mux.seed = static_cast<uint32_t>(seed);
  std::string data;
  if (!drivers::GenerateTransportStream(mux, &data, &error)) {
    std::fprintf(stderr, "sarn-tsgen: %s\n", error.c_str());
    return 1;
  }
  // The whole stream is built in memory before this, so a failed generation leaves an existing
  // output file as it was.
  if (!win32::WriteFileAtomic(output, data)) {
    std::fprintf(stderr, "sarn-tsgen: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
