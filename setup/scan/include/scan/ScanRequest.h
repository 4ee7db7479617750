// The scan requests the terrestrial, cable and open-cable pages build.
//
// Ownership, decided once: the caller (the page) owns its request and keeps it
// for the call. ScanList and ScanRange make the frame's slot for their kind
// point to the request while the scan runs (the slot never owns it); the end
// of the scan (CMainFrame::ReleaseScanRequests) takes the found records into
// the program lists, frees the items and clears the slot, and the call clears
// it itself when no end came. The records the scan hands over are the
// request's until that merge, the items handed to ScanList are the request's
// from the call on; each is freed exactly once. The BOOL of a scan comes from
// the count of services handed over, which the merge leaves alone.
#pragma once

#include "app/ProgramRecord.h"
#include "devices/ScanItem.h"
#include "mfc/wnd.h"

// The scan kinds a scan request hands to the device manager, as the scan
// messages report them back.
enum ScanKind : int {
  kTerrestrialBand = 0, kTerrestrialList = 1, kCableBand = 2, kCableList = 3, kSatelliteAll = 4,
  kSatelliteChosen = 5, kAnalogTv = 6, kOpenCableBand = 9, kOpenCableList = 10,
};

// A cable or open-cable band: the five values the cable pages fill.
struct CableScanRange {
  int32_t startFrequency = 0;  // kHz
  int32_t endFrequency = 0;    // kHz
  int32_t symbolRate = 0;      // ksps
  int32_t step = 0;            // MHz
  int32_t qamSize = 0;         // 0 automatic
};

// A terrestrial band: start, end, bandwidth (0 automatic), FFT mode, IQ
// inversion (1 normal, 2 swapped, 0 automatic) and a sixth value.
struct TerrestrialScanRange {
  int32_t startFrequency = 0;
  int32_t endFrequency = 0;
  int32_t bandwidth = 0;
  int32_t fftMode = 0;
  int32_t inversion = 0;
  int32_t sixth = 0;
};

// A zero-filled scan item, or null when memory is short.
ScanItem* NewScanItem();
void FreeScanItems(ScanItem*& list);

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
  ScanItem* m_pItems = nullptr;     // made with NewScanItem
  int m_nFoundServices = 0;         // services handed over by the scan, kept after the merge

 protected:
  void TakeList(ScanItem* first, CWnd* page);  // a list scan's items (those held before are freed) and page
};

class CTerrestrialScanRequest : public CScanRequest {
 public:
  using CScanRequest::CScanRequest;

  void SetRange(const TerrestrialScanRange& range);
  // Kind 1 over the list (the request takes the items); TRUE when services were found.
  // FALSE, with nothing shown, without a main frame, its device manager or a list.
  BOOL ScanList(ScanItem* first, CWnd* page);
  BOOL ScanRange();  // kind 0 over the stored range

  TerrestrialScanRange m_range;
};

class CCableScanRequest : public CScanRequest {
 public:
  using CScanRequest::CScanRequest;

  void SetRange(const CableScanRange& range);
  // Kind 10 (open cable) or 3 over the list (the request takes the items);
  // FALSE as the terrestrial list, and also without a page.
  BOOL ScanList(ScanItem* first, CWnd* page, BOOL openCable);
  BOOL ScanRange(BOOL openCable);  // kind 9 or 2 over the stored range

  CableScanRange m_range;
};
