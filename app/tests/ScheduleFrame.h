// A frame for the main-tick and schedule tests: the window-mode tests' frame
// (a window, the five video windows, the recording device manager) with the
// main tick running on the virtual clock, and the frame operations of other
// work (channel start, device change, recording start and end, the stops)
// noted among the device calls as "frame.Name(args)". Its recording start does what the recording start
// does to the block: state 4 and the scheduled end as recordEnd.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "WindowModesFrame.h"
#include "frame_window.h"
#include "message_boxes.h"
#include "popup_window.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "app/resource.h"
#include "mfc/ui_test.h"
#include "recording/ScheduleItem.h"
#include "win32/clock.h"
#include "win32/scripted.h"
#include "win32/window.h"

namespace apptest {

class ScheduleFrame : public ModesFrame {
 public:
  ScheduleFrame() : ModesFrame(true) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = ModesFrame::WindowProc(message, wParam, lParam);
    if (message == WM_CREATE && result == 0) m_uTimerMainTick = SetTimer(TIMER_MAIN_TICK, 1000, nullptr);
    return result;
  }

  void PlayChannel(ProgramRecord* record) override {
    Note("PlayChannel(" + std::to_string(record ? record->number : -1) + ")");
    parentalAtPlay = m_bParentalQuestion != FALSE;
    if (record) m_currentProgram = *record;
  }
  void OnCurrentDeviceChanged(int device, int) override {
    Note("OnCurrentDeviceChanged(" + std::to_string(device) + ")");
    devices->current = device;
    m_nCurrentDevice = device;
  }
  void BeginRecording() override {
    const time_t stop = m_scheduledStopTime.GetTime();
    Note("BeginRecording(" + std::to_string(m_currentProgram.number) + "," + std::to_string(m_nRecordLengthMinutes) +
         "," + (stop ? std::string(CTime(stop).Format("%d %H:%M:%S")) : std::string("-")) + ")@" +
         std::string(CTime::GetCurrentTime().Format("%d %H:%M:%S")));
    const int device = devices->current;
    devices->states[device] = 4;
    if (DeviceActivity* block = ActivityOf(device)) {
      block->recordEnd = stop;
      block->recordSeconds = 0;
      block->recordMinutes = m_nRecordLengthMinutes;
      block->playStart = CTime::GetCurrentTime().GetTime();
    }
  }
  void StopAndReturnToLive() override {
    Note("StopAndReturnToLive");
    devices->states[devices->current] = 1;
  }
  void StopDevice(int device) override {
    Note("StopDevice(" + std::to_string(device) + ")");
    devices->states[device] = 2;
  }
  void FinishRecording(int device) override {
    Note("FinishRecording(" + std::to_string(device) + ")@" + std::string(CTime::GetCurrentTime().Format("%d %H:%M:%S")));
  }
  void HibernateAfterScheduledRecording() override { Note("Hibernate"); }

  // The panel's displays, newest last: operate state, and the clock as "hh:mm:ss".
  std::vector<int> operateStates;
  std::string clock, timeShiftClock;
  bool parentalAtPlay = true;  // the parental question was armed when a channel last played

 protected:
  void ShowPanelOperateState(int state) override { operateStates.push_back(state); }
  void ShowPanelClock(int seconds) override { clock = Hms(seconds); }
  void ShowPanelTimeShiftTime(int seconds) override { timeShiftClock = Hms(seconds); }

 private:
  static std::string Hms(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
  }
};

// Local time in the test's zone (Europe/Berlin).
inline CTime Local(int y, int mo, int d, int h, int mi, int s = 0) { return CTime(y, mo, d, h, mi, s); }

class ScheduleTest : public OwnFrameTest<ScheduleFrame> {
 protected:
  void SetUp() override {
    ResourceHomeTest::SetUp();
    ASSERT_TRUE(win32::SetTimeZone("Europe/Berlin"));
    languageFile_.Use(home_, "String201=Channel %s is in no list\n");
    g_bSwitchW = FALSE;
    win32::UseVirtualClock(true);
    DropLeftQuit();  // a frame of an earlier test may have left its quit behind, which would end every pump
    CollectNotices();  // a box nobody answers would hold the test
  }
  void TearDown() override {
    Close();
    win32::UseVirtualClock(false);
    win32::SetTimeZone("");
    win32::ClearModalScripts();
    g_bSwitchW = FALSE;
  }
  void Close() {
    if (frame_ && ::IsWindow(window_)) {
      CMainFrameLists::FreeProgramList(frame_->m_pFavoriteList);
      CMainFrameLists::FreeProgramList(frame_->m_pAnalogList);
      frame_->m_pFavoriteList = frame_->m_pAnalogList = nullptr;
    }
    OwnFrameTest::Close();
    devices_ = std::make_unique<RecordingDeviceManager>();
    win32::ClearModalScripts();
    notices_.clear();
    CollectNotices();
  }

  // A shown frame whose main tick runs from now = at; device 0 live and current.
  ScheduleFrame* Open(CTime at) {
    win32::SetVirtualTime(at.GetTime());
    devices_->states[0] = 1;
    devices_->playModes[0] = 1;
    auto* frame = new ScheduleFrame;
    frame->devices = devices_.get();
    frame_ = OpenFrameWindow(frame, devices_.get(), &window_);
    if (!frame_) return nullptr;
    frame_->CreateProgramListFile();
    ShowFrame(frame_, nullptr);
    devices_->calls.clear();
    return frame_;
  }
  // A favourite the schedule finds by its name and tuning.
  ProgramNode* AddFavorite(int number, const char* name, int kind = kSourceTerrestrial) {
    auto* node = new ProgramNode{};
    node->kind = kind;
    node->number = number;
    node->tv = 1;
    node->tuning.frequency = 474000 + number * 8000;
    node->tuning.symbolRate = 6900;
    std::snprintf(node->name, sizeof node->name, "%s", name);
    std::snprintf(node->displayName, sizeof node->displayName, "%d %s", number, name);
    node->pNext = frame_->m_pFavoriteList;
    frame_->m_pFavoriteList = node;
    return node;
  }
  // An analog channel the schedule finds by its name alone.
  ProgramNode* AddAnalog(int number, const char* name) {
    auto* node = new ProgramNode{};
    node->kind = kSourceAnalog;
    node->number = number;
    node->tv = 1;
    std::snprintf(node->name, sizeof node->name, "%s", name);
    std::snprintf(node->displayName, sizeof node->displayName, "%s", name);
    node->pNext = frame_->m_pAnalogList;
    frame_->m_pAnalogList = node;
    return node;
  }
  // A schedule item for a favourite from start to end (end's date as the editor stores it).
  CScheduleItem* AddItem(const ProgramNode* channel, int mode, CTime start, CTime end, int weekly = 0, int loopRange = 0,
                         int loopTimes = 0) {
    auto* item = new CScheduleItem;
    item->ChannelName(channel ? channel->name : "Nowhere");
    item->Frequency(channel ? channel->tuning.frequency : 1);
    item->SymbolRate(channel ? channel->tuning.symbolRate : 1);
    item->RecordMode(mode);
    item->SetStartTime(start);
    item->SetEndTime(end);
    item->Weekly(weekly);
    item->LoopRange(loopRange);
    item->LoopTimes(loopTimes);
    item->StartWeekDay(LocalWeekdayOf(start) + 1);
    frame_->m_scheduleList.Add(item);
    return item;
  }
  static int LocalWeekdayOf(CTime t) {
    std::tm tm{};
    t.GetLocalTm(&tm);
    return tm.tm_wday;
  }
  // Moves the clock on to at (or by ms in one step: a blocked interface thread), handling what falls due.
  void RunTo(CTime at, DWORD stepMs = 1000) {
    for (CTime now = CTime::GetCurrentTime(); now < at; now = CTime::GetCurrentTime()) {
      const long long left = (static_cast<long long>(at.GetTime()) - now.GetTime()) * 1000;
      win32::AdvanceClock(std::min<long long>(stepMs, left));
      mfc::test::Pump();
    }
  }
  // The frame steps noted, in order.
  std::vector<std::string> FrameCalls() const { return devices_->CallsOf("frame."); }
  // Answers the notice boxes, keeping their texts in notices_.
  void CollectNotices(int boxes = 16) { AnswerMessageBoxes(&notices_, boxes); }

  std::unique_ptr<RecordingDeviceManager> devices_ = std::make_unique<RecordingDeviceManager>();
  std::vector<std::string> notices_;
};

}  // namespace apptest
