/*
 * Counts heap allocations across the process. Replaced operator new overloads and the malloc
 * family each bump their own counter, then hand the work on to the C library. SoFar takes a
 * snapshot of both counters, and subtracting an earlier snapshot gives the calls made in between.
 * Plain new goes through the replaced malloc, so it counts in both totals; aligned new uses
 * aligned_alloc and counts only as operator new.
 */
#include "HeapAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

// glibc's own allocator, under the names it exports beside malloc.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);

namespace {

// Relaxed atomics are enough, because the counters are only totals shared across threads and order
// no other memory.
std::atomic<long long> operatorNewCalls{0};
std::atomic<long long> mallocCalls{0};

void* AllocateOrThrow(std::size_t size)
{
    operatorNewCalls.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request asks for one byte, so a usable non-null pointer comes back.
    if (void* pointer = std::malloc(size ? size : 1))
        return pointer;
    throw std::bad_alloc();
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    operatorNewCalls.fetch_add(1, std::memory_order_relaxed);
    // With size 40 and alignment 64, the request rounds up to (40 + 63) / 64 * 64 = 64 bytes.
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    if (void* pointer = std::aligned_alloc(align, (size + align - 1) / align * align))
        return pointer;
    throw std::bad_alloc();
}

} // namespace

HeapAllocations HeapAllocations::SoFar()
{
    return {operatorNewCalls.load(std::memory_order_relaxed), mallocCalls.load(std::memory_order_relaxed)};
}

HeapAllocations HeapAllocations::operator+(const HeapAllocations& more) const
{
    return {OperatorNew + more.OperatorNew, Malloc + more.Malloc};
}

// Later minus earlier gives the calls made between two SoFar snapshots.
HeapAllocations HeapAllocations::operator-(const HeapAllocations& earlier) const
{
    return {OperatorNew - earlier.OperatorNew, Malloc - earlier.Malloc};
}

// The program's malloc family replaces the C library's for every library it
// loads, Qt included.
extern "C" void* malloc(std::size_t size)
{
    // The call is counted before it is forwarded, so a failed allocation still counts.
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size)
{
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAlignedOrThrow(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAlignedOrThrow(size, alignment); }

// Memory from malloc and from aligned_alloc is released with free alike, so every delete form ends
// here. free is not replaced, so releases are never counted.
void operator delete(void* pointer) noexcept { std::free(pointer); }
void operator delete[](void* pointer) noexcept { std::free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { std::free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { std::free(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { std::free(pointer); }
