// CTunerGraph's graph operations that later work builds out; each keeps the
// program running with the least it needs.
#include "devices/TunerGraph.h"

void CTunerGraph::RunScan() {
  // pending S1
}
