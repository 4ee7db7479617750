// CBdaGraphControl's tuning: the control nodes of the open tuner, the four
// delivery systems, the lock wait and the signal readings.
#include <limits>

#include "check/BdaGraphControl.h"
#include "check/CheckTrace.h"
#include "win32/clock.h"
#include "ComRelease.h"
#include "devices/TuningMath.h"

namespace {

using check::Release;

// Fills a slot only while it is empty, so the first object that offers an interface keeps it. The
// device control of the tuner filter, for instance, is not replaced by the one of its RF node.
template <class T>
void Take(IUnknown* node, REFIID riid, T** slot) {
  if (!*slot && FAILED(node->QueryInterface(riid, reinterpret_cast<void**>(slot)))) *slot = nullptr;
}

// Signal statistics are kept only when they answer the lock query.
void TakeStatistics(IUnknown* node, IBDA_SignalStatistics** slot) {
  if (*slot) return;
  IBDA_SignalStatistics* s = nullptr;
  if (FAILED(node->QueryInterface(IID_IBDA_SignalStatistics, reinterpret_cast<void**>(&s))) || !s) return;
  BOOLEAN locked = 0;
  // An object that has the interface but cannot answer is released and the slot stays empty,
  // leaving the place to a later node.
  if (SUCCEEDED(s->get_SignalLocked(&locked))) *slot = s;
  else s->Release();
}

// The demodulator properties a tune leaves "not set".
void ClearDemodulator(IBDA_DigitalDemodulator* d, bool modulationToo) {
  FECMethod method = BDA_FEC_METHOD_NOT_SET;
  BinaryConvolutionCodeRate rate = BDA_BCC_RATE_NOT_SET;
  d->put_InnerFECMethod(&method);
  d->put_InnerFECRate(&rate);
  if (modulationToo) {
    ModulationType modulation = BDA_MOD_NOT_SET;
    d->put_ModulationType(&modulation);
  }
  d->put_OuterFECMethod(&method);
  d->put_OuterFECRate(&rate);
  SpectralInversion inversion = BDA_SPECTRAL_INVERSION_NOT_SET;
  d->put_SpectralInversion(&inversion);
}

// All bits set, the value BDA uses for a numeric property that is left open.
constexpr ULONG kNotSet = static_cast<ULONG>(-1);

}  // namespace

void CBdaGraphControl::ReleaseControlNodes() {
  Release(statistics_);
  Release(deviceControl_);
  Release(frequencyFilter_);
  Release(lnbInfo_);
  Release(demodulator_);
}

// Collects the interfaces that the tune methods and WaitForLock work with, from the filter itself
// and from its RF and demodulator nodes. Whatever an earlier device left is dropped first. On
// failure no slot stays filled.
HRESULT CBdaGraphControl::FindControlNodes(IBaseFilter* tuner) {
  ReleaseControlNodes();
  if (FAILED(tuner->QueryInterface(IID_IBDA_DeviceControl, reinterpret_cast<void**>(&deviceControl_))))
    deviceControl_ = nullptr;
  IBDA_Topology* topology = nullptr;
  if (FAILED(tuner->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topology))) || !topology) {
    ReleaseControlNodes();
    return E_FAIL;
  }
  BDANODE_DESCRIPTOR nodes[20];
  ULONG count = 0;
  bool qpsk = false;
  if (SUCCEEDED(topology->GetNodeDescriptors(&count, 20, nodes))) {
    for (ULONG i = 0; i < count && i < 20; ++i) {
      IUnknown* node = nullptr;
      // A node that cannot be reached is passed over; whether enough was found is decided after
      // the loop.
      if (FAILED(topology->GetControlNode(0, 1, i, &node)) || !node) continue;
      const GUID& f = nodes[i].guidFunction;
      if (f == KSNODE_BDA_RF_TUNER) {
        Take(node, IID_IBDA_DeviceControl, &deviceControl_);
        Take(node, IID_IBDA_FrequencyFilter, &frequencyFilter_);
        Take(node, IID_IBDA_LNBInfo, &lnbInfo_);
        TakeStatistics(node, &statistics_);
      } else if (f == KSNODE_BDA_QPSK_DEMODULATOR || f == KSNODE_BDA_COFDM_DEMODULATOR ||
                 f == KSNODE_BDA_QAM_DEMODULATOR) {
        qpsk = f == KSNODE_BDA_QPSK_DEMODULATOR;
        Take(node, IID_IBDA_DigitalDemodulator, &demodulator_);
        TakeStatistics(node, &statistics_);
      }
      node->Release();
    }
  }
  topology->Release();
  // Signal statistics are required for every kind, plus the LNB interface for satellite or the
  // frequency filter for the others. The remaining slots may be empty here, and each tune method
  // tests those it needs. An 8VSB node is not searched, so for ATSC the statistics must come from
  // the RF node and demodulator_ stays null.
  if (statistics_ && (qpsk ? lnbInfo_ != nullptr : frequencyFilter_ != nullptr)) return S_OK;
  ReleaseControlNodes();
  return E_FAIL;
}

// A lock wait that runs out is a failed tune, not a success of value 1.
HRESULT CBdaGraphControl::CommitAndWait() {
  // The driver validates the collected settings first, and only accepted ones are committed.
  // Callers must have tested deviceControl_ for null.
  HRESULT hr = deviceControl_->CheckChanges();
  if (FAILED(hr)) return hr;
  hr = deviceControl_->CommitChanges();
  if (FAILED(hr)) return hr;
  return WaitForLock(2000) == 0 ? S_OK : E_FAIL;
}

// The frequency is in kHz and the multiplier of 1000 turns it into Hz: 474000 stands for 474 MHz.
// Only bandwidths of 6, 7 and 8 MHz pass.
HRESULT CBdaGraphControl::TuneTerrestrial(ULONG frequencyKHz, ULONG bandwidthMHz) {
  if (bandwidthMHz < 6 || bandwidthMHz > 8) return E_INVALIDARG;
  if (!frequencyFilter_ || !demodulator_ || !deviceControl_) return E_NOINTERFACE;
  frequencyFilter_->put_FrequencyMultiplier(1000);
  HRESULT hr = frequencyFilter_->put_Bandwidth(bandwidthMHz);
  if (FAILED(hr)) return hr;
  hr = frequencyFilter_->put_Frequency(frequencyKHz);
  if (FAILED(hr)) return hr;
  frequencyFilter_->put_Polarity(BDA_POLARISATION_NOT_SET);
  frequencyFilter_->put_Range(kNotSet);
  ClearDemodulator(demodulator_, true);
  // The symbol rate property carries the bandwidth in MHz here, 8 for an 8 MHz channel.
  ULONG rate = bandwidthMHz;
  demodulator_->put_SymbolRate(&rate);
  return CommitAndWait();
}

// Sets just multiplier and frequency and needs no demodulator interface, since FindControlNodes
// collects none for this kind.
HRESULT CBdaGraphControl::TuneAtsc(ULONG frequencyKHz, ULONG bandwidthMHz) {
  if (bandwidthMHz < 6 || bandwidthMHz > 8) return E_INVALIDARG;
  if (!frequencyFilter_ || !deviceControl_) return E_NOINTERFACE;
  const HRESULT hr = frequencyFilter_->put_FrequencyMultiplier(1000);
  if (FAILED(hr)) return hr;
  frequencyFilter_->put_Frequency(frequencyKHz);
  return CommitAndWait();
}

HRESULT CBdaGraphControl::TuneSatellite(ULONG frequencyKHz, ULONG symbolRateKsps, ULONG lof1MHz, ULONG switchMHz,
                                        ULONG lof2MHz, BOOL horizontal, const kxsdk::LnbData* lnb) {
  // The largest MHz value whose product with 1000 still fits a 32-bit ULONG: 4294967295 / 1000 =
  // 4294967. Anything above would wrap in the LNB settings below.
  constexpr ULONG kMaxMHz = std::numeric_limits<ULONG>::max() / 1000;
  if (!lnb || lof1MHz > kMaxMHz || lof2MHz > kMaxMHz || switchMHz > kMaxMHz) return E_INVALIDARG;
  // The LNB data goes through the maker's command channel, separately from the BDA settings. A
  // failure is traced and the tune goes on.
  if (!SetLnbData(lnb)) TraceError(" Lock_S KXBDA_IOCTL_SET_LNB_DATA_Fun fail\n");
  if (!lnbInfo_) return E_NOINTERFACE;
  if (!frequencyFilter_ || !demodulator_ || !deviceControl_) return E_NOINTERFACE;
  // Opens a batch of changes that take effect together in CommitAndWait.
  deviceControl_->StartChanges();
  frequencyFilter_->put_Bandwidth(kNotSet);
  frequencyFilter_->put_Frequency(frequencyKHz);
  frequencyFilter_->put_FrequencyMultiplier(1000);
  HRESULT hr = frequencyFilter_->put_Polarity(horizontal ? BDA_POLARISATION_LINEAR_H : BDA_POLARISATION_LINEAR_V);
  if (FAILED(hr)) return hr;
  frequencyFilter_->put_Range(0);
  ClearDemodulator(demodulator_, true);
  ULONG rate = symbolRateKsps;
  hr = demodulator_->put_SymbolRate(&rate);
  if (FAILED(hr)) return hr;
  // The LNB node takes kHz, as the frequency with its multiplier of 1000.
  if (FAILED(hr = lnbInfo_->put_HighLowSwitchFrequency(switchMHz * 1000))) return hr;
  // The first oscillator serves the low band and the second the high band. With 9750, 10600 and a
  // switch at 11700 MHz, the node gets 9750000, 10600000 and 11700000 kHz.
  if (FAILED(hr = lnbInfo_->put_LocalOscilatorFrequencyHighBand(lof2MHz * 1000))) return hr;
  if (FAILED(hr = lnbInfo_->put_LocalOscilatorFrequencyLowBand(lof1MHz * 1000))) return hr;
  return CommitAndWait();
}

HRESULT CBdaGraphControl::TuneCable(ULONG frequencyKHz, ULONG symbolRateKsps, int constellation) {
  // A negative code means the constellation has no BDA modulation; it is refused before any
  // property is touched.
  const int code = devices::tuning::QamModulation(constellation);
  if (code < 0) return E_INVALIDARG;
  ModulationType modulation = static_cast<ModulationType>(code);
  if (!frequencyFilter_ || !demodulator_ || !deviceControl_) return E_NOINTERFACE;
  deviceControl_->StartChanges();
  frequencyFilter_->put_Bandwidth(kNotSet);
  HRESULT hr = frequencyFilter_->put_Frequency(frequencyKHz);
  if (FAILED(hr)) return hr;
  frequencyFilter_->put_FrequencyMultiplier(1000);
  frequencyFilter_->put_Polarity(BDA_POLARISATION_NOT_SET);
  frequencyFilter_->put_Range(kNotSet);
  ClearDemodulator(demodulator_, false);
  if (FAILED(hr = demodulator_->put_ModulationType(&modulation))) return hr;
  ULONG rate = symbolRateKsps;
  if (FAILED(hr = demodulator_->put_SymbolRate(&rate))) return hr;
  return CommitAndWait();
}

// Returns 0 for a lock, 1 when the time is up and E_FAIL when neither value can be read. Since 1
// passes SUCCEEDED, callers must compare with 0. The signal is read before the time is checked:
// 100 gives two readings with one sleep between them, and 0 gives a single reading.
HRESULT CBdaGraphControl::WaitForLock(int ms) {
  if (!statistics_) return E_FAIL;
  for (;;) {
    BOOLEAN locked = 0, present = 0;
    const bool lockRead = SUCCEEDED(statistics_->get_SignalLocked(&locked));
    const bool presentRead = SUCCEEDED(statistics_->get_SignalPresent(&present));
    if (!lockRead && !presentRead) return E_FAIL;
    // When both values can be read, both must be set. When only one can, it decides alone, so a
    // driver without the "present" reading can still report a lock.
    const bool isLocked = lockRead && presentRead ? locked && present : lockRead ? locked != 0 : present != 0;
    if (isLocked) return 0;
    if (ms <= 0) return 1;
    Sleep(100);
    ms -= 100;
  }
}

// A value that cannot be read is replaced by the other one: with the strength unreadable and a
// quality of 70, both come out as 70. Either pointer may be null, and the call fails only when
// both readings do.
HRESULT CBdaGraphControl::GetSignalStrengthQuality(LONG* strength, LONG* quality) {
  if (!statistics_) return E_FAIL;
  LONG s = 0, q = 0;
  const bool sRead = SUCCEEDED(statistics_->get_SignalStrength(&s));
  const bool qRead = SUCCEEDED(statistics_->get_SignalQuality(&q));
  if (strength) *strength = sRead ? s : qRead ? q : 0;
  if (quality) *quality = qRead ? q : sRead ? s : 0;
  return sRead || qRead ? S_OK : E_FAIL;
}
