// Trick play by play mode: the time-shift filter pushes in the live modes,
// the receive filter reads I-frames in the file modes, the splitter's
// subtitles are off while a file runs fast and come back only after a fast
// forward; other modes change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/TunerGraph.h"
#include "fake_com.h"
#include "fake_timeshift.h"
#include "receive/ReceiveInterfaces.h"
#include "tunergraph_access.h"

namespace {

using Log = std::vector<std::string>;

// Stands in for the receive filter: the four trick-play calls are logged and succeed, while the
// rest return E_NOTIMPL and leave no trace in the log.
class LoggingReceive : public FakeCom<IReceiveControl> {
 public:
  // The log is borrowed, not owned, and must outlive the fake.
  explicit LoggingReceive(Log* log) : log_(log) {}
  STDMETHODIMP StartFastForward() override { return Note("StartFastForward"); }
  // The argument is written into the entry, so the test also sees which value reached the filter.
  STDMETHODIMP StopFastForward(LONG v) override { return Note("StopFastForward " + std::to_string(v)); }
  STDMETHODIMP StartFastBackward() override { return Note("StartFastBackward"); }
  STDMETHODIMP StopFastBackward(LONG v) override { return Note("StopFastBackward " + std::to_string(v)); }
  STDMETHODIMP LoadFile(const char*) override { return E_NOTIMPL; }
  STDMETHODIMP GetPosition(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP Seek(LONGLONG) override { return E_NOTIMPL; }
  STDMETHODIMP GetLength(LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetState(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP CloseFile() override { return E_NOTIMPL; }

 private:
  HRESULT Note(const std::string& call) {
    log_->push_back(call);
    return S_OK;
  }
  Log* log_;
};

// Writes to the same log as the receive fake, which makes the order of calls across the two
// filters visible: subtitles go off before the fast run starts and come on after it stops.
class LoggingSubtitles : public FakeCom<ISplitterSubtitle> {
 public:
  explicit LoggingSubtitles(Log* log) : log_(log) {}
  STDMETHODIMP EnableOutput(int on) override {
    log_->push_back(on ? "subtitles on" : "subtitles off");
    return S_OK;
  }
  STDMETHODIMP SetCallback(SubtitleCallback) override { return E_NOTIMPL; }
  STDMETHODIMP GetCallback(SubtitleCallback*) override { return E_NOTIMPL; }
  STDMETHODIMP SetSubtitlePid(BYTE*, int) override { return E_NOTIMPL; }
  STDMETHODIMP GetSubtitleInfo(BYTE*) override { return E_NOTIMPL; }
  STDMETHODIMP SelectSubtitle(int, int) override { return E_NOTIMPL; }
  STDMETHODIMP SelectStream(int, BYTE*) override { return E_NOTIMPL; }

 private:
  Log* log_;
};

TEST(GraphTrickPlayTest, EachPlayModeDrivesItsOwnFilter) {
  enum Op { kStartForward, kEndForward, kStartBackward, kEndBackward };
  struct Case {
    int mode;
    Op op;
    // The exact calls in their order; an empty list means that no filter may be touched.
    Log calls;
    bool pushIdle;  // afterwards; it starts true
  } cases[] = {
      {kPlayLiveTv, kStartForward, {"SetReconnectDecoder 0", "StartPushForward 1"}, false},
      {kPlayLiveTv, kEndForward, {"SetReconnectDecoder 0", "EndPushForward 1"}, true},
      {kPlayLiveRadio, kStartBackward, {"SetReconnectDecoder 0", "StartPushBackward 1"}, false},
      {kPlayLiveRadio, kEndBackward, {"SetReconnectDecoder 0", "EndPushBackward 1"}, true},
      {kPlayFileTv, kStartForward, {"subtitles off", "StartFastForward"}, true},
      {kPlayFileTv, kEndForward, {"StopFastForward 1", "subtitles on"}, true},
      {kPlayFileRadio, kStartBackward, {"subtitles off", "StartFastBackward"}, true},
      {kPlayFileRadio, kEndBackward, {"StopFastBackward 1"}, true},  // the subtitles stay off
      {kPlayFm, kStartForward, {}, true},
      {kPlayNothing, kEndBackward, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SCOPED_TRACE(c.op);
    // Log, fakes and graph are new for each case, so no call or idle flag carries over. The log is
    // declared first and therefore destroyed last, after the objects that point to it.
    Log log;
    FakeTimeShift timeShift;
    timeShift.log = &log;
    LoggingReceive receive(&log);
    LoggingSubtitles subtitles(&log);
    CTunerGraph g;
    TunerGraphTestAccess::SetTimeShift(g, &timeShift);
    TunerGraphTestAccess::SetReceive(g, &receive);
    TunerGraphTestAccess::SetSplitterSubtitle(g, &subtitles);
    g.SetPlayMode(c.mode);
    // One operation runs per case, so the end cases start from an idle graph without a start
    // before them. The 1 handed to the end calls is what the file modes expect back, as in
    // "StopFastForward 1".
    switch (c.op) {
      case kStartForward: g.StartFastForward(); break;
      case kEndForward: g.EndFastForward(1); break;
      case kStartBackward: g.StartFastBackward(); break;
      case kEndBackward: g.EndFastBackward(1); break;
    }
    // Comparing whole vectors catches a call that is extra, absent or out of order.
    EXPECT_EQ(log, c.calls);
    // Only a start in a live mode clears the flag; the file modes leave it true because they do
    // not push through the time-shift filter.
    EXPECT_EQ(TunerGraphTestAccess::PushIdle(g), c.pushIdle);
    // The fakes live on the stack, so they are taken out before the graph is destroyed and its
    // destructor finds null in their place.
    TunerGraphTestAccess::SetTimeShift(g, nullptr);
    TunerGraphTestAccess::SetReceive(g, nullptr);
    TunerGraphTestAccess::SetSplitterSubtitle(g, nullptr);
  }
}

}  // namespace
