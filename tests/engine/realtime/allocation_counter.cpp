/*
 * Replaces the global operator new and delete with versions that count, so that a test can read
 * the two totals before and after a piece of code and see whether it touched the heap. The plain
 * and aligned forms end in allocate, allocateAligned or release, and since both malloc and
 * posix_memalign memory may go to free, one release serves them all. Direct calls to malloc or
 * free are not counted.
 */
#include "allocation_counter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Relaxed order keeps the totals exact across threads but orders no other memory.
std::atomic<std::size_t> counter{0};
std::atomic<std::size_t> releases{0};

void* allocate(std::size_t size) {
    // Counted before the attempt, so a failed allocation counts too.
    counter.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    counter.fetch_add(1, std::memory_order_relaxed);
    void* p = nullptr;
    // posix_memalign refuses alignments smaller than a pointer.
    const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    if (posix_memalign(&p, align, size == 0 ? 1 : size) == 0) return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept {
    // Deleting null frees nothing and isn't counted.
    if (p != nullptr) releases.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

std::size_t vntl::test::allocationCount() {
    return counter.load(std::memory_order_relaxed);
}

std::size_t vntl::test::deallocationCount() {
    return releases.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}

void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
