/*
 * Reads INI text into sections of key and value entries, and splits a single value further into
 * attributes. Sections and entries carry their line numbers, so later checks can point at the
 * source line, and ConfigError turns such a position into one readable message. Parsing stops at
 * the first bad line and returns false with the error filled in. Key lookup ignores case and takes
 * the first match.
 */
#include "drivers/ini_document.h"

#include <cctype>

namespace drivers {

namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace

// Gives for example: hardware.ini:12: key "Row": message. A line of 0 or an empty key leaves its
// part out.
std::string ConfigError::Text() const {
  std::string out = file;
  if (line > 0) {
    out += ':';
    out.append(std::to_string(line));
  }
  out.append(": ");
  if (!key.empty()) {
    out.append("key \"");
    out.append(key);
    out.append("\": ");
  }
  out.append(message);
  return out;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// With a key written twice the earlier entry wins. The pointer leads into entries and dies when
// that vector changes.
const IniEntry* IniSection::Find(const std::string& key) const {
  for (const auto& e : entries) {
    if (EqualsNoCase(e.key, key)) return &e;
  }
  return nullptr;
}

bool ParseIni(const std::string& text, const std::string& fileName, IniDocument* doc,
              ConfigError* error) {
  // Old content goes first. After a failure the document still holds the sections read before the
  // bad line.
  doc->sections.clear();
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string raw = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    // Files with CRLF line ends parse like those with LF.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = Trim(raw);
    // Comment signs count only at the start of a line; in "Row=18 # note" the value is "18 #
    // note".
    if (line.empty() || line[0] == '#' || line[0] == ';') {
      if (nl == text.size()) break;
      continue;
    }
    if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 3) {
        *error = {fileName, lineNo, "", "section header must be \"[Name]\""};
        return false;
      }
      // A repeated header opens another section of the same name; nothing is merged here.
      doc->sections.push_back({Trim(line.substr(1, line.size() - 2)), lineNo, {}});
    } else {
      // The first '=' divides, so "Name=a=b" has the value "a=b". An empty value is accepted, an
      // empty key is not.
      size_t eq = line.find('=');
      if (eq == std::string::npos || eq == 0) {
        *error = {fileName, lineNo, "", "expected \"Key=Value\" or \"[Section]\""};
        return false;
      }
      std::string key = Trim(line.substr(0, eq));
      if (doc->sections.empty()) {
        *error = {fileName, lineNo, key, "entry before the first section"};
        return false;
      }
      doc->sections.back().entries.push_back({key, Trim(line.substr(eq + 1)), lineNo});
    }
    if (nl == text.size()) break;
  }
  return true;
}

// The text a=1 "b c" d="x\"y" gives three attributes: a with 1, an unnamed quoted b c, and d with
// x"y.
bool SplitAttributes(const std::string& text, std::vector<Attribute>* out, std::string* message) {
  out->clear();
  size_t i = 0;
  const size_t n = text.size();
  auto readValue = [&](std::string* v, bool* quoted) -> bool {
    if (i < n && text[i] == '"') {
      *quoted = true;
      ++i;
      while (i < n && text[i] != '"') {
        // Inside quotes a backslash takes the next character as it is, so a quote or a backslash
        // can be part of the value.
        if (text[i] == '\\' && i + 1 < n) ++i;
        v->push_back(text[i++]);
      }
      if (i >= n) {
        *message = "unterminated quote";
        return false;
      }
      ++i;
      return true;
    }
    while (i < n && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '=') {
      v->push_back(text[i++]);
    }
    return true;
  };
  while (true) {
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= n) break;
    Attribute a;
    std::string first;
    bool quoted = false;
    if (!readValue(&first, &quoted)) return false;
    // A quoted first part is a plain value, never a name, even when '=' follows it.
    if (!quoted && i < n && text[i] == '=') {
      ++i;
      a.name = first;
      if (!readValue(&a.value, &a.quoted)) return false;
    } else {
      a.value = first;
      a.quoted = quoted;
    }
    out->push_back(std::move(a));
  }
  return true;
}

}  // namespace drivers
