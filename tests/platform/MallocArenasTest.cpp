// The allocator's arenas bounded: threads that allocate share them, so that the address space
// the process reserves grows with their stacks, not by 64 MB a thread.
#include "platform/MallocArenas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

uint64_t addressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word;)
        if (word == "VmSize:") {
            uint64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
    return 0;
}

} // namespace

TEST(MallocArenasTest, ThreadsThatAllocateShareTheBoundedArenas) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no arenas";
#else
    ASSERT_TRUE(BoundMallocArenas());
    EXPECT_TRUE(MallocArenasBounded());
    EXPECT_EQ(ArenaReserveForThreads(20), uint64_t(kMallocArenaLimit - 1) * kMallocArenaReserve);
    constexpr int kThreads = 12;
    std::mutex m;
    std::condition_variable cv;
    int allocated = 0;
    bool release = false;
    const uint64_t before = addressSpaceBytes();
    uint64_t during = 0;
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&] {
                // Written through, so that the compiler keeps the allocation.
                char* volatile p = static_cast<char*>(std::malloc(4096));
                p[0] = 1;
                std::unique_lock<std::mutex> lock(m);
                ++allocated;
                cv.notify_all();
                cv.wait(lock, [&] { return release; });
                std::free(p);
            });
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return allocated == kThreads; });
            during = addressSpaceBytes();
            release = true;
        }
        cv.notify_all();
        for (std::thread& t : threads)
            t.join();
    }
    // Each thread reserves its stack (RLIMIT_STACK's size, with a guard page); one arena of
    // 64 MB at the most is added for all of them.
    rlimit stack{};
    const uint64_t stackBytes = ::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
                                    ? std::max<uint64_t>(stack.rlim_cur, uint64_t(8) << 20)
                                    : uint64_t(8) << 20;
    const uint64_t stacks = kThreads * (stackBytes + (uint64_t(1) << 20));
    EXPECT_LT(during - before, stacks + kMallocArenaReserve) << (during - before) / (1 << 20) << " MB";
#endif
}
