/*
 * Checks signal reports and tuning on graph objects that are never started; the test access puts
 * fakes where a start would leave real interfaces. The BDA flag picks the path: when set,
 * GetSignalStatus reads the signal statistics, otherwise it asks the source filter. Both paths
 * need a selected front end first. The last test sends program records down the source path and
 * compares the calls that the fakes recorded.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bda/bdaiface.h"
#include "fake_source.h"
#include "tunergraph_access.h"
#include "tuning_fixture.h"

namespace {

using namespace devicetest;
using A = TunerGraphTestAccess;

// Signal statistics whose three reads answer as set.
class FakeStatistics : public FakeCom<IBDA_SignalStatistics> {
 public:
  // Separate results let one read fail while the others succeed, which is what the fallback rules
  // depend on.
  HRESULT strengthResult = S_OK, qualityResult = S_OK, lockResult = S_OK;
  LONG strength = 0, quality = 0;
  BOOLEAN locked = 0;

  STDMETHODIMP put_SignalStrength(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_SignalStrength(LONG* v) override {
    // The output is written on success alone, so after a failed read the graph cannot pick up the
    // fake's value.
    if (SUCCEEDED(strengthResult)) *v = strength;
    return strengthResult;
  }
  STDMETHODIMP put_SignalQuality(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_SignalQuality(LONG* v) override {
    if (SUCCEEDED(qualityResult)) *v = quality;
    return qualityResult;
  }
  STDMETHODIMP put_SignalPresent(BOOLEAN) override { return E_NOTIMPL; }
  STDMETHODIMP get_SignalPresent(BOOLEAN*) override { return E_NOTIMPL; }
  STDMETHODIMP put_SignalLocked(BOOLEAN) override { return E_NOTIMPL; }
  STDMETHODIMP get_SignalLocked(BOOLEAN* v) override {
    if (SUCCEEDED(lockResult)) *v = locked;
    return lockResult;
  }
  STDMETHODIMP put_SampleTime(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_SampleTime(LONG*) override { return E_NOTIMPL; }
};

struct Signal {
  BOOL result;
  BYTE locked;
  int strength, quality;
  // Compares all four members, so a single EXPECT_EQ covers the return value and the outputs
  // together.
  bool operator==(const Signal&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Signal. The lock
// is a BYTE and is cast to int to print as a number instead of a character.
void PrintTo(const Signal& s, std::ostream* os) {
  *os << "{" << s.result << ", lock " << int{s.locked} << ", " << s.strength << ", " << s.quality << "}";
}

// The outputs start as garbage, so a report that fills nothing shows.
Signal Read(CTunerGraph& g) {
  Signal s{7, 0x55, -12345, -12345};
  s.result = g.GetSignalStatus(&s.locked, &s.strength, &s.quality);
  return s;
}

class TuningSignalTest : public ::testing::Test {
 protected:
  // A satellite front end selected on the source filter, so the receiver has a tuner type.
  void SelectFrontEnd(CTunerGraph& g) {
    A::SetTunerSelect(g, &select_);
    // The selector is put in place before QueryNetworkKinds is asked, and the answer is stored as
    // the front-end count.
    A::SetFrontEndCount(g, g.QueryNetworkKinds());
  }
  FakeTunerSelect select_{{28}};
};

TEST_F(TuningSignalTest, BdaStatisticsCombinedAndScaled) {
  constexpr HRESULT F = E_FAIL;
  struct Case {
    const char* name;
    HRESULT strengthResult;
    LONG strength;
    HRESULT qualityResult;
    LONG quality;
    HRESULT lockResult;
    BOOLEAN locked;
    const wchar_t* match;
    // One good read is enough for TRUE. A missing strength or quality is replaced by the other,
    // and with both missing they are 0. The lock has no substitute: in the row without a lock read
    // the fake holds 1, yet 0 is reported. The match string turns on the low-reporting rule, so 5
    // becomes 45.
    Signal expected;
  } cases[] = {
      {"all three read", S_OK, 60, S_OK, 70, S_OK, 1, L"", {TRUE, 1, 60, 70}},
      {"strength in driver units", S_OK, -3000, S_OK, 40, S_OK, 0, L"", {TRUE, 0, 53, 40}},
      {"strength out of any range", S_OK, 50000, S_OK, 40, S_OK, 1, L"", {TRUE, 1, 0, 40}},
      {"weak signal of the low-reporting tuner", S_OK, 5, S_OK, 20, S_OK, 1,
       L"{515a9d6a-55bd-461a-916f-b3f5746b0b92}", {TRUE, 1, 45, 20}},
      {"no strength: the quality stands in", F, 0, S_OK, 40, S_OK, 1, L"", {TRUE, 1, 40, 40}},
      {"no quality: the strength stands in", S_OK, 60, F, 0, S_OK, 1, L"", {TRUE, 1, 60, 60}},
      {"lock alone", F, 0, F, 0, S_OK, 1, L"", {TRUE, 1, 0, 0}},
      {"no lock read", S_OK, 60, S_OK, 70, F, 1, L"", {TRUE, 0, 60, 70}},
      {"nothing read", F, 0, F, 0, F, 1, L"", {FALSE, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStatistics stats;
    stats.strengthResult = c.strengthResult;
    stats.strength = c.strength;
    stats.qualityResult = c.qualityResult;
    stats.quality = c.quality;
    stats.lockResult = c.lockResult;
    stats.locked = c.locked;
    CTunerGraph g;
    SelectFrontEnd(g);
    A::SetTunerMatch(g, c.match);
    A::SetBdaActive(g, true);
    A::SetSignalStatistics(g, &stats);
    EXPECT_EQ(Read(g), c.expected);
  }
}

TEST_F(TuningSignalTest, NothingReadGivesFailureAndZeroes) {
  FakeSourceControl failing;
  failing.signalResult = FALSE;
  // A non-zero strength behind a refusing source: the report still has to be 0.
  failing.strength = 80;
  struct Case {
    const char* name;
    bool frontEnd, bda;
    FakeSourceControl* source;
  } cases[] = {
      {"no front end selected", false, true, nullptr},
      {"BDA path without signal statistics", true, true, nullptr},
      {"source path without the source filter", true, false, nullptr},
      {"source filter refusing", true, false, &failing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTunerGraph g;
    if (c.frontEnd) SelectFrontEnd(g);
    A::SetBdaActive(g, c.bda);
    A::SetSourceControl(g, c.source);
    EXPECT_EQ(Read(g), (Signal{FALSE, 0, 0, 0}));
  }
}

TEST_F(TuningSignalTest, SourcePathReportsTheSourceFilter) {
  FakeSourceControl source;
  source.locked = 1;
  source.strength = 82;
  source.quality = 90;
  CTunerGraph g;
  SelectFrontEnd(g);
  // The BDA flag is left alone, so a new graph takes the source path by default.
  A::SetSourceControl(g, &source);
  EXPECT_EQ(Read(g), (Signal{TRUE, 1, 82, 90}));
}

TEST_F(TuningSignalTest, SourcePathTunesThroughTheSourceFilter) {
  FakeSourceControl source;
  CTunerGraph g;
  SelectFrontEnd(g);
  A::SetSourceControl(g, &source);
  Tuning t = Satellite(11494, 22000, 1, 2);
  t.switchInput = 2;
  GraphProgram program = Program(t);
  EXPECT_EQ(g.TuneProgram(&program), 1);
  EXPECT_EQ(A::TuneResult(g), 1);
  // The leading 1 is the LNB type that Program writes, followed by the two oscillators in MHz.
  EXPECT_EQ(source.lnbs, (std::vector<std::vector<int>>{{1, 9750, 10600}}));
  EXPECT_EQ(select_.lnbPower, std::vector<int>{1});
  // The tone mode is counted from 0 by the source filter; the modulation is not passed.
  EXPECT_EQ(source.tunes, (std::vector<FakeSourceControl::TuneCall>{{11494, 22000, 1, 1, 2}}));

  source.locks = FALSE;
  // Program starts from a zeroed record, so nothing of the satellite tuning carries over, LNB
  // power included.
  program = Program({3, 474000, 8, 0});
  EXPECT_EQ(g.TuneProgram(&program), 0);
  EXPECT_EQ(A::TuneResult(g), 2);
  EXPECT_EQ(select_.lnbPower, (std::vector<int>{1, 0})) << "a record without LNB power switches it off";
  EXPECT_EQ(g.TuneAndWait(474000, 8, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(source.tunes.back(), (FakeSourceControl::TuneCall{474000, 8, 0, 0, 0}));
  EXPECT_EQ(g.SetSourceLnb(2, 11300, 0), S_OK);

  // Without a source filter the calls fail instead of tuning, and TuneProgram stores 2, the same
  // result as for a tune without a lock.
  CTunerGraph without;
  EXPECT_EQ(without.TuneAndWait(474000, 8, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(without.SetSourceLnb(2, 11300, 0), E_FAIL);
  program = Program({3, 474000, 8, 0});
  EXPECT_EQ(without.TuneProgram(&program), 0);
  EXPECT_EQ(TunerGraphTestAccess::TuneResult(without), 2);
}

}  // namespace
