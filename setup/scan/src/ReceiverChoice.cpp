/*
 * Lists the receivers of the wanted types in a combo box and turns the user's choice back into a
 * device index and a tuner input. The index travels as item data, so skipped devices and sorting
 * do not disturb it.
 */
#include "scan/ReceiverChoice.h"

#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "mfc/controls.h"

int FillReceiverCombo(CComboBox* combo, CDeviceManager* devices, DWORD types) {
  if (!combo) return 0;
  combo->ResetContent();
  for (int device = 0; devices && device < devices->GetLastDeviceIndex(); ++device) {
    const DWORD type = static_cast<DWORD>(devices->GetDeviceType(device));
    // type & (type - 1) clears the lowest set bit, so a rest means several types: 0x10 passes,
    // 0x18 leaves 0x10 and is skipped.
    if (!(type & types) || (type & (type - 1))) continue;
    kxsdk::DeviceInfo info{};
    devices->GetDeviceInfo(&info, device);
    info.name[sizeof info.name - 1] = '\0';
    CString label;
    if (info.name[0]) label.Format("%s #%d", info.name, device + 1);
    else label.Format("Device #%d", device + 1);
    const int entry = combo->AddString(label);
    combo->SetItemData(entry, static_cast<DWORD_PTR>(device));
  }
  return combo->GetCount();
}

int ChosenReceiver(const CComboBox& combo) {
  if (!combo.GetSafeHwnd() || combo.GetCount() == 0) return -1;
  const int chosen = combo.GetCurSel();
  return static_cast<int>(combo.GetItemData(chosen >= 0 ? chosen : 0));
}

int ChosenTunerInput(CMainFrame* frame, CDeviceManager* devices, int device, const CComboBox& inputs) {
  if (!devices || device < 0) return -1;
  int input = -1;
  if (inputs.GetSafeHwnd() && inputs.GetCurSel() >= 0) {
    input = static_cast<int>(inputs.GetItemData(inputs.GetCurSel()));
  } else if (frame && device < 4) {
    // A stored 1 means input 0; a stored 0 becomes -1, no input.
    input = frame->m_nDeviceSignal[device][0] - 1;  // stored as input + 1; 100 when never set
  }
  // An input the receiver does not offer is none.
  return input >= 0 && input < devices->GetTunerInputCount(device) ? input : -1;
}
