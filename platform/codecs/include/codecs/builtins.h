// The built-in stand-in libraries of this folder.
#pragma once

namespace codecs {
// Registers "kxDec.dll", "KXDrvSetup64.dll", the codec filter classes and
// their filter data for intelligent connect (decoders.h); programs call it at
// start, before the home folder is known, so nothing is written.
void RegisterCodecLibraries();
}  // namespace codecs
