#include "codecs/builtins.h"

#include "codecs/decoders.h"
#include "codecs/drvsetup.h"
#include "codecs/kxdec.h"

namespace codecs {

void RegisterCodecLibraries() {
  RegisterKxDecLibrary();
  RegisterDrvSetupLibrary();
  RegisterBuiltinCodecFilters();
}

}  // namespace codecs
