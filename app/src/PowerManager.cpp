#include "app/PowerManager.h"

BOOL CPowerManager::SetPowerMode(int, BOOL) {
  // pending A3
  return TRUE;
}

BOOL CPowerManager::SetScreenSaverActive(BOOL) {
  // pending A3
  return TRUE;
}

BOOL CPowerManager::Hibernate(BOOL doIt) {
  // pending A3
  return doIt;
}

BOOL CPowerManager::SetProcessorPowerScheme(BOOL) {
  // pending A3
  return TRUE;
}
