/*
 * Drives the analog tuner, crossbar, decoder, picture controls and TV audio through their COM
 * interfaces and checks that a setting made on one filter shows in the others. Chain creates
 * tuner, crossbar and decoder as separate objects for one receiver index; the tests tune or route
 * through one and read the lock from another, so the state between them has to belong to the
 * receiver. The radio tests read the PLL offset from the tuner status, and Snap turns it into the
 * move a band scan makes. A channel or route is set before the lock is read, because the lock
 * describes the current input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "analog_fixture.h"
#include "dshow/amvideo.h"
#include "dshow/mtype.h"

namespace {

using namespace analogtest;
using drivers::CreateAnalogCaptureFilter;
using drivers::CreateAnalogCrossbarFilter;
using drivers::CreateAnalogTunerFilter;

// The tuner, crossbar and decoder of one receiver, as the capture graph keeps them.
struct Chain {
  IAMTVTuner* tuner = nullptr;
  IAMCrossbar* xbar = nullptr;
  IAMAnalogVideoDecoder* decoder = nullptr;
  IKsPropertySet* props = nullptr;
  // Result codes are dropped, so a filter that could not be created leaves its pointer null for
  // the test to assert on. The property set is queried from the tuner object itself, which is why
  // it needs a tuner first.
  explicit Chain(int receiver) {
    CreateAnalogTunerFilter(receiver, IID_IAMTVTuner, reinterpret_cast<void**>(&tuner));
    if (tuner) tuner->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&props));
    CreateAnalogCrossbarFilter(receiver, IID_IAMCrossbar, reinterpret_cast<void**>(&xbar));
    CreateAnalogCaptureFilter(receiver, IID_IAMAnalogVideoDecoder, reinterpret_cast<void**>(&decoder));
  }
  // The null check lets a partly built chain be destroyed. The property set goes before the tuner
  // it was queried from.
  ~Chain() {
    for (IUnknown* u : std::initializer_list<IUnknown*>{props, decoder, xbar, tuner})
      if (u) u->Release();
  }
  // The value starts at -1, so a call that writes nothing cannot pass for locked (1) or unlocked
  // (0). EXPECT is used because ASSERT cannot return from a function with a result.
  long Locked() const {
    long locked = -1;
    EXPECT_EQ(decoder->get_HorizontalLocked(&locked), S_OK);
    return locked;
  }
};

// The scan's offset rule: a PLL offset onto the step grid (negative: no station here).
long Snap(long step, long offset) {
  // A row maps a range of offsets, for one scan step, onto a whole move in hertz. Positive results
  // lead up the band and negative ones back down it.
  struct Row {
    long step, lo, hi, result;
  } rows[] = {{50000, 37500, 62500, 50000},      {50000, 87500, 112500, 100000},   {50000, 137500, 162500, 150000},
              {50000, 187500, 187500, 200000},   {50000, -87500, -37500, -50000},  {50000, -112500, -112500, -100000},
              {50000, -162500, -137500, -150000}, {50000, -187500, -187500, -200000}, {100000, 62500, 137500, 100000},
              {100000, 162500, 187500, 200000},  {100000, -137500, -62500, -100000}, {100000, -187500, -162500, -200000}};
  // Only offsets lying a multiple of 25 kHz above the row's lower end match. With step 50000, an
  // offset of 62500 is 25000 above 37500 and gives 50000, while 50000 is 12500 above it and
  // matches no row.
  for (const auto& r : rows)
    if (r.step == step && offset >= r.lo && offset <= r.hi && (offset - r.lo) % 25000 == 0) return r.result;
  // Zero makes the scan retune the frequency it is already on.
  return 0;
}

TEST_F(AnalogTest, AutoTuneFindsExactlyTheChannelsOfTheAir) {
  Chain c(kCx);
  ASSERT_NE(c.tuner, nullptr);
  ASSERT_EQ(c.tuner->put_Mode(AMTUNER_MODE_TV), S_OK);
  long min = 0, max = 0;
  ASSERT_EQ(c.tuner->ChannelMinMax(&min, &max), S_OK);
  // One list holds the tuner's own verdict and the other the decoder's. They are compared as a
  // whole, so an extra channel fails the test just as a missing one does.
  std::vector<long> byAutoTune, byDecoder;
  // The upper limit reported by the tuner is not used; 60 lies well past 27, the highest channel
  // expected.
  for (long ch = min; ch <= 60; ++ch) {
    long found = -1;
    ASSERT_EQ(c.tuner->AutoTune(ch, &found), S_OK);
    if (found) byAutoTune.push_back(ch);
    // The scan's own test: put the channel, then ask the decoder for lock.
    ASSERT_EQ(c.tuner->put_Channel(ch, -1, -1), S_OK);
    if (c.Locked() == 1) byDecoder.push_back(ch);
  }
  EXPECT_EQ(byAutoTune, (std::vector<long>{4, 9, 27}));
  EXPECT_EQ(byDecoder, byAutoTune);
  long signal = -1;
  // Channel 40 can be tuned although nothing is sent there, so the put succeeds and only the
  // signal query tells it from channel 27. Channel 998, further down, is refused by the put
  // itself.
  ASSERT_EQ(c.tuner->put_Channel(40, -1, -1), S_OK);
  ASSERT_EQ(c.tuner->SignalPresent(&signal), S_OK);
  EXPECT_EQ(signal, AMTUNER_NOSIGNAL);
  ASSERT_EQ(c.tuner->put_Channel(27, -1, -1), S_OK);
  ASSERT_EQ(c.tuner->SignalPresent(&signal), S_OK);
  EXPECT_EQ(signal, AMTUNER_SIGNALPRESENT);
  EXPECT_EQ(c.tuner->put_Channel(998, -1, -1), E_INVALIDARG);
}

TEST_F(AnalogTest, FmBandScanWithThePllOffsetFindsTheStations) {
  struct Case {
    long step;
    std::vector<long> found;
  } cases[] = {
      {50000, {88600000, 91200000, 97350000}},
      // The off-grid station is reported on the 100 kHz grid point the offset moves to.
      {100000, {88600000, 91200000, 97400000}},
  };
  // Worked through for the station at 97350000 with step 100000: the scan hits at 97300000, reads
  // offset 62500, which Snap turns into 100000, and so reports 97400000. With step 50000 the same
  // offset gives 50000 and the exact frequency.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.step);
    Chain c(kCx);
    ASSERT_NE(c.props, nullptr);
    ASSERT_EQ(c.tuner->put_Mode(AMTUNER_MODE_FM_RADIO), S_OK);
    DWORD support = 0;
    ASSERT_EQ(c.props->QuerySupported(PROPSETID_TUNER, KSPROPERTY_TUNER_STATUS, &support), S_OK);
    ASSERT_TRUE(support & KSPROPERTY_SUPPORT_GET);
    std::vector<long> found;
    for (long f = 88000000; f < 108000000; f += k.step) {
      long hit = 0;
      ASSERT_EQ(c.tuner->AutoTune(f, &hit), S_OK);
      if (!hit) continue;
      KSPROPERTY_TUNER_STATUS_S status{};
      DWORD got = 0;
      // The instance data is the 16 bytes of fields behind the 24-byte KSPROPERTY header, and the
      // data buffer is the whole structure, so the call has to return 40 bytes.
      ASSERT_EQ(c.props->Get(PROPSETID_TUNER, KSPROPERTY_TUNER_STATUS, reinterpret_cast<BYTE*>(&status) + 24, 16,
                             &status, sizeof status, &got),
                S_OK);
      ASSERT_EQ(got, sizeof status);
      EXPECT_EQ(status.CurrentFrequency, static_cast<ULONG>(f));
      // The field is unsigned, so the cast brings the sign back: an offset of -62500 is stored as
      // 4294904796.
      const long offset = static_cast<LONG>(status.PLLOffset);
      if (offset != 0) {
        const long r = Snap(k.step, offset);
        // A negative move means the station lies below this frequency, where the scan has already
        // passed. Following it back would report the station twice: at 88650000 the offset of
        // -62500 points to 88600000, found one step earlier.
        if (r < 0) continue;
        // Moving the loop variable itself makes the scan go on from the station, not from the
        // point where it was first noticed. The second AutoTune then decides whether the new
        // frequency really holds one.
        f += r;
        ASSERT_EQ(c.tuner->AutoTune(f, &hit), S_OK);
      }
      if (hit) found.push_back(f);
    }
    EXPECT_EQ(found, k.found);
  }
}

TEST_F(AnalogTest, TunerStatusReportsThePllOffsetTowardsTheStation) {
  Chain c(kCx);
  ASSERT_EQ(c.tuner->put_Mode(AMTUNER_MODE_FM_RADIO), S_OK);
  // The offset is positive when the station lies above the tuned frequency: 88550000 is below
  // 88600000 and reads 62500, 88650000 reads -62500. Being 10 kHz off still reads 0, and at 100
  // kHz off the strength is gone as well.
  struct Case {
    long tuned;
    long offset;
    ULONG strength;
  } cases[] = {
      {88600000, 0, 80},       {88590000, 0, 80},      {88550000, 62500, 80}, {88650000, -62500, 80},
      {88575000, 37500, 80},   {88700000, 0, 0},        {104000000, 0, 5},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.tuned);
    ASSERT_EQ(c.tuner->put_Channel(k.tuned, AMTUNER_SUBCHAN_NO_TUNE, AMTUNER_SUBCHAN_NO_TUNE), S_OK);
    BYTE fields[16] = {};
    DWORD got = 0;
    // Unlike the call in the band scan, this one passes no instance data and a buffer for the
    // fields alone, and gets them without the header: frequency, offset, strength and one more
    // value.
    ASSERT_EQ(c.props->Get(PROPSETID_TUNER, KSPROPERTY_TUNER_STATUS, nullptr, 0, fields, sizeof fields, &got), S_OK);
    ASSERT_EQ(got, 16u);
    const auto* f = reinterpret_cast<const ULONG*>(fields);
    EXPECT_EQ(f[0], static_cast<ULONG>(k.tuned));
    EXPECT_EQ(static_cast<LONG>(f[1]), k.offset);
    EXPECT_EQ(f[2], k.strength);
  }
  // Starting at 1 makes sure the zero below was written by the call.
  long found = 1;
  ASSERT_EQ(c.tuner->AutoTune(104000000, &found), S_OK);
  EXPECT_EQ(found, 0) << "a station too weak to lock";
  // Eight bytes cannot hold the 16 bytes of fields, and the call has to fail instead of returning
  // a part of them.
  BYTE small[8];
  EXPECT_EQ(c.props->Get(PROPSETID_TUNER, KSPROPERTY_TUNER_STATUS, nullptr, 0, small, sizeof small, nullptr),
            E_UNEXPECTED);
}

TEST_F(AnalogTest, ModesFollowTheReceiverAndTheTunerKeepsItsSettings) {
  Chain c(kCx);
  long modes = 0;
  ASSERT_EQ(c.tuner->GetAvailableModes(&modes), S_OK);
  EXPECT_EQ(modes, AMTUNER_MODE_TV | AMTUNER_MODE_FM_RADIO);
  EXPECT_EQ(c.tuner->put_Mode(AMTUNER_MODE_AM_RADIO), E_INVALIDARG);
  ASSERT_EQ(c.tuner->put_CountryCode(49), S_OK);
  ASSERT_EQ(c.tuner->put_InputType(0, TunerInputCable), S_OK);
  long country = 0;
  // The variable starts with the other input type, so the check below passes only if the getter
  // overwrites it.
  TunerInputType type = TunerInputAntenna;
  ASSERT_EQ(c.tuner->get_CountryCode(&country), S_OK);
  ASSERT_EQ(c.tuner->get_InputType(0, &type), S_OK);
  EXPECT_EQ(country, 49);
  EXPECT_EQ(type, TunerInputCable);
  ASSERT_EQ(c.tuner->put_Mode(AMTUNER_MODE_FM_RADIO), S_OK);
  long min = 0, max = 0, ch = 0, v = 0, a = 0;
  // The range follows the mode: after the switch to FM radio the limits are frequencies in hertz,
  // no longer channel numbers.
  ASSERT_EQ(c.tuner->ChannelMinMax(&min, &max), S_OK);
  EXPECT_EQ(max, 108000000);
  ASSERT_EQ(c.tuner->put_Channel(91200000, -2, -2), S_OK);
  ASSERT_EQ(c.tuner->get_Channel(&ch, &v, &a), S_OK);
  EXPECT_EQ(ch, 91200000);
  long hz = 0;
  ASSERT_EQ(c.tuner->get_AudioFrequency(&hz), S_OK);
  EXPECT_EQ(hz, 91200000);
  // FM sound does not make a TV picture.
  EXPECT_EQ(c.Locked(), 0);

  // This receiver offers television only, so the mode accepted above is refused here. The
  // available modes and the check in put_Mode have to agree.
  Chain card(kCard);
  ASSERT_EQ(card.tuner->GetAvailableModes(&modes), S_OK);
  EXPECT_EQ(modes, AMTUNER_MODE_TV);
  EXPECT_EQ(card.tuner->put_Mode(AMTUNER_MODE_FM_RADIO), E_INVALIDARG);
}

TEST_F(AnalogTest, CrossbarRoutesSVideoToTheDecoderAndReportsIt) {
  Chain c(kCard);
  ASSERT_NE(c.xbar, nullptr);
  long outs = 0, ins = 0;
  ASSERT_EQ(c.xbar->get_PinCounts(&outs, &ins), S_OK);
  // Find the pins by physical type, as the graph code does.
  auto inputOf = [&](long type) {
    for (long i = 0; i < ins; ++i) {
      long related = 0, t = 0;
      EXPECT_EQ(c.xbar->get_CrossbarPinInfo(TRUE, i, &related, &t), S_OK);
      if (t == type) return i;
    }
    // The suffix matters: both returns must have type long for the lambda's result type to be
    // deduced. A type that is not found gives -1, which the ASSERT_GE checks catch.
    return -1L;
  };
  long decoder = -1;
  for (long o = 0; o < outs; ++o) {
    long related = 0, t = 0;
    ASSERT_EQ(c.xbar->get_CrossbarPinInfo(FALSE, o, &related, &t), S_OK);
    if (t == PhysConn_Video_VideoDecoder) decoder = o;
  }
  ASSERT_GE(decoder, 0);
  const long svideo = inputOf(PhysConn_Video_SVideo), composite = inputOf(PhysConn_Video_Composite);
  const long tuner = inputOf(PhysConn_Video_Tuner), tunerAudio = inputOf(PhysConn_Audio_Tuner);
  ASSERT_GE(svideo, 0);
  ASSERT_GE(composite, 0);
  long related = -1, type = 0;
  ASSERT_EQ(c.xbar->get_CrossbarPinInfo(TRUE, svideo, &related, &type), S_OK);
  // The related index goes in by value and is then overwritten by the answer, so related ends as
  // the pin the audio pin points back to. The link has to hold in both directions.
  ASSERT_EQ(c.xbar->get_CrossbarPinInfo(TRUE, related, &related, &type), S_OK);
  EXPECT_EQ(type, PhysConn_Audio_Line) << "S-video's related pin is its line audio";
  EXPECT_EQ(related, svideo);

  // An input of -1 disconnects the decoder. S-video comes again at the end to show that the lock
  // returns after that, and to leave a known route for the refusal below.
  struct Step {
    long input;
    long locked;  // the card has a camera on S-video and nothing on composite
  } steps[] = {{svideo, 1}, {composite, 0}, {-1, 0}, {svideo, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.input);
    ASSERT_EQ(c.xbar->CanRoute(decoder, s.input), S_OK);
    ASSERT_EQ(c.xbar->Route(decoder, s.input), S_OK);
    long routed = -2;
    ASSERT_EQ(c.xbar->get_IsRoutedTo(decoder, &routed), S_OK);
    EXPECT_EQ(routed, s.input);
    EXPECT_EQ(c.Locked(), s.locked);
  }
  // An audio input cannot feed the video decoder. CanRoute answers that with S_FALSE, a success
  // code, so a caller has to compare with S_OK; Route reports a real error.
  EXPECT_EQ(c.xbar->CanRoute(decoder, tunerAudio), S_FALSE);
  EXPECT_EQ(c.xbar->Route(decoder, tunerAudio), E_INVALIDARG);
  long routed = -2;
  ASSERT_EQ(c.xbar->get_IsRoutedTo(decoder, &routed), S_OK);
  EXPECT_EQ(routed, svideo) << "a refused route changes nothing";
  // Input indexes run from 0 to ins - 1, so ins is the first one out of range.
  EXPECT_EQ(c.xbar->Route(decoder, ins), E_INVALIDARG);

  // Back to the tuner: the picture follows the channel again.
  ASSERT_EQ(c.xbar->Route(decoder, tuner), S_OK);
  ASSERT_EQ(c.tuner->put_Channel(4, -1, -1), S_OK);
  EXPECT_EQ(c.Locked(), 1);
}

TEST_F(AnalogTest, FiltersOfAReceiverNotInstalledAreRefused) {
  IUnknown* u = nullptr;
  // Both a number without an analog receiver and a negative one are refused, and the output
  // pointer has to stay null.
  EXPECT_EQ(CreateAnalogCaptureFilter(3, IID_IUnknown, reinterpret_cast<void**>(&u)), E_INVALIDARG);
  EXPECT_EQ(CreateAnalogTunerFilter(-1, IID_IUnknown, reinterpret_cast<void**>(&u)), E_INVALIDARG);
  EXPECT_EQ(u, nullptr);
}

}  // namespace

namespace {

using namespace analogtest;

// What TuneAnalogChannel does: set the standard on the decoder, then fit the preview format to it.
TEST_F(AnalogTest, DecoderStandardAndPreviewFormatFollowEachOther) {
  IBaseFilter* capture = nullptr;
  ASSERT_EQ(drivers::CreateAnalogCaptureFilter(kCx, IID_IBaseFilter, reinterpret_cast<void**>(&capture)), S_OK);
  IAMAnalogVideoDecoder* decoder = nullptr;
  ASSERT_EQ(capture->QueryInterface(IID_IAMAnalogVideoDecoder, reinterpret_cast<void**>(&decoder)), S_OK);
  IPin* preview = nullptr;
  ASSERT_EQ(capture->FindPin(drivers::kPreviewPinName, &preview), S_OK);
  IAMStreamConfig* config = nullptr;
  ASSERT_EQ(preview->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)), S_OK);
  // Lines counts the whole frame and height just the picture, 525 against 480 for NTSC. The frame
  // time is in units of 100 ns: 10000000 / 25 = 400000 for PAL and SECAM, and 10000000 * 1001 /
  // 30000, rounded to 333667, for NTSC.
  struct Case {
    long standard;
    long lines;
    LONG height;
    REFERENCE_TIME frame;
  } cases[] = {{AnalogVideo_NTSC_M, 525, 480, 333667}, {AnalogVideo_PAL_B, 625, 576, 400000},
               {AnalogVideo_SECAM_L, 625, 576, 400000}};
  long available = 0;
  ASSERT_EQ(decoder->get_AvailableTVFormats(&available), S_OK);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.standard);
    EXPECT_TRUE(available & k.standard);
    ASSERT_EQ(decoder->put_TVFormat(k.standard), S_OK);
    long standard = 0, lines = 0;
    ASSERT_EQ(decoder->get_TVFormat(&standard), S_OK);
    ASSERT_EQ(decoder->get_NumberOfLines(&lines), S_OK);
    EXPECT_EQ(standard, k.standard);
    EXPECT_EQ(lines, k.lines);
    AM_MEDIA_TYPE* mt = nullptr;
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    ASSERT_EQ(mt->formattype, FORMAT_VideoInfo);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
    vih->bmiHeader.biWidth = 720;
    vih->bmiHeader.biHeight = k.height;
    vih->rcSource = vih->rcTarget = {0, 0, 720, k.height};
    vih->AvgTimePerFrame = k.frame;
    ASSERT_EQ(config->SetFormat(mt), S_OK);
    DeleteMediaType(mt);
    // The first block has been freed, so the format is fetched anew and vih is set again, as it
    // pointed into the old block. The values checked are thus those the pin kept.
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
    EXPECT_EQ(vih->bmiHeader.biHeight, k.height);
    EXPECT_EQ(vih->AvgTimePerFrame, k.frame);
    DeleteMediaType(mt);
  }
  // The available formats are a mask, but the decoder takes exactly one standard at a time.
  EXPECT_EQ(decoder->put_TVFormat(AnalogVideo_PAL_B | AnalogVideo_NTSC_M), E_INVALIDARG);
  config->Release();
  preview->Release();
  decoder->Release();
  capture->Release();
}

TEST_F(AnalogTest, ProcAmpAndTvAudioKeepValuesWithinTheirRanges) {
  IAMVideoProcAmp* amp = nullptr;
  ASSERT_EQ(drivers::CreateAnalogCaptureFilter(kCx, IID_IAMVideoProcAmp, reinterpret_cast<void**>(&amp)), S_OK);
  for (long p : {VideoProcAmp_Brightness, VideoProcAmp_Contrast, VideoProcAmp_Hue, VideoProcAmp_Saturation,
                 VideoProcAmp_Sharpness}) {
    SCOPED_TRACE(p);
    long min = 0, max = 0, step = 0, def = 0, caps = 0, value = 0, flags = 0;
    ASSERT_EQ(amp->GetRange(p, &min, &max, &step, &def, &caps), S_OK);
    ASSERT_LT(min, max);
    ASSERT_EQ(amp->Get(p, &value, &flags), S_OK);
    // This holds only while nothing has set the control before, which is why the default is read
    // ahead of the two Set calls.
    EXPECT_EQ(value, def);
    EXPECT_EQ(amp->Set(p, max + 1, VideoProcAmp_Flags_Manual), E_INVALIDARG);
    // The control is left at its minimum on purpose: the second filter object below expects to
    // find Hue there.
    ASSERT_EQ(amp->Set(p, min, VideoProcAmp_Flags_Manual), S_OK);
    ASSERT_EQ(amp->Get(p, &value, &flags), S_OK);
    EXPECT_EQ(value, min);
  }
  EXPECT_NE(amp->Set(VideoProcAmp_Gamma, 1, VideoProcAmp_Flags_Manual), S_OK);
  amp->Release();
  // The values belong to the receiver: a second filter object of it reads them back.
  ASSERT_EQ(drivers::CreateAnalogCaptureFilter(kCx, IID_IAMVideoProcAmp, reinterpret_cast<void**>(&amp)), S_OK);
  long min = 0, max = 0, step = 0, def = 0, caps = 0, value = 0, flags = 0;
  ASSERT_EQ(amp->GetRange(VideoProcAmp_Hue, &min, &max, &step, &def, &caps), S_OK);
  ASSERT_EQ(amp->Get(VideoProcAmp_Hue, &value, &flags), S_OK);
  EXPECT_EQ(value, min);
  amp->Release();

  IAMTVAudio* audio = nullptr;
  ASSERT_EQ(drivers::CreateAnalogTvAudioFilter(kCx, IID_IAMTVAudio, reinterpret_cast<void**>(&audio)), S_OK);
  // A mode is one of mono or stereo, optionally with one language. Pairs that exclude each other
  // and the third language are refused.
  struct Case {
    long mode;
    HRESULT result;
  } cases[] = {{AMTVAUDIO_MODE_MONO, S_OK},
               {AMTVAUDIO_MODE_STEREO | AMTVAUDIO_MODE_LANG_B, S_OK},
               {AMTVAUDIO_MODE_MONO | AMTVAUDIO_MODE_STEREO, E_INVALIDARG},
               {AMTVAUDIO_MODE_LANG_A | AMTVAUDIO_MODE_LANG_B, E_INVALIDARG},
               {AMTVAUDIO_MODE_LANG_C, E_INVALIDARG}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mode);
    long before = 0, after = 0;
    ASSERT_EQ(audio->get_TVAudioMode(&before), S_OK);
    EXPECT_EQ(audio->put_TVAudioMode(k.mode), k.result);
    ASSERT_EQ(audio->get_TVAudioMode(&after), S_OK);
    // A refused mode must leave the earlier one in force, so stereo with language B, set by the
    // second case, stays through the last three.
    EXPECT_EQ(after, k.result == S_OK ? k.mode : before);
  }
  audio->Release();
}

}  // namespace
