/*
 * Keeps a constant table of device rows and sorts devices into families. A row is looked up by its
 * number, while the family is worked out from a network kind and a device type passed in, without
 * consulting the table. Nothing here changes at run time, so the functions need no lock or order
 * of calls.
 */
#include "drivers/hardware_config.h"

namespace drivers {

namespace {

// Rows 1 to 35 of the device table: the digital tuners and second front ends.
constexpr DeviceRow kRows[] = {
    {1, "{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", 'A', 36, 64},
    {2, "{a0f9219e-7c58-4a1d-b8e7-7325f0bc4501}", 'A', 36, 64},
    {3, "{99b35069-8a6b-4c2b-b252-96695e887976}", 'A', 36, 64},
    {4, "{9878bb92-0ad3-4d5c-8d73-d703fb30fb46}", 'A', 36, 64},
    {5, "RZQ41BBDA - USB 2.0 DVB-T receiver", 'A', 36, 64},
    {6, "{212f07d1-3a04-48d5-b8e3-f02ec4bb7628}", 'A', 36, 64},
    {7, "{2bc59444-39d8-49cb-add5-ab91aa7247ae}", 'A', 34, 256},
    {8, "{d98f682b-189f-43e1-9f68-d49453370db6}", 'A', 40, 64},
    {9, "{2598a28c-6899-4d04-918f-93310ed069d5}", 'A', 36, 64},
    {10, "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}", 'A', 40, 64},
    {11, "{9b365890-165f-11d0-a195-0020afd156e4}", 'A', 36, 64},
    {12, "{9b365890-165f-11d0-a195-0020afd156e5}", 'A', 36, 64},
    {13, "{515a9d6a-55bd-461a-916f-b3f5746b0b92}", 'A', 36, 64},
    {14, "{36e5e5fb-5190-4eaf-af45-5da22515ca17}", 'A', 30, 8},
    {15, "{3702dfc8-81ee-4363-816c-f74675a3245c}", 'A', 37, 8},
    {16, "{92ecc2e0-82a6-4095-8eff-379403a0", 'A', 37, 8},
    {17, "{3ff44ee5-8547-402a-94f3-d447f4d7", 'A', 30, 8},
    {18, "{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}", 'A', 28, 1},
    {19, "{acec2d03-bdec-44c0-9a97-c577f6ee2602}", 'A', 31, 2},
    {20, "{b20b9bf5-0a63-401e-84f6-9d98d04d6581}", 'A', 29, 128},
    {21, "{bcc1431a-b717-4f7d-b47b-11ef8363798c}", 'A', 32, 4},
    {22, "{c024ede2-8f63-4489-9a2d-3c16623614bb}", 'A', 30, 8},
    {23, "{c45c6825-6837-43c0-b415-1468ee3d2c6f}", 'A', 30, 8},
    {24, "{ccb6e038-21f5-4c73-8f84-65ea23b8fae1}", 'A', 33, 32},
    {25, "{856c93db-1ec7-4517-9ef7-6f92ed159300}", 'A', 30, 8},
    {26, "{856c93db-1ec7-4517-9ef7-6f92ed159301}", 'A', 30, 8},
    {27, "{4a1135b7-8b1b-4682-ba16-6926b97be002}", 'A', 28, 1},
    {28, "{4a1135b7-8b1b-4682-ba16-6926b97be003}", 'A', 28, 1},
    {29, "{8771b605-991e-415e-a8e3-9cd234520ba7}", 'A', 31, 1},
    {30, "{4f735f4c-a505-47bd-9a5c-6c058d354a4a}", 'A', 32, 4},
    {31, "{e5644cc4-17a1-4eed-bd90-74fda1d65423}", 'A', 30, 8},
    {32, "{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", 'A', 28, 1},
    {33, "{aabfa12a-baa7-4950-8ce0-5ab29a842500}", 'A', 28, 1},
    {34, "{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}", 'C', 35, 0x400000},
    {35, "{33f72cf2-94b5-49e1-bd17-01c00778", 'C', 29, 0x100000},
};

}  // namespace

// Searches by the stored row number, not by array position. The result points into the static
// table, so it stays valid and must not be freed; a number without a row, such as 0 or 36, gives
// null.
const DeviceRow* FindDeviceRow(int row) {
  for (const auto& r : kRows) {
    if (r.row == row) return &r;
  }
  return nullptr;
}

// The device type is a set of bits and decides before the network kind; the first group that
// matches wins. Kind 35 with type 0x400000 is OpenCable, though kind 35 with type 0 is Cable.
std::optional<Family> FamilyOfDevice(int networkKind, int deviceType) {
  if (deviceType & (0x100000 | 0x200000 | 0x400000)) return Family::OpenCable;
  if (deviceType & (1 | 2 | 256)) return Family::Satellite;
  if (deviceType & (4 | 128)) return Family::Cable;
  if (deviceType & (8 | 16 | 32 | 64 | 0x20000 | 0x40000 | 0x80000)) return Family::Terrestrial;
  // A type with none of the known bits, such as 512, gives no family; the network kind is used
  // only when the type is 0.
  if (deviceType != 0) return std::nullopt;
  switch (networkKind) {
    case 28: case 31: case 34: return Family::Satellite;
    case 29: case 32: case 35: return Family::Cable;
    case 30: case 33: case 36: case 37: case 38: case 39: case 40: return Family::Terrestrial;
    default: return std::nullopt;
  }
}

// The switch has no default, so a compiler can warn when a new family lacks a name. The final
// return covers values outside the enumeration.
const char* FamilyName(Family family) {
  switch (family) {
    case Family::Satellite: return "satellite";
    case Family::Cable: return "cable";
    case Family::Terrestrial: return "terrestrial";
    case Family::OpenCable: return "opencable";
  }
  return "";
}

}  // namespace drivers
