// Source switching (digital, analog, S-VIDEO, Composite, FM), the channel
// number lookup of the number entry and the enabling of the channel commands.
#include <cctype>
#include <memory>

#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"

using programlist::kAnalogCategory;

namespace {

constexpr UINT kCommandPlay = 32771;
constexpr int kPositionSlider = 32793;

enum Source { kNoSource = 0, kDigital = 1, kAnalogTv = 2, kSVideo = 3, kComposite = 4, kFm = 5 };

// The channel number a terrestrial service's name carries in its first three characters
// ("005 Name" is 5); -1 when they are not three decimal digits.
int LcnOfName(const ProgramRecord& r) {
  int value = 0;
  for (int i = 0; i < 3; ++i) {
    const unsigned char c = static_cast<unsigned char>(r.name[i]);
    // The terminator of a name shorter than three characters is not a digit, so the loop returns
    // before it reads past the end. For "012 Name" the value runs 0, 1, 12.
    if (!std::isdigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The search is linear from the head, so with duplicate numbers the first record in list order
// wins.
ProgramNode* FindNumber(ProgramNode* head, int number) {
  for (ProgramNode* n = head; n; n = n->pNext)
    if (n->number == number) return n;
  return nullptr;
}

// The record with the remembered number, or the list's first when none is remembered;
// null when a remembered number is in no record.
ProgramNode* RememberedOrFirst(ProgramNode* head, int number) { return number ? FindNumber(head, number) : head; }

}  // namespace

bool CMainFrame::FavoriteCategoryTakes(int category, const ProgramRecord& r) {
  // 1 to 7 filter as the channel list's categories do; 8 takes every digital kind here.
  if (category >= 1 && category <= 7) return programlist::CategoryTakes(category, r);
  if (category == kAnalogCategory)
    return r.kind == kSourceSatellite || r.kind == kSourceCable || r.kind == kSourceTerrestrial ||
           r.kind == kSourceOpenCable;
  // The FM category lets every record through; a category that none of these tests knows takes
  // none.
  return category == programlist::kFmCategory;
}

// An empty list gives 0, the same as a list without a positive number.
int CMainFrame::GetHighestFavouriteNumber() const {
  int highest = 0;
  for (const ProgramNode* n = m_pFavoriteList; n; n = n->pNext)
    if (n->number > highest) highest = n->number;
  return highest;
}

// The result is normally a node that stays in its list. For the two AV input numbers it is a new
// record released from the unique_ptr, and then the caller owns it.
ProgramRecord* CMainFrame::FindTypedProgram(int number, int category) {
  std::unique_ptr<ProgramRecord> made;
  ProgramRecord* found = FindTypedProgram(number, category, &made);
  return made ? made.release() : found;
}

// A visible program list decides by its category, otherwise the kind of the playing program does.
// Only an AV input number fills *made, and the returned pointer then refers to that record, so
// *made must outlive its use. A number that is not found gives null.
ProgramRecord* CMainFrame::FindTypedProgram(int number, int category, std::unique_ptr<ProgramRecord>* made) {
  // Logical channel numbers are those of terrestrial services; the analog and FM lists keep
  // their own numbers either way.
  const bool lcn = m_nLcnSelect == 1;
  // Filter 0 searches the whole favourite list; any other value skips the records its category
  // does not take.
  auto favourite = [&](int filter) -> ProgramRecord* {
    for (ProgramNode* n = m_pFavoriteList; n; n = n->pNext) {
      if (filter && !FavoriteCategoryTakes(filter, *n)) continue;
      // With logical numbers on, typing 5 finds the terrestrial service named "005 Name" whatever
      // its list number is. With them off, only the list number counts.
      if (lcn ? n->kind == kSourceTerrestrial && LcnOfName(*n) == number : n->number == number) return n;
    }
    return nullptr;
  };
  if (IsProgramListVisible()) {
    if (category == kAnalogCategory) {
      if (number == kSVideoNumber || number == kCompositeNumber) {
        *made = std::make_unique<ProgramRecord>(
            programlist::AvInputRecord(number, m_nAvDevice, m_nAnalogTvInput, m_nSaveCountryCode));
        return made->get();
      }
      return FindNumber(m_pAnalogList, number);
    }
    if (category == programlist::kFmCategory) return FindNumber(m_pFmList, number);
    return category >= 1 && category <= 9 ? favourite(category) : nullptr;
  }
  if (m_currentProgram.kind == kSourceAnalog) return FindNumber(m_pAnalogList, number);
  if (m_currentProgram.kind == kSourceFM) return FindNumber(m_pFmList, number);
  return favourite(0);
}

// ---- Enabling.

void CMainFrame::OnUpdateChannelUpDown(CCmdUI* cmd) {
  const int state = GetDeviceState(FALSE, -1);
  // States 3 to 11 span file playback, recording, time shift and fast play, where a channel step
  // would break off what is running.
  cmd->Enable(state < 3 || state > 11);
}

void CMainFrame::OnUpdateLastChannel(CCmdUI* cmd) {
  const int state = GetDeviceState(FALSE, -1);
  // Device indices start at 0, so a last index of 2 means at least three devices.
  const bool manyDevices = m_pDeviceManager && m_pDeviceManager->GetLastDeviceIndex() >= 2;
  cmd->Enable((state < 3 || state > 11) && !manyDevices);
}

void CMainFrame::OnUpdateSignalSource(CCmdUI* cmd) {
  const int state = GetDeviceState(FALSE, -1);
  const int mode = GetPlayMode(FALSE, -1);
  cmd->Enable(state != 0 && state != 12 && mode != 3 && mode != 4 && m_bAnalogDevice);
}

// ---- Source switching.

ProgramRecord* CMainFrame::FirstSourceProgram() {
  // A remembered number that is no longer in the favourite list gives null, not the analog list;
  // OnSignalSource then leaves the source unchanged.
  if (m_pFavoriteList) return RememberedOrFirst(m_pFavoriteList, m_nLastDigitalNumber);
  if (m_pAnalogList) return RememberedOrFirst(m_pAnalogList, m_nLastAnalogNumber);
  // The member owns the made record, so the returned pointer holds until the next AV or FM record
  // replaces it.
  m_sourceRecord = std::make_unique<ProgramRecord>(
      programlist::AvInputRecord(kSVideoNumber, m_nAvDevice, m_nAnalogTvInput, m_nSaveCountryCode));
  return m_sourceRecord.get();
}

void CMainFrame::LeaveTrickModeForSource() {
  // Fast forward or backward ends first, as the Play command ends it.
  const int state = GetDeviceState(FALSE, -1);
  // EndTrickPlay leaves the device in time shift (7) or file playback (5), so the switch goes on
  // from normal speed.
  if (state >= 8 && state <= 11) {
    SendCommandOsd(kCommandPlay);
    EndTrickPlay();
  }
}

// The sources form a ring: digital, analog TV, S-VIDEO, Composite, FM and back to digital. Missing
// lists shorten it: without analog channels digital goes straight to S-VIDEO, and without FM
// stations Composite goes to FirstSourceProgram.
ProgramRecord* CMainFrame::NextSourceProgram() {
  auto avInput = [this](int number) {
    m_sourceRecord = std::make_unique<ProgramRecord>(
        programlist::AvInputRecord(number, m_nAvDevice, m_nAnalogTvInput, m_nSaveCountryCode));
    return m_sourceRecord.get();
  };
  switch (m_nCurrentSource) {
    case kComposite:
      if (!m_pFmList) return FirstSourceProgram();
      // A zero key means no station has been played yet, so the first in the list is taken.
      // Otherwise the last station comes back from a copy, which does not depend on the list still
      // holding it.
      if (m_lastFmProgram.serviceKey1 == 0) return m_pFmList;
      m_sourceRecord = std::make_unique<ProgramRecord>(m_lastFmProgram);
      return m_sourceRecord.get();
    case kNoSource:
      return FirstSourceProgram();
    case kDigital:
      LeaveTrickModeForSource();
      return m_pAnalogList ? RememberedOrFirst(m_pAnalogList, m_nLastAnalogNumber) : avInput(kSVideoNumber);
    case kFm:
      LeaveTrickModeForSource();
      return FirstSourceProgram();
    case kSVideo:
      return avInput(kCompositeNumber);
    default:
      return avInput(kSVideoNumber);
  }
}

void CMainFrame::OnSignalSource() {
  if (!m_bAnalogDevice) return;
  const int state = GetDeviceState(FALSE, -1);
  // Refusing to end the recording cancels the whole switch. After a yes the state is set to live,
  // so later stops don't ask about the same recording again.
  if (state == 4) {
    if (MessageBox(GetLanguageText(g_strLanguageFile, "String93"), nullptr,
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return;
    FinishRecording(-1);
    SetDeviceState(1, FALSE, -1);
  } else if (state == 6 || state == 7) {
    if (m_pControlPanel && m_pControlPanel->GetSafeHwnd()) {
      m_pControlPanel->SetTimeShiftTime(0, 0, 0);
      m_pControlPanel->SetSliderPos(kPositionSlider, 0);
      m_pControlPanel->Invalidate();
    }
    // Command 2 ends the time shift; the device then counts as live, which lets PlayChannel switch
    // without asking about the time shift.
    if (m_pDeviceManager) m_pDeviceManager->ControlTimeShift(2, -1);
    RestoreAnalogLine(-1);
    SetDeviceState(1, FALSE, -1);
    m_bSourceChanged = TRUE;
  }
  const int from = m_nCurrentSource;
  ProgramRecord* next = NextSourceProgram();
  if (!next) return;
  const bool analog = next->kind == kSourceAnalog;
  // Going from digital to analog, the devices are stopped to idle first. With a second picture on
  // they are left running.
  if (from == kDigital && analog && !m_bPipOn && !m_bPopOn) StopDevicesForSetup();
  // The visible list follows the new source: analog gets its own category, digital gets 1 for a
  // scrambled service or 2 for a free one. A list already on 1 or 2 stays, and FM does not change
  // it here.
  if (m_pProgramListPanel && m_pProgramListPanel->GetSafeHwnd() && !IsZoomed()) {
    const int category = m_pProgramListPanel->GetCurrentCategory();
    if (analog && category != kAnalogCategory) {
      RecreateProgramListPanel(kAnalogCategory);
    } else if (next->kind != kSourceFM && !analog && category != 1 && category != 2) {
      RecreateProgramListPanel(next->scrambled ? 1 : 2);
    }
  }
  PlayChannel(next);
}
