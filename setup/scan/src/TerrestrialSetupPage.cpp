#include "scan/TerrestrialSetupPage.h"

CPageTerrestrialSetup::CPageTerrestrialSetup() : CPropertyPage(kTerrestrialSetupPageId) {}

CPageTerrestrialSetup::~CPageTerrestrialSetup() = default;

void CPageTerrestrialSetup::ShowSignal(int, int) {}
