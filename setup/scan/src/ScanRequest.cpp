#include "scan/ScanRequest.h"

#include <new>

#include "app/MainFrameLists.h"

ScanItem* NewScanItem() { return new (std::nothrow) ScanItem(); }

void FreeScanItems(ScanItem*& list) {
  while (list) {
    ScanItem* next = list->next;
    delete list;
    list = next;
  }
}

CScanRequest::~CScanRequest() {
  CMainFrameLists::FreeProgramList(m_pFound);
  FreeItems();
}

void CScanRequest::AddResult(ProgramNode* found, int count) {
  if (!found) return;
  if (count <= 0) {
    CMainFrameLists::FreeProgramList(found);
    return;
  }
  ProgramNode** tail = &m_pFound;
  while (*tail) tail = &(*tail)->pNext;
  *tail = found;
}

ProgramNode* CScanRequest::TakeFound() {
  ProgramNode* found = m_pFound;
  m_pFound = nullptr;
  return found;
}

void CScanRequest::FreeItems() { FreeScanItems(m_pItems); }

void CTerrestrialScanRequest::SetRange(const TerrestrialScanRange& range) { m_range = range; }

BOOL CTerrestrialScanRequest::ScanList(ScanItem* first, CWnd* page) {
  m_pItems = first;
  m_pPage = page;
  return FALSE;
}

BOOL CTerrestrialScanRequest::ScanRange() { return FALSE; }

void CCableScanRequest::SetRange(const CableScanRange& range) { m_range = range; }

BOOL CCableScanRequest::ScanList(ScanItem* first, CWnd* page, BOOL) {
  m_pItems = first;
  m_pPage = page;
  return FALSE;
}

BOOL CCableScanRequest::ScanRange(BOOL) { return FALSE; }
