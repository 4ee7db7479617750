// A line-numbered reader for the ini-style files of the simulated hardware:
// "[Section]" headers, "Key=Value" lines, "#" or ";" comments. Keys may repeat
// (a network lists one carrier per line), so entries keep their order.
#pragma once

#include <string>
#include <vector>

namespace drivers {

// Where something in a configuration file went wrong.
struct ConfigError {
  std::string file;     // file name as given to the parser
  int line = 0;         // 1-based; 0 when the problem is the file as a whole
  std::string key;      // key (or section) the problem is in; may be empty
  std::string message;  // what is wrong

  // "file:line: key "K": message" — the text shown to the user.
  std::string Text() const;
};

struct IniEntry {
  std::string key;    // as written, trimmed
  std::string value;  // as written, trimmed (inline comments are not stripped)
  int line = 0;
};

struct IniSection {
  std::string name;  // text between the brackets, trimmed
  int line = 0;
  std::vector<IniEntry> entries;

  // First entry with this key (case-insensitive), or null.
  const IniEntry* Find(const std::string& key) const;
};

struct IniDocument {
  std::vector<IniSection> sections;
};

// Parses text into sections. False with *error for a line that is neither a
// header, a comment nor "Key=Value", or an entry before the first header.
bool ParseIni(const std::string& text, const std::string& fileName, IniDocument* doc,
              ConfigError* error);

// One word of an attribute list: "name=value", "name" (value empty) or a
// quoted "text" (name empty). Quotes allow blanks; \" and \\ escape.
struct Attribute {
  std::string name;
  std::string value;
  bool quoted = false;  // the value (or the bare word) was quoted
};

// Splits "474MHz Bandwidth=8 Name=\"Sarno One\"" into words. False with
// *message for an unterminated quote.
bool SplitAttributes(const std::string& text, std::vector<Attribute>* out, std::string* message);

// Case-insensitive ASCII comparison.
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace drivers
