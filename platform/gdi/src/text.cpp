// TextOut, ExtTextOut and DrawText: layout by the extents of the DC's font.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "text_internal.h"

namespace gdi {

// Each '&' is dropped and the character after it is kept as it is, so "&&" leaves one '&' and a
// lone '&' at the end vanishes: "a&&b&c&" becomes "a&bc".
std::string StripPrefixes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    else if (s[i] == '&') continue;
    out += s[i];
  }
  return out;
}

namespace {

std::string Text(LPCSTR text, int count) {
  if (!text) return {};
  // A negative count means the text runs to its terminator; otherwise exactly count bytes are
  // taken, zeros included.
  return count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
}

// The top-left of a run's cell from the reference point, along the text's axes, for
// the DC's text alignment.
POINT Aligned(const Dc& dc, const DcFont& f, int width) {
  POINT p{0, 0};
  UINT a = dc.s.align;
  // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider value has
  // to be compared whole and first. Centred text 40 wide gets x = -20.
  if ((a & TA_CENTER) == TA_CENTER) p.x -= width / 2;
  else if (a & TA_RIGHT) p.x -= width;
  if ((a & TA_BASELINE) == TA_BASELINE) p.y -= f.cell.ascent;
  else if (a & TA_BOTTOM) p.y -= f.cell.height;
  return p;
}

// Logical units of a signed device distance along x or y.
int Logical(const Dc& dc, double px, bool vertical) {
  // The magnitude is converted and the sign put back afterwards, so equal distances either way
  // round alike.
  int n = static_cast<int>(std::lround(std::abs(px)));
  n = vertical ? ToLogicalY(dc, n) : ToLogicalX(dc, n);
  return px < 0 ? -n : n;
}

struct Line {
  std::string text;
  int ul = -1;  // index of the prefixed character
};

// Removes prefixes, remembering the last underlined character.
Line Prefixed(const std::string& s, bool noPrefix) {
  Line l;
  if (noPrefix) {
    l.text = s;
    return l;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 >= s.size()) continue;
      ++i;
      // The length so far is the index the next character will get once the prefixes are gone.
      // "&Save &As" becomes "Save As" with ul = 5, as a later prefix replaces an earlier one; "&&"
      // sets none.
      if (s[i] != '&') l.ul = static_cast<int>(l.text.size());
    }
    l.text += s[i];
  }
  return l;
}

std::string ExpandTabs(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Pads to the next multiple of 8 bytes: after "ab" a tab adds 6 spaces, and at a multiple of 8
    // it adds a full 8.
    if (c == '\t') out.append(8 - out.size() % 8, ' ');
    else out += c;
  }
  return out;
}

// Breaks one paragraph into lines no wider than width (fits tells) at spaces; a word
// longer than a line stands alone on its own line.
template <class Fits>
std::vector<std::string> Wrap(const std::string& p, Fits fits) {
  std::vector<std::string> lines;
  std::string cur;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find(' ', i);
    if (j == std::string::npos) j = p.size();
    std::string word = p.substr(i, j - i);
    if (cur.empty()) cur = word;
    else if (fits(cur + " " + word)) cur += " " + word;
    else {
      // With room for 10 equal characters, "the quick fox" breaks into "the quick" and "fox"; the
      // space at the break is dropped.
      lines.push_back(cur);
      cur = word;
    }
    i = j + 1;
    if (j == p.size()) break;
  }
  lines.push_back(cur);
  return lines;
}

// The line shortened with "..." at its end to fit width; as much of "..." as fits
// when nothing of the text does.
void EndEllipsis(Line& l, int width, const std::function<int(const std::string&)>& measure) {
  if (measure(l.text) <= width) return;
  // Cuts fall between whole characters, so one that takes several bytes is never split.
  std::vector<Char> chars = CharsOf(l.text);
  size_t keep = 0;
  // Tries the longest beginning first, so the first that fits with the dots is the one to keep.
  for (size_t n = chars.size(); n > 0; --n) {
    size_t bytes = chars[n - 1].at + chars[n - 1].bytes;
    if (measure(l.text.substr(0, bytes) + "...") <= width) {
      keep = bytes;
      break;
    }
  }
  std::string dots = "...";
  if (!keep)
    while (!dots.empty() && measure(dots) > width) dots.pop_back();
  l.text = l.text.substr(0, keep) + dots;
  // If the underlined character was cut off, its index would now point at a dot or past the end.
  if (l.ul >= static_cast<int>(keep)) l.ul = -1;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  auto dc = DcOf(hdc);
  // Null text is fine with a count of 0, which lets a caller just fill the rectangle.
  if (!dc || (!text && count)) return FALSE;
  std::string s = Text(text, static_cast<int>(count));
  DcFont f = FontOfDc(*dc);
  int width = 0;
  // dx has one entry per byte. Each is scaled by itself, as DrawRun does, so this width equals the
  // sum of the advances drawn.
  if (dx)
    for (size_t i = 0; i < s.size(); ++i) width += ScaleX(*dc, dx[i]);
  else
    width = RunWidth(f, s);
  bool cp = dc->s.align & TA_UPDATECP;
  Run run;
  run.ref = ToTarget(*dc, cp ? dc->s.pos.x : x, cp ? dc->s.pos.y : y);
  run.shift = Aligned(*dc, f, width);
  RECT r{};
  if (rect) {
    POINT a = ToTarget(*dc, rect->left, rect->top), b = ToTarget(*dc, rect->right, rect->bottom);
    r = RECT{a.x, a.y, b.x, b.y};
    if (options & ETO_OPAQUE) Opaque(*dc, r);
  }
  // ETO_OPAQUE turns off the run's own background, leaving the rectangle filled above as the only
  // one.
  run.opaque = dc->s.bkMode == OPAQUE && !(options & ETO_OPAQUE);
  run.clip = rect && (options & ETO_CLIPPED) ? &r : nullptr;
  run.dx = dx;
  DrawRun(*dc, f, run, s);
  if (cp) {  // the pen moves along the baseline
    double turn = f.escapement * M_PI / 1800.0;
    // The advance is in device pixels along the turned baseline. The sine is negated because y
    // grows downwards: at 900 tenths, a width of 40 moves the position by 0 across and -40 down,
    // before conversion to logical units.
    dc->s.pos.x += f.escapement ? Logical(*dc, width * std::cos(turn), false) : ToLogicalX(*dc, width);
    dc->s.pos.y += f.escapement ? Logical(*dc, -width * std::sin(turn), true) : 0;
  }
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  // ExtTextOut turns its count back into an int, where a negative one would mean text up to the
  // terminator.
  if (count < 0) return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT fmt) {
  auto dc = DcOf(hdc);
  if (!dc || !rect || (!text && count)) return 0;
  std::string s = Text(text, count);
  if (fmt & DT_EXPANDTABS) s = ExpandTabs(s);
  DcFont f = FontOfDc(*dc);
  // Layout is done in logical units, like rect, and each line's start is mapped to the target as
  // it is drawn.
  int lineH = ToLogicalY(*dc, f.cell.height);
  auto measure = [&](const std::string& t) { return ToLogicalX(*dc, RunWidth(f, t)); };
  int boxW = rect->right - rect->left;
  bool single = fmt & DT_SINGLELINE;
  std::vector<std::string> paras;
  if (single) {
    // A line break turns into one space: "a\r\nb" becomes "a b".
    std::replace(s.begin(), s.end(), '\n', ' ');
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    paras.push_back(s);
  } else {
    size_t i = 0;
    while (true) {
      size_t j = s.find('\n', i);
      std::string p = s.substr(i, j == std::string::npos ? std::string::npos : j - i);
      if (!p.empty() && p.back() == '\r') p.pop_back();
      paras.push_back(p);
      // The piece after the last newline counts too, so "a\n" gives two lines, the second one
      // empty.
      if (j == std::string::npos) break;
      i = j + 1;
    }
  }
  bool noPrefix = fmt & DT_NOPREFIX;
  std::vector<Line> lines;
  for (const std::string& p : paras) {
    if ((fmt & DT_WORDBREAK) && !single) {
      Line whole = Prefixed(p, noPrefix);
      if (measure(whole.text) <= boxW || boxW <= 0) {
        lines.push_back(whole);
        continue;
      }
      // Wrap gets the text with its prefixes still in, so that each line can find its own
      // underlined character. The test measures without them, since they take up no room.
      auto fits = [&](const std::string& t) { return measure(Prefixed(t, noPrefix).text) <= boxW; };
      for (const std::string& w : Wrap(p, fits))
        lines.push_back(Prefixed(w, noPrefix));
      continue;
    }
    lines.push_back(Prefixed(p, noPrefix));
  }
  // All three ellipsis styles shorten at the end of the line. This comes before measuring, so
  // DT_CALCRECT reports the shortened widths.
  if (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
    for (Line& l : lines) EndEllipsis(l, std::max(0, boxW), measure);
  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, measure(l.text));
  int height = static_cast<int>(lines.size()) * lineH;
  if (fmt & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = rect->top;
  if (single && (fmt & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - lineH) / 2;
  else if (single && (fmt & DT_BOTTOM)) y = rect->bottom - lineH;
  POINT a = ToTarget(*dc, rect->left, rect->top), b = ToTarget(*dc, rect->right, rect->bottom);
  RECT clip{a.x, a.y, b.x, b.y};
  bool hide = fmt & DT_HIDEPREFIX;
  UINT align = dc->s.align;
  dc->s.align = 0;
  for (const Line& l : lines) {
    int w = measure(l.text), x = rect->left;
    if (fmt & DT_CENTER) x = rect->left + (boxW - w) / 2;
    else if (fmt & DT_RIGHT) x = rect->right - w;
    Run run;  // each line turns about its own start
    run.ref = ToTarget(*dc, x, y);
    run.opaque = dc->s.bkMode == OPAQUE;
    run.clip = (fmt & DT_NOCLIP) ? nullptr : &clip;
    // DT_HIDEPREFIX takes away just the underline; the '&' itself is already gone.
    run.ulIndex = hide ? -1 : l.ul;
    DrawRun(*dc, f, run, l.text);
    y += lineH;
  }
  dc->s.align = align;
  return single && (fmt & (DT_VCENTER | DT_BOTTOM)) ? y - rect->top : height;  // y is past the last line
}
