// The registry's in-memory tree, its text form and the journal of changes
// that a save re-applies over what other processes wrote.
#pragma once

#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "win32/registry.h"
#include "win32/types.h"

namespace win32::reg {

// ASCII upper case: the key of names compared without case.
std::string Fold(const std::string& s);

struct Value {
  std::string name;  // as first written; "" is the default value
  DWORD type = 0;
  std::string data;
};

struct Key {
  std::string name;  // as first written
  std::vector<Value> values;  // in order of creation
  std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name

  Value* FindValue(const std::string& name);
  Key* FindSub(const std::string& name) const;
  // The subkey, made when missing; *created tells which.
  Key* Sub(const std::string& name, bool* created = nullptr);
  std::unique_ptr<Key> Clone() const;
};

using Path = std::vector<std::string>;

// Splits "a\b\\c" into its non-empty components.
Path SplitPath(const char* subKey);
Key* Find(Key* root, const Path& path);
// Makes every missing key of path; true when one was made.
bool MakePath(Key* root, const Path& path, Key** out);

// One change as it is applied again at a save.
struct Change {
  enum Kind { kCreateKey, kSetValue, kDeleteValue, kDeleteKey, kDeleteTree } kind;
  Path path;
  std::string name;
  DWORD type = 0;
  std::string data;
};
void Apply(Key* root, const Change& c);

// The text form of a hive.
std::string Serialize(const Key& root);
// Reads text into a new tree, keeping every line it can; the lines it
// cannot read are described in *errors ("line N: why").
std::unique_ptr<Key> Parse(const std::string& text, std::vector<std::string>* errors);

// The process's hives and key handles. Every call below needs Lock() held.
std::unique_lock<std::mutex> Lock();

// What a handle names: a hive (0 HKCR, 1 HKCU, 2 HKLM) and a path in it.
struct Handle {
  int hive = 0;
  Path path;
  REGSAM access = 0;
  bool predefined = false;
  bool dirty = false;  // changed the hive since its last save
};
// The handle's entry, or null for a closed or foreign handle.
Handle* Resolve(HKEY h);
// A new handle on a key of a hive.
HKEY NewHandle(int hive, Path path, REGSAM access);
// Closes a handle (a predefined one stays); saves its hive when it was dirty.
DWORD CloseKey(HKEY h);

// The hive's tree, read from its file on first use (or when the home moved).
Key* Root(int hive);
// Root(), re-read first when the file changed on disk and nothing is pending.
Key* RootForOpen(int hive);
// Applies a change made through a handle and keeps it for the next save. A
// change through a predefined handle, which is never closed, is saved at once.
void Record(Handle* via, Change c);
// Merges the hive's pending changes into its file on disk. As on Windows, a key's
// close does not wait for the disk: the file is replaced at once, for every
// program to read, and flushed (flush) by RegFlushKey, SaveRegistry and the exit.
DWORD Save(int hive, bool flush = false);
// Test hook: the error the next call must fail with, or ERROR_SUCCESS.
DWORD TakeCallFailure();

}  // namespace win32::reg
