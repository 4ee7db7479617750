// Temporaries of the atomic writes: those whose writer died go at the next
// write of their file and at start-up; those being written stay.
#include "win32/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "win32/home.h"

namespace {

namespace fs = std::filesystem;

// Writes args[1] into the file args[0]. "crash" dies before the rename;
// "wait" creates args[2] there and goes on once args[3] exists.
SARN_CHILD(AtomicWrite) {
  const std::string mode = args.at(1);
  win32::SetAtomicWriteHook([&](const std::string&) {
    if (mode == "crash") _exit(3);
    if (mode == "wait") {
      std::ofstream(args.at(2)).put('r');
      for (int i = 0; i < 2000 && !fs::exists(args.at(3)); ++i) usleep(5000);
    }
    return true;
  });
  return win32::WriteFileAtomic(args.at(0), mode) ? 0 : 1;
}

class AtomicFileTest : public sarn::test::HomeTest {
 protected:
  ~AtomicFileTest() override { win32::SetAtomicWriteHook(nullptr); }
  // The temporaries in a folder of the home.
  std::vector<std::string> Temporaries(const std::string& rel) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(home_.File(rel)))
      if (win32::IsAtomicWriteTemporary(e.path().filename().string())) out.push_back(e.path().filename().string());
    return out;
  }
};

TEST_F(AtomicFileTest, LeftoversOfDeadWritersGoAtTheNextWriteAndAtStartUp) {
  home_.Write("List/Cable.lst", "old");
  home_.Write("EPG/Data/epg.dat", "old");
  const std::string list = home_.File("List/Cable.lst"), epg = home_.File("EPG/Data/epg.dat");

  win32::SetAtomicWriteHook([](const std::string&) { return false; });  // this process fails before the rename
  EXPECT_FALSE(win32::WriteFileAtomic(list, "cut short"));
  win32::SetAtomicWriteHook(nullptr);
  EXPECT_EQ(sarn::test::RunChild("AtomicWrite", {list, "crash"}), 3);
  EXPECT_EQ(sarn::test::RunChild("AtomicWrite", {epg, "crash"}), 3);
  EXPECT_EQ(Temporaries("List").size(), 2u);
  EXPECT_EQ(Temporaries("EPG/Data").size(), 1u);
  EXPECT_EQ(home_.Read("List/Cable.lst"), "old");

  ASSERT_TRUE(win32::WriteFileAtomic(list, "new"));
  EXPECT_EQ(home_.Read("List/Cable.lst"), "new");
  EXPECT_TRUE(Temporaries("List").empty());
  EXPECT_EQ(Temporaries("EPG/Data").size(), 1u);  // another file's: left to its own next write

  std::string home = "--home=" + home_.Path(), error;
  char program[] = "quorvane";
  char* argv[] = {program, home.data(), nullptr};
  int argc = 2;
  ASSERT_TRUE(win32::InitHome(&argc, argv, &error)) << error;
  EXPECT_TRUE(Temporaries("EPG/Data").empty());
  EXPECT_EQ(home_.Read("EPG/Data/epg.dat"), "old");
}

TEST_F(AtomicFileTest, AWriteIntoAMissingFolderSaysThePathIsNotFound) {
  DWORD error = 0;
  EXPECT_FALSE(win32::WriteFileAtomic(home_.File("no/such/folder/f.png"), "x", &error));
  EXPECT_EQ(error, DWORD(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(fs::exists(home_.File("no")));
}

TEST_F(AtomicFileTest, TemporariesOfLiveWritersStay) {
  home_.Write("List/FM.lst", "old");
  const std::string file = home_.File("List/FM.lst");
  const std::string ready = home_.File("ready"), go = home_.File("go");
  sarn::test::Child writer("AtomicWrite", {file, "wait", ready, go});
  for (int i = 0; i < 2000 && !fs::exists(ready); ++i) usleep(5000);
  ASSERT_TRUE(fs::exists(ready));
  ASSERT_EQ(Temporaries("List").size(), 1u);
  const std::string live = Temporaries("List")[0];

  // Made-up leftovers: the live writer's pid on a file older than that
  // process (its pid was reused), this process's own pid, a pid that is gone.
  const std::string stale = ".FM.lst.sarn-tmp." + std::to_string(writer.pid()) + ".AbCdEf";
  const std::string mine = ".FM.lst.sarn-tmp." + std::to_string(getpid()) + ".AbCdEf";
  const std::string dead = ".FM.lst.sarn-tmp.999999999.AbCdEf";
  const std::string other = ".FM.lst.sarn-tmp.1.short";  // not a temporary's name
  for (const std::string& name : {stale, mine, dead, other}) home_.Write("List/" + name, "x");
  const fs::path stalePath = home_.File("List/" + stale);
  fs::last_write_time(stalePath, fs::last_write_time(stalePath) - std::chrono::hours(24 * 365 * 20));

  ASSERT_TRUE(win32::WriteFileAtomic(file, "mine"));
  EXPECT_EQ(Temporaries("List"), std::vector<std::string>{live});
  EXPECT_TRUE(fs::exists(home_.File("List/" + other)));

  std::ofstream(go).put('g');
  EXPECT_EQ(writer.Wait(), 0);
  EXPECT_EQ(home_.Read("List/FM.lst"), "wait");
  EXPECT_TRUE(Temporaries("List").empty());
}

}  // namespace
