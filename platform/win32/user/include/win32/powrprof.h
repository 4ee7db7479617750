// Power policies and schemes of the built-in "powrprof.dll": kept in the home
// folder's "power/schemes.ini" (written atomically; a scheme whose entry is
// damaged reads as missing), with a few schemes of realistic time-outs until
// the first write. Changes are made under a lock the programs share. The
// current policy is always the active scheme's stored policy.
#pragma once

#include <cstddef>
#include <string>

#include "win32/types.h"

enum SYSTEM_POWER_STATE {
  PowerSystemUnspecified = 0,
  PowerSystemWorking = 1,
  PowerSystemSleeping1 = 2,
  PowerSystemSleeping2 = 3,
  PowerSystemSleeping3 = 4,
  PowerSystemHibernate = 5,
  PowerSystemShutdown = 6,
  PowerSystemMaximum = 7,
};

enum POWER_ACTION {
  PowerActionNone = 0,
  PowerActionReserved = 1,
  PowerActionSleep = 2,
  PowerActionHibernate = 3,
  PowerActionShutdown = 4,
  PowerActionShutdownReset = 5,
  PowerActionShutdownOff = 6,
  PowerActionWarmEject = 7,
};

// DynamicThrottle values of a processor policy.
#define PO_THROTTLE_NONE 0
#define PO_THROTTLE_CONSTANT 1
#define PO_THROTTLE_DEGRADE 2
#define PO_THROTTLE_ADAPTIVE 3

struct POWER_ACTION_POLICY {
  POWER_ACTION Action;
  ULONG Flags;
  ULONG EventCode;
};

struct SYSTEM_POWER_LEVEL {
  BOOLEAN Enable;
  UCHAR Spare[3];
  ULONG BatteryLevel;
  POWER_ACTION_POLICY PowerPolicy;
  SYSTEM_POWER_STATE MinSystemState;
};

// Time-outs in seconds, 0 = never. Ac on mains, Dc on battery.
struct USER_POWER_POLICY {
  ULONG Revision;
  POWER_ACTION_POLICY IdleAc;  // what idling leads to
  POWER_ACTION_POLICY IdleDc;
  ULONG IdleTimeoutAc;  // standby
  ULONG IdleTimeoutDc;
  UCHAR IdleSensitivityAc;
  UCHAR IdleSensitivityDc;
  UCHAR ThrottlePolicyAc;
  UCHAR ThrottlePolicyDc;
  SYSTEM_POWER_STATE MaxSleepAc;
  SYSTEM_POWER_STATE MaxSleepDc;
  ULONG Reserved[2];
  ULONG VideoTimeoutAc;  // screen off
  ULONG VideoTimeoutDc;
  ULONG SpindownTimeoutAc;  // disks off
  ULONG SpindownTimeoutDc;
  BOOLEAN OptimizeForPowerAc;
  BOOLEAN OptimizeForPowerDc;
  UCHAR FanThrottleToleranceAc;
  UCHAR FanThrottleToleranceDc;
  UCHAR ForcedThrottleAc;
  UCHAR ForcedThrottleDc;
};

struct MACHINE_POWER_POLICY {
  ULONG Revision;
  SYSTEM_POWER_STATE MinSleepAc;
  SYSTEM_POWER_STATE MinSleepDc;
  SYSTEM_POWER_STATE ReducedLatencySleepAc;
  SYSTEM_POWER_STATE ReducedLatencySleepDc;
  ULONG DozeTimeoutAc;
  ULONG DozeTimeoutDc;
  ULONG DozeS4TimeoutAc;  // hibernate after standby
  ULONG DozeS4TimeoutDc;
  UCHAR MinThrottleAc;
  UCHAR MinThrottleDc;
  UCHAR pad1[2];
  POWER_ACTION_POLICY OverThrottledAc;
  POWER_ACTION_POLICY OverThrottledDc;
};

struct POWER_POLICY {
  USER_POWER_POLICY user;
  MACHINE_POWER_POLICY mach;
};

struct GLOBAL_USER_POWER_POLICY {
  ULONG Revision;
  POWER_ACTION_POLICY PowerButtonAc;
  POWER_ACTION_POLICY PowerButtonDc;
  POWER_ACTION_POLICY SleepButtonAc;
  POWER_ACTION_POLICY SleepButtonDc;
  POWER_ACTION_POLICY LidCloseAc;
  POWER_ACTION_POLICY LidCloseDc;
  SYSTEM_POWER_LEVEL DischargePolicy[4];
  ULONG GlobalFlags;
};

struct GLOBAL_MACHINE_POWER_POLICY {
  ULONG Revision;
  SYSTEM_POWER_STATE LidOpenWakeAc;
  SYSTEM_POWER_STATE LidOpenWakeDc;
  ULONG BroadcastCapacityResolution;
};

struct GLOBAL_POWER_POLICY {
  GLOBAL_USER_POWER_POLICY user;
  GLOBAL_MACHINE_POWER_POLICY mach;
};

struct PROCESSOR_POWER_POLICY_INFO {
  ULONG TimeCheck;  // microseconds
  ULONG DemoteLimit;
  ULONG PromoteLimit;
  UCHAR DemotePercent;
  UCHAR PromotePercent;
  UCHAR Spare[2];
  ULONG Flags;  // bit 0 allows demotion, bit 1 promotion
};

struct PROCESSOR_POWER_POLICY {
  ULONG Revision;
  UCHAR DynamicThrottle;  // PO_THROTTLE_*
  UCHAR Spare[3];
  ULONG Flags;  // bit 0 disables C-states
  ULONG PolicyCount;
  PROCESSOR_POWER_POLICY_INFO Policy[3];
};

struct MACHINE_PROCESSOR_POWER_POLICY {
  ULONG Revision;
  PROCESSOR_POWER_POLICY ProcessorPolicyAc;
  PROCESSOR_POWER_POLICY ProcessorPolicyDc;
};

typedef POWER_POLICY* PPOWER_POLICY;
typedef GLOBAL_POWER_POLICY* PGLOBAL_POWER_POLICY;
typedef MACHINE_PROCESSOR_POWER_POLICY* PMACHINE_PROCESSOR_POWER_POLICY;

// The system's code reads and writes these as raw bytes.
static_assert(sizeof(POWER_ACTION_POLICY) == 12);
static_assert(sizeof(USER_POWER_POLICY) == 80);
static_assert(offsetof(USER_POWER_POLICY, IdleTimeoutAc) == 28);
static_assert(offsetof(USER_POWER_POLICY, VideoTimeoutAc) == 56);
static_assert(offsetof(USER_POWER_POLICY, SpindownTimeoutAc) == 64);
static_assert(sizeof(MACHINE_POWER_POLICY) == 64);
static_assert(offsetof(POWER_POLICY, mach) + offsetof(MACHINE_POWER_POLICY, DozeS4TimeoutAc) == 108);
static_assert(sizeof(POWER_POLICY) == 144);
static_assert(sizeof(GLOBAL_POWER_POLICY) == 192);
static_assert(sizeof(PROCESSOR_POWER_POLICY) == 76);
static_assert(sizeof(MACHINE_PROCESSOR_POWER_POLICY) == 156);
static_assert(offsetof(MACHINE_PROCESSOR_POWER_POLICY, ProcessorPolicyDc) +
                  offsetof(PROCESSOR_POWER_POLICY, DynamicThrottle) ==
              84);

// The global policy and the active scheme's policy (either may be null).
// FALSE with ERROR_READ_FAULT when the store cannot be read.
BOOLEAN GetCurrentPowerPolicies(PGLOBAL_POWER_POLICY global, PPOWER_POLICY policy);
// Index of the active scheme; FALSE with ERROR_INVALID_PARAMETER for null.
BOOLEAN GetActivePwrScheme(PUINT id);
// A stored scheme's policy; FALSE with ERROR_FILE_NOT_FOUND when there is none.
BOOLEAN ReadPwrScheme(UINT id, PPOWER_POLICY policy);
// Stores the policy as scheme *id, creating it when missing; a null name or
// description keeps the old one. The current policy changes only through
// SetActivePwrScheme. FALSE with ERROR_INVALID_PARAMETER, or the write's error.
BOOLEAN WritePwrScheme(PUINT id, LPCWSTR name, LPCWSTR description, PPOWER_POLICY policy);
// Makes scheme id active; a given global policy is stored as the global one,
// a given policy as the scheme's own. FALSE with ERROR_FILE_NOT_FOUND for an
// unknown scheme, or the write's error.
BOOLEAN SetActivePwrScheme(UINT id, PGLOBAL_POWER_POLICY global, PPOWER_POLICY policy);
// A scheme's processor policy; FALSE with ERROR_FILE_NOT_FOUND for an unknown scheme.
BOOLEAN ReadProcessorPwrScheme(UINT id, PMACHINE_PROCESSOR_POWER_POLICY policy);
// Stores a scheme's processor policy; FALSE as ReadProcessorPwrScheme.
BOOLEAN WriteProcessorPwrScheme(UINT id, PMACHINE_PROCESSOR_POWER_POLICY policy);

namespace win32 {
// Registers the built-in "powrprof.dll" with the functions above; programs
// call it at start.
void RegisterPowerLibrary();
// Name of a stored scheme (UTF-8); empty when there is none.
std::string PowerSchemeName(UINT id);
}  // namespace win32
