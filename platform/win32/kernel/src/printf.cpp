// printf with the argument sizes of the Windows calling code: each directive
// is read with its Windows size and formatted alone through snprintf.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "win32/codepage.h"
#include "win32/strings.h"

namespace {

// How wide an argument is read. kDefault is a 32-bit int, and kPtr is read as the host's long,
// which has the width of a pointer on Linux.
enum class Size { kDefault, kChar, kShort, kLong64, kPtr, kLongDouble, kWide };

// fmt must hold exactly one directive that fits the type of value. snprintf returns the full
// length without the terminator, so up to 127 characters come from the stack buffer; longer output
// is formatted a second time at its exact size.
template <class T>
void Append(std::string* out, const std::string& fmt, T value) {
  char small[128];
  int n = std::snprintf(small, sizeof small, fmt.c_str(), value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    out->append(small, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), fmt.c_str(), value);
  out->append(big.data(), static_cast<size_t>(n));
}

}  // namespace

namespace win32 {

std::string FormatV(const char* fmt, va_list ap) {
  std::string out;
  if (!fmt) return out;
  va_list args;
  // Arguments are read from a copy, so the caller's ap does not move.
  va_copy(args, ap);
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      const char* q = std::strchr(p, '%');
      size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    std::string fmt = "%";
    while (*p && std::strchr("-+ #0", *p)) fmt.push_back(*p++);
    if (*p == '*') {
      // A negative width works as in C: -5 turns "%*d" into "%-5d", which aligns to the left.
      fmt += std::to_string(va_arg(args, int));
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') fmt.push_back(*p++);
    }
    if (*p == '.') {
      fmt.push_back(*p++);
      if (*p == '*') {
        fmt += std::to_string(va_arg(args, int));
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') fmt.push_back(*p++);
      }
    }
    Size size = Size::kDefault;
    // I64 and I32 must be tested before the bare I, which would take their first letter and leave
    // the digits as the conversion. I32 sets nothing, since int has 32 bits already.
    if (std::strncmp(p, "I64", 3) == 0) {
      size = Size::kLong64;
      p += 3;
    } else if (std::strncmp(p, "I32", 3) == 0) {
      p += 3;
    } else if (*p == 'I' || *p == 'z' || *p == 't' || *p == 'j') {
      size = *p == 'j' ? Size::kLong64 : Size::kPtr;
      ++p;
    } else if (p[0] == 'h' && p[1] == 'h') {
      size = Size::kChar;
      p += 2;
    } else if (*p == 'h') {
      size = Size::kShort;
      ++p;
    } else if (p[0] == 'l' && p[1] == 'l') {
      size = Size::kLong64;
      p += 2;
    } else if (*p == 'l' || *p == 'w') {
      size = Size::kWide;  // 32-bit for integers, wide for characters and strings
      ++p;
    } else if (*p == 'L') {
      size = Size::kLongDouble;
      ++p;
    }
    char conv = *p;
    if (!conv) {
      // The format ends inside a directive, so its raw text is kept.
      out.append(start);
      break;
    }
    ++p;
    switch (conv) {
      case 'd':
      case 'i':
        fmt.push_back('d');
        // The 'd' just added gives way to the longer ending: "%08I64d" is printed with "%08lld".
        // Short sizes are cut first, so 70000 with %hd prints 4464.
        if (size == Size::kLong64) Append(&out, fmt.substr(0, fmt.size() - 1) + "lld", va_arg(args, long long));
        else if (size == Size::kPtr) Append(&out, fmt.substr(0, fmt.size() - 1) + "ld", va_arg(args, long));
        else if (size == Size::kShort) Append(&out, fmt, static_cast<int>(static_cast<short>(va_arg(args, int))));
        else if (size == Size::kChar) Append(&out, fmt, static_cast<int>(static_cast<signed char>(va_arg(args, int))));
        else Append(&out, fmt, va_arg(args, int));
        break;
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        std::string base = fmt;
        // The narrow sizes are cut to their width before printing: -1 gives ffff with %hx and ff
        // with %hhx.
        if (size == Size::kLong64) Append(&out, base + "ll" + conv, va_arg(args, unsigned long long));
        else if (size == Size::kPtr) Append(&out, base + "l" + conv, va_arg(args, unsigned long));
        else if (size == Size::kShort)
          Append(&out, base + conv, static_cast<unsigned>(static_cast<unsigned short>(va_arg(args, unsigned))));
        else if (size == Size::kChar)
          Append(&out, base + conv, static_cast<unsigned>(static_cast<unsigned char>(va_arg(args, unsigned))));
        else Append(&out, base + conv, va_arg(args, unsigned));
        break;
      }
      case 'c':
      case 'C': {
        // %C is wide unless h is given, and %c is narrow unless l or w is; %S and %s follow the
        // same rule.
        bool wide = conv == 'C' ? size != Size::kShort : size == Size::kWide;
        std::string ch;
        if (wide) {
          wchar_t w = static_cast<wchar_t>(va_arg(args, wint_t));
          ch = FromWide(std::wstring(1, w));
        } else {
          ch.assign(1, static_cast<char>(va_arg(args, int)));
        }
        // Printed as a string, because a converted wide character need not be one byte long. Width
        // and alignment still apply.
        Append(&out, fmt + "s", ch.c_str());
        break;
      }
      case 's':
      case 'S': {
        bool wide = conv == 'S' ? size != Size::kShort : size == Size::kWide;
        std::string text;
        if (wide) {
          const wchar_t* w = va_arg(args, const wchar_t*);
          // A null pointer prints as (null) in both the wide and the narrow case.
          text = w ? FromWide(w) : "(null)";
        } else {
          const char* s = va_arg(args, const char*);
          text = s ? s : "(null)";
        }
        Append(&out, fmt + "s", text.c_str());
        break;
      }
      case 'p':
        Append(&out, fmt + "p", va_arg(args, void*));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (size == Size::kLongDouble) Append(&out, fmt + "L" + conv, va_arg(args, long double));
        else Append(&out, fmt + conv, va_arg(args, double));
        break;
      // The pointer is still read, so that the arguments after it stay in step.
      case 'n':
        (void)va_arg(args, void*);  // never written, as on Windows by default
        break;
      default:
        // An unknown conversion is copied as written and reads no argument of its own, though a
        // '*' in it has already taken one.
        out.append(start, static_cast<size_t>(p - start));
        break;
    }
  }
  va_end(args);
  return out;
}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = FormatV(fmt, ap);
  va_end(ap);
  return s;
}

}  // namespace win32

// buf needs room for 1024 characters, the limit handed to CopyString. The result counts what ended
// up in buf, not the full formatted length.
int wvsprintfA(LPSTR buf, LPCSTR fmt, va_list ap) {
  if (!buf) return 0;
  std::string s = win32::FormatV(fmt, ap);
  win32::CopyString(buf, 1024, s.c_str());
  return lstrlenA(buf);
}

int wsprintfA(LPSTR buf, LPCSTR fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = wvsprintfA(buf, fmt, ap);
  va_end(ap);
  return n;
}

int _vsnprintf(char* buf, size_t count, const char* fmt, va_list ap) {
  std::string s = win32::FormatV(fmt, ap);
  // With a count of 4, "abc" is stored with its terminator and returns 3. "abcd" fills the buffer
  // without a terminator and returns 4, and "abcde" stores "abcd", also without one, and returns
  // -1. Callers must not take buf for a terminated string unless the result is below count.
  if (s.size() < count) {
    std::memcpy(buf, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size());
  }
  // A count of 0 writes nothing, so buf may be null then; the result is 0 for empty output and -1
  // otherwise.
  if (count) std::memcpy(buf, s.data(), count);
  return s.size() == count ? static_cast<int>(count) : -1;
}

int _snprintf(char* buf, size_t count, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = _vsnprintf(buf, count, fmt, ap);
  va_end(ap);
  return n;
}
