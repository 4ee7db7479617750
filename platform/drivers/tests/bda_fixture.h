// A home with four receivers and a small air, and the calls the device layer
// makes on a BDA tuner: bind it from the device enumerator, create its pins
// and topology, take its nodes, tune, poll the lock, send private commands.
#pragma once

#include <gtest/gtest.h>

#include "ci_fixture.h"

#include <string>
#include <vector>

#include "bda/bdaiface.h"
#include "com/objbase.h"
#include "drivers/bda_filters.h"
#include "drivers/receiver_state.h"
#include "drivers/sdk_command.h"
#include "dshow/strmif.h"
#include "sarn/temp_home.h"
#include "win32/clock.h"

namespace bdatest {

// The order of the receiver sections matters, because tests address them by the zero-based indexes
// below: Receiver 1 is index 0 and Receiver 6 is index 5. A new section belongs at the end, or the
// enum has to change with it.
inline const char* const kHardware = R"(
[Receiver 1]
Name=Test Terrestrial
Row=14
Path=bda

[Receiver 2]
Name=Test Satellite
Row=18
Path=bda

[Receiver 3]
Name=Test Cable CI
Row=21
Path=bda
CiSlot=yes
CiModule=Test CAM

[Receiver 4]
Name=Test Source Sat
Row=19
Path=source
CiSlot=yes
CiModule=Test CAM

[Receiver 5]
Name=Test Hybrid
Row=10
Path=bda
FrontEnd=terrestrial 40
FrontEnd=opencable 35

[Receiver 6]
Name=Test With Receiver
Match={e5644cc4-17a1-4eed-bd90-74fda1d65423}
Kind=30
Type=8
Path=bda

[Terrestrial Town]
Carrier=474MHz Bandwidth=8 Strength=80 Quality=90 File=t1.ts
Carrier=618MHz Bandwidth=8 Strength=24 Quality=31 File=t2.ts

[Cable Net]
Carrier=346MHz SymbolRate=6900 Modulation=QAM256 Strength=70 Quality=95 File=c1.ts

[OpenCable Metro]
Carrier=555MHz SymbolRate=5361 Modulation=QAM256 Strength=75 Quality=92 File=o1.ts

[Satellite West]
Position=19.2E
Port=A
Carrier=11494 Polarisation=H SymbolRate=22000 Strength=78 Quality=88 File=sa.ts

[Satellite Moving]
Position=13E
Port=B
Positioner=yes
Carrier=10719 Polarisation=V SymbolRate=27500 Strength=72 Quality=84 File=sb.ts

[Satellite Far]
Position=28.2E
Port=D
Carrier=11494 Polarisation=H SymbolRate=22000 Strength=66 Quality=80 File=sd.ts
)";

// Receiver indexes of kHardware.
enum { kTerrestrial = 0, kSatellite = 1, kCableCi = 2, kSourceSat = 3, kHybrid = 4, kWithReceiver = 5 };

// What the device layer holds of one tuner after building its tuning graph.
struct Tuner {
  // The interface pointers each own a reference and stay null until OpenTuner fills them. The ones
  // taken from nodes outlive the node pointers, which are released during the walk.
  IBaseFilter* filter = nullptr;
  IBDA_Topology* topology = nullptr;
  IBDA_DeviceControl* control = nullptr;
  IBDA_FrequencyFilter* frequency = nullptr;
  IBDA_LNBInfo* lnb = nullptr;
  IBDA_DigitalDemodulator* demod = nullptr;
  IBDA_SignalStatistics* stats = nullptr;
  IKsPropertySet* command = nullptr;
  // Function id of the last topology node that is not the RF tuner, which tells a test what kind
  // of demodulator it opened.
  GUID demodFunction = GUID_NULL;

  Tuner() = default;
  // A copy would release the same references a second time, so tuners are passed by pointer or
  // reference.
  Tuner(const Tuner&) = delete;
  Tuner& operator=(const Tuner&) = delete;
  ~Tuner() {
    for (IUnknown* u : std::initializer_list<IUnknown*>{command, stats, demod, lnb, frequency, control, topology, filter})
      if (u) u->Release();
  }
};

template <class T>
void Query(IUnknown* u, REFIID riid, T** out) {
  // A slot that is already filled is left alone, so the first node offering an interface wins and
  // no reference is lost. A node without the interface leaves the slot null.
  if (!*out) u->QueryInterface(riid, reinterpret_cast<void**>(out));
}

class BdaTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    // The file has to be in place before the reload reads it, and the CI module's text is appended
    // because two receivers name a module.
    home_.Write("hardware.ini", std::string(kHardware) + kTestCiModule);
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // With the virtual clock a lock poll moves time forward itself and does not sleep. TearDown
    // switches it off again so that later tests see real time.
    win32::UseVirtualClock(true);
  }
  void TearDown() override {
    win32::UseVirtualClock(false);
    CoUninitialize();
  }

  // Monikers of a category: display name and the moniker (referenced).
  std::vector<std::pair<std::wstring, IMoniker*>> Devices(REFCLSID category, HRESULT* result = nullptr) {
    std::vector<std::pair<std::wstring, IMoniker*>> out;
    ICreateDevEnum* de = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void**>(&de)),
              S_OK);
    IEnumMoniker* e = nullptr;
    HRESULT hr = de->CreateClassEnumerator(category, &e, 0);
    if (result) *result = hr;
    de->Release();
    // An empty category gives S_FALSE and no enumerator, so the function must leave before using
    // it. The caller can tell this from a failure through the result argument.
    if (hr != S_OK) return out;
    IMoniker* m = nullptr;
    while (e->Next(1, &m, nullptr) == S_OK) {
      LPOLESTR name = nullptr;
      m->GetDisplayName(nullptr, nullptr, &name);
      // The name is copied into the pair before its buffer is freed. The moniker's reference
      // passes to the vector, and the caller gives it back through ReleaseAll.
      out.emplace_back(name, m);
      CoTaskMemFree(name);
    }
    e->Release();
    return out;
  }
  static void ReleaseAll(std::vector<std::pair<std::wstring, IMoniker*>>& devices) {
    for (auto& d : devices) d.second->Release();
    devices.clear();
  }

  // Binds the tuner whose display name contains the match string (lower case,
  // as discovery compares) and walks its topology as the tuning graph does.
  void OpenTuner(const std::string& match, Tuner* t) {
    auto devices = Devices(KSCATEGORY_BDA_NETWORK_TUNER);
    const std::wstring want(match.begin(), match.end());
    for (auto& [name, m] : devices) {
      std::wstring lower = name;
      for (auto& c : lower) c = static_cast<wchar_t>(towlower(c));
      // Only the first device that matches is bound; a second bind would overwrite the filter and
      // lose its reference.
      if (!t->filter && lower.find(want) != std::wstring::npos) {
        ASSERT_EQ(m->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&t->filter)), S_OK);
      }
    }
    ReleaseAll(devices);
    ASSERT_NE(t->filter, nullptr) << match;
    ASSERT_EQ(t->filter->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&t->topology)), S_OK);
    ULONG out = 99;
    // CreatePin writes the id of the output pin, which CreateTopology needs to join it to input
    // pin 0. Only then are the control nodes between them asked for.
    ASSERT_EQ(t->topology->CreatePin(1, &out), S_OK);
    ASSERT_EQ(t->topology->CreateTopology(0, out), S_OK);
    Query(t->filter, IID_IBDA_DeviceControl, &t->control);
    BDANODE_DESCRIPTOR d[20];
    ULONG count = 0;
    ASSERT_EQ(t->topology->GetNodeDescriptors(&count, 20, d), S_OK);
    // The array holds 20 descriptors, so the loop is bounded by that as well as by the reported
    // count.
    for (ULONG n = 0; n < count && n < 20; ++n) {
      IUnknown* node = nullptr;
      ASSERT_EQ(t->topology->GetControlNode(0, 1, n, &node), S_OK);
      // The RF node supplies tuning, LNB and signal statistics, and the other nodes supply the
      // demodulator. The lock therefore comes from the statistics of the RF node.
      if (d[n].guidFunction == KSNODE_BDA_RF_TUNER) {
        Query(node, IID_IBDA_FrequencyFilter, &t->frequency);
        Query(node, IID_IBDA_LNBInfo, &t->lnb);
        Query(node, IID_IBDA_SignalStatistics, &t->stats);
      } else {
        t->demodFunction = d[n].guidFunction;
        Query(node, IID_IBDA_DigitalDemodulator, &t->demod);
      }
      node->Release();
    }
    IPin* in = nullptr;
    // Private commands go through a property set on the input pin, not on the filter.
    ASSERT_EQ(t->filter->FindPin(drivers::kTunerInputPin, &in), S_OK);
    in->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&t->command));
    in->Release();
    // The LNB and command interfaces are not required here, so a test that uses them has to know
    // that its receiver offers them.
    ASSERT_NE(t->frequency, nullptr);
    ASSERT_NE(t->demod, nullptr);
    ASSERT_NE(t->stats, nullptr);
  }
  void OpenReceiver(int index, Tuner* t) {
    OpenTuner(drivers::ReceiverState::Of(index)->Config().match, t);
  }

  // A tune request as the device layer submits it: kHz (MHz x 1000 for satellites).
  static HRESULT Submit(Tuner& t, ULONG kHz, ULONG rate, int polarisation, ModulationType modulation) {
    // The settings are collected between StartChanges and CommitChanges and take effect together.
    // An error from the frequency or the check returns before the commit.
    t.control->StartChanges();
    // With this multiplier the frequency is read in units of 1000 Hz, so 474000 means 474 MHz.
    t.frequency->put_FrequencyMultiplier(1000);
    // The same number serves as bandwidth here and as symbol rate below: terrestrial callers pass
    // the bandwidth in MHz, the others the symbol rate.
    t.frequency->put_Bandwidth(rate);
    HRESULT hr = t.frequency->put_Frequency(kHz);
    if (FAILED(hr)) return hr;
    // Values from 1 up select horizontal and the rest vertical. Cable callers pass their QAM size
    // here, so 256 also ends up as horizontal.
    t.frequency->put_Polarity(polarisation >= 1 ? BDA_POLARISATION_LINEAR_H : BDA_POLARISATION_LINEAR_V);
    t.frequency->put_Range(static_cast<ULONG>(-1));
    ULONG r = rate;
    t.demod->put_SymbolRate(&r);
    t.demod->put_ModulationType(&modulation);
    hr = t.control->CheckChanges();
    return FAILED(hr) ? hr : t.control->CommitChanges();
  }

  // The device layer's lock poll: 20 reads 25 ms apart on the clock.
  static bool PollLock(Tuner& t, int* polls = nullptr) {
    // The lock is read before the clock moves, so a tuner that locks at once reports one poll and
    // no time spent. A failure takes 20 * 25 = 500 ms and leaves polls untouched.
    for (int i = 1; i <= 20; ++i) {
      BOOLEAN locked = 0;
      t.stats->get_SignalLocked(&locked);
      if (locked) {
        if (polls) *polls = i;
        return true;
      }
      win32::AdvanceClock(25);
    }
    return false;
  }

  static HRESULT Command(Tuner& t, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength) {
    // The command block, the returned length and the instance data live on this stack frame, so
    // they last just for the Set call. The caller sees the result code but not the returned
    // length.
    kxsdk::Command c;
    uint32_t returned = 0;
    kxsdk::InitCommand(&c, code, in, inLength, out, outLength, &returned);
    BYTE instance[kxsdk::kInstanceDataLength] = {};
    return t.command->Set(kxsdk::KSPROPSETID_KxCommand, kxsdk::KXPROPERTY_COMMAND, instance, sizeof instance, &c,
                          sizeof c);
  }

  static HRESULT SetLnb(Tuner& t, int power, int low, int high, int port, int toneMode = 0) {
    kxsdk::LnbData d{};
    d.power = static_cast<uint8_t>(power);
    // The oscillators may be given in either order; the block gets the lower one first.
    d.lowOscillatorMHz = static_cast<uint32_t>(std::min(low, high));
    d.highOscillatorMHz = static_cast<uint32_t>(std::max(low, high));
    // The switch frequency lies 1950 MHz above the lower oscillator: 9750 and 10600 give 11700.
    // With equal oscillators, or one of them zero, there is no band to switch and it is 0.
    d.switchMHz = low == high || !low || !high ? 0 : static_cast<uint32_t>(std::min(low, high) + 1950);
    d.toneMode = static_cast<uint8_t>(toneMode);
    d.diseqcPort = static_cast<uint8_t>(port);
    return Command(t, kxsdk::KXBDA_IOCTL_SET_LNB_DATA, &d, sizeof d, nullptr, 0);
  }

  static HRESULT SendDiseqc(Tuner& t, std::vector<uint8_t> bytes) {
    kxsdk::DiseqcBlock b{};
    // The length field tells how much of the fixed block is message. The copy goes by the size of
    // the vector, so the bytes have to fit the message field.
    b.length = static_cast<uint32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.message);
    return Command(t, kxsdk::KXBDA_IOCTL_SEND_DISEQC, &b, sizeof b, nullptr, 0);
  }
};

}  // namespace bdatest
