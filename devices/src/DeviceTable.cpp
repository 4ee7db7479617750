/*
 * Recognises a receiver or capture device by looking for known strings in its name, and links each
 * string to a fixed row of facts. MatchDeviceTable takes a lower-cased device name and returns the
 * first row that occurs in it, so table order decides between rows. DeviceTableString and
 * DeviceTableRowOf turn a row number into its main string and back, and DeviceTableRowAt gives the
 * row itself. The table is constant and shared by all of them; row numbers run from 1, which
 * leaves 0 free to mean no row.
 */
#include "devices/DeviceTable.h"

#include "DeviceEnumeration.h"

namespace {

using T = DeviceTableKind;
using I = DeviceInsertion;

// Bits of the rows first..last.
constexpr uint64_t Rows(int first, int last) {
  uint64_t m = 0;
  // Row r is bit r - 1, so Rows(1, 3) is 7 and Rows(9, 9) is 256. The 1 must be 64 bits wide
  // because rows go past 32: row 36 is bit 35. A row above 64 would not fit the mask.
  for (int r = first; r <= last; ++r) m |= uint64_t{1} << (r - 1);
  return m;
}

// Strings holding capital letters (rows 5, 37, the first of row 46) never occur
// in a lower-cased name; row 15's second string is row 8's, which row 8 takes first.
constexpr DeviceTableRow kRows[kDeviceTableRows] = {
    {1, "{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", nullptr, T::kTuner, 36, 64, I::kFront, 0},
    {2, "{a0f9219e-7c58-4a1d-b8e7-7325f0bc4501}", nullptr, T::kTuner, 36, 64, I::kRanked, Rows(1, 1)},
    {3, "{99b35069-8a6b-4c2b-b252-96695e887976}", nullptr, T::kTuner, 36, 64, I::kRanked, Rows(1, 2)},
    {4, "{9878bb92-0ad3-4d5c-8d73-d703fb30fb46}", nullptr, T::kTuner, 36, 64, I::kRanked, Rows(1, 3)},
    {5, "RZQ41BBDA - USB 2.0 DVB-T receiver", nullptr, T::kTuner, 36, 64, I::kRanked, Rows(1, 4)},
    {6, "{212f07d1-3a04-48d5-b8e3-f02ec4bb7628}", nullptr, T::kTuner, 36, 64, I::kRanked, Rows(1, 5)},
    {7, "{2bc59444-39d8-49cb-add5-ab91aa7247ae}", nullptr, T::kTuner, 34, 256, I::kRanked, Rows(1, 6) | Rows(9, 9)},
    {8, "{d98f682b-189f-43e1-9f68-d49453370db6}", nullptr, T::kTuner, 40, 64, I::kRanked, Rows(1, 7) | Rows(9, 9)},
    {9, "{2598a28c-6899-4d04-918f-93310ed069d5}", nullptr, T::kTuner, 36, 64, I::kRanked, Rows(1, 7)},
    {10, "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}", nullptr, T::kTuner, 40, 64, I::kRanked, Rows(1, 9)},
    {11, "{9b365890-165f-11d0-a195-0020afd156e4}", nullptr, T::kTuner, 36, 64, I::kRanked, Rows(1, 10)},
    {12, "{9b365890-165f-11d0-a195-0020afd156e5}", nullptr, T::kTuner, 36, 64, I::kRanked, Rows(1, 11)},
    {13, "{515a9d6a-55bd-461a-916f-b3f5746b0b92}", nullptr, T::kTuner, 36, 64, I::kRanked, Rows(1, 12)},
    {14, "{36e5e5fb-5190-4eaf-af45-5da22515ca17}", nullptr, T::kTuner, 30, 8, I::kRanked, Rows(1, 13)},
    {15, "{3702dfc8-81ee-4363-816c-f74675a3245c}", "{d98f682b-189f-43e1-9f68-d49453370db6}", T::kTuner, 37, 8, I::kRanked, Rows(1, 14)},
    {16, "{92ecc2e0-82a6-4095-8eff-379403a0", nullptr, T::kTuner, 37, 8, I::kRanked, Rows(1, 15)},
    {17, "{3ff44ee5-8547-402a-94f3-d447f4d7", nullptr, T::kTuner, 30, 8, I::kRanked, Rows(1, 16)},
    {18, "{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}", nullptr, T::kTuner, 28, 1, I::kRanked, Rows(1, 17)},
    {19, "{acec2d03-bdec-44c0-9a97-c577f6ee2602}", nullptr, T::kTuner, 31, 2, I::kRanked, Rows(1, 17)},
    {20, "{b20b9bf5-0a63-401e-84f6-9d98d04d6581}", nullptr, T::kTuner, 29, 128, I::kRanked, Rows(1, 17)},
    {21, "{bcc1431a-b717-4f7d-b47b-11ef8363798c}", nullptr, T::kTuner, 32, 4, I::kRanked, Rows(1, 17)},
    {22, "{c024ede2-8f63-4489-9a2d-3c16623614bb}", nullptr, T::kTuner, 30, 8, I::kRanked, Rows(1, 17)},
    {23, "{c45c6825-6837-43c0-b415-1468ee3d2c6f}", nullptr, T::kTuner, 30, 8, I::kRanked, Rows(1, 17)},
    {24, "{ccb6e038-21f5-4c73-8f84-65ea23b8fae1}", nullptr, T::kTuner, 33, 32, I::kRanked, Rows(1, 17)},
    {25, "{856c93db-1ec7-4517-9ef7-6f92ed159300}", nullptr, T::kTuner, 30, 8, I::kAppend, 0},
    {26, "{856c93db-1ec7-4517-9ef7-6f92ed159301}", nullptr, T::kTuner, 30, 8, I::kAppend, 0},
    {27, "{4a1135b7-8b1b-4682-ba16-6926b97be002}", nullptr, T::kTuner, 28, 1, I::kAppend, 0},
    {28, "{4a1135b7-8b1b-4682-ba16-6926b97be003}", nullptr, T::kTuner, 28, 1, I::kAppend, 0},
    {29, "{8771b605-991e-415e-a8e3-9cd234520ba7}", nullptr, T::kTuner, 31, 1, I::kAppend, 0},
    {30, "{4f735f4c-a505-47bd-9a5c-6c058d354a4a}", nullptr, T::kTuner, 32, 4, I::kAppend, 0},
    {31, "{e5644cc4-17a1-4eed-bd90-74fda1d65423}", nullptr, T::kTuner, 30, 8, I::kAppend, 0},
    {32, "{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", nullptr, T::kTuner, 28, 1, I::kAppend, 0},
    {33, "{aabfa12a-baa7-4950-8ce0-5ab29a842500}", nullptr, T::kTuner, 28, 1, I::kAppend, 0},
    {34, "{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}", nullptr, T::kFrontEnd, 35, 0x400000, I::kFront, 0},
    {35, "{33f72cf2-94b5-49e1-bd17-01c00778", nullptr, T::kFrontEnd, 29, 0x100000, I::kAppend, 0},
    {36, kUsbHybridCaptureId, nullptr, T::kCapture, 4096, 4096, I::kFront, 0},
    {37, "RZQ41B Capture", nullptr, T::kCapture, 4096, 4096, I::kRanked, Rows(36, 36)},
    {38, "{7044f869-596b-4ba0-a29f-84414fd30ec8}", nullptr, T::kCapture, 0x10000, 0x10000, I::kRanked, Rows(36, 37)},
    {39, "{7e31303f-ddef-433d-9d2e-81be65655ffc}", nullptr, T::kCapture, 0x10000, 0x10000, I::kRanked, Rows(36, 38)},
    {40, kCaptureCardAId, nullptr, T::kCapture, 2048, 2048, I::kRanked, Rows(36, 39)},
    {41, "{bbefb6c7-2fc4-4139-bb8b-a58bba72", nullptr, T::kCapture, 2048, 2048, I::kRanked, Rows(36, 40)},
    {42, "{31706cfd-d107-48df-aeb7-b49d1656ea00}", nullptr, T::kCapture, 2048, 2048, I::kAppend, 0},
    {43, "{31706cfd-d107-48df-aeb7-b49d1656ea01}", nullptr, T::kCapture, 2048, 2048, I::kAppend, 0},
    {44, "{16bf6d30-22ce-4b70-b2a2-e54b13d2f474}", nullptr, T::kCapture, 0x8000, 0x8000, I::kAppend, 0},
    {45, "{a1fa2c55-f223-48ac-871b-fc6b50da", nullptr, T::kCapture, 2048, 2048, I::kAppend, 0},
    {46, "Conexant 2388x Video Capture", kCaptureCardBId, T::kCapture, 512, 512, I::kAppend, 0},
    {47, kCaptureCardCId, nullptr, T::kCapture, 0x8000, 0x8000, I::kAppend, 0},
};

// Checks that each entry's number is its position plus one, which DeviceTableRowAt depends on when
// it indexes by row - 1. Run at compile time, it stops the build when an entry is inserted or
// moved without renumbering. Renumbering also means adjusting the Rows masks, which this check
// does not cover.
constexpr bool RowsInOrder() {
  for (int i = 0; i < kDeviceTableRows; ++i)
    if (kRows[i].row != i + 1) return false;
  return true;
}
static_assert(RowsInOrder());

// A case-sensitive substring search, so the name must already be in lower case. Null text counts
// as not found, which the many rows without a second string need.
bool Occurs(const std::wstring& lowerName, const char* text) {
  if (!text) return false;
  // Widens character by character, which is right only while the table strings are plain ASCII.
  const std::wstring wide(text, text + std::char_traits<char>::length(text));
  return lowerName.find(wide) != std::wstring::npos;
}

}  // namespace

// Row 1 is the first entry; 0, negative numbers and 48 give null. The pointer refers to the
// constant table, so it stays valid and must not be freed.
const DeviceTableRow* DeviceTableRowAt(int row) {
  return row >= 1 && row <= kDeviceTableRows ? &kRows[row - 1] : nullptr;
}

// Rows are tried from the top and both strings of a row are tested before the next row. Because a
// substring is enough, row 16, whose string breaks off after 379403a0, matches whatever characters
// follow it. Moving a row can change which one a name with several matches gets.
const DeviceTableRow* MatchDeviceTable(const std::wstring& lowerName) {
  for (const auto& r : kRows)
    if (Occurs(lowerName, r.match) || Occurs(lowerName, r.otherMatch)) return &r;
  return nullptr;
}

// Compares whole strings, ignoring case for ASCII letters only, unlike the substring search in
// MatchDeviceTable.
bool SameMatchString(const std::wstring& a, const std::wstring& b) {
  return devices::detail::EqualsIgnoringAsciiCase(std::wstring_view(a), std::wstring_view(b));
}

// Finds the row whose main string equals the given one; second strings are not looked at, so the
// second string of row 15 gives 8. Since case is ignored, row 5 can be found here although
// MatchDeviceTable can't reach it through a lower-cased name. An empty or unknown string gives 0.
int DeviceTableRowOf(const std::wstring& matchString) {
  if (matchString.empty()) return 0;
  for (const auto& r : kRows)
    if (SameMatchString(matchString, DeviceTableString(r.row))) return r.row;
  return 0;
}

// Row 19 gives its string, which DeviceTableRowOf turns back into 19. A number outside the table
// gives an empty string, and that in turn gives 0.
std::wstring DeviceTableString(int row) {
  const DeviceTableRow* r = DeviceTableRowAt(row);
  if (!r) return {};
  // The main string is read without a null test, so every row must have one; only the second may
  // be null.
  return std::wstring(r->match, r->match + std::char_traits<char>::length(r->match));
}
