// The allocator's arenas bounded: threads that allocate share them, so that the address space
// the process reserves grows with their stacks, not by 64 MB a thread.
#include "platform/MallocArenas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <latch>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] uint64_t addressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    uint64_t kb = 0;
    for (std::string word; kb == 0 && status >> word;)
        if (word == "VmSize:")
            status >> kb;
    return kb * 1024;
}

} // namespace

TEST(MallocArenasTest, ThreadsThatAllocateShareTheBoundedArenas) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no arenas";
#else
    ASSERT_TRUE(BoundMallocArenas());
    EXPECT_EQ(ArenaReserveForThreads(20), uint64_t(kMallocArenaLimit - 1) * kMallocArenaReserve);
    constexpr int kThreads = 12;
    std::latch allocated(kThreads + 1), release(1);
    const uint64_t before = addressSpaceBytes();
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            char* volatile p = static_cast<char*>(std::malloc(4096)); // written: the compiler keeps it
            p[0] = 1;
            allocated.count_down();
            release.wait();
            std::free(p);
        });
    allocated.arrive_and_wait();
    const uint64_t grown = addressSpaceBytes() - before;
    release.count_down();
    for (std::thread& t : threads)
        t.join();
    // Each thread reserves its stack (RLIMIT_STACK's size and a guard page); one arena of 64 MB
    // at the most is added for all of them (without the bound: one each, 768 MB).
    rlimit stack{};
    const uint64_t stackBytes =
        ::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY ? stack.rlim_cur : 8u << 20;
    EXPECT_LT(grown, kThreads * (stackBytes + (1u << 20)) + kMallocArenaReserve)
        << grown / (1 << 20) << " MB";
#endif
}
