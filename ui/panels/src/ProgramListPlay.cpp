// Playing a double-clicked row through the frame. The record is looked up
// before anything is stopped, so a row without one leaves the device as it
// is, and a recording is ended only when the user says so.
#include <cstdlib>

#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "panels/ProgramListPanel.h"

using namespace programlist;

namespace {


// Returns -1 when nothing is selected. The lists are created with LVS_SINGLESEL, so the first
// selected row is also the sole one.
int FirstSelected(const CProgramListCtrl* list) {
  POSITION pos = list->GetFirstSelectedItemPosition();
  return pos ? list->GetNextSelectedItem(pos) : -1;
}

// The default button is the one Enter picks, so callers choose which answer a hasty key press
// gives.
int Ask(CWnd* owner, LPCSTR key, UINT defaultButton) {
  return owner->MessageBox(GetLanguageText(g_strLanguageFile, key), nullptr,
                           MB_YESNO | MB_ICONQUESTION | defaultButton);
}

}  // namespace

// Returns a pointer into the frame's own node, not a copy, so it is valid for as long as that list
// is. With duplicate numbers the first node is taken.
ProgramRecord* CProgramListPanel::FindByNumber(ProgramNode* head, int number) const {
  for (ProgramNode* n = head; n; n = n->pNext)
    if (n->number == number) return n;
  return nullptr;
}

// Prefers a record that matches both number and name, since numbers can repeat in the favourite
// list, and falls back to the number alone. The name comes from the row's text, so it is compared
// with ServiceName, which trimmed it the same way.
ProgramRecord* CProgramListPanel::FindFavorite(const CString& name, int number) const {
  for (ProgramNode* n = m_frame->m_pFavoriteList; n; n = n->pNext)
    if (n->number == number && ServiceName(*n).CompareNoCase(name) == 0) return n;
  return FindByNumber(m_frame->m_pFavoriteList, number);
}

// Records m_currentRow, which OnProgramListDblClk has set just before, together with its category,
// and drops any half-typed channel number.
void CProgramListPanel::StorePlayedRow(int category) {
  m_frame->SetProgramPosition(m_currentRow);
  m_frame->SetBroadcastMode(category);
  m_frame->m_strDigitEntry.Empty();
}

void CProgramListPanel::Play(ProgramRecord* record) {
  m_frame->PlayChannel(record);
  m_frame->m_bPreview = FALSE;
}

// Returns true once the recording has been finished and the state set to live. "No" is the default
// answer; it keeps the recording and moves the selection back to the channel that is playing.
bool CProgramListPanel::AskStopRecording() {
  if (Ask(this, "String93", MB_DEFBUTTON2) != IDYES) {
    SelectChannelAndScrollTop(m_frame->GetCurrentProgram()->number);
    return false;
  }
  m_frame->FinishRecording(-1);
  m_frame->SetDeviceState(kStateLive, FALSE, -1);
  return true;
}

// Checks that the double click can be used, stores the row and hands over to the function for the
// category. Those functions read the selected row's number and name from the list, because sorting
// can separate a row's position from its record's place in the linked list.
LRESULT CProgramListPanel::OnProgramListDblClk(WPARAM, LPARAM lParam) {
  if (!m_frame) return 0;
  CDeviceManager* devices = m_frame->GetDeviceManager();
  bool overlay = m_frame->m_bPipOn || m_frame->m_bPopOn;
  // True when a picture-in-picture or picture-on-picture window is on and some device is not idle.
  // The analog and favourite functions then skip stopping the device or the recording.
  bool conflict = devices && !devices->AreAllDevicesInState(kStateIdle) && overlay;
  m_frame->StopAutoScan();
  m_frame->m_bListSelection = TRUE;
  CProgramListCtrl* list = GetVisibleList();
  if (!list) return 0;
  // A device in the middle of a state change is left alone, and the double click is dropped.
  if (m_frame->GetDeviceState(FALSE, -1) == kStateTransition) return 0;
  const auto* hit = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
  // iItem is -1 for a click below the last row, which ends here. Without hit data the selection
  // mark stands in.
  int row = hit ? hit->iItem : list->GetSelectionMark();
  if (row < 0) return 0;
  m_currentRow = row;
  // The FM row is not remembered here, unlike those of the other categories.
  if (m_category != kFmCategory) RememberedRow(m_category) = row;
  if (m_category == kFmCategory) PlayFmRow(list, m_frame->GetDeviceState(FALSE, -1));
  else if (m_category == kAnalogCategory) PlayAnalogRow(list, conflict);
  else PlayFavoriteRow(list, m_category, conflict);
  return 0;
}

void CProgramListPanel::PlayFmRow(CProgramListCtrl* list, int state) {
  int selected = FirstSelected(list);
  if (selected < 0) return;
  ProgramRecord* record = FindByNumber(m_frame->m_pFmList, std::atoi(list->GetItemText(selected, 1)));
  if (!record) return;
  // Comes after the lookup, so a row without a record does not interrupt what is running.
  if (state != kStateIdle && !m_frame->m_bPipOn && !m_frame->m_bPopOn) m_frame->StopAndReturnToLive();
  StorePlayedRow(kFmCategory);
  Play(record);
}

void CProgramListPanel::PlayAnalogRow(CProgramListCtrl* list, bool conflict) {
  int selected = FirstSelected(list);
  if (selected < 0) return;
  int number = std::atoi(list->GetItemText(selected, 1));
  const ProgramRecord& current = *m_frame->GetCurrentProgram();
  int state = m_frame->GetDeviceState(FALSE, -1);
  // The channel is already on, so nothing is restarted. The kind is compared too, because a
  // channel from another source may carry the same number.
  if ((state == kStateLive || state == kStateRecording) && number == current.number && current.kind == kSourceAnalog)
    return;
  bool avInput = number == kSVideoNumber || number == kCompositeNumber;
  // The two AV inputs are not in the analog list, so no lookup is made for them and their record
  // is built further down.
  ProgramRecord* record = avInput ? nullptr : FindByNumber(m_frame->m_pAnalogList, number);
  if (!avInput && !record) return;
  if (!conflict) {
    // A recording is ended on the user's word, while another state that is not live is stopped
    // without asking.
    if (m_frame->GetDeviceState(FALSE, -1) == kStateRecording) {
      if (!AskStopRecording()) return;
    } else if (m_frame->GetDeviceState(FALSE, -1) != kStateLive) {
      m_frame->StopAndReturnToLive();
    }
  }
  StorePlayedRow(kAnalogCategory);
  if (avInput) {
    // Held in a member, since PlayChannel receives a pointer and a local record would be gone once
    // this function returns.
    m_avRecord = std::make_unique<ProgramRecord>(
        AvInputRecord(number, m_frame->m_nAvDevice, m_frame->m_nAnalogTvInput, m_frame->m_nSaveCountryCode));
    Play(m_avRecord.get());
    return;
  }
  // The state is read again because the steps above may have changed it. Going from a digital
  // source to analog stops the device first; going from one analog channel to another does not.
  if (m_frame->GetDeviceState(FALSE, -1) == kStateLive && current.kind != kSourceAnalog && !m_frame->m_bPipOn &&
      !m_frame->m_bPopOn)
    m_frame->StopAndReturnToLive();
  Play(record);
}

void CProgramListPanel::PlayFavoriteRow(CProgramListCtrl* list, int category, bool conflict) {
  const ProgramRecord& current = *m_frame->GetCurrentProgram();
  // Reads the selection at the moment of the call, so both uses below see the row selected at that
  // time.
  auto selectedRecord = [&]() -> ProgramRecord* {
    int selected = FirstSelected(list);
    if (selected < 0) return nullptr;
    return FindFavorite(list->GetItemText(selected, 2), std::atoi(list->GetItemText(selected, 1)));
  };
  if (m_frame->GetDeviceState(FALSE, -1) == kStateRecording && !conflict) {
    int selected = FirstSelected(list);
    if (selected < 0) return;
    CString name = list->GetItemText(selected, 2);
    // The recorded channel itself was chosen, so there is nothing to change.
    if (name.CompareNoCase(ServiceName(current)) == 0 && current.kind != kSourceAnalog) return;
    ProgramRecord* record = selectedRecord();
    if (!record) return;
    // The same frequency, symbol rate and polarisation mean the channel arrives in the stream
    // being recorded, so it can be shown without ending the recording. This path returns before
    // StorePlayedRow.
    if (record->tuning.frequency == current.tuning.frequency && record->tuning.symbolRate == current.tuning.symbolRate &&
        record->tuning.polarisation == current.tuning.polarisation) {
      Play(record);  // the recording's transponder carries it
      return;
    }
    // Elsewhere the recording would end: ask first, as the analog list does.
    if (!AskStopRecording()) return;
  }
  ProgramRecord* record = selectedRecord();
  if (!record) return;
  StorePlayedRow(category);
  // Read after the question above, which may have moved the device from recording to live and so
  // made the block below unnecessary.
  int state = m_frame->GetDeviceState(FALSE, -1);
  if (state != kStateLive && state != kStateIdle && !conflict) {
    m_frame->m_bChannelChangeRunning = TRUE;
    if (!m_frame->m_bPipOn && !m_frame->m_bPopOn) {
      // Leaving time shift is confirmed first, with "Yes" as the default; other states are stopped
      // without a question.
      if ((state == kStateTimeShiftPaused || state == kStateTimeShiftPlaying) &&
          Ask(this, "String70", MB_DEFBUTTON1) != IDYES) {
        m_frame->m_bChannelChangeRunning = FALSE;  // no change follows
        return;
      }
      m_frame->StopAndReturnToLive();
    }
    state = m_frame->GetDeviceState(FALSE, -1);
    // The flag stays TRUE into Play just when the device ended up idle.
    if (state != kStateIdle) m_frame->m_bChannelChangeRunning = FALSE;
    // A device that is neither live nor idle cannot take the new channel, so Play is not called.
    if (state != kStateLive && state != kStateIdle) return;
  }
  Play(record);
}
