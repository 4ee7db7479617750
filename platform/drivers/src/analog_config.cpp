// The [Analog ...] and [FM ...] sections of hardware.ini.
#include "drivers/analog_config.h"

#include <cstdlib>

#include "config_values.h"

namespace drivers {

namespace {

// One row for each kind, searched by name when a section is parsed and by enum value in InfoOf.
// The first row doubles as the fallback of InfoOf, so its position matters.
const std::vector<AnalogKindInfo> kKinds = {
    {AnalogKind::UsbHybrid, "USB hybrid", 36, 4096, kUsbHybridVideoId, kUsbHybridAudioId},
    {AnalogKind::Rzq41b, "RZQ41B", 37, 4096, "RZQ41B Capture", nullptr},
    {AnalogKind::Q1, "Q1", 38, 0x10000, "{7044f869-596b-4ba0-a29f-84414fd30ec8}", nullptr},
    {AnalogKind::Q2, "Q2", 39, 0x10000, "{7e31303f-ddef-433d-9d2e-81be65655ffc}", nullptr},
    {AnalogKind::Pci1, "PCI-1", 40, 2048, kPciCard1VideoId, kPciCard1AudioId},
    {AnalogKind::B1, "B1", 41, 2048, "{bbefb6c7-2fc4-4139-bb8b-a58bba72", "{f3b951e7-8619-4ff3-91ca-03910e4b"},
    {AnalogKind::E0, "E0", 42, 2048, "{31706cfd-d107-48df-aeb7-b49d1656ea00}", "{9767806f-ca1f-4ef7-962f-4ec46b611200}"},
    {AnalogKind::E1, "E1", 43, 2048, "{31706cfd-d107-48df-aeb7-b49d1656ea01}", "{9767806f-ca1f-4ef7-962f-4ec46b611201}"},
    {AnalogKind::S1, "S1", 44, 0x8000, "{16bf6d30-22ce-4b70-b2a2-e54b13d2f474}", nullptr},
    {AnalogKind::A1, "A1", 45, 2048, "{a1fa2c55-f223-48ac-871b-fc6b50da", nullptr},
    {AnalogKind::Cx, "CX", 46, 512, kPciCard2VideoId, kPciCard2AudioId},
    {AnalogKind::Pci3, "PCI-3", 47, 0x8000, kPciCard3VideoId, nullptr},
};

// Carries the input, the output and the error through the parsing of one configuration. It owns
// none of them, and error may be null.
struct Reader {
  const HardwareConfig* config;
  AnalogAir* out;
  ConfigError* error;

  // Returns false every time, so that a caller can report and leave in one statement.
  bool Fail(int line, const std::string& key, const std::string& message) {
    if (error) {
      error->line = line;
      error->key = key;
      error->message = message;
    }
    return false;
  }

  // Checks the keys of a section before their values are read. Keys in single may occur once, the
  // repeated key any number of times, and both ignore case: "Name" followed by "NAME" is refused
  // as given twice.
  bool Keys(const IniSection& s, std::initializer_list<const char*> single, const char* repeated) {
    std::vector<std::string> seen;
    for (const auto& e : s.entries) {
      bool ok = repeated && EqualsNoCase(e.key, repeated);
      for (const char* k : single) {
        if (!EqualsNoCase(e.key, k)) continue;
        for (const auto& d : seen)
          if (EqualsNoCase(d, k)) return Fail(e.line, e.key, "given twice");
        seen.push_back(k);
        ok = true;
      }
      if (!ok) return Fail(e.line, e.key, "unknown key in [" + s.name + "]");
    }
    return true;
  }

  // The receiver is built in a local and appended only after every key has passed, so a bad
  // section adds no half-filled entry.
  bool Receiver(const IniSection& s) {
    if (!Keys(s, {"Name", "Kind", "FM", "SVideo", "Composite", "LineIn"}, nullptr)) return false;
    AnalogReceiver r;
    r.section = s.name;
    r.line = s.line;
    const IniEntry* name = s.Find("Name");
    const IniEntry* kind = s.Find("Kind");
    if (!name) return Fail(s.line, "Name", "missing in [" + s.name + "]");
    if (!kind) return Fail(s.line, "Kind", "missing in [" + s.name + "]");
    r.name = name->value;
    const AnalogKindInfo* info = FindAnalogKind(kind->value);
    if (!info) return Fail(kind->line, kind->key, "unknown capture kind \"" + kind->value + "\"");
    r.kind = info->kind;
    std::string m;
    if (const IniEntry* e = s.Find("FM"); e && !config::ParseBool(e->value, &r.fm, &m))
      return Fail(e->line, e->key, m);
    if (const IniEntry* e = s.Find("SVideo")) r.svideo = e->value;
    if (const IniEntry* e = s.Find("Composite")) r.composite = e->value;
    if (const IniEntry* e = s.Find("LineIn")) {
      bool known = false;
      // The sound sections must already be in the configuration when this runs, since LineIn is
      // checked against them.
      for (const auto& d : config->sounds) known = known || EqualsNoCase(d.name, e->value);
      if (!known) return Fail(e->line, e->key, "no [Sound " + e->value + "] section");
      r.lineIn = e->value;
    }
    out->receivers.push_back(std::move(r));
    return true;
  }

  // "NUMBER Name=\"...\" Strength=N" (channels) or "FREQUENCY Name=... Strength=N" (stations).
  bool Line(const IniEntry& e, bool fm) {
    // Parses one channel or station. The first word has to be a bare number, and the attributes
    // after it may come in any order.
    std::vector<Attribute> words;
    std::string m;
    if (!SplitAttributes(e.value, &words, &m)) return Fail(e.line, e.key, m);
    // A first word with an attribute name, such as Name=..., means that the number was left out.
    if (words.empty() || !words[0].name.empty()) return Fail(e.line, e.key, fm ? "expected a frequency" : "expected a channel number");
    int64_t number = 0;
    if (fm ? !config::ParseFrequencyKHz(words[0].value, 1000, &number, &m)
           : !config::ParseInt(words[0].value, 1, 997, &number, &m))
      return Fail(e.line, e.key, m);
    // Here the number is in kHz, and both ends of the band are allowed.
    if (fm && (number < 88000 || number > 108000)) return Fail(e.line, e.key, "outside the FM band 88..108 MHz");
    std::string text;
    // The strength if the line gives none. An explicit 0 is accepted, but FmStationAt then passes
    // the station over.
    int64_t strength = 80;
    for (size_t i = 1; i < words.size(); ++i) {
      if (EqualsNoCase(words[i].name, "Name")) {
        text = words[i].value;
      } else if (EqualsNoCase(words[i].name, "Strength")) {
        if (!config::ParseInt(words[i].value, 0, 100, &strength, &m)) return Fail(e.line, e.key, m);
      } else {
        return Fail(e.line, e.key, "unknown attribute \"" + words[i].name + words[i].value + "\"");
      }
    }
    if (fm) {
      // Stations are kept in Hz, so 98500 kHz becomes 98500000. Unlike channels, they are not
      // checked for duplicates.
      out->stations.push_back({e.line, number * 1000, text, static_cast<int>(strength)});
      return true;
    }
    for (const auto& c : out->channels)
      if (c.channel == number) return Fail(e.line, e.key, "channel " + std::to_string(number) + " given twice");
    out->channels.push_back({e.line, static_cast<int>(number), text, static_cast<int>(strength)});
    return true;
  }
};

// Needs the word, a space and then the rest: "Analog Receiver" leaves "Receiver", while "Analog"
// alone and "Analogue x" do not match.
bool StartsWithWord(const std::string& name, const char* word, std::string* rest) {
  std::string w = word;
  if (name.size() <= w.size() || !EqualsNoCase(name.substr(0, w.size()), w) || name[w.size()] != ' ') return false;
  *rest = name.substr(w.size() + 1);
  return true;
}

}  // namespace

const std::vector<AnalogKindInfo>& AnalogKinds() { return kKinds; }

const AnalogKindInfo* FindAnalogKind(const std::string& name) {
  for (const auto& k : kKinds)
    if (EqualsNoCase(name, k.name)) return &k;
  return nullptr;
}

const AnalogKindInfo& InfoOf(AnalogKind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k;
  // A kind without a row gets the first one, so the reference is valid in any case.
  return kKinds.front();
}

bool ParseAnalogAir(const HardwareConfig& config, AnalogAir* out, ConfigError* error) {
  *out = AnalogAir{};
  Reader r{&config, out, error};
  // Clears what was already read, so that a failed parse leaves an empty result and not part of
  // one.
  const auto refuse = [&] {
    *out = AnalogAir{};
    return false;
  };
  for (const auto& s : config.later) {
    std::string rest;
    if (StartsWithWord(s.name, "Analog", &rest)) {
      std::string n;
      // "Analog Receiver", with or without a further name, describes a capture device. Any other
      // [Analog ...] section is a list of channels.
      if (StartsWithWord(rest, "Receiver", &n) || EqualsNoCase(rest, "Receiver")) {
        if (!r.Receiver(s)) return refuse();
        continue;
      }
      if (!r.Keys(s, {}, "Channel")) return refuse();
      for (const auto& e : s.entries)
        if (!r.Line(e, false)) return refuse();
    } else if (StartsWithWord(s.name, "FM", &rest)) {
      if (!r.Keys(s, {}, "Station")) return refuse();
      for (const auto& e : s.entries)
        if (!r.Line(e, true)) return refuse();
    } else {
      // Reached by any section that fits neither form, for example a bare [Analog] or [FM].
      r.Fail(s.line, "[" + s.name + "]", "an analog section needs a name");
      return refuse();
    }
  }
  return true;
}

// Finds the nearest station with a strength above 0 within kFmCaptureHz on either side. At equal
// distance the one listed first wins.
const FmStation* FmStationAt(const AnalogAir& air, int64_t hz, int* offsetHz) {
  const FmStation* best = nullptr;
  int64_t bestDistance = kFmCaptureHz + 1;
  for (const auto& s : air.stations) {
    int64_t d = std::llabs(s.frequencyHz - hz);
    if (d <= kFmCaptureHz && d < bestDistance && s.strength > 0) {
      best = &s;
      bestDistance = d;
    }
  }
  if (offsetHz) {
    *offsetHz = 0;
    // The offset is given in steps of 25000 plus half a step: a distance of 30000 gives one step
    // and so 37500, and 12500 to 24999 gives 12500. Anything nearer counts as tuned exactly. The
    // sign is positive when the station lies above the tuned frequency.
    if (best && bestDistance >= 12500) {
      int64_t steps = bestDistance / 25000;
      int64_t magnitude = steps * 25000 + 12500;
      *offsetHz = static_cast<int>(best->frequencyHz > hz ? magnitude : -magnitude);
    }
  }
  return best;
}

// The parser refuses a channel number given twice, so the first match in a parsed list is the only
// one.
const AnalogChannel* AnalogChannelAt(const AnalogAir& air, int channel) {
  for (const auto& c : air.channels)
    if (c.channel == channel) return &c;
  return nullptr;
}

}  // namespace drivers
