/*
 * Tests the filter from outside, as a COM server module: registered, created by class id, asked
 * for its interfaces, property page and only pin, then unloaded. Registration has to come before
 * creation, and every reference taken on the way must be given back, because the last check
 * expects the module to be gone.
 */
#include <gtest/gtest.h>

#include "com/objbase.h"
#include "com/proppage.h"
#include "dshow/setup.h"
#include "dshow/strmif.h"
#include "filtertest/server_module.h"
#include "receive/ReceiveInterfaces.h"

namespace {

using filtertest::CallExport;
using KxRcvServerTest = filtertest::ServerTest;

TEST_F(KxRcvServerTest, RegistersTheFilterWithItsPinAndUnregisters) {
  filtertest::ExpectRegistersAndUnregisters(SARN_KXRCV_MODULE, CLSID_ReceiveFilter, L"DVB Receive Filter",
                                            0x00100050, {{L"Output", true}});
}

TEST_F(KxRcvServerTest, CreatedByClassIdWithItsInterfacesPinAndPage) {
  ASSERT_EQ(CallExport(SARN_KXRCV_MODULE, "DllRegisterServer"), S_OK);
  IBaseFilter* filter = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ReceiveFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&filter)),
            S_OK);
  EXPECT_EQ(com::LoadedServerPath(CLSID_ReceiveFilter), SARN_KXRCV_MODULE);
  CLSID clsid{};
  filter->GetClassID(&clsid);
  EXPECT_EQ(clsid, CLSID_ReceiveFilter);

  for (const IID* iid : {&IID_IReceiveSettings, &IID_IReceiveControl, &IID_IReceiveRecord, &IID_IMediaFilter}) {
    IUnknown* u = nullptr;
    // EXPECT and not ASSERT, so one missing interface does not hide the others.
    EXPECT_EQ(filter->QueryInterface(*iid, reinterpret_cast<void**>(&u)), S_OK);
    if (u) u->Release();
  }
  ISpecifyPropertyPages* pages = nullptr;
  ASSERT_EQ(filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
  CAUUID ids{};
  ASSERT_EQ(pages->GetPages(&ids), S_OK);
  ASSERT_EQ(ids.cElems, 1u);
  EXPECT_EQ(ids.pElems[0], CLSID_ReceivePropertyPage);
  // GetPages allocates the array with the COM task allocator and leaves it to the caller to free.
  CoTaskMemFree(ids.pElems);
  pages->Release();

  IReceiveControl* control = nullptr;
  ASSERT_EQ(filter->QueryInterface(IID_IReceiveControl, reinterpret_cast<void**>(&control)), S_OK);
  // Starts at -1 to show that the failing call still writes 0.
  LONGLONG length = -1;
  EXPECT_EQ(control->GetLength(&length), E_FAIL);
  EXPECT_EQ(length, 0);
  LONG ended = 0;
  control->GetState(&ended);
  EXPECT_EQ(ended, 1) << "set at construction";
  EXPECT_EQ(control->StartFastForward(), S_OK) << "no file: the push waits for one";
  EXPECT_EQ(control->StartFastBackward(), S_OK);
  control->Release();

  IEnumPins* pins = nullptr;
  ASSERT_EQ(filter->EnumPins(&pins), S_OK);
  IPin* p[2] = {};
  ULONG got = 0;
  // Asks for two pins although one is expected; a second pin would show up as a count of 2.
  pins->Next(2, p, &got);
  pins->Release();
  ASSERT_EQ(got, 1u);
  PIN_INFO info{};
  p[0]->QueryPinInfo(&info);
  // QueryPinInfo adds a reference to the filter it names. Kept, it would hold the module in memory
  // and break the check at the end.
  if (info.pFilter) info.pFilter->Release();
  EXPECT_EQ(std::wstring(info.achName), L"Output");
  EXPECT_EQ(info.dir, PINDIR_OUTPUT);
  LONGLONG total = 0, available = -7;
  IAsyncReader* reader = nullptr;
  ASSERT_EQ(p[0]->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader)), S_OK);
  reader->Length(&total, &available);
  // With no file loaded the pin still reports a length, 0xD600000000 bytes or 856 GiB, whereas
  // GetLength above fails.
  EXPECT_EQ(total, 0xD600000000LL);
  reader->Release();
  p[0]->Release();

  filter->Release();
  // Unloads only servers without live objects, so it must follow the last Release.
  CoFreeUnusedLibraries();
  EXPECT_EQ(com::LoadedServerPath(CLSID_ReceiveFilter), "");
}

}  // namespace
