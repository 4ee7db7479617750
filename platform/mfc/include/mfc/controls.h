// The class library's control classes: thin CWnd objects over the window
// layer's controls (win32/controls.h, win32/commctrl.h). Each member sends the
// control message of its name and answers what the control answers; Create
// makes the control as a child (FALSE when it could not be made).
#pragma once

#include <vector>

#include "mfc/cstring.h"
#include "mfc/time.h"
#include "mfc/wnd.h"
#include "win32/commctrl.h"

// Thin C++ classes over window controls, in which most members pack their arguments into one
// SendMessage call and cast the reply back. The state therefore lives in the control, and the
// object needs a window behind it before those members mean anything. Buttons, combo boxes and
// list boxes also take part in owner drawing: what the parent is asked comes back through
// OnChildNotify to the virtual DrawItem, MeasureItem and CompareItem. The scroll bar goes through
// the global scroll functions instead of messages. CImageList is not a window at all; it owns a
// list handle together with the bitmaps that list draws from.
class CButton : public CWnd {
  // Declares the run-time class information behind IsKindOf; it needs a matching IMPLEMENT_DYNAMIC
  // in one source file.
  DECLARE_DYNAMIC(CButton)
 public:
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }                 // BST_*
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }             // BST_* bits
  // Changes only the pushed look; the check mark is separate state, set through SetCheck.
  void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(highlight)); }
  // The low word of a window style belongs to the control class and the high word to the general
  // WS_ bits, so the mask leaves the BS_ part: 0x50010003 gives 0x0003.
  UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  // The object keeps no record of either handle, so the returned one is the caller's chance to
  // release a bitmap that is no longer shown.
  HBITMAP SetBitmap(HBITMAP bitmap) {  // the previous bitmap
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }
  // Same message as SetBitmap; the image type in wParam tells the control which kind of handle
  // lParam holds.
  HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon))); }
  HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }
  void Click() { SendMessage(BM_CLICK); }
  // Owner-drawn buttons draw here (the parent reflects WM_DRAWITEM); the default draws nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  // An override in a derived class should pass on what it does not handle, or DrawItem is no
  // longer reached.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Positions count characters from 0 and end is exclusive. An end of -1 means the end of the
  // text, so (0, -1) selects everything, while a start of -1 drops the selection.
  void SetSel(int start, int end, BOOL noScroll = FALSE) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); (void)noScroll; }
  // Takes start in the low word and end in the high word. The cast to short turns 0xFFFF back into
  // -1, so 0xFFFF0000 becomes SetSel(0, -1) and selects all; it also means an end above 32767
  // needs the two-int form.
  void SetSel(DWORD selection, BOOL noScroll = FALSE) { SetSel(LOWORD(selection), static_cast<short>(HIWORD(selection)), noScroll); }
  void GetSel(int& start, int& end) const;
  // Packed like the DWORD form of SetSel: 0x00050002 is a selection from 2 up to 5. Positions that
  // may not fit in 16 bits call for the overload with two references.
  DWORD GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
  // With nothing selected the text is inserted at the caret. Undo can take the change back only if
  // canUndo is TRUE.
  void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
  // Zero does not forbid typing; it asks for the control's largest limit. The limit applies to
  // what the user enters, not to text already there.
  void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(chars)); }
  void SetLimitText(UINT chars) { SendMessage(EM_SETLIMITTEXT, chars); }
  UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
  // Going through unsigned char stops a character above 0x7F from being sign-extended: '\xB7'
  // arrives as 0xB7, not as a huge WPARAM. A zero character shows the text plainly again.
  void SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch)); }
  char GetPasswordChar() const { return static_cast<char>(SendMessage(EM_GETPASSWORDCHAR)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
  BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
  BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
  BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
  // Answers the character position where a line begins; -1 asks for the line holding the caret.
  int LineIndex(int line = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
  // The argument is a character position, not a line number, so the length of line n is
  // LineLength(LineIndex(n)).
  int LineLength(int index = -1) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(index))); }
  // The returned count of characters is what the caller needs to place a NUL, and the buffer must
  // have room for that extra byte beyond maxLength.
  int GetLine(int line, LPSTR buffer, int maxLength) const;  // not NUL-terminated, as the message
  void Clear() { SendMessage(WM_CLEAR); }
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  // The default id is the customary one for labels nobody looks up, so many statics can share it.
  // Give a real id to one that must be found with GetDlgItem.
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HBITMAP SetBitmap(HBITMAP bitmap) {  // the previous bitmap
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
  // STM_SETICON carries the handle in wParam, unlike STM_SETIMAGE, where wParam is the image type
  // and the handle goes in lParam.
  HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
  HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  // Passing -1 clears the selection, and CB_ERR is then the normal answer rather than a failure.
  // The parent gets no CBN_SELCHANGE for a change made this way.
  int SetCurSel(int select) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(select))); }  // CB_ERR out of range
  // In a sorted box the string lands at its sorted place, so use the returned index, not the old
  // count, for a following SetItemData.
  int AddString(LPCSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  // Puts the string exactly at index even in a sorted box; -1 appends it.
  int InsertString(int index, LPCSTR s) { return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s))); }
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  // The caller's buffer must hold GetLBTextLen(index) + 1 bytes, as no size is passed along. The
  // CString overload spares the caller that step.
  int GetLBText(int index, LPSTR text) const { return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text))); }
  void GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
  // Matches a prefix without regard to case. The search begins after start and wraps round, so -1
  // covers the list from its first item.
  int FindString(int start, LPCSTR s) const { return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s))); }
  int FindStringExact(int start, LPCSTR s) const { return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s))); }
  int SelectString(int start, LPCSTR s) { return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s))); }
  // A bad index answers CB_ERR, which is -1 and so becomes all one bits here; an item that stores
  // that same value cannot be told from an error.
  DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
  int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
  // For a bad index the result is a pointer with all bits set, not null, so a null test does not
  // catch it.
  void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
  // The control stores just the number. The pointed-to object stays the caller's, to keep alive
  // while the item is used and to free afterwards.
  int SetItemDataPtr(int index, void* p) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(p)); }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
  BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
  BOOL LimitText(int chars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(chars))); }
  DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
  // Both ends share lParam, 16 bits each, start in the low word. An end of -1 travels as 0xFFFF
  // and still means the end of the text.
  BOOL SetEditSel(int start, int end) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end))); }
  int GetTopIndex() const { return static_cast<int>(SendMessage(CB_GETTOPINDEX)); }
  int SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
  // Owner-drawn (CBS_/LBS_OWNERDRAWFIXED): the parent's WM_DRAWITEM, WM_MEASUREITEM and
  // WM_COMPAREITEM come back here when the parent has no handler of its own.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);         // nothing by default
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);  // keeps the height
  // An override answers negative when the first item sorts before the second and positive when
  // after. With the default every pair ties, so a sorted owner-drawn box without strings needs
  // one.
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);   // 0: equal
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  // For single-selection boxes; -1 clears the selection and answers LB_ERR even so.
  // Multiple-selection boxes use SetSel.
  int SetCurSel(int select) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(select))); }
  int GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
  // Here the flag goes in wParam and the index in lParam, the reverse of most list box messages.
  // An index of -1 applies the flag to all items.
  int SetSel(int index, BOOL select = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }
  int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
  // Items must have room for maxItems entries; GetSelCount gives the number to allow for. Both
  // answer LB_ERR on a single-selection box.
  int GetSelItems(int maxItems, LPINT items) const { return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maxItems), reinterpret_cast<LPARAM>(items))); }
  int AddString(LPCSTR s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  int InsertString(int index, LPCSTR s) { return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s))); }
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  // As with the combo box, the buffer must hold GetTextLen(index) + 1 bytes.
  int GetText(int index, LPSTR text) const { return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text))); }
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
  int FindString(int start, LPCSTR s) const { return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s))); }
  int FindStringExact(int start, LPCSTR s) const { return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s))); }
  int SelectString(int start, LPCSTR s) { return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s))); }
  // LB_ERR for a bad index comes back as all one bits, the same as a stored -1.
  DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
  int GetItemHeight(int index) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
  // The height travels in the low word of lParam, so it must fit in 16 bits. The index matters
  // only for LBS_OWNERDRAWVARIABLE; otherwise pass 0, since all items share one height.
  int SetItemHeight(int index, UINT cyItemHeight) {
    return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(cyItemHeight, 0)));
  }
  int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
  // Owner-drawn (CBS_/LBS_OWNERDRAWFIXED): the parent's WM_DRAWITEM, WM_MEASUREITEM and
  // WM_COMPAREITEM come back here when the parent has no handler of its own.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);         // nothing by default
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);  // keeps the height
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);   // 0: equal
  // CompareItem's answer is the reply to WM_COMPAREITEM, so it has to travel back through pResult;
  // the BOOL only tells whether the message was handled.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // SB_CTL says that m_hWnd is itself the scroll bar, not a window with bars along its edges. The
  // leading :: is needed, since the member of the same name hides the global function.
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }  // the previous one
  void GetScrollRange(LPINT minPos, LPINT maxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos); }
  void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw); }
  // The global function answers the resulting scroll position, where 0 is quite valid; passing
  // that on as a BOOL would look like failure, hence the fixed TRUE.
  BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) { ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw); return TRUE; }
  // The mask picks which fields are fetched, such as SIF_POS for the position alone.
  BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) const;
  BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
  void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
};

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
  // The TRUE asks for a redraw at once; without it the thumb would stay at its old place on the
  // screen.
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
  void GetRange(int& minPos, int& maxPos) const;
  int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
  void SetRange(int minPos, int maxPos, BOOL redraw = FALSE);
  // With redraw left FALSE, several range changes can be made in a row and painted once by passing
  // TRUE on the last.
  void SetRangeMin(int minPos, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, minPos); }
  void SetRangeMax(int maxPos, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, maxPos); }
  // Takes effect only on a slider with the TBS_AUTOTICKS style; others get their marks one at a
  // time from SetTic.
  void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(freq)); }
  BOOL SetTic(int pos) { return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, pos)); }
  void ClearTics(BOOL redraw = FALSE) { SendMessage(TBM_CLEARTICS, redraw); }
  int GetNumTics() const { return static_cast<int>(SendMessage(TBM_GETNUMTICS)); }
  // The page size is the step for Page Up, Page Down and clicks in the channel; the line size
  // below is the step for the arrow keys.
  int SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }  // the previous one
  int GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
  int SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
  int GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
  // The start is sent without a redraw and the end with one, so the control paints once, with both
  // ends in place. The slider needs the TBS_ENABLESELRANGE style.
  void SetSelection(int minPos, int maxPos) { SendMessage(TBM_SETSELSTART, FALSE, minPos); SendMessage(TBM_SETSELEND, TRUE, maxPos); }
  void GetThumbRect(LPRECT rect) const { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect)); }
  void GetChannelRect(LPRECT rect) const { SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(rect)); }
};

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Both limits share lParam, lower in the low word: (0, 100) is sent as 0x00640000. Limits
  // outside 16 bits need SetRange32.
  void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }  // the 16-bit form
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
  void GetRange(int& lower, int& upper) const;
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }     // the previous one
  // The int is widened with its sign, so a negative delta moves the bar back. Answers the position
  // before the move.
  int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
  int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
  // Advances by the amount given to SetStep and answers the old position. Stepping past the upper
  // limit starts again from the lower one.
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
  // Answers the previous colour; CLR_DEFAULT restores the system's own.
  COLORREF SetBarColor(COLORREF colour) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(colour))); }
  COLORREF SetBkColor(COLORREF colour) { return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(colour))); }
};

class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL SetTime(const CTime& time);                     // local time
  BOOL SetTime(LPSYSTEMTIME time = nullptr);           // null: "none" (DTS_SHOWNONE)
  // Use the time only after GDT_VALID; GDT_NONE is the answer when a DTS_SHOWNONE control has its
  // box unticked.
  DWORD GetTime(CTime& time) const;                    // GDT_VALID, GDT_NONE or GDT_ERROR
  DWORD GetTime(LPSYSTEMTIME time) const { return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time))); }
  BOOL SetFormat(LPCSTR format) { return static_cast<BOOL>(SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(format))); }
  BOOL SetRange(const CTime* minTime, const CTime* maxTime);
};

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  // Takes no rectangle or id, unlike the child controls, as a tip places itself near its tool when
  // it appears.
  BOOL Create(CWnd* parent, DWORD style = 0);  // a pop-up owned by parent
  // A tool over a whole window (idTool 0) or a rectangle of it; text LPSTR_TEXTCALLBACK asks TTN_NEEDTEXT.
  BOOL AddTool(CWnd* wnd, LPCSTR text = LPSTR_TEXTCALLBACK, LPCRECT toolRect = nullptr, UINT_PTR idTool = 0);
  // Same as above, with the text named by a string resource id.
  BOOL AddTool(CWnd* wnd, UINT idText, LPCRECT toolRect = nullptr, UINT_PTR idTool = 0);
  // A tool is known by the pair of window and idTool, so this and the members below need the same
  // pair that AddTool was given.
  void DelTool(CWnd* wnd, UINT_PTR idTool = 0);
  void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR idTool = 0);
  void GetText(CString& text, CWnd* wnd, UINT_PTR idTool = 0) const;
  void SetToolRect(CWnd* wnd, UINT_PTR idTool, LPCRECT rect);
  int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
  // Mouse messages go to the tool's window, not to the tip, so the tip has to be handed a copy to
  // time its appearance. Call it before the message is dispatched, typically in
  // PreTranslateMessage.
  void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
  void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
  // TTDT_AUTOMATIC derives all three delays from one number: 500 gives 500 ms before the tip
  // shows, 5000 ms on display and 100 ms when moving to another tool.
  void SetDelayTime(UINT ms) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(ms)); }
  // Sets a single delay, chosen by a TTDT_ value. The time sits in the low word, so it must fit in
  // 16 bits.
  void SetDelayTime(DWORD which, int ms) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(ms, 0)); }
  // Any width of 0 or more lets the text break into several lines; -1 keeps it on one.
  int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
  void Pop() { SendMessage(TTM_POP); }

 private:
  void Fill(TOOLINFO* ti, CWnd* wnd, UINT_PTR idTool) const;
};

// An image list over ImageList_*; the object owns the list unless detached.
class CImageList : public CObject {
  DECLARE_DYNAMIC(CImageList)
 public:
  CImageList() = default;
  ~CImageList() override { DeleteImageList(); }
  // Null means no list is held. Create and Attach refuse while it is set, so DeleteImageList or
  // Detach must come first.
  HIMAGELIST m_hImageList = nullptr;
  // Only lends the handle; the list still dies with this object.
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);  // FALSE for a bad size or a list already held
  // The bitmap resource cut into images cx wide, the mask colour transparent;
  // FALSE when the resource is missing or a list is held already.
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL DeleteImageList();
  // On success ownership moves here, and the destructor will delete the list.
  BOOL Attach(HIMAGELIST list);  // FALSE when one is held already
  // Hands the list to the caller, who must then destroy it; the destructor finds nothing left to
  // delete.
  HIMAGELIST Detach();
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
  // Bitmaps of the drawing layer's bitmap objects (anything with GetSafeHandle()).
  // The list keeps copies: the caller may delete its bitmaps afterwards.
  template <class Bitmap>
  int Add(Bitmap* image, Bitmap* mask) {
    // CLR_NONE means no colour key, since transparency comes from the mask bitmap. For no mask
    // pass a typed null pointer: a bare nullptr gives the template no type to deduce.
    return AddCopy(image ? static_cast<HBITMAP>(image->GetSafeHandle()) : nullptr,
                   mask ? static_cast<HBITMAP>(mask->GetSafeHandle()) : nullptr, CLR_NONE);
  }
  // The mask here is a colour whose pixels turn transparent. A literal 0 selects this overload and
  // means black, not a missing mask.
  template <class Bitmap>
  int Add(Bitmap* image, COLORREF mask) {
    return AddCopy(image ? static_cast<HBITMAP>(image->GetSafeHandle()) : nullptr, nullptr, mask);
  }
  // Images after the removed one move down by one index, so indexes saved elsewhere must be
  // adjusted.
  BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
  COLORREF SetBkColor(COLORREF colour) { return ImageList_SetBkColor(m_hImageList, colour); }

  // A copy would hold the same handle and bitmaps, and both destructors would then delete them.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

 private:
  // Both Add templates end here, so the copying is written once, outside the header. A bitmap
  // several images wide adds them all, with consecutive indexes from the one returned.
  int AddCopy(HBITMAP image, HBITMAP mask, COLORREF key);  // the first new index, or -1
  void FreeCopies();
  // These must live as long as the list does, so free them only once the list is gone or no longer
  // uses them.
  std::vector<HBITMAP> m_copies;  // the bitmaps the list draws from, owned here
};

// Has no Create of its own: it serves a header that already exists, such as the one inside a
// report-style list control.
class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
  // Set item->mask first, as it tells the control which fields to fill. For HDI_TEXT the caller
  // also supplies the buffer in pszText and its size in cchTextMax.
  BOOL GetItem(int index, HDITEM* item) const { return static_cast<BOOL>(SendMessage(HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
  // Only the fields named in item->mask are changed; the rest of the column keeps its settings.
  BOOL SetItem(int index, HDITEM* item) { return static_cast<BOOL>(SendMessage(HDM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
};

#include "mfc/listctrl.h"
