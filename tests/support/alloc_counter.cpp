// Replaces the global operator new/delete of the test binary with malloc-based ones that
// count into the innermost live AllocationCounter of the calling thread.
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
// Null while no counter is alive on this thread; allocations then go uncounted.
thread_local long* tCounter = nullptr;

void* allocate(std::size_t size) {
    if (tCounter) ++*tCounter;
    // A zero-byte malloc may return null, which would look like a failure, so one byte is
    // requested instead.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (tCounter) ++*tCounter;
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc expects a multiple of the alignment: 40 bytes at alignment 32 become 64. A
    // size of zero takes one full alignment unit.
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace ot::test {
// The outer counter is saved before being replaced, so allocations under a nested counter are
// added to the inner one only.
AllocationCounter::AllocationCounter() : previous_(tCounter) {
    tCounter = &count_;
}
AllocationCounter::~AllocationCounter() {
    // Counters must end in reverse order of creation, on the thread that made them, or this
    // restores the wrong one.
    tCounter = previous_;
}
}  // namespace ot::test

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The exception must be turned into null here, since leaving a noexcept function would end the
    // program.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// Memory from aligned_alloc is released with plain free, so the aligned forms need nothing
// special.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
