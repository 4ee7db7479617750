// The country and channel table file: country lines and channel rows as the
// file may hold them (good, long, broken), the sharing of tables, the limits
// a downloaded file meets, the shipped file of a new home; the TV-autotune
// keys and the analog channel file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sarn/temp_home.h"
#include "scan/CountryTable.h"
#include "win32/atomic_file.h"
#include "win32/registry.h"

namespace {

// Checks how CCountryTable reads country and channel text, which tables it keeps, and what it
// publishes to the registry, then how analog channel records are written and read back. Most tests
// write a file into the temporary home, load it through the fixture's table_ and flatten the
// resulting linked list with RowsOf so that it can be compared in one step. KeyValues does the
// same for a registry key. The last argument of GetChannelTable decides the publishing: 1 writes
// the broadcast key, 0 the cable key and 2 neither. A test may load several files into the same
// table_, and the counts it then expects are those of the latest load alone.
const char kBroadcastKey[] = "SOFTWARE\\Microsoft\\TV System Services\\TVAutoTune\\TS0-0";
const char kCableKey[] = "SOFTWARE\\Microsoft\\TV System Services\\TVAutoTune\\TS0-1";

using Rows = std::vector<std::pair<int, int>>;  // (frequency kHz, channel)

// A null list gives an empty vector, so a table without rows can be compared like any other.
Rows RowsOf(const AnalogChannelNode* list) {
  Rows rows;
  for (; list; list = list->pNext) rows.emplace_back(list->frequency, list->channel);
  return rows;
}

// Reads from the build machine's own disk, not from the temporary home. Binary mode keeps the CR
// of a CR LF, which counts towards the line lengths checked later. A file that cannot be opened
// gives an empty string.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The REG_DWORD values of a key, name -> data; empty when the key is missing.
std::map<std::string, DWORD> KeyValues(const char* path) {
  std::map<std::string, DWORD> values;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  // Values are enumerated by index until the first call that fails, which is normally the one past
  // the last value.
  for (DWORD i = 0;; ++i) {
    char name[64];
    // RegEnumValueA overwrites both lengths with the sizes it returned, so they are set anew on
    // every pass. Otherwise a short name such as "5" would leave too small a buffer length for
    // "21".
    DWORD nameLen = sizeof name, type = 0, data = 0, dataLen = sizeof data;
    if (RegEnumValueA(key, i, name, &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(&data), &dataLen) !=
        ERROR_SUCCESS)
      break;
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
    values[name] = data;
  }
  RegCloseKey(key);
  return values;
}

// Makes the key hold exactly these values. Deleting it first drops what an earlier round left; the
// result is not checked because the key may not exist yet.
void SetKeyValues(const char* path, const std::map<std::string, DWORD>& values) {
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, data] : values)
    RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(key);
}

class CountryTableTest : public sarn::test::HomeTest {
 protected:
  // Disarms the injected registry failures, so that none carries over into the next test.
  void TearDown() override { win32::FailRegistryCalls(0, 0); }

  // Loads text as "C:\KXDB_NEW.txt".
  CountryRecord* Load(const std::string& text) {
    home_.Write("KXDB_NEW.txt", text);
    return table_.LoadCountryList("C:\\KXDB_NEW.txt");
  }
  // Wraps lines in the list's frame. They must bring their own line ends, since END follows
  // directly; table sections are appended after the returned text.
  static std::string CountryFile(const std::string& lines) { return "COUNTRYLIST\nBEGIN\n" + lines + "END\n"; }

  CCountryTable table_;
};

// Country lines, each alone in the list.
TEST_F(CountryTableTest, CountryLinesGiveTheirFieldsAndCodes) {
  // Longer than the 49 characters a field keeps, so the expected text is std::string(49, 'N').
  const std::string longName(60, 'N');
  // A valid line kept apart because its length is needed: 1023 - wide.size() blanks in front of it
  // bring the line to exactly 1023 characters before the CR.
  const std::string wide = "44, F_UNI_CABLE, AnalogVideo_PAL_I, F_UK__BROAD, AnalogVideo_PAL_I, F_DTV_8M, Wide, 1, 1";
  // The members after country have defaults, so a case whose line is dropped gives just its label,
  // the line and false.
  const struct Case {
    const char* what;
    std::string line;
    bool country;
    int code = 0;
    // In the order the line holds them, between the leading code and the two closing flags: cable
    // table, first standard, broadcast table, second standard, digital table, name. The codes
    // below are in a different order.
    std::string cable = {}, std1 = {}, broadcast = {}, std2 = {}, digital = {}, name = {};
    int codes[5] = {};  // std1, std2, cable, broadcast, digital
    int offCentre = 0, lcn = 0;
  } cases[] = {
      {"nine fields, a blank after the name",
       "33, F_UNI_CABLE, AnalogVideo_PAL_B, F_WEU_BROAD, AnalogVideo_PAL_G, F_DTV_7&8M, Germany , 0, 1", true, 33,
       "F_UNI_CABLE", "AnalogVideo_PAL_B", "F_WEU_BROAD", "AnalogVideo_PAL_G", "F_DTV_7&8M", "Germany",
       {0x10, 0x40, 512, 0x20000, 16}, 0, 1},
      {"blanks, tabs and outer commas around fields",
       ",\t1 ,F_USA_CABLE,AnalogVideo_NTSC_M,  F_USA_BROAD,AnalogVideo_NTSC_M_J , F_ATSC_6,\tUSA\t, 1 , 0 ,,", true,
       1, "F_USA_CABLE", "AnalogVideo_NTSC_M", "F_USA_BROAD", "AnalogVideo_NTSC_M_J", "F_ATSC_6", "USA",
       {0x1, 0x2, 256, 0x10000, 32}, 1, 0},
      {"digital names by their beginning, unknown names give 0",
       "7, F_NEW_CABLE, AnalogVideo_SECAM_K1, f_eeu_broad, Analog_Other, F_DTV_8M_HD, Russia, 0, 0", true, 7,
       "F_NEW_CABLE", "AnalogVideo_SECAM_K1", "f_eeu_broad", "Analog_Other", "F_DTV_8M_HD", "Russia",
       {0x20000, 0, 0, 0x2000000, 4}, 0, 0},
      {"fewer than nine fields: the rest fills the leading fields", "33, F_UNI_CABLE, X", true, 33, "33", "33", "33",
       "33", "33", "33", {0, 0, 0, 0, 0}, 0, 0},
      {"fields of more than 49 characters are cut",
       "44, " + longName + ", AnalogVideo_PAL_I, F_UK__BROAD, AnalogVideo_PAL_I, F_DTV_8M, " + longName + ", 1, 1",
       true, 44, std::string(49, 'N'), "AnalogVideo_PAL_I", "F_UK__BROAD",
       "AnalogVideo_PAL_I", "F_DTV_8M", std::string(49, 'N'), {0x100, 0x100, 0, 0x800000, 4}, 1, 1},
      {"numbers that do not parse or overflow read 0",
       "99999999999999999999, F_UNI_CABLE, AnalogVideo_PAL_B, F_WEU_BROAD, AnalogVideo_PAL_G, F_DTV_8M, Nowhere, "
       "on, -",
       true, 0, "F_UNI_CABLE", "AnalogVideo_PAL_B", "F_WEU_BROAD", "AnalogVideo_PAL_G", "F_DTV_8M", "Nowhere",
       {0x10, 0x40, 512, 0x20000, 4}, 0, 0},
      {"a line of 1023 characters before its CR LF is read whole", std::string(1023 - wide.size(), ' ') + wide + "\r",
       true, 44,
       "F_UNI_CABLE", "AnalogVideo_PAL_I", "F_UK__BROAD", "AnalogVideo_PAL_I", "F_DTV_8M", "Wide",
       {0x100, 0x100, 512, 0x800000, 4}, 1, 1},
      {"a blank line adds no country", "  , ", false},
      {"a line over 1023 characters adds no country, nor does its tail",
       std::string(1030, ' ') + "44, F_UNI_CABLE, AnalogVideo_PAL_I, F_UK__BROAD, AnalogVideo_PAL_I, F_DTV_8M, Tail, 0, 0",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second country shows where the tested line ended. If the line is taken, the count is 2
    // and Next comes second; if it is dropped, the count is 1 and Next is the head. A tail wrongly
    // read as a line of its own would raise the count.
    CountryRecord* list = Load(CountryFile(c.line + "\n" + "1, a, b, c, d, e, Next, 0, 0\n"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(table_.m_nCountryCount, c.country ? 2 : 1);
    if (!c.country) {
      EXPECT_STREQ(list->name, "Next");
      continue;
    }
    EXPECT_EQ(list->code, c.code);
    // The expected side is a std::string, so the texts are compared. Against a literal, EXPECT_EQ
    // would compare addresses, which is why the checks on "Next" use EXPECT_STREQ.
    EXPECT_EQ(list->cableTable, c.cable);
    EXPECT_EQ(list->videoStandard1, c.std1);
    EXPECT_EQ(list->broadcastTable, c.broadcast);
    EXPECT_EQ(list->videoStandard2, c.std2);
    EXPECT_EQ(list->digitalTable, c.digital);
    EXPECT_EQ(list->name, c.name);
    EXPECT_EQ(list->videoStandard1Code, c.codes[0]);
    EXPECT_EQ(list->videoStandard2Code, c.codes[1]);
    EXPECT_EQ(list->cableTableCode, c.codes[2]);
    EXPECT_EQ(list->broadcastTableCode, c.codes[3]);
    EXPECT_EQ(list->digitalTableCode, c.codes[4]);
    EXPECT_EQ(list->offCentreDefault, c.offCentre);
    EXPECT_EQ(list->lcnDefault, c.lcn);
    ASSERT_NE(list->pNext, nullptr);
    EXPECT_STREQ(list->pNext->name, "Next");
  }
}

// Channel lines, each alone in a table section before the row 600000, 5.
TEST_F(CountryTableTest, ChannelLinesAddEndOrAreSkipped) {
  // What a line does to the reading of its section: it adds a row, closes the table so that the
  // row after it is lost too, or is passed over while reading goes on. A blank line or a channel
  // that reads 0 closes; a channel outside 1 to 999, a missing channel or a frequency that is 0,
  // overflows or is no number is passed over.
  enum Outcome { kAdds, kEnds, kSkipped };
  const struct Case {
    std::string line;
    Outcome outcome;
    std::pair<int, int> row = {};
  } cases[] = {
      {"474000, 21", kAdds, {474000, 21}},
      {" ,474000 , 8 ,, ", kAdds, {474000, 8}},
      {"E21, 474000, 8", kAdds, {474000, 8}},
      {"474000, 0", kEnds},
      {"474000, x", kEnds},
      {"", kEnds},
      {"abc, 21", kSkipped},
      {"474000, 1000", kSkipped},
      {"474000, -3", kSkipped},
      {"99999999999, 21", kSkipped},
      {"0, 21", kSkipped},
      {"474000", kSkipped},
      {std::string(1030, '1') + ", 21", kSkipped},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters because one case is a line of more than 1030.
    SCOPED_TRACE(c.line.substr(0, 40));
    ASSERT_NE(Load(CountryFile("49, T_CAB, s, T_BRO, s, T_DIG, Germany, 0, 0\n") + "T_DIG\nBEGIN\n" + c.line +
                   "\n600000, 5\nEND\n"),
              nullptr);
    // The row 600000, 5 tells the outcomes apart. "474000, 21" gives both rows, "abc, 21" leaves
    // just 600000, 5, and "474000, 0" leaves nothing.
    Rows want;
    if (c.outcome == kAdds) want.push_back(c.row);
    if (c.outcome != kEnds) want.emplace_back(600000, 5);
    // For a closing line the table has no rows and the lookup gives null, which RowsOf turns into
    // the empty vector expected here.
    EXPECT_EQ(RowsOf(table_.GetChannelTable(table_.GetTableList(), "T_DIG", 2)), want);
  }
}

TEST_F(CountryTableTest, TablesLoadOncePerNameInBroadcastCableDigitalOrder) {
  ASSERT_NE(Load(ReadHostFile(SARN_FIXTURE_DIR "/kxdb_small.txt")), nullptr);
  EXPECT_EQ(table_.m_nCountryCount, 2);
  // Germany's broadcast, cable, digital; the United Kingdom's broadcast and cable
  // ("f_dtv_8m" is Germany's table).
  std::vector<std::pair<std::string, int>> tables;
  // Walks the list in load order. The count is taken from the table itself, so a table with no
  // rows shows up as well.
  for (ChannelTable* t = table_.GetTableList(); t; t = t->pNext) tables.emplace_back(t->name, t->count);
  const std::vector<std::pair<std::string, int>> want = {
      {"F_WEU_BROAD", 2}, {"F_UNI_CABLE", 3}, {"F_DTV_8M", 3}, {"F_UK__BROAD", 2}, {"F_MISSING_CABLE", 0}};
  EXPECT_EQ(tables, want);
  EXPECT_EQ(table_.m_nTableCount, 5);
  EXPECT_EQ(table_.GetTableList()->kind, kBroadcastTable);
  EXPECT_EQ(table_.GetTableList()->pNext->kind, kCableTable);
  EXPECT_EQ(table_.GetTableList()->pNext->pNext->kind, kDigitalTable);

  // Found although the case differs from the file's "United Kingdom"; names are compared without
  // regard to case.
  CountryRecord* uk = CCountryTable::FindCountry(table_.m_pCountries, "united kingdom", 44);
  ASSERT_NE(uk, nullptr);
  // The row "0, 0" ends the table: 626000 is not read and no bogus row is added.
  const Rows digital = {{474000, 8}, {522000, 8}, {618000, 8}};
  // The country's own spelling "f_dtv_8m" reaches the table stored as "F_DTV_8M", so sharing a
  // table does not depend on case.
  EXPECT_EQ(RowsOf(table_.GetChannelTable(table_.GetTableList(), uk->digitalTable, 2)), digital);
  // A table that is in the list with 0 rows gives null, just like a name that is not in the list
  // at all. A caller cannot tell the two apart by the result.
  EXPECT_EQ(table_.GetChannelTable(table_.GetTableList(), "F_MISSING_CABLE", 2), nullptr);
  EXPECT_EQ(table_.GetChannelTable(table_.GetTableList(), "F_NONE", 2), nullptr);
  EXPECT_TRUE(KeyValues(kBroadcastKey).empty() && KeyValues(kCableKey).empty()) << "mode 2 publishes nothing";

  // The stored name's trailing blank is ignored; the code must match too.
  EXPECT_EQ(CCountryTable::FindCountry(table_.m_pCountries, "GERMANY", 49), table_.m_pCountries);
  EXPECT_EQ(CCountryTable::FindCountry(table_.m_pCountries, "Germany", 44), nullptr);
  EXPECT_EQ(CCountryTable::FindCountryByCode(table_.m_pCountries, 44), uk);
  EXPECT_EQ(CCountryTable::FindCountryByCode(table_.m_pCountries, 1), nullptr);
}

TEST_F(CountryTableTest, ListAndTableLimitsHold) {
  // 1030 country lines: the 1025th and later are not read.
  std::string lines;
  // The countries differ in code and name but share three table names, so this file meets the
  // country limit without meeting the table limit.
  for (int i = 1; i <= 1030; ++i)
    lines += std::to_string(i) + ", T_CAB, s, T_BRO, s, T_DIG, Country " + std::to_string(i) + ", 0, 0\n";
  std::string rows;
  // i % 999 + 1 keeps the channel within 1 to 999: i = 998 gives 999 and i = 999 gives 1. A plain
  // i would reach 1000, where rows are skipped for their channel and the row limit would not be
  // what is measured.
  for (int i = 1; i <= 1100; ++i) rows += std::to_string(100000 + i) + ", " + std::to_string(i % 999 + 1) + "\n";
  ASSERT_NE(Load(CountryFile(lines) + "T_DIG\nBEGIN\n" + rows + "END\n"), nullptr);
  EXPECT_EQ(table_.m_nCountryCount, 1024);
  EXPECT_NE(CCountryTable::FindCountryByCode(table_.m_pCountries, 1024), nullptr);
  EXPECT_EQ(CCountryTable::FindCountryByCode(table_.m_pCountries, 1025), nullptr);
  // Rows beyond 1024 are not read; the three tables load once for all countries.
  EXPECT_EQ(table_.m_nTableCount, 3);
  EXPECT_EQ(RowsOf(table_.GetChannelTable(table_.GetTableList(), "T_DIG", 2)).size(), 1024u);

  // 100 countries naming three tables of their own: 256 tables at the most.
  lines.clear();
  // The letters C, B and D keep the names apart, so 100 countries ask for 300 tables. None has a
  // section in the file, yet they still count towards the limit.
  for (int i = 1; i <= 100; ++i) {
    const std::string n = std::to_string(i);
    lines += n + ", C" + n + ", s, B" + n + ", s, D" + n + ", Country " + n + ", 0, 0\n";
  }
  ASSERT_NE(Load(CountryFile(lines)), nullptr);
  // Reaching the table limit does not cut the country list: the countries whose tables no longer
  // fit are still there.
  EXPECT_EQ(table_.m_nCountryCount, 100);
  EXPECT_EQ(table_.m_nTableCount, 256);
}

TEST_F(CountryTableTest, SectionsAreFoundOutsideTheListAndNeverByAnEmptyName) {
  // An empty digital name would match every line, the list's own COUNTRYLIST and BEGIN first.
  ASSERT_NE(Load(CountryFile("49, T_X, s, T_X, s, , Germany, 0, 0\n") + "T_X\nBEGIN\n474000, 21\nEND\n"), nullptr);
  std::vector<std::string> names;
  for (ChannelTable* t = table_.GetTableList(); t; t = t->pNext) names.push_back(t->name);
  // Cable and broadcast both name T_X and share one entry; the empty digital name adds none.
  EXPECT_EQ(names, std::vector<std::string>{"T_X"});
  // The parentheses around Rows are needed because the preprocessor would otherwise split the
  // macro's arguments at the comma inside the braces.
  EXPECT_EQ(RowsOf(table_.GetChannelTable(table_.GetTableList(), "t_x", 2)), (Rows{{474000, 21}}));
}

TEST_F(CountryTableTest, FileUnderTheSystemFolderAndNoFile) {
  // A name without a drive is looked up under the system folder. A file that is not there gives
  // null and leaves the table with no countries and no channel tables.
  EXPECT_EQ(table_.LoadCountryList("kxdb_test_none.txt"), nullptr);
  EXPECT_EQ(table_.m_nCountryCount, 0);
  EXPECT_EQ(table_.GetTableList(), nullptr);

  // The home's folder is spelled System32 while the path built below says system32; the lookup in
  // the home ignores case as Windows does.
  home_.Write("Windows/System32/kxdb_test.txt", CountryFile("49, T_CAB, s, T_BRO, s, T_DIG, Germany, 0, 0\n"));
  ASSERT_NE(table_.LoadCountryList("kxdb_test.txt"), nullptr);
  EXPECT_STREQ(table_.m_strPath, "C:\\Windows\\system32\\kxdb_test.txt");

  // Text before the pair, and a COUNTRYLIST without BEGIN after it, are passed over.
  ASSERT_NE(Load("notes\nCOUNTRYLIST\nnotes\nCOUNTRYLIST\nBEGIN\n1, T_CAB, s, T_BRO, s, T_DIG, USA, 0, 0\nEND\n"), nullptr);
  EXPECT_STREQ(table_.m_pCountries->name, "USA");
  // Without a BEGIN directly after COUNTRYLIST there is no list, even though a well-formed country
  // line follows.
  EXPECT_EQ(Load("COUNTRYLIST\n1, T_CAB, s, T_BRO, s, T_DIG, USA, 0, 0\n"), nullptr);
}

TEST_F(CountryTableTest, FreeingTheHandedListsLeavesNothingToFreeTwice) {
  CountryRecord* countries = Load(ReadHostFile(SARN_FIXTURE_DIR "/kxdb_small.txt"));
  ASSERT_NE(countries, nullptr);
  ChannelTable* tables = table_.GetTableList();
  // countries is the same list that m_pCountries heads. The call has to clear the caller's pointer
  // as well as the member, or whichever was used next would reach freed records.
  table_.FreeCountries(countries);
  table_.FreeTables(tables);
  EXPECT_EQ(countries, nullptr);
  EXPECT_EQ(table_.m_pCountries, nullptr);
  EXPECT_EQ(table_.m_pTables, nullptr);
}

TEST_F(CountryTableTest, ChannelTablesPublishToTvAutoTune) {
  ASSERT_NE(Load(CountryFile("49, CAB, s, BRO, s, DIG, Germany, 0, 0\n") +
                 "BRO\nBEGIN\n474000, 21\n482000, 22\nEND\nCAB\nBEGIN\n105250, 1\nEND\n"),
            nullptr);
  // Old values that the new table does not simply add to: "5" has no row in BRO and must go, while
  // "21" has one and must change. That shows the key is replaced, not merged.
  SetKeyValues(kBroadcastKey, {{"5", 175250000}, {"21", 1}});
  SetKeyValues(kCableKey, {{"40", 400000000}});
  // Mode 1 publishes to the broadcast key. Value names are channel numbers and the data is in Hz,
  // so the row 474000, 21 in kHz becomes "21" = 474000000.
  ASSERT_NE(table_.GetChannelTable(table_.GetTableList(), "bro", 1), nullptr);
  EXPECT_EQ(KeyValues(kBroadcastKey), (std::map<std::string, DWORD>{{"21", 474000000}, {"22", 482000000}}));
  EXPECT_EQ(KeyValues(kCableKey), (std::map<std::string, DWORD>{{"40", 400000000}})) << "left alone";
  // Mode 0 publishes to the cable key: 105250 kHz becomes 105250000 Hz, and the old channel 40 is
  // gone.
  ASSERT_NE(table_.GetChannelTable(table_.GetTableList(), "CAB", 0), nullptr);
  EXPECT_EQ(KeyValues(kCableKey), (std::map<std::string, DWORD>{{"1", 105250000}}));
}

// Wherever a registry call fails, the keys hold what they held before.
TEST_F(CountryTableTest, AFailedTvAutoTuneWriteKeepsTheOldKeys) {
  // Channel 21 is also in the new list, 5 and 60 are not. Putting the key back thus means
  // restoring a changed value as well as removed ones.
  const std::map<std::string, DWORD> oldBroadcast = {{"5", 175250000}, {"21", 1}, {"60", 783250000}};
  const std::map<std::string, DWORD> oldCable = {{"40", 400000000}};
  // The nodes live on the stack and are linked by hand, so this list must not be passed to
  // FreeAnalogChannels.
  AnalogChannelNode cable1{}, broadcast2{}, broadcast1{};
  broadcast1.channel = 21, broadcast1.frequency = 474000, broadcast1.pNext = &broadcast2;
  broadcast2.channel = 22, broadcast2.frequency = 482000;
  cable1.channel = 1, cable1.frequency = 105250;

  bool succeeded = false;
  // Each round lets one more registry call through before a single one fails, so the failure moves
  // step by step through the whole write. Once after exceeds the number of calls made, nothing
  // fails, the write succeeds and the loop ends. The limit of 100 stops it if success never comes.
  for (int after = 0; after < 100 && !succeeded; ++after) {
    SCOPED_TRACE(after);
    // Both keys are set up afresh in each round, so a round does not depend on what the one before
    // left behind.
    SetKeyValues(kBroadcastKey, oldBroadcast);
    SetKeyValues(kCableKey, oldCable);
    win32::FailRegistryCalls(1, ERROR_ACCESS_DENIED, after);
    succeeded = CCountryTable::WriteTvAutoTune(&broadcast1, &cable1);
    // Must come before the keys are read back. In the round that succeeds the failure is still
    // pending and would otherwise hit the check's own registry calls.
    win32::FailRegistryCalls(0, 0);
    if (succeeded) {
      EXPECT_EQ(KeyValues(kBroadcastKey), (std::map<std::string, DWORD>{{"21", 474000000}, {"22", 482000000}}));
      EXPECT_EQ(KeyValues(kCableKey), (std::map<std::string, DWORD>{{"1", 105250000}}));
    } else {
      EXPECT_EQ(KeyValues(kBroadcastKey), oldBroadcast);
      EXPECT_EQ(KeyValues(kCableKey), oldCable);
    }
  }
  // Tells a finished sweep from one that ran out of rounds, in which the success branch would not
  // have been checked.
  EXPECT_TRUE(succeeded);
}

// Builds one node in front of next, so nested calls read in list order. The node starts zeroed and
// at most size - 1 characters are copied, which leaves the name terminated. FreeAnalogChannels
// releases the list.
AnalogChannelNode* Channel(int channel, int frequency, int checked, const char* name, AnalogChannelNode* next) {
  auto* node = new AnalogChannelNode();
  node->channel = channel;
  node->frequency = frequency;
  node->checked = checked;
  std::strncpy(node->name, name, sizeof node->name - 1);
  // next is a stored field apart from the real link pNext. The odd value makes it visible if
  // memory contents of this field come back from the file.
  node->next = 0xdeadbeef;
  node->pNext = next;
  return node;
}

TEST_F(CountryTableTest, AnalogChannelFileRoundTrip) {
  // Channel 999 is the highest that is accepted, and the last node is all zeros.
  AnalogChannelNode* list =
      Channel(2, 48250, 1, "One", Channel(21, 471250, 0, "Two", Channel(999, 855250, 1, "Three", Channel(0, 0, 0, "", nullptr))));
  ASSERT_TRUE(WriteAnalogScanChannels("C:\\AnalogScanChannel.txt", list));
  // The zero node is written too, which makes four records for three channels.
  EXPECT_EQ(home_.Read("AnalogScanChannel.txt").size(), 4 * sizeof(AnalogChannelRecord));
  FreeAnalogChannels(list);
  EXPECT_EQ(list, nullptr);

  AnalogChannelNode* back = ReadAnalogScanChannels("C:\\AnalogScanChannel.txt");
  // Three rows come back from four records: the one with channel 0 does not become a node.
  EXPECT_EQ(RowsOf(back), (Rows{{48250, 2}, {471250, 21}, {855250, 999}}));
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->name, "One");
  EXPECT_EQ(back->checked, 1);
  // The 0xdeadbeef set by Channel did not survive the round trip; the field reads 0.
  EXPECT_EQ(back->next, 0u);
  EXPECT_STREQ(back->pNext->pNext->name, "Three");
  FreeAnalogChannels(back);
  EXPECT_EQ(ReadAnalogScanChannels("C:\\NoSuchFile.txt"), nullptr);
}

TEST_F(CountryTableTest, AnalogChannelFileReadStopsAtAShortOrInvalidRecord) {
  AnalogChannelRecord r{};
  r.channel = 5;
  r.frequency = 175250;
  std::memset(r.name, 'x', sizeof r.name);  // no terminator in the file
  // The record's raw bytes are the file format, so a file can be put together by joining and
  // cutting such strings.
  const std::string one(reinterpret_cast<const char*>(&r), sizeof r);
  AnalogChannelRecord bad = r;
  // One above the highest accepted channel, 999.
  bad.channel = 1000;
  const std::string outOfRange(reinterpret_cast<const char*>(&bad), sizeof bad);
  const struct {
    std::string data;
    // In turn: a whole record and 100 bytes of another give 1; a good, a bad and a good record
    // give 1, because reading stops at the bad one and does not resume; 10 bytes give 0; an empty
    // file gives 0.
    size_t records;
  } cases[] = {{one + one.substr(0, 100), 1}, {one + outOfRange + one, 1}, {one.substr(0, 10), 0}, {"", 0}};
  for (const auto& c : cases) {
    home_.Write("AnalogScanChannel.txt", c.data);
    AnalogChannelNode* list = ReadAnalogScanChannels("C:\\AnalogScanChannel.txt");
    EXPECT_EQ(RowsOf(list).size(), c.records) << c.data.size();
    if (list) {
      // The file's name fills its field with no terminator. The reader must end it within the
      // field, giving size - 1 characters, or strlen would run on past it.
      EXPECT_EQ(std::strlen(list->name), sizeof r.name - 1);
    }
    FreeAnalogChannels(list);
  }
}

TEST_F(CountryTableTest, AFailedAnalogChannelWriteKeepsTheOldFile) {
  home_.Write("AnalogScanChannel.txt", "old");
  AnalogChannelNode* list = Channel(3, 55250, 1, "", nullptr);
  // The hook's false makes the atomic write fail, as a full disk might. The old file must then
  // remain whole, not be cut short or emptied.
  win32::SetAtomicWriteHook([](const std::string&) { return false; });
  EXPECT_FALSE(WriteAnalogScanChannels("C:\\AnalogScanChannel.txt", list));
  // Removed at once, as the hook would also fail the second write below, which shows that the same
  // list can be saved after a failure.
  win32::SetAtomicWriteHook(nullptr);
  EXPECT_EQ(home_.Read("AnalogScanChannel.txt"), "old");
  EXPECT_TRUE(WriteAnalogScanChannels("C:\\AnalogScanChannel.txt", list));
  EXPECT_EQ(home_.Read("AnalogScanChannel.txt").size(), sizeof(AnalogChannelRecord));
  FreeAnalogChannels(list);
}

// The file a new home gets.
TEST_F(CountryTableTest, ShippedFileHasEveryCountrysTablesAndTheDefaultAir) {
  const std::string text = ReadHostFile(SARN_RESOURCE_DIR "/home/KXDB_NEW.txt");
  ASSERT_FALSE(text.empty());
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 1024u) << line;  // with its CR
  CountryRecord* list = Load(text);
  ASSERT_NE(list, nullptr);
  EXPECT_GE(table_.m_nCountryCount, 40);
  ChannelTable* tables = table_.GetTableList();
  for (CountryRecord* c = list; c; c = c->pNext) {
    SCOPED_TRACE(c->name);
    EXPECT_GT(c->code, 0);
    // A code of 0 is what a name the loader does not know gives, so these checks catch a
    // misspelled standard or table name in the shipped file.
    EXPECT_NE(c->videoStandard1Code, 0);
    EXPECT_NE(c->videoStandard2Code, 0);
    EXPECT_NE(c->cableTableCode, 0);
    EXPECT_NE(c->digitalTableCode, 0);
    for (const char* name : {c->broadcastTable, c->cableTable, c->digitalTable}) {
      const AnalogChannelNode* rows = table_.GetChannelTable(tables, name, 2);
      // Null stands for a missing section as well as an empty one, so each table a country names
      // must exist and have at least one row.
      ASSERT_NE(rows, nullptr) << name;
      for (; rows; rows = rows->pNext) {
        EXPECT_TRUE(rows->channel >= 1 && rows->channel <= 999) << name;
        // Compares addresses, not texts: name is the record's own field, so this is true for the
        // digital table's turn. There the channel member holds a bandwidth in MHz, hence 6 to 8 in
        // place of 1 to 999.
        if (name == c->digitalTable) {
          EXPECT_TRUE(rows->channel >= 6 && rows->channel <= 8) << name;
        }
      }
    }
  }
  // The telephone codes the regional defaults give.
  const std::pair<const char*, int> regions[] = {{"Germany", 49}, {"United Kingdom", 44}, {"USA", 1},
                                                 {"Russia", 7},   {"Australia", 61},      {"China", 86},
                                                 {"Japan", 81},   {"Taiwan", 886},        {"Brazil", 55}};
  for (const auto& [name, code] : regions) EXPECT_NE(CCountryTable::FindCountry(list, name, code), nullptr) << name;

  // Without a country code the page takes the first country by name: it, and
  // the countries whose receivers the default air serves, find its carriers.
  CountryRecord* first = list;
  for (CountryRecord* c = list; c; c = c->pNext)
    if (std::strcmp(c->name, first->name) < 0) first = c;
  for (CountryRecord* c : {first, CCountryTable::FindCountryByCode(list, 49), CCountryTable::FindCountryByCode(list, 44)}) {
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->name);
    const Rows rows = RowsOf(table_.GetChannelTable(tables, c->digitalTable, 2));
    // A row matches when both parts do, so the carrier must be listed at 8 MHz; 474000 with a
    // bandwidth of 7 would not count.
    for (int khz : {474000, 522000, 618000})
      EXPECT_NE(std::find(rows.begin(), rows.end(), std::make_pair(khz, 8)), rows.end()) << khz;
  }
  // Australia's digital table is of 7 MHz channels from 177.5 MHz.
  const Rows au = RowsOf(table_.GetChannelTable(tables, CCountryTable::FindCountryByCode(list, 61)->digitalTable, 2));
  // Ends the test here if the table is empty, since front() on an empty vector is undefined.
  ASSERT_FALSE(au.empty());
  EXPECT_EQ(au.front(), std::make_pair(177500, 7));
}

}  // namespace
