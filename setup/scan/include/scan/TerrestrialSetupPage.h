// CPageTerrestrialSetup: the "Terrestrial Setup" page (template 147) of the
// Channel Scan sheet: band, country-list and all-channel scans of the
// terrestrial receivers, their options and the signal bars.
#pragma once

#include "mfc/propsheet.h"

constexpr UINT kTerrestrialSetupPageId = 147;

class CPageTerrestrialSetup : public CPropertyPage {
 public:
  CPageTerrestrialSetup();
  ~CPageTerrestrialSetup() override;

  // The frame's signal values, percentages, on the user-interface thread.
  void ShowSignal(int strength, int quality);
};
