// Face names to installed families, metrics of the sized faces, and their glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

#include "fonts/face.h"

namespace {

// Checks the font layer through its public calls: which family answers a name, how height, width,
// style and escapement shape metrics and glyphs, and that threads sharing a face agree. Each test
// builds a request, gets a face from FaceFor and compares numbers read from it, mostly against a
// second face or a formula instead of fixed pixels. The families themselves must be installed, or
// FaceFor returns null. Faces are cached for the whole process, so tests that send equal requests
// share one.
fonts::Request Ask(const char* face, int height = -11, int weight = 400, bool italic = false) {
  fonts::Request r;
  r.face = face;
  r.height = height;
  r.weight = weight;
  r.italic = italic;
  return r;
}

// The sum of all coverage, a measure of how much is drawn. A glyph without a bitmap gives 0 and
// its coverage pointer is never read.
int Ink(const fonts::Glyph& g) {
  int sum = 0;
  for (int i = 0; i < g.width * g.rows; ++i) sum += g.coverage[i];
  return sum;
}

TEST(FaceTest, NamesOfResourcesAndSkinsMapToFamiliesOfCloseMetrics) {
  struct Case {
    const char* face;
    bool fixed, roman;
    const char* family;
  } cases[] = {
      {"MS Sans Serif", false, false, "Liberation Sans"}, {"MS Shell Dlg", false, false, "Liberation Sans"},
      {"Tahoma", false, false, "Liberation Sans"},        {"ARIAL", false, false, "Liberation Sans"},
      {"System", false, false, "Liberation Sans"},        {"Verdana", false, false, "DejaVu Sans"},
      {"Times New Roman", false, false, "Liberation Serif"}, {"Courier New", false, false, "Liberation Mono"},
      {"", false, false, "Liberation Sans"},              {"No Such Face", true, false, "Liberation Mono"},
      {"No Such Face", false, true, "Liberation Serif"},
  };
  for (const Case& c : cases) {
    fonts::Request r = Ask(c.face);
    r.fixedPitch = c.fixed;
    r.roman = c.roman;
    auto face = fonts::FaceFor(r);
    ASSERT_NE(face, nullptr) << c.face;
    EXPECT_EQ(fonts::FamilyOf(*face), c.family) << c.face;
  }
}

TEST(FaceTest, MetricsFollowTheHeightAsTheEmOrAsTheCell) {
  for (int em : {8, 11, 13, 16, 24, 40}) {
    auto face = fonts::FaceFor(Ask("Arial", -em));
    ASSERT_NE(face, nullptr);
    const fonts::Metrics& m = fonts::MetricsOf(*face);
    EXPECT_EQ(m.height, m.ascent + m.descent) << em;
    // Measure clamps the leading at 0, so this equality also demands a cell at least as high as
    // the em.
    EXPECT_EQ(m.internalLeading, m.height - em) << "a negative height is the em: " << em;
    EXPECT_GT(m.ascent, m.descent) << em;
    EXPECT_GT(m.aveCharWidth, em / 4) << em;
    EXPECT_LT(m.aveCharWidth, em) << em;
    EXPECT_GE(m.maxCharWidth, m.aveCharWidth) << em;
    auto cell = fonts::FaceFor(Ask("Arial", em + 3));
    // The em is rounded to whole pixels, then ascent and descent are rounded separately, so the
    // cell may miss the request by a pixel.
    EXPECT_NEAR(fonts::MetricsOf(*cell).height, em + 3, 1) << "a positive height is the cell";
  }
}

TEST(FaceTest, PitchShowsInTheAdvances) {
  auto mono = fonts::FaceFor(Ask("Courier New", -13));
  auto sans = fonts::FaceFor(Ask("Arial", -13));
  ASSERT_TRUE(mono && sans);
  EXPECT_TRUE(fonts::MetricsOf(*mono).fixedPitch);
  EXPECT_FALSE(fonts::MetricsOf(*sans).fixedPitch);
  EXPECT_EQ(fonts::AdvanceOf(*mono, U'i'), fonts::AdvanceOf(*mono, U'W'));
  // A Cyrillic letter must keep the pitch too, whichever of the two sources supplies it.
  EXPECT_EQ(fonts::AdvanceOf(*mono, U'Ж'), fonts::AdvanceOf(*mono, U'W'));
  EXPECT_LT(fonts::AdvanceOf(*sans, U'i'), fonts::AdvanceOf(*sans, U'W'));
}

TEST(FaceTest, LettersOfTheTranslatedLanguagesHaveGlyphs) {
  auto face = fonts::FaceFor(Ask("MS Sans Serif", -11));
  ASSERT_NE(face, nullptr);
  for (char32_t c : {U'A', U'Ж', U'я', U'ł', U'Ż', U'ğ', U'İ', U'ş', U'ã', U'Ω', U'€'}) {
    // Ink alone would not prove coverage: a character that neither source has is loaded as glyph 0
    // of the primary face, which may draw a box.
    EXPECT_TRUE(fonts::Covers(*face, c)) << static_cast<unsigned>(c);
    fonts::Glyph g = fonts::GlyphOf(*face, c);
    EXPECT_GT(Ink(g), 0) << static_cast<unsigned>(c);
    EXPECT_GT(g.advance, 0) << static_cast<unsigned>(c);
  }
  EXPECT_FALSE(fonts::Covers(*face, U'\U000F0000')) << "a private-use plane";
}

TEST(FaceTest, StylesAndQualityChangeTheGlyphs) {
  // The shared_ptr is gone at the end of the statement, but FaceFor's cache still holds the face,
  // so the glyph's coverage stays valid.
  fonts::Glyph regular = fonts::GlyphOf(*fonts::FaceFor(Ask("Arial", -20)), U'H');
  fonts::Glyph bold = fonts::GlyphOf(*fonts::FaceFor(Ask("Arial", -20, 700)), U'H');
  // Bold must lay down over a quarter more ink, whether the file is bold or the weight is
  // synthesised.
  EXPECT_GT(Ink(bold), Ink(regular) * 5 / 4);
  EXPECT_EQ(fonts::MetricsOf(*fonts::FaceFor(Ask("Arial", -20, 700))).weight, 700);
  auto italic = fonts::FaceFor(Ask("Arial", -20, 400, true));
  fonts::Glyph slanted = fonts::GlyphOf(*italic, U'l');
  fonts::Glyph upright = fonts::GlyphOf(*fonts::FaceFor(Ask("Arial", -20)), U'l');
  EXPECT_GT(slanted.width, upright.width) << "an italic l leans";

  // Counts the partly covered pixels, which only anti-aliased rendering produces.
  auto grey = [](const fonts::Glyph& g) {
    return std::count_if(g.coverage, g.coverage + g.width * g.rows, [](uint8_t a) { return a > 0 && a < 255; });
  };
  EXPECT_GT(grey(fonts::GlyphOf(*fonts::FaceFor(Ask("Arial", -20)), U'O')), 0) << "anti-aliased";
  fonts::Request sharp = Ask("Arial", -20);
  // The quality is part of the cache key, so this gets a face of its own, whose one-bit bitmaps
  // are widened to 0 or 255.
  sharp.antialias = false;
  EXPECT_EQ(grey(fonts::GlyphOf(*fonts::FaceFor(sharp), U'O')), 0);
}

TEST(FaceTest, EscapementTurnsTheGlyphAndKeepsTheAdvance) {
  auto face = fonts::FaceFor(Ask("Arial", -40));
  ASSERT_TRUE(face);
  fonts::Glyph up = fonts::GlyphOf(*face, U'L');
  struct Case {
    int escapement;
    // Angles are normalised first: 3600 becomes 0 and -900 becomes 2700, so both turns by a
    // quarter swap the sides.
    bool across;  // width and rows trade places
  } cases[] = {{0, false}, {3600, false}, {900, true}, {-900, true}, {1800, false}, {2700, true}};
  for (const Case& c : cases) {
    fonts::Glyph g = fonts::GlyphOf(*face, U'L', c.escapement);
    EXPECT_NEAR(g.width, c.across ? up.rows : up.width, 1) << c.escapement;
    EXPECT_NEAR(g.rows, c.across ? up.width : up.rows, 1) << c.escapement;
    EXPECT_NEAR(Ink(g), Ink(up), Ink(up) / 20) << c.escapement;
    // AdvanceLocked loads the glyph without the turn, so one advance serves every angle.
    EXPECT_EQ(g.advance, up.advance) << "measured along the baseline: " << c.escapement;
  }
  // Turned a quarter counter-clockwise the L's stem lies left of the pen along the
  // baseline and its foot points up from it.
  fonts::Glyph q = fonts::GlyphOf(*face, U'L', 900);
  EXPECT_LE(q.left + q.width, 1) << "the glyph's top faces left";
  // top - rows is the bottom edge relative to the baseline; it may dip one pixel below.
  EXPECT_GE(q.top, q.rows - 1) << "above the pen";
  fonts::Glyph half = fonts::GlyphOf(*face, U'L', 450);
  // At 45 degrees the width runs from the stem's top to the foot's end, about 0.71 of height plus
  // width: more than the upright width, while the rows stay below the full sum.
  EXPECT_GT(half.width, up.width);
  EXPECT_LT(half.rows, up.rows + up.width);
}

TEST(FaceTest, WidthScalesTheGlyphsAcross) {
  auto natural = fonts::FaceFor(Ask("Arial", -20));
  ASSERT_TRUE(natural);
  const fonts::Metrics m0 = fonts::MetricsOf(*natural);
  int word = 0;
  // The range includes the literal's terminating zero, which must add nothing.
  for (char32_t c : U"Sarnovite") word += c ? fonts::AdvanceOf(*natural, c) : 0;
  for (int width : {m0.aveCharWidth / 2, m0.aveCharWidth * 2, m0.aveCharWidth + 1}) {
    fonts::Request r = Ask("Arial", -20);
    r.width = width;
    auto face = fonts::FaceFor(r);
    ASSERT_TRUE(face);
    const fonts::Metrics& m = fonts::MetricsOf(*face);
    // Exact because the scale divides by the unrounded average width: the natural width times
    // (width / natural width) returns the request, apart from rounding the em to 1/64 pixel.
    EXPECT_EQ(m.aveCharWidth, width);
    EXPECT_EQ(m.height, m0.height) << "the height stays";
    EXPECT_EQ(m.ascent, m0.ascent);
    int scaled = 0;
    for (char32_t c : U"Sarnovite") scaled += c ? fonts::AdvanceOf(*face, c) : 0;
    // Advances are whole pixels, so the nine letters are allowed about one pixel of rounding each.
    EXPECT_NEAR(scaled, word * width / double(m0.aveCharWidth), 9) << width;
    EXPECT_NEAR(fonts::GlyphOf(*face, U'W').width, fonts::GlyphOf(*natural, U'W').width * width / double(m0.aveCharWidth), 2);
    EXPECT_NEAR(fonts::GlyphOf(*face, U'W').rows, fonts::GlyphOf(*natural, U'W').rows, 1);
  }
}

TEST(FaceTest, OversizedRequestsStayBounded) {
  // Heights and widths from a file or a skin may be anything: the em is capped, so a
  // glyph never asks for gigabytes, and a negative width means its size.
  for (int height : {INT_MIN, -1000000, 1000000, INT_MAX}) {
    fonts::Request r = Ask("Arial", height);
    auto face = fonts::FaceFor(r);
    ASSERT_TRUE(face) << height;
    // The cap is on the em, and ascent plus descent can exceed the em, hence twice 4096.
    EXPECT_LE(fonts::MetricsOf(*face).height, 2 * 4096) << height;
  }
  fonts::Request wide = Ask("Arial", -20);
  wide.width = INT_MAX;
  auto face = fonts::FaceFor(wide);
  ASSERT_TRUE(face);
  EXPECT_LE(fonts::GlyphOf(*face, U'W').width, 2 * 4096);
  // FaceFor takes the absolute width before it builds the key, so -10 and 10 lead to the same
  // cached face.
  wide.width = -10;
  fonts::Request ten = Ask("Arial", -20);
  ten.width = 10;
  EXPECT_EQ(fonts::MetricsOf(*fonts::FaceFor(wide)).aveCharWidth, fonts::MetricsOf(*fonts::FaceFor(ten)).aveCharWidth);
}

TEST(FaceThreads, ThreadsAskingOneFaceGetTheSameGlyphs) {
  // A size no other test asks for, so that the threads fill its caches together.
  auto face = fonts::FaceFor(Ask("Arial", -37));
  ASSERT_TRUE(face);
  // Sized up front and never grown, so the reference each thread holds to its own vector stays
  // valid.
  std::vector<std::vector<int>> seen(4);
  std::vector<std::thread> threads;
  for (auto& out : seen)
    threads.emplace_back([&face, &out] {
      // Crosses 256 on purpose of coverage: below it cached glyphs are read without the lock, from
      // there on each call takes it.
      for (char32_t c = U' '; c < 0x180; ++c) {
        fonts::Glyph g = fonts::GlyphOf(*face, c);
        // Folds advance, width and the last digit of the middle coverage byte into one number: 25,
        // 24 and 137 give 25000 + 240 + 7 = 25247. The space has no bitmap, so its coverage must
        // not be read.
        out.push_back(fonts::AdvanceOf(*face, c) * 1000 + g.width * 10 + (g.width > 0 && g.rows > 0 ? g.coverage[g.width * g.rows / 2] % 10 : 0));
      }
    });
  for (auto& t : threads) t.join();
  for (const auto& out : seen) EXPECT_EQ(out, seen[0]);
}

TEST(FaceTest, DialogUnitsComeFromTheFont) {
  fonts::Units eight = fonts::DialogUnits("MS Shell Dlg", 8);
  // 8 points are (8 * 96 + 36) / 72 = 11 pixels, the em that DialogUnits asks for.
  auto face = fonts::FaceFor(Ask("MS Shell Dlg", -11));
  int letters = 0;
  for (char32_t c = U'A'; c <= U'Z'; ++c) letters += fonts::AdvanceOf(*face, c) + fonts::AdvanceOf(*face, c + 32);
  // The divisions truncate: an extent of 320 gives 12 per letter pair, then (12 + 1) / 2 = 6.
  EXPECT_EQ(eight.cx, (letters / 26 + 1) / 2);
  EXPECT_EQ(eight.cy, fonts::MetricsOf(*face).height);
  EXPECT_GE(eight.cx, 5);
  EXPECT_LE(eight.cx, 7);
  int last = 0;
  // These sizes become ems of 8, 11, 13, 16, 19 and 27 pixels, far enough apart for the cell to
  // grow each time.
  for (int pt : {6, 8, 10, 12, 14, 20}) {
    fonts::Units u = fonts::DialogUnits("MS Shell Dlg", pt);
    EXPECT_GT(u.cy, last) << pt;
    last = u.cy;
  }
  fonts::Units system = fonts::SystemUnits();
  EXPECT_EQ(system.cy, 16) << "the system font's cell";
  EXPECT_GT(system.cx, eight.cx);
}

}  // namespace
