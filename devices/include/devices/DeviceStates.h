// A receiver's play modes and device states, as the device manager reports
// and stores them for each receiver.
#pragma once

// Play modes (GetPlayMode / SetPlayMode).
enum GraphPlayMode : int {
  kPlayLiveTv = 1,
  kPlayLiveRadio = 2,
  kPlayFileTv = 3,
  kPlayFileRadio = 4,
  kPlayNoSignal = 5,
  kPlayFm = 6,
  kPlayNothing = 7,
};

// Device states (GetDeviceState / SetDeviceState); 0 and 2 count as free.
enum GraphDeviceState : int {
  kStateTransition = 0,
  kStateLive = 1,
  kStateIdle = 2,
  kStateFilePaused = 3,
  kStateRecording = 4,
  kStateFilePlaying = 5,
  kStateTimeShiftPaused = 6,
  kStateTimeShiftPlaying = 7,
  kStateTimeShiftForward = 8,
  kStateTimeShiftBackward = 9,
  kStateFileForward = 10,
  kStateFileBackward = 11,
  kStateScanning = 12,
};
