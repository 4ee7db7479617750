// The interface and class of the test server module.
#pragma once

#include "com/unknown.h"

// {6A1E2C40-5B7D-4E21-9C3A-1F0D2B4C6E81}
DEFINE_GUID(CLSID_TestCounter, 0x6A1E2C40, 0x5B7D, 0x4E21, 0x9C, 0x3A, 0x1F, 0x0D, 0x2B, 0x4C, 0x6E, 0x81);
// {6A1E2C41-5B7D-4E21-9C3A-1F0D2B4C6E81}
DEFINE_GUID(IID_ITestCounter, 0x6A1E2C41, 0x5B7D, 0x4E21, 0x9C, 0x3A, 0x1F, 0x0D, 0x2B, 0x4C, 0x6E, 0x81);

struct ITestCounter : public IUnknown {
  STDMETHOD(Increment)(LONG* value) PURE;     // adds one and answers the new value
  STDMETHOD(LiveObjects)(LONG* count) PURE;  // objects alive in the server module
};
