#include "satellite/SatelliteDatabase.h"

#include "app/MainFrameLists.h"

CString CSatelliteDatabase::GetSatelliteName() const {
  // pending S3: the name of the satellite the scan's transponders belong to
  return CString();
}

void CSatelliteDatabase::AddScanResult(ProgramNode* found, int) {
  // pending S3: the records become a transponder of the found-services tree
  CMainFrameLists::FreeProgramList(found);
}

SatelliteNode* CSatelliteDatabase::TakeFoundTree() {
  // pending S3: the tree AddScanResult built, handed over
  return nullptr;
}
