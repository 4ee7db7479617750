#include "mfc/collections.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Join(const CStringList& l) {
  std::string s;
  for (POSITION p = l.GetHeadPosition(); p;) s += static_cast<LPCTSTR>(l.GetNext(p));
  return s;
}

std::string JoinBackwards(const CStringList& l) {
  std::string s;
  for (POSITION p = l.GetTailPosition(); p;) s += static_cast<LPCTSTR>(l.GetPrev(p));
  return s;
}

TEST(CListTest, InsertAndRemoveByPosition) {
  CStringList l;
  EXPECT_EQ(l.GetHeadPosition(), nullptr);
  POSITION b = l.AddTail("b");
  l.AddHead("a");
  POSITION d = l.AddTail("d");
  l.InsertBefore(d, "c");
  l.InsertAfter(d, "e");
  l.InsertBefore(nullptr, "0");  // null: at the head
  l.InsertAfter(nullptr, "f");   // null: at the tail
  EXPECT_EQ(Join(l), "0abcdef");
  EXPECT_EQ(JoinBackwards(l), "fedcba0");
  EXPECT_EQ(l.GetCount(), 7);

  l.RemoveAt(b);
  l.RemoveAt(l.GetHeadPosition());
  l.RemoveAt(l.GetTailPosition());
  EXPECT_EQ(Join(l), "acde");
  EXPECT_EQ(JoinBackwards(l), "edca");
  EXPECT_STREQ(l.RemoveHead(), "a");
  EXPECT_STREQ(l.RemoveTail(), "e");
  EXPECT_STREQ(l.GetHead(), "c");
  EXPECT_STREQ(l.GetTail(), "d");
  l.SetAt(l.GetHeadPosition(), "C");
  EXPECT_EQ(Join(l), "Cd");
  l.RemoveAt(l.GetHeadPosition());
  l.RemoveAt(l.GetHeadPosition());
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(l.GetHeadPosition(), nullptr);
  EXPECT_EQ(l.GetTailPosition(), nullptr);
  l.AddTail("x");  // head and tail are consistent again after emptying
  EXPECT_EQ(Join(l), "x");
  EXPECT_EQ(JoinBackwards(l), "x");
}

TEST(CListTest, FindFindIndexAndRemovingWhileWalking) {
  CList<int, int> l;
  for (int v : {5, 7, 5, 9}) l.AddTail(v);
  POSITION first = l.Find(5);
  ASSERT_NE(first, nullptr);
  POSITION second = l.Find(5, first);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(l.Find(5, second), nullptr);
  EXPECT_EQ(l.Find(42), nullptr);
  EXPECT_EQ(l.GetAt(l.FindIndex(3)), 9);
  EXPECT_EQ(l.FindIndex(4), nullptr);
  EXPECT_EQ(l.FindIndex(-1), nullptr);

  // The usual idiom: keep the position before GetNext moves it.
  for (POSITION p = l.GetHeadPosition(); p;) {
    POSITION here = p;
    if (l.GetNext(p) == 5) l.RemoveAt(here);
  }
  ASSERT_EQ(l.GetCount(), 2);
  EXPECT_EQ(l.GetHead(), 7);
  EXPECT_EQ(l.GetTail(), 9);

  CList<int, int> other;
  other.AddTail(1);
  other.AddTail(2);
  l.AddHead(&other);
  l.AddTail(&other);
  std::vector<int> all;
  for (POSITION p = l.GetHeadPosition(); p;) all.push_back(l.GetNext(p));
  EXPECT_EQ(all, (std::vector<int>{1, 2, 7, 9, 1, 2}));
}

TEST(CArrayTest, GrowInsertRemoveAppend) {
  CStringArray a;
  EXPECT_EQ(a.Add("x"), 0);
  EXPECT_EQ(a.Add(CString("z")), 1);
  a.InsertAt(1, "y");
  a.SetAtGrow(4, "w");  // index 3 is left empty
  ASSERT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a.GetUpperBound(), 4);
  EXPECT_STREQ(a[1], "y");
  EXPECT_TRUE(a[3].IsEmpty());
  a.RemoveAt(3);
  a.RemoveAt(0, 2);
  ASSERT_EQ(a.GetSize(), 2);
  EXPECT_STREQ(a.GetAt(0), "z");
  EXPECT_EQ(a.Append(a), 2);  // appending itself
  EXPECT_EQ(a.GetSize(), 4);
  a.InsertAt(6, "end");  // past the end: the gap is filled
  EXPECT_EQ(a.GetSize(), 7);

  CDWordArray d;
  d.SetSize(3);
  EXPECT_EQ(d[2], 0u);
  d.InsertAt(0, 7, 2);
  EXPECT_EQ(d.GetSize(), 5);
  EXPECT_EQ(d.GetData()[1], 7u);
  CDWordArray e;
  e.Copy(d);
  e.InsertAt(1, &d);
  EXPECT_EQ(e.GetSize(), 10);
  e.RemoveAll();
  EXPECT_TRUE(e.IsEmpty());
}

TEST(CMapTest, LookupReplaceRemoveAndWalk) {
  CMap<CString, LPCTSTR, int, int> m;
  m.SetAt("one", 1);
  m.SetAt("two", 2);
  m["three"] = 3;
  m.SetAt("one", 11);  // replaces
  EXPECT_EQ(m.GetCount(), 3);
  int v = -1;
  EXPECT_TRUE(m.Lookup("one", v));
  EXPECT_EQ(v, 11);
  v = -1;
  EXPECT_FALSE(m.Lookup("ONE", v));  // keys compare exactly
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(m.RemoveKey("two"));
  EXPECT_FALSE(m.RemoveKey("two"));
  m["four"] += 4;
  std::vector<std::pair<std::string, int>> seen;
  for (POSITION p = m.GetStartPosition(); p;) {
    CString k;
    int value;
    m.GetNextAssoc(p, k, value);
    seen.emplace_back(static_cast<LPCTSTR>(k), value);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"one", 11}, {"three", 3}, {"four", 4}}));
  m.RemoveAll();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.GetStartPosition(), nullptr);

  CMapPtrToPtr ptrs;
  int a = 0;
  ptrs.SetAt(&a, &a);
  void* out = nullptr;
  EXPECT_TRUE(ptrs.Lookup(&a, out));
  EXPECT_EQ(out, &a);
}

}  // namespace
