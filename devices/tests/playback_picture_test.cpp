// What a user sees of a live service of the default air: headless screenshots
// a second apart on the virtual clock show the service's test picture moving
// in the video window, and a snapshot BMP shows the same picture.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

#include "channel_air_fixture.h"
#include "dshow/stdfilters.h"
#include "gdi/image.h"
#include "gdi/draw.h"
#include "gdi/paint.h"
#include "win32/clock.h"

namespace {

// Moves the virtual clock on as the pump of the fixture does, but only up to a target.
class ClockGate {
 public:
  ClockGate() {
    thread_ = std::thread([this] {
      while (!stop_) {
        if (win32::ClockMs() < target_ && (win32::WaitForClockIdle(1, 1) || win32::ClockWaiterCount() > 0))
          win32::AdvanceClock(1);
        else if (win32::ClockMs() >= target_)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~ClockGate() {
    stop_ = true;
    thread_.join();
  }
  // Runs the clock to `ms` and holds it there.
  void RunTo(uint64_t ms) {
    target_ = ms;
    while (win32::ClockMs() < ms) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  std::atomic<uint64_t> target_{UINT64_MAX};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The generated test picture (BT.601 studio range): eight bars over the top
// three fifths, below them a dark strip with a block moving 4 pixels a frame.
constexpr uint8_t kBars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                 {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};

uint32_t Rgb(int y, int u, int v) {
  auto clip = [](double c) { return static_cast<uint32_t>(std::lround(std::clamp(c, 0.0, 255.0))); };
  const double l = 1.164 * (y - 16);
  return clip(l + 1.596 * (v - 128)) << 16 | clip(l - 0.392 * (u - 128) - 0.813 * (v - 128)) << 8 |
         clip(l + 2.017 * (u - 128));
}

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int sh : {16, 8, 0}) d = std::max(d, std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)));
  return d;
}

// A picture of the service at width x height, read through `at` (x, y in its own pixels).
struct Seen {
  int width, height;
  std::function<uint32_t(int, int)> at;
};

// The bars match the expected colours.
void CheckBars(const Seen& s, int videoW, int videoH) {
  const int barsHeight = videoH * 3 / 5;
  const double sx = double(s.width) / videoW, sy = double(s.height) / videoH;
  for (int i = 0; i < 8; ++i) {
    const int x = int(videoW * (2 * i + 1) / 16 * sx), y = int(barsHeight / 2 * sy);
    EXPECT_LE(Distance(s.at(x, y), Rgb(kBars[i][0], kBars[i][1], kBars[i][2])), 28) << "bar " << i;
  }
}

// The moving block's left edge in the service's pixels, -1 when it is not one block.
int BlockLeft(const Seen& s, int videoW, int videoH) {
  const double sx = double(s.width) / videoW, sy = double(s.height) / videoH;
  const int row = int((videoH * 3 / 5 + 4) * sy);
  int first = -1, last = -1;
  for (int x = 0; x < s.width; ++x) {
    if (((s.at(x, row) >> 16) & 0xFF) < 128) continue;  // the strip is dark, the block bright red-orange
    if (first < 0) first = x;
    last = x;
  }
  if (first < 0 || std::abs((last - first + 1) / sx - 16) > 4) return -1;
  return int(std::lround(first / sx));
}

// The graph's video renderer (its one stand-in sink); null without one.
IBaseFilter* PictureRenderer(IGraphBuilder* graph) {
  IEnumFilters* e = nullptr;
  if (FAILED(graph->EnumFilters(&e))) return nullptr;
  IBaseFilter* f = nullptr;
  dshow::SinkRecord r;
  while (e->Next(1, &f, nullptr) == S_OK) {
    if (dshow::GetSinkRecord(f, &r)) break;
    f->Release();
    f = nullptr;
  }
  e->Release();
  return f;
}

class PlaybackPictureTest : public devicetest::ChannelAirTest {
 protected:
  void SetUp() override {
    ChannelAirTest::SetUp();
    pump_.reset();  // a clock that stops where the test says, from here on
    win32::UseVirtualClock(true);
    gate_.emplace();
  }
  void TearDown() override {
    gate_.reset();
    win32::UseVirtualClock(false);
    ChannelAirTest::TearDown();
  }
  // The owner's part of a desktop screenshot, and the stream time of the
  // picture in it: the renderer handed no other picture to the display meanwhile.
  struct Shot {
    gdi::Frame frame;
    REFERENCE_TIME start = -1;
  };
  static Shot PresentedShot(HWND owner, IBaseFilter* renderer) {
    RECT r{};
    GetWindowRect(owner, &r);
    Shot shot;
    for (int tries = 0; tries < 1000; ++tries) {
      dshow::SinkRecord before, after;
      dshow::GetSinkRecord(renderer, &before);
      gdi::Frame desktop;
      gdi::ComposeDesktop(&desktop);
      dshow::GetSinkRecord(renderer, &after);
      shot.frame.width = r.right - r.left;
      shot.frame.height = r.bottom - r.top;
      shot.frame.pixels.clear();
      for (int y = r.top; y < r.bottom; ++y)
        shot.frame.pixels.insert(shot.frame.pixels.end(), desktop.pixels.begin() + size_t(y) * desktop.width + r.left,
                                 desktop.pixels.begin() + size_t(y) * desktop.width + r.right);
      if (before.presented == after.presented && before.presentedStart >= 0) {
        shot.start = before.presentedStart;
        return shot;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "no picture stayed on the display for a screenshot";
    return shot;
  }
  static REFERENCE_TIME PresentedStart(IBaseFilter* renderer) {
    dshow::SinkRecord r;
    dshow::GetSinkRecord(renderer, &r);
    return r.presentedStart;
  }
  std::optional<ClockGate> gate_;
};

TEST_F(PlaybackPictureTest, ScreenshotsASecondApartShowTheMovingTestPictureAndTheSnapshotTheSame) {
  auto graph = StartReceiver(devicetest::kHybridRow);
  GraphProgram program;
  PlayLive(*graph, "Valley One", &program);
  if (HasFatalFailure()) return;
  int w = 0, h = 0, aspect = 0;
  graph->GetVideoInfo(&w, &h, &aspect);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  // A window of another size than the picture's: the renderer scales to it.
  const int ownerW = 640, ownerH = 640 * h / w;
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "PictureOwner";
  wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "PictureOwner", "", WS_POPUP | WS_VISIBLE, 30, 20, ownerW, ownerH, nullptr, nullptr,
                              nullptr, nullptr);
  graph->AttachVideoWindow(owner);

  IBaseFilter* renderer = nullptr;
  ASSERT_TRUE(renderer = PictureRenderer(TunerGraphTestAccess::PlaybackGraph(*graph)));

  auto seen = [](const gdi::Frame& f) { return Seen{f.width, f.height, [&f](int x, int y) { return f.At(x, y); }}; };
  // First a time early in the looped stream (at least two seconds long), so
  // that the second after it cannot run into the loop's start.
  Shot a;
  int xa = -1;
  uint64_t t = win32::ClockMs() + 500;
  for (int i = 0; i < 100 && !(xa >= 0 && xa <= 4 * 15); ++i, t += 200) {
    gate_->RunTo(t);
    a = PresentedShot(owner, renderer);
    xa = BlockLeft(seen(a.frame), w, h);
  }
  ASSERT_GE(xa, 0) << "the moving block shows";
  ASSERT_LE(xa, 4 * 15);
  // Then a picture at least a second later in stream time: the clock moves a
  // frame at a time, each once the renderer has shown what came due (or a
  // while passed); the shots are compared by the stream times they show.
  constexpr REFERENCE_TIME kSecond = 10000000, kFrame = kSecond / 25;
  for (REFERENCE_TIME shown = a.start; shown < a.start + kSecond;) {
    t += kFrame / 10000;
    gate_->RunTo(t);
    // The bound only ends a stuck renderer: a loaded machine may take long to show a frame,
    // and a clock run on past it would skip stream time between the two shots.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PresentedStart(renderer) <= shown && std::chrono::steady_clock::now() < bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    shown = PresentedStart(renderer);
  }
  const Shot b = PresentedShot(owner, renderer);
  renderer->Release();
  ASSERT_EQ(graph->SaveSnapshot("C:\\picture.bmp"), 1);
  {
    SCOPED_TRACE("first screenshot");
    CheckBars(seen(a.frame), w, h);
  }
  {
    SCOPED_TRACE("a second later");
    CheckBars(seen(b.frame), w, h);
  }
  const int xb = BlockLeft(seen(b.frame), w, h);
  // The block moves 4 pixels a frame of the stream's time; the shots are a second apart in it.
  const auto frames = static_cast<int>((b.start - a.start + kFrame / 2) / kFrame);
  EXPECT_GE(b.start - a.start, kSecond);
  EXPECT_LE(frames, 25 + 8) << "the second shot is within the loop of the stream";
  EXPECT_NEAR(xb - xa, 4 * frames, 4) << "from " << xa << " to " << xb << " in " << frames << " frames";

  gdi::BmpImage snap;
  ASSERT_TRUE(gdi::ReadBmpFile(home_.Path() + "/picture.bmp", &snap));
  ASSERT_EQ(snap.width, w);
  ASSERT_EQ(snap.height, h);
  const Seen shot{snap.width, snap.height, [&snap](int x, int y) { return snap.Pixel(x, y); }};
  {
    SCOPED_TRACE("snapshot");
    CheckBars(shot, w, h);
  }
  const int xs = BlockLeft(shot, w, h);
  // The decoder may be a queued frame or two ahead of what shows.
  EXPECT_NEAR(xs, xb, 16) << "the snapshot is the picture on the screen";
  graph->Stop();
  DestroyWindow(owner);
  UnregisterClass("PictureOwner", nullptr);
}

}  // namespace
