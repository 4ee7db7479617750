// Face names of resources and skins mapped to families that scripts/setup installs.
#include "face_map.h"

#include <algorithm>
#include <cctype>

namespace fonts {
namespace {

// Sorts requested face names into sans, serif or mono and gives the families tried for each. Names
// are lowered before they are compared, so "ARIAL" and "Arial" are one. FaceFor asks for the kind,
// then for its families, and swaps the first two when a sans name wants the wider one.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Name {
  const char* face;
  Kind kind;
};
// Entries must be in lower case, since only the requested name is lowered before the comparison.
constexpr Name kNames[] = {
    {"ms sans serif", Kind::kSans},   {"ms shell dlg", Kind::kSans},    {"ms shell dlg 2", Kind::kSans},
    {"microsoft sans serif", Kind::kSans}, {"tahoma", Kind::kSans},     {"arial", Kind::kSans},
    {"helvetica", Kind::kSans},       {"verdana", Kind::kSans},         {"segoe ui", Kind::kSans},
    {"system", Kind::kSans},          {"small fonts", Kind::kSans},     {"trebuchet ms", Kind::kSans},
    {"liberation sans", Kind::kSans}, {"dejavu sans", Kind::kSans},
    {"times new roman", Kind::kSerif}, {"times", Kind::kSerif},         {"ms serif", Kind::kSerif},
    {"georgia", Kind::kSerif},        {"liberation serif", Kind::kSerif}, {"dejavu serif", Kind::kSerif},
    {"courier new", Kind::kMono},     {"courier", Kind::kMono},         {"fixedsys", Kind::kMono},
    {"terminal", Kind::kMono},        {"lucida console", Kind::kMono},  {"consolas", Kind::kMono},
    {"liberation mono", Kind::kMono}, {"dejavu sans mono", Kind::kMono},
};

}  // namespace

Kind KindOf(const Request& r) {
  std::string face = Lower(r.face);
  for (const Name& n : kNames)
    if (face == n.face) return n.kind;
  // Reached only by names outside the table, the empty one included; with both hints set, fixed
  // pitch wins.
  if (r.fixedPitch) return Kind::kMono;
  return r.roman ? Kind::kSerif : Kind::kSans;
}

const std::vector<std::string>& FamiliesOf(Kind kind) {
  // FaceFor swaps entries 0 and 1 of its copy for the wide faces, so this list needs both.
  static const std::vector<std::string> sans{"Liberation Sans", "DejaVu Sans"};
  static const std::vector<std::string> serif{"Liberation Serif", "DejaVu Serif"};
  static const std::vector<std::string> mono{"Liberation Mono", "DejaVu Sans Mono"};
  return kind == Kind::kSerif ? serif : kind == Kind::kMono ? mono : sans;
}

bool PrefersWide(const std::string& face) {
  std::string f = Lower(face);
  return f == "verdana" || f == "dejavu sans";
}

}  // namespace fonts
