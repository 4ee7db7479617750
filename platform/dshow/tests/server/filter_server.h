// The class of the test filter server module.
#pragma once

#include "com/guid.h"

// {6A1E2C50-5B7D-4E21-9C3A-1F0D2B4C6E81}
DEFINE_GUID(CLSID_ServerRenderer, 0x6A1E2C50, 0x5B7D, 0x4E21, 0x9C, 0x3A, 0x1F, 0x0D, 0x2B, 0x4C, 0x6E, 0x81);
