// The receiver chooser of the scan pages and panels: the receivers of some
// type bits listed as "<name> #<device + 1>" ("Device #<device + 1>" for an
// empty name), each entry's data its device index, and the tuner input a
// scan on the chosen receiver uses.
#pragma once

#include "win32/types.h"

class CComboBox;
class CDeviceManager;
class CMainFrame;

// Refills combo with every receiver whose type is one of the bits of types;
// the number of entries. Nothing is listed without a device manager.
int FillReceiverCombo(CComboBox* combo, CDeviceManager* devices, DWORD types);

// The device of the chosen entry, else of the first; -1 for an empty list.
int ChosenReceiver(const CComboBox& combo);

// The input a scan on device uses: the chosen entry's data of inputs, else
// the frame's stored input of that receiver; -1 (none) when the receiver
// does not offer it.
int ChosenTunerInput(CMainFrame* frame, CDeviceManager* devices, int device, const CComboBox& inputs);
