// The heaps of the C library's allocator. Each thread that allocates gets an arena of its own,
// up to eight a core, and every arena but the first reserves 64 MB of address space at once,
// however little it holds: a program with twenty threads reserves more than a gigabyte it never
// uses, and under an address-space limit (ulimit -v) that is what runs out first. Bounded, the
// threads share the arenas there are, and the address space follows what is allocated.
#pragma once

#include <cstdint>

// The arenas at most: the first (the main thread's, grown as needed) and one that every other
// thread shares. The threads besides the window thread are the image processing's workers,
// the 3D drawing's and the toolkit's; they allocate little and seldom (their pictures are made
// before they start), so one arena keeps them off the window thread's lock without contention
// worth a second 64 MB.
constexpr int kMallocArenaLimit = 2;
// The address space an arena other than the first reserves.
constexpr uint64_t kMallocArenaReserve = uint64_t(64) << 20;

// Bounds the arenas to kMallocArenaLimit for the rest of the process. Called at start-up, before
// the program's own threads start; threads that allocated before keep the arenas they have.
// False when the allocator refused the setting.
bool BoundMallocArenas();
// Whether BoundMallocArenas has bounded them in this process.
bool MallocArenasBounded();

// The address space that `threads` threads still to start may reserve for their arenas: at most
// the bounded arenas but the first once they are bounded, else an arena each.
uint64_t ArenaReserveForThreads(uint64_t threads);
