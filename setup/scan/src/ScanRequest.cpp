#include "scan/ScanRequest.h"

#include "app/MainFrameLists.h"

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

void CScanRequest::FreeItems() {
  // pending S2: the pages' item lists are freed item by item
  m_pItems = nullptr;
}
