// Level and frequency of a tone in interleaved 16-bit stereo, as a sound
// device's callbacks filled it: only the windows of one callback that carry
// sound from end to end count, so gaps where the device skipped or waited
// (late or early sound, a busy machine) do not dilute the figures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sarn::test {

struct ToneLevel {
  double left = 0, right = 0;  // RMS
  double hz = 0;               // of the louder channel
  int windows = 0;             // windows with sound throughout
};

inline ToneLevel MeasureTone(const std::vector<int16_t>& pcm, int rate, size_t window = 1024) {
  ToneLevel t;
  double sl = 0, sr = 0;
  size_t frames = 0, crossings[2] = {0, 0};
  for (size_t w = 0; (w + 1) * window * 2 <= pcm.size(); ++w) {
    const int16_t* p = pcm.data() + w * window * 2;
    // A tone passes zero one frame at a time; a gap is a run of silent frames.
    size_t run = 0, longest = 0;
    for (size_t i = 0; i < window; ++i) {
      run = p[2 * i] == 0 && p[2 * i + 1] == 0 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest >= 4) continue;
    ++t.windows;
    for (size_t i = 0; i < window; ++i) {
      sl += double(p[2 * i]) * p[2 * i];
      sr += double(p[2 * i + 1]) * p[2 * i + 1];
      for (size_t c = 0; c < 2 && i > 0; ++c) crossings[c] += (p[2 * i + c] >= 0) != (p[2 * i - 2 + c] >= 0);
    }
    frames += window;
  }
  if (!frames || rate <= 0) return t;
  t.left = std::sqrt(sl / static_cast<double>(frames));
  t.right = std::sqrt(sr / static_cast<double>(frames));
  t.hz = static_cast<double>(crossings[t.left >= t.right ? 0 : 1]) / 2.0 / (static_cast<double>(frames) / rate);
  return t;
}

}  // namespace sarn::test
