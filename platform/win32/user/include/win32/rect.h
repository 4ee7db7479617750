// Rectangle functions with the Windows rules: a rectangle is empty when its
// right is not past its left or its bottom not below its top; right and
// bottom are outside it.
#pragma once

#include "win32/types.h"

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom);  // FALSE for null r.
BOOL SetRectEmpty(LPRECT r);                                        // All zero; FALSE for null r.
BOOL CopyRect(LPRECT dst, const RECT* src);                         // FALSE for a null pointer.
BOOL IsRectEmpty(const RECT* r);                                    // TRUE for an empty or null r.
BOOL PtInRect(const RECT* r, POINT pt);                             // left <= x < right, top <= y < bottom.
BOOL OffsetRect(LPRECT r, int dx, int dy);                          // Moves r.
BOOL InflateRect(LPRECT r, int dx, int dy);                         // Grows each side by dx/dy (negative shrinks).
// The common part of a and b; when it is empty *dst is all zero and FALSE answers.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// The smallest rectangle holding a and b, ignoring an empty one; all zero and FALSE when both are empty.
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// a less b when that is a rectangle (b covers a whole side of a), else a;
// when b covers a, *dst is all zero and FALSE answers.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);                       // Same four coordinates.
