/*
 * Checks the graph's crossbar helpers against a simulated crossbar and its choice of TV sound mode
 * against a fake audio filter. The routing tests share a fixture that installs one analog receiver
 * and takes the crossbar straight from the driver, then call static CTunerGraph functions on it
 * and read the routes back. The sound tests need no receiver: they place the fake in a fresh graph
 * through the access struct and compare what the graph returns with what it wrote to the fake.
 */
#include <gtest/gtest.h>

#include "devices/DeviceTable.h"
#include "drivers/analog_filters.h"
#include "dshow/amtvtuner.h"
#include "fake_com.h"
#include "receiver_home.h"
#include "tunergraph_access.h"

namespace {

class AnalogRoutingTest : public devicetest::ReceiverHomeTest {
 protected:
  void SetUp() override {
    Install("[Analog Receiver 1]\nName=Test Analog\nKind=PCI-1\n");
    ASSERT_EQ(drivers::CreateAnalogCrossbarFilter(0, IID_IAMCrossbar, reinterpret_cast<void**>(&crossbar_)), S_OK);
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed half way, so the pointer may still be null. The
    // crossbar goes before the base class takes down the receiver home.
    if (crossbar_) crossbar_->Release();
    ReceiverHomeTest::TearDown();
  }
  IAMCrossbar* crossbar_ = nullptr;
};

// The simulated crossbar: inputs video tuner, composite, S-video, audio tuner,
// two audio lines; outputs video decoder, audio decoder.
TEST_F(AnalogRoutingTest, PinOfAPhysicalTypeByItsPlaceAmongThatType) {
  // The number goes in as the place among pins of the type, counted from 0, and comes out as the
  // pin's index on that side. The audio lines are inputs 4 and 5, so place 1 gives 5; place 2
  // fails and stays 2.
  struct Case {
    long type;
    BOOL outputSide;
    long n;
    HRESULT result;
    long index;
  } cases[] = {
      {PhysConn_Audio_Line, FALSE, 0, S_OK, 4},       {PhysConn_Audio_Line, FALSE, 1, S_OK, 5},
      {PhysConn_Audio_Line, FALSE, 2, E_FAIL, 2},     {PhysConn_Video_SVideo, FALSE, 0, S_OK, 2},
      {PhysConn_Audio_AudioDecoder, TRUE, 0, S_OK, 1}, {PhysConn_Audio_AudioDecoder, FALSE, 0, E_FAIL, 0},
      {PhysConn_Video_USB, FALSE, 0, E_FAIL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << (c.outputSide ? " output " : " input ") << c.n);
    long n = c.n;
    EXPECT_EQ(CTunerGraph::GetCrossbarPinIndex(crossbar_, c.type, c.outputSide, &n), c.result);
    EXPECT_EQ(n, c.index);
  }
}

TEST_F(AnalogRoutingTest, AudioDecoderOutputRoutedAndDisconnected) {
  // No route reads as -2, so a call that failed to write the variable would show.
  long routed = -2;
  EXPECT_EQ(CTunerGraph::RouteCrossbar(crossbar_, PhysConn_Audio_Line, TRUE, 1), S_OK);
  crossbar_->get_IsRoutedTo(1, &routed);
  EXPECT_EQ(routed, 5) << "the second line input";
  EXPECT_EQ(CTunerGraph::RouteCrossbar(crossbar_, PhysConn_Audio_Line, TRUE, 1), S_OK) << "already routed";
  EXPECT_EQ(CTunerGraph::RouteCrossbar(crossbar_, PhysConn_Audio_Tuner, TRUE, 0), S_OK);
  crossbar_->get_IsRoutedTo(1, &routed);
  EXPECT_EQ(routed, 3);
  EXPECT_EQ(CTunerGraph::RouteCrossbar(crossbar_, PhysConn_Audio_Line, TRUE, 2), E_FAIL) << "no third line input";
  // Type 0 names no input: the output is disconnected, which reads back as -1.
  EXPECT_EQ(CTunerGraph::RouteCrossbar(crossbar_, 0, FALSE, 0), S_OK);
  crossbar_->get_IsRoutedTo(1, &routed);
  EXPECT_EQ(routed, -1);
  EXPECT_EQ(CTunerGraph::RouteCrossbar(nullptr, PhysConn_Audio_Line, TRUE, 0), E_POINTER);
}

// A TV audio filter offering some of the modes, starting in one of them.
class FakeTvAudio : public FakeCom<IAMTVAudio> {
 public:
  FakeTvAudio(long available, long mode) : available_(available), mode(mode) {}
  STDMETHODIMP GetHardwareSupportedTVAudioModes(long* m) override {
    *m = available_;
    return S_OK;
  }
  STDMETHODIMP GetAvailableTVAudioModes(long* m) override {
    *m = available_;
    return S_OK;
  }
  STDMETHODIMP get_TVAudioMode(long* m) override {
    *m = mode;
    return S_OK;
  }
  STDMETHODIMP put_TVAudioMode(long m) override {
    // Any mode is taken, even one outside available_, so the test sees exactly what the graph
    // wrote.
    mode = m;
    return S_OK;
  }
  STDMETHODIMP RegisterNotificationCallBack(IAMTunerNotification*, long) override { return E_NOTIMPL; }
  STDMETHODIMP UnRegisterNotificationCallBack(IAMTunerNotification*) override { return E_NOTIMPL; }

 private:
  long available_;

 public:
  long mode;
};

// The expected order is mono, stereo, language A, B, C, passing over modes that are not available,
// then mono again. With mono, A and B on offer, mono leads to A, A to B and B back to mono. A
// current mode of 0 or 0x80 is none of these and leads to mono.
TEST(TvSoundTest, NextModeAmongTheAvailableOnes) {
  constexpr long M = AMTVAUDIO_MODE_MONO, S = AMTVAUDIO_MODE_STEREO, A = AMTVAUDIO_MODE_LANG_A,
                 B = AMTVAUDIO_MODE_LANG_B, C = AMTVAUDIO_MODE_LANG_C;
  struct Case {
    long available, current, next;
  } cases[] = {
      {M | S, M, S},         {M | A | B, M, A},     {M | B, M, B},      {M | C, M, C},   {M, M, M},
      {M | S | A, S, A},     {M | S | B, S, B},     {M | S, S, M},      {M | S | C, S, C},
      {M | A | B, A, B},     {M | A, A, M},         {M | A | C, A, C},
      {M | A | B, B, M},     {M | B | C, B, C},     {M | S, 0x80, M},   {M | S, 0, M},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "available " << c.available << " current " << c.current);
    // Declared before the graph so that it is destroyed after it: the graph still holds a pointer
    // to this stack object until its own destruction.
    FakeTvAudio tvAudio(c.available, c.current);
    CTunerGraph g;
    TunerGraphTestAccess::SetTvAudio(g, &tvAudio);
    EXPECT_EQ(g.GetTvAudioModes(), c.available);
    EXPECT_EQ(g.GetTvAudioMode(), c.current);
    EXPECT_EQ(g.GetBestTvAudioMode(), c.next);
    // GetBestTvAudioMode does more than compute the next mode, it also sets it on the filter.
    EXPECT_EQ(tvAudio.mode, c.next);
  }
}

TEST(TvSoundTest, WithoutTheTvAudioFilter) {
  CTunerGraph g;
  EXPECT_EQ(g.GetTvAudioModes(), 0);
  EXPECT_EQ(g.GetTvAudioMode(), 0);
  EXPECT_EQ(g.GetBestTvAudioMode(), 0);
  // This capture kind reports one mode of its own.
  DeviceRecord capture;
  // There is still no TV audio filter in the graph, so the 1 below comes from the capture record
  // alone.
  capture.matchString = DeviceTableString(38);
  capture.deviceType = 0x10000;
  g.SetCaptureDeviceInfo(&capture);
  EXPECT_EQ(g.GetTvAudioModes(), 1);
}

}  // namespace
