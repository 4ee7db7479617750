// The built-in stand-in libraries of this folder.
#pragma once

namespace codecs {
// Registers "kxDec.dll", "KXDrvSetup64.dll" and the codec filter classes
// (decoders.h); programs call it at start.
void RegisterCodecLibraries();
}  // namespace codecs
