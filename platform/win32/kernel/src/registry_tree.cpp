/*
 * Keeps registry keys as a tree in memory and applies recorded changes to it. Lookups fold names
 * to ASCII upper case, so case never decides a match, while a key or value keeps the spelling it
 * was first stored with. Apply is the entry for changes: it reaches the target through Find or
 * MakePath, which both walk a split path down from the root. Each parent owns its subkeys, so
 * erasing one frees the whole branch.
 */
#include "registry_internal.h"

namespace win32::reg {

std::string Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The pointer goes into the values vector, so adding or erasing a value can invalidate it.
Value* Key::FindValue(const std::string& n) {
  std::string f = Fold(n);
  for (Value& v : values)
    if (Fold(v.name) == f) return &v;
  return nullptr;
}

Key* Key::FindSub(const std::string& n) const {
  auto it = subkeys.find(Fold(n));
  return it == subkeys.end() ? nullptr : it->second.get();
}

Key* Key::Sub(const std::string& n, bool* created) {
  auto& slot = subkeys[Fold(n)];
  if (created) *created = !slot;
  if (!slot) {
    slot = std::make_unique<Key>();
    slot->name = n;
  }
  return slot.get();
}

std::unique_ptr<Key> Key::Clone() const {
  auto k = std::make_unique<Key>();
  k->name = name;
  k->values = values;
  for (const auto& [f, sub] : subkeys) k->subkeys[f] = sub->Clone();
  return k;
}

Path SplitPath(const char* subKey) {
  Path out;
  if (!subKey) return out;
  std::string cur;
  for (const char* p = subKey; *p; ++p) {
    if (*p == '\\') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

Key* Find(Key* root, const Path& path) {
  Key* k = root;
  for (const std::string& n : path) {
    k = k->FindSub(n);
    if (!k) return nullptr;
  }
  return k;
}

// True if at least one key on the way had to be created; existing ones are reused.
bool MakePath(Key* root, const Path& path, Key** out) {
  bool any = false;
  Key* k = root;
  for (const std::string& n : path) {
    bool created = false;
    k = k->Sub(n, &created);
    any = any || created;
  }
  if (out) *out = k;
  return any;
}

void Apply(Key* root, const Change& c) {
  switch (c.kind) {
    case Change::kCreateKey:
      MakePath(root, c.path, nullptr);
      break;
    case Change::kSetValue: {
      Key* k = nullptr;
      MakePath(root, c.path, &k);
      if (Value* v = k->FindValue(c.name)) {
        v->type = c.type;
        v->data = c.data;
      } else {
        k->values.push_back(Value{c.name, c.type, c.data});
      }
      break;
    }
    case Change::kDeleteValue:
      if (Key* k = Find(root, c.path)) {
        std::string f = Fold(c.name);
        for (auto it = k->values.begin(); it != k->values.end(); ++it)
          if (Fold(it->name) == f) {
            k->values.erase(it);
            break;
          }
      }
      break;
    case Change::kDeleteKey:
    case Change::kDeleteTree: {
      // The root has no parent to be erased from, so an empty path is ignored. For a path of one
      // part, parentPath is empty and Find returns the root.
      if (c.path.empty()) break;
      Path parentPath(c.path.begin(), c.path.end() - 1);
      Key* parent = Find(root, parentPath);
      if (!parent) break;
      auto it = parent->subkeys.find(Fold(c.path.back()));
      if (it == parent->subkeys.end()) break;
      // Another process may have added subkeys since; a plain delete then stays undone.
      if (c.kind == Change::kDeleteKey && !it->second->subkeys.empty()) break;
      parent->subkeys.erase(it);
      break;
    }
  }
}

}  // namespace win32::reg
