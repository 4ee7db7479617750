// The allocator of "Stream In": buffers out of one block, handed out in
// address order whatever order they come back in.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "dshow/errors.h"
#include "timeshift/SequentialAllocator.h"

namespace {

class SequentialAllocatorTest : public ::testing::Test {
 protected:
  SequentialAllocatorTest() {
    HRESULT hr = S_OK;
    alloc_ = new CSequentialAllocator(nullptr, &hr);
    alloc_->NonDelegatingAddRef();
  }
  ~SequentialAllocatorTest() override { alloc_->NonDelegatingRelease(); }

  ALLOCATOR_PROPERTIES Set(ALLOCATOR_PROPERTIES want) {
    ALLOCATOR_PROPERTIES got{};
    EXPECT_EQ(alloc_->SetProperties(&want, &got), S_OK);
    return got;
  }
  IMediaSample* Get(DWORD flags = AM_GBF_NOWAIT) {
    IMediaSample* s = nullptr;
    EXPECT_EQ(alloc_->GetBuffer(&s, nullptr, nullptr, flags), S_OK);
    return s;
  }
  static BYTE* At(IMediaSample* s) {
    BYTE* p = nullptr;
    s->GetPointer(&p);
    return p;
  }

  CSequentialAllocator* alloc_;
};

// Consecutive requests get consecutive buffers of one block, the first again
// after the last, for the pin's own properties and for aligned or prefixed ones.
TEST_F(SequentialAllocatorTest, BuffersFollowOneAnotherInOneBlock) {
  const ALLOCATOR_PROPERTIES cases[] = {{3, 0x10000, 0, 0}, {4, 1000, 16, 0}, {2, 100, 1, 8}};
  for (const ALLOCATOR_PROPERTIES& want : cases) {
    SCOPED_TRACE(::testing::Message() << want.cBuffers << " x " << want.cbBuffer << " align " << want.cbAlign
                                      << " prefix " << want.cbPrefix);
    ALLOCATOR_PROPERTIES got = Set(want);
    ASSERT_EQ(alloc_->Commit(), S_OK);
    std::vector<IMediaSample*> out;
    for (LONG i = 0; i < got.cBuffers; ++i) out.push_back(Get());
    for (LONG i = 1; i < got.cBuffers; ++i) EXPECT_EQ(At(out[i]), At(out[i - 1]) + got.cbBuffer + got.cbPrefix);
    BYTE* first = At(out[0]);
    for (IMediaSample* s : out) s->Release();
    IMediaSample* again = Get();
    EXPECT_EQ(At(again), first) << "after the last buffer comes the first";
    again->Release();
    ASSERT_EQ(alloc_->Decommit(), S_OK);
  }
}

// Buffers come back in any order; the next one out is still the one after the
// last handed out, and while it is away none is handed out.
TEST_F(SequentialAllocatorTest, TheNextBufferIsWaitedForWhileOthersAreFree) {
  Set({3, 4096, 1, 0});
  ASSERT_EQ(alloc_->Commit(), S_OK);
  IMediaSample* a = Get();
  IMediaSample* b = Get();
  IMediaSample* c = Get();
  BYTE* pa = At(a);
  BYTE* pb = At(b);
  c->Release();
  a->Release();
  b->Release();  // the free list now holds b first: the order of return is not the order out
  a = Get();
  EXPECT_EQ(At(a), pa);
  b = Get();
  EXPECT_EQ(At(b), pb);
  c = Get();
  b->Release();
  c->Release();
  // Next is a's buffer, still out, while the other two are free.
  IMediaSample* none = nullptr;
  EXPECT_EQ(alloc_->GetBuffer(&none, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
  if (none) none->Release();
  a->Release();
  a = Get();
  EXPECT_EQ(At(a), pa);
  a->Release();
}

// Each commit starts again at the lowest buffer; without a commit, and for a
// request waiting when the allocator is decommitted, there is no buffer.
TEST_F(SequentialAllocatorTest, CommitStartsAtTheFirstBufferAndDecommitEndsAWait) {
  Set({2, 512, 1, 0});
  IMediaSample* none = nullptr;
  EXPECT_EQ(alloc_->GetBuffer(&none, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
  ASSERT_EQ(alloc_->Commit(), S_OK);
  IMediaSample* a = Get();
  BYTE* first = At(a);
  a->Release();
  ASSERT_EQ(alloc_->Decommit(), S_OK);
  ASSERT_EQ(alloc_->Commit(), S_OK);
  a = Get();
  EXPECT_EQ(At(a), first);

  // The second buffer is free and the first is out: a request waits for the
  // first to come back after it, which a decommit ends.
  IMediaSample* b = Get();
  b->Release();
  HRESULT waited = S_OK;
  std::thread waiter([&] {
    IMediaSample* s = nullptr;
    waited = alloc_->GetBuffer(&s, nullptr, nullptr, 0);
    if (s) s->Release();
  });
  ASSERT_EQ(alloc_->Decommit(), S_OK);
  waiter.join();
  EXPECT_EQ(waited, VFW_E_NOT_COMMITTED);
  a->Release();

  // A waiting request is served by the buffer it waits for.
  ASSERT_EQ(alloc_->Commit(), S_OK);
  a = Get();
  b = Get();
  BYTE* got = nullptr;
  waiter = std::thread([&] {
    IMediaSample* s = nullptr;
    if (alloc_->GetBuffer(&s, nullptr, nullptr, 0) == S_OK) {
      got = At(s);
      s->Release();
    }
  });
  a->Release();
  waiter.join();
  EXPECT_EQ(got, first);
  b->Release();
}

}  // namespace
