#include "satellite/SatelliteDatabase.h"

#include <utility>

#include "app/AppFrame.h"
#include "app/MainFrame.h"
#include "app/MainFrameLists.h"
#include "scan/ScanRequest.h"

const char* SatelliteModulationText(int code) {
  for (const SatelliteModulation& m : kSatelliteModulations)
    if (m.code == code) return m.text;
  return kSatelliteModulations[0].text;
}

CSatelliteDatabase::CSatelliteDatabase() : m_pFrame(AppMainFrame()) {}

CSatelliteDatabase::~CSatelliteDatabase() {
  FreeScanItems();
  CMainFrameLists::FreeSatelliteTree(m_pFound);
}

void CSatelliteDatabase::FillSatelliteCombo(CComboBox* combo) {
  if (combo) combo->ResetContent();  // pending S3: the satellites of the file
}

CString CSatelliteDatabase::FindSatelliteName(const CString&) {
  return CString();  // pending S3
}

ScanItem* CSatelliteDatabase::ReadTransponders(const CString&) {
  return nullptr;  // pending S3
}

TransponderEntry* CSatelliteDatabase::ReadTransponderList(const CString&) {
  return nullptr;  // pending S3
}

void CSatelliteDatabase::FreeTransponderList(TransponderEntry* list) {
  while (list) delete std::exchange(list, list->next);
}

void CSatelliteDatabase::AddTransponder(const CString&, const TransponderValues&) {}  // pending S3

void CSatelliteDatabase::UpdateTransponder(const CString&, const TransponderValues&, const TransponderValues&) {
}  // pending S3

void CSatelliteDatabase::DeleteTransponder(const CString&, const TransponderValues&) {}  // pending S3

void CSatelliteDatabase::SetScanParameters(const SatelliteScanParams& params) { m_params = params; }

void CSatelliteDatabase::ScanTransponders(ScanItem* chain, CSatelliteScanMenuDlg*) {
  // pending S3: kind 5 through the device manager and the frame's scan dialogs
  ::FreeScanItems(chain);
}

void CSatelliteDatabase::ScanSatellite() {}  // pending S3

CString CSatelliteDatabase::GetSatelliteName() const { return m_params.name; }

void CSatelliteDatabase::AddScanResult(ProgramNode* found, int) {
  // pending S3: the records become a transponder of the found-services tree
  CMainFrameLists::FreeProgramList(found);
}

SatelliteNode* CSatelliteDatabase::TakeFoundTree() {
  m_pFoundTail = nullptr;
  m_nFoundTransponders = 0;
  return std::exchange(m_pFound, nullptr);
}

void CSatelliteDatabase::FreeScanItems() { ::FreeScanItems(m_pItems); }
