// CTunerGraph's digital tuning: the front end for a program's family, the LNB
// and switch set-up, the BDA tune request with the conversions the receivers
// need, the lock poll and the signal report. BDA receivers go through the
// tuning graph's control interfaces and the command channel, the others
// through "DVB Source".
#include <cstring>

#include "TunerGraphInternal.h"
#include "devices/TuningMath.h"
#include "bda/bdaiface.h"
#include "bda/ks.h"
#include "devices/TunerGraph.h"
#include "win32/clock.h"

using namespace devices::detail;

namespace {

// The set through which two tuners take their bandwidth or symbol rate.
DEFINE_GUID(kRatePropertySet, 0xC6EFE5EB, 0x855A, 0x4F1B, 0xB7, 0xAA, 0x87, 0xB5, 0xE1, 0xDC, 0x41, 0x13);

// 20 polls with a 25 ms sleep after each unlocked one bound the wait for a lock at roughly half a
// second.
constexpr int kLockPolls = 20;
constexpr DWORD kLockPollMs = 25;

}  // namespace

// The outcome is told twice: the return is 1 or 0, and tuneResult_ holds 1 for a tuned program, 2
// for a null program or a failed tune and 3 for refused LNB settings.
int CTunerGraph::TuneProgram(GraphProgram* program) {
  if (!program) {
    tuneResult_ = 2;
    return 0;
  }
  const int32_t* t = program->tuning;
  const int kind = devices::detail::ProgramKind(*program);
  // The front end comes first because switching it can change currentNetworkKind_, from which
  // SubmitTuneRequest derives the frequency value and the modulation.
  SelectFrontEndOfKind(kind, true);
  if (!ApplyLnbSettings(t, kind == 1)) {
    tuneResult_ = 3;
    return 0;
  }

  // On the BDA path the request ignores the switch input and port, as ApplyLnbSettings has already
  // sent them in the LNB block; the source path passes them to its Tune call.
  if (FAILED(TuneAndWait(t[kFrequency], t[kSymbolRate], t[kPolarisation], t[kSwitchInput], t[kSwitchPort],
                         t[kModulation]))) {
    tuneResult_ = 2;
    return 0;
  }
  tuneResult_ = 1;
  return 1;
}

// Works in two independent steps: it runs the tuning graph for a network kind the device lists,
// then picks a tuner type from the device's mask. A kind without a matching bit leaves the
// selected tuner as it was.
void CTunerGraph::SelectFrontEndOfKind(int kind, bool runWithoutKind) {
  const int mask = deviceTypeMask_;
  // Wakes the selected front end of a dual receiver and drops its old lock.
  auto wake = [this] {
    if (sourcePower_) {
      sourcePower_->WakeFrontEnd();
      sourcePower_->ResetDemodulator();
    }
  };
  switch (kind) {
    case 1:
      if (const int k = FindNetworkKind(0)) RestartTuningGraph(k);
      // The order of the tests is the order of preference, so a mask of 0x101 selects type 256 and
      // a mask of 3 selects type 1. Only the first bit found counts.
      if (mask & 0x100) {
        SelectTunerType(256);
        wake();
      } else if (mask & 1) {
        SelectTunerType(1);
      } else if (mask & 2) {
        SelectTunerType(2);
      }
      break;
    case 2:
    case 5:
      // A result of 0 means that the device lists no such kind. Here alone the graph is then
      // started all the same, if the caller asks for it with runWithoutKind.
      if (const int k = FindNetworkKind(1))
        RestartTuningGraph(k);
      else if (runWithoutKind)
        RunTuningGraph();
      if (mask & 0x80)
        SelectTunerType(128);
      else if (mask & 4)
        SelectTunerType(4);
      break;
    case 3:
      if (const int k = FindNetworkKind(2)) RestartTuningGraph(k);
      if (mask & 0x40) {
        SelectTunerType(64);
        wake();
      } else if (mask & 8) {
        SelectTunerType(8);
      } else if (mask & 32) {
        SelectTunerType(32);
      }
      break;
    default:
      break;
  }
}

// Only the BDA path can return FALSE. The source path sends its settings one by one and ignores
// their results.
BOOL CTunerGraph::ApplyLnbSettings(const int32_t* t, bool satelliteFrontEnd) {
  if (!bdaActive_) {
    SetSourceLnb(t[kLnbType], t[kLnbFrequency1], t[kLnbFrequency2]);
    SetLnbPower(t[kLnbPower] == 1);
    // A continuous tone takes precedence over a burst. With both at 0 or below, neither call is
    // made.
    if (t[kTone] > 0)
      SetLnbTone(t[kTone]);
    else if (t[kToneBurst] > 0)
      SetLnbToneBurst(t[kToneBurst]);
    return TRUE;
  }
  if (!satelliteFrontEnd) return TRUE;
  // The numbers are those SetLnbTone and SetLnbToneBurst write later: 1 for a tone, 2 for a burst,
  // 0 for neither. With both set in the record, the tone wins.
  const int selector = t[kTone] > 0 ? 1 : t[kToneBurst] > 0 ? 2 : 0;
  return SetLnbFrequencies(t[kFrequency], t[kSymbolRate], t[kLnbType], t[kLnbFrequency1], t[kLnbFrequency2],
                           t[kLnbPower], t[kSwitchPort], t[kSwitchInput], selector);
}

// Success means different things on the two paths: a BDA receiver has reported a lock, while the
// source filter has merely accepted the Tune call.
HRESULT CTunerGraph::TuneAndWait(int frequency, int rate, int polarisation, int switchInput, int switchPort,
                                 int modulation) {
  if (bdaActive_) {
    if (FAILED(SubmitTuneRequest(frequency, rate, polarisation, switchInput, switchPort, modulation))) return E_FAIL;
    for (int poll = 0; poll < kLockPolls; ++poll) {
      BOOLEAN locked = 0;
      // The flag is tested as well as the HRESULT, because a successful read can still report an
      // unlocked signal.
      if (signalStatistics_ && SUCCEEDED(signalStatistics_->get_SignalLocked(&locked)) && locked) return S_OK;
      Sleep(kLockPollMs);
    }
    return E_FAIL;
  }
  if (!sourceControl_) return E_FAIL;
  // The source filter counts the tone mode from 0 where the record counts it from 1.
  const int toneMode = switchInput > 0 ? switchInput - 1 : switchInput;
  return sourceControl_->Tune(frequency, rate, polarisation, toneMode, switchPort) ? S_OK : E_FAIL;
}

// The puts are bracketed by StartChanges and CommitChanges, so the driver takes them as one set.
// Of the puts, only a failing frequency ends the request; the other results are ignored.
HRESULT CTunerGraph::SubmitTuneRequest(int frequency, int rate, int polarisation, int, int, int modulation) {
  if (!frequencyFilter_) return E_FAIL;
  if (deviceControl_) deviceControl_->StartChanges();
  // The multiplier is in Hz, so the tuner reads the frequency put below in units of 1000 Hz.
  frequencyFilter_->put_FrequencyMultiplier(1000);
  const bool usb = IsUsbDevice() != FALSE;
  if (!usb) frequencyFilter_->put_Bandwidth(static_cast<ULONG>(rate));
  // These two tuners get the rate through the private property as well, whether or not they are
  // USB devices. A failure here does not stop the request.
  if (MatchesAny(tunerMatch_, {"{9b365890-165f-11d0-a195-0020afd156e4}", "{9b365890-165f-11d0-a195-0020afd156e5}"}) &&
      tunerFilter_) {
    IKsControl* control = nullptr;
    if (SUCCEEDED(tunerFilter_->QueryInterface(IID_IKsControl, reinterpret_cast<void**>(&control))) && control) {
      KSP_NODE property{};
      property.Property.Set = kRatePropertySet;
      property.Property.Id = 3;
      property.Property.Flags = KSPROPERTY_TYPE_SET;
      int32_t data = rate;
      ULONG returned = 0;
      // The size passed is that of the whole KSP_NODE, not of its leading Property member, so that
      // the zeroed node fields reach the driver too.
      control->KsProperty(&property.Property, sizeof property, &data, sizeof data, &returned);
      control->Release();
    }
  }
  const int64_t value = devices::tuning::TunerFrequencyValue(frequency, usb, currentNetworkKind_);
  HRESULT hr = frequencyFilter_->put_Frequency(static_cast<ULONG>(value));
  if (FAILED(hr)) return hr;
  frequencyFilter_->put_Polarity(polarisation >= 1 ? BDA_POLARISATION_LINEAR_H : BDA_POLARISATION_LINEAR_V);
  // All bits set is the BDA value for a range that is not set.
  frequencyFilter_->put_Range(static_cast<ULONG>(-1));
  if (demodulator_) {
    // Each of these settings is first put back to "not set", so nothing from an earlier request
    // carries over. The modulation type is then put a second time with its real value.
    FECMethod fec = BDA_FEC_METHOD_NOT_SET;
    BinaryConvolutionCodeRate fecRate = BDA_BCC_RATE_NOT_SET;
    ModulationType unset = BDA_MOD_NOT_SET;
    SpectralInversion inversion = BDA_SPECTRAL_INVERSION_NOT_SET;
    demodulator_->put_InnerFECMethod(&fec);
    demodulator_->put_InnerFECRate(&fecRate);
    demodulator_->put_ModulationType(&unset);
    demodulator_->put_OuterFECMethod(&fec);
    demodulator_->put_OuterFECRate(&fecRate);
    demodulator_->put_SpectralInversion(&inversion);
    if (!usb) {
      ULONG symbolRate = static_cast<ULONG>(rate);
      demodulator_->put_SymbolRate(&symbolRate);
    }
    auto type = static_cast<ModulationType>(devices::tuning::RequestModulation(
        currentNetworkKind_, deviceRecord_.deviceType, polarisation, modulation));
    demodulator_->put_ModulationType(&type);
  }
  if (!deviceControl_) return E_FAIL;
  // The check comes before the commit, so a set of changes the driver refuses is never committed.
  hr = deviceControl_->CheckChanges();
  if (FAILED(hr)) return hr;
  return deviceControl_->CommitChanges();
}

BOOL CTunerGraph::SetLnbFrequencies(int frequency, int, int, int lo1, int lo2, int power, int switchPort,
                                    int switchInput, int toneSelector) {
  // Without a plan for this frequency and these oscillators the function returns before anything
  // is sent, and TuneProgram reports 3.
  const auto plan = devices::tuning::PlanLnb(frequency, lo1, lo2);
  if (!plan) return FALSE;
  kxsdk::LnbData data{};
  data.power = static_cast<uint8_t>(power);
  data.toneSelector = static_cast<uint8_t>(toneSelector);
  data.lowOscillatorMHz = plan->lowMHz;
  data.highOscillatorMHz = plan->highMHz;
  data.switchMHz = plan->switchMHz;
  data.toneMode = static_cast<uint8_t>(switchInput);
  data.diseqcPort = static_cast<uint8_t>(switchPort);
  if (lnbInfo_) {
    // The plan is in MHz and this interface takes kHz, so 9750 becomes 9750000. The interface is
    // optional: the result comes from the command channel alone.
    lnbInfo_->put_LocalOscilatorFrequencyLowBand(plan->lowMHz * 1000);
    lnbInfo_->put_LocalOscilatorFrequencyHighBand(plan->highMHz * 1000);
    lnbInfo_->put_HighLowSwitchFrequency(plan->switchMHz * 1000);
  }
  return CmdSetLnbData(&data);
}

HRESULT CTunerGraph::SetSourceLnb(int lnbType, int lowMHz, int highMHz) {
  if (!sourceControl_) return E_FAIL;
  return sourceControl_->SetLnb(lnbType, lowMHz, highMHz);
}

HRESULT CTunerGraph::SetLnbPower(BOOL on) {
  if (sourceTunerSelect_) sourceTunerSelect_->SetLnbPower(on ? 1 : 0);
  return 1;
}

namespace {

// Reads the LNB block, sets its tone selector and writes it back.
template <class Graph>
void SetToneSelector(Graph* graph, uint8_t selector) {
  kxsdk::LnbData data{};
  // The block also carries the oscillator, power and switch settings. If it cannot be read nothing
  // is written, since the zeroed block would wipe them.
  if (!graph->CmdGetLnbData(&data)) return;
  data.toneSelector = selector;
  graph->CmdSetLnbData(&data);
}

// The caller must release the result. It is null without a source filter or when the filter lacks
// the interface.
IDvbSourceLnbSwitch* LnbSwitchOf(IBaseFilter* source) {
  IDvbSourceLnbSwitch* lnbSwitch = nullptr;
  if (source) source->QueryInterface(IID_IDvbSourceLnbSwitch, reinterpret_cast<void**>(&lnbSwitch));
  return lnbSwitch;
}

}  // namespace

void CTunerGraph::SetLnbTone(int tone) {
  if (bdaActive_) {
    SetToneSelector(this, tone > 0 ? 1 : 0);
  } else if (IDvbSourceLnbSwitch* lnbSwitch = LnbSwitchOf(sourceFilter_)) {
    lnbSwitch->SetTone(tone);
    lnbSwitch->Release();
  }
}

// Tone and burst share one selector field on the BDA path, so the later call wins, and a burst of
// 0 also clears a tone set before.
void CTunerGraph::SetLnbToneBurst(int toneBurst) {
  if (bdaActive_) {
    SetToneSelector(this, toneBurst > 0 ? 2 : 0);
  } else if (IDvbSourceLnbSwitch* lnbSwitch = LnbSwitchOf(sourceFilter_)) {
    lnbSwitch->SetToneBurst(toneBurst);
    lnbSwitch->Release();
  }
}

BOOL CTunerGraph::GetSignalStatus(BYTE* locked, int* strength, int* quality) {
  // Callers read all three whatever the answer: nothing read leaves them zero.
  BYTE lockedValue = 0;
  int strengthValue = 0, qualityValue = 0;
  BOOL result = FALSE;
  if (GetCurrentTunerType() == 0) {
    result = FALSE;
  } else if (!bdaActive_) {
    if (sourceControl_) result = sourceControl_->GetSignal(&lockedValue, &strengthValue, &qualityValue);
    // A failed call may have filled some of the values, so all three are cleared again.
    if (!result) lockedValue = 0, strengthValue = 0, qualityValue = 0;
  } else if (signalStatistics_) {
    LONG s = 0, q = 0;
    BOOLEAN lock = 0;
    const bool strengthRead = SUCCEEDED(signalStatistics_->get_SignalStrength(&s));
    const bool qualityRead = SUCCEEDED(signalStatistics_->get_SignalQuality(&q));
    const bool lockRead = SUCCEEDED(signalStatistics_->get_SignalLocked(&lock));
    const bool lowReporting = MatchesAny(tunerMatch_, {"{515a9d6a-55bd-461a-916f-b3f5746b0b92}"});
    const int64_t scaled = devices::tuning::ScaleStrength(s, lowReporting);
    // A reading that fails is replaced by the other one: with quality 70 and no strength, both are
    // reported as 70. With neither, both are 0.
    strengthValue = static_cast<int>(strengthRead ? scaled : qualityRead ? q : 0);
    qualityValue = static_cast<int>(qualityRead ? q : strengthRead ? scaled : 0);
    if (lockRead) lockedValue = lock != 0 ? 1 : 0;
    // One successful reading is enough for TRUE, so TRUE does not mean that the signal is locked.
    result = strengthRead || qualityRead || lockRead ? TRUE : FALSE;
  }
  if (locked) *locked = lockedValue;
  if (strength) *strength = strengthValue;
  if (quality) *quality = qualityValue;
  return result;
}
