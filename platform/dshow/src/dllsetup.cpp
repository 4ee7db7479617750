/*
 * Registers or unregisters a server's classes and then its filters: failed class registration
 * stops at once, while later or unregistering failures let the loop finish, and the first is
 * returned.
 */
#include "dshow/dllsetup.h"

namespace dshow {

HRESULT RegisterServerFilters(const CFactoryTemplate* templates, int count, const std::string& modulePath, bool reg) {
  if (!templates || count < 0) return E_POINTER;
  HRESULT result = com::RegisterServerClasses(templates, count, modulePath, reg);
  if (FAILED(result) && reg) return result;
  for (int i = 0; i < count; ++i) {
    const AMOVIESETUP_FILTER* setup = templates[i].m_pAMovieSetup_Filter;
    if (!setup) continue;
    HRESULT hr = RegisterFilter(*setup, reg);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}

}  // namespace dshow
