// What the device manager and the graph object share: the walk over a device
// category of the system device enumerator, and the comparisons that ignore
// the case of A to Z (device paths and match strings are ASCII).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "com/objbase.h"
#include "dshow/strmif.h"

namespace devices::detail {

inline uint32_t LowerAscii(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
inline uint32_t CodeUnit(char c) { return static_cast<unsigned char>(c); }
inline uint32_t CodeUnit(wchar_t c) { return static_cast<uint32_t>(c); }

// A copy with A..Z lowered.
std::wstring LowerAscii(std::wstring text);

// Equality ignoring the case of A..Z; either side narrow or wide.
template <class A, class B>
bool EqualsIgnoringAsciiCase(std::basic_string_view<A> a, std::basic_string_view<B> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(CodeUnit(a[i])) != LowerAscii(CodeUnit(b[i]))) return false;
  return true;
}

// One device of a category: its moniker, its lower-cased display name and its
// place in the enumeration (from 1, counting every device). True stops the walk.
using DeviceVisitor = std::function<bool(IMoniker* device, const std::wstring& lowerDisplayName, int position)>;

// Visits the devices of a category in enumeration order; devices whose
// display name cannot be read are skipped. The error of the device
// enumerator's or the class enumerator's creation, else S_OK; *noDevices
// (when given) tells that the device enumerator was made but the category
// could not be enumerated or is empty.
HRESULT ForEachDevice(REFCLSID category, const DeviceVisitor& visit, bool* noDevices = nullptr);

}  // namespace devices::detail
