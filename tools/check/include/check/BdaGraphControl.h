// CBdaGraphControl: the check tool's own small graph per receiver: the
// network provider, the receiver's BDA tuner ("BDA Source"), an optional
// receiver component and the capture sink ("Parser"). It finds the tuner's
// control nodes through its topology, opens the driver's private command
// channel on the tuner's input pin, tunes the four delivery systems with a
// lock wait and reads the signal. Everything runs on one thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bda/bdaiface.h"
#include "bda/ks.h"
#include "com/rot.h"
#include "drivers/sdk_command.h"
#include "dshow/capture.h"
#include "dshow/strmif.h"

// Source types of a tuner, from the demodulator node of its topology.
enum TunerSourceType : int {
  kSourceFailure = -1,      // no such tuner, or no topology
  kSourceUnsupported = 0,   // none of the four demodulators
  kSourceSatellite = 1,     // QPSK
  kSourceTerrestrial = 2,   // COFDM
  kSourceCable = 3,         // QAM
  kSourceAtsc = 4,          // 8VSB
};

constexpr int kMaxDevices = 10;
constexpr int kMaxTunerNumbers = 10;  // tuner numbers tried by the enumeration

// One receiver of the maker, as EnumKXBDADevs lists it.
struct KXBDADeviceEntry {
  uint32_t index = 0;        // position in the list
  char name[200] = {};       // the tuner's friendly name (ANSI)
  uint32_t sourceType = 0;   // 1..4
  uint32_t tunerNumber = 0;  // its number among the filters of the BDA network tuner category, for OpenDevice
};

class CBdaGraphControl {
 public:
  // Initialises COM for the thread (multithreaded) and makes the graph, its
  // control and a capture graph builder bound to it.
  CBdaGraphControl();
  ~CBdaGraphControl();  // CloseDevice, then the graph goes
  CBdaGraphControl(const CBdaGraphControl&) = delete;
  CBdaGraphControl& operator=(const CBdaGraphControl&) = delete;

  // Fills up to kMaxDevices entries with the tuners whose friendly name
  // contains "878" (any case) and that answer the command channel; the count.
  int EnumKXBDADevs(KXBDADeviceEntry* list);
  // CHECK_INTERFACE through the tuner's command pin; its result.
  HRESULT CheckKXBDAInterface(IBaseFilter* tuner);
  // Filter number n of the BDA network tuner category: its friendly name
  // into name (cut to size, NUL-terminated), the filter into *tuner
  // (referenced, only for a type above 0) and its source type.
  int GetTunerType(int n, char* name, size_t size, IBaseFilter** tuner);

  // Builds and runs the graph of tuner number n; a name other than null or
  // empty must be that tuner's friendly name. 1 when a device is open already;
  // a failing step closes the device again and returns its error.
  HRESULT OpenDevice(int n, const char* name);
  // Stops the graph, empties it and releases the tuner's interfaces; 0.
  HRESULT CloseDevice();
  // Up to 10 tries of 50 ms state query and 150 ms wait; E_FAIL when it never stops.
  HRESULT StopGraph();
  // Run; on failure Stop and E_FAIL.
  HRESULT RunGraph();

  // One private command; FALSE when the channel is not open or the device refuses.
  BOOL SendDeviceCommand(uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                         uint32_t* returned);
  BOOL GetDeviceInfo(kxsdk::DeviceInfo* info);
  BOOL GetDriverInfo(kxsdk::DriverInfo* info);
  BOOL SetLnbData(const kxsdk::LnbData* data);

  // Tunes: 0 locked; E_INVALIDARG for arguments out of range; E_NOINTERFACE
  // when a needed tuner interface is missing; the error of a failing step; E_FAIL
  // when the tuner does not lock within 2000 ms. Frequencies in kHz.
  HRESULT TuneTerrestrial(ULONG frequencyKHz, ULONG bandwidthMHz);
  HRESULT TuneAtsc(ULONG frequencyKHz, ULONG bandwidthMHz);
  // The oscillators and the switch frequency in MHz, as the LNB data carries
  // them; the tuner's LNB node is told kHz.
  HRESULT TuneSatellite(ULONG frequencyKHz, ULONG symbolRateKsps, ULONG lof1MHz, ULONG switchMHz, ULONG lof2MHz,
                        BOOL horizontal, const kxsdk::LnbData* lnb);
  // constellation 16, 32, 64, 128 or 256.
  HRESULT TuneCable(ULONG frequencyKHz, ULONG symbolRateKsps, int constellation);
  // 0 locked, 1 not locked within ms (polled every 100 ms), E_FAIL without signal statistics.
  HRESULT WaitForLock(int ms);
  // Each value falls back on the other when only one can be read; E_FAIL when neither.
  HRESULT GetSignalStrengthQuality(LONG* strength, LONG* quality);

  bool IsOpen() const { return open_; }
  int SourceType() const { return sourceType_; }

 private:
  HRESULT RegisterGraph();
  void RevokeGraph();
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name);
  void RemoveAllFilters();
  HRESULT BuildGraph(int n, const char* name);
  HRESULT ConnectReceiverComponent();
  HRESULT FindControlNodes(IBaseFilter* tuner);
  HRESULT OpenCommandChannel(IBaseFilter* tuner);
  void ReleaseControlNodes();
  void ReleaseFilters();
  HRESULT CommitAndWait();

  IRunningObjectTable* rot_ = nullptr;
  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  ICaptureGraphBuilder2* builder_ = nullptr;
  DWORD rotCookie_ = 0;
  bool registered_ = false;
  bool created_ = false;
  bool comStarted_ = false;

  // The five control interfaces of the open tuner, then its filters.
  IBDA_SignalStatistics* statistics_ = nullptr;
  IBDA_DeviceControl* deviceControl_ = nullptr;
  IBDA_FrequencyFilter* frequencyFilter_ = nullptr;
  IBDA_LNBInfo* lnbInfo_ = nullptr;
  IBDA_DigitalDemodulator* demodulator_ = nullptr;
  IBaseFilter* networkProvider_ = nullptr;
  IBaseFilter* tuner_ = nullptr;
  IBaseFilter* receiver_ = nullptr;
  IBaseFilter* sink_ = nullptr;

  IPin* commandPin_ = nullptr;
  IKsPropertySet* commandPort_ = nullptr;
  int sourceType_ = kSourceUnsupported;
  bool open_ = false;
};
