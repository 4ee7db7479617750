// BSTR and VARIANT for property bags (strings, integers, class ids as strings).
#pragma once

#include "com/unknown.h"

typedef OLECHAR* BSTR;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1, wReserved2, wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    VARIANT_BOOL boolVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    BSTR bstrVal;
    IUnknown* punkVal;
  };
};
typedef VARIANT VARIANTARG;

// A new BSTR holding a copy of the text (length-prefixed); null for null text
// or when memory runs out.
SARN_API BSTR SysAllocString(const OLECHAR* text);
SARN_API BSTR SysAllocStringLen(const OLECHAR* text, UINT len);
SARN_API void SysFreeString(BSTR bstr);
SARN_API UINT SysStringLen(BSTR bstr);  // characters, without the NUL
SARN_API void VariantInit(VARIANT* v);
// Frees what the variant owns (string, interface) and makes it VT_EMPTY.
SARN_API HRESULT VariantClear(VARIANT* v);
// A deep copy of src into dst (dst is cleared first).
SARN_API HRESULT VariantCopy(VARIANT* dst, const VARIANT* src);
