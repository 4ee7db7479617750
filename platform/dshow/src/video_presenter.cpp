/*
 * Shows queued frames at their times from a thread that is started on demand and ends once the
 * presenter is stopped. Callers change the state under m_, then signal wake_ for the thread and,
 * where room may have appeared, room_ for a caller waiting in Queue. Each pass of Loop reads that
 * state afresh and does one thing: shows a frame, reports the end of the stream, or waits. Show
 * and the callbacks run with m_ released, so they can take their time or call back in.
 */
#include "video_presenter.h"

#include "win32/handle.h"
#include "win32/rect.h"
#include "win32/clock.h"
#include "win32/sync.h"

namespace dshow::video {

Presenter::Presenter(std::function<View()> view) : view_(std::move(view)), layer_(gdi::AddVideoLayer()) {
  // Resets itself after one wait and starts unset. A signal sent before the thread waits is kept,
  // so a change made just before the wait isn't missed.
  wake_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

Presenter::~Presenter() {
  {
    std::lock_guard<std::mutex> l(m_);
    exit_ = true;
    queue_.clear();
    ReleaseClock();
  }
  room_.NotifyAll();
  SetEvent(wake_);
  // The thread uses wake_ and the layer, so it has to end before either is given up.
  if (thread_.joinable()) thread_.join();
  CloseHandle(wake_);
  gdi::RemoveVideoLayer(layer_);
}

void Presenter::EnsureThread() {
  std::thread ended;
  {
    std::lock_guard<std::mutex> l(m_);
    if (running_ || exit_) return;
    // Set here under the lock and not by the new thread, so a second caller can't start another
    // before the first gets going.
    running_ = true;
    // An ended thread must still be joined, and assigning over a joinable std::thread ends the
    // process. It is moved out and joined after the lock is released.
    ended = std::move(thread_);
    thread_ = std::thread([this] { Loop(); });
  }
  if (ended.joinable()) ended.join();  // its loop has returned
}

void Presenter::ReleaseClock() {
  if (clock_) clock_->Release();
  clock_ = nullptr;
}

void Presenter::SetRoomDue(uint64_t ms) {
  if (roomDueMs_ == ms) return;
  roomDueMs_ = ms;
  room_.NotifyAll();  // a decoder held for room waits to the new time
}

void Presenter::Refresh() {
  gdi::PlaceVideoLayer(layer_, view_().where);
  bool again;
  {
    std::lock_guard<std::mutex> l(m_);
    viewChanged_ = true;
    again = shown_ != nullptr;
  }
  if (again) EnsureThread();
  SetEvent(wake_);
}

bool Presenter::Queue(std::shared_ptr<const Frame> frame, bool timed, REFERENCE_TIME start) {
  std::unique_lock<std::mutex> l(m_);
  // Stopping, flushing and ending count as free too, so the waiting caller gets out; the test
  // after the loop then refuses the frame.
  auto free = [&] { return queue_.size() < kQueue || flushing_ || exit_ || state_ == State::Stopped; };
  // While the thread waits for the front frame's time, room comes with the
  // clock: waiting to that time, a decoder held here waits on the clock as the
  // thread does, and a test that steps the clock sees both idle.
  while (!free()) {
    const uint64_t due = roomDueMs_;
    auto changed = [&] { return free() || roomDueMs_ != due; };
    if (due != kNoRoomDue && due > win32::ClockMs())
      room_.WaitUntil(l, due, changed);
    else
      room_.WaitFor(l, INFINITE, changed);
  }
  if (flushing_ || exit_ || state_ == State::Stopped) return false;
  queue_.push_back(Item{std::move(frame), timed, start});
  l.unlock();
  SetEvent(wake_);
  return true;
}

void Presenter::Run(IReferenceClock* clock, REFERENCE_TIME startTime) {
  {
    std::lock_guard<std::mutex> l(m_);
    ReleaseClock();
    clock_ = clock;
    if (clock_) clock_->AddRef();
    startTime_ = startTime;
    state_ = State::Running;
  }
  EnsureThread();
  SetEvent(wake_);
}

void Presenter::Pause() {
  {
    std::lock_guard<std::mutex> l(m_);
    // From stopped, one frame may show while paused.
    if (state_ == State::Stopped) prerolled_ = false;
    if (state_ == State::Running) prerolled_ = true;  // what shows stays while paused
    state_ = State::Paused;
  }
  EnsureThread();
  SetEvent(wake_);
}

void Presenter::Stop(bool join) {
  std::thread thread;
  {
    std::lock_guard<std::mutex> l(m_);
    state_ = State::Stopped;
    queue_.clear();
    ended_ = nullptr;
    ReleaseClock();
    // Moved out so that the join happens without m_, which the loop needs in order to see the stop
    // and return.
    if (join) thread = std::move(thread_);
  }
  room_.NotifyAll();
  SetEvent(wake_);
  if (thread.joinable()) thread.join();
}

void Presenter::BeginFlush() {
  {
    std::lock_guard<std::mutex> l(m_);
    flushing_ = true;
    queue_.clear();
    ended_ = nullptr;
    // Lets the first frame after the flush show even while paused, as after a seek.
    prerolled_ = false;
  }
  room_.NotifyAll();
  SetEvent(wake_);
}

void Presenter::EndFlush() {
  std::lock_guard<std::mutex> l(m_);
  flushing_ = false;
}

void Presenter::EndOfStream(std::function<void()> done) {
  {
    std::lock_guard<std::mutex> l(m_);
    if (flushing_ || exit_ || state_ == State::Stopped) return;
    ended_ = std::move(done);
  }
  EnsureThread();
  SetEvent(wake_);
}

uint64_t Presenter::Presented(REFERENCE_TIME* start) {
  std::lock_guard<std::mutex> l(presentLock_);
  if (start) *start = presentedStart_;
  return presented_;
}

void Presenter::Show(const std::shared_ptr<const Frame>& frame, REFERENCE_TIME start) {
  const View view = view_();
  gdi::PlaceVideoLayer(layer_, view.where);
  std::shared_ptr<gdi::VideoPicture> picture = pictures_->Take();
  const RECT& w = view.where.rect;
  const int width = w.right - w.left, height = w.bottom - w.top;
  RECT dest = view.dest;
  if (IsRectEmpty(&dest)) dest = RECT{0, 0, width, height};
  if (!renderer_.Render(*frame, Place(*frame, view.source, dest, view.fit), width, height, view.overlay.get(),
                        picture.get()))
    return;  // a frame that does not match its type shows nothing new
  // The picture and its count change together: what Presented reports is on the display.
  std::lock_guard<std::mutex> l(presentLock_);
  gdi::PresentVideo(layer_, std::move(picture));
  ++presented_;
  presentedStart_ = start;
}

void Presenter::Loop() {
  for (;;) {
    std::unique_lock<std::mutex> l(m_);
    SetRoomDue(kNoRoomDue);
    // Even when stopped, a changed view gets the shown frame drawn once more before the thread
    // ends.
    if (exit_ || (state_ == State::Stopped && !(viewChanged_ && shown_))) {
      running_ = false;
      return;
    }
    DWORD waitMs = INFINITE;
    std::shared_ptr<const Frame> next;
    REFERENCE_TIME nextStart = shownStart_;
    const bool mayShow = state_ == State::Running || (state_ == State::Paused && !prerolled_);
    if (!queue_.empty() && mayShow) {
      REFERENCE_TIME now = 0;
      // Without a running clock that gives a time, frames count as due at once.
      const bool clocked = state_ == State::Running && clock_ && SUCCEEDED(clock_->GetTime(&now));
      auto due = [&](const Item& i) { return !clocked || !i.timed || startTime_ + i.start <= now; };
      // By the clock, a late frame gives way to a later one that is due as well; without one each frame shows.
      while (clocked && queue_.size() > 1 && queue_[1].timed && due(queue_[1])) queue_.pop_front();
      if (due(queue_.front())) {
        next = queue_.front().frame;
        nextStart = queue_.front().timed ? queue_.front().start : -1;
        queue_.pop_front();
        if (state_ == State::Paused) prerolled_ = true;
      } else {
        // Turns 100 ns units into milliseconds, rounded up: 15,000 left gives 2 ms. Rounding down
        // would wake the thread before the frame is due.
        waitMs = static_cast<DWORD>((startTime_ + queue_.front().start - now + 9999) / 10000);
      }
      room_.NotifyAll();
    }
    if (!next && viewChanged_ && shown_) next = shown_;
    if (next) {
      viewChanged_ = false;
      shown_ = next;
      shownStart_ = nextStart;
      l.unlock();
      Show(next, nextStart);
      continue;
    }
    if (ended_ && queue_.empty()) {  // the last frame is on the screen
      // Moved out and cleared before the lock goes, so the end is reported once and done() may
      // call the presenter.
      std::function<void()> done = std::move(ended_);
      ended_ = nullptr;
      l.unlock();
      done();
      continue;
    }
    viewChanged_ = false;
    // Tells a caller waiting in Queue when the front frame will leave; the next pass clears it.
    if (waitMs != INFINITE) SetRoomDue(win32::ClockMs() + waitMs);
    l.unlock();
    WaitForSingleObject(wake_, waitMs);
  }
}

}  // namespace dshow::video
