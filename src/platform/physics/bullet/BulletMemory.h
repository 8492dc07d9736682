#pragma once
// Bullet's memory. Bullet takes its memory through one process-wide hook; this backend sets it
// once, at start-up, to a recycler: blocks Bullet frees are kept by size and handed out again, so
// that the pair bookkeeping Bullet does whenever two objects come near each other (small arrays
// made and freed per pair) stops reaching the system heap once a level has warmed up.

#include <cstdint>

namespace trovanix::bullet {

// Blocks Bullet's memory took from the system heap since the program started.
std::uint64_t heapBlocksTaken();

}  // namespace trovanix::bullet
