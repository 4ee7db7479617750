// Faces found through fontconfig and sized with FreeType, with their glyphs cached.
#include "fonts/face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "face_map.h"
#include "win32/debug.h"

// fontconfig keeps its caches to the end of the process, and SDL's audio (with the
// D-Bus and X connections it may open) its own state. Weak: a program with the
// display's list of suppressions (the same libraries) takes that one.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libSDL2\nleak:libX11\nleak:libxcb\nleak:libdbus\nleak:libfontconfig\n";
}

namespace fonts {
namespace {

// FreeType's library and faces are not thread-safe: one lock serves them all.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

struct Engine {
  FT_Library ft = nullptr;
  FcConfig* fc = nullptr;
  Engine() {
    if (FT_Init_FreeType(&ft)) ft = nullptr;
    fc = FcInitLoadConfigAndFonts();
  }
};
Engine& TheEngine() {
  static Engine* e = new Engine;  // kept to the end: faces outlive static destruction order
  return *e;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Located {
  std::string file;
  int index = 0;
  bool bold = false, italic = false;  // what the file itself has
};

// The installed file of family in the style asked for; false when the family is not
// installed (fontconfig would otherwise answer with any family at all).
bool Locate(const std::string& family, bool bold, bool italic, Located* out) {
  FcConfig* fc = TheEngine().fc;
  if (!fc) return false;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(fc, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult res;
  FcPattern* m = FcFontMatch(fc, p, &res);
  FcPatternDestroy(p);
  if (!m) return false;
  bool same = false;
  FcChar8* s = nullptr;
  for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &s) == FcResultMatch; ++i)
    if (Lower(reinterpret_cast<const char*>(s)) == Lower(family)) same = true;
  FcChar8* file = nullptr;
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, index = 0;
  if (same && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(m, FC_SLANT, 0, &slant);
    out->file = reinterpret_cast<const char*>(file);
    out->index = index;
    out->bold = weight >= FC_WEIGHT_DEMIBOLD;
    out->italic = slant != FC_SLANT_ROMAN;
  } else {
    same = false;
  }
  FcPatternDestroy(m);
  return same;
}

std::set<std::string>& Told() {
  static std::set<std::string> told;
  return told;
}
void LogOnce(const std::string& line) {
  if (Told().insert(line).second) OutputDebugStringA(line.c_str());
}
constexpr char kOff[] = "fonts: outline fonts are off; the built-in bitmap font draws every face";

struct Source {
  FT_Face ft = nullptr;
  bool emboldenSynth = false, obliqueSynth = false;
};

struct Cached {
  Glyph glyph;
  std::vector<uint8_t> data;
};

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

class Face {
 public:
  Metrics metrics{};
  std::string family;
  Source primary, fallback;
  bool antialias = true;
  mutable std::unordered_map<uint64_t, Cached> glyphs;  // under Lock(), by escapement and character
  mutable std::unordered_map<char32_t, int> advances;
  // The upright glyphs and advances of the first 256 characters, read without the
  // lock once cached (a page of text asks for them thousands of times).
  static constexpr char32_t kQuick = 256;
  mutable std::array<std::atomic<const Cached*>, kQuick> quickGlyphs{};
  mutable std::array<std::atomic<int>, kQuick> quickAdvances;
  Face() {
    for (auto& a : quickAdvances) a.store(-1, std::memory_order_relaxed);
  }
  ~Face() = default;
};

namespace {

bool Open(const Located& at, bool bold, bool italic, Source* out) {
  Engine& e = TheEngine();
  if (!e.ft || FT_New_Face(e.ft, at.file.c_str(), at.index, &out->ft)) return false;
  out->emboldenSynth = bold && !at.bold;
  out->obliqueSynth = italic && !at.italic;
  return true;
}

// The widest em a face is sized to: a glyph of it is already 16 MB of coverage.
constexpr int kMaxPpem = 4096;

// The pixels per em for a LOGFONT height: the em itself, or the cell of the
// Windows ascent and descent.
int PpemFor(FT_Face ft, int height) {
  if (height < 0) return height < -kMaxPpem ? kMaxPpem : -height;
  if (height == 0) return 11;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  double cell = os2 ? os2->usWinAscent + os2->usWinDescent : ft->ascender - ft->descender;
  if (cell <= 0) cell = ft->units_per_EM;
  return Round(std::clamp(static_cast<double>(height) * ft->units_per_EM / cell, 1.0, double{kMaxPpem}));
}

// The natural average character width of the face at ppem, in pixels.
double AverageWidth(FT_Face ft, int ppem) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  double k = static_cast<double>(ppem) / ft->units_per_EM;
  return os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth * k : ppem / 2.0;
}

// Sizes a face to ppem high and, for a width, to xppem (26.6) wide.
void Size(FT_Face ft, int ppem, FT_F26Dot6 xppem) {
  if (xppem) FT_Set_Char_Size(ft, xppem, FT_F26Dot6{ppem} * 64, 72, 72);
  else FT_Set_Pixel_Sizes(ft, 0, ppem);
}

// The metrics at ppem, widths scaled by kx (the width asked for over the natural one).
Metrics Measure(FT_Face ft, int ppem, double kx, bool bold, Kind kind) {
  Metrics m{};
  double k = static_cast<double>(ppem) / ft->units_per_EM;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  auto* hh = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
  double winA = os2 ? os2->usWinAscent : ft->ascender, winD = os2 ? os2->usWinDescent : -ft->descender;
  m.ascent = Round(winA * k);
  m.descent = Round(winD * k);
  m.height = m.ascent + m.descent;
  m.internalLeading = std::max(0, m.height - ppem);
  if (hh) m.externalLeading = std::max(0, Round((hh->Ascender - hh->Descender + hh->Line_Gap - winA - winD) * k));
  m.aveCharWidth = std::max(1, Round(AverageWidth(ft, ppem) * kx));
  m.maxCharWidth = Round((hh ? hh->advance_Width_Max : ft->bbox.xMax - ft->bbox.xMin) * k * kx);
  m.weight = bold ? 700 : 400;
  m.underlinePos = post ? std::max(1, Round(-post->underlinePosition * k)) : std::max(1, ppem / 10);
  m.underlineThickness = post ? std::max(1, Round(post->underlineThickness * k)) : 1;
  m.strikeoutPos = os2 && os2->yStrikeoutPosition > 0 ? Round(os2->yStrikeoutPosition * k) : ppem / 3;
  m.strikeoutThickness = os2 && os2->yStrikeoutSize > 0 ? std::max(1, Round(os2->yStrikeoutSize * k)) : 1;
  m.fixedPitch = kind == Kind::kMono || FT_IS_FIXED_WIDTH(ft);
  m.roman = kind == Kind::kSerif;
  return m;
}

int Normalised(int escapement) { return ((escapement % 3600) + 3600) % 3600; }

// The counter-clockwise turn by tenths of a degree, exact at the right angles.
FT_Matrix Turn(int tenths) {
  double c, s;
  switch (tenths) {
    case 900: c = 0, s = 1; break;
    case 1800: c = -1, s = 0; break;
    case 2700: c = 0, s = -1; break;
    default:
      c = std::cos(tenths * M_PI / 1800.0), s = std::sin(tenths * M_PI / 1800.0);
  }
  auto fixed = [](double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); };
  return FT_Matrix{fixed(c), fixed(-s), fixed(s), fixed(c)};
}

// Loads ch's glyph into its source's slot, turned by escapement (normalised) when
// rendered; the source that has it, or null.
const Source* Load(const Face& f, char32_t ch, bool render, int escapement = 0) {
  const Source* src = &f.primary;
  FT_UInt index = FT_Get_Char_Index(f.primary.ft, ch);
  if (!index && f.fallback.ft) {
    FT_UInt other = FT_Get_Char_Index(f.fallback.ft, ch);
    if (other) src = &f.fallback, index = other;
  }
  // Light hinting whatever the quality, so that the advances (and so the extents) stay the same.
  if (FT_Load_Glyph(src->ft, index, FT_LOAD_TARGET_LIGHT)) return nullptr;
  FT_GlyphSlot slot = src->ft->glyph;
  if (src->obliqueSynth) FT_GlyphSlot_Oblique(slot);
  if (src->emboldenSynth) FT_GlyphSlot_Embolden(slot);
  if (render && escapement && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Matrix turn = Turn(escapement);
    FT_Outline_Transform(&slot->outline, &turn);
  }
  if (render && FT_Render_Glyph(slot, f.antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO)) return nullptr;
  return src;
}

int AdvanceLocked(const Face& f, char32_t ch) {
  auto it = f.advances.find(ch);
  if (it != f.advances.end()) return it->second;
  const Source* src = Load(f, ch, false);
  int adv = src ? static_cast<int>((src->ft->glyph->advance.x + 32) >> 6) : 0;
  f.advances.emplace(ch, adv);
  if (ch < Face::kQuick) f.quickAdvances[ch].store(adv, std::memory_order_release);
  return adv;
}

}  // namespace

namespace {
std::atomic<bool> g_outlines{true};
}  // namespace

void SetOutlineFonts(bool on) {
  std::lock_guard<std::mutex> lock(Lock());
  if (g_outlines.exchange(on) && !on) Told().erase(kOff);  // told again each time they go off
}

std::shared_ptr<const Face> FaceFor(const Request& r) {
  if (!g_outlines.load()) {
    std::lock_guard<std::mutex> lock(Lock());
    LogOnce(kOff);
    return nullptr;
  }
  Kind kind = KindOf(r);
  bool bold = r.weight >= 600, italic = r.italic;
  int width = r.width == INT_MIN ? INT_MAX : std::abs(r.width);
  std::string key = Lower(r.face) + '\x01' + std::to_string(r.height) + 'x' + std::to_string(width) +
                    (bold ? 'b' : '-') + (italic ? 'i' : '-') +
                    (r.fixedPitch ? 'f' : '-') + (r.roman ? 'r' : '-') + (r.antialias ? 'a' : '-');
  std::lock_guard<std::mutex> lock(Lock());
  static std::map<std::string, std::shared_ptr<const Face>> faces;
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;

  std::vector<std::string> families = FamiliesOf(kind);
  if (kind == Kind::kSans && PrefersWide(r.face)) std::swap(families[0], families[1]);
  auto face = std::make_shared<Face>();
  face->antialias = r.antialias;
  for (size_t i = 0; i < families.size() && !face->primary.ft; ++i) {
    Located at;
    if (Locate(families[i], bold, italic, &at) && Open(at, bold, italic, &face->primary)) {
      face->family = families[i];
      if (i > 0) LogOnce("fonts: " + families[0] + " is not installed; \"" + r.face + "\" draws with " + families[i]);
    }
  }
  if (!face->primary.ft) {
    LogOnce("fonts: no installed family serves \"" + r.face + "\"; the built-in bitmap font draws it");
    faces[key] = nullptr;
    return nullptr;
  }
  for (const std::string& other : families) {
    Located at;
    if (other != face->family && Locate(other, bold, italic, &at) && Open(at, bold, italic, &face->fallback)) break;
  }
  int ppem = PpemFor(face->primary.ft, r.height);
  // A width scales the glyphs across: the average character width becomes it.
  double kx = 1;
  FT_F26Dot6 xppem = 0;
  if (width) {
    double wide = std::min<double>(kMaxPpem, static_cast<double>(ppem) * width / AverageWidth(face->primary.ft, ppem));
    xppem = std::max<FT_F26Dot6>(1, std::lround(wide * 64));
    kx = xppem / (ppem * 64.0);
  }
  Size(face->primary.ft, ppem, xppem);
  if (face->fallback.ft) Size(face->fallback.ft, ppem, xppem);
  face->metrics = Measure(face->primary.ft, ppem, kx, bold, kind);
  faces[key] = face;
  return face;
}

const Metrics& MetricsOf(const Face& f) { return f.metrics; }
const std::string& FamilyOf(const Face& f) { return f.family; }

int AdvanceOf(const Face& f, char32_t ch) {
  if (ch < Face::kQuick) {
    int adv = f.quickAdvances[ch].load(std::memory_order_acquire);
    if (adv >= 0) return adv;
  }
  std::lock_guard<std::mutex> lock(Lock());
  return AdvanceLocked(f, ch);
}

bool Covers(const Face& f, char32_t ch) {
  std::lock_guard<std::mutex> lock(Lock());
  return FT_Get_Char_Index(f.primary.ft, ch) || (f.fallback.ft && FT_Get_Char_Index(f.fallback.ft, ch));
}

Glyph GlyphOf(const Face& f, char32_t ch, int escapement) {
  escapement = Normalised(escapement);
  const bool quick = !escapement && ch < Face::kQuick;
  if (quick)
    if (const Cached* c = f.quickGlyphs[ch].load(std::memory_order_acquire)) return c->glyph;
  uint64_t key = uint64_t{static_cast<uint32_t>(escapement)} << 32 | ch;
  std::lock_guard<std::mutex> lock(Lock());
  auto it = f.glyphs.find(key);
  if (it != f.glyphs.end()) return it->second.glyph;
  Cached c;
  if (const Source* src = Load(f, ch, true, escapement)) {
    FT_GlyphSlot slot = src->ft->glyph;
    const FT_Bitmap& b = slot->bitmap;
    c.glyph.left = slot->bitmap_left;
    c.glyph.top = slot->bitmap_top;
    c.glyph.width = static_cast<int>(b.width);
    c.glyph.rows = static_cast<int>(b.rows);
    c.data.resize(static_cast<size_t>(c.glyph.width) * c.glyph.rows);
    for (int y = 0; y < c.glyph.rows; ++y) {
      const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
      for (int x = 0; x < c.glyph.width; ++x)
        c.data[static_cast<size_t>(y) * c.glyph.width + x] =
            b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
    }
  }
  c.glyph.advance = AdvanceLocked(f, ch);
  auto [pos, ok] = f.glyphs.emplace(key, std::move(c));
  (void)ok;
  pos->second.glyph.coverage = pos->second.data.data();
  if (quick) f.quickGlyphs[ch].store(&pos->second, std::memory_order_release);  // map nodes stay put
  return pos->second.glyph;
}

namespace {
// The base units of a font: fallback when no outline family serves it.
Units UnitsOf(const Request& r, Units fallback) {
  auto face = FaceFor(r);
  if (!face) return fallback;
  int width = 0;
  for (char c = 'A'; c <= 'Z'; ++c) width += AdvanceOf(*face, static_cast<char32_t>(c));
  for (char c = 'a'; c <= 'z'; ++c) width += AdvanceOf(*face, static_cast<char32_t>(c));
  return Units{(width / 26 + 1) / 2, face->metrics.height};
}
}  // namespace

Units DialogUnits(const std::string& faceName, int pointSize) {
  if (pointSize <= 0) pointSize = 8;
  int px = (pointSize * 96 + 36) / 72;
  Request r;
  r.face = faceName;
  r.height = -px;
  return UnitsOf(r, Units{(px * 6 + 5) / 11, px + 2});  // the built-in font's cell
}

Units SystemUnits() {
  Request r;
  r.face = "System";
  r.height = 16;
  r.weight = 700;
  return UnitsOf(r, Units{8, 16});
}

}  // namespace fonts
