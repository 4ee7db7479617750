// CDeviceManager: the one object through which the rest of the program reaches
// the receivers. Start-up builds a short-lived one only to read the receiver
// types; the frame keeps one for its life.
#pragma once

#include "win32/types.h"

class CDeviceManager {
 public:
  CDeviceManager();
  ~CDeviceManager();
  CDeviceManager(const CDeviceManager&) = delete;
  CDeviceManager& operator=(const CDeviceManager&) = delete;

  BOOL DiscoverDevices();          // finds the installed receivers; TRUE when at least one graph started
  void ReleaseDevices();           // stops and deletes every receiver graph
  int CountTunerRecords() const;   // leading tuner records with a device type (at most 16)
  DWORD GetAllDeviceTypes() const; // OR of the type bits of every tuner, capture and front-end record
};
