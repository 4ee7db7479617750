// How an installed receiver shows itself to the system: its bus, ids and
// instance token, shared by the device paths and the SetupAPI rows.
#pragma once

#include <string>
#include <vector>

#include "drivers/bda_filters.h"
#include "drivers/hardware_config.h"

namespace drivers {

struct ReceiverIdentity {
  bool usb = false;
  unsigned vendorId = 0x1AE7;
  unsigned productId = 0;
  std::string token;        // third '#' piece of a device path (lower case)
  std::string pathPrefix;   // "\\?\pci#ven_1ae7&dev_0112&subsys_...#token"
  std::string instanceId;   // "PCI\VEN_1AE7&DEV_0112&SUBSYS_...\TOKEN"
  std::string hardwareId;
  int uiNumber = 0;         // PCI slot; 0 for USB
  std::string location;     // SPDRP_LOCATION_INFORMATION
  int bus = 0;
};

ReceiverIdentity IdentityOf(const Receiver& receiver, int index);
// False while digital receiver index is unplugged: it has no device rows then.
// A card found gone is listed again, and announced, once its front end answers.
bool Plugged(int index);
// The tuner and receiver-component rows of digital receiver index, plugged or not.
std::vector<BdaDeviceRow> BdaRowsOf(int index);

}  // namespace drivers
