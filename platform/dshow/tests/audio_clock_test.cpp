// The sound device's clock: it keeps the time of the frames the device took
// while sound flows, the process clock's rate otherwise, and never goes back.
#include "audio_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dshow::AudioClock;
using dshow::DeviceProgress;

// REFERENCE_TIME counts units of 100 ns, so 10000 of them make a millisecond; the table's times
// are in milliseconds and are multiplied by this on their way to the clock.
constexpr REFERENCE_TIME kMs = 10000;
constexpr int kRate = 1000;  // a frame a millisecond keeps the table readable

// At process time `ms` the device reports (when `report`), then the clock is read.
struct Step {
  int64_t ms;
  // When this is false the clock is only read: flowing, session, frames and atMs of that row are
  // not used.
  bool report;
  bool flowing;
  uint64_t session, frames;
  int64_t atMs;
  int64_t expectMs;
};

DeviceProgress Progress(const Step& s, REFERENCE_TIME period) {
  DeviceProgress p;
  p.flowing = s.flowing;
  p.session = s.session;
  p.frames = s.frames;
  p.rate = kRate;
  p.at = s.atMs * kMs;
  p.period = period;
  return p;
}

// The stall rows pin a hold of 100 ms after the last report: the device stops at 100 ms, a reading
// at 200 still gives 100, and one at 201 gives 101. First read at 500, 400 ms have passed and 100
// of them are held, so the clock shows 100 + 300 = 400. With a period of 20 ms the time runs on
// between reports, but a reading at 30 after a report at 0 stops at 20.
TEST(AudioClockTest, FollowsTheDeviceWhileSoundFlowsAndNeverGoesBack) {
  struct Case {
    const char* what;
    REFERENCE_TIME period;
    std::vector<Step> steps;
  } cases[] = {
      {"no device: the process clock's rate", 0, {{0, false, false, 0, 0, 0, 0}, {250, false, false, 0, 0, 0, 250}}},
      {"a device at half speed halves the time",
       0,
       {{0, true, true, 1, 0, 0, 0}, {100, true, true, 1, 50, 100, 50}, {200, true, true, 1, 100, 200, 100}}},
      {"between turns the time goes on up to one turn",
       20 * kMs,
       {{0, true, true, 1, 0, 0, 0}, {10, false, true, 1, 0, 0, 10}, {30, false, true, 1, 0, 0, 20},
        {30, true, true, 1, 20, 30, 20}, {40, false, true, 1, 20, 30, 30}}},
      {"stalled: held, then the process clock's rate from where the device stopped",
       0,
       {{0, true, true, 1, 0, 0, 0}, {100, true, true, 1, 100, 100, 100}, {150, false, true, 1, 100, 100, 100},
        {200, false, true, 1, 100, 100, 100}, {201, false, true, 1, 100, 100, 101}, {301, false, true, 1, 100, 100, 201}}},
      {"stalled and read late: only the stall limit is held",
       0,
       {{0, true, true, 1, 0, 0, 0}, {100, true, true, 1, 100, 100, 100}, {500, false, true, 1, 100, 100, 400}}},
      {"sound stopping hands over at once: no time lost before the next reading",
       0,
       {{0, true, true, 1, 0, 0, 0}, {100, true, false, 1, 100, 100, 100}, {400, false, false, 1, 100, 100, 400}}},
      {"paused or starved: the process clock's rate; flowing again: the device's from there",
       0,
       {{0, true, true, 1, 0, 0, 0}, {100, true, false, 1, 100, 100, 100}, {300, false, false, 1, 100, 100, 300},
        {300, true, true, 1, 100, 300, 300}, {400, true, true, 1, 150, 400, 350}}},
      {"a new device counts from naught: no step back",
       0,
       {{0, true, true, 1, 0, 0, 0}, {500, true, true, 1, 500, 500, 500}, {510, true, true, 2, 0, 510, 500},
        {610, true, true, 2, 100, 610, 600}}},
      {"a device that turns late holds the time rather than move it back",
       20 * kMs,
       {{0, true, true, 1, 0, 0, 0}, {20, false, true, 1, 0, 0, 20}, {25, true, true, 1, 10, 25, 20},
        {45, true, true, 1, 30, 45, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has a clock of its own, while the steps within a case build on one another and
    // must stay in order.
    AudioClock clock(0);
    REFERENCE_TIME last = 0;
    for (const Step& s : c.steps) {
      // The report goes in before the reading at the same process time, so the expected value
      // already takes it into account.
      if (s.report) clock.Report(Progress(s, c.period), s.ms * kMs);
      const REFERENCE_TIME t = clock.Time(s.ms * kMs);
      EXPECT_EQ(t, s.expectMs * kMs) << "at " << s.ms << " ms";
      EXPECT_GE(t, last);
      last = t;
    }
  }
}

}  // namespace
