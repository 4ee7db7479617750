#include "codecs/builtins.h"

#include "codecs/drvsetup.h"
#include "codecs/kxdec.h"

namespace codecs {

void RegisterCodecLibraries() {
  RegisterKxDecLibrary();
  RegisterDrvSetupLibrary();
}

}  // namespace codecs
