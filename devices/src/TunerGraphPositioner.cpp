// CTunerGraph's DiSEqC positioner commands.
#include "devices/TunerGraph.h"

int CTunerGraph::PositionerDriveEast(int) {
  return 0;  // pending S3
}

int CTunerGraph::PositionerDriveWest(int) {
  return 0;  // pending S3
}

int CTunerGraph::PositionerHalt() {
  return 0;  // pending S3
}

int CTunerGraph::PositionerSetEastLimit() {
  return 0;  // pending S3
}

int CTunerGraph::PositionerSetWestLimit() {
  return 0;  // pending S3
}

int CTunerGraph::PositionerDisableLimits() {
  return 0;  // pending S3
}

int CTunerGraph::PositionerStoreZero() {
  return 0;  // pending S3
}

int CTunerGraph::PositionerGotoZero() {
  return 0;  // pending S3
}

int CTunerGraph::PositionerGotoAngle(double, double, double, double*, double*) {
  return 0;  // pending S3
}

int CTunerGraph::PositionerStorePosition(int) {
  return 0;  // pending S3
}

int CTunerGraph::PositionerGotoPosition(int) {
  return 0;  // pending S3
}
