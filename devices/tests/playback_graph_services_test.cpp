// The sound and picture services of the playback graph: volume steps and
// mute on the sound renderer, the decoders' channel selection, the audio
// output mode shared by all graphs, the aspect-ratio modes and the colour key
// of either renderer, and the video switch.
#include <gtest/gtest.h>

#include <vector>

#include "codecs/decoders.h"
#include "devices/TunerGraph.h"
#include "dshow/control.h"
#include "dshow/strmif.h"
#include "dshow/vmr.h"
#include "gdi/objects.h"
#include "receiver_home.h"
#include "tunergraph_access.h"

namespace {

using Access = TunerGraphTestAccess;

class PlaybackServicesTest : public devicetest::ReceiverHomeTest {
 protected:
  void SetUp() override { Install("[Receiver 1]\nName=Sarno Sat\nRow=18\nPath=bda\n"); }

  // Builds g with the decoder kind and renderer flag.
  static void Build(CTunerGraph& g, int kind, int rendererFlag = 1) {
    g.SetDecoderKind(kind);
    Access::SetRendererFlag(g, rendererFlag);
    ASSERT_EQ(Access::Build(g), S_OK);
  }
  // A filter of g's graph by name; the graph keeps it.
  static IBaseFilter* Filter(CTunerGraph& g, const wchar_t* name) {
    IBaseFilter* f = nullptr;
    Access::PlaybackGraph(g)->FindFilterByName(name, &f);
    if (f) f->Release();
    return f;
  }
  static codecs::DecoderSettings AudioSettings(CTunerGraph& g, const wchar_t* name) {
    codecs::DecoderSettings s;
    EXPECT_TRUE(codecs::GetDecoderSettings(Filter(g, name), &s));
    return s;
  }
  static long RendererVolume(CTunerGraph& g) {
    IBasicAudio* audio = nullptr;
    Filter(g, L"Default DirectSound Device")->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    long v = 1;
    audio->get_Volume(&v);
    audio->Release();
    return v;
  }
};

TEST_F(PlaybackServicesTest, VolumeStepsAndMuteReachTheSoundRenderer) {
  CTunerGraph g;
  Build(g, 2);
  struct Case {
    int index;
    long level;
  } cases[] = {{0, -10000}, {1, -5000}, {13, -900}, {24, -40}, {25, 0}, {26, 0}, {-3, -10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(g.ControlAudio(0, 0x80008000, c.index), S_OK);
    EXPECT_EQ(RendererVolume(g), c.level);
  }
  g.ControlAudio(0, 0, 20);
  EXPECT_EQ(g.ControlAudio(1, 1, 0), S_OK);
  EXPECT_EQ(RendererVolume(g), -10000);
  g.ControlAudio(0, 0, 22);  // a new volume while muted stays silent
  EXPECT_EQ(RendererVolume(g), -10000);
  EXPECT_EQ(g.ControlAudio(1, 0, 0), S_OK);
  EXPECT_EQ(RendererVolume(g), -120) << "unmuting restores the last volume";
  Access::Release(g);
}

TEST_F(PlaybackServicesTest, ChannelSelectionGoesToTheDecoderOfTheKind) {
  struct Case {
    int kind;
    int operation;
    LONG channelMode;  // kind 2's audio settings slot 16
    LONG channel;      // kind 5's audio output slot 7
  } cases[] = {
      {2, 4, 1, 0}, {2, 7, 2, 0}, {2, 2, 0, 0}, {2, 5, 0, 0},
      {5, 4, 0, 76}, {5, 7, 0, 82}, {5, 2, 0, 66}, {5, 5, 0, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    SCOPED_TRACE(c.kind);
    CTunerGraph g;
    Build(g, c.kind);
    // Start from the other side, so that "both" is seen to be set.
    g.ControlAudio(c.operation == 4 ? 7 : 4, 0, 0);
    g.ControlAudio(c.operation, 0x1234, 0);
    const auto s = AudioSettings(g, c.kind == 2 ? L"Audio Deocder" : L"Audio Decoder");
    EXPECT_EQ(s.channelMode, c.channelMode);
    EXPECT_EQ(s.channel, c.channel);
    Access::Release(g);
  }
}

TEST_F(PlaybackServicesTest, AudioOutputModeIsRememberedAcrossGraphs) {
  CTunerGraph first, second, kind5;
  Build(first, 2);
  Build(second, 2);
  Build(kind5, 5);
  first.SetAudioOutputMode(1, TRUE);
  EXPECT_EQ(AudioSettings(first, L"Audio Deocder").outputMode, 4);
  second.SetAudioOutputMode(1, FALSE);  // the process already has this mode
  EXPECT_EQ(AudioSettings(second, L"Audio Deocder").outputMode, 0);
  second.SetAudioOutputMode(0, FALSE);
  EXPECT_EQ(AudioSettings(second, L"Audio Deocder").outputMode, 8);
  second.SetAudioOutputMode(0, TRUE);
  first.SetAudioOutputMode(0, TRUE);  // forced: set although it is the last mode
  EXPECT_EQ(AudioSettings(first, L"Audio Deocder").outputMode, 8);
  kind5.SetAudioOutputMode(1, TRUE);
  EXPECT_EQ(AudioSettings(kind5, L"Audio Decoder").outputMode, 0) << "kind 5 has no output mode";
  for (CTunerGraph* g : {&first, &second, &kind5}) Access::Release(*g);
}

TEST_F(PlaybackServicesTest, AspectModesOnEitherRenderer) {
  struct Case {
    int mode;
    DWORD vmr9;             // IVMRAspectRatioControl9
    AM_ASPECT_RATIO_MODE mixer;  // the Overlay Mixer's input
  } cases[] = {{0, VMR9ARMode_LetterBox, AM_ARMODE_LETTER_BOX},
               {1, VMR9ARMode_LetterBox, AM_ARMODE_CROP},
               {2, VMR9ARMode_None, AM_ARMODE_STRETCHED},
               {7, VMR9ARMode_None, AM_ARMODE_STRETCHED}};
  CTunerGraph vmr, overlay;
  Build(vmr, 2, 1);
  Build(overlay, 2, 0);
  ASSERT_EQ(Access::AddOverlayMixer(overlay), S_OK);
  IVMRAspectRatioControl9* vmrAspect = nullptr;
  ASSERT_EQ(Filter(vmr, L"VMR9")->QueryInterface(IID_IVMRAspectRatioControl9, reinterpret_cast<void**>(&vmrAspect)),
            S_OK);
  IPin* input = nullptr;
  ASSERT_EQ(Filter(overlay, L"Overlay Mixer2")->FindPin(L"Input0", &input), S_OK);
  IMixerPinConfig2* mixer = nullptr;
  ASSERT_EQ(input->QueryInterface(IID_IMixerPinConfig2, reinterpret_cast<void**>(&mixer)), S_OK);
  input->Release();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(vmr.SetAspectRatioMode(c.mode), S_OK);
    DWORD got = 99;
    vmrAspect->GetAspectRatioMode(&got);
    EXPECT_EQ(got, c.vmr9);
    EXPECT_EQ(overlay.SetAspectRatioMode(c.mode), S_OK);
    AM_ASPECT_RATIO_MODE mode{};
    mixer->GetAspectRatioMode(&mode);
    EXPECT_EQ(mode, c.mixer);
  }
  // The colour key: an RGB key on the mixer's input.
  EXPECT_EQ(overlay.SetOverlayKey(0x100010), S_OK);
  COLORKEY key{};
  DWORD colour = 0;
  mixer->GetColorKey(&key, &colour);
  EXPECT_EQ(key.KeyType, static_cast<DWORD>(CK_RGB));
  EXPECT_EQ(key.LowColorValue, 0x100010u);
  EXPECT_EQ(key.HighColorValue, 0x100010u);
  mixer->Release();
  vmrAspect->Release();
  Access::Release(vmr);
  Access::Release(overlay);
}

TEST_F(PlaybackServicesTest, OverlayBitmapIsMixedIntoTheVmr9AndTakenOutAgain) {
  CTunerGraph g;
  Build(g, 2, 1);
  IVMRMixerBitmap9* bitmap = nullptr;
  ASSERT_EQ(Filter(g, L"VMR9")->QueryInterface(IID_IVMRMixerBitmap9, reinterpret_cast<void**>(&bitmap)), S_OK);
  HDC dc = CreateCompatibleDC(nullptr);
  g.SetOverlayBitmap(dc, 720, 576);
  VMR9AlphaBitmap got{};
  ASSERT_EQ(bitmap->GetAlphaBitmapParameters(&got), S_OK);
  EXPECT_EQ(got.hdc, dc);
  EXPECT_EQ(std::vector<LONG>({got.rSrc.left, got.rSrc.top, got.rSrc.right, got.rSrc.bottom}),
            std::vector<LONG>({0, 8, 720, 576}));
  EXPECT_EQ(got.clrSrcKey, 0x100010u);
  g.SetOverlayBitmap(nullptr, 0, 0);
  VMR9AlphaBitmap cleared{};
  bitmap->GetAlphaBitmapParameters(&cleared);
  EXPECT_EQ(cleared.hdc, nullptr);
  bitmap->Release();
  DeleteDC(dc);
  Access::Release(g);
}

}  // namespace
