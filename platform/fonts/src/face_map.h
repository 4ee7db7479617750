// Which installed families serve a face name, best first.
#pragma once

#include <string>
#include <vector>

#include "fonts/face.h"

namespace fonts {

enum class Kind { kSans, kSerif, kMono };
// The kind of a face name (hints decide for names not known).
Kind KindOf(const Request& request);
// The families tried for a kind: the one of close metrics first, then the one with
// more letters, which also serves the letters the first lacks.
const std::vector<std::string>& FamiliesOf(Kind kind);
// DejaVu's Verdana-like widths serve the wide sans faces.
bool PrefersWide(const std::string& face);

}  // namespace fonts
