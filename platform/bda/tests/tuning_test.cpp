/*
 * Exercises the locator, tune request and tuning space classes through CoCreateInstance and their
 * COM interfaces, as a client would. The tests check which interfaces each kind answers, that
 * unset values read as -1, and that clones carry their values over. Each test runs inside its own
 * COM initialisation, and objects are released by hand before it ends.
 */
#include <gtest/gtest.h>

#include "bda/tuner.h"
#include "com/objbase.h"

namespace {

// Returns null after recording a failure if creation fails, since EXPECT doesn't stop the test;
// callers that can't go on use ASSERT_NE. The caller owns the reference.
template <class T>
T* Make(REFCLSID clsid, REFIID iid) {
  T* p = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&p)), S_OK);
  return p;
}

class TuningObjectsTest : public ::testing::Test {
 protected:
  // Paired with CoUninitialize in TearDown, so each test leaves the thread's COM count as it found
  // it.
  void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(TuningObjectsTest, LocatorsAnswerOnlyTheirOwnKind) {
  struct Case {
    const CLSID* clsid;
    const IID* own;
  } cases[] = {{&CLSID_DVBTLocator, &IID_IDVBTLocator}, {&CLSID_DVBSLocator, &IID_IDVBSLocator},
               {&CLSID_DVBCLocator, &IID_IDVBCLocator}};
  const IID* kinds[] = {&IID_IDVBTLocator, &IID_IDVBSLocator, &IID_IDVBCLocator};
  for (const auto& c : cases) {
    ILocator* l = Make<ILocator>(*c.clsid, IID_ILocator);
    ASSERT_NE(l, nullptr);
    for (const IID* k : kinds) {
      IUnknown* u = nullptr;
      // Success must coincide with the locator's own interface: of the nine pairs tried, three
      // succeed and six are refused. Comparing addresses works because both tables point at the
      // same IID constants.
      EXPECT_EQ(l->QueryInterface(*k, reinterpret_cast<void**>(&u)) == S_OK, k == c.own);
      if (u) u->Release();
    }
    LONG f = 0;
    l->get_CarrierFrequency(&f);
    EXPECT_EQ(f, -1) << "unset values read -1";
    l->Release();
  }
}

TEST_F(TuningObjectsTest, SatelliteSpaceMakesRequestsAndClonesKeepValues) {
  IDVBSTuningSpace* space = Make<IDVBSTuningSpace>(CLSID_DVBSTuningSpace, IID_IDVBSTuningSpace);
  ASSERT_NE(space, nullptr);
  space->put_LowOscillator(9750000);
  space->put_HighOscillator(10600000);
  space->put_LNBSwitch(11700000);
  BSTR name = SysAllocString(L"Sarno Sat");
  space->put_UniqueName(name);
  SysFreeString(name);
  DVBSystemType type{};
  space->get_SystemType(&type);
  EXPECT_EQ(type, DVB_Satellite);

  IDVBSLocator* loc = Make<IDVBSLocator>(CLSID_DVBSLocator, IID_IDVBSLocator);
  loc->put_CarrierFrequency(11494000);
  loc->put_SymbolRate(22000);
  loc->put_SignalPolarisation(BDA_POLARISATION_LINEAR_H);
  loc->put_OrbitalPosition(192);

  ITuneRequest* req = nullptr;
  ASSERT_EQ(space->CreateTuneRequest(&req), S_OK);
  IDVBTuneRequest* dvb = nullptr;
  ASSERT_EQ(req->QueryInterface(IID_IDVBTuneRequest, reinterpret_cast<void**>(&dvb)), S_OK);
  dvb->put_ONID(1);
  dvb->put_TSID(0x401);
  dvb->put_SID(0x4001);
  ASSERT_EQ(req->put_Locator(loc), S_OK);
  // The request took its own reference in put_Locator, so the locator stays alive for the Clone
  // below.
  loc->Release();

  ITuneRequest* copy = nullptr;
  ASSERT_EQ(req->Clone(&copy), S_OK);
  dvb->put_SID(7);  // the copy keeps its own values
  IDVBTuneRequest* copyDvb = nullptr;
  copy->QueryInterface(IID_IDVBTuneRequest, reinterpret_cast<void**>(&copyDvb));
  LONG sid = 0, tsid = 0;
  copyDvb->get_SID(&sid);
  copyDvb->get_TSID(&tsid);
  EXPECT_EQ(sid, 0x4001);
  EXPECT_EQ(tsid, 0x401);
  ILocator* copyLoc = nullptr;
  ASSERT_EQ(copy->get_Locator(&copyLoc), S_OK);
  IDVBSLocator* s = nullptr;
  ASSERT_EQ(copyLoc->QueryInterface(IID_IDVBSLocator, reinterpret_cast<void**>(&s)), S_OK);
  LONG freq = 0, orbital = 0;
  Polarisation pol{};
  s->get_CarrierFrequency(&freq);
  s->get_OrbitalPosition(&orbital);
  s->get_SignalPolarisation(&pol);
  EXPECT_EQ(freq, 11494000);
  EXPECT_EQ(orbital, 192);
  EXPECT_EQ(pol, BDA_POLARISATION_LINEAR_H);
  ITuningSpace* of = nullptr;
  ASSERT_EQ(copy->get_TuningSpace(&of), S_OK);
  BSTR unique = nullptr;
  of->get_UniqueName(&unique);
  // The copied request shares the original tuning space, so the name set on it above is visible
  // here.
  EXPECT_STREQ(unique, L"Sarno Sat");
  SysFreeString(unique);

  ITuningSpace* spaceCopy = nullptr;
  ASSERT_EQ(space->Clone(&spaceCopy), S_OK);
  IDVBSTuningSpace* sc = nullptr;
  ASSERT_EQ(spaceCopy->QueryInterface(IID_IDVBSTuningSpace, reinterpret_cast<void**>(&sc)), S_OK);
  // Read from the cloned space, so 11700000 shows that Clone copied the value rather than leaving
  // the default of -1.
  LONG lnbSwitch = 0;
  sc->get_LNBSwitch(&lnbSwitch);
  EXPECT_EQ(lnbSwitch, 11700000);

  // Each pointer holds its own reference, even where two point at one object, such as sc and
  // spaceCopy. loc is left out because it was released earlier.
  for (IUnknown* u : std::initializer_list<IUnknown*>{sc, spaceCopy, of, s, copyLoc, copyDvb, copy, dvb, req, space})
    u->Release();
}

TEST_F(TuningObjectsTest, TerrestrialSpaceIsNoSatelliteSpace) {
  ITuningSpace* space = Make<ITuningSpace>(CLSID_DVBTuningSpace, IID_ITuningSpace);
  ASSERT_NE(space, nullptr);
  IDVBSTuningSpace* s = nullptr;
  // The class behind this space also implements the satellite interface, so this checks that the
  // query refuses it by kind.
  EXPECT_EQ(space->QueryInterface(IID_IDVBSTuningSpace, reinterpret_cast<void**>(&s)), E_NOINTERFACE);
  GUID type{};
  space->get__NetworkType(&type);
  EXPECT_EQ(type, DVB_TERRESTRIAL_TV_NETWORK_TYPE);
  space->Release();
}

}  // namespace
