/*
 * Wraps a command code and the caller's buffers in one structure, which is written to a property
 * set.
 */
#include "devices/DeviceCommand.h"

namespace devices {

HRESULT SendKxCommand(IKsPropertySet* port, uint32_t code, const void* in, uint32_t inLength, void* out,
                      uint32_t outLength, uint32_t* returned) {
  if (!port) return E_POINTER;
  kxsdk::Command command;
  kxsdk::InitCommand(&command, code, in, inLength, out, outLength, returned);
  // The instance data goes along zeroed; the command itself is the property data.
  BYTE instance[kxsdk::kInstanceDataLength] = {};
  return port->Set(kxsdk::KSPROPSETID_KxCommand, kxsdk::KXPROPERTY_COMMAND, instance, sizeof instance, &command,
                   sizeof command);
}

}  // namespace devices
