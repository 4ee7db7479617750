// CSatelliteDatabase: the satellite database ("satellite.dll" in the install
// folder). During a satellite scan it is the scan's request, owned by the one
// that starts the scan: the frame's slot points to it until the end of the
// scan releases it. Its scan operations are virtual so that a test can stand
// in for them.
#pragma once

#include "app/ProgramRecord.h"
#include "mfc/wnd.h"

struct SatelliteNode;

class CSatelliteDatabase {
 public:
  CSatelliteDatabase() = default;
  virtual ~CSatelliteDatabase() = default;
  CSatelliteDatabase(const CSatelliteDatabase&) = delete;
  CSatelliteDatabase& operator=(const CSatelliteDatabase&) = delete;

  virtual CString GetSatelliteName() const;  // the satellite being scanned
  // Takes the records found on one transponder in every case: kept in the
  // found-services tree, else freed.
  virtual void AddScanResult(ProgramNode* found, int count);
  // The found-services tree for the merge at the end of the scan; the database keeps none.
  virtual SatelliteNode* TakeFoundTree();

  CWnd* m_pPage = nullptr;  // the scan menu that chose the transponders (kind 5); gets the page messages
  int m_nItemCount = 0;     // transponders handed to the scan
};
