// Dialog data exchange between members and controls: DDX_ moves a value one
// way or the other as pDX->m_bSaveAndValidate says; DDV_ checks a saved value,
// shows the class library's message and fails the exchange (UpdateData answers
// FALSE with the focus on the control) when it is out of bounds.
#pragma once

#include "mfc/cstring.h"
#include "mfc/data_exchange.h"
#include "mfc/time.h"

class CWnd;

void DDX_Text(CDataExchange* pDX, int nIDC, int& value);      // "Please enter an integer." on bad text
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);     // also DWORD: "Please enter a positive integer."
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);     // BST_* of a check box
// nIDC is the group's first radio button; value the index of the checked one (-1: none).
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);   // the combo box's selection (-1: none)
// The combo box's text; loading selects the first item it begins, or sets an edit part's text.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);    // the trackbar's position
// Attaches rControl to the dialog's control once (subclassing it); fails when there is no such control.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);  // the picker's local time

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
// Saving: fails past nChars; loading: limits the edit control to nChars.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
