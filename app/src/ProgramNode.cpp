// Node storage: every node has a word before it naming the block it lives in
// (null for a node of its own); a block goes when its last user does.
#include <atomic>
#include <cstdlib>
#include <new>

#include "app/ProgramRecord.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SARN_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SARN_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SARN_POISON(p, n) ((void)(p), (void)(n))
#define SARN_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

struct ProgramNodeBlock {
  std::atomic<size_t> users;  // the batch itself and each node taken
  size_t bytes;
};

namespace {

constexpr size_t kHeader = sizeof(void*);
constexpr size_t kSlot = kHeader + sizeof(ProgramNode);
constexpr size_t kBlockHeader = 16;
static_assert(sizeof(ProgramNodeBlock) <= kBlockHeader && kSlot % alignof(ProgramNode) == 0 &&
              kHeader % alignof(ProgramNode) == 0);

ProgramNodeBlock*& HeaderOf(void* node) {
  return *reinterpret_cast<ProgramNodeBlock**>(static_cast<char*>(node) - kHeader);
}

void Release(ProgramNodeBlock* b) {
  if (b->users.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  SARN_UNPOISON(b, b->bytes);
  b->~ProgramNodeBlock();
  ::operator delete(b);
}

}  // namespace

void* ProgramNode::operator new(size_t size) {
  void* p = ::operator new(kHeader + size);
  void* node = static_cast<char*>(p) + kHeader;
  HeaderOf(node) = nullptr;
  return node;
}

void* ProgramNode::operator new(size_t size, const std::nothrow_t&) noexcept {
  void* p = ::operator new(kHeader + size, std::nothrow);
  if (!p) return nullptr;
  void* node = static_cast<char*>(p) + kHeader;
  HeaderOf(node) = nullptr;
  return node;
}

void ProgramNode::operator delete(void* node) noexcept {
  if (!node) return;
  ProgramNodeBlock* b = HeaderOf(node);
  if (!b) {
    ::operator delete(static_cast<char*>(node) - kHeader);
    return;
  }
  SARN_POISON(static_cast<char*>(node) - kHeader, kSlot);
  Release(b);
}

ProgramNodeBatch::ProgramNodeBatch(size_t capacity) {
  if (capacity == 0 || capacity > (SIZE_MAX - kBlockHeader) / kSlot) return;
  const size_t bytes = kBlockHeader + capacity * kSlot;
  void* p = ::operator new(bytes, std::nothrow);
  if (!p) return;
  block_ = new (p) ProgramNodeBlock{{1}, bytes};
  capacity_ = capacity;
  SARN_POISON(static_cast<char*>(p) + kBlockHeader, capacity * kSlot);
}

ProgramNodeBatch::~ProgramNodeBatch() {
  if (block_) Release(block_);
}

ProgramNode* ProgramNodeBatch::Take() {
  if (taken_ == capacity_) return nullptr;
  char* slot = reinterpret_cast<char*>(block_) + kBlockHeader + taken_++ * kSlot;
  SARN_UNPOISON(slot, kSlot);
  block_->users.fetch_add(1, std::memory_order_relaxed);
  *reinterpret_cast<ProgramNodeBlock**>(slot) = block_;
  // Default-initialised: the record bytes stay for the caller to fill.
  return ::new (slot + kHeader) ProgramNode;
}
