/*
 * Checks the system device enumerator on two test categories, one filled and one with nothing to
 * list. Entries come from callbacks handed to dshow::AddDeviceSource and from a filter registered
 * under the category. List walks an enumeration and turns each moniker into plain strings, reading
 * its properties through ReadBag, so that order and content can be compared. Ids of added sources
 * gather in sources_, from which TearDown removes them before it lets go of the enumerator.
 */
#include <gtest/gtest.h>

#include "dshow/devenum.h"
#include "sarn/temp_home.h"
#include "test_filters.h"
#include "win32/registry.h"

using namespace testfilters;

namespace {

DEFINE_GUID(kCategory, 0x5D1C00A0, 0x2222, 0x4B4B, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);
DEFINE_GUID(kEmptyCategory, 0x5D1C00A1, 0x2222, 0x4B4B, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

struct Seen {
  std::wstring display, friendly, path, clsid;
};

std::wstring ReadBag(IMoniker* m, const wchar_t* name) {
  IPropertyBag* bag = nullptr;
  if (FAILED(m->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) return L"?";
  VARIANT v;
  VariantInit(&v);
  // The whole && test picks between the two strings. The text is copied into out here, because
  // VariantClear below frees the BSTR.
  std::wstring out = SUCCEEDED(bag->Read(name, &v, nullptr)) && v.vt == VT_BSTR ? v.bstrVal : L"<none>";
  VariantClear(&v);
  bag->Release();
  return out;
}

class DevEnumTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void**>(&devEnum_)),
              S_OK);
  }
  void TearDown() override {
    for (int id : sources_) dshow::RemoveDeviceSource(id);
    devEnum_->Release();
    CoUninitialize();
  }
  std::vector<Seen> List(REFCLSID category, HRESULT* result = nullptr) {
    std::vector<Seen> out;
    IEnumMoniker* e = nullptr;
    HRESULT hr = devEnum_->CreateClassEnumerator(category, &e, 0);
    if (result) *result = hr;
    // An empty category answers S_FALSE, which counts as success but leaves e null, so the check
    // is against S_OK and not FAILED.
    if (hr != S_OK) return out;
    IMoniker* m = nullptr;
    while (e->Next(1, &m, nullptr) == S_OK) {
      LPOLESTR name = nullptr;
      m->GetDisplayName(nullptr, nullptr, &name);
      out.push_back({name, ReadBag(m, L"FriendlyName"), ReadBag(m, L"DevicePath"), ReadBag(m, L"CLSID")});
      CoTaskMemFree(name);
      m->Release();
    }
    e->Release();
    return out;
  }
  ICreateDevEnum* devEnum_ = nullptr;
  std::vector<int> sources_;
};

TEST_F(DevEnumTest, EmptyCategoryAnswersFalseWithoutEnumerator) {
  // Starts as a non-null value, so the test can see that the call itself writes null.
  IEnumMoniker* e = reinterpret_cast<IEnumMoniker*>(0x1);
  EXPECT_EQ(devEnum_->CreateClassEnumerator(kEmptyCategory, &e, 0), S_FALSE);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(devEnum_->CreateClassEnumerator(kEmptyCategory, nullptr, 0), E_POINTER);
}

TEST_F(DevEnumTest, SourcesListInOrderThenRegisteredFiltersAndBind) {
  int binds = 0;
  sources_.push_back(dshow::AddDeviceSource(kCategory, [&] {
    dshow::DeviceEntry a{L"@device:pnp:\\\\?\\pci#a", L"Card A", L"\\\\?\\pci#a", CLSID_TestRenderer,
                         [&](REFIID riid, void** ppv) {
                           ++binds;
                           return CTestRenderer::Create(nullptr, riid, ppv);
                         }};
    return std::vector<dshow::DeviceEntry>{a};
  }));
  sources_.push_back(dshow::AddDeviceSource(kCategory, [] {
    // Card B has an empty path, a null class and no function to bind with; its path and class are
    // expected to read as absent, not as empty text.
    return std::vector<dshow::DeviceEntry>{{L"@device:pnp:b", L"Card B", L"", GUID_NULL, nullptr}};
  }));
  sources_.push_back(dshow::AddDeviceSource(kEmptyCategory, [] { return std::vector<dshow::DeviceEntry>{}; }));
  RegisterTestFilters();
  dshow::RegisterFilter(kRendererSetup, true, kCategory);

  auto seen = List(kCategory);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].display, L"@device:pnp:\\\\?\\pci#a");
  EXPECT_EQ(seen[0].friendly, L"Card A");
  EXPECT_EQ(seen[0].path, L"\\\\?\\pci#a");
  EXPECT_EQ(seen[0].clsid, L"{5D1C0003-1111-4A4A-8000-000000000001}");
  EXPECT_EQ(seen[1].friendly, L"Card B");
  EXPECT_EQ(seen[1].path, L"<none>");
  EXPECT_EQ(seen[1].clsid, L"<none>");
  EXPECT_EQ(seen[2].display, L"@device:sw:{5D1C00A0-2222-4B4B-8000-000000000001}\\{5D1C0003-1111-4A4A-8000-000000000001}");
  EXPECT_EQ(seen[2].friendly, L"Test Renderer");

  IEnumMoniker* e = nullptr;
  ASSERT_EQ(devEnum_->CreateClassEnumerator(kCategory, &e, 0), S_OK);
  IMoniker* m[3] = {};
  ULONG got = 0;
  ASSERT_EQ(e->Next(3, m, &got), S_OK);
  // m[1] is Card B, which has nothing to create a filter with, so it is left out.
  for (IMoniker* mk : {m[0], m[2]}) {
    IBaseFilter* f = nullptr;
    ASSERT_EQ(mk->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&f)), S_OK);
    f->Release();
  }
  // Two monikers were bound, but only Card A's goes through the counting callback; the registered
  // filter is created without it.
  EXPECT_EQ(binds, 1);
  for (IMoniker* mk : m) mk->Release();
  e->Release();

  // An empty source leaves its category empty; a removed source is gone.
  HRESULT hr = S_OK;
  EXPECT_TRUE(List(kEmptyCategory, &hr).empty());
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_TRUE(dshow::RemoveDeviceSource(sources_[1]));
  EXPECT_FALSE(dshow::RemoveDeviceSource(sources_[1]));
  // Three entries less Card B leave Card A and the registered filter.
  EXPECT_EQ(List(kCategory).size(), 2u);
}

}  // namespace
