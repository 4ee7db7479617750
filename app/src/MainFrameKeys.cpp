// Channel Up / Down, the number entry and the arrow keys: they choose the next
// program and leave it to a one-shot timer, so only the last key's program plays.
#include <cstdlib>
#include <memory>

#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "win32/input.h"
#include "win32/strings.h"

using programlist::kAnalogCategory;

namespace {

// The digits must stay consecutive: the entry takes command - kDigitFirst as the digit's value.
constexpr UINT kDigitFirst = 32826;      // digit 0; digit 9 is 32835
constexpr UINT kEntryCancel = 32836;     // Esc
constexpr UINT kEntryCancelRemote = 33143;
constexpr UINT kNavigationFirst = 32837;
constexpr UINT kAspectFirst = 32774;
constexpr UINT kCommandLast = 32814;
constexpr int kPositionSlider = 32793;
constexpr UINT kChannelChangeMs = 1000;
constexpr UINT kDigitEndMs = 5000;
constexpr UINT kDirectLimit = 999;
// A typed number stops growing before it could wrap: the next digit starts it again.
constexpr UINT kTypedMax = 99999999;

constexpr UINT kKeyEsc = 27;
constexpr UINT kKeyDelete = 46;

bool IsAnalog(const ProgramRecord& r) { return r.kind == kSourceAnalog; }
bool IsAvInput(int number) { return number == kSVideoNumber || number == kCompositeNumber; }

// The service name as text, at most the field's length.
CString NameOf(const ProgramRecord& r) { return CString(r.name, static_cast<int>(strnlen(r.name, sizeof r.name))); }

// Compares without regard to case, by the multibyte rules of the current code page. Names that
// differ in case alone count as equal throughout the stepping by name.
int CompareNames(const CString& a, const CString& b) {
  return _mbsicmp(reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(a)),
                  reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(b)));
}

// The record after (up) or before (down) the one numbered number, wrapping; null when none has it.
ProgramNode* Neighbour(ProgramNode* head, int number, bool up) {
  ProgramNode* previous = nullptr;
  for (ProgramNode* n = head; n; previous = n, n = n->pNext) {
    if (n->number != number) continue;
    if (up) return n->pNext ? n->pNext : head;
    if (previous) return previous;
    ProgramNode* last = head;
    while (last->pNext) last = last->pNext;
    return last;
  }
  return nullptr;
}

// The row of a list control whose channel number (column 1) is number, else -1.
int RowOfNumber(CProgramListCtrl* list, int number) {
  for (int row = 0; row < list->GetItemCount(); ++row)
    if (std::atoi(list->GetItemText(row, 1)) == number) return row;
  return -1;
}

int RowNumber(CProgramListCtrl* list, int row) { return std::atoi(list->GetItemText(row, 1)); }

}  // namespace

// ---- Look-ups.

ProgramRecord* CMainFrame::FindProgramByNumber(int number, int list) {
  ProgramNode* head = list == 4 ? m_pAnalogList : list == 10 ? m_pFmList : m_pFavoriteList;
  for (ProgramNode* n = head; n; n = n->pNext)
    if (n->number == number) return n;
  return nullptr;
}

ProgramRecord* CMainFrame::FindProgramByIndex(int index, int category) {
  if (index < 0) return nullptr;
  // The index counts just the records the category takes: index-- is reached after the category
  // test has passed, so skipped records do not use it up. Index 0 is the category's first record.
  for (ProgramNode* n = m_pFavoriteList; n; n = n->pNext)
    if (FavoriteCategoryTakes(category, *n) && index-- == 0) return n;
  return nullptr;
}

// One pass finds the nearest name beyond the current one and, for wrapping, the extreme name of
// the list. With Alpha, Beta and Gamma, up from Beta gives Gamma, while up from Gamma finds
// nothing beyond and wraps to Alpha. Records that share the current name are stepped over, since
// the comparison is strict.
ProgramRecord* CMainFrame::StepByName(int direction, const ProgramRecord* current, ProgramNode* head) {
  if (!current || !head) return nullptr;
  const CString name = NameOf(*current);
  const bool up = direction == 1;
  const ProgramNode* best = nullptr;  // nearest name beyond the current one
  const ProgramNode* wrap = nullptr;  // smallest (up) or largest (down) name of all
  for (const ProgramNode* n = head; n; n = n->pNext) {
    const CString candidate = NameOf(*n);
    const int toCurrent = CompareNames(candidate, name);
    if ((up && toCurrent > 0) || (!up && toCurrent < 0)) {
      const int toBest = best ? CompareNames(candidate, NameOf(*best)) : 0;
      if (!best || (up ? toBest < 0 : toBest > 0)) best = n;
    }
    const int toWrap = wrap ? CompareNames(candidate, NameOf(*wrap)) : 0;
    if (!wrap || (up ? toWrap < 0 : toWrap > 0)) wrap = n;
  }
  const CString chosen = NameOf(*(best ? best : wrap));
  // The pass kept const pointers; this search returns the first record with the chosen name as a
  // writable one.
  for (ProgramNode* n = head; n; n = n->pNext)
    if (CompareNames(NameOf(*n), chosen) == 0) return n;
  return nullptr;
}

BOOL CMainFrame::IsProgramListVisible() const {
  return m_pProgramListPanel && m_pProgramListPanel->GetSafeHwnd() && m_pProgramListPanel->IsWindowVisible();
}

// While m_bListSelection is set the panel's selection is left as it is. StepChannel clears the
// flag before it gets here.
void CMainFrame::SyncPanelSelection(int number, const char*) {
  if (IsProgramListVisible() && !m_bListSelection) m_pProgramListPanel->SelectChannelAndScrollTop(number);
}

// ---- What the keys show.

void CMainFrame::ShowChannelOnPanel(int number, const char* name) {
  if (!m_pControlPanel || !m_pControlPanel->GetSafeHwnd()) return;
  m_pControlPanel->SetChannelNumber(number);
  m_pControlPanel->SetChannelName(name);
}

BOOL CMainFrame::PreviewTakesKey(int) { return FALSE; }

// Stopping first means that a repeated key pushes the deadline back instead of adding a second
// timer. The slot keeps the handle SetTimer returned, or 0 when no timer runs.
UINT_PTR CMainFrame::RestartFrameTimer(UINT_PTR* slot, UINT_PTR id, UINT ms) {
  StopFrameTimer(slot, id);
  // A frame without its window has no timers (a thread timer would fire elsewhere).
  UINT_PTR handle = GetSafeHwnd() ? SetTimer(id, ms, nullptr) : 0;
  if (slot) *slot = handle;
  return handle;
}

void CMainFrame::StopFrameTimer(UINT_PTR* slot, UINT_PTR id) {
  // Without a stored handle the timer is killed by its id, so a caller that passes no slot can
  // stop it too.
  if (GetSafeHwnd()) KillTimer(slot && *slot ? *slot : id);
  if (slot) *slot = 0;
}

// ---- The number entry.

void CMainFrame::ProcessDigitKey(UINT key) {
  UINT command = 0;
  if (key == kKeyEsc) command = kEntryCancel;
  else if (key >= '0' && key <= '9') command = key + 32778;
  else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) command = key + 32730;
  if (key == kKeyDelete) {
    ResetNumberEntry();
    ShowChannelOnPanel(m_currentProgram.number, NameOf(m_currentProgram));
    return;
  }
  if (!command) return;
  // The timer starts before the command is handled because Esc ends in ResetNumberEntry, which
  // stops it again. The other way round, Esc would leave it running.
  StartFrameTimer(TIMER_DIGIT_END, kDigitEndMs);
  OnChannelNumberEntry(command);
}

void CMainFrame::ResetNumberEntry() {
  ShowOsdMessage(" ", 0);
  StopFrameTimer(TIMER_DIGIT_PLAY);
  StopFrameTimer(TIMER_DIGIT_END);
  m_uTypedNumber = 0;
  m_nChosenNumber = 0;
  m_bDigitEntry = FALSE;
  m_bTypedFound = FALSE;
}

int CMainFrame::EntryCategory() const {
  return IsProgramListVisible() ? m_pProgramListPanel->GetCurrentCategory() : m_nBroadcastMode;
}

// Maps a category to its counter: category 1 reads counter 3 and category 5 reads counter 0.
// Category 10 lies outside the table and reads counter 8; the rest give 0. The -1 fills index 0,
// which the range test keeps out.
int CMainFrame::CategoryProgramCount(int category) const {
  // The counters run satellite, cable, terrestrial, scrambled, free, TV, radio, analog, all.
  static constexpr int kCounter[] = {-1, 3, 4, 5, 6, 0, 1, 2, 7};
  if (category >= 1 && category <= 8) return m_nFavoriteCount[kCounter[category]];
  return category == 10 ? m_nFavoriteCount[8] : 0;
}

// Adds one digit to the typed number, looks up the program it names and arms TIMER_DIGIT_PLAY,
// which plays it unless another digit comes first. In play modes 3 and 4, or in device state 0,
// the command is dropped, cancel included.
void CMainFrame::OnChannelNumberEntry(UINT command) {
  const int mode = GetPlayMode(FALSE, -1);
  if (mode == 3 || mode == 4 || GetDeviceState(FALSE, -1) == 0) return;
  if (command == kEntryCancel || command == kEntryCancelRemote) {
    ResetNumberEntry();
    return;
  }
  if (command < kDigitFirst || command > kDigitFirst + 9) return;
  const UINT digit = command - kDigitFirst;
  m_uTypedNumber = m_uTypedNumber > kTypedMax ? digit : m_uTypedNumber * 10 + digit;

  const bool visible = IsProgramListVisible() != FALSE;
  const int category = EntryCategory();
  const int currentKind = m_currentProgram.kind;
  // A direct number is looked up as typed, up to 999. Otherwise the highest favourite number is
  // the limit. Direct entry applies with m_nLcnSelect at 1, or for analog and FM, judged by the
  // panel's category when it is visible and by the current program when not.
  const bool direct = m_nLcnSelect == 1 ||
                      (visible ? category == kAnalogCategory || category == programlist::kFmCategory
                               : currentKind == kSourceAnalog || currentKind == kSourceFM);
  if (direct) {
    // The digit that would pass the limit starts a new number: after 1, 2, 3 a 4 would give 1234,
    // so the entry becomes 4.
    if (m_uTypedNumber > kDirectLimit) m_uTypedNumber = digit;
    m_nChosenNumber = static_cast<int>(m_uTypedNumber);
  } else {
    const UINT limit = static_cast<UINT>(GetHighestFavouriteNumber());
    const UINT restartLimit = visible ? static_cast<UINT>(CategoryProgramCount(category)) : limit;
    // With a highest number of 250, typing 2 and 5 chooses 25. A 7 would make 257, so the entry
    // restarts at 7, provided that 7 is within the restart limit. If it is not, m_nChosenNumber
    // keeps the 25.
    if (m_uTypedNumber <= limit) {
      m_nChosenNumber = static_cast<int>(m_uTypedNumber);
    } else if (digit <= restartLimit) {
      m_uTypedNumber = digit;
      m_nChosenNumber = static_cast<int>(digit);
    }
  }
  // The line shows the number as the entry holds it, after a restart the digit alone.
  CString shown;
  shown.Format("%u", m_uTypedNumber);
  ShowOsdMessage(shown, 0);
  m_bDigitEntry = TRUE;
  std::unique_ptr<ProgramRecord> made;
  ProgramRecord* found = FindTypedProgram(m_nChosenNumber, category, &made);
  // What an earlier digit found is not what the user typed now.
  m_bTypedFound = found != nullptr;
  // The timer of an earlier digit is left running on purpose. If 12 was found and 123 is not, it
  // still fires, sees m_bTypedFound cleared and ends the entry without playing 12.
  if (!found) return;
  // A copy by value, because the timer plays it after this function has returned and made has
  // released whatever it holds.
  m_typedProgram = *found;
  m_nTypedProgramNumber = found->number;
  m_bListSelection = FALSE;
  StartFrameTimer(TIMER_DIGIT_PLAY, static_cast<UINT>(m_nRemoteControlDelay) * 1000u);
}

// ---- Timers.

bool CMainFrame::OnChannelKeyTimer(UINT_PTR id) {
  if (m_uTimerChannelChange && id == m_uTimerChannelChange) {
    StopFrameTimer(TIMER_CHANNEL_CHANGE);
    PlayChannel(&m_pendingProgram);
  }
  if (m_uTimerDigitPlay && id == m_uTimerDigitPlay) {
    StopFrameTimer(TIMER_DIGIT_PLAY);
    if (m_bDigitEntry) {
      // The entry ends here, so the five-second timer must not fire later and clear an entry begun
      // in the meantime.
      StopFrameTimer(TIMER_DIGIT_END);
      m_bDigitEntry = FALSE;
      m_nChosenNumber = 0;
      m_uTypedNumber = 0;
      if (!m_bTypedFound) {
        ShowOsdMessage(" ", 0);
        return false;
      }
      if (IsProgramListVisible()) m_pProgramListPanel->SelectPlayingChannel(m_typedProgram.number);
    }
    // Stands outside the entry test because TIMER_DIGIT_END can come first. With a remote control
    // delay of 6 seconds it ends the entry after 5, but leaves m_bTypedFound set, and the program
    // still plays a second later.
    if (m_bTypedFound) {
      m_bTypedFound = FALSE;
      // Flag and record are taken before any playback call, so nothing those calls do to the
      // members can change what is played.
      ProgramRecord record = m_typedProgram;
      const int state = GetDeviceState(FALSE, -1);
      // In states 6 and 7 an analog program needs the return to live before it can be played from
      // here; other kinds go straight to PlayChannel.
      if (IsAnalog(record) && (state == 6 || state == 7)) StopAndReturnToLive();
      PlayChannel(&record);
    }
    return true;
  }
  if (id == TIMER_DIGIT_END) {
    StopFrameTimer(TIMER_DIGIT_END);
    m_bDigitEntry = FALSE;
    m_nChosenNumber = 0;
    m_uTypedNumber = 0;
    if (GetDeviceState(FALSE, -1) != 5) ShowChannelOnPanel(m_currentProgram.number, NameOf(m_currentProgram));
  }
  return true;
}

// ---- Keys and small commands.

void CMainFrame::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  ProcessDigitKey(key);
  CFrameWnd::OnKeyDown(key, repeat, flags);
}

// Turns the command into an offset from kNavigationFirst, so 32837 is code 0, and offers it to the
// preview before the panel.
void CMainFrame::OnNavigationKey(UINT command) {
  const int code = static_cast<int>(command - kNavigationFirst);
  if (PreviewTakesKey(code)) return;
  if (IsProgramListVisible()) m_pProgramListPanel->MoveSelection(code);
}

void CMainFrame::OnUserDefinition(UINT command) { SetWindowAspect(static_cast<int>(command - kAspectFirst)); }

void CMainFrame::OnLast() {
  const int mode = GetPlayMode(FALSE, -1);
  if (mode == 1 || mode == 2 || mode == 6) return;
  if (m_pControlPanel && m_pControlPanel->GetSafeHwnd()) m_pControlPanel->SetSliderPos(kPositionSlider, 0);
  KillProgressTimer(m_nCurrentDevice);
  SendCommandOsd(kCommandLast);
  PlayAdjacentVolume(GetDeviceState(FALSE, -1) != 11);
  if (m_pControlPanel && m_pControlPanel->GetSafeHwnd()) m_pControlPanel->Invalidate();
}

// ---- Channel Up and Down.

void CMainFrame::OnChannelUpKey() { OnChannelUp(); }
void CMainFrame::OnChannelDownKey() { OnChannelDown(); }
void CMainFrame::OnChannelUp() { StepChannel(true); }
void CMainFrame::OnChannelDown() { StepChannel(false); }

// Chooses the next program by the list in use, remembers it in m_pendingProgram and restarts the
// one-second timer that plays it. On an analog AV input the keys do nothing. When no neighbour is
// found, the pending program and its timer stay as they were.
void CMainFrame::StepChannel(bool up) {
  if (PreviewTakesKey(up ? 1 : 0)) return;
  if (IsAnalog(m_currentProgram) && IsAvInput(m_currentProgram.number)) return;
  m_bListSelection = FALSE;
  if (m_pDeviceManager)
    if (int kept = m_pDeviceManager->GetDeviceProgramIndex(-1); kept > 0) m_nBroadcastMode = kept;
  // Steps from the program already pending, so quick presses add up: from 5 the first Up makes 6
  // pending, and a second within the second makes it 7. Stepping from the current program would
  // give 6 again.
  const int r = m_pendingProgram.number != 0 ? m_pendingProgram.number : m_currentProgram.number;
  ProgramRecord* next = nullptr;
  if (m_currentProgram.kind == kSourceFM || GetPlayMode(FALSE, -1) == 6) {
    next = NextFmChannel(r, up);
  } else if (IsProgramListVisible() && m_nBroadcastMode >= 1 && m_nBroadcastMode <= kAnalogCategory) {
    next = NextPanelChannel(r, up);
  } else if (m_nAscendTimes == 2 && m_currentProgram.kind == kSourceTerrestrial) {
    // The favourites are searched by number first, since StepByName needs a record to take the
    // name from. An unknown number gives null, and the key then does nothing.
    next = StepByName(up ? 1 : 0, FindProgramByNumber(r, 1), m_pFavoriteList);
  } else {
    next = Neighbour(IsAnalog(m_currentProgram) ? m_pAnalogList : m_pFavoriteList, r, up);
    // The keys never cross between analog and other programs; a neighbour of the other sort counts
    // as none.
    if (next && IsAnalog(*next) != IsAnalog(m_currentProgram)) next = nullptr;
  }
  if (!next) return;
  if (IsProgramListVisible()) SyncPanelSelection(next->number, NameOf(*next));
  m_pendingProgram = *next;
  StartFrameTimer(TIMER_CHANNEL_CHANGE, kChannelChangeMs);
}

// With the FM list on screen the step follows its rows, so the order is the one the user sees;
// otherwise it follows m_pFmList.
ProgramRecord* CMainFrame::NextFmChannel(int number, bool up) {
  CProgramListCtrl* list = IsProgramListVisible() && m_pProgramListPanel->GetCurrentCategory() == programlist::kFmCategory
                               ? m_pProgramListPanel->GetList(programlist::kFmCategory)
                               : nullptr;
  if (!list) return Neighbour(m_pFmList, number, up);
  const int row = RowOfNumber(list, number);
  const int count = list->GetItemCount();
  if (row < 0) return nullptr;
  // Wraps at both ends: with three rows, up from row 2 gives 0 and down from row 0 gives 2. A row
  // was found, so count is at least 1.
  const int next = up ? (row + 1 < count ? row + 1 : 0) : (row > 0 ? row - 1 : count - 1);
  return FindProgramByNumber(RowNumber(list, next), 10);
}

// Expects the panel to be visible and m_nBroadcastMode to be a list category, as StepChannel
// checks. A panel showing another category is recreated: before the step when going up, after it
// when going down, even if no neighbour was found.
ProgramRecord* CMainFrame::NextPanelChannel(int number, bool up) {
  const int category = m_nBroadcastMode;
  const bool recreate = m_pProgramListPanel->GetCurrentCategory() != category;
  if (up && recreate) {
    RecreateProgramListPanel(category);
    // The panel has just been rebuilt, so its visibility is tested again, and the list pointer is
    // fetched after this point rather than before.
    if (!IsProgramListVisible()) return nullptr;
  }
  CProgramListCtrl* list = m_pProgramListPanel->GetList(category);
  const int row = list ? RowOfNumber(list, number) : -1;
  ProgramRecord* next = nullptr;
  if (row >= 0) {
    const int count = list->GetItemCount();
    const bool analogList = category == kAnalogCategory;
    const int lastAnalogRow = count - 3;  // the two AV-input rows end the analog list
    int target;
    // With ten analog rows, 8 and 9 are the AV inputs and 7 is the last channel. Up from 7 goes to
    // 0, and down from 0 goes to 7 while an analog program is current. A list under three rows
    // makes lastAnalogRow negative, and the last row is taken instead.
    if (up) target = row + 1 >= count || (analogList && row == lastAnalogRow) ? 0 : row + 1;
    else if (row > 0) target = row - 1;
    else target = IsAnalog(m_currentProgram) && lastAnalogRow >= 0 ? lastAnalogRow : count - 1;
    next = FindProgramByNumber(RowNumber(list, target), analogList ? 4 : 1);
    if (next && IsAnalog(*next) != IsAnalog(m_currentProgram)) next = nullptr;
  }
  if (!up && recreate) RecreateProgramListPanel(category);
  return next;
}
