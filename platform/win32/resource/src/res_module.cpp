// The resources of each module and the lookups over them.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "fonts/face.h"
#include "win32/codepage.h"
#include "win32/resource.h"
#include "win32/system.h"

namespace win32 {
namespace {

// The lock guards both the map and the default module. The sets are const and shared, so a reader
// that has taken one can go on using it without the lock.
struct Modules {
  std::mutex lock;
  std::unordered_map<HMODULE, std::shared_ptr<const ResourceSet>> sets;
  HMODULE defaultModule = nullptr;
};

// Allocated once and not deleted, so the lookups still work while static objects are destroyed at
// exit.
Modules& State() {
  static Modules* m = new Modules;
  return *m;
}

constexpr LANGID kEnglish = 0x0409;

// The one of the resources of that name (and kind) in the language a lookup for ui takes.
template <class T, class Match>
const T* Pick(const std::vector<T>& v, LANGID ui, Match match) {
  // Both vectors grow in step, so an index into languages also picks from found. The pointers lead
  // into v and hold only while v is unchanged.
  std::vector<const T*> found;
  std::vector<LANGID> languages;
  for (const T& t : v)
    if (match(t)) {
      found.push_back(&t);
      languages.push_back(t.language);
    }
  int i = PickResourceLanguage(ui ? ui : GetThreadUILanguage(), languages);
  return i < 0 ? nullptr : found[static_cast<size_t>(i)];
}

template <class T>
const T* FindByName(const std::vector<T>& v, const ResourceId& name, LANGID ui) {
  return Pick(v, ui, [&](const T& t) { return t.name == name; });
}

// Text with bytes below 0x80 alone is the same in UTF-8 and in the ANSI page, so it needs no
// conversion.
bool IsAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A resource text (UTF-8) in the ANSI page.
std::string ToAnsi(const std::string& s) { return IsAscii(s) ? s : FromWide(ToWide(s, CP_UTF8), CP_ACP); }

bool MenuIsAscii(const std::vector<MenuItem>& items) {
  for (const MenuItem& i : items)
    if (!IsAscii(i.text) || !MenuIsAscii(i.items)) return false;
  return true;
}

void MenuToAnsi(std::vector<MenuItem>* items) {
  for (MenuItem& i : *items) {
    i.text = ToAnsi(i.text);
    MenuToAnsi(&i.items);
  }
}

// Must test the same fields that DialogToAnsi converts: a field missing here would leave a dialog
// in UTF-8 when that field holds its only text beyond ASCII.
bool DialogIsAscii(const DialogResource& d) {
  if (!IsAscii(d.caption) || !IsAscii(d.font.face)) return false;
  for (const DialogItem& i : d.items) {
    if (!IsAscii(i.text)) return false;
    for (const std::string& s : i.initStrings)
      if (!IsAscii(s)) return false;
  }
  return true;
}

void DialogToAnsi(DialogResource* d) {
  d->caption = ToAnsi(d->caption);
  d->font.face = ToAnsi(d->font.face);
  for (DialogItem& i : d->items) {
    i.text = ToAnsi(i.text);
    for (std::string& s : i.initStrings) s = ToAnsi(s);
  }
}

}  // namespace

// For ui 0x0C07 and languages {0x0409, 0x0407}, the primary language is 0x07: round 0 seeks
// 0x0C07, round 1 0x0007, and round 2 finds 0x0407 at index 1. English at index 0 would win only
// in round 4.
int PickResourceLanguage(LANGID ui, const std::vector<LANGID>& languages) {
  const WORD primary = PRIMARYLANGID(ui);
  const LANGID neutral = MAKELANGID(primary, 0), byDefault = MAKELANGID(primary, SUBLANG_DEFAULT);
  // Each round looks for one step of the order; the first language that fits wins.
  for (int round = 0; round < 5; ++round)
    for (size_t i = 0; i < languages.size(); ++i) {
      const LANGID l = languages[i];
      bool fits = round == 0 ? l == ui : round == 1 ? l == neutral : round == 2 ? l == byDefault
                : round == 3 ? PRIMARYLANGID(l) == primary : l == kEnglish;
      if (fits) return static_cast<int>(i);
    }
  // No step fitted, so the first in script order serves; -1 is left for an empty list.
  return languages.empty() ? -1 : 0;
}

ResourceId ResourceId::FromName(LPCSTR name) {
  ResourceId r;
  // A null pointer also passes this test and gives ordinal 0, the null id, so callers that must
  // refuse null check for it first.
  if (IS_INTRESOURCE(name)) {
    r.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    return r;
  }
  // "#100" becomes ordinal 100, while "#12x" and "#70000" stay names because of the trailing
  // letter and the 0xFFFF limit.
  if (name[0] == '#' && name[1]) {
    char* end = nullptr;
    unsigned long n = strtoul(name + 1, &end, 10);
    if (*end == 0 && n <= 0xFFFF) {
      r.id = static_cast<WORD>(n);
      return r;
    }
  }
  r.name = name;
  // Changes a to z alone, whatever the C locale. Ids are compared byte by byte, so names in a set
  // must be in upper case too.
  for (char& c : r.name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string ResourceId::ToString() const { return name.empty() ? std::to_string(id) : name; }

const DialogItem* DialogResource::FindItem(int itemId) const {
  for (const DialogItem& i : items)
    if (i.id == itemId) return &i;
  return nullptr;
}

// The answer points into this set and is valid only as long as the set lives; Lookup below ties
// the two together.
const DialogResource* ResourceSet::FindDialog(const ResourceId& n, LANGID ui) const {
  return FindByName(dialogs, n, ui);
}
const MenuResource* ResourceSet::FindMenu(const ResourceId& n, LANGID ui) const { return FindByName(menus, n, ui); }
const AcceleratorTable* ResourceSet::FindAccelerators(const ResourceId& n, LANGID ui) const {
  return FindByName(accelerators, n, ui);
}
const ImageResource* ResourceSet::FindImage(ImageKind kind, const ResourceId& n, LANGID ui) const {
  return Pick(images, ui, [&](const ImageResource& i) { return i.kind == kind && i.name == n; });
}

const ToolbarResource* ResourceSet::FindToolbar(const ResourceId& n, LANGID ui) const {
  return FindByName(toolbars, n, ui);
}

const std::string* ResourceSet::FindString(UINT id, LANGID ui) const {
  auto it = strings.find(id);
  if (it == strings.end()) return nullptr;
  // All the entries under one id match, so the language alone decides.
  const LocalizedString* s = Pick(it->second, ui, [](const LocalizedString&) { return true; });
  return s ? &s->text : nullptr;
}

bool LoadResourceScript(HMODULE module, const std::string& hostPath, std::string* error) {
  // Parsed into a fresh set and without the lock: other threads keep reading the old resources,
  // and a failed parse leaves them in place.
  auto set = std::make_shared<ResourceSet>();
  if (!ParseResourceScript(hostPath, set.get(), error)) return false;
  SetModuleResources(module, std::move(set));
  return true;
}

void SetModuleResources(HMODULE module, std::shared_ptr<const ResourceSet> set) {
  Modules& m = State();
  std::lock_guard<std::mutex> g(m.lock);
  // A replaced set lives on until the last caller holding a part of it lets go.
  m.sets[module] = std::move(set);
  if (!m.defaultModule) m.defaultModule = module;
}

void UnloadResources(HMODULE module) {
  Modules& m = State();
  std::lock_guard<std::mutex> g(m.lock);
  m.sets.erase(module);
  // No other module takes over as default; the next one given resources does, unless one is set
  // explicitly.
  if (m.defaultModule == module) m.defaultModule = nullptr;
}

HMODULE DefaultResourceModule() {
  Modules& m = State();
  std::lock_guard<std::mutex> g(m.lock);
  return m.defaultModule;
}

void SetDefaultResourceModule(HMODULE module) {
  Modules& m = State();
  std::lock_guard<std::mutex> g(m.lock);
  m.defaultModule = module;
}

std::shared_ptr<const ResourceSet> FindResourceSet(HMODULE module) {
  Modules& m = State();
  std::lock_guard<std::mutex> g(m.lock);
  // The default is read under the same lock as the map, so both belong to the same moment.
  auto it = m.sets.find(module ? module : m.defaultModule);
  return it == m.sets.end() ? nullptr : it->second;
}

namespace {
// The part of a module's set that get finds, kept alive with the set.
template <class T, class Get>
std::shared_ptr<const T> Lookup(HMODULE module, Get get) {
  auto set = FindResourceSet(module);
  if (!set) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const T* p = get(*set);
  if (!p) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Points at the part but shares ownership of the whole set, so a template stays valid after
  // UnloadResources or a replacement.
  return std::shared_ptr<const T>(set, p);
}
}  // namespace

std::shared_ptr<const DialogResource> FindDialogResource(HMODULE module, LPCSTR name) {
  if (!name) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  ResourceId id = ResourceId::FromName(name);
  auto d = Lookup<DialogResource>(module, [&](const ResourceSet& s) { return s.FindDialog(id); });
  // A plain ASCII dialog is handed out in place. Any other is copied before conversion, because
  // the set is shared and must keep its UTF-8 texts.
  if (!d || DialogIsAscii(*d)) return d;
  auto copy = std::make_shared<DialogResource>(*d);
  DialogToAnsi(copy.get());
  return copy;
}

std::shared_ptr<const MenuResource> FindMenuResource(HMODULE module, LPCSTR name) {
  if (!name) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  ResourceId id = ResourceId::FromName(name);
  auto m = Lookup<MenuResource>(module, [&](const ResourceSet& s) { return s.FindMenu(id); });
  // As for dialogs, the copy is made only when some text at any depth of the menu needs
  // converting.
  if (!m || MenuIsAscii(m->items)) return m;
  auto copy = std::make_shared<MenuResource>(*m);
  MenuToAnsi(&copy->items);
  return copy;
}

std::shared_ptr<const std::vector<AccelEntry>> FindAcceleratorTable(HMODULE module, LPCSTR name) {
  if (!name) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  ResourceId id = ResourceId::FromName(name);
  return Lookup<std::vector<AccelEntry>>(module, [&](const ResourceSet& s) {
    const AcceleratorTable* t = s.FindAccelerators(id);
    // Hands out the entries alone, though the pointer still keeps the whole set alive.
    return t ? &t->entries : nullptr;
  });
}

std::shared_ptr<const ToolbarResource> FindToolbarResource(HMODULE module, LPCSTR name) {
  if (!name) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  ResourceId id = ResourceId::FromName(name);
  return Lookup<ToolbarResource>(module, [&](const ResourceSet& s) { return s.FindToolbar(id); });
}

std::string FindImageFile(HMODULE module, ImageKind kind, LPCSTR name) {
  if (!name) return SetLastError(ERROR_INVALID_PARAMETER), std::string();
  ResourceId id = ResourceId::FromName(name);
  auto image = Lookup<ImageResource>(module, [&](const ResourceSet& s) { return s.FindImage(kind, id); });
  // The path is copied out, so it does not depend on the set's lifetime.
  return image ? image->hostPath : std::string();
}

bool FindResourceString(HMODULE module, UINT id, std::string* out) {
  auto set = FindResourceSet(module);
  if (!set) return SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND), false;
  const std::string* s = set->FindString(id);
  // On failure *out is left as the caller had it.
  if (!s) return SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), false;
  *out = ToAnsi(*s);
  return true;
}

SIZE DialogBaseUnits(const DialogResource& tmpl) {
  // A missing font or a point size of zero or less falls back to the system font's units.
  fonts::Units u = !tmpl.hasFont || tmpl.font.pointSize <= 0 ? fonts::SystemUnits()
                                                             : fonts::DialogUnits(tmpl.font.face, tmpl.font.pointSize);
  return SIZE{u.cx, u.cy};
}

RECT DialogUnitsToPixels(const DialogResource& tmpl, const RECT& r) {
  // The base units cover 4 horizontal and 8 vertical dialog units. With a base of 6 by 13, x 50
  // gives 75 pixels, and y 14 gives 22.75, rounded to 23.
  SIZE b = DialogBaseUnits(tmpl);
  // Rounded as MulDiv rounds.
  auto x = [&](LONG v) { return static_cast<LONG>(std::lround(static_cast<double>(v) * b.cx / 4)); };
  // The product is formed in double so that a large coordinate cannot overflow LONG; lround takes
  // halves away from zero, for negative values too.
  auto y = [&](LONG v) { return static_cast<LONG>(std::lround(static_cast<double>(v) * b.cy / 8)); };
  return RECT{x(r.left), y(r.top), x(r.right), y(r.bottom)};
}

}  // namespace win32

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buf, int size) {
  if (!buf || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Terminated before the lookup, so a caller that ignores the 0 for an absent id still reads an
  // empty string.
  buf[0] = 0;
  std::string s;
  if (!win32::FindResourceString(instance, id, &s)) return 0;
  // One place is kept for the terminator: with size 4, "Cancel" is cut to "Can" and the answer is
  // 3. The check above keeps size - 1 from going negative.
  size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
  memcpy(buf, s.data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}
