/*
 * Checks how ShellExecute turns a URL into an argument list for a launcher hook, and that spawns
 * and help calls are only recorded. The fixture's launcher stores each list and reports success,
 * so the tests compare stored lists and returned codes without starting a program.
 */
#include "win32/shell.h"

#include <gtest/gtest.h>

#include <cstring>

#include "win32/registry.h"
#include "sarn/temp_home.h"

namespace {

class ShellTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    // The launcher holds a pointer to this fixture, so TearDown has to take it out before the
    // fixture is gone.
    win32::SetLauncher([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return true;
    });
  }
  void TearDown() override { win32::SetLauncher(nullptr); }
  std::vector<std::vector<std::string>> launched_;
};

TEST_F(ShellTest, UrlsOpenInTheRegisteredBrowserAsSeparateArguments) {
  // ShellExecute reports success with a value above 32. The space and the semicolon must stay
  // inside one argument.
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", "http://example.org/a b;rm", nullptr, nullptr, 1)), 32);
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_EQ(launched_[0], (std::vector<std::string>{"xdg-open", "http://example.org/a b;rm"}));

  const char cmd[] = "\"C:\\Programs\\Web Browser\\browse.exe\" -new \"%1\"";
  // The size counts the closing NUL, as REG_SZ data does. The quoted program path stays one
  // argument although it holds a space, and %1 becomes the URL.
  ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", REG_SZ, cmd, sizeof cmd), ERROR_SUCCESS);
  ShellExecute(nullptr, nullptr, "https://example.org/?q=1", nullptr, nullptr, 1);
  ASSERT_EQ(launched_.size(), 2u);
  EXPECT_EQ(launched_[1], (std::vector<std::string>{home_.File("Programs/Web Browser/browse.exe"), "-new",
                                                    "https://example.org/?q=1"}));
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "print", "http://x", nullptr, nullptr, 1)), SE_ERR_NOASSOC);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", "C:\\missing.txt", nullptr, nullptr, 1)), SE_ERR_FNF);
  EXPECT_EQ(launched_.size(), 2u);
}

TEST_F(ShellTest, SpawnAndHelpAreRecorded) {
  EXPECT_GT(_spawnl(P_NOWAIT, "C:\\Tools\\setup.exe", "setup.exe", "/quiet", nullptr), 0);
  auto s = win32::Spawns();
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.back().path, "C:\\Tools\\setup.exe");
  EXPECT_EQ(s.back().args, (std::vector<std::string>{"setup.exe", "/quiet"}));
  HtmlHelp(nullptr, "C:\\help.chm", HH_DISPLAY_TOPIC, 0);
  EXPECT_EQ(win32::HelpCalls().back().file, "C:\\help.chm");
  EXPECT_TRUE(launched_.empty());  // nothing really started
}

}  // namespace
