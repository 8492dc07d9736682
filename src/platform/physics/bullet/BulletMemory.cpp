#include "platform/physics/bullet/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

namespace trovanix::bullet {

namespace {

// Size classes of recycled blocks; larger requests go straight to the heap.
constexpr std::size_t kClassSizes[] = {64, 128, 256, 512, 1024, 2048, 4096, 8192};
constexpr std::uint32_t kClasses = sizeof(kClassSizes) / sizeof(kClassSizes[0]);
constexpr std::uint32_t kLarge = kClasses;
// In front of every block: its class. 16 bytes keep the caller's block 16-byte aligned.
struct alignas(16) Header {
    std::uint32_t sizeClass;
};
static_assert(sizeof(Header) == 16);

struct FreeBlock {
    FreeBlock* next;
};

struct Recycler {
    std::mutex lock;
    FreeBlock* free[kClasses] = {};
    std::atomic<std::uint64_t> taken{0};
};

Recycler& recycler() {
    // Never destroyed: Bullet may free memory while the program's statics are being torn down.
    static Recycler* r = new Recycler;
    return *r;
}

void* allocate(std::size_t size) {
    Recycler& r = recycler();
    const std::size_t need = size + sizeof(Header);
    std::uint32_t c = 0;
    while (c < kClasses && kClassSizes[c] < need) ++c;
    void* raw = nullptr;
    if (c < kClasses) {
        std::lock_guard<std::mutex> hold(r.lock);
        if (FreeBlock* b = r.free[c]) {
            r.free[c] = b->next;
            raw = b;
        }
    }
    if (!raw) {
        raw = std::malloc(c < kClasses ? kClassSizes[c] : need);
        if (!raw) throw std::bad_alloc();
        r.taken.fetch_add(1, std::memory_order_relaxed);
    }
    auto* header = static_cast<Header*>(raw);
    header->sizeClass = c < kClasses ? c : kLarge;
    return header + 1;
}

void release(void* block) {
    if (!block) return;
    Header* header = static_cast<Header*>(block) - 1;
    const std::uint32_t c = header->sizeClass;
    if (c >= kClasses) {
        std::free(header);
        return;
    }
    Recycler& r = recycler();
    std::lock_guard<std::mutex> hold(r.lock);
    auto* b = reinterpret_cast<FreeBlock*>(header);
    b->next = r.free[c];
    r.free[c] = b;
}

#if defined(__SANITIZE_ADDRESS__)
#define TROVANIX_BULLET_RECYCLE 0  // recycled blocks would hide a use after free from the sanitizer
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TROVANIX_BULLET_RECYCLE 0
#endif
#endif
#ifndef TROVANIX_BULLET_RECYCLE
#define TROVANIX_BULLET_RECYCLE 1
#endif

void* allocateCounted(std::size_t size) {
    recycler().taken.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

// Before any Bullet object exists (nothing in Bullet allocates while statics are initialised).
[[maybe_unused]] const bool g_installed = [] {
    recycler();
    if (TROVANIX_BULLET_RECYCLE) btAlignedAllocSetCustom(allocate, release);
    else btAlignedAllocSetCustom(allocateCounted, std::free);
    return true;
}();

}  // namespace

std::uint64_t heapBlocksTaken() { return recycler().taken.load(std::memory_order_relaxed); }

}  // namespace trovanix::bullet
