// The scan requests the terrestrial and cable pages build. A page stores its
// request in the frame's slot for the kind; the slot owns it until the end of
// the scan releases it into the program lists.
#pragma once

#include "app/ProgramRecord.h"
#include "mfc/wnd.h"

struct ScanItem;

class CScanRequest : public CObject {
 public:
  explicit CScanRequest(CWnd* page = nullptr) : m_pPage(page) {}
  ~CScanRequest() override;  // the found records not handed on, and the items
  CScanRequest(const CScanRequest&) = delete;
  CScanRequest& operator=(const CScanRequest&) = delete;

  // Takes the records found on one carrier in every case: appended to the
  // found list when there are records and a count, else freed.
  void AddResult(ProgramNode* found, int count);
  ProgramNode* TakeFound();  // the found list for the merge; the request keeps none
  void FreeItems();          // the scan items handed to the device manager

  CWnd* m_pPage;                    // the page of a list scan: it gets the page messages; null for band scans
  int m_nItemCount = 0;             // items of a list scan
  ProgramNode* m_pFound = nullptr;  // records found so far, in scan order
  ScanItem* m_pItems = nullptr;
};

class CTerrestrialScanRequest : public CScanRequest {
 public:
  using CScanRequest::CScanRequest;
};

class CCableScanRequest : public CScanRequest {
 public:
  using CScanRequest::CScanRequest;
};
