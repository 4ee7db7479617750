// Slot numbers and location texts of the found devices, from the SetupAPI rows
// of the MEDIA class whose instance id holds the device path's instance token.
#include <cstdio>
#include <cstring>
#include <string>

#include "bda/ks.h"
#include "DeviceEnumeration.h"
#include "DeviceManagerInternal.h"
#include "devices/DeviceManager.h"
#include "drivers/setupapi.h"
#include "win32/codepage.h"

namespace {

// Finds where a device sits by matching its device path against the installed devices that
// SetupAPI lists. The path's instance token is looked up in the instance id of each present MEDIA
// device, and the first hit supplies the slot number and text. GetDeviceLocation and
// FindCategoryDeviceLocation call each other: a device without a slot number borrows that of the
// first receiver component. The readable result is left in locationText_, which EnumerateCategory
// clears before each device and then hands to PlaceRecord.
constexpr char kMediaClass[] = "{4D36E96C-E325-11CE-BFC1-08002BE10318}";

// The third '#'-separated piece of a device path, upper-cased; empty when there is none.
std::string InstanceToken(const char* displayName) {
  // For "a#b#4&1f#c" the token is "4&1F". Upper case matters because the later strstr search is
  // case-sensitive and EnumerateCategory passes lowered names.
  const char* first = std::strchr(displayName, '#');
  const char* second = first ? std::strchr(first + 1, '#') : nullptr;
  if (!second) return {};
  const char* end = std::strchr(second + 1, '#');
  std::string token(second + 1, end ? end : second + 1 + std::strlen(second + 1));
  for (char& c : token)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return token;
}

bool TextProperty(HDEVINFO set, SP_DEVINFO_DATA* row, DWORD property, char* out, DWORD size) {
  out[0] = '\0';
  if (!SetupDiGetDeviceRegistryPropertyA(set, row, property, nullptr, reinterpret_cast<PBYTE>(out), size, nullptr))
    return false;
  // Registry text may come back without a terminator, so the last byte is forced to zero.
  out[size - 1] = '\0';
  return true;
}

}  // namespace

int CDeviceManager::GetDeviceLocation(const char* displayName, REFGUID category, char* text, int textSize) {
  if (!displayName) return 0;
  // An empty token would be found in every instance id.
  const std::string token = InstanceToken(displayName);
  if (token.empty()) return 0;
  HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  if (set == INVALID_HANDLE_VALUE) return 0;

  int result = 0;
  SP_DEVINFO_DATA row{};
  // SetupAPI rejects the structure unless its size is filled in first.
  row.cbSize = sizeof row;
  for (DWORD k = 0; SetupDiEnumDeviceInfo(set, k, &row); ++k) {
    char classGuid[64], description[260], information[260], instance[512];
    if (!TextProperty(set, &row, SPDRP_CLASSGUID, classGuid, sizeof classGuid) || !devices::detail::EqualsIgnoringAsciiCase(std::string_view(classGuid), std::string_view(kMediaClass)))
      continue;
    if (!TextProperty(set, &row, SPDRP_DEVICEDESC, description, sizeof description)) continue;
    DWORD number = 0;
    // 255 stands for "no number known" and triggers the receiver lookup below.
    int uiNumber = 255;
    if (SetupDiGetDeviceRegistryPropertyA(set, &row, SPDRP_UI_NUMBER, nullptr, reinterpret_cast<PBYTE>(&number),
                                          sizeof number, nullptr))
      uiNumber = static_cast<int>(number & 0xFF);
    // The result is ignored on purpose: a device without this property goes on with an empty text.
    TextProperty(set, &row, SPDRP_LOCATION_INFORMATION, information, sizeof information);
    if (!SetupDiGetDeviceInstanceIdA(set, &row, instance, sizeof instance, nullptr) ||
        !std::strstr(instance, token.c_str()))
      continue;

    devicemanager::CopyText(text, textSize > 0 ? static_cast<size_t>(textSize) : 0, information);
    result = uiNumber;
    // Leaving here ends the mutual recursion, and keeps a receiver lookup from writing
    // locationText_.
    if (category == KSCATEGORY_BDA_RECEIVER_COMPONENT) break;
    if (uiNumber == 255) {
      char receiverText[260];
      // Only the number is used; the receiver's text is discarded. Position 1 is the first device
      // of the category.
      result = FindCategoryDeviceLocation(KSCATEGORY_BDA_RECEIVER_COMPONENT, 1, receiverText, sizeof receiverText);
    }
    // The text is cut to fit locationText_.
    devicemanager::CopyText(locationText_, sizeof locationText_,
             uiNumber != 0 ? ("Slot " + std::to_string(result) + ", " + information).c_str() : token.c_str());
    break;
  }
  // The loop is left by break, not return, so that the list is freed on each path.
  SetupDiDestroyDeviceInfoList(set);
  return result;
}

// The position, counted from 1, matters for the receiver category only.
int CDeviceManager::FindCategoryDeviceLocation(REFGUID category, int position, char* text, int textSize) {
  const bool receivers = category == KSCATEGORY_BDA_RECEIVER_COMPONENT;
  int result = 0;
  devices::detail::ForEachDevice(category, [&](IMoniker* moniker, const std::wstring& displayName, int counted) {
    IPropertyBag* bag = nullptr;
    // Binding merely tests that the device opens its property bag, which is released at once.
    if ((!receivers || counted == position) &&
        SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
      bag->Release();
      result = GetDeviceLocation(win32::FromWide(displayName).c_str(), category, text, textSize);
    }
    return false;
  });
  return result;
}
