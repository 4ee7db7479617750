/*
 * Converts text between code pages and wide strings, and answers case and lead-byte questions for
 * the ANSI page. Every conversion passes through UTF-32: Decode turns bytes into code points and
 * Encode turns them back, driven by a Page that holds the tables. A Page is built on first
 * request, then kept in a cache that drops nothing, so it can be read without the mutex and by raw
 * pointer. Unless SetCodePage has set it, the ANSI page is picked from the user-interface language
 * at first use.
 */
#include "win32/codepage.h"

#include "win32/system.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace win32 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Lies above 0x10FFFF, so it cannot be mistaken for a real character.
constexpr char32_t kNone = 0xFFFFFFFF;

// Simple case pairs of the scripts the Windows 125x pages hold.
char32_t UpperOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xF7 is the division sign, which sits among the small letters but has no capital.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  // In these blocks the capital is even and its small letter follows it: 0x101 becomes 0x100.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~1u;
  // Here the capital is odd, so the small letter is the even one after it: 0x13A becomes 0x139.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  // 0x3C2, the final sigma, has no capital 32 places below and stays as it is.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

// The inverse ranges of UpperOf; a change to one has to be mirrored in the other.
char32_t LowerOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1u;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Indexed by byte - 0x80. Each slot is filled, so page 1252 has no undefined byte.
const char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Owns one conversion descriptor and closes it once, hence no copying. Callers must test ok()
// before Convert. A descriptor carries state, so each conversion call opens its own instead of
// sharing one between threads.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts in to out; false on any error (the state is reset then).
  bool Convert(const char* in, size_t inLen, char* out, size_t outCap, size_t* outLen) {
    char* ip = const_cast<char*>(in);
    char* op = out;
    size_t il = inLen, ol = outCap;
    size_t r = iconv(cd_, &ip, &il, &op, &ol);
    // Leftover input counts as an error, and so does a positive result, which is iconv's number of
    // irreversible conversions. What is accepted therefore converts back.
    if (r == static_cast<size_t>(-1) || il != 0 || r != 0) {
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      return false;
    }
    *outLen = outCap - ol;
    return true;
  }

 private:
  iconv_t cd_;
};

enum class Kind { kUtf8, kSingle, kDouble };

// decode and encode are filled only for kSingle, and decode is left uninitialised for the other
// kinds, so check kind before reading it. lead stays all false except for kDouble.
struct Page {
  UINT id = 0;
  Kind kind = Kind::kSingle;
  std::string iconvName;
  char32_t decode[256];  // single-byte pages; kNone where undefined
  std::unordered_map<char32_t, unsigned char> encode;
  bool lead[256] = {};
  unsigned char upper[256];
  unsigned char lower[256];
};

std::string IconvName(UINT id) { return "CP" + std::to_string(id); }

// Needs decode and encode complete for a single-byte page. A byte maps to itself unless its case
// partner also has a byte in the page: in 1252, 0xFF is U+00FF, its capital is U+0178, and that is
// byte 0x9F.
void FillCase(Page* p) {
  for (int b = 0; b < 256; ++b) {
    p->upper[b] = p->lower[b] = static_cast<unsigned char>(b);
    // A high byte is not a whole character in these pages, so only ASCII letters change.
    if (p->kind != Kind::kSingle) {
      if (b >= 'a' && b <= 'z') p->upper[b] = static_cast<unsigned char>(b - 32);
      if (b >= 'A' && b <= 'Z') p->lower[b] = static_cast<unsigned char>(b + 32);
      continue;
    }
    char32_t c = p->decode[b];
    if (c == kNone) continue;
    auto u = p->encode.find(UpperOf(c));
    if (u != p->encode.end()) p->upper[b] = u->second;
    auto l = p->encode.find(LowerOf(c));
    if (l != p->encode.end()) p->lower[b] = l->second;
  }
}

std::unique_ptr<Page> BuildPage(UINT id) {
  auto p = std::make_unique<Page>();
  p->id = id;
  if (id == CP_UTF8) {
    p->kind = Kind::kUtf8;
    FillCase(p.get());
    return p;
  }
  if (id == 932 || id == 936 || id == 949 || id == 950) {
    p->kind = Kind::kDouble;
    p->iconvName = IconvName(id);
    // Opened only to learn whether iconv knows the page; Decode and Encode open their own.
    Iconv probe("UTF-32LE", p->iconvName.c_str());
    if (!probe.ok()) return nullptr;
    // For page 932 the bytes 0xA0 to 0xDF are left out, since they are not lead bytes there; the
    // other three pages use the whole range.
    for (int b = 0x81; b <= 0xFE; ++b)
      p->lead[b] = id != 932 || b <= 0x9F || (b >= 0xE0 && b <= 0xFC);
    FillCase(p.get());
    return p;
  }
  p->kind = Kind::kSingle;
  if (id == 1252) {
    for (int b = 0; b < 256; ++b) p->decode[b] = (b >= 0x80 && b < 0xA0) ? k1252High[b - 0x80] : b;
  } else {
    p->iconvName = IconvName(id);
    Iconv cv("UTF-32LE", p->iconvName.c_str());
    if (!cv.ok()) return nullptr;
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      // Room for two code points, so that a byte yielding more than one is noticed by its length
      // and left undefined. Reading the UTF-32LE bytes as char32_t relies on a little-endian host.
      char32_t out[2];
      size_t len = 0;
      // iconv reports an incomplete sequence as EINVAL, which is how a lead byte shows itself;
      // other failures just mark the byte as undefined.
      bool ok = cv.Convert(&in, 1, reinterpret_cast<char*>(out), sizeof out, &len);
      if (ok && len == 4) {
        p->decode[b] = out[0];
      } else if (!ok && errno == EINVAL) {
        return nullptr;  // a multi-byte page we do not know the lead bytes of
      } else {
        p->decode[b] = kNone;
      }
    }
  }
  // Runs downwards so that the lowest byte wins when several decode to the same character.
  for (int b = 255; b >= 0; --b)
    if (p->decode[b] != kNone) p->encode[p->decode[b]] = static_cast<unsigned char>(b);
  FillCase(p.get());
  return p;
}

std::mutex g_pagesMutex;
std::map<UINT, std::shared_ptr<const Page>>& Pages() {
  static std::map<UINT, std::shared_ptr<const Page>> pages;
  return pages;
}
std::atomic<UINT> g_acp{0};  // 0 until the user-interface language chooses it
std::atomic<const Page*> g_acpPage{nullptr};

// The ANSI page, chosen from the user-interface language when first needed.
UINT Acp() {
  UINT acp = g_acp.load();
  if (acp) return acp;
  // Page 1252 is built without iconv, so the fallback cannot fail and g_acp is set afterwards.
  if (!SetCodePage(CodePageOfLanguage(UILanguage()))) SetCodePage(1252);
  return g_acp.load();
}

std::shared_ptr<const Page> FindPage(UINT id) {
  std::lock_guard<std::mutex> lock(g_pagesMutex);
  auto& pages = Pages();
  auto it = pages.find(id);
  if (it != pages.end()) return it->second;
  // Built with the mutex held, so a page is built once even if several threads ask together. The
  // mutex is not recursive: BuildPage must not look up pages itself.
  std::shared_ptr<const Page> p = BuildPage(id);
  pages[id] = p;  // failures are remembered too
  return p;
}

UINT OemFor(UINT acp) {
  switch (acp) {
    case 1250: return 852;
    case 1251: return 866;
    case 1253: return 737;
    case 1254: return 857;
    case 1257: return 775;
    case 932:
    case 936:
    case 950: return acp;
    default: return 437;
  }
}

// Keeps the raw pointer so that the per-byte queries skip the mutex and the map after the first
// call.
const Page& AcpPage() {
  const Page* p = g_acpPage.load();
  if (p) return *p;
  std::shared_ptr<const Page> page = FindPage(Acp());
  g_acpPage.store(page.get());  // pages are never dropped from the cache
  return *page;
}

// Turns the symbolic ids into real ones. The result is null for an unsupported page, which callers
// must test.
std::shared_ptr<const Page> ResolvePage(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_THREAD_ACP) codePage = Acp();
  else if (codePage == CP_OEMCP) codePage = OemFor(Acp());
  if (codePage == CP_MACCP || codePage == 0) return nullptr;
  return FindPage(codePage);
}

bool Utf8Decode(const unsigned char* s, size_t n, bool strict, std::u32string* out) {
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out->push_back(c);
      ++i;
      continue;
    }
    // Length 0 marks a byte that cannot start a sequence: 0x80 to 0xC1, and 0xF5 upwards.
    int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 0) : c >= 0xC2 ? 2 : 0;
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    int k = 1;
    // Stops at the first byte that is no continuation. In E2 82 41 it ends with k = 2, so the two
    // broken bytes give one replacement and 0x41 is still read as a letter.
    for (; len && k < len && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    bool ok = len && k == len;
    // Rejects overlong forms, values past 0x10FFFF and surrogates: E0 80 80 decodes to 0, which is
    // below 0x800. Two-byte forms need no such test, because leads start at 0xC2.
    if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      if (strict) return false;
      out->push_back(kReplacement);
      i += k > 1 ? k : 1;
      continue;
    }
    out->push_back(cp);
    i += len;
  }
  return true;
}

// Strict mode stops at the first surrogate or out-of-range value, leaving out partly filled;
// otherwise that value is written as U+FFFD.
bool Utf8Encode(const char32_t* s, size_t n, bool strict, std::string* out) {
  for (size_t i = 0; i < n; ++i) {
    char32_t c = s[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      if (strict) return false;
      c = kReplacement;
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+20AC shows the split: its top 4 bits give E2, the middle 6 give 82 and the low 6 give
      // AC.
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

bool Decode(const Page& p, const unsigned char* s, size_t n, bool strict, std::u32string* out) {
  if (p.kind == Kind::kUtf8) return Utf8Decode(s, n, strict, out);
  if (p.kind == Kind::kSingle) {
    for (size_t i = 0; i < n; ++i) {
      char32_t c = p.decode[s[i]];
      if (c == kNone) {
        if (strict) return false;
        c = kReplacement;
      }
      out->push_back(c);
    }
    return true;
  }
  Iconv cv("UTF-32LE", p.iconvName.c_str());
  if (!cv.ok()) return false;
  // Converted one character at a time, so a bad one can be replaced without losing the rest.
  for (size_t i = 0; i < n;) {
    // A lead byte at the very end has no partner and is tried alone.
    size_t len = (p.lead[s[i]] && i + 1 < n) ? 2 : 1;
    char32_t c[2];
    size_t got = 0;
    // ASCII goes round iconv, so 0x5C stays U+005C whatever iconv's table says. A trail byte of
    // that value is not affected, as it was consumed with its lead byte.
    if (s[i] < 0x80) {
      c[0] = s[i];
      got = 4;
    } else if (!cv.Convert(reinterpret_cast<const char*>(s + i), len, reinterpret_cast<char*>(c), sizeof c,
                           &got) ||
               got != 4) {
      if (strict) return false;
      c[0] = kReplacement;
    }
    out->push_back(c[0]);
    i += len;
  }
  return true;
}

// Encodes s; *usedDefault when a character had no byte form.
bool Encode(const Page& p, const char32_t* s, size_t n, char def, bool strict, bool* usedDefault,
            std::string* out) {
  // strict matters only for UTF-8, which in turn never uses def or sets *usedDefault. The table
  // and iconv branches replace what they cannot encode and carry on.
  if (p.kind == Kind::kUtf8) return Utf8Encode(s, n, strict, out);
  if (p.kind == Kind::kSingle) {
    for (size_t i = 0; i < n; ++i) {
      auto it = p.encode.find(s[i]);
      if (it != p.encode.end()) {
        out->push_back(static_cast<char>(it->second));
      } else {
        *usedDefault = true;
        out->push_back(def);
      }
    }
    return true;
  }
  Iconv cv(p.iconvName.c_str(), "UTF-32LE");
  if (!cv.ok()) return false;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] < 0x80) {
      out->push_back(static_cast<char>(s[i]));
      continue;
    }
    char buf[8];
    size_t got = 0;
    if (cv.Convert(reinterpret_cast<const char*>(s + i), 4, buf, sizeof buf, &got) && got > 0) {
      out->append(buf, got);
    } else {
      *usedDefault = true;
      out->push_back(def);
    }
  }
  return true;
}

}  // namespace

bool SetCodePage(UINT page) {
  // The lower bound also keeps out symbolic ids such as CP_ACP and CP_OEMCP. On failure the
  // current page stays in force.
  if (page == CP_UTF8 || page < 37) return false;
  std::shared_ptr<const Page> p = FindPage(page);
  if (!p) return false;
  g_acp.store(page);
  g_acpPage.store(p.get());
  return true;
}

UINT CodePage() { return Acp(); }
UINT OemCodePage() { return OemFor(Acp()); }

UINT CodePageOfLanguage(LANGID language) {
  // The low 10 bits hold the language and the bits above them the sublanguage. 0x0C1A splits into
  // 0x1A and 3, which selects 1251, while 0x041A has sublanguage 1 and gets 1250.
  switch (language & 0x3FF) {
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1B: case 0x1C: case 0x24:  // Czech ... Slovenian
      return 1250;
    case 0x1A:  // Croatian and Bosnian in Latin, Serbian and Bosnian in Cyrillic letters
      return (language >> 10) == 0x03 || (language >> 10) == 0x07 || (language >> 10) == 0x08 ? 1251 : 1250;
    case 0x02: case 0x19: case 0x22: case 0x23: case 0x2F: case 0x3F: case 0x40: case 0x44: case 0x50:
      return 1251;  // Bulgarian, Russian, Ukrainian, Belarusian, Macedonian, Kazakh, Kyrgyz, Tatar, Mongolian
    case 0x08: return 1253;  // Greek
    case 0x1F: case 0x2C: case 0x43:  // Turkish, Azeri and Uzbek in Latin letters
      // The sublanguage counts for Azeri and Uzbek only: 0x082C gives 1251, 0x042C gives 1254, and
      // Turkish stays at 1254.
      return (language & 0x3FF) != 0x1F && (language >> 10) == 0x02 ? 1251 : 1254;
    case 0x0D: return 1255;  // Hebrew
    case 0x01: case 0x20: case 0x29: return 1256;  // Arabic, Urdu, Farsi
    case 0x25: case 0x26: case 0x27: return 1257;  // Estonian, Latvian, Lithuanian
    case 0x2A: return 1258;  // Vietnamese
    case 0x1E: return 874;   // Thai
    case 0x11: return 932;   // Japanese
    case 0x12: return 949;   // Korean
    case 0x04: return (language >> 10) == 0x01 || (language >> 10) == 0x03 || (language >> 10) == 0x05 ? 950 : 936;
    default: return 1252;
  }
}
bool IsLeadByte(unsigned char b) { return AcpPage().lead[b]; }
unsigned char ToUpperByte(unsigned char b) { return AcpPage().upper[b]; }
unsigned char ToLowerByte(unsigned char b) { return AcpPage().lower[b]; }

// An unsupported page gives an empty string, and undecodable bytes become U+FFFD. Each code point
// goes into one wchar_t, which relies on a 32-bit wchar_t.
std::wstring ToWide(const std::string& s, UINT page) {
  std::shared_ptr<const Page> p = ResolvePage(page);
  std::u32string out;
  if (p) Decode(*p, reinterpret_cast<const unsigned char*>(s.data()), s.size(), false, &out);
  return std::wstring(out.begin(), out.end());
}

std::string FromWide(const std::wstring& s, UINT page) {
  std::shared_ptr<const Page> p = ResolvePage(page);
  std::string out;
  bool used = false;
  std::u32string in(s.begin(), s.end());
  if (p) Encode(*p, in.data(), in.size(), '?', false, &used, &out);
  return out;
}

}  // namespace win32

UINT GetACP() { return win32::CodePage(); }
UINT GetOEMCP() { return win32::OemCodePage(); }
BOOL IsDBCSLeadByte(BYTE b) { return win32::IsLeadByte(b) ? TRUE : FALSE; }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b) {
  auto p = win32::ResolvePage(codePage);
  if (!p) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return p->lead[b] ? TRUE : FALSE;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst,
                        int cchWideChar) {
  auto page = win32::ResolvePage(codePage);
  if (!page || !src || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Only UTF-8 is strict about flags; the other pages ignore those they do not know.
  if (page->kind == win32::Kind::kUtf8 && (flags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // With -1 the terminating NUL is converted and counted too; with an explicit length no NUL is
  // added.
  size_t n = cbMultiByte == -1 ? std::strlen(src) + 1 : static_cast<size_t>(cbMultiByte);
  std::u32string out;
  // The whole text is converted before the buffer is considered, so a size query gets the exact
  // count and also reports invalid input.
  if (!win32::Decode(*page, reinterpret_cast<const unsigned char*>(src), n, (flags & MB_ERR_INVALID_CHARS) != 0,
                     &out)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  int need = static_cast<int>(out.size());
  if (cchWideChar == 0) return need;
  // A short buffer still receives what fits: with 6 characters and room for 4, four are written
  // and the result is 0 with ERROR_INSUFFICIENT_BUFFER.
  int copy = need < cchWideChar ? need : cchWideChar;
  for (int i = 0; i < copy; ++i) dst[i] = static_cast<wchar_t>(out[i]);
  if (need > cchWideChar) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return need;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  auto page = win32::ResolvePage(codePage);
  if (!page || !src || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool utf8 = page->kind == win32::Kind::kUtf8;
  // UTF-8 accepts neither a default character nor the flag that reports its use.
  if (utf8 && (defaultChar || usedDefaultChar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (utf8 && (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  size_t n = cchWideChar == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(cchWideChar);
  std::u32string in(src, src + n);
  std::string out;
  bool used = false;
  // Only the first byte counts, so a double-byte default is not supported.
  char def = defaultChar ? defaultChar[0] : '?';
  if (!win32::Encode(*page, in.data(), in.size(), def, (flags & WC_ERR_INVALID_CHARS) != 0, &used, &out)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Set before the size checks, so a size query or a short buffer reports it as well.
  if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  int need = static_cast<int>(out.size());
  if (cbMultiByte == 0) return need;
  int copy = need < cbMultiByte ? need : cbMultiByte;
  // Cut by bytes, so a short buffer may end in the middle of a character.
  std::memcpy(dst, out.data(), static_cast<size_t>(copy));
  if (need > cbMultiByte) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return need;
}
