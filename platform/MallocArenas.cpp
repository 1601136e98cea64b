/*
 * Caps the allocator's arenas with mallopt; success sets a flag that the reserve estimate reads.
 */
#include "platform/MallocArenas.h"

#include <algorithm>
#include <atomic>
#include <malloc.h>

namespace {

std::atomic<bool> g_bounded{false};

} // namespace

bool BoundMallocArenas() {
    if (::mallopt(M_ARENA_MAX, kMallocArenaLimit) != 1)
        return false;
    g_bounded = true;
    return true;
}

bool MallocArenasBounded() {
    return g_bounded;
}

uint64_t ArenaReserveForThreads(uint64_t threads) {
    // Bounded, five threads reserve one shared arena: 64 MB.
    const uint64_t arenas = g_bounded ? std::min<uint64_t>(threads, kMallocArenaLimit - 1) : threads;
    return arenas * kMallocArenaReserve;
}
