// The driver side of the private command channel: one command of the SDK's
// block executed for a receiver.
#pragma once

#include "drivers/receiver_state.h"
#include "drivers/sdk_command.h"

namespace drivers {

// Runs one command that came through the tuner filter of a front end; S_OK, or E_INVALIDARG for a block or buffer that does not
// fit the command, HRESULT_FROM_WIN32(ERROR_NOT_READY) for CI commands
// without a module, ERROR_INVALID_FUNCTION for an unknown code.
HRESULT ExecuteCommand(ReceiverState& state, int frontEnd, const kxsdk::Command& command);

// Signals every event a receiver's driver was given (REGISTER_EVENT).
void SignalReceiverEvents(int receiverIndex);

// The device information a receiver reports for one of its front ends.
kxsdk::DeviceInfo DeviceInfoOf(const Receiver& receiver, int frontEnd);

}  // namespace drivers
