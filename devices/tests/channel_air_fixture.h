// A started receiver of the default air with a window that records what its
// threads send, program records of the air's services, and the live service
// played through the graph's own channel change.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "codecs/decoders.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "drivers/dvb_source.h"
#include "dshow/strmif.h"
#include "filtertest/wait_until.h"
#include "tunergraph_access.h"
#include "tuning_fixture.h"
#include "win32/window.h"

namespace devicetest {

using Message = std::tuple<UINT, WPARAM, LPARAM>;

// What the frame's window received, on the test's thread.
inline std::vector<Message>& SentToSink() {
  static std::vector<Message> messages;
  return messages;
}

inline LRESULT CALLBACK RecordingSinkProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m >= WM_USER) {
    SentToSink().emplace_back(m, w, l);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// Pictures or audio frames that came out of the graph's filter of that name; -1 without it.
inline LONG FramesOf(IGraphBuilder* graph, const wchar_t* name) {
  IBaseFilter* f = nullptr;
  if (FAILED(graph->FindFilterByName(name, &f)) || !f) return -1;
  codecs::DecoderSettings s;
  codecs::GetDecoderSettings(f, &s);
  f->Release();
  return s.framesDecoded;
}

class ChannelAirTest : public DefaultAirTest {
 protected:
  static constexpr int kIndex = 2;  // the graph's index in the device manager, in every message

  void SetUp() override {
    DefaultAirTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingSinkProc;
    wc.lpszClassName = "ChannelAirSink";
    RegisterClass(&wc);
    sink_ = CreateWindowEx(0, "ChannelAirSink", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    SentToSink().clear();
  }
  void TearDown() override {
    DestroyWindow(sink_);
    UnregisterClass("ChannelAirSink", nullptr);
    DefaultAirTest::TearDown();
  }

  // A started graph of a default receiver, reporting to the sink.
  std::unique_ptr<CTunerGraph> StartReceiver(int row, int decoderKind = 2) {
    auto graph = std::make_unique<CTunerGraph>();
    const DeviceRecord record = RecordOfRow(row);
    graph->SetDeviceInfo(&record);
    graph->SetDecoderKind(decoderKind);
    graph->SetWindows(sink_, sink_);
    graph->SetDeviceIndex(kIndex);
    EXPECT_TRUE(graph->Start());
    return graph;
  }

  // Handles the sink's messages until done() holds (false after 60 s).
  static bool PumpUntil(const std::function<bool()>& done) {
    return filtertest::WaitUntil([&] {
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      return done();
    });
  }
  // How often the sink was sent message.
  static int Sent(UINT message) {
    int n = 0;
    for (const Message& m : SentToSink()) n += std::get<0>(m) == message;
    return n;
  }
  static bool ChannelChanged() { return Sent(WM_CHANNEL_CHANGED) > 0; }

  // The record of a service of the carrier, with the stream values a scan
  // stores (tuned once on the graph to read the multiplex).
  static GraphProgram ServiceProgram(CTunerGraph& graph, const Tuning& tuning, const std::string& name) {
    GraphProgram program = Program(tuning);
    EXPECT_EQ(graph.TuneProgram(&program), 1) << "the carrier locks";
    IDvbSourceControl* self = nullptr;
    if (FAILED(TunerGraphTestAccess::SourceControl(graph)->QueryInterface(IID_DvbSourceSelf,
                                                                           reinterpret_cast<void**>(&self))))
      return program;
    auto stream = static_cast<drivers::DvbSource*>(self)->LockedStream();
    self->Release();
    if (!stream) return program;
    for (const auto& s : stream->tables.services) {
      if (s.name != name) continue;
      program.videoPid = s.videoPid;
      program.audioPids[0] = s.audioPids.at(0);
      program.streamValue1 = s.serviceId;
      program.streamValue2 = s.pmtPid;
      program.tv = s.videoPid ? 1 : 0;
    }
    EXPECT_NE(program.streamValue1, 0) << name << " is on the carrier";
    return program;
  }

  // Changes the graph to the service of Valley 1 and waits until its pictures
  // (or, for radio, its sound) come out.
  void PlayLive(CTunerGraph& graph, const std::string& name, GraphProgram* program) {
    *program = ServiceProgram(graph, {3, 474000, 8, 0}, name);
    ASSERT_EQ(graph.StartChannelChange(program), 1);
    ASSERT_TRUE(PumpUntil(ChannelChanged));
    IGraphBuilder* playback = TunerGraphTestAccess::PlaybackGraph(graph);
    const wchar_t* decoder = program->tv ? L"Video Decoder" : L"Audio Deocder";
    ASSERT_TRUE(PumpUntil([&] { return FramesOf(playback, decoder) > 0; })) << name << " plays";
  }

  HWND sink_ = nullptr;
};

}  // namespace devicetest
