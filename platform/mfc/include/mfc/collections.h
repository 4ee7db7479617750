// The class library's collections: CArray and CList templates and their
// typed forms (CStringArray, CByteArray, CPtrList ...), and CMap.
#pragma once

#include <cassert>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mfc/cstring.h"
#include "mfc/object.h"

// A place in a CList: null before the head and after the tail.
struct SarnPosition;
typedef SarnPosition* POSITION;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(data_.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return data_.empty(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // New elements are value-initialised; growBy is accepted and ignored.
  void SetSize(INT_PTR size, INT_PTR growBy = -1) {
    (void)growBy;
    data_.resize(static_cast<size_t>(size < 0 ? 0 : size));
  }
  void FreeExtra() { data_.shrink_to_fit(); }
  void RemoveAll() { data_.clear(); }

  const TYPE& GetAt(INT_PTR i) const { return data_[Elem(i)]; }
  TYPE& GetAt(INT_PTR i) { return data_[Elem(i)]; }
  void SetAt(INT_PTR i, ARG_TYPE e) { data_[Elem(i)] = e; }
  TYPE& ElementAt(INT_PTR i) { return data_[Elem(i)]; }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return GetAt(i); }
  const TYPE* GetData() const { return data_.data(); }
  TYPE* GetData() { return data_.data(); }

  void SetAtGrow(INT_PTR i, ARG_TYPE e) {  // Grows the array to hold index i.
    if (i >= GetSize()) SetSize(i + 1);
    SetAt(i, e);
  }
  INT_PTR Add(ARG_TYPE e) {  // Answers the new element's index.
    data_.push_back(e);
    return GetUpperBound();
  }
  INT_PTR Append(const CArray& src) {  // Answers the index of the first appended element.
    INT_PTR first = GetSize();
    std::vector<TYPE> copy(src.data_);  // src may be this array
    data_.insert(data_.end(), copy.begin(), copy.end());
    return first;
  }
  void Copy(const CArray& src) {
    if (&src != this) data_ = src.data_;
  }
  // Inserts count copies of e at i (past the end: the gap is value-initialised).
  void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR count = 1) {
    if (i > GetSize()) SetSize(i);
    TYPE copy(e);
    data_.insert(data_.begin() + Index(i), static_cast<size_t>(count), copy);
  }
  void InsertAt(INT_PTR i, const CArray* src) {
    if (i > GetSize()) SetSize(i);
    std::vector<TYPE> copy(src->data_);
    data_.insert(data_.begin() + Index(i), copy.begin(), copy.end());
  }
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    assert(i >= 0 && count >= 0 && i + count <= GetSize());
    data_.erase(data_.begin() + Index(i), data_.begin() + Index(i + count));
  }

 private:
  // Indexes are checked in debug builds, as the class library asserts them.
  size_t Index(INT_PTR i) const {
    assert(i >= 0 && i <= GetSize());
    return static_cast<size_t>(i);
  }
  size_t Elem(INT_PTR i) const {
    assert(i >= 0 && i < GetSize());
    return static_cast<size_t>(i);
  }
  std::vector<TYPE> data_;
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  struct Node {
    Node* next;
    Node* prev;
    TYPE data;
  };

 public:
  CList() = default;
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return count_; }
  INT_PTR GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }

  TYPE& GetHead() { return Check(head_)->data; }
  const TYPE& GetHead() const { return Check(head_)->data; }
  TYPE& GetTail() { return Check(tail_)->data; }
  const TYPE& GetTail() const { return Check(tail_)->data; }

  POSITION AddHead(ARG_TYPE e) { return InsertBefore(GetHeadPosition(), e); }
  POSITION AddTail(ARG_TYPE e) { return InsertAfter(GetTailPosition(), e); }
  void AddHead(const CList* other) {  // Keeps other's order.
    for (POSITION p = other->GetTailPosition(); p;) AddHead(other->GetPrev(p));
  }
  void AddTail(const CList* other) {
    for (POSITION p = other->GetHeadPosition(); p;) AddTail(other->GetNext(p));
  }
  TYPE RemoveHead() {  // The list must not be empty.
    TYPE e(std::move(Check(head_)->data));
    Unlink(head_);
    return e;
  }
  TYPE RemoveTail() {
    TYPE e(std::move(Check(tail_)->data));
    Unlink(tail_);
    return e;
  }
  void RemoveAll() {
    while (head_) Unlink(head_);
  }

  POSITION GetHeadPosition() const { return Pos(head_); }
  POSITION GetTailPosition() const { return Pos(tail_); }
  // The element at pos; pos moves to the next (null after the tail).
  TYPE& GetNext(POSITION& pos) {
    Node* n = Check(At(pos));
    pos = Pos(n->next);
    return n->data;
  }
  const TYPE& GetNext(POSITION& pos) const {
    Node* n = Check(At(pos));
    pos = Pos(n->next);
    return n->data;
  }
  TYPE& GetPrev(POSITION& pos) {
    Node* n = Check(At(pos));
    pos = Pos(n->prev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& pos) const {
    Node* n = Check(At(pos));
    pos = Pos(n->prev);
    return n->data;
  }
  TYPE& GetAt(POSITION pos) { return Check(At(pos))->data; }
  const TYPE& GetAt(POSITION pos) const { return Check(At(pos))->data; }
  void SetAt(POSITION pos, ARG_TYPE e) { Check(At(pos))->data = e; }
  void RemoveAt(POSITION pos) { Unlink(Check(At(pos))); }

  // A null pos inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION pos, ARG_TYPE e) {
    Node* at = At(pos);
    Node* n = new Node{at ? at : head_, at ? at->prev : nullptr, TYPE(e)};
    Link(n);
    return Pos(n);
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE e) {
    Node* at = At(pos);
    Node* n = new Node{at ? at->next : nullptr, at ? at : tail_, TYPE(e)};
    Link(n);
    return Pos(n);
  }

  // The first element equal to e after startAfter (null: from the head), or null.
  POSITION Find(ARG_TYPE e, POSITION startAfter = nullptr) const {
    for (Node* n = startAfter ? At(startAfter)->next : head_; n; n = n->next)
      if (n->data == e) return Pos(n);
    return nullptr;
  }
  POSITION FindIndex(INT_PTR index) const {  // null when out of range
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index--) n = n->next;
    return Pos(n);
  }

 private:
  static Node* At(POSITION p) { return reinterpret_cast<Node*>(p); }
  static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
  static Node* Check(Node* n) {
    assert(n);
    return n;
  }
  void Link(Node* n) {  // n's next and prev are set; hook it between them
    (n->prev ? n->prev->next : head_) = n;
    (n->next ? n->next->prev : tail_) = n;
    ++count_;
  }
  void Unlink(Node* n) {
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    --count_;
    delete n;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  INT_PTR count_ = 0;
};

// A hashed map; positions walk the entries in the order they were added.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
  struct Node {
    Node* next;
    Node* prev;
    KEY key;
    VALUE value;
  };

 public:
  CMap() = default;
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return static_cast<INT_PTR>(index_.size()); }
  INT_PTR GetSize() const { return GetCount(); }
  BOOL IsEmpty() const { return index_.empty(); }

  BOOL Lookup(ARG_KEY key, VALUE& value) const {  // FALSE (value untouched) when absent.
    auto it = index_.find(KEY(key));
    if (it == index_.end()) return FALSE;
    value = it->second->value;
    return TRUE;
  }
  VALUE& operator[](ARG_KEY key) {  // Adds a value-initialised entry when absent.
    KEY k(key);
    auto it = index_.find(k);
    if (it != index_.end()) return it->second->value;
    Node* n = new Node{nullptr, tail_, k, VALUE()};
    (tail_ ? tail_->next : head_) = n;
    tail_ = n;
    index_.emplace(std::move(k), n);
    return n->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {  // FALSE when absent.
    auto it = index_.find(KEY(key));
    if (it == index_.end()) return FALSE;
    Node* n = it->second;
    index_.erase(it);
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    delete n;
    return TRUE;
  }
  void RemoveAll() {
    for (Node* n = head_; n;) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    head_ = tail_ = nullptr;
    index_.clear();
  }

  POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(head_); }  // null when empty
  // The entry at pos; pos moves to the next one (null after the last).
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    Node* n = reinterpret_cast<Node*>(pos);
    assert(n);
    key = n->key;
    value = n->value;
    pos = reinterpret_cast<POSITION>(n->next);
  }

 private:
  std::unordered_map<KEY, Node*> index_;
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
};

class CStringArray : public CArray<CString, const CString&> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CStringList : public CList<CString, const CString&> {};
class CPtrList : public CList<void*, void*> {};
class CObList : public CList<CObject*, CObject*> {};
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {};
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
