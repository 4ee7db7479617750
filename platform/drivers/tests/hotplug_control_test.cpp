// The simulated hardware's control tool reaching a running program: the change
// runs inside that program, among its windows and receivers.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "bda/ks.h"
#include "drivers/hotplug.h"
#include "drivers/receiver_state.h"
#include "sarn/child_process.h"
#include "sarn/run_command.h"
#include "sarn/temp_home.h"
#include "win32/control_request.h"
#include "win32/home.h"
#include "win32/message.h"
#include "win32/path.h"
#include "win32/power.h"
#include "win32/window.h"

namespace {

// The registration in the child, FindWindowA in the fixture and the tool's --class option all use
// this name; if one differed, the request would not find the program.
constexpr const char kClass[] = "HotplugControlled";

// Set inside the child process from its arguments. The test process has its own copy, which stays
// empty, and reads the same log through the fixture.
std::string g_log;
bool g_denySleep = false;

// Opening in append mode and closing again for each line puts the line in the file before the
// window procedure returns, so the test can read it while the program still runs.
void Log(const std::string& line) {
  std::ofstream f(g_log, std::ios::app);
  f << line << '\n';
}

LRESULT CALLBACK Heard(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DEVICECHANGE) {
    auto* hdr = reinterpret_cast<DEV_BROADCAST_HDR*>(l);
    // The name field exists only in the device-interface form of the structure, so the header's
    // type is checked before the cast; other changes are logged with an empty path.
    std::string path = hdr && hdr->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE
                           ? reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE*>(l)->dbcc_name
                           : "";
    Log((w == DBT_DEVICEREMOVECOMPLETE ? "removed " : w == DBT_DEVICEARRIVAL ? "arrived " : "other ") + path);
    return TRUE;
  }
  if (m == WM_POWERBROADCAST) {
    Log("power " + std::to_string(w));
    // Only the question is refused. The notices that follow it still get TRUE, and are logged like
    // the rest.
    return g_denySleep && w == PBT_APMQUERYSUSPEND ? BROADCAST_QUERY_DENY : TRUE;
  }
  // Stop posts WM_CLOSE, whose default handling destroys the window; this then ends the message
  // loop, and the child exits with 0.
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(h, m, w, l);
}

// A program of the suite: the installed hardware of home args[0], a window
// listening for the tuners' interface class, what it hears logged to args[1];
// args[2] == "deny" refuses sleep.
SARN_CHILD(ControlledProgram) {
  // Codes 90 to 92 tell apart the setup steps that can fail, since Stop expects exit code 0. The
  // home is set before the reload, which takes the hardware from it.
  if (args.size() < 3 || !win32::SetHomeFolder(args[0])) return 90;
  g_log = args[1];
  g_denySleep = args[2] == "deny";
  drivers::ConfigError err;
  if (!drivers::ReloadInstalledHardware(&err)) return 91;
  WNDCLASS wc{};
  wc.lpfnWndProc = Heard;
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, kClass, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DEV_BROADCAST_DEVICEINTERFACE filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = KSCATEGORY_BDA_NETWORK_TUNER;
  if (!h || !RegisterDeviceNotification(h, &filter, DEVICE_NOTIFY_WINDOW_HANDLE)) return 92;
  // GetMessage gives 0 for the quit message and -1 for an error, so the comparison with zero ends
  // the loop on both.
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  return 0;
}

// The test's side of the conversation: Start launches the child and finds its window, Tool runs
// the control program against it, Heard reads what the child logged, and Stop closes it.
class HotplugControlTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override { ASSERT_TRUE(win32::PopulateHome(home_.Path())); }

  // Starts the program and waits for its window.
  std::unique_ptr<sarn::test::Child> Start(const char* sleepMode = "allow") {
    auto c = std::make_unique<sarn::test::Child>("ControlledProgram",
                                                 std::vector<std::string>{home_.Path(), home_.File("heard.log"), sleepMode});
    // Polls for up to 2000 turns of 5 ms, about ten seconds. The loop is skipped when window_ is
    // already set, so a test that starts a second program has to clear it first.
    for (int i = 0; i < 2000 && !window_; ++i) {
      window_ = FindWindowA(kClass, nullptr);
      if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(window_);
    return c;
  }

  // The exit code doubles as a check of the child's setup: a failed step there returns 90 or more
  // instead of 0.
  void Stop(sarn::test::Child* c) {
    EXPECT_TRUE(PostMessage(window_, WM_CLOSE, 0, 0));
    EXPECT_EQ(c->Wait(), 0);
  }

  // The tool's output (stdout and stderr) and exit code.
  std::string Tool(const std::string& words, int* code) {
    int status = 0;
    // The redirection merges stderr into the captured text, so refusals can be matched whichever
    // stream they go to.
    std::string out = sarn::test::RunCommand(std::string(SARN_HARDWARE) + " --class " + kClass + " " + words + " 2>&1",
                                             &status);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }

  // Returns the whole log since the file was created. The file appears only with the first logged
  // line, so a program that heard nothing leaves none, and that has to read as an empty string.
  std::string Heard() { return home_.Read("heard.log"); }

  HWND window_ = nullptr;
};

TEST_F(HotplugControlTest, UnplugAndPlugReachTheRunningProgramsWindows) {
  auto program = Start();
  int code = -1;
  // [Receiver 1] of the default home is a dual receiver: two tuner rows.
  std::string out = Tool("unplug 1", &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("[Receiver 1] unplugged, 2 device notifications sent"), std::string::npos) << out;
  // The log is read without waiting, which relies on the tool returning only after the program's
  // window has handled the notifications.
  std::string heard = Heard();
  EXPECT_NE(heard.find("removed "), std::string::npos) << heard;
  EXPECT_NE(heard.find("#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\"), std::string::npos) << heard;
  EXPECT_EQ(heard.find("arrived"), std::string::npos) << heard;

  // Repeating the request is not an error: the exit code stays 0 and only the text tells that
  // nothing changed.
  out = Tool("unplug 1", &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("already unplugged"), std::string::npos) << out;

  out = Tool("plug 1", &code);
  EXPECT_EQ(code, 0) << out;
  // The log still holds the removals, but no arrival was in it after the first unplug, so a match
  // here comes from later requests.
  EXPECT_NE(Heard().find("arrived "), std::string::npos) << Heard();
  Stop(program.get());
}

TEST_F(HotplugControlTest, SleepGivesThePowerSequenceOrTheRefusal) {
  // The whole log is compared, so a missing, extra or reordered power event fails the case. A
  // refusal also has to show in the tool's exit code, 1 instead of 0.
  struct Case {
    const char* mode;
    int code;
    std::string heard;
  } cases[] = {
      {"allow", 0,
       "power " + std::to_string(PBT_APMQUERYSUSPEND) + "\npower " + std::to_string(PBT_APMSUSPEND) + "\npower " +
           std::to_string(PBT_APMRESUMESUSPEND) + "\npower " + std::to_string(PBT_APMRESUMEAUTOMATIC) + "\n"},
      {"deny", 1,
       "power " + std::to_string(PBT_APMQUERYSUSPEND) + "\npower " + std::to_string(PBT_APMQUERYSUSPENDFAILED) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Both cases share one home and Log appends, so the lines of the first program would otherwise
    // be counted with the second's.
    std::remove(home_.File("heard.log").c_str());
    // Without this Start would keep the handle of the closed window and return before the new
    // program has one.
    window_ = nullptr;
    auto program = Start(c.mode);
    int code = -1;
    std::string out = Tool("sleep", &code);
    EXPECT_EQ(code, c.code) << out;
    EXPECT_EQ(Heard(), c.heard);
    Stop(program.get());
  }
}

TEST_F(HotplugControlTest, BadRequestsAreRefusedWithAReason) {
  int code = -1;
  // No program has been started yet, so no window of the class exists and the tool has nobody to
  // ask; that has its own exit code, 3.
  std::string out = Tool("unplug 1", &code);
  EXPECT_EQ(code, 3) << out;
  EXPECT_NE(out.find("no running program"), std::string::npos) << out;

  auto program = Start();
  // Code 1 goes with well-formed requests for a receiver the home does not have, code 2 with words
  // that are malformed, such as a missing number, an extra word or an unknown verb.
  struct Case {
    const char* words;
    int code;
    const char* says;
  } cases[] = {
      {"unplug 9", 1, "no [Receiver 9] in hardware.ini"},
      {"plug-analog 42", 1, "no [Analog Receiver 42] in hardware.ini"},
      {"unplug 0", 2, "not a receiver number"},
      {"unplug x", 2, "not a receiver number"},
      {"unplug", 2, "usage"},
      {"sleep now", 2, "usage"},
      {"eject 1", 2, "usage"},
  };
  for (const Case& c : cases) {
    out = Tool(c.words, &code);
    EXPECT_EQ(code, c.code) << c.words << ": " << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.words << ": " << out;
  }
  // None of the refused requests may have sent a notification, not even a partial one.
  EXPECT_EQ(Heard(), "");

  // The library refuses what the tool would not send, and a name the program has no handler for.
  DWORD pid = 0;
  // Requests are addressed to a process, so the window's owner is looked up first.
  GetWindowThreadProcessId(window_, &pid);
  win32::ControlAnswer a;
  // The argument holds a line break, and the call itself fails; the next request is delivered, so
  // its call succeeds and the refusal arrives in the answer's ok flag and text.
  EXPECT_FALSE(win32::SendControlRequest(pid, "unplug", "1\n2", 1000, &a));
  EXPECT_TRUE(win32::SendControlRequest(pid, "eject", "", 1000, &a));
  EXPECT_FALSE(a.ok);
  EXPECT_NE(a.text.find("does not know the request eject"), std::string::npos) << a.text;
  EXPECT_EQ(win32::ControlTargets(kClass), std::vector<DWORD>{pid});
  EXPECT_TRUE(win32::ControlTargets("NoSuchClass").empty());
  Stop(program.get());
}

}  // namespace
