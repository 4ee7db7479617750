/*
 * Stages driver packages and installs or removes their files in the Windows folders.
 * CopyAllDirectory_noprod_ni copies a package below the temp folder; removal and installation then
 * choose their files from that staged copy through InstallableFiles, so staging must come first
 * and CleanTempDirectory must not run in between. Walk and TargetOf leave out links and odd names,
 * which keeps reads and writes inside the intended folders. The results differ by function:
 * cleaning and updating return 1 on success, removal returns 0, and copying returns the number of
 * files or -1.
 */
#include "codecs/drvsetup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "win32/folders.h"
#include "win32/library.h"
#include "win32/path.h"

namespace fs = std::filesystem;

namespace {

// A name from the package or the staging folder that stays inside its folder.
bool PlainName(const std::string& n) {
  // Refusing separators, the colon and the two dot names means that a name can neither climb out
  // of its folder nor start at a drive.
  if (n.empty() || n == "." || n == ".." || n.size() > 200) return false;
  for (unsigned char c : n) {
    if (c < 0x20 || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  return true;
}

std::string Lower(std::string s) {
  // The lambda takes an unsigned char because tolower is undefined for negative values, which a
  // plain char can have.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The result keeps its dot and is in lower case: "KX.SYS" gives ".sys", and a name without a dot
// gives an empty string.
std::string Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : Lower(name.substr(dot));
}

// Cuts at the last dot only, so "a.b.inf" becomes "a.b" and its companion is "a.b.pnf".
std::string Stem(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// When the buffer is too small, the system call returns the size it needs, so a result at or above
// the buffer size means no usable path. Failure is an empty string, which the users of these
// folders refuse.
std::string Folder(UINT (*get)(LPSTR, UINT), const char* sub) {
  char buf[MAX_PATH];
  UINT n = get(buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return {};
  return std::string(buf, n) + sub;
}

std::string DriverFolder() { return Folder(&GetSystemDirectoryA, "\\drivers"); }
std::string InfFolder() { return Folder(&GetWindowsDirectoryA, "\\inf"); }

std::string StagingRoot() {
  char buf[MAX_PATH];
  DWORD n = GetTempPathA(sizeof buf, buf);
  if (n == 0 || n >= sizeof buf) return {};
  // GetTempPathA ends its path with a backslash, so none is added here.
  return std::string(buf, n) + "KXDrvSetup";
}

// A real folder (not a link to one).
bool RealFolder(const std::string& host) {
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link to a folder does not pass. With an error
  // code, a missing path gives false instead of an exception.
  return !host.empty() && fs::is_directory(fs::symlink_status(host, ec));
}

struct Entry {
  std::string rel;  // Windows-style path below the walked folder
  std::string host;
  bool folder;
};

// Every plain-named file and folder below a real folder, parents first;
// links and badly named entries are left out with everything below them.
void Walk(const std::string& host, const std::string& rel, std::vector<Entry>* out, int depth = 0) {
  // Bounds the recursion: a folder 17 levels down is still listed, but its contents are not.
  if (depth > 16) return;
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  // The entries are gathered and sorted before use, so the result does not depend on the file
  // system's order and no iterator stays open during the recursion.
  for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end());
  for (const auto& e : entries) {
    const std::string name = e.path().filename().string();
    if (!PlainName(name)) continue;
    fs::file_status st = e.symlink_status(ec);
    if (ec) continue;
    const std::string childRel = rel.empty() ? name : rel + "\\" + name;
    if (fs::is_directory(st)) {
      // The folder goes in before its contents; the copy relies on this to create it before it
      // writes the files.
      out->push_back({childRel, e.path().string(), true});
      Walk(e.path().string(), childRel, out, depth + 1);
    } else if (fs::is_regular_file(st)) {
      out->push_back({childRel, e.path().string(), false});
    }
  }
}

// Host path of a file to write or remove in a Windows folder; a link there is
// removed first so that nothing is written through it.
bool TargetOf(const std::string& winFolder, const std::string& name, std::string* host) {
  if (winFolder.empty() || !PlainName(name)) return false;
  std::string folderHost = win32::ToHost(winFolder);
  if (!RealFolder(folderHost)) return false;
  *host = win32::ToHost(winFolder + "\\" + name);
  if (host->empty()) return false;
  std::error_code ec;
  // Removes the link itself, not the file it points to.
  if (fs::is_symlink(fs::symlink_status(*host, ec))) fs::remove(*host, ec);
  return true;
}

// Removes an installed file; true when it is gone (or was never there).
bool RemoveInstalled(const std::string& winFolder, const std::string& name) {
  std::string host;
  // If the Windows folder does not exist, nothing can be installed there and the file counts as
  // gone. A refused name in an existing folder counts as a failure.
  if (!TargetOf(winFolder, name, &host)) return !RealFolder(win32::ToHost(winFolder));
  std::error_code ec;
  fs::file_status st = fs::symlink_status(host, ec);
  if (!fs::exists(st)) return true;
  if (!fs::is_regular_file(st)) return false;
  return fs::remove(host, ec) && !ec;
}

bool CopyInto(const std::string& fromHost, const std::string& winFolder, const std::string& name) {
  std::string host;
  if (!TargetOf(winFolder, name, &host)) return false;
  std::error_code ec;
  fs::copy_file(fromHost, host, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// MakeSureDirectoryPathExists creates folders only up to the last backslash, so one is added to
// include the final folder.
bool MakeFolder(const std::string& win) { return !win.empty() && MakeSureDirectoryPathExists((win + "\\").c_str()); }

// The staged files that an installation takes: the root's and those of the
// "x64"/"amd64" folders (which win over the root's), by name.
std::vector<Entry> InstallableFiles(int product) {
  std::vector<Entry> all, root, arch;
  std::string host = win32::ToHost(codecs::DriverStagingFolder(product));
  if (!RealFolder(host)) return {};
  Walk(host, "", &all);
  for (const Entry& e : all) {
    if (e.folder) continue;
    // "kx.sys" and "x64\kx.sys" are taken; "x86\kx.sys" and "x64\sub\kx.sys" are not.
    size_t sep = e.rel.find('\\');
    if (sep == std::string::npos) {
      root.push_back(e);
    } else if (e.rel.find('\\', sep + 1) == std::string::npos) {
      std::string dir = Lower(e.rel.substr(0, sep));
      if (dir == "x64" || dir == "amd64") arch.push_back(e);
    }
  }
  std::vector<Entry> chosen = arch;
  // For a root file rfind finds nothing, and npos + 1 wraps to 0, so the whole name is used. With
  // "KX.sys" in the root and "x64\kx.sys", only the second is chosen.
  auto name = [](const Entry& e) { return Lower(e.rel.substr(e.rel.rfind('\\') + 1)); };
  for (const Entry& r : root) {
    if (std::none_of(arch.begin(), arch.end(), [&](const Entry& a) { return name(a) == name(r); })) chosen.push_back(r);
  }
  for (Entry& e : chosen) e.rel = e.rel.substr(e.rel.rfind('\\') + 1);  // the plain name
  return chosen;
}

}  // namespace

namespace codecs {

std::string DriverPackageFolder(int product) {
  char id[16];
  // At least four hexadecimal digits, so product 26 becomes "001A". DriverStagingFolder must
  // format the number the same way.
  std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(product));
  return std::string("C:\\Driver\\") + id;
}

std::string DriverStagingFolder(int product) {
  char id[16];
  std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(product));
  std::string root = StagingRoot();
  return root.empty() ? root : root + "\\" + id;
}

void RegisterDrvSetupLibrary() {
  win32::RegisterBuiltinLibrary("KXDrvSetup64.dll", {{"CleanTempDirectory", &CleanTempDirectory},
                                                     {"CopyAllDirectory_noprod_ni", &CopyAllDirectory_noprod_ni},
                                                     {"del_sys_inf_pnf_FAST", &del_sys_inf_pnf_FAST},
                                                     {"UpdateDevice_prod_x64", &UpdateDevice_prod_x64}});
}

}  // namespace codecs

// Clears the staged copies of every product, not of one. It returns 1 only if the folder exists
// again and is empty, so a leftover that could not be deleted gives 0.
int CleanTempDirectory() {
  const std::string root = StagingRoot();
  if (root.empty()) return 0;
  std::string host = win32::ToHost(root);
  if (host.empty()) return 0;
  std::error_code ec;
  fs::remove_all(host, ec);  // a link in the way goes, never what it points to
  if (!MakeFolder(root)) return 0;
  return RealFolder(host) && fs::is_empty(host, ec) ? 1 : 0;
}

// An empty package gives 0, which is not an error. The first failure ends the copy with -1 and
// leaves what was already staged.
int CopyAllDirectory_noprod_ni(int product) {
  std::string from = win32::ToHost(codecs::DriverPackageFolder(product));
  if (!RealFolder(from)) return -1;
  const std::string to = codecs::DriverStagingFolder(product);
  std::string toHost = win32::ToHost(to);
  if (to.empty() || toHost.empty()) return -1;
  std::error_code ec;
  // Without this, files that have left the package would stay staged and be installed or removed
  // with the rest.
  fs::remove_all(toHost, ec);
  if (!MakeFolder(to)) return -1;
  std::vector<Entry> entries;
  Walk(from, "", &entries);
  int copied = 0;
  for (const Entry& e : entries) {
    // "x64\kx.sys" splits into the staging folder's x64 and the name kx.sys. CopyInto needs that
    // folder to exist already.
    size_t sep = e.rel.rfind('\\');
    std::string folder = sep == std::string::npos ? to : to + "\\" + e.rel.substr(0, sep);
    std::string name = sep == std::string::npos ? e.rel : e.rel.substr(sep + 1);
    if (e.folder) {
      if (!MakeFolder(folder + "\\" + name)) return -1;
    } else {
      if (!CopyInto(e.host, folder, name)) return -1;
      ++copied;
    }
  }
  return copied;
}

// Goes through all the files even after a failure: the removal stands left of the && and so runs
// whatever ok holds. It returns 0 only if an .inf was staged and every removal succeeded; with
// nothing staged it returns 1.
int del_sys_inf_pnf_FAST(int product) {
  std::vector<Entry> files = InstallableFiles(product);
  bool anyInf = false, ok = true;
  for (const Entry& e : files) {
    const std::string ext = Extension(e.rel);
    if (ext == ".sys") {
      ok = RemoveInstalled(DriverFolder(), e.rel) && ok;
    } else if (ext == ".inf") {
      anyInf = true;
      ok = RemoveInstalled(InfFolder(), e.rel) && ok;
      ok = RemoveInstalled(InfFolder(), Stem(e.rel) + ".pnf") && ok;
    } else if (ext == ".cat") {
      ok = RemoveInstalled(InfFolder(), e.rel) && ok;
    }
  }
  return anyInf && ok ? 0 : 1;
}

// Stops at the first failed copy and leaves the earlier ones in place. Success needs at least one
// .sys and one .inf; .cat files are copied but not required.
int UpdateDevice_prod_x64(int product) {
  std::vector<Entry> files = InstallableFiles(product);
  const std::string drivers = DriverFolder(), inf = InfFolder();
  if (files.empty() || !MakeFolder(drivers) || !MakeFolder(inf)) return 0;
  int sys = 0, infs = 0;
  for (const Entry& e : files) {
    const std::string ext = Extension(e.rel);
    if (ext == ".sys") {
      if (!CopyInto(e.host, drivers, e.rel)) return 0;
      ++sys;
    } else if (ext == ".inf") {
      // The .pnf stands for the precompiled form; here it holds the same text.
      if (!CopyInto(e.host, inf, e.rel) || !CopyInto(e.host, inf, Stem(e.rel) + ".pnf")) return 0;
      ++infs;
    } else if (ext == ".cat") {
      if (!CopyInto(e.host, inf, e.rel)) return 0;
    }
  }
  return sys > 0 && infs > 0 ? 1 : 0;
}
