// kxsetup6: installs or updates the receiver's driver through the
// driver-setup library; no window, the exit code tells the outcome.
#include <cstdio>
#include <string>

#include "codecs/drvsetup.h"
#include "driversetup/DriverSetup.h"
#include "win32/home.h"

#ifndef SARN_DRVSETUP_PRODUCT
#define SARN_DRVSETUP_PRODUCT 0x2A7B
#endif
static_assert(SARN_DRVSETUP_PRODUCT <= 0x7FFFFFFF, "the product identifier is a 32-bit int");

int main(int argc, char** argv) {
  std::string error;
  if (!win32::InitHome(&argc, argv, &error)) {
    std::fprintf(stderr, "kxsetup6: %s\n", error.c_str());
    return driversetup::kNotStarted;
  }
  // The library the program is built with, as a loaded system library is.
  codecs::RegisterDrvSetupLibrary();
  return driversetup::Run(SARN_DRVSETUP_PRODUCT);
}
