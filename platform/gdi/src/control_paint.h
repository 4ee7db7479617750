// Lends the control layer its painting (once; nothing without that layer).
#pragma once

namespace gdi {
void InstallControlPainting();
}
