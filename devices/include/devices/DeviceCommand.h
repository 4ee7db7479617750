// The carrier of the receiver driver's private commands: one Set of the
// command property on the tuner's input pin. The receiver layer and the
// receiver check tool both send through it (a library of its own, so the tool
// does not link the whole layer).
#pragma once

#include <cstdint>

#include "bda/ks.h"
#include "drivers/sdk_command.h"

namespace devices {

// Sends one command naming the caller's buffers (valid until it returns) with
// zeroed instance data; the Set result, E_POINTER without a port.
HRESULT SendKxCommand(IKsPropertySet* port, uint32_t code, const void* in, uint32_t inLength, void* out,
                      uint32_t outLength, uint32_t* returned);

}  // namespace devices
