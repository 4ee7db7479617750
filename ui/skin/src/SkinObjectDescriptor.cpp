#include "skin/SkinObject.h"

void CSkinObject::ApplyDescriptor(const SkinElementDesc&) {}  // pending K2: the element tables' rows
