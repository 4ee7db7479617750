/*
 * Checks what the drive calls report for letters in a drive table: type, letter list, free space
 * and volume data. Tests add rows through the fixture's Map, which backs a letter with a folder of
 * the temporary home, and the destructor removes them again. C: and Z: are present without being
 * mapped here. Letters without a row and network paths cover the failure answers.
 */
#include "win32/drive.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "sarn/temp_home.h"

namespace {

class DriveTest : public sarn::test::HomeTest {
 protected:
  // Maps letter to a new folder of the home with the given row values.
  void Map(char letter, UINT type, const char* fs, int64_t freeBytes = -1, int64_t totalBytes = -1) {
    std::string dir = home_.File(std::string("drive_") + letter);
    mkdir(dir.c_str(), 0755);
    win32::DriveInfo d;
    d.letter = letter;
    d.hostRoot = dir;
    d.type = type;
    d.fsName = fs;
    d.freeBytes = freeBytes;
    d.totalBytes = totalBytes;
    d.label = "VIDEOS";
    d.serial = 0x1234ABCD;
    win32::MapDrive(d);
    // Remembered so that the destructor can take the letter out of the table again.
    mapped_ += letter;
  }
  // The table outlives the fixture, and a letter left behind would break the exact drive list
  // another test expects. This body runs before the base destructor, so the rows go before the
  // home does.
  ~DriveTest() override {
    for (char c : mapped_) win32::UnmapDrive(c);
  }
  std::string mapped_;
};

TEST_F(DriveTest, TypesComeFromTheTable) {
  Map('D', DRIVE_CDROM, "CDFS");
  Map('R', DRIVE_REMOVABLE, "FAT32");
  const struct {
    const char* root;
    UINT type;
  } cases[] = {
      {"C:\\", DRIVE_FIXED},          {"c:", DRIVE_FIXED},       {nullptr, DRIVE_FIXED},
      {"D:\\", DRIVE_CDROM},          {"r:/", DRIVE_REMOVABLE},  {"Q:\\", DRIVE_NO_ROOT_DIR},
      {"\\\\server\\share\\", DRIVE_REMOTE},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDriveTypeA(c.root), c.type) << (c.root ? c.root : "null");
}

TEST_F(DriveTest, LogicalDrivesListMappedLetters) {
  Map('D', DRIVE_CDROM, "CDFS");
  // Bit 0 stands for A:, so C:, D: and Z: are bits 2, 3 and 25.
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 25));
  char buf[64];
  // Three roots of four characters, each with its terminator, make 12. The closing extra
  // terminator is not counted on success, but a buffer that is too small gets the full need of 13,
  // as the 12-byte call below shows.
  ASSERT_EQ(GetLogicalDriveStringsA(sizeof buf, buf), 12u);
  EXPECT_EQ(std::string(buf, 13), std::string("C:\\\0D:\\\0Z:\\\0\0", 13));
  EXPECT_EQ(GetLogicalDriveStringsA(12, buf), 13u);
}

TEST_F(DriveTest, FreeSpaceFromTheRow) {
  const int64_t gib = 1LL << 30;
  Map('E', DRIVE_FIXED, "NTFS", 5 * gib, 10 * gib);
  ULARGE_INTEGER caller, total, totalFree;
  ASSERT_TRUE(GetDiskFreeSpaceExA("E:\\", &caller, &total, &totalFree));
  EXPECT_EQ(caller.QuadPart, 5ull * gib);
  EXPECT_EQ(totalFree.QuadPart, 5ull * gib);
  EXPECT_EQ(total.QuadPart, 10ull * gib);

  // The 32-bit answer never reports more than 2 GB.
  DWORD perCluster = 0, sector = 0, freeClusters = 0, clusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA("E:\\", &perCluster, &sector, &freeClusters, &clusters));
  EXPECT_EQ(sector, 512u);
  EXPECT_EQ(perCluster, 8u);
  // 8 sectors of 512 bytes make 4096. The limit 0x7FFFFFFF holds 524287 whole clusters, or
  // 2147479552 bytes, so the answer must lie within one cluster of the limit.
  const uint64_t cluster = uint64_t{perCluster} * sector;
  EXPECT_LE(freeClusters * cluster, 0x7FFFFFFFull);
  EXPECT_LE(clusters * cluster, 0x7FFFFFFFull);
  EXPECT_GT(freeClusters * cluster, 0x7FFFFFFFull - cluster);

  // Small sizes come through unclamped.
  Map('F', DRIVE_FIXED, "NTFS", 1 << 20, 64 << 20);
  ASSERT_TRUE(GetDiskFreeSpaceA("F:\\", &perCluster, &sector, &freeClusters, &clusters));
  // 1 MiB gives 256 clusters and 64 MiB gives 16384.
  EXPECT_EQ(freeClusters, (1u << 20) / 4096);
  EXPECT_EQ(clusters, (64u << 20) / 4096);
}

TEST_F(DriveTest, RealFreeSpaceWithoutRowValues) {
  ULARGE_INTEGER caller, total, totalFree;
  home_.Write("Rec/x", "");
  ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\rec", &caller, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  // The host disk's real numbers vary, so the order is checked instead: what the caller may use,
  // then all free space, then the total.
  EXPECT_LE(caller.QuadPart, totalFree.QuadPart);
  EXPECT_LE(totalFree.QuadPart, total.QuadPart);
  const struct {
    const char* dir;
    DWORD error;
  } failing[] = {
      {"C:\\NoSuchFolder", ERROR_PATH_NOT_FOUND},
      {"Q:\\", ERROR_INVALID_DRIVE},
      {"\\\\server\\share\\", ERROR_BAD_NETPATH},
  };
  for (const auto& c : failing) {
    EXPECT_FALSE(GetDiskFreeSpaceExA(c.dir, &caller, nullptr, nullptr)) << c.dir;
    EXPECT_EQ(GetLastError(), c.error) << c.dir;
  }
}

TEST_F(DriveTest, VolumeInformationOfAFat32Row) {
  Map('G', DRIVE_REMOVABLE, "FAT32");
  char label[32], fs[16];
  DWORD serial = 0, maxName = 0, flags = 0;
  ASSERT_TRUE(GetVolumeInformationA("G:\\", label, sizeof label, &serial, &maxName, &flags, fs, sizeof fs));
  EXPECT_STREQ(label, "VIDEOS");
  EXPECT_STREQ(fs, "FAT32");
  EXPECT_EQ(serial, 0x1234ABCDu);
  EXPECT_EQ(maxName, 255u);
  EXPECT_TRUE(flags & FILE_CASE_PRESERVED_NAMES);
  EXPECT_FALSE(flags & (FILE_PERSISTENT_ACLS | FILE_CASE_SENSITIVE_SEARCH | FILE_READ_ONLY_VOLUME));

  ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, nullptr, nullptr, &flags, fs, sizeof fs));
  EXPECT_STREQ(fs, "NTFS");
  EXPECT_TRUE(flags & FILE_PERSISTENT_ACLS);
  // FAT32 needs six bytes with its terminator, so a size of 5 is one short.
  EXPECT_FALSE(GetVolumeInformationA("G:\\", nullptr, 0, nullptr, nullptr, nullptr, fs, 5));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(GetVolumeInformationA("Q:\\", nullptr, 0, nullptr, nullptr, nullptr, fs, sizeof fs));
}

}  // namespace
