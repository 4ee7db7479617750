// Resources of a module, read from a resource script (.rc) at start: dialog
// templates, menus, accelerator tables, string tables and image files by id
// and language. Window and menu code builds its objects from the templates here.
//
// A LANGUAGE statement at top level sets the language of the resources that
// follow it, one among a resource's own statements that of the resource alone;
// resources before any are English (0x0409). A lookup takes the resource in the
// thread's user interface language (GetThreadUILanguage), else one of that
// primary language (its neutral, then default, then any sublanguage), else
// English, else the first of that name in the script.
//
// Texts are kept in UTF-8, read from the script's code page (#pragma
// code_page(N); without one the ANSI page); the module lookups below answer
// them in the ANSI page, where characters it lacks become '?'.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win32/types.h"

// Spelt as the window headers spell them, so either may come first.
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif
#ifndef MAKEINTRESOURCEA
#define MAKEINTRESOURCEA MAKEINTRESOURCE
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((static_cast<ULONG_PTR>(reinterpret_cast<uintptr_t>(p)) >> 16) == 0)
#endif

#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

namespace win32 {

// A resource's name: an ordinal (name empty) or a string, kept in upper case
// as the system compares names without regard to case.
struct ResourceId {
  WORD id = 0;
  std::string name;

  static ResourceId FromName(LPCSTR name);  // MAKEINTRESOURCE(n), "#n" or a name
  bool IsNull() const { return id == 0 && name.empty(); }
  bool IsOrdinal() const { return name.empty(); }
  std::string ToString() const;  // "100" or the name
  bool operator==(const ResourceId& o) const { return id == o.id && name == o.name; }
};

// FONT of a dialog template.
struct DialogFont {
  int pointSize = 0;
  std::string face;
  int weight = 0;      // FW_*, DIALOGEX only
  bool italic = false;
  int charset = 1;     // DEFAULT_CHARSET unless given
};

// One control of a dialog template; the rectangle is in dialog units.
struct DialogItem {
  std::string className;  // "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" or CONTROL's class
  int id = 0;
  std::string text;       // title; empty when textId is used
  int textId = -1;        // title given as a resource ordinal (ICON, SS_BITMAP images), else -1
  DWORD style = 0;        // WS_CHILD | WS_VISIBLE | the statement's defaults | given bits
  DWORD exStyle = 0;
  DWORD helpId = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<std::string> initStrings;  // DLGINIT combo-box items (CB_ADDSTRING), in order
};

// A DIALOG or DIALOGEX template; the rectangle is in dialog units.
struct DialogResource {
  ResourceId name;
  LANGID language = 0x0409;
  bool extended = false;  // DIALOGEX
  DWORD style = 0;        // STYLE, with WS_CAPTION for CAPTION and DS_SETFONT for FONT
  DWORD exStyle = 0;
  DWORD helpId = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  bool hasFont = false;
  DialogFont font;
  ResourceId menu;        // null when the dialog has none
  std::string className;  // CLASS, empty for the dialog class
  std::vector<DialogItem> items;

  const DialogItem* FindItem(int id) const;  // First control with id, or null.
};

// A menu item; a popup has MF_POPUP in flags and its items below it.
struct MenuItem {
  std::string text;  // with its "&" marks and "\t" accelerator texts
  UINT id = 0;
  UINT flags = 0;    // MF_* bits: MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_MENUBREAK, MF_MENUBARBREAK, MF_HELP; MENUEX type|state
  DWORD helpId = 0;  // MENUEX popups
  std::vector<MenuItem> items;
};

struct MenuResource {
  ResourceId name;
  LANGID language = 0x0409;
  bool extended = false;  // MENUEX
  std::vector<MenuItem> items;
};

// One accelerator, laid out as ACCEL: fVirt holds FVIRTKEY 0x01, FNOINVERT 0x02,
// FSHIFT 0x04, FCONTROL 0x08, FALT 0x10.
struct AccelEntry {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
  bool operator==(const AccelEntry& o) const { return fVirt == o.fVirt && key == o.key && cmd == o.cmd; }
};

struct AcceleratorTable {
  ResourceId name;
  LANGID language = 0x0409;
  std::vector<AccelEntry> entries;
};

// A TOOLBAR block: the button size and the commands, 0 for each SEPARATOR.
struct ToolbarResource {
  ResourceId name;
  LANGID language = 0x0409;
  int buttonWidth = 16, buttonHeight = 15;
  std::vector<UINT> items;
};

enum class ImageKind { Icon, Bitmap, Cursor };

// ICON, BITMAP or CURSOR by file.
struct ImageResource {
  ResourceId name;
  LANGID language = 0x0409;
  ImageKind kind = ImageKind::Icon;
  std::string hostPath;  // resolved against the script's folder
};

// One language's text of a string-table entry.
struct LocalizedString {
  LANGID language = 0x0409;
  std::string text;
};

// Which of languages (in script order) a lookup for ui takes, by the order
// above; -1 when there is none.
int PickResourceLanguage(LANGID ui, const std::vector<LANGID>& languages);

// Everything one script (and the files it includes) defines.
struct ResourceSet {
  std::string hostPath;  // the script
  std::vector<DialogResource> dialogs;
  std::vector<MenuResource> menus;
  std::vector<AcceleratorTable> accelerators;
  std::vector<ImageResource> images;
  std::vector<ToolbarResource> toolbars;
  std::map<UINT, std::vector<LocalizedString>> strings;  // STRINGTABLE entries, each language in script order
  std::map<std::string, long> defines;  // numeric #defines by name

  // Lookups by name for language ui (0: the thread's); null when the name is absent.
  const DialogResource* FindDialog(const ResourceId& name, LANGID ui = 0) const;
  const MenuResource* FindMenu(const ResourceId& name, LANGID ui = 0) const;
  const AcceleratorTable* FindAccelerators(const ResourceId& name, LANGID ui = 0) const;
  const ImageResource* FindImage(ImageKind kind, const ResourceId& name, LANGID ui = 0) const;
  const ToolbarResource* FindToolbar(const ResourceId& name, LANGID ui = 0) const;
  const std::string* FindString(UINT id, LANGID ui = 0) const;
};

// Parses a script. False with *error "file:line: message" on bad input.
bool ParseResourceScript(const std::string& hostPath, ResourceSet* out, std::string* error);
// Parses script text; hostPath names it in messages and anchors relative files.
bool ParseResourceText(const std::string& text, const std::string& hostPath, ResourceSet* out,
                       std::string* error);

// Parses the script and makes it module's resources (replacing earlier ones).
// The first module given resources becomes the default module. False with
// *error when the script does not parse; the module's resources are unchanged.
bool LoadResourceScript(HMODULE module, const std::string& hostPath, std::string* error = nullptr);
// Makes set the module's resources (tests build sets in memory).
void SetModuleResources(HMODULE module, std::shared_ptr<const ResourceSet> set);
// Forgets the module's resources.
void UnloadResources(HMODULE module);
// The module that a null HMODULE names in the lookups below; null if none.
HMODULE DefaultResourceModule();
void SetDefaultResourceModule(HMODULE module);

// The module's resources (null module: the default one), or null.
std::shared_ptr<const ResourceSet> FindResourceSet(HMODULE module);
// Dialogs, menus and accelerators by name (MAKEINTRESOURCE(id) or a string) in
// the thread's language, texts in the ANSI page; null with
// ERROR_RESOURCE_NAME_NOT_FOUND (ERROR_RESOURCE_DATA_NOT_FOUND without resources).
std::shared_ptr<const DialogResource> FindDialogResource(HMODULE module, LPCSTR name);
std::shared_ptr<const MenuResource> FindMenuResource(HMODULE module, LPCSTR name);
std::shared_ptr<const std::vector<AccelEntry>> FindAcceleratorTable(HMODULE module, LPCSTR name);
std::shared_ptr<const ToolbarResource> FindToolbarResource(HMODULE module, LPCSTR name);
// Host path of an icon, bitmap or cursor file; empty (and SetLastError) when absent.
std::string FindImageFile(HMODULE module, ImageKind kind, LPCSTR name);
// A string-table entry in the thread's language and the ANSI page; false (and SetLastError) when absent.
bool FindResourceString(HMODULE module, UINT id, std::string* out);

// Dialog base units in pixels (average width of the Latin letters, cell
// height) of the template's font at 96 dpi, from the outline face that serves
// it; a template without FONT uses the system font.
SIZE DialogBaseUnits(const DialogResource& tmpl);
// A rectangle in dialog units to pixels by the template's base units
// (x * width / 4, y * height / 8), as MapDialogRect does.
RECT DialogUnitsToPixels(const DialogResource& tmpl, const RECT& dlu);

}  // namespace win32

// Copies string id of the module's table into buf (at most size - 1
// characters, NUL-terminated); answers the length copied, 0 when absent.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buf, int size);
#define LoadString LoadStringA
