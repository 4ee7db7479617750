// The scripted CI module behind a receiver's slot: its menu pages and how it
// answers the host.
#pragma once

#include "drivers/receiver_state.h"
#include "drivers/sdk_command.h"

namespace drivers {

// Pages of the module's script (CiModuleState::page).
enum CiPage { kCiMainMenu = 0, kCiModuleInfo = 1, kCiCardInfo = 2, kCiPinEnquiry = 3, kCiPinAccepted = 4, kCiPinRefused = 5 };

// The PIN the module's parental enquiry accepts.
inline constexpr const char* kCiModulePin = "1234";

// Fills a menu block with what the module shows now (kind 0 when its menu is closed).
void FillCiMenu(const CiModuleState& ci, kxsdk::CiMenuBlock* block);
// The host's answer to the page shown: moves to the next page (or closes the
// menu) and records the answer.
void AnswerCiMenu(CiModuleState* ci, const kxsdk::CiMenuBlock& answer);
// The module's name and ids (GET_CI_INFO).
void FillCiInfo(kxsdk::CiInfo* info);

}  // namespace drivers
