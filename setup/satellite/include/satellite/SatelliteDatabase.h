// CSatelliteDatabase: the satellite database ("satellite.dll" in the install
// folder: groups of satellites, each with its transponder records), read and
// rewritten by the satellite panels, the scan menu and its transponder editor.
//
// During a satellite scan it is also the scan's request. The one that starts
// the scan (the scan menu, the wizard's satellite page) owns it; the frame's
// slot points to it while the scan runs, and the end of the scan
// (CMainFrame::ReleaseScanRequests) merges its found tree into the frame's
// satellite tree, frees its scan items and clears the slot. Its scan
// operations are virtual so that a test can stand in for them.
#pragma once

#include <cstdint>
#include <memory>

#include "app/ProgramRecord.h"
#include "devices/ScanItem.h"
#include "mfc/controls.h"
#include "mfc/wnd.h"

struct SatelliteNode;
struct TransponderNode;
class CMainFrame;
class CSatelliteScanMenuDlg;

// A satellite's 60-byte transponder record in the file.
constexpr int kTransponderRecordSize = 60;
// The database's modulation codes, in the order of the editor's combo.
struct SatelliteModulation {
  const char* text;
  int code;
};
constexpr SatelliteModulation kSatelliteModulations[] = {
    {"SAT_MOD_UNKNOWN", 0}, {"SAT_MOD_QPSK", 20}, {"SAT_MOD_8PSK", 23}, {"SAT_MOD_16APSK", 24}, {"SAT_MOD_32APSK", 22},
};
const char* SatelliteModulationText(int code);  // "SAT_MOD_UNKNOWN" for a code not in the table

// A transponder as the scan menu lists it, in file order.
struct TransponderEntry {
  uint32_t frequency = 0;     // MHz
  uint32_t symbolRate = 0;    // ksps
  uint32_t polarization = 0;  // 0 V, 1 H
  uint32_t modulation = 0;    // code
  TransponderEntry* next = nullptr;
};

// The argument of the editing operations.
struct TransponderValues {
  uint32_t frequency = 0;
  uint32_t symbolRate = 0;
  uint32_t polarization = 0;
  uint32_t modulation = 0;
};

// What a scan starter hands to SetScanParameters.
struct SatelliteScanParams {
  CString position;  // four characters
  CString name;
  int toneMode = 0;  // 22 kHz: 0 automatic, 1 off, 2 on
  int toneBurstB = 0;
  int diseqcPort = 0;  // 1 .. 4 for A .. D, else 0
  int toneBurstA = 0;
  int lnbType = 0;
  int lnb1 = 0;  // MHz
  int lnb2 = 0;  // MHz, 0 for a single oscillator
  uint8_t lnbPower = 0;  // 1 on
};

class CSatelliteDatabase : public CObject {
 public:
  CSatelliteDatabase();  // the main frame and its device manager, from the application's main window
  ~CSatelliteDatabase() override;  // frees what is still loaded, the scan items and the found tree
  CSatelliteDatabase(const CSatelliteDatabase&) = delete;
  CSatelliteDatabase& operator=(const CSatelliteDatabase&) = delete;

  // The display form of every satellite, "<name>  (<position>)", in file order.
  void FillSatelliteCombo(CComboBox* combo);
  CString FindSatelliteName(const CString& position);  // "" when there is none (case-insensitive)
  ScanItem* ReadTransponders(const CString& position);  // counted into m_nItemCount; null when not found
  TransponderEntry* ReadTransponderList(const CString& position);
  static void FreeTransponderList(TransponderEntry* list);
  void AddTransponder(const CString& position, const TransponderValues& values);
  void UpdateTransponder(const CString& position, const TransponderValues& old, const TransponderValues& values);
  void DeleteTransponder(const CString& position, const TransponderValues& values);

  void SetScanParameters(const SatelliteScanParams& params);
  // Kind 5 over the chain (the request takes the items); returns when the
  // scan's dialogs are closed. Nothing without a main frame or device manager.
  virtual void ScanTransponders(ScanItem* chain, CSatelliteScanMenuDlg* menu);
  virtual void ScanSatellite();  // kind 4 over every stored transponder of the stored position

  virtual CString GetSatelliteName() const;  // the satellite being scanned
  // Takes the records found on one transponder in every case: kept in the
  // found-services tree, else freed.
  virtual void AddScanResult(ProgramNode* found, int count);
  SatelliteNode* GetScanResults() const { return m_pFound; }
  // The found-services tree for the merge at the end of the scan; the database keeps none.
  virtual SatelliteNode* TakeFoundTree();
  void FreeScanItems();

  CWnd* m_pPage = nullptr;  // the scan menu that chose the transponders (kind 5); gets the page messages
  int m_nItemCount = 0;     // transponders handed to the scan: the progress total

 protected:
  CMainFrame* m_pFrame = nullptr;
  SatelliteScanParams m_params;
  ScanItem* m_pItems = nullptr;        // the scan's list, the request's from the scan on
  SatelliteNode* m_pFound = nullptr;   // the result tree: one satellite
  TransponderNode* m_pFoundTail = nullptr;
  int m_nFoundTransponders = 0;

 private:
  struct LoadedDatabase;
  // The whole file, for one editing operation; false (nothing loaded) without
  // a file or a group. WriteDatabase replaces the file and frees what it wrote.
  bool ReadDatabase();
  void WriteDatabase();
  template <class Node, class Make>
  Node* ReadChain(const CString& position, Make make);
  void RunScan(int kind, int positionerSlot);
  CString DatabasePath() const;

  std::unique_ptr<LoadedDatabase> m_pDatabase;
};
