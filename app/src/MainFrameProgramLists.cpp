// The frame's program lists after a scan: the merges, the favourite list and
// the channel-list panel.
#include "app/MainFrame.h"
#include "satellite/SatelliteDatabase.h"
#include "scan/ScanRequest.h"

namespace {
template <class Node>
void AppendChain(Node** head, Node* more, Node* Node::*next) {
  while (*head) head = &((*head)->*next);
  *head = more;
}
}  // namespace

void CMainFrame::MergeSatelliteIntoTree(SatelliteNode* node) {
  // pending S1: the tree takes the node as it is
  AppendChain(&m_pSatelliteTree, node, &SatelliteNode::next);
}

void CMainFrame::MergeIntoCableList(ProgramNode* records) {
  // pending S1: the list takes the records as they are
  AppendChain(&m_pCableList, records, &ProgramNode::pNext);
}

void CMainFrame::MergeIntoTerrestrialList(ProgramNode* records) {
  // pending S1: the list takes the records as they are
  AppendChain(&m_pTerrestrialList, records, &ProgramNode::pNext);
}

void CMainFrame::RebuildFavoriteList() {
  // pending S1
}

void CMainFrame::RecreateProgramListPanel(int) {
  // pending S1
}

void CMainFrame::LeaveScanPowerMode() {
  // pending S1: the saved power mode back, "PowerMgr" 0, the settings saved
}

void CMainFrame::ReleaseScanRequests() {
  // pending S1: each request's found services are merged into their program list first
  m_pSatelliteScan.reset();
  m_pCableScanRequest.reset();
  m_pTerrestrialScanRequest.reset();
}
