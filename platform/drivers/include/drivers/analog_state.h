// What one simulated analog receiver is doing now, shared by its filters: the
// TV tuner tunes it, the crossbar routes an input to the video decoder, the
// capture filter shows what the routed input carries.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "drivers/analog_config.h"

namespace drivers {

// Crossbar pin indices: inputs first in the pin list, then outputs.
enum AnalogCrossbarInput {
  kXbarVideoTuner = 0,
  kXbarVideoComposite = 1,
  kXbarVideoSVideo = 2,
  kXbarAudioTuner = 3,
  kXbarAudioLine = 4,   // the line audio of the composite input
  kXbarAudioLine2 = 5,  // the line audio of the S-video input
  kXbarInputCount = 6,
};
enum AnalogCrossbarOutput { kXbarVideoDecoder = 0, kXbarAudioDecoder = 1, kXbarOutputCount = 2 };

// Proc amp properties the capture filter offers (VideoProcAmp_Brightness .. _Sharpness).
inline constexpr int kProcAmpCount = 5;

struct AnalogTuning {
  long mode = 1;              // AMTUNER_MODE_TV / _FM_RADIO
  long channel = 0;           // TV channel last put (0: none)
  long fmHz = 88000000;       // FM frequency last put
  long country = 1;
  long inputType = 1;         // TunerInputAntenna
  long connectInput = 0;
  long tuningSpace = 0;
  long standard = 0x10;       // AnalogVideo_PAL_B
  long tvAudioMode = 0x2;     // AMTVAUDIO_MODE_STEREO
  long videoRoute = kXbarVideoTuner;  // input routed to the video decoder, -1 none
  long audioRoute = kXbarAudioTuner;  // input routed to the audio decoder, -1 none
  bool outputEnable = true;
  bool vcrLocking = false;
  long procAmp[kProcAmpCount] = {128, 128, 0, 128, 8};
};

class AnalogState {
 public:
  // The state of analog receiver index (0-based, hardware.ini order); null
  // without such a receiver. States live until the hardware is reloaded.
  static std::shared_ptr<AnalogState> Of(int index);
  // The analog air of the installed hardware (empty when it has none).
  static std::shared_ptr<const AnalogAir> Air();
  // Drops every state and the parsed air (the hardware changed).
  static void Forget();

  AnalogState(std::shared_ptr<const AnalogAir> air, int index);

  int Index() const { return index_; }
  const AnalogReceiver& Config() const { return air_->receivers[index_]; }
  const AnalogAir& AirOf() const { return *air_; }

  AnalogTuning Tuning() const;
  // Applies a change under the lock.
  template <class F>
  void Change(F f) {
    std::lock_guard<std::mutex> g(lock_);
    f(tuning_);
  }

  // What the video decoder sees now: the text of the picture and whether the
  // routed input carries a signal (horizontal lock).
  bool VideoLocked(std::string* title = nullptr) const;
  // Signal strength 0..100 of the tuned channel or station (0 off the air).
  int TunerStrength() const;
  // False once the receiver was unplugged: not listed, no picture, no signal.
  bool Present() const;
  void SetPresent(bool present);

 private:
  mutable std::mutex lock_;
  std::shared_ptr<const AnalogAir> air_;
  int index_;
  AnalogTuning tuning_;
  bool present_ = true;
};

}  // namespace drivers
