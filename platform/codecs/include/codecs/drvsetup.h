// KXDrvSetup64, the driver-setup library, acting on folders of the home:
// the product's driver package "C:\Driver\<product as %04X>" is staged in
// "<temp>\KXDrvSetup\<product>" and installed into "C:\Windows\System32\drivers"
// (.sys) and "C:\Windows\inf" (.inf, .cat, and a .pnf per .inf). Also reachable
// as the built-in library "KXDrvSetup64.dll".
//
// Names found in the package or the staging folder are used only when they
// are plain names (no separators, drive, "." or ".."); links are never
// followed, so nothing outside these folders is read for writing, written or
// removed.
#pragma once

#include <string>

// Empties the staging folder of every product. 1 when it is empty afterwards,
// else 0.
int CleanTempDirectory();
// Copies the product's package folder with its subfolders into the staging
// folder. The number of files copied; -1 when there is no package or a copy
// failed.
int CopyAllDirectory_noprod_ni(int product);
// Removes the installed files of the staged package (its .sys from the driver
// folder, its .inf with their .pnf and its .cat from the inf folder). 0 when a
// package with an .inf is staged and none of its old files is left; 1 when
// nothing is staged or a file could not be removed.
int del_sys_inf_pnf_FAST(int product);
// Installs the staged package: the .sys of its root and of its "x64"/"amd64"
// folders into the driver folder, its .inf and .cat files into the inf folder,
// a .pnf beside each .inf. 1 when at least one .inf and one .sys were
// installed, else 0.
int UpdateDevice_prod_x64(int product);

namespace codecs {
// Enters "KXDrvSetup64.dll" into the built-in library table.
void RegisterDrvSetupLibrary();
// Windows paths of the product's package and staging folders (no trailing
// backslash).
std::string DriverPackageFolder(int product);
std::string DriverStagingFolder(int product);
}  // namespace codecs
