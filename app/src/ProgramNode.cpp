// Node storage: every node has a word before it naming the block it lives in
// (null for a node of its own); a block goes when its last user does.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
  // One for the batch and one for each node it may still hand out or has
  // handed out: nodes are taken without touching the count.
  std::atomic<size_t> users;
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

void Release(ProgramNodeBlock* b, size_t users) {
  if (b->users.fetch_sub(users, std::memory_order_acq_rel) != users) return;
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
  Release(b, 1);
}

ProgramNodeBatch::ProgramNodeBatch(size_t capacity) {
  if (capacity == 0 || capacity > (SIZE_MAX - kBlockHeader) / kSlot) return;
  const size_t bytes = kBlockHeader + capacity * kSlot;
  void* p = ::operator new(bytes, std::nothrow);
  if (!p) return;
  block_ = new (p) ProgramNodeBlock{{capacity + 1}, bytes};
  capacity_ = capacity;
  SARN_POISON(Slot(0), capacity * kSlot);
}

ProgramNodeBatch::~ProgramNodeBatch() {
  // The batch's own share and the nodes it never handed out.
  if (block_) Release(block_, capacity_ - handed_ + 1);
}

char* ProgramNodeBatch::Slot(size_t i) const { return reinterpret_cast<char*>(block_) + kBlockHeader + i * kSlot; }

ProgramNode* ProgramNodeBatch::Take() {
  if (next_ == capacity_) return nullptr;
  char* slot = Slot(next_++);
  SARN_UNPOISON(slot, kSlot);
  ++handed_;
  *reinterpret_cast<ProgramNodeBlock**>(slot) = block_;
  // Default-initialised: the record bytes stay for the caller to fill.
  return ::new (slot + kHeader) ProgramNode;
}

char* ProgramNodeBatch::RunRoom(size_t count) {
  if (!block_ || count > capacity_ - next_) return nullptr;
  run_ = next_;
  next_ += count;
  SARN_UNPOISON(Slot(run_), count * kSlot);
  return Slot(run_);
}

void ProgramNodeBatch::SpreadRun(size_t records) {
  // From the last record down: each moves up, past the records still to move.
  char* base = Slot(run_);
  for (size_t j = records; j-- > 0;)
    std::memmove(base + j * kSlot + kHeader, base + j * sizeof(ProgramRecord), sizeof(ProgramRecord));
}

const char* ProgramNodeBatch::RunRecord(size_t i) const { return Slot(run_ + i) + kHeader; }

ProgramNode* ProgramNodeBatch::RunNode(size_t i) {
  char* slot = Slot(run_ + i);
  ++handed_;
  *reinterpret_cast<ProgramNodeBlock**>(slot) = block_;
  // The bytes moved in made the node (an aggregate of plain data); no constructor may run over them.
  auto* node = std::launder(reinterpret_cast<ProgramNode*>(slot + kHeader));
  node->pNext = nullptr;
  return node;
}
