/*
 * Brings the codec libraries and filters into the process by calling each part's own registration
 * function.
 */
#include "codecs/builtins.h"

#include "codecs/decoders.h"
#include "codecs/drvsetup.h"
#include "codecs/dvd_engine.h"
#include "codecs/kxdec.h"

namespace codecs {

void RegisterCodecLibraries() {
  RegisterKxDecLibrary();
  RegisterDrvSetupLibrary();
  RegisterBuiltinCodecFilters();
  RegisterDvdEngine();
}

}  // namespace codecs
