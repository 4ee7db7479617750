// The built-in stand-in libraries of this folder.
#pragma once

namespace codecs {
// Registers "kxDec.dll" and "KXDrvSetup64.dll"; programs call it at start.
void RegisterCodecLibraries();
}  // namespace codecs
