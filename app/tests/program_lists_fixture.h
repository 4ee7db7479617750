// Small program lists for the merge and favourite tests: records written as
// table rows, lists and satellite trees built from them, and a text of what a
// list holds ("<frequency>/<number> <name>" with the user's marks).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/ProgramList.h"
#include "sarn/temp_home.h"

namespace apptest {

// A record of a list or of a scan: its frequency and audio PID make it a
// program; satellite records group by stem, then by frequency into
// transponders. A row without a name is a transponder that brought no service.
struct Rec {
  int frequency;
  int audioPid;
  int number;
  const char* name;
  int lock = 0;
  const char* className = "";
  int checked = 1;
  const char* stem = "";
};

inline int KindOfList(int list) {
  return list == kListSatellite ? kSourceSatellite : list == kListCable ? kSourceCable : kSourceTerrestrial;
}

inline ProgramNode* Node(const Rec& r, int kind) {
  auto* node = new ProgramNode{};
  node->kind = kind;
  node->number = r.number;
  node->tuning.frequency = r.frequency;
  node->tuning.symbolRate = kind == kSourceSatellite ? 27500 : kind == kSourceCable ? 6900 : 8;
  node->videoPid = 1;
  node->tv = 1;
  node->audioPids[0] = r.audioPid;
  node->parentalLock = r.lock;
  node->checked = r.checked;
  std::snprintf(node->className, sizeof node->className, "%s", r.className);
  std::snprintf(node->name, sizeof node->name, "%s", r.name);
  std::snprintf(node->displayName, sizeof node->displayName, "%s", r.name);
  return node;
}

inline ProgramNode* List(const std::vector<Rec>& rows, int kind) {
  ProgramNode* head = nullptr;
  ProgramNode** tail = &head;
  for (const Rec& r : rows) {
    if (!r.name) continue;
    *tail = Node(r, kind);
    tail = &(*tail)->pNext;
  }
  return head;
}

inline SatelliteNode* Tree(const std::vector<Rec>& rows) {
  SatelliteNode* root = nullptr;
  SatelliteNode** satTail = &root;
  SatelliteNode* sat = nullptr;
  TransponderNode* tp = nullptr;
  for (const Rec& r : rows) {
    if (!sat || sat->fileStem != r.stem) {
      sat = *satTail = new SatelliteNode{};
      sat->fileStem = sat->displayName = r.stem;
      satTail = &sat->next;
      tp = nullptr;
    }
    if (!tp || tp->frequency != r.frequency) {
      auto* next = new TransponderNode{};
      next->frequency = r.frequency;
      next->symbolRate = 27500;
      (tp ? tp->next : sat->transponders) = next;
      tp = next;
    }
    if (!r.name) continue;
    ProgramNode** tail = &tp->records;
    while (*tail) tail = &(*tail)->pNext;
    *tail = Node(r, kSourceSatellite);
    ++tp->count;
  }
  return root;
}

// "474/3 My News L #News -": frequency, number, name, "(display name)" when it
// differs, L locked, # class, - not ticked.
inline std::string Describe(const ProgramNode* head) {
  std::string out;
  for (const ProgramNode* p = head; p; p = p->pNext) {
    if (!out.empty()) out += ", ";
    out += std::to_string(p->tuning.frequency) + "/" + std::to_string(p->number) + " " + p->name;
    if (std::string(p->displayName) != p->name) out += std::string(" (") + p->displayName + ")";
    if (p->parentalLock) out += " L";
    if (p->className[0]) out += std::string(" #") + p->className;
    if (!p->checked) out += " -";
  }
  return out;
}

// "Nordsat: <transponder> | <transponder>; Sudsat: ..."; a block count that
// differs from its records is shown.
inline std::string Describe(const SatelliteNode* root) {
  std::string out;
  for (const SatelliteNode* sat = root; sat; sat = sat->next) {
    if (!out.empty()) out += "; ";
    out += std::string(static_cast<const char*>(sat->fileStem)) + ":";
    const char* sep = " ";
    for (const TransponderNode* tp = sat->transponders; tp; tp = tp->next, sep = " | ") {
      out += sep + Describe(tp->records);
      int records = 0;
      for (const ProgramNode* p = tp->records; p; p = p->pNext) ++records;
      if (tp->count != records) out += " (count " + std::to_string(tp->count) + ")";
    }
  }
  return out;
}

// A frame without a window: its lists, its list files in the test home.
class ListsFrame : public CMainFrame {
 public:
  ListsFrame() {
    m_strInstallPath = "C:";
    CreateProgramListFile();
  }
  ~ListsFrame() override {
    FreeSatelliteTree(m_pSatelliteTree);
    for (ProgramNode* list : {m_pCableList, m_pTerrestrialList, m_pAnalogList, m_pFavoriteList}) FreeProgramList(list);
    m_pSatelliteTree = nullptr;
    m_pCableList = m_pTerrestrialList = m_pAnalogList = m_pFavoriteList = nullptr;
  }
};

class ProgramListsTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    home_.Write("List/.keep", "");
    home_.Write("Favorite List/.keep", "");
  }
  ListsFrame frame_;
};

}  // namespace apptest
