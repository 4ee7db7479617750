// A list file that its load refused is kept by the saves of close until the
// user changes that list; a list that loaded normally is written as it is.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/MainFrame.h"
#include "list_home.h"
#include "sarn/temp_home.h"

namespace {

constexpr char kCableHeader[] = "KXPGLIST VERSION3.0  DCT";

using apptest::U32;

std::string Record(int number, int frequency, const char* name) {
  ProgramRecord r{};
  r.kind = 2;
  r.number = number;
  r.tuning.frequency = frequency;
  std::strncpy(r.name, name, sizeof r.name - 1);
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

ProgramNode* NewNode(int number, int frequency, const char* name) {
  auto* node = new ProgramNode{};
  std::string bytes = Record(number, frequency, name);
  std::memcpy(static_cast<ProgramRecord*>(node), bytes.data(), sizeof(ProgramRecord));
  return node;
}

using ListKeepTest = apptest::ListHomeTest<CMainFrame>;

TEST_F(ListKeepTest, ARefusedFileSurvivesTheSaveOfItsEmptyList) {
  const std::string good = std::string(kCableHeader) + U32(1) + Record(1, 474000, "One");
  const std::string writtenEmpty = std::string(kCableHeader) + U32(0);
  const struct {
    const char* what;
    bool exists;
    std::string content;
    bool kept;  // the file is left as it was
  } cases[] = {
      {"another kind's header", true, "KXPGLIST VERSION3.0  DTT" + U32(1) + Record(1, 474000, "One"), true},
      {"cut short before its count", true, std::string(kCableHeader).substr(0, 20), true},
      {"header without count", true, kCableHeader, true},
      {"empty file", true, "", true},
      {"no file", false, "", false},
      {"a whole file holding no record", true, writtenEmpty, false},
  };
  for (const auto& c : cases) {
    if (c.exists) home_.Write("List/Cable.lst", c.content);
    ProgramNode* list = frame_.LoadProgramList(kListCable, FALSE);
    EXPECT_EQ(list, nullptr) << c.what;
    EXPECT_EQ(frame_.IsListFileKept(kListCable), c.kept) << c.what;
    EXPECT_TRUE(frame_.SaveCableList(list)) << c.what;
    EXPECT_TRUE(frame_.SaveCableList(list)) << c.what;  // a second save keeps it too
    EXPECT_EQ(home_.Read("List/Cable.lst"), c.kept ? c.content : writtenEmpty) << c.what;
    std::remove(home_.File("List/Cable.lst").c_str());
  }
  // A file that loaded is written as its list is, empty when the user emptied it.
  home_.Write("List/Cable.lst", good);
  ProgramNode* list = frame_.LoadProgramList(kListCable, FALSE);
  ASSERT_NE(list, nullptr);
  CMainFrameLists::FreeProgramList(list);
  EXPECT_TRUE(frame_.SaveCableList(nullptr));
  EXPECT_EQ(home_.Read("List/Cable.lst"), writtenEmpty);
}

TEST_F(ListKeepTest, AChangedListIsWrittenOverTheRefusedFile) {
  const std::string broken = "KXPGLIST VERSION3.0  DTT" + U32(1) + Record(1, 474000, "Lost");
  const struct {
    const char* what;
    bool addRecord;  // the user added a channel, else emptied the list on purpose
  } cases[] = {{"channel added", true}, {"list replaced by an empty one", false}};
  for (const auto& c : cases) {
    home_.Write("List/Cable.lst", broken);
    frame_.m_pCableList = frame_.LoadProgramList(kListCable, FALSE);  // as start-up loads it
    ASSERT_EQ(frame_.m_pCableList, nullptr);
    ASSERT_TRUE(frame_.IsListFileKept(kListCable));
    frame_.SetCableList(c.addRecord ? NewNode(5, 506000, "Added") : nullptr);
    EXPECT_FALSE(frame_.IsListFileKept(kListCable)) << c.what;
    EXPECT_TRUE(frame_.SaveCableList(frame_.GetCableList())) << c.what;
    std::string expected = std::string(kCableHeader) + U32(c.addRecord ? 1 : 0);
    EXPECT_EQ(home_.Read("List/Cable.lst").substr(0, expected.size()), expected) << c.what;
    CMainFrameLists::FreeProgramList(frame_.GetCableList());
    frame_.m_pCableList = nullptr;
  }
}

TEST_F(ListKeepTest, EachListKeepsItsOwnFile) {
  // A broken favourites file next to a sound cable file: only the favourites file is kept.
  const std::string brokenFavorites = std::string(kCableHeader) + U32(1) + Record(1, 474000, "Fav");
  const std::string cableFile = std::string(kCableHeader) + U32(1) + Record(1, 474000, "One");
  home_.Write("Favorite List/MyFavorite.lst", brokenFavorites);
  home_.Write("List/Cable.lst", cableFile);
  frame_.m_pFavoriteList = frame_.LoadProgramList(kListFavorite, TRUE);
  frame_.m_pCableList = frame_.LoadProgramList(kListCable, FALSE);
  ASSERT_NE(frame_.m_pCableList, nullptr);
  EXPECT_TRUE(frame_.IsListFileKept(kListFavorite));
  EXPECT_FALSE(frame_.IsListFileKept(kListCable));
  EXPECT_TRUE(frame_.SaveFavoriteList(frame_.m_pFavoriteList));
  EXPECT_TRUE(frame_.SaveCableList(frame_.m_pCableList));
  EXPECT_EQ(home_.Read("Favorite List/MyFavorite.lst"), brokenFavorites);
  EXPECT_EQ(home_.Read("List/Cable.lst"), cableFile);
  CMainFrameLists::FreeProgramList(frame_.m_pCableList);
}

TEST(ListFolderTest, TheFirstSaveOnAFreshHomeMakesTheListFolders) {
  sarn::test::TempHome home;  // no "List" and no "Favorite List" folder yet
  CMainFrame frame;
  frame.m_strInstallPath = "C:";
  frame.CreateProgramListFile();
  ProgramNode* list = NewNode(1, 474000, "One");
  EXPECT_TRUE(frame.SaveCableList(list));
  EXPECT_TRUE(frame.SaveFavoriteList(list));
  EXPECT_EQ(home.Read("List/Cable.lst").substr(0, 28), std::string(kCableHeader) + U32(1));
  EXPECT_EQ(home.Read("Favorite List/MyFavorite.lst").size(), 28 + sizeof(ProgramRecord));
  CMainFrameLists::FreeProgramList(list);
}

}  // namespace
