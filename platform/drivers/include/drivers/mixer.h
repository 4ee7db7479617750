// The sound mixer of the simulated sound cards (the [Sound ...] sections of
// hardware.ini): devices, the speakers and wave-in destinations with their
// source lines, volume, mute and list controls, and change messages to a
// callback window. State is per process and kept in the home ("Mixer.ini").
#pragma once

#include "win32/types.h"

DECLARE_HANDLE(HMIXER);
DECLARE_HANDLE(HMIXEROBJ);
typedef HMIXER* LPHMIXER;
typedef UINT MMRESULT;
typedef UINT MMVERSION;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define MIXERR_INVALLINE 1024
#define MIXERR_INVALCONTROL 1025
#define MIXERR_INVALVALUE 1026

#define MM_MIXM_LINE_CHANGE 0x3D0     // wParam the mixer handle, lParam the line id
#define MM_MIXM_CONTROL_CHANGE 0x3D1  // wParam the mixer handle, lParam the control id

#define CALLBACK_NULL 0x00000000
#define CALLBACK_WINDOW 0x00010000
#define CALLBACK_TYPEMASK 0x00070000

#define MIXER_OBJECTF_HANDLE 0x80000000
#define MIXER_OBJECTF_MIXER 0x00000000
#define MIXER_OBJECTF_HMIXER (MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_MIXER)
#define MIXER_OBJECTF_TYPEMASK 0xF0000000

#define MIXER_GETLINEINFOF_DESTINATION 0x0
#define MIXER_GETLINEINFOF_SOURCE 0x1
#define MIXER_GETLINEINFOF_LINEID 0x2
#define MIXER_GETLINEINFOF_COMPONENTTYPE 0x3
#define MIXER_GETLINEINFOF_QUERYMASK 0xF
#define MIXER_GETLINECONTROLSF_ALL 0x0
#define MIXER_GETLINECONTROLSF_ONEBYID 0x1
#define MIXER_GETLINECONTROLSF_ONEBYTYPE 0x2
#define MIXER_GETLINECONTROLSF_QUERYMASK 0xF
#define MIXER_GETCONTROLDETAILSF_VALUE 0x0
#define MIXER_GETCONTROLDETAILSF_LISTTEXT 0x1
#define MIXER_GETCONTROLDETAILSF_QUERYMASK 0xF
#define MIXER_SETCONTROLDETAILSF_VALUE 0x0
#define MIXER_SETCONTROLDETAILSF_QUERYMASK 0xF

#define MIXERLINE_LINEF_ACTIVE 0x00000001
#define MIXERLINE_LINEF_SOURCE 0x80000000
#define MIXERLINE_COMPONENTTYPE_DST_SPEAKERS 4
#define MIXERLINE_COMPONENTTYPE_DST_WAVEIN 7
#define MIXERLINE_COMPONENTTYPE_SRC_LINE 0x1002
#define MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE 0x1003
#define MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC 0x1005
#define MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY 0x1009
#define MIXERLINE_COMPONENTTYPE_SRC_ANALOG 0x100A
#define MIXERLINE_TARGETTYPE_UNDEFINED 0
#define MIXERLINE_TARGETTYPE_WAVEOUT 1
#define MIXERLINE_TARGETTYPE_WAVEIN 2

#define MIXERCONTROL_CONTROLF_UNIFORM 0x00000001
#define MIXERCONTROL_CONTROLF_MULTIPLE 0x00000002
#define MIXERCONTROL_CT_CLASS_MASK 0xF0000000
#define MIXERCONTROL_CT_CLASS_LIST 0x70000000
#define MIXERCONTROL_CONTROLTYPE_VOLUME 0x50030001
#define MIXERCONTROL_CONTROLTYPE_MUTE 0x20010002
#define MIXERCONTROL_CONTROLTYPE_SINGLESELECT 0x70010000
#define MIXERCONTROL_CONTROLTYPE_MUX 0x70010001

#define MAXPNAMELEN 32
#define MIXER_SHORT_NAME_CHARS 16
#define MIXER_LONG_NAME_CHARS 64

struct MIXERCAPSA {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  CHAR szPname[MAXPNAMELEN];
  DWORD fdwSupport;
  DWORD cDestinations;
};
typedef MIXERCAPSA* LPMIXERCAPSA;

struct MIXERLINEA {
  DWORD cbStruct;
  DWORD dwDestination;
  DWORD dwSource;
  DWORD dwLineID;  // destinations 0xFFFF0000 | index; sources (source << 16) | destination
  DWORD fdwLine;
  DWORD_PTR dwUser;
  DWORD dwComponentType;
  DWORD cChannels;
  DWORD cConnections;
  DWORD cControls;
  CHAR szShortName[MIXER_SHORT_NAME_CHARS];
  CHAR szName[MIXER_LONG_NAME_CHARS];
  struct {
    DWORD dwType;
    DWORD dwDeviceID;
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
  } Target;
};
typedef MIXERLINEA* LPMIXERLINEA;

struct MIXERCONTROLA {
  DWORD cbStruct;
  DWORD dwControlID;
  DWORD dwControlType;
  DWORD fdwControl;
  DWORD cMultipleItems;
  CHAR szShortName[MIXER_SHORT_NAME_CHARS];
  CHAR szName[MIXER_LONG_NAME_CHARS];
  union {
    struct {
      LONG lMinimum;
      LONG lMaximum;
    };
    struct {
      DWORD dwMinimum;
      DWORD dwMaximum;
    };
    DWORD dwReserved[6];
  } Bounds;
  union {
    DWORD cSteps;
    DWORD cbCustomData;
    DWORD dwReserved[6];
  } Metrics;
};
typedef MIXERCONTROLA* LPMIXERCONTROLA;
static_assert(sizeof(MIXERCONTROLA) == 148);

struct MIXERLINECONTROLSA {
  DWORD cbStruct;
  DWORD dwLineID;
  union {
    DWORD dwControlID;
    DWORD dwControlType;
  };
  DWORD cControls;
  DWORD cbmxctrl;
  LPMIXERCONTROLA pamxctrl;
};
typedef MIXERLINECONTROLSA* LPMIXERLINECONTROLSA;

struct MIXERCONTROLDETAILS {
  DWORD cbStruct;
  DWORD dwControlID;
  DWORD cChannels;
  union {
    HWND hwndOwner;
    DWORD cMultipleItems;
  };
  DWORD cbDetails;
  LPVOID paDetails;
};
typedef MIXERCONTROLDETAILS* LPMIXERCONTROLDETAILS;

struct MIXERCONTROLDETAILS_LISTTEXTA {
  DWORD dwParam1;  // the source line's id
  DWORD dwParam2;  // its component type
  CHAR szName[MIXER_LONG_NAME_CHARS];
};
static_assert(sizeof(MIXERCONTROLDETAILS_LISTTEXTA) == 72);
struct MIXERCONTROLDETAILS_UNSIGNED {
  DWORD dwValue;
};
struct MIXERCONTROLDETAILS_BOOLEAN {
  LONG fValue;
};

// An HMIXEROBJ is a device id, or an open handle (MIXER_OBJECTF_HMIXER, or no object flag).
// Number of mixer devices (the [Sound] sections).
UINT mixerGetNumDevs();
// Opens device id (or the device of an open handle with MIXER_OBJECTF_HMIXER).
// CALLBACK_WINDOW posts the change messages to the window dwCallback.
// MMSYSERR_BADDEVICEID, MMSYSERR_INVALPARAM (null out, null window),
// MMSYSERR_INVALFLAG for another callback kind.
MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
// MMSYSERR_INVALHANDLE for a handle that is not open.
MMRESULT mixerClose(HMIXER hmx);
// Capabilities of a device id or an open handle; MMSYSERR_BADDEVICEID,
// MMSYSERR_INVALPARAM for a null pointer or a size of 0.
MMRESULT mixerGetDevCapsA(UINT_PTR uMxId, LPMIXERCAPSA pmxcaps, UINT cbmxcaps);
// A destination, a source of a destination, a line by id or the first line
// of a component type; MIXERR_INVALLINE when there is none.
MMRESULT mixerGetLineInfoA(HMIXEROBJ hmxobj, LPMIXERLINEA pmxl, DWORD fdwInfo);
// Every control of a line, one by id or one by type; MIXERR_INVALCONTROL,
// MIXERR_INVALLINE, MMSYSERR_INVALPARAM for a wrong count or size.
MMRESULT mixerGetLineControlsA(HMIXEROBJ hmxobj, LPMIXERLINECONTROLSA pmxlc, DWORD fdwControls);
// Values (unsigned, boolean: 4 bytes each; item-major for list controls) or
// list texts of a control; one channel reads the left (or only) channel.
MMRESULT mixerGetControlDetailsA(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails);
// Sets values; one channel sets every channel. MIXERR_INVALVALUE for a value
// outside the control's bounds or a single-select list with no item set.
MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails);
#define mixerGetDevCaps mixerGetDevCapsA
#define mixerGetLineInfo mixerGetLineInfoA
#define mixerGetLineControls mixerGetLineControlsA
#define mixerGetControlDetails mixerGetControlDetailsA
#define MIXERCAPS MIXERCAPSA
#define MIXERLINE MIXERLINEA
#define MIXERCONTROL MIXERCONTROLA
#define MIXERLINECONTROLS MIXERLINECONTROLSA
#define MIXERCONTROLDETAILS_LISTTEXT MIXERCONTROLDETAILS_LISTTEXTA

// Sound devices with wave output / MIDI output.
UINT waveOutGetNumDevs();
UINT midiOutGetNumDevs();

namespace drivers {

// Where change messages go instead of PostMessage to the callback window
// (tests); null restores PostMessage.
using MixerPostHook = BOOL (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetMixerPostHook(MixerPostHook hook);
// Forgets the process's mixer state and open handles; the next call reads
// hardware.ini and Mixer.ini of the current home again (tests, home changes).
void ResetMixer();

}  // namespace drivers
