/*
 * An empty document for the framework; serializing it stores nothing.
 */
#include "viewer/NorvueDoc.h"

IMPLEMENT_DYNCREATE(CNorvueDoc, CDocument)

void CNorvueDoc::Serialize(CArchive&) {}
