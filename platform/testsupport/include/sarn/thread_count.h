// How many threads this process has, for tests that check every thread they
// started was joined.
#pragma once

#include <cstddef>

namespace sarn::test {

// Threads of this process now (a sanitizer's own helper thread started before
// the first call).
size_t ThreadCount();
// The thread count, given a few seconds to reach n while threads just joined
// leave the list.
size_t ThreadCountSettledAt(size_t n);

}  // namespace sarn::test
