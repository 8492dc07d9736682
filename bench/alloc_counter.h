#pragma once
#include <atomic>
#include <cstdint>

namespace trovanix::bench {
// Heap allocations made through operator new since the program started.
std::uint64_t allocationCount();
}  // namespace trovanix::bench
