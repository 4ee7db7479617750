// Drawing the images of image lists (the lists themselves belong to the control
// layer, win32/commctrl.h); declared only where that layer is there.
#pragma once

#include "gdi/objects.h"

#include "win32/commctrl.h"

#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_BLEND25 0x0002
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND50 0x0004
#define ILD_SELECTED ILD_BLEND50
#define ILD_MASK 0x0010
#define ILD_IMAGE 0x0020

// Image i at (x, y): masked pixels show the list's background colour, or what is below
// with ILD_TRANSPARENT or a background of CLR_NONE; ILD_MASK draws the mask alone
// (black where the image is); ILD_BLEND50 mixes the image half with the highlight colour.
BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style);
