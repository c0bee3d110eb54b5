// A counting allocator for the benchmarks that check that a frame allocates nothing: while
// gCounting is set, every operator new adds one to gAllocations. Included by one source of a
// benchmark program (it replaces the program's global operator new and delete).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

// All of them are kept out of line: inlined, the compiler would take the malloc and free inside
// them for a mismatch with the new and delete expressions around them.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    void* block = std::malloc(size ? size : 1);
    if (!block)
        std::abort();
    return block;
}

__attribute__((noinline)) void* operator new[](std::size_t size)
{
    return operator new(size);
}

__attribute__((noinline)) void operator delete(void* block) noexcept
{
    std::free(block);
}

__attribute__((noinline)) void operator delete[](void* block) noexcept
{
    std::free(block);
}

__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

__attribute__((noinline)) void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
