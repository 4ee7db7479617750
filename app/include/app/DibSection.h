// A DIB section made from a packed device-independent bitmap, for pictures
// that are drawn over the video.
#pragma once

#include "gdi/objects.h"

// packed: the information header, its colour table and the bits; size: the bitmap's file
// size (the 14-byte file header included). Null without a source or a readable header.
HBITMAP CreateDibSectionFromDib(const BYTE* packed, void** outBits, HANDLE fileMapping, DWORD offset, DWORD size);
