/*
 * Checks how installed receivers appear to a program that enumerates capture devices. The tests
 * list a device category, examine the monikers' display names and property bags, bind some of them
 * to filters, and finally join two such filters in a graph. Some tests replace hardware.ini and
 * reload it, after which the same enumeration has to reflect the new file. Monikers from a
 * non-empty list are handed to ReleaseAll when a test is done with them.
 */
#include <gtest/gtest.h>

#include <cwctype>

#include "bda_fixture.h"
#include "dshow/mtype.h"

namespace {

using namespace bdatest;

class DevEnumRowsTest : public BdaTest {
 protected:
  // The cast keeps one char for each wide character, which suits the ASCII names and GUIDs
  // compared here.
  static std::string Lower(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += static_cast<char>(std::towlower(c));
    return s;
  }
  // The first digital device-table row whose string occurs in the name, as discovery tests them.
  static int FirstRow(const std::wstring& displayName) {
    // The name is lowered but the row strings are not, so a row can match only if its string is
    // already in lower case. When several strings occur in a name, the lowest row number wins; 0
    // means that none did.
    const std::string lower = Lower(displayName);
    for (int row = 1; row <= 35; ++row)
      if (lower.find(drivers::FindDeviceRow(row)->match) != std::string::npos) return row;
    return 0;
  }
  static std::wstring Property(IMoniker* m, const wchar_t* name) {
    IPropertyBag* bag = nullptr;
    // The question mark tells a moniker without a property bag from a property that is missing or
    // empty, which gives an empty string.
    if (FAILED(m->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) return L"?";
    VARIANT v;
    VariantInit(&v);
    // The text is copied into out before VariantClear frees the BSTR it came from.
    std::wstring out = SUCCEEDED(bag->Read(name, &v, nullptr)) ? v.bstrVal : L"";
    VariantClear(&v);
    bag->Release();
    return out;
  }
};

TEST_F(DevEnumRowsTest, TunerCategoryListsExactlyTheInstalledReceivers) {
  auto devices = Devices(KSCATEGORY_BDA_NETWORK_TUNER);
  // The entries stand in the order the category must list them, which is not the order of the row
  // numbers. The hybrid receiver takes two neighbouring entries, with rows 10 and 34.
  struct Expected {
    int row;
    const wchar_t* friendly;
  } expected[] = {{14, L"Test Terrestrial"}, {18, L"Test Satellite"}, {21, L"Test Cable CI"},
                  {19, L"Test Source Sat"},  {10, L"Test Hybrid"},    {34, L"Test Hybrid (2)"},
                  {31, L"Test With Receiver"}};
  ASSERT_EQ(devices.size(), std::size(expected));
  for (size_t i = 0; i < devices.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& [name, m] = devices[i];
    EXPECT_EQ(FirstRow(name), expected[i].row);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(name.rfind(L"@device:pnp:\\\\?\\", 0), 0u);
    EXPECT_NE(Lower(name).find("#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\"), std::string::npos);
    EXPECT_EQ(Property(m, L"FriendlyName"), expected[i].friendly);
    // The prefix "@device:pnp:" is 12 characters long, and what follows it is the device path.
    EXPECT_EQ(Property(m, L"DevicePath"), name.substr(12));
    EXPECT_EQ(Property(m, L"CLSID"), L"{17CCA71B-ECD7-11D0-B908-00A0C9223196}");
  }
  // Both rows of the dual receiver are one device: the same instance token.
  auto token = [](const std::wstring& n) {
    // Takes the text between the second and third '#'. For "x#dev#7&1#{guid}" the result is "7&1".
    size_t a = n.find('#'), b = n.find('#', a + 1), c = n.find('#', b + 1);
    return n.substr(b + 1, c - b - 1);
  };
  EXPECT_EQ(token(devices[4].first), token(devices[5].first));
  EXPECT_NE(token(devices[0].first), token(devices[1].first));

  IBaseFilter* f = nullptr;
  ASSERT_EQ(devices[1].second->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&f)), S_OK);
  drivers::IReceiverIdentity* id = nullptr;
  ASSERT_EQ(f->QueryInterface(drivers::IID_IReceiverIdentity, reinterpret_cast<void**>(&id)), S_OK);
  // Ties the moniker's place in the list to the receiver behind it: the second entry has to open
  // the satellite receiver, not merely some filter.
  EXPECT_EQ(id->ReceiverIndex(), kSatellite);
  id->Release();
  f->Release();
  ReleaseAll(devices);
}

TEST_F(DevEnumRowsTest, ReceiverComponentsOnlyForTunersThatHaveOne) {
  // Receivers 1 (row 14) and 6 (row 31's string) have receiver texts; the others none.
  auto devices = Devices(KSCATEGORY_BDA_RECEIVER_COMPONENT);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_NE(Lower(devices[0].first).find("{5ea9c066-1dfe-41c5-a2de-bf766e83c98e}"), std::string::npos);
  EXPECT_NE(Lower(devices[1].first).find("{5297613a-d97d-47f4-af3c-af825d846701}"), std::string::npos);
  IBaseFilter* f = nullptr;
  ASSERT_EQ(devices[1].second->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&f)), S_OK);
  IPin* out = nullptr;
  ASSERT_EQ(f->FindPin(drivers::kReceiverOutputPin, &out), S_OK);
  EXPECT_EQ(drivers::ReceiverIndexOfPin(out), kWithReceiver);
  out->Release();
  f->Release();
  ReleaseAll(devices);

  // A home whose receivers have no receiver component: the category is empty.
  home_.Write("hardware.ini", "[Receiver 1]\nName=Only\nRow=18\n");
  // The written file takes effect with this reload, so the enumerations below see one receiver and
  // no longer the fixture's set.
  ASSERT_TRUE(drivers::ReloadInstalledHardware());
  HRESULT hr = S_OK;
  EXPECT_TRUE(Devices(KSCATEGORY_BDA_RECEIVER_COMPONENT, &hr).empty());
  // S_FALSE is a success code, so a test with SUCCEEDED would not tell an empty category from a
  // filled one.
  EXPECT_EQ(hr, S_FALSE);
  devices = Devices(KSCATEGORY_BDA_NETWORK_TUNER);
  EXPECT_EQ(devices.size(), 1u);
  ReleaseAll(devices);
}

TEST_F(DevEnumRowsTest, AMalformedHardwareFileInstallsNothing) {
  home_.Write("hardware.ini", "[Receiver 1]\nName=Broken\nRow=99\n");
  drivers::ConfigError err;
  EXPECT_FALSE(drivers::ReloadInstalledHardware(&err));
  EXPECT_EQ(err.line, 3) << err.Text();
  // A failed reload leaves no hardware at all; the receivers installed before it do not stay
  // behind. The checks that follow see the same through enumeration, receiver state and direct
  // creation.
  EXPECT_EQ(drivers::InstalledHardware(), nullptr);
  HRESULT hr = S_OK;
  EXPECT_TRUE(Devices(KSCATEGORY_BDA_NETWORK_TUNER, &hr).empty());
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(drivers::ReceiverState::Of(0), nullptr);
  Tuner none;
  EXPECT_EQ(drivers::CreateBdaTunerFilter(0, 0, IID_IBaseFilter, reinterpret_cast<void**>(&none.filter)), E_INVALIDARG);
}

// The tuning graph joins the tuner's "MPEG2" output to the receiver component.
TEST_F(DevEnumRowsTest, TunerConnectsToTheReceiverComponent) {
  Tuner tuner;
  OpenReceiver(kWithReceiver, &tuner);
  auto devices = Devices(KSCATEGORY_BDA_RECEIVER_COMPONENT);
  ASSERT_EQ(devices.size(), 2u);
  IBaseFilter* receiver = nullptr;
  ASSERT_EQ(devices[1].second->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&receiver)), S_OK);
  // The monikers can go now, since the bound filter carries its own reference.
  ReleaseAll(devices);
  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  ASSERT_EQ(graph->AddFilter(tuner.filter, L"Tuner"), S_OK);
  ASSERT_EQ(graph->AddFilter(receiver, L"Receiver"), S_OK);
  IPin* mpeg2 = nullptr;
  IPin* in = nullptr;
  ASSERT_EQ(tuner.filter->FindPin(drivers::kTunerOutputPin, &mpeg2), S_OK);
  ASSERT_EQ(receiver->FindPin(drivers::kReceiverInputPin, &in), S_OK);
  // Connect may put other filters between the two pins, so the media type is then read at the
  // tuner's end.
  EXPECT_EQ(graph->Connect(mpeg2, in), S_OK);
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(mpeg2->ConnectionMediaType(&mt), S_OK);
  EXPECT_EQ(mt.subtype, KSDATAFORMAT_SUBTYPE_BDA_MPEG2_TRANSPORT);
  // ConnectionMediaType hands out a copy whose format block belongs to the caller.
  FreeMediaType(mt);
  in->Release();
  mpeg2->Release();
  graph->RemoveFilter(receiver);
  graph->RemoveFilter(tuner.filter);
  graph->Release();
  receiver->Release();
}

}  // namespace
