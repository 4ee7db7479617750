// Control commands of the simulated hardware for tests and tools: a receiver
// unplugged (WM_DEVICECHANGE to the windows registered for its interface
// classes) and the machine going to sleep (WM_POWERBROADCAST). Every program
// linking the drivers also runs them on control requests from other processes
// (sarn-hardware: "unplug", "plug", "unplug-analog", "plug-analog" with the
// hardware.ini number, from 1, and "sleep"; see win32/control_request.h).
#pragma once

#include "com/guid.h"

namespace drivers {

// The device-interface class under which every simulated receiver's driver
// announces its arrival and removal, besides the classes of its device rows.
DEFINE_GUID(kReceiverDriverClass, 0x9D835C9C, 0xF025, 0x44AC, 0x90, 0xBA, 0xBC, 0x53, 0x79, 0x26, 0x44, 0x42);

// Digital receiver index (hardware.ini order) unplugged: its state is marked
// gone, its device-enumerator and SetupAPI rows disappear, and
// DBT_DEVICEREMOVECOMPLETE goes out for each of its device paths (tuner and
// receiver-component rows) under that path's interface class, then for its
// driver interface under kReceiverDriverClass. Answers how
// many windows were told; -1 when there is no such receiver, 0 when it was
// already unplugged.
int RemoveReceiver(int index);
// Digital receiver index plugged back: listed again, DBT_DEVICEARRIVAL for each
// of its device paths. Answers as RemoveReceiver (0 when it was plugged).
int PlugReceiver(int index);
// A card's device found gone by one of its users (the tuner, the stream
// reader: ENODEV, a hang-up): the receiver is marked gone at once and
// announced as RemoveReceiver does, but from a thread of its own, since the
// announcement waits for each window and the finder may be a thread that such
// a window's thread waits for. False when it was gone already.
bool ReportReceiverGone(int index);
// The card of a receiver reported gone answers again: listed and announced
// (DBT_DEVICEARRIVAL) the same way. False when it was not gone.
bool ReportReceiverBack(int index);
// Analog receiver index unplugged: no rows, no picture, no signal, and
// DBT_DEVICEREMOVECOMPLETE for each of its device rows (capture, crossbar,
// tuner, TV audio, audio capture). Answers as RemoveReceiver.
int RemoveAnalogReceiver(int index);
// Analog receiver index plugged back; answers as PlugReceiver.
int PlugAnalogReceiver(int index);
// The machine asked to sleep: PBT_APMQUERYSUSPEND to every top-level window;
// when one denies it, PBT_APMQUERYSUSPENDFAILED and false; else PBT_APMSUSPEND
// and, on waking, PBT_APMRESUMESUSPEND and PBT_APMRESUMEAUTOMATIC, and true.
bool SimulateSleep();

}  // namespace drivers
