// The control panel's element table: the skin objects of the group "Player"
// by name, with the command each sends and the player-state bits it needs.
#include "panels/ControlPanel.h"

#include <vector>

namespace {

// The part of a row that varies from element to element. Table() widens each Row to a full
// SkinElementDesc and gives the other fields the same values for nearly every row.
struct Row {
  const char* name;
  int commandId;
  int enableMask;
};

// Player-state bits of the enable masks.
constexpr int kPlay = 1, kStop = 2, kPause = 4, kRecord = 8, kChannelUp = 16, kChannelDown = 32, kBackward = 64,
              kForward = 128, kTimeShift = 1024, kPreview = 2048, kEpg = 4096, kCapture = 8192, kTeletext = 16384;

// The array size is fixed by kElementCount, so one row too many stops the build, while one too few
// leaves a zeroed Row with a null name at the end. Change the count and the rows together. Rows
// may share a command (Power_Off and Exit both send 57665) or a state bit (EPG and AdvEPG both use
// kEpg); a mask of 0 asks for no bit.
constexpr Row kRows[CControlPanel::kElementCount] = {
    {"Play", 32771, kPlay},
    {"Stop", 32773, kStop},
    {"Channel_Up", 32870, kChannelUp},
    {"Channel_Down", 32871, kChannelDown},
    {"Fast_Backward", 32873, kBackward},
    {"Fast_Forward", 32872, kForward},
    {"TimeShifting", 32874, kTimeShift},
    {"Preview", 32875, kPreview},
    {"Capture", 32876, kCapture},
    {"EPG", 32877, kEpg},
    {"AdvEPG", 33114, kEpg},
    {"Teletext", 32878, kTeletext},
    {"Power_Off", 57665, 0},
    {"Exit", 57665, 0},
    {"Minimize", 32879, 0},
    {"Restore", 32902, 0},
    {"Pause", 32772, kPause},
    {"Record", 32778, kRecord},
    {"Playlist", 32780, 0},
    {"Properties", 32783, 0},
    {"Channel_Scan", 33111, 0},
    {"About", 57664, 0},
    {"Left_Volume", 32881, 0},
    {"Right_Volume", 32880, 0},
    {"Favorite", 32864, 0},
    {"Help", 57670, 0},
    {"Web", 32791, 0},
    {"Extend_Pannel", 32882, 0},
    {"Qua_Str", 32901, 0},
    {"Mute", 32892, 0},
    {"Hyper_Capture", 32899, 0},
    {"Multi_Capture", 32900, 0},
    {"Vedio_Effect_Cab", 32903, 0},
    {"Language_Section", 33121, 0},
    {"SubTitle", 33117, 0},
    {"Hibernate", 33118, 0},
    {"FM", 33130, 0},
    {"PIP", 33254, 0},
    {"POP", 33255, 0},
    {"Volume", 32792, 0},
    {"PlaybackTime", 32793, 0},
    {"Display_Hour_0", 32794, 0},
    {"Display_Hour_10", 32795, 0},
    {"Display_Minute_10", 32797, 0},
    {"Display_Minute_0", 32796, 0},
    {"Display_Second_10", 32799, 0},
    {"Display_Second_0", 32798, 0},
    {"Display_HourTS_0", 33123, 0},
    {"Display_HourTS_10", 33124, 0},
    {"Display_MinuteTS_10", 33125, 0},
    {"Display_MinuteTS_0", 33126, 0},
    {"Display_SecondTS_10", 33127, 0},
    {"Display_SecondTS_0", 33128, 0},
    {"Display_Channel_0", 32854, 0},
    {"Display_Channel_10", 32855, 0},
    {"Display_Channel_100", 32856, 0},
    {"Display_Channel_1000", 33122, 0},
    {"Display_Channel_Name", 32800, 0},
    {"Display_Operate_State", 32801, 0},
    {"Reception", 32802, 0},
    {"Quality", 32803, 0},
    {"DspReception", 32859, 0},
    {"DspQuality", 32860, 0},
    {"Display_CAM", 32861, 0},
    {"LeftR_Volume", 33119, 0},
    {"RightL_Volume", 33120, 0},
    {"FMAutoScanBackward", 33145, 0},
    {"FMStepScanBackward", 33146, 0},
    {"FMSet", 33147, 0},
    {"FMStepScanForward", 33148, 0},
    {"FMAutoScanForward", 33149, 0},
};

// Built once on first use and kept for the whole run.
const std::vector<SkinElementDesc>& Table() {
  // The static local runs the lambda on the first call, and later calls reuse its result. The
  // vector is not deleted, so pointers from ElementTable() stay valid even while other statics are
  // destroyed at exit.
  static const auto* table = [] {
    auto* rows = new std::vector<SkinElementDesc>;
    rows->reserve(CControlPanel::kElementCount);
    // Command 32800, the row Display_Channel_Name, is the one exception to the shared values: its
    // text field gets a single space.
    for (const Row& r : kRows)
      rows->emplace_back(r.name, r.commandId, r.enableMask, 0, r.commandId == 32800 ? " " : "", 1, 0, 0, 0, "", 0.5);
    return rows;
  }();
  return *table;
}

}  // namespace

// Returns a bare pointer without a length, so a caller has to pair it with kElementCount.
const SkinElementDesc* CControlPanel::ElementTable() { return Table().data(); }

// Reduces the result of ApplyElementTable to TRUE or FALSE, whereas the channel-list panel's
// function of the same name hands the number itself to its caller.
BOOL CControlPanel::BindElementTable() {
  return skin::ApplyElementTable(GetSkinGroup(), ElementTable(), kElementCount) ? TRUE : FALSE;
}
