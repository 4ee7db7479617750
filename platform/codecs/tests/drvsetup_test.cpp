/*
 * Checks the driver setup calls against a temporary home folder that stands in for the Windows
 * tree. Each test writes a package under Driver, then makes the calls in their working order:
 * clean the staging folder, copy the package into it, delete the old driver files, install. The
 * calls share no handles, only files on disk, so the tests judge them by return codes and by what
 * lies in Windows and Temp afterwards. Links and file names that point out of the folders must
 * leave foreign files alone.
 */
#include "codecs/drvsetup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "sarn/temp_home.h"
#include "win32/library.h"

namespace {

namespace fs = std::filesystem;

// The product number names the package folder in hexadecimal, so 0x2A7B must stay in step with the
// 2A7B in kPackage.
constexpr int kProduct = 0x2A7B;
const char* const kPackage = "Driver/2A7B/";
const char* const kDrivers = "Windows/System32/drivers/";
const char* const kInf = "Windows/inf/";

class DrvSetupTest : public sarn::test::HomeTest {
 protected:
  // symlink_status looks at the entry itself and does not follow it, so a link counts as existing
  // even when its target is gone.
  bool Exists(const std::string& rel) const {
    std::error_code ec;
    return fs::exists(fs::symlink_status(home_.File(rel), ec));
  }
  void WritePackage() const {
    home_.Write(std::string(kPackage) + "kxbda.inf", "new inf");
    home_.Write(std::string(kPackage) + "kxbda.cat", "new cat");
    home_.Write(std::string(kPackage) + "readme.txt", "not installed");
    home_.Write(std::string(kPackage) + "x64/kxbda.sys", "64-bit driver");
    home_.Write(std::string(kPackage) + "x86/kxbda.sys", "32-bit driver");
    home_.Write(std::string(kPackage) + "x86/kxold.sys", "32-bit only");
  }
  // The launcher's order: clean, copy, remove the old driver, install.
  int Install(int product = kProduct) const {
    EXPECT_EQ(CleanTempDirectory(), 1);
    CopyAllDirectory_noprod_ni(product);
    // Any nonzero result means nothing to install; -1 keeps that apart from the 1 and 0 that the
    // last step returns.
    if (del_sys_inf_pnf_FAST(product) != 0) return -1;
    return UpdateDevice_prod_x64(product);
  }
};

TEST_F(DrvSetupTest, ReplacesTheOldDriverWithThePackage) {
  WritePackage();
  home_.Write("Windows/inf/KXBDA.INF", "old inf");  // names match without regard to case
  home_.Write("Windows/inf/kxbda.pnf", "old pnf");
  home_.Write(std::string(kDrivers) + "kxbda.sys", "old driver");
  home_.Write(std::string(kDrivers) + "other.sys", "someone else's");
  home_.Write(std::string(kInf) + "oem3.inf", "someone else's");

  ASSERT_EQ(CleanTempDirectory(), 1);
  // WritePackage writes six files and all are staged, even readme.txt and the x86 ones; the choice
  // of what to install comes later.
  EXPECT_EQ(CopyAllDirectory_noprod_ni(kProduct), 6);
  ASSERT_EQ(del_sys_inf_pnf_FAST(kProduct), 0);
  EXPECT_FALSE(Exists("Windows/inf/KXBDA.INF"));
  EXPECT_FALSE(Exists("Windows/inf/kxbda.pnf"));
  EXPECT_FALSE(Exists(std::string(kDrivers) + "kxbda.sys"));
  ASSERT_EQ(UpdateDevice_prod_x64(kProduct), 1);

  EXPECT_EQ(home_.Read(std::string(kDrivers) + "kxbda.sys"), "64-bit driver");
  EXPECT_FALSE(Exists(std::string(kDrivers) + "kxold.sys")) << "32-bit files stay out";
  EXPECT_EQ(home_.Read(std::string(kInf) + "kxbda.inf"), "new inf");
  // The package has no .pnf and the old one was deleted above, so this one was made by the
  // install.
  EXPECT_TRUE(Exists(std::string(kInf) + "kxbda.pnf"));
  EXPECT_EQ(home_.Read(std::string(kInf) + "kxbda.cat"), "new cat");
  EXPECT_FALSE(Exists(std::string(kInf) + "readme.txt"));
  EXPECT_EQ(home_.Read(std::string(kDrivers) + "other.sys"), "someone else's");
  EXPECT_EQ(home_.Read(std::string(kInf) + "oem3.inf"), "someone else's");
  EXPECT_TRUE(Exists("Temp/KXDrvSetup/2A7B/x86/kxold.sys")) << "the whole package is staged";

  EXPECT_EQ(CleanTempDirectory(), 1);
  EXPECT_FALSE(Exists("Temp/KXDrvSetup/2A7B"));
  EXPECT_EQ(home_.Read(std::string(kDrivers) + "kxbda.sys"), "64-bit driver") << "cleaning leaves the install";
}

TEST_F(DrvSetupTest, WithoutAPackageTheLauncherStops) {
  home_.Write(std::string(kDrivers) + "kxbda.sys", "old driver");
  WritePackage();  // of another product
  EXPECT_EQ(CleanTempDirectory(), 1);
  EXPECT_EQ(CopyAllDirectory_noprod_ni(0x1111), -1);
  // With nothing staged the delete step must return 1 before it touches the old driver, or the
  // machine would be left with none.
  EXPECT_EQ(del_sys_inf_pnf_FAST(0x1111), 1);
  EXPECT_EQ(UpdateDevice_prod_x64(0x1111), 0);
  EXPECT_EQ(home_.Read(std::string(kDrivers) + "kxbda.sys"), "old driver");

  // A package without an .inf is nothing to install either.
  home_.Write("Driver/1111/x64/kx.sys", "driver");
  EXPECT_EQ(CopyAllDirectory_noprod_ni(0x1111), 1);
  EXPECT_EQ(del_sys_inf_pnf_FAST(0x1111), 1);
}

TEST_F(DrvSetupTest, OutsideNamesAndLinksNeverLeaveTheFolders) {
  WritePackage();
  const std::string outside = home_.File("Outside");
  home_.Write("Outside/victim.sys", "keep me");
  home_.Write("Outside/x64/kxbda.sys", "foreign driver");
  // Names that would climb out or name another place, and links.
  home_.Write(std::string(kPackage) + "..\\..\\evil.inf", "escape");
  // To a POSIX file system a backslash is an ordinary character in a name, but code that splits
  // Windows paths would read these as climbs to a parent folder.
  home_.Write(std::string(kPackage) + "x64/..\\..\\..\\..\\evil.sys", "escape");
  home_.Write(std::string(kPackage) + "C:evil.sys", "escape");
  ASSERT_EQ(symlink((outside + "/victim.sys").c_str(), home_.File(std::string(kPackage) + "victim.sys").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/x64").c_str(), home_.File(std::string(kPackage) + "amd64").c_str()), 0);
  // An earlier install left a link where the driver goes.
  fs::create_directories(home_.File(kDrivers));
  // Writing through this link would overwrite victim.sys, so the install has to replace the link
  // with a regular file.
  ASSERT_EQ(symlink((outside + "/victim.sys").c_str(), home_.File(std::string(kDrivers) + "kxbda.sys").c_str()), 0);

  EXPECT_EQ(Install(), 1);
  EXPECT_EQ(home_.Read("Outside/victim.sys"), "keep me");
  EXPECT_EQ(home_.Read("Outside/x64/kxbda.sys"), "foreign driver");
  EXPECT_EQ(home_.Read(std::string(kDrivers) + "kxbda.sys"), "64-bit driver");
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(home_.File(std::string(kDrivers) + "kxbda.sys"))));
  for (const char* rel : {"evil.inf", "evil.sys", "Windows/evil.inf", "Windows/evil.sys", "Temp/evil.inf",
                          "Windows/System32/evil.sys", "Windows/System32/drivers/victim.sys"}) {
    EXPECT_FALSE(Exists(rel)) << rel;
  }

  // A staging folder replaced by a link: cleaning drops the link only.
  const std::string staging = home_.File("Temp/KXDrvSetup");
  fs::remove_all(staging);
  // A cleaner that followed the link would empty Outside; instead it has to end with a real, fresh
  // folder.
  ASSERT_EQ(symlink(outside.c_str(), staging.c_str()), 0);
  EXPECT_EQ(CleanTempDirectory(), 1);
  EXPECT_EQ(home_.Read("Outside/victim.sys"), "keep me");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(staging)));
}

TEST_F(DrvSetupTest, ReachableAsABuiltinLibrary) {
  codecs::RegisterDrvSetupLibrary();
  // The library is found by name only because it was registered first.
  HMODULE h = LoadLibraryA("KXDrvSetup64.dll");
  ASSERT_NE(h, nullptr);
  typedef int (*NoArg)();
  typedef int (*ProductArg)(int);
  auto clean = reinterpret_cast<NoArg>(GetProcAddress(h, "CleanTempDirectory"));
  auto copy = reinterpret_cast<ProductArg>(GetProcAddress(h, "CopyAllDirectory_noprod_ni"));
  auto del = reinterpret_cast<ProductArg>(GetProcAddress(h, "del_sys_inf_pnf_FAST"));
  auto update = reinterpret_cast<ProductArg>(GetProcAddress(h, "UpdateDevice_prod_x64"));
  ASSERT_TRUE(clean && copy && del && update);
  WritePackage();
  EXPECT_EQ(clean(), 1);
  EXPECT_EQ(copy(kProduct), 6);
  EXPECT_EQ(del(kProduct), 0);
  EXPECT_EQ(update(kProduct), 1);
  EXPECT_TRUE(FreeLibrary(h));
}

}  // namespace
