/*
 * Turns one INI section into a scripted CI module: its identity, CA systems, PIN and the pages
 * that link to one another by id. ParseCiSection reads the entries in one pass, checking each
 * value as it arrives, then walks the finished pages to check what depends on the whole section,
 * such as links and the PIN. FindPage serves both passes, first to catch repeated ids and then to
 * resolve links. The first problem found ends the parse, with its file, line and key in the error.
 */
#include "drivers/ci_script.h"

#include <set>

#include "config_values.h"

namespace drivers {

namespace {

// Keeps empty pieces, so "a||b" gives "a", "" and "b", and an empty string gives one empty piece.
// The loop runs one step past the end to push the last piece.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Drops the parser's own message, since the callers report the allowed range themselves.
bool ParseNumber(const std::string& text, int64_t lo, int64_t hi, int64_t* v) {
  std::string m;
  return config::ParseInt(text, lo, hi, v, &m);
}

}  // namespace

// Ignores case and returns the index of the first match, or -1.
int CiScript::FindPage(const std::string& id) const {
  for (size_t i = 0; i < pages.size(); ++i) {
    if (EqualsNoCase(pages[i].id, id)) return static_cast<int>(i);
  }
  return -1;
}

// On failure *out holds whatever was read before the error, so use it only when the result is
// true.
bool ParseCiSection(const IniSection& s, const std::string& name, const std::string& file, CiScript* out,
                    ConfigError* error) {
  auto fail = [&](int line, const std::string& key, const std::string& msg) {
    *error = {file, line, key, msg};
    return false;
  };
  *out = CiScript{};
  out->section = s.name;
  // The caller's name stands unless a Name entry replaces it.
  out->name = name;
  out->line = s.line;
  std::set<std::string> seen;
  for (const auto& e : s.entries) {
    std::string k = e.key;
    for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Compared in lower case, so "PIN" and "pin" count as a repeat; only Page may occur more than
    // once.
    if (k != "page" && !seen.insert(k).second) return fail(e.line, e.key, "given twice");
    if (e.value.empty()) return fail(e.line, e.key, "has no value");
    int64_t v = 0;
    if (k == "name") {
      out->name = e.value;
    } else if (k == "slot") {
      if (!ParseNumber(e.value, 1, 4, &v)) return fail(e.line, e.key, "expected 1..4");
      out->slot = static_cast<int>(v);
    } else if (k == "manufacturer" || k == "manufacturercode") {
      if (!ParseNumber(e.value, 0, 0xFFFF, &v)) return fail(e.line, e.key, "expected 0..0xFFFF");
      (k == "manufacturer" ? out->manufacturer : out->manufacturerCode) = static_cast<uint16_t>(v);
    } else if (k == "casystem") {
      out->caSystems.clear();
      for (const auto& w : Split(e.value, ',')) {
        if (!ParseNumber(w, 1, 0xFFFF, &v)) return fail(e.line, e.key, "\"" + w + "\": expected a CA system id");
        out->caSystems.push_back(static_cast<uint16_t>(v));
      }
    } else if (k == "pin") {
      // Empty values were refused above, so at least one digit is certain. The PIN stays text to
      // keep leading zeros: "0042" is not "42".
      if (e.value.size() > 8 || e.value.find_first_not_of("0123456789") != std::string::npos)
        return fail(e.line, e.key, "expected 1 to 8 digits");
      out->pin = e.value;
    } else if (k == "page") {
      std::vector<Attribute> attrs;
      std::string m;
      if (!SplitAttributes(e.value, &attrs, &m)) return fail(e.line, e.key, m);
      CiScriptPage p;
      p.line = e.line;
      // Needed because p.kind alone cannot tell whether the attribute was given.
      bool hasKind = false;
      for (const auto& a : attrs) {
        std::string n = a.name;
        for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A second unnamed value falls through to the unknown-attribute error, which quotes the
        // value because there is no name.
        if (n.empty() && p.id.empty()) p.id = a.value;
        else if (n == "kind") {
          hasKind = true;
          if (EqualsNoCase(a.value, "menu")) p.kind = CiScriptPage::kMenu;
          else if (EqualsNoCase(a.value, "list")) p.kind = CiScriptPage::kList;
          else if (EqualsNoCase(a.value, "enquiry")) p.kind = CiScriptPage::kEnquiry;
          else return fail(e.line, e.key, "attribute \"Kind\": expected menu, list or enquiry");
        } else if (n == "title") p.title = a.value;
        else if (n == "subtitle") p.subtitle = a.value;
        else if (n == "bottom") p.bottom = a.value;
        else if (n == "items") p.items = Split(a.value, '|');
        else if (n == "next") p.next = Split(a.value, '|');
        else if (n == "back") p.back = a.value;
        else if (n == "prompt") p.prompt = a.value;
        else if (n == "length") {
          if (!ParseNumber(a.value, 1, 8, &v)) return fail(e.line, e.key, "attribute \"Length\": expected 1..8");
          p.answerLength = static_cast<int>(v);
        } else if (n == "blind") p.blind = !EqualsNoCase(a.value, "no");
        else if (n == "accept") p.accept = a.value;
        else if (n == "refuse") p.refuse = a.value;
        else return fail(e.line, e.key, "unknown attribute \"" + (a.name.empty() ? a.value : a.name) + "\"");
      }
      if (p.id.empty()) return fail(e.line, e.key, "a page needs an id first");
      if (!hasKind) return fail(e.line, e.key, "page \"" + p.id + "\" has no Kind");
      if (p.items.size() > 9) return fail(e.line, e.key, "at most 9 items");
      // Fewer is fine: three items with two Next pages pass.
      if (p.next.size() > p.items.size()) return fail(e.line, e.key, "more Next pages than items");
      // The new page is not stored yet, so this finds only earlier ones.
      if (out->FindPage(p.id) >= 0) return fail(e.line, e.key, "page \"" + p.id + "\" given twice");
      out->pages.push_back(std::move(p));
    } else {
      return fail(e.line, e.key, "unknown key in [" + s.name + "]");
    }
  }
  if (out->pages.empty()) return fail(s.line, "Page", "a CI module needs a page");
  // Links are checked only now, so a page may lead to one defined further down.
  for (const auto& p : out->pages) {
    std::vector<std::string> refs = p.next;
    refs.insert(refs.end(), {p.back, p.accept, p.refuse});
    for (const auto& r : refs) {
      // An empty target means no link, and "close" is a reserved word that needs no page.
      if (r.empty() || EqualsNoCase(r, "close")) continue;
      if (out->FindPage(r) < 0) return fail(p.line, "Page", "page \"" + p.id + "\" leads to unknown page \"" + r + "\"");
    }
    if (p.kind == CiScriptPage::kEnquiry && (p.accept.empty() || p.refuse.empty()))
      return fail(p.line, "Page", "enquiry \"" + p.id + "\" needs Accept and Refuse");
    // Checked after all entries, so the PIN may follow the pages that use it.
    if (p.kind == CiScriptPage::kEnquiry && out->pin.empty())
      return fail(p.line, "Page", "enquiry \"" + p.id + "\" needs the module's PIN=");
  }
  return true;
}

}  // namespace drivers
