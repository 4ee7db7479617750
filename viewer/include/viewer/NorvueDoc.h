// CNorvueDoc: the viewer's document holds nothing; its serialisation reads and
// writes nothing, so the standard document commands work on an empty document.
#pragma once

#include "mfc/docview.h"

class CNorvueDoc : public CDocument {
  DECLARE_DYNCREATE(CNorvueDoc)

 public:
  void Serialize(CArchive& ar) override;  // nothing to read or write
};
