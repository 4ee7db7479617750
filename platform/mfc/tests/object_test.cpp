/*
 * Checks the run-time class records that the DYNAMIC and DYNCREATE macros attach to CObject
 * subclasses. A chain of three classes and one separate branch let the tests ask for kinds on and
 * off an object's own base chain. Lookup by name goes through the same records, and an object made
 * by name must report the record it came from.
 */
#include "mfc/object.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
};
class CCircle : public CShape {
  DECLARE_DYNCREATE(CCircle)
 public:
  int radius = 3;
};
class CDisc : public CCircle {
  DECLARE_DYNCREATE(CDisc)
};
class CLine : public CObject {
  DECLARE_DYNCREATE(CLine)
};

IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)
IMPLEMENT_DYNCREATE(CDisc, CCircle)
IMPLEMENT_DYNCREATE(CLine, CObject)

TEST(CObjectTest, IsKindOfFollowsTheBaseChain) {
  CDisc disc;
  const CObject& o = disc;
  EXPECT_TRUE(o.IsKindOf(RUNTIME_CLASS(CDisc)));
  EXPECT_TRUE(o.IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_TRUE(o.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(o.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(o.IsKindOf(RUNTIME_CLASS(CLine)));
  CCircle circle;
  EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CDisc)));
  EXPECT_STREQ(o.GetRuntimeClass()->m_lpszClassName, "CDisc");
  EXPECT_EQ(o.GetRuntimeClass()->m_nObjectSize, static_cast<int>(sizeof(CDisc)));
}

TEST(CObjectTest, CreationByClassName) {
  std::unique_ptr<CObject> o(CRuntimeClass::CreateObject("CCircle"));
  ASSERT_NE(o, nullptr);
  // This has to hold before the static_cast below, which does no check of its own.
  ASSERT_TRUE(o->IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_EQ(static_cast<CCircle*>(o.get())->radius, 3);

  CRuntimeClass* disc = CRuntimeClass::FromName("CDisc");
  // Compared by address: a class has one record, whichever way it is reached.
  ASSERT_EQ(disc, RUNTIME_CLASS(CDisc));
  std::unique_ptr<CObject> d(disc->CreateObject());
  EXPECT_EQ(d->GetRuntimeClass(), RUNTIME_CLASS(CDisc));  // the most derived class, not its base

  EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
  EXPECT_EQ(CRuntimeClass::FromName("ccircle"), nullptr);  // names are exact
  EXPECT_EQ(CRuntimeClass::FromName("CNothing"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject("CShape"), nullptr);  // DYNAMIC only: no creation
  EXPECT_EQ(CRuntimeClass::CreateObject(static_cast<LPCSTR>(nullptr)), nullptr);
}

}  // namespace
