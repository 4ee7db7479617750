// The positioner panel as a child of a page window that keeps the page
// messages, over a frame whose count-down dialog only notes its travel and a
// device manager that lists the receivers a test gives and notes every
// positioner command with the clock time it came at (from any thread).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DialogHome.h"
#include "RecordingDeviceManager.h"
#include "app/MainFrame.h"
#include "mfc/ui_test.h"
#include "satellite/Diseqc12Panel.h"
#include "scan/SetupMessages.h"
#include "win32/clock.h"

namespace sattest {

class MotorDevices : public apptest::RecordingDeviceManager {
 public:
  // One receiver per entry, by device index: its type (1, 2, 256 satellite).
  std::vector<int> receiverTypes = {1};
  // What PositionerGotoAngle answers and leaves in its outputs.
  int gotoResult = 1;
  double gotoAngle = 0.0, gotoElevation = 0.0;

  struct Command {
    std::string call;
    uint64_t at;  // clock ms
  };
  std::vector<Command> Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  std::vector<std::string> CommandCalls() const {
    std::vector<std::string> out;
    for (const auto& c : Commands()) out.push_back(c.call);
    return out;
  }
  void ClearCommands() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.clear();
  }

  int GetLastDeviceIndex() const override { return static_cast<int>(receiverTypes.size()); }
  int GetDeviceType(int index) const override {
    return index >= 0 && index < static_cast<int>(receiverTypes.size()) ? receiverTypes[index] : 0;
  }
  void SetTunerPower(BOOL on) override { Keep("SetTunerPower", on); }
  int SetLnbPower(BOOL on) override { return Keep("SetLnbPower", on), 1; }
  // The worker's steps (device -1) take this long in real time and are noted
  // when they end, as a command that is still on its way; inWorkerStep meanwhile.
  int workerStepMs = 0;
  std::atomic<bool> inWorkerStep{false};
  int PositionerDriveEast(int steps, int index) override {
    if (index < 0 && workerStepMs > 0) {
      inWorkerStep = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(workerStepMs));
      inWorkerStep = false;
    }
    return Keep("DriveEast", steps, index), 1;
  }
  int PositionerDriveWest(int steps, int index) override { return Keep("DriveWest", steps, index), 1; }
  int PositionerHalt(int index) override { return Keep("Halt", index), 1; }
  int PositionerSetEastLimit(int index) override { return Keep("SetEastLimit", index), 1; }
  int PositionerSetWestLimit(int index) override { return Keep("SetWestLimit", index), 1; }
  int PositionerDisableLimits(int index) override { return Keep("DisableLimits", index), 1; }
  int PositionerStoreZero(int index) override { return Keep("StoreZero", index), 1; }
  int PositionerGotoReference(int index) override { return Keep("GotoReference", index), 1; }
  int PositionerStorePosition(int position, int index) override { return Keep("StorePosition", position, index), 1; }
  int PositionerGotoAngle(double satellite, double longitude, double latitude, double* angle, double* elevation,
                          int index) override {
    char text[96];
    std::snprintf(text, sizeof text, "GotoAngle(%g,%g,%g,%d)", satellite, longitude, latitude, index);
    Add(text);
    if (gotoResult) *angle = gotoAngle, *elevation = gotoElevation;
    return gotoResult;
  }

 private:
  template <class... Args>
  void Keep(const char* name, Args... args) {
    std::string text = std::string(name) + "(";
    [[maybe_unused]] const char* sep = "";
    ((text += sep, text += std::to_string(static_cast<long long>(args)), sep = ","), ...);
    Add(text + ")");
  }
  void Add(std::string call) {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back({std::move(call), win32::ClockMs()});
  }
  mutable std::mutex mutex_;
  std::vector<Command> commands_;
};

class MotorFrame : public CMainFrame {
 public:
  explicit MotorFrame(CDeviceManager* devices) {
    m_pDeviceManager = devices;
    m_strInstallPath = "C:";
  }
  ~MotorFrame() override { m_pDeviceManager = nullptr; }
  void RunDrivingMotorDialog(int distance, ProgramRecord* program) override {
    driveDialogs.push_back(distance);
    EXPECT_EQ(program, nullptr);
  }
  std::vector<int> driveDialogs;  // the travel of each count-down
};

// A page window that keeps the WM_SETUP_CHANGED it gets as (wParam, lParam).
class SetupPage : public CWnd {
 public:
  SetupPage() {
    CreateEx(0, AfxRegisterWndClass(0), "page", WS_POPUP | WS_VISIBLE, 0, 0, 760, 440, nullptr, nullptr);
  }
  ~SetupPage() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETUP_CHANGED) changes.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<int, int>> changes;
};

class PositionerPanelTest : public apptest::DialogHomeTest {
 protected:
  PositionerPanelTest() : DialogHomeTest("satellite_tests") {}
  void SetUp() override {
    win32::UseVirtualClock(true);
    SetUpDialogs(&frame_, "String9=The dish cannot turn there.\n");
    // The default home's satellite database for the satellite combos.
    std::ifstream database(SARN_RESOURCE_DIR "/home/satellite.dll", std::ios::binary);
    if (database) home_.Write("satellite.dll", std::string(std::istreambuf_iterator<char>(database), {}));
    frame_.m_strMotorLongitude = "7.0";
    frame_.m_strMotorLatitude = "51.0";
    frame_.m_strMotorDegree = "-8.1";
    frame_.m_strMotorElevation = "38.2";
  }
  void TearDown() override {
    Close();
    DialogHomeTest::TearDown();
    mfc::test::Pump();
    win32::UseVirtualClock(false);
  }
  // The panel's window, shown in the page; false when it could not be made.
  bool Open() {
    panel_ = std::make_unique<CDiseqc12Panel>(&page_);
    if (!panel_->Create(CDiseqc12Panel::IDD, &page_)) return false;
    panel_->ShowWindow(SW_SHOW);
    mfc::test::Pump();
    return panel_->GetSafeHwnd() != nullptr;
  }
  void Close() {
    if (panel_ && panel_->GetSafeHwnd()) panel_->DestroyWindow();
    panel_.reset();
    mfc::test::Pump();
  }
  // Lists a satellite entry in a section's combo and chooses it, as the database would fill it.
  void ChooseSatellite(int section, const char* entry) {
    static constexpr int kCombos[5] = {1042, 1051, 1044, 1056, 1063};
    HWND combo = ::GetDlgItem(panel_->m_hWnd, kCombos[section]);
    const LRESULT at = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  void SelectRadio(int section) {
    for (int i = 0; i < 5; ++i)
      ::SendMessage(::GetDlgItem(panel_->m_hWnd, kMotorSatelliteRadioIds[i]), BM_SETCHECK,
                    i == section ? BST_CHECKED : BST_UNCHECKED, 0);
    mfc::test::Click(panel_.get(), kMotorSatelliteRadioIds[section]);
  }
  void SetText(int id, const char* text) { ::SetDlgItemTextA(panel_->m_hWnd, id, text); }
  std::string Text(int id) { return mfc::test::Text(panel_.get(), id); }
  bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(panel_->m_hWnd, id)) != FALSE; }
  void Click(int id) { mfc::test::Click(panel_.get(), id); }
  // A press and a release of a drive button as the mouse gives them.
  void Press(int id) {
    panel_->GetDriveButton(id)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    mfc::test::Pump();
  }
  void Release(int id) {
    panel_->GetDriveButton(id)->SendMessage(WM_LBUTTONUP, 0, 0);
    mfc::test::Pump();
  }

  MotorDevices devices_;
  MotorFrame frame_{&devices_};
  SetupPage page_;
  std::unique_ptr<CDiseqc12Panel> panel_;
};

}  // namespace sattest
