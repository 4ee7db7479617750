// A teletext page drawn into a 32-bit picture.
#pragma once

#include "dshow/wst.h"
#include "win32/bitmap_header.h"
#include "win32/types.h"

namespace dshow::wst {

// Draws the page's 24 rows of 40 characters in white over the background
// (opaque: the background colour, else all zero) into bits laid out as
// format says (32-bit, size bytes).
void DrawPage(const PageText& page, const BITMAPINFOHEADER& format, DWORD background, bool opaque, BYTE* bits,
              LONG size);

}  // namespace dshow::wst
