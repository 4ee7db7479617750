// The hive file: a section per key, "[Software\Zolta\Sarnovite]", then its
// values, one a line, in order of creation:
//   "Name"=sz:"text"        @=sz:"..." for the default value
//   "Count"=dword:0000000a  "Big"=qword:00000000ffffffff
//   "Blob"=hex:01,02,ff     "Other"=hex(5):00,00,00,01 for any other type/size
//   "Dirs"=multi_sz:"a\0b\0"
// String payloads are stored without their final NUL; escapes \\ \" \0 \n \r
// \t \xHH keep every byte. Key names escape unusual bytes as %HH, and the
// path separator '\' too, so a name holding one stays one name.
#include <cstdio>
#include <cstdlib>

#include "win32/registry.h"
#include "registry_internal.h"

namespace win32::reg {
namespace {

// Turns a registry tree into hive text and back. Serialize walks down from the root, with WriteKey
// emitting sections and WriteValue their lines, while Parse cuts the text into lines and hands
// headers to ParseKeyPath and values to ParseValue, which reads through a Reader. Writer and
// reader are a matched pair: an escape, type tag or string terminator changed on one side needs
// the same change on the other, or saved hives no longer load as they were. A line that cannot be
// read is reported and the parse goes on.
const char kHeader[] = "; Sarnovite registry hive\n";

const char kHex[] = "0123456789abcdef";

bool IsStringType(DWORD t) { return t == REG_SZ || t == REG_EXPAND_SZ || t == REG_MULTI_SZ; }

// Taking c as unsigned keeps both table indexes within 0 to 15 for bytes from 0x80 up. '%' is
// escaped as well, so decoding stays unambiguous: 50% becomes 50%25.
std::string EscapeKeyName(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c >= 0x7f || c == '%' || c == ']' || c == '[' || c == '\\') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      // The reader takes one character after the backslash here, so a NUL followed by the digit 1
      // is written \01 and reads back as those two bytes.
      case 0: out += "\\0"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          // Exactly two digits follow, so text after them that looks like hex is not swallowed:
          // byte 1 and then an 'a' is \x01a.
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string HexBytes(const std::string& data) {
  std::string out;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) out += ',';
    unsigned char c = static_cast<unsigned char>(data[i]);
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string LittleEndianHex(const std::string& data) {
  std::string out;
  // Runs from the last byte down; the test comes before the decrement, so the unsigned index stops
  // at zero without wrapping. Bytes 0a 00 00 00 give 0000000a.
  for (size_t i = data.size(); i-- > 0;) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

void WriteValue(const Value& v, std::string* out) {
  *out += v.name.empty() ? "@" : Quote(v.name);
  *out += '=';
  // The readable forms are used where the parser can rebuild the exact bytes. It adds one NUL to a
  // string, so REG_SZ data "ab" without a NUL goes out as hex(1):61,62 instead, and REG_DWORD data
  // that is not 4 bytes long goes out as hex(4).
  if (IsStringType(v.type) && !v.data.empty() && v.data.back() == '\0') {
    *out += v.type == REG_SZ ? "sz:" : v.type == REG_EXPAND_SZ ? "expand_sz:" : "multi_sz:";
    *out += Quote(v.data.substr(0, v.data.size() - 1));
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    *out += "dword:" + LittleEndianHex(v.data);
  } else if (v.type == REG_QWORD && v.data.size() == 8) {
    *out += "qword:" + LittleEndianHex(v.data);
  } else if (v.type == REG_BINARY) {
    *out += "hex:" + HexBytes(v.data);
  } else {
    char t[16];
    std::snprintf(t, sizeof t, "hex(%x):", static_cast<unsigned>(v.type));
    *out += t + HexBytes(v.data);
  }
  *out += '\n';
}

void WriteKey(const Key& k, const std::string& path, bool isRoot, std::string* out) {
  // A root without values needs no section; with values it gets "[]", which ParseKeyPath reads as
  // the empty path. Other keys get a header even without values, or a key that also has no subkeys
  // would vanish on reload.
  if (!isRoot || !k.values.empty()) {
    *out += "[" + path + "]\n";
    for (const Value& v : k.values) WriteValue(v, out);
  }
  // The map sorts sections by folded name, while the header carries sub->name in its stored case.
  for (const auto& [f, sub] : k.subkeys) {
    std::string p = isRoot ? EscapeKeyName(sub->name) : path + "\\" + EscapeKeyName(sub->name);
    WriteKey(*sub, p, false, out);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A cursor over one line; each reader answers false with why set.
struct Reader {
  // A reference, so the line must outlive the Reader.
  const std::string& s;
  size_t i = 0;
  std::string why;

  bool Fail(const char* w) {
    why = w;
    return false;
  }
  bool Eat(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  // Skips blanks even when the answer is false; HexList relies on that to step over blanks before
  // a comma.
  bool AtEnd() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i == s.size();
  }
  bool QuotedString(std::string* out) {
    if (!Eat('"')) return Fail("a quoted string was expected");
    out->clear();
    while (i < s.size()) {
      char c = s[i++];
      if (c == '"') return true;
      if (c != '\\') {
        *out += c;
        continue;
      }
      // A backslash that ends the line has nothing to escape and is reported as an unterminated
      // string.
      if (i >= s.size()) break;
      char e = s[i++];
      switch (e) {
        case '\\': *out += '\\'; break;
        case '"': *out += '"'; break;
        case '0': *out += '\0'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'x': {
          int hi = i < s.size() ? HexDigit(s[i]) : -1;
          int lo = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
          if (hi < 0 || lo < 0) return Fail("bad \\x escape");
          *out += static_cast<char>(hi * 16 + lo);
          i += 2;
          break;
        }
        default: return Fail("unknown escape");
      }
    }
    return Fail("unterminated string");
  }
  bool HexList(std::string* out) {
    out->clear();
    if (AtEnd()) return true;
    // Blanks are skipped after a byte but not after a comma, so "01 ,02" reads while "01, 02"
    // fails, as does a trailing comma.
    for (;;) {
      int hi = i < s.size() ? HexDigit(s[i]) : -1;
      int lo = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
      if (hi < 0 || lo < 0) return Fail("bad hex byte");
      *out += static_cast<char>(hi * 16 + lo);
      i += 2;
      if (AtEnd()) return true;
      if (!Eat(',')) return Fail("',' expected between hex bytes");
    }
  }
  bool HexNumber(size_t bytes, std::string* out) {
    uint64_t v = 0;
    size_t digits = 0;
    // Surplus digits are still consumed and may wrap v, but the count check below then rejects the
    // number.
    for (; i < s.size() && HexDigit(s[i]) >= 0; ++i, ++digits) v = v * 16 + static_cast<uint64_t>(HexDigit(s[i]));
    if (digits == 0 || digits > bytes * 2) return Fail("bad hex number");
    out->clear();
    // Lowest byte first, the reverse of LittleEndianHex. Short input is filled with zeros: dword:a
    // gives 0a 00 00 00.
    for (size_t b = 0; b < bytes; ++b) *out += static_cast<char>((v >> (8 * b)) & 0xff);
    return true;
  }
};

// Splits at raw backslashes while decoding, so an escaped one stays inside its name: a%5cb\c gives
// "a\b" and "c". An empty component is an error, but wholly empty text means the root.
bool ParseKeyPath(const std::string& inner, Path* path, std::string* why) {
  path->clear();
  std::string cur;
  for (size_t i = 0; i < inner.size(); ++i) {
    char c = inner[i];
    if (c == '\\') {
      if (cur.empty()) return (*why = "empty key name", false);
      path->push_back(cur);
      cur.clear();
    } else if (c == '%') {
      int hi = i + 1 < inner.size() ? HexDigit(inner[i + 1]) : -1;
      int lo = i + 2 < inner.size() ? HexDigit(inner[i + 2]) : -1;
      if (hi < 0 || lo < 0) return (*why = "bad % escape in key name", false);
      cur += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) path->push_back(cur);
  else if (!path->empty()) return (*why = "empty key name", false);
  return true;
}

bool ParseValue(const std::string& line, Value* v, std::string* why) {
  Reader r{line, 0, {}};
  if (r.Eat('@')) {
    v->name.clear();
  } else if (!r.QuotedString(&v->name)) {
    return (*why = r.why, false);
  }
  if (!r.Eat('=')) return (*why = "'=' expected", false);
  // The search starts after '=', so a colon inside the name is not taken for the one that ends the
  // type.
  size_t colon = line.find(':', r.i);
  if (colon == std::string::npos) return (*why = "value type expected", false);
  std::string type = line.substr(r.i, colon - r.i);
  r.i = colon + 1;
  bool ok = true;
  if (type == "sz" || type == "expand_sz" || type == "multi_sz") {
    v->type = type == "sz" ? REG_SZ : type == "expand_sz" ? REG_EXPAND_SZ : REG_MULTI_SZ;
    ok = r.QuotedString(&v->data);
    // Puts back the NUL that WriteValue left off.
    v->data += '\0';
  } else if (type == "dword") {
    v->type = REG_DWORD;
    ok = r.HexNumber(4, &v->data);
  } else if (type == "qword") {
    v->type = REG_QWORD;
    ok = r.HexNumber(8, &v->data);
  } else if (type == "hex") {
    v->type = REG_BINARY;
    ok = r.HexList(&v->data);
  } else if (type.size() > 5 && type.compare(0, 4, "hex(") == 0 && type.back() == ')') {
    // The length test above guarantees at least one character between the parentheses: hex(5) has
    // 6 characters, so substr takes 1.
    char* end = nullptr;
    std::string num = type.substr(4, type.size() - 5);
    unsigned long t = std::strtoul(num.c_str(), &end, 16);
    // strtoul stops at the first character that is not part of the number, so anything left over
    // means a malformed type.
    if (num.empty() || *end) return (*why = "bad value type", false);
    v->type = static_cast<DWORD>(t);
    ok = r.HexList(&v->data);
  } else {
    return (*why = "unknown value type", false);
  }
  if (!ok) return (*why = r.why, false);
  if (!r.AtEnd()) return (*why = "unexpected text after the value", false);
  return true;
}

}  // namespace

std::string Serialize(const Key& root) {
  std::string out = kHeader;
  WriteKey(root, "", true, &out);
  return out;
}

std::unique_ptr<Key> Parse(const std::string& text, std::vector<std::string>* errors) {
  auto root = std::make_unique<Key>();
  Key* current = nullptr;
  size_t lineNo = 0;
  size_t pos = 0;
  auto error = [&](const std::string& why) {
    if (errors) errors->push_back("line " + std::to_string(lineNo) + ": " + why);
  };
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    ++lineNo;
    // Accepts files with CR LF line ends; a real CR inside a string is written as \r and is not
    // affected.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    line.erase(0, start);
    if (line[0] == ';' || line[0] == '#') continue;
    std::string why;
    if (line[0] == '[') {
      size_t end = line.find_last_not_of(" \t");
      Path path;
      // Cleared before the header is checked, so values under a bad header are reported instead of
      // landing in the previous key.
      current = nullptr;
      // A lone "[" fails this test, so below end is at least 1 and end - 1 cannot wrap.
      if (line[end] != ']') {
        error("unterminated key name");
      } else if (!ParseKeyPath(line.substr(1, end - 1), &path, &why)) {
        error(why);
      } else {
        // Existing keys are reused, so a section that appears twice adds to the same key.
        MakePath(root.get(), path, &current);
      }
      continue;
    }
    Value v;
    if (!current) {
      error("value outside a key");
    } else if (!ParseValue(line, &v, &why)) {
      error(why);
    } else if (Value* old = current->FindValue(v.name)) {
      *old = std::move(v);
    } else {
      // Reached for a new name. A repeated one has replaced the earlier value above, keeping its
      // place in the order, so the last line wins.
      current->values.push_back(std::move(v));
    }
  }
  return root;
}

}  // namespace win32::reg
