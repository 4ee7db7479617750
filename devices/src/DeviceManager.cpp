#include "devices/DeviceManager.h"

CDeviceManager::CDeviceManager() = default;

CDeviceManager::~CDeviceManager() = default;

BOOL CDeviceManager::DiscoverDevices() {
  return FALSE;  // pending D1
}

void CDeviceManager::ReleaseDevices() {
  // pending D1
}

int CDeviceManager::CountTunerRecords() const {
  return 0;  // pending D1
}

DWORD CDeviceManager::GetAllDeviceTypes() const {
  return 0;  // pending D1
}
