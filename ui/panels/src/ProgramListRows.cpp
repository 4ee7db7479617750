// What the channel list shows of a record: which category takes it, its
// icon and texts, the AV input records, and the list geometry and colour.
#include <cstring>

#include "panels/ProgramListPanel.h"

namespace programlist {

namespace {
// kCategories and kFilters run in parallel, and CategoryIndex computes the same order by
// arithmetic. A new category has to be added to all three.
constexpr int kCategories[kCategoryCount] = {1, 2, 3, 4, 5, 6, 7, 8, kFmCategory};
const UINT kFilters[kCategoryCount] = {kScramble, kFreeToAir, kTv, kRadio, kSatellite, kCable, kTerrestrial,
                                       kAnalog, kFm};

// Limits the length to the field, which need not be terminated when it is full.
CString Text(const char* field, size_t size) { return CString(field, static_cast<int>(strnlen(field, size))); }
}  // namespace

// Maps 1 to 8 onto 0 to 7 and FM onto the last index. Anything else gives -1, which callers have
// to check before indexing.
int CategoryIndex(int category) {
  if (category >= 1 && category <= 8) return category - 1;
  return category == kFmCategory ? kCategoryCount - 1 : -1;
}

// The inverse of CategoryIndex. A bad index gives 0, which CategoryIndex in turn rejects.
int CategoryOfIndex(int index) { return index >= 0 && index < kCategoryCount ? kCategories[index] : 0; }

UINT FilterCommand(int category) {
  int i = CategoryIndex(category);
  return i < 0 ? 0 : kFilters[i];
}

// Categories 1 and 2 divide the records between them, as do 3 and 4, while 5 to 7 go by source, so
// a record can belong to several.
bool CategoryTakes(int category, const ProgramRecord& r) {
  switch (category) {
    case 1: return r.scrambled != 0;
    case 2: return r.scrambled == 0;
    case 3: return r.videoPid != 0;
    case 4: return r.videoPid == 0;
    case 5: return r.kind == kSourceSatellite;
    case 6: return r.kind == kSourceCable || r.kind == kSourceOpenCable;
    case 7: return r.kind == kSourceTerrestrial;
    case kAnalogCategory: return r.kind == kSourceAnalog;
    case kFmCategory: return r.checked == 1;
    default: return false;
  }
}

// Icons come in pairs, with the higher one for records that have ciService set: 2 and 3 for TV, 4
// and 5 for the rest.
int RowIcon(const ProgramRecord& r) {
  bool marked = r.ciService != 0;
  if (r.tv > 0) return marked ? 3 : 2;
  return marked ? 5 : 4;
}

// Leading spaces are removed for display, and FindFavorite depends on this same form when it
// compares names.
CString ServiceName(const ProgramRecord& r) {
  CString name = Text(r.name, sizeof r.name);
  name.TrimLeft(' ');
  return name;
}

CString FmLabel(const ProgramRecord& r) {
  // The frequency in hertz; the hundredths keep their leading zero (98.05, not 98.5).
  int hz = r.serviceKey1;
  CString label;
  // For 101700000, the division gives 101 and the remainder 700000 / 10000 gives 70, shown as
  // [101.70MHZ]. Digits below 10 kHz are cut off, not rounded.
  label.Format("%s [%d.%02dMHZ]", static_cast<LPCSTR>(Text(r.name, sizeof r.name)), hz / 1000000,
               hz % 1000000 / 10000);
  label.TrimLeft(' ');
  return label;
}

// Builds a record for an input that no channel list holds. Some tuning fields carry other data
// here: symbolRate holds the country code. Since videoPid and tv are 1 and ciService stays 0,
// RowIcon gives 2.
ProgramRecord AvInputRecord(int number, int avDevice, int analogTvInput, int countryCode) {
  ProgramRecord r{};
  r.kind = kSourceAnalog;
  r.number = number;
  r.analogChannel = number;
  r.checked = 1;
  r.deviceIndex = avDevice;
  if (analogTvInput) r.tuning.lnbType = 1;
  r.tuning.symbolRate = countryCode;
  r.videoPid = 1;
  const char* name = number == kSVideoNumber ? "S-VIDEO" : "Composite";
  // The record starts zeroed and the last byte is not written, so the names stay terminated.
  std::strncpy(r.name, name, sizeof r.name - 1);
  std::strncpy(r.displayName, name, sizeof r.displayName - 1);
  r.tv = 1;
  return r;
}

// Averages each colour channel on its own, because averaging the packed values would carry between
// channels. Fractions are dropped: 10, 10, 11 and 12 give 10.
COLORREF AverageColor(const COLORREF samples[4]) {
  int red = 0, green = 0, blue = 0;
  for (int i = 0; i < 4; ++i) {
    red += GetRValue(samples[i]);
    green += GetGValue(samples[i]);
    blue += GetBValue(samples[i]);
  }
  return RGB(red / 4, green / 4, blue / 4);
}

// A remainder of at most one pixel costs a row: with rows of 20, a height of 300 or 301 gives 14
// and 302 gives 15. An unmeasured height gives 0.
int RowsPerPage(int listHeight, int rowHeight) {
  if (rowHeight <= 0 || listHeight <= 0) return 0;
  int rows = listHeight / rowHeight;
  return listHeight % rowHeight > 1 ? rows : rows - 1;
}

// Cycles 1, 2, 3 and back to 1; a column outside that range also starts at 1.
int NextSortColumn(int column) { return column >= 3 || column < 1 ? 1 : column + 1; }

// Looks up the text key by direction (0 to 2) and column (1 to 3). The ascending button with
// direction 1 and column 1 reads kAscendKeys[1][0], which is 155, and returns "String155". Values
// out of range and other buttons give an empty key.
CString SortTooltipKey(UINT button, int direction, int column) {
  if (column < 1 || column > 3) return "";
  static const int kAscendKeys[3][3] = {{154, 156, 154}, {155, 156, 154}, {154, 155, 156}};
  static const int kDescendKeys[3][3] = {{157, 159, 157}, {157, 158, 159}, {158, 159, 157}};
  if (direction < 0 || direction > 2) return "";
  int key;
  if (button == kAscend) key = kAscendKeys[direction][column - 1];
  else if (button == kDescend) key = kDescendKeys[direction][column - 1];
  else return "";
  CString name;
  name.Format("String%d", key);
  return name;
}

}  // namespace programlist
