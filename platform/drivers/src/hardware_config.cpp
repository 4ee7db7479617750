/*
 * Turns the text of a hardware configuration into a HardwareConfig, or into a ConfigError with
 * file, line, key and reason. ParseHardwareConfig has the text split into sections, then
 * Parser::Run hands them, in file order, to handlers that check keys and values and append to the
 * shared output. Names that point to other sections are only noted on the way and are looked up in
 * Link once the whole file is read, so sections may stand in any order. The first failure stops
 * the run, and the output is then reset to an empty configuration.
 */
#include "drivers/hardware_config.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "config_values.h"
#include "drivers/air_start.h"
#include "drivers/analog_config.h"
#include "win32/atomic_file.h"
#include "win32/path.h"

namespace drivers {

namespace {

using config::ParseBool;
using config::ParseInt;

// The cast matters: std::tolower is undefined for negative values, which a plain char can hold for
// bytes above 127.
std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Trims spaces and tabs from both ends of each item but keeps empty items: "a,,b" gives "a", ""
// and "b". An empty text gives one empty item, so the result has at least one element and callers
// may index the first.
std::vector<std::string> SplitList(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t pos = 0;
  // The <= lets a trailing separator yield a last empty item: for "a," pos becomes 2, equal to the
  // size, and one more round runs. After the final item pos is size + 1, which ends the loop.
  while (pos <= text.size()) {
    size_t e = text.find(sep, pos);
    if (e == std::string::npos) e = text.size();
    std::string item = text.substr(pos, e - pos);
    size_t b = item.find_first_not_of(" \t");
    size_t l = item.find_last_not_of(" \t");
    out.push_back(b == std::string::npos ? "" : item.substr(b, l - b + 1));
    pos = e + 1;
  }
  return out;
}

// Kinds 29 and 35 fit both cable families while 32 fits only Cable, so a kind alone does not
// always settle the family.
bool KindFitsFamily(Family f, int kind) {
  switch (f) {
    case Family::Satellite: return kind == 28 || kind == 31 || kind == 34;
    case Family::Cable: return kind == 29 || kind == 32 || kind == 35;
    case Family::OpenCable: return kind == 29 || kind == 35;
    case Family::Terrestrial: return kind == 30 || kind == 33 || (kind >= 36 && kind <= 40);
  }
  return false;
}

// Carriers: the network descriptors carry a ground carrier in eight digits of
// 100 Hz, a satellite one in eight of 10 kHz.
constexpr int64_t kMaxGroundKHz = 9'999'999;
// This is 100 GHz, well inside the 999,999,990 kHz that eight digits of 10 kHz can hold.
constexpr int64_t kMaxSatelliteKHz = 100'000'000;
// A generated stream is looped, so a few minutes do; an event's duration has
// two digits of hours in the guide tables.
constexpr int64_t kMaxStreamSeconds = 600;
// 99:59:59, which is 359,999 seconds.
constexpr int64_t kMaxEventSeconds = 99 * 3600 + 59 * 60 + 59;

// One terabyte counted in KB, 1,073,741,824. DiscSection divides it by the unit in use to get the
// limit in that unit.
constexpr int64_t kMaxDiscKb = int64_t{1024} * 1024 * 1024;

// Accepts digits only, so a sign, a blank, a decimal point or an empty text is refused before any
// number is parsed.
bool IsDecimal(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Used for the first word of a section name and for FrontEnd values. For Run an empty result means
// that the other section kinds are tried; for a front end it is an error.
std::optional<Family> ParseFamily(const std::string& word) {
  std::string w = Lower(word);
  if (w == "satellite") return Family::Satellite;
  if (w == "cable") return Family::Cable;
  if (w == "terrestrial") return Family::Terrestrial;
  if (w == "opencable") return Family::OpenCable;
  return std::nullopt;
}

// Serves one file. It writes straight into out_ and err_, which it does not own and which must
// outlive it. What can be settled only after the last section waits in pendingInputs_,
// pendingModules_ and explicitOnid_.
class Parser {
 public:
  Parser(const std::string& file, HardwareConfig* out, ConfigError* err)
      : file_(file), out_(out), err_(err) {}

  bool Run(const IniDocument& doc) {
    for (const auto& s : doc.sections) {
      size_t sp = s.name.find(' ');
      std::string kind = s.name.substr(0, sp);
      // "[Cable Home]" gives the kind "Cable" and the rest "Home". The test for npos is needed
      // because npos + 1 wraps to 0, and substr would then return the whole name as the rest.
      std::string rest = sp == std::string::npos ? "" : s.name.substr(sp + 1);
      if (auto fam = ParseFamily(kind)) {
        if (!NetworkSection(s, *fam, rest)) return false;
      } else if (EqualsNoCase(kind, "Receiver")) {
        if (!ReceiverSection(s)) return false;
      } else if (EqualsNoCase(kind, "Multiplex")) {
        if (!MultiplexSection(s, rest)) return false;
      } else if (EqualsNoCase(kind, "Analog") || EqualsNoCase(kind, "FM")) {
        // Kept as it stands, without a check at this point; the analog parser gets it through
        // *out_ after Link.
        out_->later.push_back(s);
      } else if (EqualsNoCase(kind, "Sound")) {
        if (!SoundSection(s, rest)) return false;
      } else if (EqualsNoCase(kind, "Disc")) {
        // [Disc Writer N]: the DVD engine's writers, read by the codecs; their sizes are checked here.
        if (!DiscSection(s)) return false;
      } else if (EqualsNoCase(kind, "CI")) {
        CiScript ci;
        if (!ParseCiSection(s, rest, file_, &ci, err_)) return false;
        out_->ciModules.push_back(std::move(ci));
      } else {
        return Fail(s.line, "[" + s.name + "]",
                    "unknown section; expected Receiver, Terrestrial, Cable, OpenCable, "
                    "Satellite, Multiplex, Analog, FM, Sound, Disc or CI");
      }
    }
    // Has to follow the loop: a receiver may name a network, or a carrier a multiplex, that stands
    // further down in the file.
    if (!Link()) return false;
    // The analog side reads its sections later; a file it would refuse is refused here as a whole.
    AnalogAir analog;
    // The parsed result is dropped; the call is made only to learn whether the sections are
    // accepted.
    if (!ParseAnalogAir(*out_, &analog, err_)) {
      // ParseAnalogAir is not given the file name, so it is filled in here.
      err_->file = file_;
      return false;
    }
    return true;
  }

 private:
  // Returns false in every case, so a caller can store the error and leave with a single return
  // statement.
  bool Fail(int line, const std::string& key, const std::string& msg) {
    *err_ = {file_, line, key, msg};
    return false;
  }

  // Refuses unknown keys and repeated single keys of a section.
  bool CheckKeys(const IniSection& s, std::initializer_list<const char*> single,
                 std::initializer_list<const char*> repeated) {
    // Holds the single keys met so far in lower case, so Row and ROW count as the same key given
    // twice. Repeated keys are not entered.
    std::set<std::string> seen;
    for (const auto& e : s.entries) {
      std::string k = Lower(e.key);
      bool isSingle = std::any_of(single.begin(), single.end(),
                                  [&](const char* n) { return k == Lower(n); });
      bool isRepeated = std::any_of(repeated.begin(), repeated.end(),
                                    [&](const char* n) { return k == Lower(n); });
      if (!isSingle && !isRepeated) return Fail(e.line, e.key, "unknown key in [" + s.name + "]");
      if (isSingle && !seen.insert(k).second) return Fail(e.line, e.key, "given twice");
      // With empty values refused here, handlers that call CheckKeys first can rely on an entry
      // found by s.Find having some text.
      if (e.value.empty()) return Fail(e.line, e.key, "has no value");
    }
    return true;
  }

  // ParseInt supplies the message, Fail adds the line and key of the entry. Because of the ||,
  // Fail runs only when the parse has failed.
  bool Int(const IniEntry& e, int64_t lo, int64_t hi, int64_t* v) {
    std::string m;
    return ParseInt(e.value, lo, hi, v, &m) || Fail(e.line, e.key, m);
  }

  // Builds the receiver in a local and adds it to out_ only after its checks have passed. Values
  // come in layers: the device-table row named by Row gives the first set, then Match, Kind and
  // Type each replace their part of it. The family follows from the resulting kind and type, and
  // front ends, inputs and the CI module are then checked against what was read before them.
  bool ReceiverSection(const IniSection& s) {
    if (!CheckKeys(s, {"Name", "Row", "Match", "Kind", "Type", "Path", "CiSlot", "CiModule", "Inputs",
                       "Input1", "Input2", "Input3", "Input4", "Adapter", "FrontendDevice"},
                   {"FrontEnd"}))
      return false;
    Receiver r;
    r.section = s.name;
    r.line = s.line;
    const IniEntry* name = s.Find("Name");
    if (!name) return Fail(s.line, "Name", "missing in [" + s.name + "]");
    r.name = name->value;
    const IniEntry* row = s.Find("Row");
    const IniEntry* match = s.Find("Match");
    if (!row && !match) return Fail(s.line, "Row", "a receiver needs Row or Match");
    if (row) {
      int64_t v;
      if (!Int(*row, 1, 99, &v)) return false;
      const DeviceRow* d = FindDeviceRow(static_cast<int>(v));
      if (!d) return Fail(row->line, row->key, "no digital row " + row->value + " in the device table");
      r.row = d->row;
      r.match = d->match;
      r.networkKind = d->networkKind;
      r.deviceType = d->deviceType;
    }
    if (match) r.match = match->value;
    if (const IniEntry* e = s.Find("Kind")) {
      int64_t v;
      if (!Int(*e, 1, 0xFFFF, &v)) return false;
      r.networkKind = static_cast<int>(v);
    }
    if (const IniEntry* e = s.Find("Type")) {
      int64_t v;
      if (!Int(*e, 1, 0x7FFFFFFF, &v)) return false;
      r.deviceType = static_cast<int>(v);
    }
    // Asked only after the overrides, since replacing just one of Kind and Type can leave a pair
    // that belongs to no family.
    auto family = FamilyOfDevice(r.networkKind, r.deviceType);
    if (!family) {
      // The error is placed at Type, else Kind, else Match; when only Row was given, at is null
      // and the section's own line is reported.
      const IniEntry* at = s.Find("Type") ? s.Find("Type") : s.Find("Kind") ? s.Find("Kind") : match;
      return Fail(at ? at->line : s.line, at ? at->key : "Kind",
                  "the receiver's network kind and type are not a digital family; give Row, or "
                  "Kind and Type");
    }
    if (const IniEntry* e = s.Find("Path")) {
      std::string p = Lower(e->value);
      if (p != "bda" && p != "source" && p != "foreign" && p != "linuxdvb")
        return Fail(e->line, e->key,
                    "expected bda or source, foreign (another maker's BDA tuner) or linuxdvb (a DVB adapter)");
      // Path drives two separate flags: source clears bda, foreign clears commandChannel, and bda
      // and linuxdvb leave both set. linuxdvb also starts at adapter 0, and it is this value that
      // lets Adapter and FrontendDevice through below.
      r.bda = p != "source";
      r.commandChannel = p != "foreign";
      if (p == "linuxdvb") r.dvbAdapter = 0;
    }
    // Must come after Path, which decides dvbAdapter. The two keys share one loop, and the first
    // letter tells which field is set.
    for (const char* key : {"Adapter", "FrontendDevice"}) {
      const IniEntry* e = s.Find(key);
      if (!e) continue;
      if (r.dvbAdapter < 0) return Fail(e->line, e->key, "only a Path=linuxdvb receiver names an adapter");
      int64_t v;
      if (!Int(*e, 0, 255, &v)) return false;
      (key[0] == 'A' ? r.dvbAdapter : r.dvbFrontend) = static_cast<int>(v);
    }
    if (const IniEntry* e = s.Find("CiSlot")) {
      std::string m;
      if (!ParseBool(e->value, &r.ciSlot, &m)) return Fail(e->line, e->key, m);
    }
    if (const IniEntry* e = s.Find("Inputs")) {
      int64_t v;
      if (!Int(*e, 1, 4, &v)) return false;
      r.tunerInputs = static_cast<int>(v);
    }
    // FrontEnd may be repeated, so the entries are walked in file order and that order becomes the
    // order of r.frontEnds.
    for (const auto& e : s.entries) {
      if (!EqualsNoCase(e.key, "FrontEnd")) continue;
      std::vector<Attribute> words;
      std::string m;
      if (!SplitAttributes(e.value, &words, &m)) return Fail(e.line, e.key, m);
      // A second front end may name its device-table row: FrontEnd=opencable Row=35.
      FrontEnd fe{Family::Terrestrial, 0};
      // Row= is recognised only as the last word and is taken off first, so that what remains is a
      // family and at most one network kind.
      if (!words.empty() && EqualsNoCase(words.back().name, "Row")) {
        int64_t v;
        // A value that is no number from the range and a number without a table row both leave d
        // null and so share one message.
        const DeviceRow* d = ParseInt(words.back().value, 1, 99, &v, &m) ? FindDeviceRow(static_cast<int>(v)) : nullptr;
        if (!d || d->table != 'C') return Fail(e.line, e.key, "Row: expected a second front end's row (34 or 35)");
        // The list is still empty while the first FrontEnd line is read, which is how that line is
        // told from the later ones.
        if (r.frontEnds.empty()) return Fail(e.line, e.key, "Row: only a second front end has its own row");
        fe.row = d->row;
        words.pop_back();
      }
      // The family must be a bare word, written cable and not name=cable.
      if (words.empty() || words.size() > 2 || !words[0].name.empty())
        return Fail(e.line, e.key, "expected a family, an optional network kind and Row=");
      auto f = ParseFamily(words[0].value);
      if (!f) return Fail(e.line, e.key, "unknown family \"" + words[0].value + "\"");
      fe.family = *f;
      // The kind is chosen in this order: the row's own kind if it fits the family and no number
      // was written, the written number, the receiver's kind if it fits, and last a default of 28,
      // 30 or 29 by family. For example, FrontEnd=terrestrial in a receiver of kind 29 gets 30,
      // because 29 is not a terrestrial kind.
      if (fe.row && words.size() == 1 && KindFitsFamily(*f, FindDeviceRow(fe.row)->networkKind)) {
        fe.networkKind = FindDeviceRow(fe.row)->networkKind;
      } else if (words.size() == 2) {
        int64_t v;
        if (!ParseInt(words[1].value, 1, 0xFFFF, &v, &m)) return Fail(e.line, e.key, m);
        fe.networkKind = static_cast<int>(v);
      } else {
        fe.networkKind = KindFitsFamily(*f, r.networkKind) ? r.networkKind
                         : *f == Family::Satellite         ? 28
                         : *f == Family::Terrestrial       ? 30
                                                           : 29;
      }
      // Only a written number can fail here; the other branches have picked a kind that fits.
      if (!KindFitsFamily(*f, fe.networkKind))
        return Fail(e.line, e.key,
                    "network kind " + std::to_string(fe.networkKind) + " is not a " +
                        FamilyName(*f) + " kind");
      r.frontEnds.push_back(fe);
    }
    // A receiver without FrontEnd lines gets one front end with its own family and kind.
    if (r.frontEnds.empty()) r.frontEnds.push_back({*family, r.networkKind});
    // Sized before the loop so that index i - 1 exists for each input the loop accepts.
    r.inputNetworks.resize(r.tunerInputs);
    // Tries all four key names whatever the number of inputs, so Input3 on a receiver with two
    // inputs is refused instead of being ignored.
    for (int i = 1; i <= 4; ++i) {
      const IniEntry* e = s.Find("Input" + std::to_string(i));
      if (!e) continue;
      if (i > r.tunerInputs)
        return Fail(e->line, e->key, "the receiver has " + std::to_string(r.tunerInputs) + " input(s)");
      r.inputNetworks[i - 1] = SplitList(e->value, ',');
      // Stores the index the receiver is about to get, not a pointer: r is moved into the vector
      // at the end, and the vector may reallocate as further receivers are added.
      pendingInputs_.push_back({e->line, e->key, out_->receivers.size(), i - 1});
    }
    if (const IniEntry* ci = s.Find("CiModule")) {
      // Relies on CiSlot having been read above.
      if (!r.ciSlot) return Fail(ci->line, ci->key, "the receiver has no CI slot (CiSlot=yes)");
      r.ciModule = ci->value;
      pendingModules_.push_back({ci->line, ci->key, ci->value});
    }
    out_->receivers.push_back(std::move(r));
    return true;
  }

  // Ground networks take three single keys and their carriers; a satellite network also takes the
  // dish and switch keys that SatelliteKeys reads. Duplicates are judged by the whole section name
  // without regard to case, so [Cable Home] and [Terrestrial Home] can stand side by side.
  bool NetworkSection(const IniSection& s, Family f, const std::string& name) {
    if (name.empty()) return Fail(s.line, "[" + s.name + "]", "a network section needs a name");
    bool sat = f == Family::Satellite;
    if (sat) {
      if (!CheckKeys(s, {"NetworkId", "NetworkName", "Tolerance", "Position", "Port", "ToneBurst",
                         "ToneSwitch", "Positioner", "Site", "LNB"},
                     {"Carrier"}))
        return false;
    } else if (!CheckKeys(s, {"NetworkId", "NetworkName", "Tolerance"}, {"Carrier"})) {
      return false;
    }
    for (const auto& n : out_->networks) {
      if (EqualsNoCase(n.section, s.name)) return Fail(s.line, "[" + s.name + "]", "given twice");
    }
    Network n;
    n.section = s.name;
    n.name = name;
    n.line = s.line;
    n.family = f;
    // The name from the section heading is used until NetworkName replaces it.
    n.networkName = name;
    // 5 MHz for a satellite and 500 kHz for the ground families, unless Tolerance is given.
    n.toleranceKHz = sat ? 5000 : 500;
    int64_t v;
    std::string m;
    if (const IniEntry* e = s.Find("NetworkId")) {
      if (!Int(*e, 1, 0xFFFF, &v)) return false;
      n.networkId = static_cast<uint16_t>(v);
    }
    if (const IniEntry* e = s.Find("NetworkName")) n.networkName = e->value;
    if (const IniEntry* e = s.Find("Tolerance")) {
      if (!config::ParseFrequencyKHz(e->value, 1, &v, &m)) return Fail(e->line, e->key, m);
      n.toleranceKHz = static_cast<int>(v);
    }
    if (sat && !SatelliteKeys(s, &n)) return false;
    for (const auto& e : s.entries) {
      if (!EqualsNoCase(e.key, "Carrier")) continue;
      Carrier c;
      if (!CarrierLine(e, f, &c)) return false;
      n.carriers.push_back(std::move(c));
    }
    out_->networks.push_back(std::move(n));
    return true;
  }

  // Position is the one required key; when another is absent, the value already in the Network
  // stays.
  bool SatelliteKeys(const IniSection& s, Network* n) {
    std::string m;
    const IniEntry* pos = s.Find("Position");
    if (!pos) return Fail(s.line, "Position", "missing in [" + s.name + "]");
    if (!config::ParseOrbitalPosition(pos->value, &n->orbitalPositionTenths, &m))
      return Fail(pos->line, pos->key, m);
    if (const IniEntry* e = s.Find("Port")) {
      std::string p = Lower(e->value);
      // none is 0 and A to D are 1 to 4, so C gives 'c' - 'a' + 1 = 3.
      if (p == "none") n->diseqcPort = 0;
      else if (p.size() == 1 && p[0] >= 'a' && p[0] <= 'd') n->diseqcPort = p[0] - 'a' + 1;
      else return Fail(e->line, e->key, "expected none, A, B, C or D");
    }
    if (const IniEntry* e = s.Find("ToneBurst")) {
      std::string p = Lower(e->value);
      if (p == "none") n->toneBurst = 0;
      else if (p == "a") n->toneBurst = 1;
      else if (p == "b") n->toneBurst = 2;
      else return Fail(e->line, e->key, "expected none, A or B");
    }
    if (const IniEntry* e = s.Find("ToneSwitch")) {
      std::string p = Lower(e->value);
      // 0 means that no tone switch is set, which keeps it distinct from a switch that is set to
      // off, 1.
      if (p == "none") n->toneSwitch = 0;
      else if (p == "off") n->toneSwitch = 1;
      else if (p == "on") n->toneSwitch = 2;
      else return Fail(e->line, e->key, "expected none, off or on");
    }
    if (const IniEntry* e = s.Find("Positioner")) {
      if (!ParseBool(e->value, &n->positioner, &m)) return Fail(e->line, e->key, m);
    }
    if (const IniEntry* e = s.Find("Site")) {
      // Longitude and latitude of the dish, e.g. 7.0E,51.0N.
      auto parts = SplitList(e->value, ',');
      int lon = 0, lat = 0;
      std::string latText = parts.size() == 2 ? Lower(parts[1]) : "";
      // Latitude is read with the parser for orbital positions, which expects east or west: 51.0n
      // is handed over as 51.0e and 33.9s as 33.9w. Any other last letter becomes a question mark.
      // The test for an empty text keeps back() from being called on an empty string.
      if (!latText.empty()) latText.back() = latText.back() == 'n' ? 'e' : latText.back() == 's' ? 'w' : '?';
      // With a wrong number of parts the first test already decides, so parts[0] alone is not
      // taken for a site. Values are in tenths of a degree, so the limit of 900 is 90 degrees of
      // latitude.
      if (parts.size() != 2 || !config::ParseOrbitalPosition(parts[0], &lon, &m) ||
          !config::ParseOrbitalPosition(latText, &lat, &m) || lat > 900 || lat < -900)
        return Fail(e->line, e->key, "expected longitude,latitude such as 7.0E,51.0N");
      n->siteLongitude = lon / 10.0;
      n->siteLatitude = lat / 10.0;
    }
    if (const IniEntry* e = s.Find("LNB")) {
      auto parts = SplitList(e->value, ',');
      if (parts.size() == 1 && EqualsNoCase(parts[0], "universal")) {
        n->lnb = Lnb{};
      } else {
        // Low, high and switch frequency in MHz; those not given stay 0. "9750,10600,11700" fills
        // all three, while "10600" sets only the low oscillator.
        int64_t f[3] = {0, 0, 0};
        if (parts.size() > 3) return Fail(e->line, e->key, "expected low[,high[,switch]] in MHz");
        for (size_t i = 0; i < parts.size(); ++i) {
          if (!ParseInt(parts[i], 0, 30000, &f[i], &m)) return Fail(e->line, e->key, m);
        }
        // Tested apart from the range, which starts at 0 because the same range also serves the
        // high and switch values.
        if (f[0] <= 0) return Fail(e->line, e->key, "the low oscillator must be above 0 MHz");
        // A high value of 0 counts as not given, so "9750,0" passes, while "10600,9750" is
        // refused.
        if (parts.size() >= 2 && f[1] != 0 && f[1] <= f[0])
          return Fail(e->line, e->key, "the high oscillator must be above the low one");
        n->lnb = Lnb{static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2])};
      }
    }
    return true;
  }

  // Reads a bare frequency followed by name=value attributes in any order. The family's defaults
  // are set first, attributes replace them, and the checks that need the whole line come last. An
  // attribute that does not belong to the family, such as Bandwidth on a cable carrier, falls
  // through to the unknown-attribute error.
  bool CarrierLine(const IniEntry& e, Family f, Carrier* c) {
    std::vector<Attribute> attrs;
    std::string m;
    if (!SplitAttributes(e.value, &attrs, &m)) return Fail(e.line, e.key, m);
    if (attrs.empty() || !attrs[0].name.empty())
      return Fail(e.line, e.key, "starts with the carrier's frequency");
    c->line = e.line;
    const bool sat = f == Family::Satellite;
    if (!config::ParseFrequencyKHz(attrs[0].value, sat ? 1000 : 1, &c->frequencyKHz, &m,
                                   sat ? kMaxSatelliteKHz : kMaxGroundKHz))
      return Fail(e.line, e.key, m);
    c->qam = f == Family::Cable || f == Family::OpenCable ? 256 : 64;
    // The 0 given to a satellite carrier doubles as the sign that SymbolRate is missing, which is
    // tested after the loop.
    c->symbolRateKsps = f == Family::Cable || f == Family::OpenCable ? 6900 : 0;
    bool hasPol = false;
    auto bad = [&](const Attribute& a, const std::string& why) {
      return Fail(e.line, e.key, "attribute \"" + a.name + "\": " + why);
    };
    for (size_t i = 1; i < attrs.size(); ++i) {
      const Attribute& a = attrs[i];
      std::string n = Lower(a.name);
      int64_t v;
      if (n.empty()) return Fail(e.line, e.key, "unexpected word \"" + a.value + "\"");
      if (n == "bandwidth" && f == Family::Terrestrial) {
        if (!ParseInt(a.value, 6, 8, &v, &m)) return bad(a, "expected 6, 7 or 8 (MHz)");
        c->bandwidthMHz = static_cast<int>(v);
      } else if (n == "symbolrate" && f != Family::Terrestrial) {
        if (!ParseInt(a.value, 1000, 45000, &v, &m)) return bad(a, m + " (ksps)");
        c->symbolRateKsps = static_cast<int>(v);
      } else if (n == "modulation") {
        std::string mod = Lower(a.value);
        if (sat) {
          // 8PSK also turns DVB-S2 on, so System= need not be given with it.
          if (mod == "qpsk") c->pskOrder = 4;
          else if (mod == "8psk") { c->pskOrder = 8; c->dvbS2 = true; }
          else return bad(a, "expected QPSK or 8PSK");
        } else {
          static const std::pair<const char*, int> kQam[] = {{"qpsk", 4},    {"qam16", 16},
                                                             {"qam32", 32},  {"qam64", 64},
                                                             {"qam128", 128}, {"qam256", 256}};
          // Stays 0 for a name that is not in the table, and neither test below accepts 0. Cable
          // takes 16 and upwards, so qpsk, which is 4, passes only for a terrestrial carrier.
          int q = 0;
          for (const auto& [txt, size] : kQam) {
            if (mod == txt) q = size;
          }
          bool fits = f == Family::Terrestrial ? (q == 4 || q == 16 || q == 64) : q >= 16;
          if (!fits)
            return bad(a, f == Family::Terrestrial ? "expected QPSK, QAM16 or QAM64"
                                                   : "expected QAM16, QAM32, QAM64, QAM128 or QAM256");
          c->qam = q;
        }
      } else if (n == "system" && sat) {
        std::string sys = Lower(a.value);
        if (sys != "dvb-s" && sys != "dvb-s2") return bad(a, "expected DVB-S or DVB-S2");
        c->dvbS2 = sys == "dvb-s2";
      } else if (n == "polarisation" && sat) {
        std::string p = Lower(a.value);
        if (p == "h") c->polarisation = Polarisation::Horizontal;
        else if (p == "v") c->polarisation = Polarisation::Vertical;
        else if (p == "l") c->polarisation = Polarisation::Left;
        else if (p == "r") c->polarisation = Polarisation::Right;
        else return bad(a, "expected H, V, L or R");
        // The enum itself cannot show whether the line gave a value, hence the flag.
        hasPol = true;
      } else if (n == "strength" || n == "quality") {
        if (!ParseInt(a.value, 0, 100, &v, &m)) return bad(a, m);
        (n == "strength" ? c->strength : c->quality) = static_cast<int>(v);
      } else if (n == "multiplex") {
        c->stream.multiplex = a.value;
      } else if (n == "file") {
        c->stream.file = a.value;
      } else if (n == "tables") {
        const std::string t = Lower(a.value);
        if (t != "yes" && t != "never") return bad(a, "expected yes or never");
        c->stream.tables = t == "yes";
      } else {
        return Fail(e.line, e.key, "unknown attribute \"" + a.name + "\" for a " +
                                       FamilyName(f) + " carrier");
      }
    }
    if (sat && !hasPol) return Fail(e.line, e.key, "a satellite carrier needs Polarisation");
    if (sat && c->symbolRateKsps == 0) return Fail(e.line, e.key, "a satellite carrier needs SymbolRate");
    // Equal means both empty or both given, and both cases are refused. Link relies on this when
    // it takes an empty multiplex name to mean a carrier that plays a file.
    if (c->stream.file.empty() == c->stream.multiplex.empty())
      return Fail(e.line, e.key, "give exactly one of Multiplex or File");
    return true;
  }

  // The order of the steps matters: single keys, then services, then events, then PIDs. Events
  // find their service by id, so the Service lines are read in a pass of their own, even if an
  // Event line stands above them. PIDs are resolved once the services are complete.
  bool MultiplexSection(const IniSection& s, const std::string& name) {
    if (name.empty()) return Fail(s.line, "[" + s.name + "]", "a multiplex needs a name");
    if (!CheckKeys(s, {"TransportStreamId", "OriginalNetworkId", "Seed", "Duration", "Start", "Size"},
                   {"Service", "Event"}))
      return false;
    for (const auto& [n, mux] : out_->multiplexes) {
      if (EqualsNoCase(n, name)) return Fail(s.line, "[" + s.name + "]", "given twice");
    }
    MuxDescription mux;
    mux.name = name;
    int64_t v;
    std::string m;
    const IniEntry* tsid = s.Find("TransportStreamId");
    if (!tsid) return Fail(s.line, "TransportStreamId", "missing in [" + s.name + "]");
    if (!Int(*tsid, 0, 0xFFFF, &v)) return false;
    mux.transportStreamId = static_cast<uint16_t>(v);
    if (const IniEntry* e = s.Find("OriginalNetworkId")) {
      if (!Int(*e, 1, 0xFFFF, &v)) return false;
      mux.originalNetworkId = static_cast<uint16_t>(v);
      // Marks the id as given in the file, so that Link does not replace it with the id of the
      // network.
      explicitOnid_.insert(Lower(name));
    }
    if (const IniEntry* e = s.Find("Seed")) {
      if (!Int(*e, 0, 0xFFFFFFFF, &v)) return false;
      mux.seed = static_cast<uint32_t>(v);
    }
    if (const IniEntry* e = s.Find("Duration")) {
      if (!config::ParseDuration(e->value, kMaxStreamSeconds, &v, &m)) return Fail(e->line, e->key, m);
      mux.durationSeconds = static_cast<double>(v);
    }
    if (const IniEntry* e = s.Find("Start")) {
      if (!config::ParseAirTime(e->value, StartHour(), &mux.startUtc, &m)) return Fail(e->line, e->key, m);
    }
    if (const IniEntry* e = s.Find("Size")) {
      if (!PictureSize(e->value, &mux.width, &mux.height)) return Fail(e->line, e->key, kSizeShape);
    }
    // Runs parallel to mux.services: a successful ServiceLine adds one service, and its line is
    // noted here. ResolvePids reports the index of a service it refuses, and this list turns the
    // index back into a line.
    std::vector<int> serviceLines;
    for (const auto& e : s.entries) {
      if (!EqualsNoCase(e.key, "Service")) continue;
      if (!ServiceLine(e, &mux)) return false;
      serviceLines.push_back(e.line);
    }
    for (const auto& e : s.entries) {
      if (EqualsNoCase(e.key, "Event") && !EventLine(e, &mux)) return false;
    }
    size_t bad = 0;
    if (!ResolvePids(&mux, &m, &bad)) return Fail(serviceLines[bad], "Service", m);
    out_->multiplexes.emplace(name, std::move(mux));
    return true;
  }

  static constexpr const char* kSizeShape = "expected WIDTHxHEIGHT, multiples of 16 up to 1920x1088";
  // The search for x starts at index 1 so that the width has at least one character. "720x576"
  // passes, being 45 and 36 times 16; "1920x1080" does not, because 1080 leaves a remainder of 8.
  // Both outputs are written only on success.
  static bool PictureSize(const std::string& text, int* width, int* height) {
    const size_t x = Lower(text).find('x', 1);
    int64_t w = 0, h = 0;
    std::string m;
    if (x == std::string::npos || !ParseInt(text.substr(0, x), 64, 1920, &w, &m) ||
        !ParseInt(text.substr(x + 1), 64, 1088, &h, &m) || w % 16 || h % 16)
      return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
  }

  // The hour "now" stands for, taken once so every value of the file shares it.
  int64_t StartHour() {
    // The optional is tested, not the number in it, so an hour of 0 would still count as taken.
    if (!startHour_) startHour_ = AirStartHour();
    return *startHour_;
  }

  // Words are told apart by form: a quoted bare word is the service name, the first unquoted bare
  // word is the id, later bare words are flags, and the rest are name=value. The name may
  // therefore stand before the id, but a flag such as radio may not, as it would be parsed as the
  // id.
  bool ServiceLine(const IniEntry& e, MuxDescription* mux) {
    std::vector<Attribute> attrs;
    std::string m;
    if (!SplitAttributes(e.value, &attrs, &m)) return Fail(e.line, e.key, m);
    ServiceDescription svc;
    bool hasId = false, hasName = false, radio = false;
    int64_t v;
    auto bad = [&](const Attribute& a, const std::string& why) {
      return Fail(e.line, e.key, "attribute \"" + a.name + "\": " + why);
    };
    // PIDs below 0x20 are kept for system tables and 0x1FFF marks null packets, so neither can be
    // given to a stream.
    auto pid = [&](const Attribute& a, uint16_t* out) {
      if (!ParseInt(a.value, 0x20, 0x1FFE, &v, &m)) return bad(a, m);
      *out = static_cast<uint16_t>(v);
      return true;
    };
    for (const auto& a : attrs) {
      std::string n = Lower(a.name);
      if (n.empty() && a.quoted) {
        svc.name = a.value;
        hasName = true;
      } else if (n.empty() && !hasId) {
        if (!ParseInt(a.value, 1, 0xFFFF, &v, &m)) return Fail(e.line, e.key, "service id: " + m);
        svc.serviceId = static_cast<uint16_t>(v);
        hasId = true;
      } else if (n.empty()) {
        std::string w = Lower(a.value);
        if (w == "radio") radio = true;
        else if (w == "teletext") svc.teletext = true;
        else if (w == "subtitles") svc.subtitles = true;
        else if (w == "scrambled") svc.scrambled = true;
        else return Fail(e.line, e.key, "unknown word \"" + a.value + "\"");
      } else if (n == "provider") {
        svc.provider = a.value;
      } else if (n == "size") {
        if (!PictureSize(a.value, &svc.width, &svc.height)) return bad(a, kSizeShape);
      } else if (n == "video") {
        std::string w = Lower(a.value);
        if (w == "mpeg2") svc.video = VideoCodec::Mpeg2;
        else if (w == "h264") svc.video = VideoCodec::H264;
        else if (w == "none") svc.video = VideoCodec::None;
        else return bad(a, "expected mpeg2, h264 or none");
      } else if (n == "audio") {
        // The list given here replaces whatever was in place before. A stray comma, as in "mp2,",
        // leaves an empty item that matches no codec and is refused.
        svc.audio.clear();
        for (const auto& w : SplitList(Lower(a.value), ',')) {
          if (w == "mp2") svc.audio.push_back(AudioCodec::Mp2);
          else if (w == "ac3") svc.audio.push_back(AudioCodec::Ac3);
          else return bad(a, "expected a list of mp2 and ac3");
        }
        if (svc.audio.size() > 5) return bad(a, "at most five audio streams");
      } else if (n == "casystem") {
        if (!ParseInt(a.value, 1, 0xFFFF, &v, &m)) return bad(a, m);
        svc.caSystemId = static_cast<uint16_t>(v);
      } else if (n == "pmt") {
        if (!pid(a, &svc.pmtPid)) return false;
      } else if (n == "videopid") {
        if (!pid(a, &svc.videoPid)) return false;
      } else if (n == "teletextpid") {
        if (!pid(a, &svc.teletextPid)) return false;
      } else if (n == "subtitlepid") {
        if (!pid(a, &svc.subtitlePid)) return false;
      } else if (n == "pcrpid") {
        if (!pid(a, &svc.pcrPid)) return false;
      } else if (n == "audiopids") {
        for (const auto& w : SplitList(a.value, ',')) {
          // Wraps one item of the list as an attribute of its own, so the pid helper can check it
          // and report it under the name AudioPids.
          Attribute one{a.name, w, false};
          uint16_t p = 0;
          if (!pid(one, &p)) return false;
          svc.audioPids.push_back(p);
        }
      } else {
        return Fail(e.line, e.key, "unknown attribute \"" + a.name + "\"");
      }
    }
    if (!hasId) return Fail(e.line, e.key, "starts with the service id");
    if (!hasName) return Fail(e.line, e.key, "needs a quoted service name");
    // Applied after the loop so that radio wins over Video= wherever the two stand in the line.
    if (radio) svc.video = VideoCodec::None;
    if (svc.IsRadio() && svc.audio.empty()) return Fail(e.line, e.key, "a radio service needs audio");
    // Waits until the loop is done because Audio and AudioPids may come in either order. Leaving
    // AudioPids out is allowed.
    if (!svc.audioPids.empty() && svc.audioPids.size() != svc.audio.size())
      return Fail(e.line, e.key, "AudioPids must name one PID per audio stream");
    // EventLine looks services up by id alone, so an id must be unique within its multiplex.
    for (const auto& other : mux->services) {
      if (other.serviceId == svc.serviceId)
        return Fail(e.line, e.key, "service id " + std::to_string(svc.serviceId) + " given twice");
    }
    mux->services.push_back(std::move(svc));
    return true;
  }

  // Adds one event to a service of the same multiplex, which must already be in mux->services. The
  // event is built in a local and appended only when the whole line is accepted.
  bool EventLine(const IniEntry& e, MuxDescription* mux) {
    std::vector<Attribute> attrs;
    std::string m;
    if (!SplitAttributes(e.value, &attrs, &m)) return Fail(e.line, e.key, m);
    if (attrs.empty() || !attrs[0].name.empty())
      return Fail(e.line, e.key, "starts with the service id");
    int64_t v;
    if (!ParseInt(attrs[0].value, 1, 0xFFFF, &v, &m)) return Fail(e.line, e.key, "service id: " + m);
    ServiceDescription* svc = nullptr;
    for (auto& s : mux->services) {
      // The pointer into the vector stays valid because no service is added while an event line is
      // read. The comparison also has to come before the attribute loop, which reuses v.
      if (s.serviceId == v) svc = &s;
    }
    if (!svc) return Fail(e.line, e.key, "no service " + attrs[0].value + " in this multiplex");
    EventDescription ev;
    // Ids count from 1 within a service in file order: its third Event line gets 3 unless Id= sets
    // another value.
    ev.eventId = static_cast<uint16_t>(svc->events.size() + 1);
    bool hasStart = false, hasDuration = false;
    for (size_t i = 1; i < attrs.size(); ++i) {
      const Attribute& a = attrs[i];
      std::string n = Lower(a.name);
      auto bad = [&](const std::string& why) {
        return Fail(e.line, e.key, "attribute \"" + a.name + "\": " + why);
      };
      if (n == "start") {
        if (!config::ParseAirTime(a.value, StartHour(), &ev.startUtc, &m)) return bad(m);
        hasStart = true;
      } else if (n == "duration") {
        if (!config::ParseDuration(a.value, kMaxEventSeconds, &v, &m)) return bad(m);
        ev.durationSeconds = static_cast<int>(v);
        hasDuration = true;
      } else if (n == "title") {
        ev.title = a.value;
      } else if (n == "text") {
        ev.text = a.value;
      } else if (n == "id") {
        if (!ParseInt(a.value, 0, 0xFFFF, &v, &m)) return bad(m);
        ev.eventId = static_cast<uint16_t>(v);
      } else if (n == "language") {
        if (a.value.size() != 3) return bad("expected three letters");
        ev.language = a.value;
      } else {
        return Fail(e.line, e.key, "unknown attribute \"" + a.name + "\"");
      }
    }
    // An empty title counts as a missing one.
    if (!hasStart || !hasDuration || ev.title.empty())
      return Fail(e.line, e.key, "an event needs Start, Duration and Title");
    if (ev.title.size() > 200 || ev.text.size() > 200)
      return Fail(e.line, e.key, "title and text are at most 200 characters");
    svc->events.push_back(std::move(ev));
    return true;
  }

  // Capacity= and Used=: "700", "700MB", "340KB" or "8GB", at most a terabyte.
  bool DiscSection(const IniSection& s) {
    // Looks only at Capacity and Used; the other keys of the section pass through without a check
    // here.
    for (const auto& e : s.entries) {
      if (!EqualsNoCase(e.key, "Capacity") && !EqualsNoCase(e.key, "Used")) continue;
      std::string number = e.value;
      int64_t unitKb = 1024;
      // Asking for more than two characters leaves at least one in front of the suffix, so a lone
      // "GB" stays whole and fails the digit test.
      const std::string suffix = number.size() > 2 ? Lower(number.substr(number.size() - 2)) : "";
      if (suffix == "kb" || suffix == "mb" || suffix == "gb") {
        // The size of one unit in KB. A number without a suffix keeps the initial 1024 and so
        // counts as MB, which makes 700 and 700MB the same.
        unitKb = suffix == "kb" ? 1 : suffix == "mb" ? 1024 : 1024 * 1024;
        number.resize(number.size() - 2);
      }
      int64_t v = 0;
      std::string m;
      if (!IsDecimal(number)) return Fail(e.line, e.key, "expected a size such as 700MB, 340KB or 8GB");
      // The limit is scaled down to the unit instead of the number being multiplied up, which
      // avoids an overflow: for GB it is 1,073,741,824 / 1,048,576 = 1024. The parsed value is
      // used for nothing but this check.
      if (!ParseInt(number, 0, kMaxDiscKb / unitKb, &v, &m)) return Fail(e.line, e.key, "at most a terabyte: " + m);
    }
    return true;
  }

  bool SoundSection(const IniSection& s, const std::string& name) {
    if (!CheckKeys(s, {"Sources", "Channels", "WaveOut", "Midi"}, {})) return false;
    SoundDevice d;
    d.section = s.name;
    d.name = name;
    d.line = s.line;
    if (name.empty() || name.size() > 31) return Fail(s.line, "[" + s.name + "]", "a sound device needs a name of 1 to 31 characters");
    std::string m;
    for (const auto& e : s.entries) {
      std::string k = Lower(e.key);
      bool flag = false;
      if (k == "sources") {
        std::stringstream parts(e.value);
        std::string part;
        // Unlike SplitList, getline gives no item after a trailing comma, so "A,B," yields two
        // names. A blank item between two commas is still refused.
        while (std::getline(parts, part, ',')) {
          const size_t b = part.find_first_not_of(' '), en = part.find_last_not_of(' ');
          if (b == std::string::npos) return Fail(e.line, e.key, "empty source name");
          part = part.substr(b, en - b + 1);
          if (part.size() > 63) return Fail(e.line, e.key, "a source name has at most 63 characters");
          d.sources.push_back(part);
        }
      } else if (k == "channels") {
        int64_t v = 0;
        if (!ParseInt(e.value, 1, 2, &v, &m)) return Fail(e.line, e.key, m);
        d.channels = static_cast<int>(v);
      } else if (k == "waveout" || k == "midi") {
        if (!config::ParseBool(e.value, &flag, &m)) return Fail(e.line, e.key, m);
        (k == "waveout" ? d.waveOut : d.midiOut) = flag;
      }
    }
    out_->sounds.push_back(std::move(d));
    return true;
  }

  // Checks names that refer to other sections and fills each multiplex's
  // network table from the carriers that carry it.
  bool Link() {
    for (const auto& p : pendingModules_) {
      if (!out_->FindCiModule(p.name)) return Fail(p.line, p.key, "no section [CI " + p.name + "]");
    }
    // Inputs name a network by its full section name, family word included, such as Cable Home. An
    // empty item in the list matches no network and fails here too.
    for (const auto& p : pendingInputs_) {
      const Receiver& r = out_->receivers[p.receiver];
      for (const auto& n : r.inputNetworks[p.input]) {
        if (!out_->FindNetwork(n)) return Fail(p.line, p.key, "no network section [" + n + "]");
      }
    }
    // Lower-case names of the multiplexes that already have their network table. If several
    // networks carry the same multiplex, the first one in the file supplies the table.
    std::set<std::string> linked;
    for (const auto& n : out_->networks) {
      // Two passes over the carriers are needed: the table must be complete before it is copied,
      // as a multiplex also lists the carriers that stand after its own.
      std::vector<NitEntry> entries;
      for (const auto& c : n.carriers) {
        if (c.stream.multiplex.empty()) continue;
        MuxDescription* mux = FindMux(c.stream.multiplex);
        if (!mux) return Fail(c.line, "Carrier", "no section [Multiplex " + c.stream.multiplex + "]");
        // Has to come before the entry is built, since the entry copies the id.
        if (!explicitOnid_.count(Lower(mux->name))) mux->originalNetworkId = n.networkId;
        NitEntry entry{mux->transportStreamId, mux->originalNetworkId, {}};
        DeliveryDescription& d = entry.delivery;
        d.family = n.family;
        d.frequencyKHz = c.frequencyKHz;
        d.bandwidthMHz = c.bandwidthMHz;
        d.symbolRateKsps = c.symbolRateKsps;
        d.qam = c.qam;
        d.polarisation = c.polarisation;
        d.orbitalPositionTenths = n.orbitalPositionTenths;
        d.dvbS2 = c.dvbS2;
        d.pskOrder = c.pskOrder;
        entries.push_back(entry);
      }
      for (const auto& c : n.carriers) {
        if (c.stream.multiplex.empty()) continue;
        // Cannot be null here: the first pass looked up the same names and returned on a miss.
        MuxDescription* mux = FindMux(c.stream.multiplex);
        // insert reports false for a name already in the set, which also covers a multiplex
        // carried twice by one network.
        if (!linked.insert(Lower(mux->name)).second) continue;
        mux->networkId = n.networkId;
        mux->networkName = n.networkName;
        mux->network = entries;
      }
    }
    return true;
  }

  // Compares without regard to case and returns a pointer that Link can write through, or null
  // when there is no such multiplex.
  MuxDescription* FindMux(const std::string& name) {
    for (auto& [n, mux] : out_->multiplexes) {
      if (EqualsNoCase(n, name)) return &mux;
    }
    return nullptr;
  }

  // An input line whose network names wait for Link. receiver and input are indexes from 0; line
  // and key serve only the error message.
  struct PendingInput {
    int line;
    std::string key;
    size_t receiver;
    int input;
  };

  std::string file_;
  HardwareConfig* out_;
  ConfigError* err_;
  std::vector<PendingInput> pendingInputs_;
  struct PendingModule {
    int line;
    std::string key, name;
  };
  std::vector<PendingModule> pendingModules_;
  // Lower-case names of the multiplexes that gave OriginalNetworkId themselves.
  std::set<std::string> explicitOnid_;
  std::optional<int64_t> startHour_;
};

}  // namespace

// Expects the whole section name with its family word, whereas FindCiModule and FindMultiplex take
// only the name behind the first word. The result points into networks, so it is lost when that
// list changes; null means not found.
const Network* HardwareConfig::FindNetwork(const std::string& section) const {
  for (const auto& n : networks) {
    if (EqualsNoCase(n.section, section)) return &n;
  }
  return nullptr;
}

const CiScript* HardwareConfig::FindCiModule(const std::string& name) const {
  for (const auto& c : ciModules) {
    // "CI Home" is compared as "Home". In a section name without a space, npos + 1 wraps to 0 and
    // the whole name is compared.
    if (EqualsNoCase(c.section.substr(c.section.find(' ') + 1), name)) return &c;
  }
  return nullptr;
}

const MuxDescription* HardwareConfig::FindMultiplex(const std::string& name) const {
  for (const auto& [n, mux] : multiplexes) {
    if (EqualsNoCase(n, name)) return &mux;
  }
  return nullptr;
}

// Works on text alone; fileName is only passed along for error messages. The output is cleared at
// the start, so nothing from an earlier load mixes with the new one.
bool ParseHardwareConfig(const std::string& text, const std::string& fileName,
                         HardwareConfig* out, ConfigError* error) {
  *out = HardwareConfig{};
  IniDocument doc;
  // The && chain keeps the parser from running on a document that ParseIni has refused.
  if (ParseIni(text, fileName, &doc, error) && Parser(fileName, out, error).Run(doc)) return true;
  *out = HardwareConfig{};  // nothing of a refused file is used
  return false;
}

bool LoadHardwareConfig(const std::string& hostPath, HardwareConfig* out, ConfigError* error) {
  std::string text;
  if (!win32::ReadWholeFile(hostPath, &text)) {
    *error = {hostPath, 0, "", "cannot be read"};
    return false;
  }
  return ParseHardwareConfig(text, hostPath, out, error);
}

std::string HardwareConfigPath() { return win32::HomeFolder() + "/hardware.ini"; }

}  // namespace drivers
