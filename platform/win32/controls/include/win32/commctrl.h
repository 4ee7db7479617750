// The common controls: list view with its header, trackbar, progress bar,
// tooltips, date-time picker, up-down, image lists and flat scroll bars.
// Headless: state and notifications are real, painting goes through the
// draw hook of win32/controls.h.
#pragma once

#include <string>
#include <vector>

#include "win32/controls.h"
#include "win32/types.h"
#include "win32/window.h"

// Gives a program the class names, styles, messages, structures and calls with which it drives the
// common controls. The classes are registered first, a window is then created by class name, and
// from there the program sends it messages and reads the return value or the structure it passed
// in. Controls report back with notifications whose structures start with an NMHDR, so the
// receiver looks at the code before it casts to the larger type. Image lists and flat scroll bars
// are reached through plain functions instead of messages. The functions in namespace win32 read
// back recorded state that the Windows-style interface does not hand out in that form, for drawing
// code and tests.
#define WC_LISTVIEW "SysListView32"
#define WC_HEADER "SysHeader32"
#define TRACKBAR_CLASS "msctls_trackbar32"
#define PROGRESS_CLASS "msctls_progress32"
#define TOOLTIPS_CLASS "tooltips_class32"
#define DATETIMEPICK_CLASS "SysDateTimePick32"
#define UPDOWN_CLASS "msctls_updown32"

// A COLORREF made from red, green and blue keeps its top byte zero, so these two values with 0xFF
// on top cannot collide with a real colour.
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L
// A marker, not an address: text pointers must be compared with it before they are read. It says
// that the owner supplies the text on request, for list view items through LVN_GETDISPINFO.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))
// Real image indexes start at 0, which leaves the negative values free: -1 asks the owner for the
// index when it is needed, -2 says the item has no image.
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)

// Stays the first member of each notification structure below, because a handler reads the pointer
// as NMHDR* first and casts it to the full type only once code is known.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

// Generic notifications.
#define NM_OUTOFMEMORY (static_cast<UINT>(-1))
// Notification codes are negative numbers held in an unsigned field, so this one is 0xFFFFFFFE.
// The cast keeps comparisons with NMHDR::code unsigned on both sides.
#define NM_CLICK (static_cast<UINT>(-2))
#define NM_DBLCLK (static_cast<UINT>(-3))
#define NM_RETURN (static_cast<UINT>(-4))
#define NM_RCLICK (static_cast<UINT>(-5))
#define NM_RDBLCLK (static_cast<UINT>(-6))
#define NM_SETFOCUS (static_cast<UINT>(-7))
#define NM_KILLFOCUS (static_cast<UINT>(-8))
#define NM_CUSTOMDRAW (static_cast<UINT>(-12))
#define NM_HOVER (static_cast<UINT>(-13))
#define CCM_FIRST 0x2000
// Lies outside the WM_USER range in which the progress bar numbers its own messages;
// PBM_SETBKCOLOR below is this same value, 0x2001.
#define CCM_SETBKCOLOR (CCM_FIRST + 1)

struct INITCOMMONCONTROLSEX {
  // The caller fills in sizeof(INITCOMMONCONTROLSEX) before the call; a smaller value makes
  // InitCommonControlsEx return FALSE.
  DWORD dwSize;
  DWORD dwICC;
};
typedef INITCOMMONCONTROLSEX* LPINITCOMMONCONTROLSEX;
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
// The union of the eight single-bit flags above, 0x01 through 0x80; the date, extended combo, cool
// bar and standard classes have bits of their own outside it.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_USEREX_CLASSES 0x00000200
#define ICC_COOL_CLASSES 0x00000400
#define ICC_STANDARD_CLASSES 0x00004000

// Registers the control classes (all of them, whatever the flags ask).
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);  // FALSE for a null or short struct

// ---- Image lists: handles over bitmaps kept as handles (pixels come with the drawing layer).
DECLARE_HANDLE(HIMAGELIST);
// Bit 0 is independent of the colour format and is ORed with one of the values below. ILC_COLOR4
// to ILC_COLOR32 equal their bit depth, for example 0x18 is 24, so they are alternatives and not
// flags to combine.
#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);  // null for a bad size
BOOL ImageList_Destroy(HIMAGELIST list);
// One bitmap can bring several images side by side: with cx 16, a bitmap 64 wide holds four. The
// images get consecutive indexes from the returned one on.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);  // index of the first image, -1 on failure
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);  // -1 index appends
// Passes the -1 index, which selects the appending case of ImageList_ReplaceIcon; any other index
// names the image to replace.
#define ImageList_AddIcon(l, i) ImageList_ReplaceIcon(l, -1, i)
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1 removes all
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
COLORREF ImageList_GetBkColor(HIMAGELIST list);

namespace win32 {
// One image of a list: the bitmap handle it came from (of images cx wide),
// the slice in it, and the mask it was added with.
struct ImageListEntry {
  HANDLE source = nullptr;  // HBITMAP or HICON
  // Tells which handle type source holds, since HANDLE alone does not; check it before casting
  // source to HBITMAP or HICON.
  bool icon = false;
  // Counts images, not pixels: with images 16 wide, slice 2 starts at x = 32 of the source bitmap.
  int slice = 0;
  HBITMAP mask = nullptr;
  // The transparent colour for images masked by colour instead of by a second bitmap. CLR_NONE
  // means no such colour, which black (0) could not express.
  COLORREF maskColour = CLR_NONE;
};
// The result separates a bad handle from a valid list that is merely empty, which an empty vector
// alone would not show.
bool ImageListEntries(HIMAGELIST list, std::vector<ImageListEntry>* out);  // false for a bad handle
}  // namespace win32

// ---- Flat scroll bars: recorded, the window's bars do the work.
#define WSB_PROP_CYVSCROLL 0x00000001L
// Each property has its own bit, yet the calls below name one property per call through index.
#define WSB_PROP_CXHSCROLL 0x00000002L
#define WSB_PROP_CYHSCROLL 0x00000004L
#define WSB_PROP_CXVSCROLL 0x00000008L
#define WSB_PROP_CXHTHUMB 0x00000010L
#define WSB_PROP_CYVTHUMB 0x00000020L
#define WSB_PROP_VBKGCOLOR 0x00000040L
#define WSB_PROP_HBKGCOLOR 0x00000080L
#define WSB_PROP_VSTYLE 0x00000100L
#define WSB_PROP_HSTYLE 0x00000200L
#define WSB_PROP_WINSTYLE 0x00000400L
#define WSB_PROP_PALETTE 0x00000800L
#define FSB_FLAT_MODE 2
#define FSB_ENCARTA_MODE 1
#define FSB_REGULAR_MODE 0
BOOL InitializeFlatSB(HWND hwnd);
HRESULT UninitializeFlatSB(HWND hwnd);
BOOL FlatSB_SetScrollProp(HWND hwnd, UINT index, INT_PTR value, BOOL redraw);
// Writes an int, while FlatSB_SetScrollProp takes an INT_PTR. A pointer-sized value such as a
// palette handle may not fit here on a 64-bit build; win32::FlatSBProp returns the full width.
BOOL FlatSB_GetScrollProp(HWND hwnd, UINT index, LPINT value);
int FlatSB_SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw);
BOOL FlatSB_GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si);
int FlatSB_SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int FlatSB_GetScrollPos(HWND hwnd, int bar);
BOOL FlatSB_SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL FlatSB_ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL FlatSB_EnableScrollBar(HWND hwnd, int bar, UINT arrows);

namespace win32 {
bool IsFlatSB(HWND hwnd);                         // InitializeFlatSB was called and not undone
bool FlatSBProp(HWND hwnd, UINT index, INT_PTR* value);  // a recorded property
}  // namespace win32

// ---- Header (the list view's, id 0).
#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_GETITEM (HDM_FIRST + 3)
#define HDM_SETITEM (HDM_FIRST + 4)
// The unsigned subtraction wraps on purpose: 0U - 300U is 0xFFFFFED4, the bit pattern of -300.
// Each control family counts down from its own base, so HDN_ITEMCLICK is -302 and does not meet
// the list view codes, which run from -100 to -155 here.
#define HDN_FIRST (0U - 300U)
#define HDN_ITEMCHANGING (HDN_FIRST - 0)
#define HDN_ITEMCHANGED (HDN_FIRST - 1)
#define HDN_ITEMCLICK (HDN_FIRST - 2)
#define HDN_ITEMDBLCLICK (HDN_FIRST - 3)
#define HDN_DIVIDERDBLCLICK (HDN_FIRST - 5)
#define HDN_BEGINTRACK (HDN_FIRST - 6)
#define HDN_ENDTRACK (HDN_FIRST - 7)
#define HDN_TRACK (HDN_FIRST - 8)
#define HDI_WIDTH 0x0001
// Same bit as HDI_WIDTH because both refer to the one field cxy.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_ORDER 0x0080
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002

struct HDITEM {
  // HDI_ bits that say which of the other fields carry data; a field whose bit is clear is not to
  // be relied on.
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  // Size of the buffer at pszText when text is being read, terminator included; it has no role
  // when text is set.
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
};
typedef HDITEM* LPHDITEM;

struct NMHEADER {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEM* pitem;
};
typedef NMHEADER* LPNMHEADER;

// ---- List view.
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view is a two-bit number, not a pair of flags: LVS_LIST (3) contains the LVS_REPORT bit (1).
// Mask the style first and compare for equality, as in (style & LVS_TYPEMASK) == LVS_REPORT.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_ALIGNTOP 0x0000
#define LVS_ALIGNLEFT 0x0800
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// These values overlap the LVS_ window styles (0x1 is also LVS_REPORT), so they travel separately,
// through LVM_SETEXTENDEDLISTVIEWSTYLE, and must not be ORed into the style given at creation.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_FLATSB 0x00000100
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_DOUBLEBUFFER 0x00010000

// Message numbers are unique only within a control class: DTM_FIRST of the date-time picker is
// 0x1000 too, so a message sent to the wrong kind of window can be taken for another one.
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEM (LVM_FIRST + 5)
#define LVM_SETITEM (LVM_FIRST + 6)
#define LVM_INSERTITEM (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEM (LVM_FIRST + 13)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_SETITEMPOSITION (LVM_FIRST + 15)
#define LVM_GETITEMPOSITION (LVM_FIRST + 16)
#define LVM_GETSTRINGWIDTH (LVM_FIRST + 17)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_ARRANGE (LVM_FIRST + 22)
#define LVM_EDITLABEL (LVM_FIRST + 23)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_GETCOLUMN (LVM_FIRST + 25)
#define LVM_SETCOLUMN (LVM_FIRST + 26)
#define LVM_INSERTCOLUMN (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETVIEWRECT (LVM_FIRST + 34)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_GETORIGIN (LVM_FIRST + 41)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXT (LVM_FIRST + 45)
#define LVM_SETITEMTEXT (LVM_FIRST + 46)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETITEMSPACING (LVM_FIRST + 51)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010
#define LVIF_NORECOMPUTE 0x0800
#define LVIF_DI_SETITEM 0x1000
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
// Bits 12 to 15 hold a one-based state image index, with 0 for none. It is a number inside the
// state word and has to be masked out and compared as a whole.
#define LVIS_STATEIMAGEMASK 0xF000
// Shifts the index into LVIS_STATEIMAGEMASK: 2 becomes 0x2000, the checked box under
// LVS_EX_CHECKBOXES, and 1 becomes 0x1000, the unchecked one. Indexes above 15 fall outside the
// mask.
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// Shares 0x0008 with LVHT_ONITEMSTATEICON, so this bit alone does not tell a state icon from a
// point above the view. Look at iItem as well, which is -1 when no item was hit.
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Alignment is a two-bit number like the view type; mask it before comparing, because LVCFMT_LEFT
// is 0 and cannot be tested as a bit.
#define LVCFMT_JUSTIFYMASK 0x0003
// Real widths are not negative, so the two negative values can serve as requests to
// LVM_SETCOLUMNWIDTH: fit the items' text, or fit the header's text too.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020

struct LVITEM {
  // LVIF_ bits naming the fields that are valid when setting or wanted when reading. iItem and
  // iSubItem address the item and need no bit.
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  // Limits a state change to the bits set here. With state 0 and stateMask LVIS_SELECTED the item
  // loses its selection but keeps its focus.
  UINT stateMask;
  // Input text when setting, the caller's buffer of cchTextMax characters when reading, or
  // LPSTR_TEXTCALLBACK, which must not be dereferenced.
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
// Text is 8-bit in this layer, so the A-suffixed and older names are plain aliases of one
// structure and can be mixed freely.
typedef LVITEM LVITEMA;
typedef LVITEM* LPLVITEM;
typedef LVITEM LV_ITEM;

struct LVCOLUMN {
  // LVCF_ bits, not the LVIF_ bits of LVITEM; the numbers overlap with other meanings, for example
  // 0x0001 is the format here and the text there.
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
};
typedef LVCOLUMN LVCOLUMNA;
typedef LVCOLUMN* LPLVCOLUMN;
typedef LVCOLUMN LV_COLUMN;

struct LVHITTESTINFO {
  // The caller's input, in client coordinates; the remaining fields are the answer.
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};
typedef LVHITTESTINFO* LPLVHITTESTINFO;

struct LVFINDINFO {
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};
typedef LVFINDINFO* LPLVFINDINFO;

// The first two arguments are the lParam values of the items compared, not their indexes, and the
// third is the value given with LVM_SORTITEMS. A negative, zero or positive result orders the
// first item before, equal to or after the second.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDIT (LVN_FIRST - 5)
#define LVN_ENDLABELEDIT (LVN_FIRST - 6)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_GETDISPINFO (LVN_FIRST - 50)
#define LVN_SETDISPINFO (LVN_FIRST - 51)
#define LVN_KEYDOWN (LVN_FIRST - 55)

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  // Compare with uOldState to find what changed: an item has just become selected when
  // LVIS_SELECTED is set here and clear there.
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;
typedef NMLISTVIEW NM_LISTVIEW;

// Repeats the fields of NMLISTVIEW in the same order and adds uKeyFlags at the end. Keep the two
// in step, so that code reading the common part through either type finds the same values.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
typedef NMITEMACTIVATE* LPNMITEMACTIVATE;
#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
typedef NMLVKEYDOWN* LPNMLVKEYDOWN;

struct NMLVDISPINFO {
  NMHDR hdr;
  // For LVN_GETDISPINFO, item.mask says what the control is asking for and the handler writes the
  // answers into item; for LVN_ENDLABELEDIT it carries the edited text, with a null pszText when
  // editing was cancelled.
  LVITEM item;
};
typedef NMLVDISPINFO LV_DISPINFO;

// ---- Trackbar.
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
// Same bit as TBS_TOP: 0x0004 moves the ticks to the top of a horizontal bar or the left of a
// vertical one, so it has to be read together with TBS_VERT. The zero-valued names are the
// defaults and cannot be tested for.
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080
#define TBS_TOOLTIPS 0x0100
#define TBS_REVERSED 0x0200
// Numbered from WM_USER like the progress bar and tooltip messages, so the ranges overlap: WM_USER
// + 1 is TBM_GETRANGEMIN, PBM_SETRANGE or TTM_ACTIVATE depending on the class of the window that
// gets it.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_SETSEL (WM_USER + 10)
#define TBM_SETSELSTART (WM_USER + 11)
#define TBM_SETSELEND (WM_USER + 12)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_GETSELSTART (WM_USER + 17)
#define TBM_GETSELEND (WM_USER + 18)
#define TBM_CLEARSEL (WM_USER + 19)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
// The TB_ codes have the same values as the SB_ codes in win32/controls.h, from 0 for line up to 8
// for the end, because a trackbar reports through WM_HSCROLL and WM_VSCROLL just as a scroll bar
// does.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

namespace win32 {
// Needed because none of the TBM_ messages above returns the frequency.
int TrackbarTicFrequency(HWND trackbar);  // TBM_SETTICFREQ's value (1 until set)
}  // namespace win32

// ---- Progress bar.
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
#define PBS_MARQUEE 0x08
// Packs both limits into the 16-bit halves of lParam, so a limit such as 100000 does not fit.
// PBM_SETRANGE32 passes each limit in a full parameter.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETMARQUEE (WM_USER + 10)
#define PBM_SETBKCOLOR CCM_SETBKCOLOR
struct PBRANGE {
  int iLow;
  int iHigh;
};
typedef PBRANGE* PPBRANGE;

namespace win32 {
// CLR_DEFAULT is not a paintable colour; a caller that gets it has to pick its own bar colour.
COLORREF ProgressBarColour(HWND progress);  // PBM_SETBARCOLOR's colour, CLR_DEFAULT until set
}  // namespace win32

// ---- Tooltips.
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40
// Makes uId in TOOLINFO a window handle instead of a number chosen by the program; the tool is
// then that whole window and rect does not count.
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
// The tooltip watches the tool window's mouse messages itself. Without this flag the owner has to
// pass them on with TTM_RELAYEVENT.
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
#define TTF_DI_SETITEM 0x8000
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOL (WM_USER + 4)
#define TTM_DELTOOL (WM_USER + 5)
#define TTM_NEWTOOLRECT (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFO (WM_USER + 8)
#define TTM_SETTOOLINFO (WM_USER + 9)
#define TTM_HITTEST (WM_USER + 10)
#define TTM_GETTEXT (WM_USER + 11)
#define TTM_UPDATETIPTEXT (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_ENUMTOOLS (WM_USER + 14)
#define TTM_GETCURRENTTOOL (WM_USER + 15)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFO (TTN_FIRST - 0)
#define TTN_NEEDTEXT TTN_GETDISPINFO
#define TTN_NEEDTEXTA TTN_NEEDTEXT          // the form the tips of this layer send (8-bit text)
#define TTN_NEEDTEXTW (TTN_FIRST - 10)      // the wide form: never sent here, handlers of both forms still build
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)

struct TOOLINFO {
  // Set to the structure's size by the caller before any message that takes a TOOLINFO.
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  // Together with hwnd this identifies the tool, so both must match the values used in TTM_ADDTOOL
  // when a tool is later changed or deleted.
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
typedef TOOLINFO TOOLINFOA;
typedef TOOLINFO* LPTOOLINFO;
typedef TOOLINFO TTTOOLINFO;

struct TTHITTESTINFO {
  HWND hwnd;
  POINT pt;
  TOOLINFO ti;
};

struct NMTTDISPINFO {
  NMHDR hdr;
  LPSTR lpszText;
  // Room for 79 characters and the terminator. A handler with longer text points lpszText at its
  // own storage, which has to outlive the notification.
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
typedef NMTTDISPINFO TOOLTIPTEXT;
typedef NMTTDISPINFO TOOLTIPTEXTA;
typedef NMTTDISPINFO* LPNMTTDISPINFO;

// The wide form of the text request (TTN_NEEDTEXTW).
struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  // Counted in wide characters, so this array is larger than its 8-bit counterpart and the fields
  // after it sit at other offsets. Check the code before casting, since the two forms are not
  // interchangeable.
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
typedef NMTTDISPINFOW TOOLTIPTEXTW;

namespace win32 {
// The text of the tip showing now (empty when hidden); a test reads what the user sees.
std::string TooltipShownText(HWND tooltip);
}  // namespace win32

// ---- Date-time picker.
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
#define DTS_SHORTDATECENTURYFORMAT 0x000C
// Contains the DTS_UPDOWN bit (0x0001), and the century format 0x000C likewise contains
// DTS_LONGDATEFORMAT (0x0004). Compare the whole format value instead of testing single bits.
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020
// The user sets a picker's value (DTN_DATETIMECHANGE follows), as its drop-down does.
#define DTM_USERSET (DTM_FIRST + 0x70)
// DTM_USERSET may stand before this line because a macro is expanded where it is used; it comes
// out as 0x1070, clear of the other DTM_ messages here.
#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMAT (DTM_FIRST + 5)
#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002
// Wraps like the other bases: DTN_CLOSEUP is -753, DTN_DROPDOWN -754 and DTN_DATETIMECHANGE -759.
#define DTN_FIRST2 (0U - 753U)
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)
#define DTN_DROPDOWN (DTN_FIRST2 - 1)
#define DTN_CLOSEUP (DTN_FIRST2)

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  // GDT_VALID or GDT_NONE. With GDT_NONE, possible for a DTS_SHOWNONE picker, st holds no date to
  // use.
  DWORD dwFlags;
  SYSTEMTIME st;
};
typedef NMDATETIMECHANGE* LPNMDATETIMECHANGE;

// ---- Up-down.
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
// The 16-bit form packs the upper limit into the low word of lParam and the lower limit into the
// high word. UDM_SETRANGE32 takes the lower limit in wParam and the upper in lParam, so the order
// differs as well as the size.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)
#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)
// Sent with UDN_DELTAPOS before the position changes: iPos is still the old value and iDelta the
// proposed step, so 5 and 1 announce a move to 6. The handler may alter iDelta, or return nonzero
// to stop the change.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
typedef NMUPDOWN* LPNMUPDOWN;
