// Basic types, results and error codes of the kernel services.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define CDECL
#define FAR
#define NEAR
#define CONST const
#define IN
#define OUT
#define OPTIONAL

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed at 32 bits: where long is 64 bits wide, as on 64-bit Linux, using it here would change the
// structure sizes asserted below.
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int INT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
// On Linux wchar_t takes four bytes, not the two of Windows, so byte counts need sizeof(WCHAR) and
// UTF-16 data cannot be copied straight into these strings.
typedef wchar_t WCHAR;
typedef char TCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORDLONG;
typedef uint64_t DWORD64;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef BYTE BOOLEAN;

typedef intptr_t INT_PTR;
// Wide enough for a pointer; passing a pointer through DWORD or LONG instead would drop its upper
// half in a 64-bit build.
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef intptr_t SSIZE_T;

typedef UINT_PTR WPARAM;
// Signed, unlike WPARAM, so widening a negative LONG into it keeps the value.
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
// Must stay signed: SUCCEEDED and FAILED test only the sign, which is the severity bit.
typedef int32_t HRESULT;
typedef DWORD LCID;
typedef WORD LANGID;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* LPBOOL;
typedef BOOL* PBOOL;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef UINT* PUINT;
typedef int* LPINT;
typedef CHAR* LPSTR;
typedef CHAR* PSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

// Gives each handle kind a pointer to its own structure type, so passing an HDC where an HWND is
// wanted fails to compile. Handles that are plain void* lack this check.
#define DECLARE_HANDLE(name) \
  struct name##__ {          \
    int unused;              \
  };                         \
  typedef struct name##__* name

typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef void* HGDIOBJ;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
// The same type as HINSTANCE, so the two mix without a cast and cannot be told apart by overloads.
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
DECLARE_HANDLE(HACCEL);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HMONITOR);
DECLARE_HANDLE(HRAWINPUT);
typedef void* HDEVNOTIFY;

// Differs from NULL, so a check for one failure value does not catch the other.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

#define MAKEWORD(a, b) \
  (static_cast<WORD>((static_cast<BYTE>((DWORD_PTR)(a) & 0xff)) | (static_cast<WORD>(static_cast<BYTE>((DWORD_PTR)(b) & 0xff))) << 8))
// The high half is shifted as a DWORD, which avoids overflow of a signed int. MAKELONG(0x5678,
// 0x1234) gives 0x12345678; a high word of 0x8000 or more gives a negative LONG.
#define MAKELONG(a, b) \
  (static_cast<LONG>((static_cast<WORD>((DWORD_PTR)(a) & 0xffff)) | (static_cast<DWORD>(static_cast<WORD>((DWORD_PTR)(b) & 0xffff))) << 16))
// The result is unsigned: a packed coordinate of -5 comes back as 65531 until it is cast to SHORT.
#define LOWORD(l) (static_cast<WORD>((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>(((DWORD_PTR)(w) >> 8) & 0xff))
// The step through DWORD zero-extends. MAKELONG(0, 0x8000) is negative, and widening it directly
// to 64 bits would fill the upper half with ones; this yields 0x80000000.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))

// Red lies in the lowest byte and blue in the third, so RGB(255, 128, 0) is 0x000080FF. Each
// component is cut to eight bits, so 256 becomes 0.
#define RGB(r, g, b) \
  (static_cast<COLORREF>((static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE((static_cast<WORD>(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

#pragma pack(push, 4)
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct POINTS {
  SHORT x;
  SHORT y;
};
// Two DWORDs need only four-byte alignment, so a pointer to this may not be aligned for a
// ULONGLONG. Combine the halves through ULARGE_INTEGER rather than by a pointer cast.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
#pragma pack(pop)
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef FILETIME* LPFILETIME;
typedef SYSTEMTIME* LPSYSTEMTIME;
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SYSTEMTIME) == 16 && sizeof(FILETIME) == 8);

// The halves overlay QuadPart low part first, which fits a little-endian machine: 0x100000002
// reads as LowPart 2 and HighPart 1. HighPart carries the sign, so -1 reads as 0xFFFFFFFF and -1.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;
typedef ULARGE_INTEGER* PULARGE_INTEGER;

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
// The fields add up to 4 + 2 + 2 + 8 bytes, so this also proves there is no padding, which the
// bytewise comparison below relies on.
static_assert(sizeof(GUID) == 16);
// An alias and not a new type, so the compiler accepts an IID where a CLSID is expected.
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef GUID* LPGUID;
typedef CLSID* LPCLSID;
inline bool operator==(const GUID& a, const GUID& b) {
  const BYTE* x = reinterpret_cast<const BYTE*>(&a);
  const BYTE* y = reinterpret_cast<const BYTE*>(&b);
  for (int i = 0; i < 16; ++i)
    if (x[i] != y[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline BOOL IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Standard access rights shared by every kind of object.
#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u
#define WRITE_DAC 0x00040000u
#define WRITE_OWNER 0x00080000u
#define SYNCHRONIZE 0x00100000u
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
// STANDARD_RIGHTS_REQUIRED with SYNCHRONIZE added: 0x000F0000 | 0x00100000.
#define STANDARD_RIGHTS_ALL 0x001F0000u

// HRESULTs.
#define _HRESULT_TYPEDEF_(x) (static_cast<HRESULT>(static_cast<uint32_t>(x)))
#define S_OK ((HRESULT)0)
// Counts as success for SUCCEEDED, so code that must tell it from S_OK has to compare the value
// itself.
#define S_FALSE ((HRESULT)1)
#define E_UNEXPECTED _HRESULT_TYPEDEF_(0x8000FFFFu)
#define E_NOTIMPL _HRESULT_TYPEDEF_(0x80004001u)
#define E_OUTOFMEMORY _HRESULT_TYPEDEF_(0x8007000Eu)
#define E_INVALIDARG _HRESULT_TYPEDEF_(0x80070057u)
#define E_NOINTERFACE _HRESULT_TYPEDEF_(0x80004002u)
#define E_POINTER _HRESULT_TYPEDEF_(0x80004003u)
#define E_HANDLE _HRESULT_TYPEDEF_(0x80070006u)
#define E_ABORT _HRESULT_TYPEDEF_(0x80004004u)
#define E_FAIL _HRESULT_TYPEDEF_(0x80004005u)
#define E_ACCESSDENIED _HRESULT_TYPEDEF_(0x80070005u)
#define E_PENDING _HRESULT_TYPEDEF_(0x8000000Au)
#define SUCCEEDED(hr) ((static_cast<HRESULT>(hr)) >= 0)
#define FAILED(hr) ((static_cast<HRESULT>(hr)) < 0)
#define FACILITY_WIN32 7
// Zero stays S_OK, and a value already negative as an HRESULT passes through unchanged. Otherwise
// the low 16 bits get facility 7 and the failure bit: 5 becomes 0x80070005, which is
// E_ACCESSDENIED. The argument is evaluated more than once, so give it no side effects.
#define HRESULT_FROM_WIN32(x) \
  ((static_cast<HRESULT>(x)) <= 0 ? (static_cast<HRESULT>(x)) : static_cast<HRESULT>(((x) & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u))
// The parts are not masked, so a code above 0xFFFF would spill into the facility bits.
#define MAKE_HRESULT(sev, fac, code) \
  (static_cast<HRESULT>((static_cast<uint32_t>(sev) << 31) | (static_cast<uint32_t>(fac) << 16) | static_cast<uint32_t>(code)))
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)

// Win32 error codes.
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
// WriteFileAtomic reports this instead of ERROR_FILE_NOT_FOUND when creating its temporary meets
// ENOENT, since then the folder is what is missing.
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_DRIVE 15L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
// ErrnoToWin32 also falls back to this for any errno it has no case for.
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_BAD_NETPATH 53L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_NOT_LOCKED 158L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define WAIT_TIMEOUT_ERROR 258L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_TIMEOUT 1460L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_REGISTRY_CORRUPT 1015L
#define ERROR_KEY_DELETED 1018L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANCELLED 1223L

extern "C++" {
// Meaningful only after a call has reported failure: WriteWinFileAtomic, for one, does not reset
// the code when it succeeds.
DWORD GetLastError();
void SetLastError(DWORD code);
}
