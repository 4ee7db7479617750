// Drawing the standard controls in a plain, readable look: the edge and frame-control
// primitives, and whole faces the control classes draw themselves with.
#pragma once

#include "gdi/objects.h"

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_FLAT 0x4000

// Two-tone 3D edges in the system colours; BF_ADJUST shrinks rect by what was drawn.
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
// Push buttons, check boxes, radio buttons, scroll arrows and the caption's close box.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);

namespace gdi {

// Control states for the faces below.
enum FaceState : unsigned {
  kFaceDisabled = 1,
  kFacePushed = 2,
  kFaceFocused = 4,
  kFaceChecked = 8,
  kFaceDefault = 16,  // the default push button: a dark outline
  kFaceSelected = 32,
};
// The faces' texts are in font, or in the controls' 8-point font when it is null.
// A push button: face, raised (or pushed) edge, centred text with & prefixes.
void DrawButtonFace(HDC dc, const RECT& r, const char* text, unsigned state, HFONT font = nullptr);
// A check box or radio button with its label to the right.
void DrawCheckFace(HDC dc, const RECT& r, const char* text, bool radio, unsigned state, HFONT font = nullptr);
// An edit box: sunken white field and its text, left aligned, one line.
void DrawEditFace(HDC dc, const RECT& r, const char* text, unsigned state, HFONT font = nullptr);
// A row of a list: highlighted when selected, a focus rectangle when focused.
void DrawListRow(HDC dc, const RECT& r, const char* text, unsigned state, HFONT font = nullptr);
// A scroll bar: its arrow buttons `arrow` long, the track between them and, when
// thumbEnd > thumbStart, the thumb there (offsets from the bar's start).
void DrawScrollBarFace(HDC dc, const RECT& r, bool vertical, int arrow, int thumbStart, int thumbEnd, unsigned state);
// A static text, left aligned with word breaks.
void DrawStaticFace(HDC dc, const RECT& r, const char* text, unsigned state);
// A group box: an etched frame with its caption over the top line.
void DrawGroupFace(HDC dc, const RECT& r, const char* text, unsigned state, HFONT font = nullptr);

}  // namespace gdi
