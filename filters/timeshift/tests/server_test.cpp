/*
 * Checks the time-shift server as a client meets it: registered through its exports, created by
 * class id, and asked for its interfaces, defaults and pins. The filter joins no graph, so the
 * values expected are those of a stopped, unconnected filter. Each interface obtained is released
 * before the filter itself, because the last check expects the server to be unloaded.
 */
#include <gtest/gtest.h>

#include "com/objbase.h"
#include "com/proppage.h"
#include "dshow/setup.h"
#include "drivers/sdk_source.h"
#include "dshow/strmif.h"
#include "filtertest/server_module.h"
#include "timeshift/TimeShiftControl.h"

namespace {

using filtertest::CallExport;

std::wstring PinName(IPin* pin) {
  PIN_INFO info{};
  pin->QueryPinInfo(&info);
  // QueryPinInfo hands out a counted reference to the owning filter; kept, it would hold the
  // filter alive and the server loaded.
  if (info.pFilter) info.pFilter->Release();
  return info.achName;
}

using KxtsServerTest = filtertest::ServerTest;

TEST_F(KxtsServerTest, RegistersTheFilterWithItsPinsAndUnregisters) {
  filtertest::ExpectRegistersAndUnregisters(SARN_KXTS_MODULE, CLSID_TimeShiftFilter, L"DVB Time-Shift", 0x00100050,
                                            {{L"Stream In", false}, {L"Stream Out", true}});
}

TEST_F(KxtsServerTest, CreatedByClassIdWithItsInterfacesAndPins) {
  ASSERT_EQ(CallExport(SARN_KXTS_MODULE, "DllRegisterServer"), S_OK);
  IBaseFilter* filter = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TimeShiftFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&filter)),
            S_OK);
  EXPECT_EQ(com::LoadedServerPath(CLSID_TimeShiftFilter), SARN_KXTS_MODULE);

  CLSID clsid{};
  filter->GetClassID(&clsid);
  EXPECT_EQ(clsid, CLSID_TimeShiftFilter);
  FILTER_INFO info{};
  // Outside a graph info.pGraph is null, so this query leaves no reference to release.
  ASSERT_EQ(filter->QueryFilterInfo(&info), S_OK);
  EXPECT_EQ(std::wstring(info.achName), L"DVB Time-Shift");

  IMediaFilter* media = nullptr;
  ASSERT_EQ(filter->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&media)), S_OK);
  media->Release();
  // The stream mode is answered through a real method, on the filter's own identity.
  ITsStreamMode* mode = nullptr;
  ASSERT_EQ(filter->QueryInterface(IID_ITsStreamMode, reinterpret_cast<void**>(&mode)), S_OK);
  EXPECT_EQ(mode->SetStreamMode(1), S_OK);
  EXPECT_EQ(mode->SetStreamMode(0), S_OK);
  EXPECT_EQ(mode->SetStreamMode(2), E_INVALIDARG);
  IUnknown* viaMode = nullptr;
  IUnknown* viaFilter = nullptr;
  mode->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaMode));
  filter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaFilter));
  // COM identity: asking any interface of one object for IUnknown must give the same pointer, so
  // the two can be compared directly.
  EXPECT_EQ(viaMode, viaFilter);
  viaMode->Release();
  viaFilter->Release();
  mode->Release();
  ISpecifyPropertyPages* pages = nullptr;
  ASSERT_EQ(filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
  CAUUID ids{};
  ASSERT_EQ(pages->GetPages(&ids), S_OK);
  ASSERT_EQ(ids.cElems, 2u) << "no disc recorder before a notify window";
  EXPECT_EQ(ids.pElems[0], CLSID_TimeShiftSettingPage);
  EXPECT_EQ(ids.pElems[1], CLSID_TimeShiftStatusPage);
  // The caller owns the page array and frees it with the COM task allocator.
  CoTaskMemFree(ids.pElems);
  pages->Release();

  // Every slot of the control interface answers.
  ITimeShiftControl* control = nullptr;
  ASSERT_EQ(filter->QueryInterface(IID_ITimeShiftControl, reinterpret_cast<void**>(&control)), S_OK);
  // GetBasePath is passed no length, so the buffer has to be big enough beforehand; 260 is
  // MAX_PATH.
  char path[260] = {};
  ASSERT_EQ(control->GetBasePath(path), S_OK);
  EXPECT_STREQ(path, "c:\\timeshift");
  LONGLONG size = 0;
  ASSERT_EQ(control->GetBufferSize(&size), S_OK);
  // 96 MiB less 1 MiB: 100663296 - 1048576 = 99614720 bytes, the size reported before any
  // SetBufferSize.
  EXPECT_EQ(size, 0x6000000 - 0x100000);
  LONG state = -1, pushing = -1;
  EXPECT_EQ(control->GetState(&state), S_OK);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(control->IsPushing(&pushing), S_OK);
  EXPECT_EQ(pushing, 0);
  EXPECT_EQ(control->Seek(0), E_FAIL) << "not time-shifting";
  EXPECT_EQ(control->RestartGraph(), E_FAIL) << "Stream In is not connected";
  control->Release();

  IEnumPins* pins = nullptr;
  ASSERT_EQ(filter->EnumPins(&pins), S_OK);
  // One slot more than the pins expected, so a third pin would show up as got == 3. With two pins
  // Next comes up short of the request and does not return S_OK, which is why the count is checked
  // instead.
  IPin* p[3] = {};
  ULONG got = 0;
  pins->Next(3, p, &got);
  pins->Release();
  ASSERT_EQ(got, 2u);
  PIN_DIRECTION dir;
  EXPECT_EQ(PinName(p[0]), L"Stream In");
  p[0]->QueryDirection(&dir);
  EXPECT_EQ(dir, PINDIR_INPUT);
  void* mem = nullptr;
  // A refused query leaves mem null, so there is nothing to release.
  EXPECT_EQ(p[0]->QueryInterface(IID_IMemInputPin, &mem), E_NOINTERFACE);
  EXPECT_EQ(PinName(p[1]), L"Stream Out");
  void* reader = nullptr;
  ASSERT_EQ(p[1]->QueryInterface(IID_IAsyncReader, &reader), S_OK);
  // The void pointer holds an IAsyncReader, and must be cast back to exactly that type before the
  // call.
  static_cast<IAsyncReader*>(reader)->Release();
  p[0]->Release();
  p[1]->Release();

  filter->Release();
  // Unloading works once no object of the server is left, so this follows the filter's last
  // Release; the empty path then shows that no reference leaked above.
  CoFreeUnusedLibraries();
  EXPECT_EQ(com::LoadedServerPath(CLSID_TimeShiftFilter), "");
}

}  // namespace
