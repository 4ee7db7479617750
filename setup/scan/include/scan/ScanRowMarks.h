// The result column of a list scan's rows while the scan runs: the mark of
// the carrier being scanned, the services found on it, the mark's end.
#pragma once

#include "app/ProgramRecord.h"
#include "mfc/listctrl.h"

// "scanning..." in the row's column, the row scrolled into sight.
void MarkScanningRow(CListCtrl& list, int row, int column);
// "%dTV, %d %s": the records with a video PID, the others, the language's word for radio.
CString ScanFoundText(const ProgramNode* found);
// Empties the column of the first row that reads "scanning..." (any case).
void ClearScanningMark(CListCtrl& list, int column);
