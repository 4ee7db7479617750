// The frame's saves on a full disk: each reports the failure and leaves the
// old file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/MainFrameLists.h"
#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "win32/path.h"

namespace {

// Runs each save of the frame in the home args[0] with files limited to a few
// bytes; the exit code names the first save that did not report the full disk.
SARN_CHILD(FrameSavesOnAFullDisk) {
  win32::SetHomeFolder(args.at(0));
  CMainFrameLists frame;
  frame.m_strInstallPath = "C:";
  frame.m_strLanguage = "English";
  frame.CreateProgramListFile();
  if (!sarn::test::LimitFileSize(16)) return 1;
  const struct {
    const char* what;
    std::function<BOOL()> save;
  } saves[] = {
      {"ini settings", [&] { return frame.ExchangeIniSettings(1); }},
      {"program classes", [&] { return frame.ExchangeProgramClasses(1); }},
      {"program list", [&] { return frame.SaveProgramList(nullptr, kListCable); }},
  };
  int code = 2;
  for (const auto& s : saves) {
    SetLastError(0);
    if (s.save() || GetLastError() != ERROR_DISK_FULL) {
      std::fprintf(stderr, "%s: last error %lu\n", s.what, static_cast<unsigned long>(GetLastError()));
      return code;
    }
    ++code;
  }
  return 0;
}

TEST(FrameFullDiskTest, EverySaveReportsItAndKeepsTheOldFiles) {
  sarn::test::TempHome home;
  const char* const files[] = {"NewPageSetting.ini", "WizardSetup.ini", "Class_English.ini", "List/Cable.lst"};
  for (const char* f : files) home.Write(f, "old\r\n");
  EXPECT_EQ(sarn::test::RunChild("FrameSavesOnAFullDisk", {home.Path()}), 0);
  for (const char* f : files) EXPECT_EQ(home.Read(f), "old\r\n") << f;
}

}  // namespace
