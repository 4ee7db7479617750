/*
 * Builds the short list of teletext packets for one channel by laying out a fixed set of pages
 * around the channel name and turning each into a header packet followed by its text rows.
 */
#include "analog_teletext.h"

namespace drivers {

namespace {

using dshow::wst::Packet;

struct PageText {
  int code;
  int sub;
  std::vector<std::string> rows;  // from row 1
};

void Send(const PageText& p, const std::string& header, std::vector<Packet>* out) {
  out->push_back(dshow::wst::HeaderPacket(p.code, p.sub, header));
  // Text at index r goes out as row r + 1, and rows past 23 are dropped. Empty strings send no
  // packet but still count, so the text after a gap keeps its place.
  for (size_t r = 0; r < p.rows.size() && r < 23; ++r)
    if (!p.rows[r].empty()) out->push_back(dshow::wst::RowPacket(p.code, static_cast<int>(r) + 1, p.rows[r]));
}

}  // namespace

std::vector<Packet> TeletextCycle(const std::string& channelName) {
  // Cutting the name to 24 characters keeps the subtraction in the next line from wrapping below
  // zero; the header text is then 32 characters long for any name.
  const std::string name = channelName.substr(0, 24);
  const std::string header = name + std::string(32 - name.size(), ' ');
  const std::string conceal(1, static_cast<char>(dshow::wst::kConceal));
  const PageText pages[] = {
      {0x100, 0, {"  " + name + " TELETEXT", "", "  101  Now on " + name, "  200  News", "  300  Quiz"}},
      {0x101, 0, {"  Now on " + name, "", "  The evening programme follows."}},
      {0x200, 1, {"  News 1/2", "", "  Valley weather: bright, 14 C"}},
      {0x200, 2, {"  News 2/2", "", "  Sarno Cable adds two channels"}},
      {0x300, 0, {"  Quiz", "", "  Which river runs through the valley?", "", "  Answer: " + conceal + "Sarno"}},
  };
  std::vector<Packet> out;
  for (const auto& p : pages) Send(p, header, &out);
  return out;
}

}  // namespace drivers
