// Shared by the driver-filter tests: a small air in the test home, the
// filters made through the object runtime, and a sink that keeps what it gets.
#pragma once

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ci_fixture.h"

#include "com/objbase.h"
#include "drivers/dvb_filters.h"
#include "drivers/dvb_source.h"
#include "drivers/program_stream.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_parser.h"
#include "dshow/iopins.h"
#include "sarn/temp_home.h"
#include "win32/clock.h"

namespace dvbtest {

inline const char* const kAir = R"(
[Receiver 1]
Name=Test Terrestrial
Row=10
Path=source
FrontEnd=terrestrial 40

[Receiver 2]
Name=Test Sat CI
Row=19
Path=source
CiSlot=yes
CiModule=Test CAM

[Receiver 3]
Name=Test Terrestrial BDA
Row=10
Path=bda
FrontEnd=terrestrial 40

[Terrestrial Town]
Carrier=474MHz Bandwidth=8 Modulation=QAM64 Strength=82 Quality=90 Multiplex="Town 1"
Carrier=618MHz Bandwidth=8 Modulation=QAM16 Strength=24 Quality=31 Multiplex="Town 1"
Carrier=522MHz Bandwidth=8 Modulation=QAM64 Strength=80 Quality=88 Multiplex="Town Text"
Carrier=546MHz Bandwidth=8 Modulation=QAM64 Strength=80 Quality=88 Multiplex="Town Duo"

[Satellite Fixed]
Position=19.2E
Port=A
Carrier=11494 Polarisation=H SymbolRate=22000 Strength=78 Quality=88 Multiplex="Sat 1"

[Satellite Moving]
Position=13.0E
Port=B
Positioner=yes
Carrier=10719 Polarisation=V SymbolRate=27500 Strength=72 Quality=84 Multiplex="Sat 1"

[Multiplex Town 1]
TransportStreamId=0x0101
Seed=7
Duration=1s
Size=176x144
Start=2024-05-03T08:00:00Z
Service=0x1001 "Town One" Provider="Town Co"
Service=0x1002 "Town Radio" Provider="Town Co" Radio
Service=0x1003 "Town Pay" Provider="Pay Co" Scrambled Audio=mp2,ac3
Event=0x1001 Start=2024-05-03T07:30:00Z Duration=1h Title="Morning News" Text="News."
Event=0x1001 Start=2024-05-03T08:30:00Z Duration=30m Title="Garden Hour"

[Multiplex Town Text]
TransportStreamId=0x0102
Seed=9
Duration=2s
Size=176x144
Start=2024-05-03T08:00:00Z
Service=0x1101 "Town Text" Provider="Town Co" Teletext Subtitles

[Multiplex Town Duo]
TransportStreamId=0x0103
Seed=10
Duration=1s
Size=176x144
Service=0x1201 "Town Duo" Provider="Town Co" Audio=mp2,mp2

[Multiplex Sat 1]
TransportStreamId=0x0201
Seed=8
Duration=1s
Size=176x144
Service=0x2001 "Sat Sport" Provider="Sat Co" Video=h264 Audio=ac3
Service=0x2002 "Sat Pay" Provider="Sat Co" Scrambled CaSystem=0x0B00
)";

template <class T>
T* Query(IUnknown* unk, REFIID iid) {
  T* p = nullptr;
  if (unk) unk->QueryInterface(iid, reinterpret_cast<void**>(&p));
  return p;
}

// Keeps every byte it receives, in order, on any stream type.
class CaptureSink final : public CBaseFilter {
 public:
  class Input final : public CBaseInputPin {
   public:
    Input(CaptureSink* f, HRESULT* phr) : CBaseInputPin("Capture input", f, &f->lock_, phr, L"In"), owner_(f) {}
    HRESULT CheckMediaType(const CMediaType* mt) override {
      return owner_->major == GUID_NULL || *mt->Type() == owner_->major ? S_OK : S_FALSE;
    }
    STDMETHODIMP Receive(IMediaSample* s) override {
      HRESULT hr = CBaseInputPin::Receive(s);
      if (hr != S_OK) return hr;
      owner_->Gate();
      BYTE* p = nullptr;
      s->GetPointer(&p);
      std::lock_guard<std::mutex> l(owner_->dataLock_);
      owner_->data_.append(reinterpret_cast<const char*>(p), static_cast<size_t>(s->GetActualDataLength()));
      ++owner_->samples;
      return S_OK;
    }
    STDMETHODIMP EndOfStream() override { return S_OK; }

   private:
    CaptureSink* owner_;
  };

  explicit CaptureSink(GUID majorType = GUID_NULL)
      : CBaseFilter("Capture sink", nullptr, &lock_, GUID_NULL), major(majorType) {
    HRESULT hr = S_OK;
    input = new Input(this, &hr);
  }
  ~CaptureSink() override { delete input; }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? input : nullptr; }
  std::string Data() {
    std::lock_guard<std::mutex> l(dataLock_);
    return data_;
  }
  size_t Size() {
    std::lock_guard<std::mutex> l(dataLock_);
    return data_.size();
  }

  // While held, Receive blocks (a decoder with no free buffer); Held() tells whether one does.
  void Hold(bool on) {
    std::lock_guard<std::mutex> l(gateLock_);
    hold_ = on;
    gate_.notify_all();
  }
  bool Held() {
    std::lock_guard<std::mutex> l(gateLock_);
    return waiting_ > 0;
  }

  GUID major;
  Input* input;
  std::atomic<int> samples{0};

 private:
  void Gate() {
    std::unique_lock<std::mutex> l(gateLock_);
    ++waiting_;
    gate_.wait(l, [this] { return !hold_; });
    --waiting_;
  }

  std::mutex gateLock_;
  std::condition_variable gate_;
  bool hold_ = false;
  int waiting_ = 0;
  CCritSec lock_;
  std::mutex dataLock_;
  std::string data_;
};

// A home with the small air, COM, and the source filter.
class SourceTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    home_.Write("hardware.ini", std::string(kAir) + kTestCiModule);
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                              reinterpret_cast<void**>(&filter_)));
    control_ = Query<IDvbSourceControl>(filter_, IID_IDvbSourceControl);
    ASSERT_NE(control_, nullptr);
  }
  void TearDown() override {
    if (control_) control_->Release();
    if (filter_) filter_->Release();
    CoUninitialize();
    win32::UseVirtualClock(false);
  }
  // The filter as its class, for the accessors tests read.
  drivers::DvbSource* Source() {
    auto* c = Query<IDvbSourceControl>(filter_, IID_DvbSourceSelf);
    c->Release();
    return static_cast<drivers::DvbSource*>(c);
  }
  // Selects the receiver whose front end has this network kind.
  void UseKind(int kind) {
    auto* data = Query<IDvbSourceCiData>(filter_, IID_IDvbSourceCiData);
    ASSERT_EQ(data->SetNetworkKind(kind), S_OK);
    data->Release();
  }
  // Tune as the device layer calls it; on the virtual clock this thread moves
  // the clock on while the driver waits for its lock.
  BOOL Tune(int frequency, int rate, int polarisation, int tone, int port) {
    if (!win32::IsVirtualClock()) return control_->Tune(frequency, rate, polarisation, tone, port);
    auto done = std::async(std::launch::async, [&] { return control_->Tune(frequency, rate, polarisation, tone, port); });
    while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      if (win32::ClockWaiterCount() > 0) win32::AdvanceClock(10);
    }
    return done.get();
  }
  drivers::ParsedTransportStream Tables() {
    auto s = Source()->LockedStream();
    return s ? s->tables : drivers::ParsedTransportStream{};
  }
  // What "Stream 1" airs of a service of the tuned multiplex once the tuner
  // gave tsBytes: its program stream (video unless told otherwise, the audio
  // track audioPid, else its first).
  std::string AiredProgram(int serviceId, uint64_t tsBytes, bool video = true, int audioPid = 0) {
    auto s = Source()->LockedStream();
    const drivers::ParsedService* svc = s ? s->tables.FindService(serviceId) : nullptr;
    if (!svc) return {};
    return drivers::ProgramStreamOfLoop(s, drivers::ServiceTracks(*svc, video, audioPid), tsBytes);
  }

  IBaseFilter* filter_ = nullptr;
  IDvbSourceControl* control_ = nullptr;
};

// Advances the virtual clock in steps until done() or maxMs passed. Each step
// is taken once the `threads` stream threads wait on the clock for a time
// still ahead, that is once they delivered all that was due; after the last
// step the same wait lets them deliver what it made due. size (the output
// so far) names what is awaited in a failure message.
template <class F>
void AdvanceUntil(F done, uint64_t maxMs, uint64_t stepMs, const std::function<size_t()>& size, size_t threads = 1) {
  for (uint64_t t = 0; t < maxMs && !done(); t += stepMs) {
    ASSERT_TRUE(win32::WaitForClockIdle(threads, 5000)) << "at " << t << " ms with " << size() << " bytes";
    win32::AdvanceClock(stepMs);
  }
  ASSERT_TRUE(win32::WaitForClockIdle(threads, 5000)) << "after " << maxMs << " ms with " << size() << " bytes";
}

}  // namespace dvbtest
