/*
 * Gives objects a runtime class that can be tested for ancestry or found by name. Each
 * AFX_CLASSINIT puts its class at the head of one linked list, and FromName searches that list
 * under the same lock.
 */
#include "mfc/object.h"

#include <cstring>
#include <mutex>

namespace {

struct ClassChain {
  std::mutex lock;
  CRuntimeClass* first = nullptr;
};

ClassChain& Chain() {
  // Built on first use and not deleted, so classes can register during static initialization in
  // any order.
  static ClassChain* c = new ClassChain;
  return *c;
}

}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr,
                                       nullptr};
static AFX_CLASSINIT sarn_classinit_CObject(&CObject::classCObject);

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* c) {
  ClassChain& chain = Chain();
  std::lock_guard<std::mutex> g(chain.lock);
  c->m_pNextClass = chain.first;
  chain.first = c;
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // The walk starts at this class, so a class counts as derived from itself; a null base gives
  // FALSE.
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className) {
  if (!className) return nullptr;
  ClassChain& chain = Chain();
  std::lock_guard<std::mutex> g(chain.lock);
  for (CRuntimeClass* c = chain.first; c; c = c->m_pNextClass)
    if (strcmp(c->m_lpszClassName, className) == 0) return c;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className) {
  // FromName has released the lock by the time the factory runs. An unknown name or a class
  // without a factory gives null.
  CRuntimeClass* c = FromName(className);
  return c ? c->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }
