// Everything of the drawing layer.
#pragma once

#include "gdi/controls.h"
#include "gdi/draw.h"
#include "gdi/image.h"
#include "gdi/objects.h"
#include "gdi/paint.h"
#include "gdi/region.h"
#include "gdi/text.h"
