// The video renderers' own thread: it takes the decoded frames the streaming
// thread queues, waits for each one's time on the graph's reference clock,
// makes the window's picture and hands it to the display. Only short locks are
// shared with the streaming and interface threads; no picture is made under one.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "dshow/strmif.h"
#include "gdi/video.h"
#include "recycler.h"
#include "video_render.h"
#include "win32/clock_condition.h"

namespace dshow::video {

// What the filter's settings say about the picture, as one value.
struct View {
  gdi::VideoPlacement where;  // the video window in its owner
  RECT source{};              // frame pixels; empty: the whole frame
  RECT dest{};                // in the video window; empty: all of it
  Fit fit = Fit::Stretch;
  std::shared_ptr<const Overlay> overlay;
};

class Presenter {
 public:
  // view: the filter's settings now; called on the presenter's and the caller's threads, never under the presenter's lock.
  explicit Presenter(std::function<View()> view);
  ~Presenter();  // ends and joins the thread, takes the picture off the display
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Interface thread: the settings changed; the new place shows at once, the shown frame is made again for it.
  void Refresh();
  // Streaming thread: queues a frame (start: its stream time, when timed); waits
  // while the queue is full; false when the frame was dropped by a stop or a flush.
  bool Queue(std::shared_ptr<const Frame> frame, bool timed, REFERENCE_TIME start);
  // State changes of the filter. Run takes a reference on the clock (null: no clock, frames show as they come).
  void Run(IReferenceClock* clock, REFERENCE_TIME startTime);
  void Pause();  // the first frame that comes shows; later ones wait
  // Queued frames are dropped; the shown picture stays. With join, the thread
  // has ended on return (it runs only while the filter runs or pauses, or to
  // make the shown frame again for new settings).
  void Stop(bool join);
  void BeginFlush();
  void EndFlush();
  // Streaming thread: the stream ended. done() runs on the presenter's thread
  // once the last queued frame has been shown (at once when none waits), unless
  // a stop or a flush comes first.
  void EndOfStream(std::function<void()> done);
  // Pictures handed to the display so far; start: the stream time of the last
  // one (-1 before any, or untimed), for tests that settle on what shows.
  uint64_t Presented(REFERENCE_TIME* start = nullptr);

 private:
  struct Item {
    std::shared_ptr<const Frame> frame;
    bool timed;
    REFERENCE_TIME start;
  };
  enum class State { Stopped, Paused, Running };
  void Loop();
  void EnsureThread();
  void Show(const std::shared_ptr<const Frame>& frame, REFERENCE_TIME start);
  void ReleaseClock();  // under m_
  void SetRoomDue(uint64_t ms);  // under m_

  static constexpr size_t kQueue = 2;
  std::mutex m_;
  win32::ClockCondition room_;  // a frame left the full queue, or roomDueMs_ changed
  // While the thread waits for the front frame's time (ClockMs), the time room
  // comes at; kNoRoomDue while it shows, or waits for anything else.
  static constexpr uint64_t kNoRoomDue = UINT64_MAX;
  uint64_t roomDueMs_ = kNoRoomDue;
  HANDLE wake_ = nullptr;  // waits on the process clock for a frame's time
  std::deque<Item> queue_;
  State state_ = State::Stopped;
  bool prerolled_ = false, flushing_ = false, exit_ = false, viewChanged_ = false;
  bool running_ = false;  // the thread's loop runs
  std::function<void()> ended_;  // the end of the stream, to be told once the queue is shown
  IReferenceClock* clock_ = nullptr;
  REFERENCE_TIME startTime_ = 0;
  std::function<View()> view_;
  std::shared_ptr<const Frame> shown_;  // the last frame made into a picture
  REFERENCE_TIME shownStart_ = -1;      // its stream time
  std::mutex presentLock_;  // guards the display's picture with the two below; never held with m_
  uint64_t presented_ = 0;
  REFERENCE_TIME presentedStart_ = -1;  // the stream time of the last picture handed to the display
  gdi::VideoLayerId layer_;
  Renderer renderer_;  // the thread's alone
  std::shared_ptr<Recycler<gdi::VideoPicture>> pictures_ = Recycler<gdi::VideoPicture>::Make();
  std::thread thread_;
};

}  // namespace dshow::video
