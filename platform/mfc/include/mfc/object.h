// CObject with run-time classes: IsKindOf, dynamic creation and creation by
// class name.
#pragma once

#include "win32/types.h"

class CObject;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();  // null unless the class is DYNCREATE
  CRuntimeClass* m_pBaseClass;      // null for CObject
  CRuntimeClass* m_pNextClass;      // the chain of registered classes

  CObject* CreateObject() const;                          // A new object; null when not DYNCREATE.
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;    // This class or one derived from base.
  static CRuntimeClass* FromName(LPCSTR className);       // A registered class by exact name, or null.
  static CObject* CreateObject(LPCSTR className);         // A new object of the named class, or null.
};

// Links a class into the chain that FromName searches (one static per class).
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* c);
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* c) const;  // Of class c or one derived from it.
  virtual void AssertValid() const {}

  static CRuntimeClass classCObject;

 protected:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)           \
 public:                                      \
  static CRuntimeClass class##class_name;     \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define SARN_IMPLEMENT_RUNTIMECLASS(class_name, base_name, create)                                            \
  CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, \
                                                 create, RUNTIME_CLASS(base_name), nullptr};                \
  static AFX_CLASSINIT sarn_classinit_##class_name(&class_name::class##class_name);                                  \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_name) SARN_IMPLEMENT_RUNTIMECLASS(class_name, base_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)              \
  CObject* class_name::CreateObject() { return new class_name; } \
  SARN_IMPLEMENT_RUNTIMECLASS(class_name, base_name, &class_name::CreateObject)
