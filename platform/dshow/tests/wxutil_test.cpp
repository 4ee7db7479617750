#include "dshow/wxutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// Set when the thread that set it has ended (its thread-locals are destroyed
// last): after a join it must be set.
struct EndMark {
  std::atomic<bool>* ended = nullptr;
  ~EndMark() {
    if (ended) *ended = true;
  }
};
thread_local EndMark t_endMark;

class Worker final : public CAMThread {
 public:
  explicit Worker(std::function<void(Worker&)> body) : body_(std::move(body)) {}
  ~Worker() override { Close(); }
  DWORD ThreadProc() override {
    // The body may destroy this object: nothing of it is touched afterwards.
    std::function<void(Worker&)> body = body_;
    body(*this);
    return 0;
  }

 private:
  std::function<void(Worker&)> body_;
};

constexpr DWORD kWaitMs = 10000;

TEST(CAMThreadTest, AWorkerThatClosesItselfGoesOnAndIsJoinedByTheNextClose) {
  std::atomic<bool> ended{false};
  CAMEvent closed(TRUE), go(TRUE);
  Worker w([&](Worker& self) {
    t_endMark.ended = &ended;
    self.Close();
    closed.Set();
    go.Wait(kWaitMs);
  });
  ASSERT_TRUE(w.Create());
  ASSERT_TRUE(closed.Wait(kWaitMs)) << "a worker closing itself must not wait for itself";
  EXPECT_TRUE(w.ThreadExists());
  go.Set();
  w.Close();
  EXPECT_TRUE(ended) << "Close returned before the worker ended";
  EXPECT_FALSE(w.ThreadExists());
  EXPECT_TRUE(w.Create()) << "the object starts a worker again";
}

TEST(CAMThreadTest, AWorkerThatDestroysItsObjectIsJoinedAfterwards) {
  std::atomic<bool> ended{false};
  CAMEvent destroyed(TRUE);
  auto* w = new Worker([&](Worker& self) {
    t_endMark.ended = &ended;
    delete &self;
    destroyed.Set();
  });
  ASSERT_TRUE(w->Create());
  ASSERT_TRUE(destroyed.Wait(kWaitMs));
  CAMThread::JoinRetired();
  EXPECT_TRUE(ended);
}

}  // namespace
