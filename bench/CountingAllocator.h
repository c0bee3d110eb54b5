// A counting allocator for the benchmarks that check that a frame allocates nothing: while
// gCounting is set, every operator new (the over-aligned ones too) adds one to gAllocations. Included by one source of a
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

__attribute__((noinline)) void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc takes whole multiples of the alignment.
    void* block = std::aligned_alloc(align, size == 0 ? align : (size + align - 1) / align * align);
    if (!block)
        std::abort();
    return block;
}

__attribute__((noinline)) void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

__attribute__((noinline)) void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return operator new(size, alignment);
}

__attribute__((noinline)) void* operator new[](std::size_t size, std::align_val_t alignment,
                                               const std::nothrow_t&) noexcept
{
    return operator new(size, alignment);
}

__attribute__((noinline)) void operator delete(void* block, std::align_val_t) noexcept
{
    std::free(block);
}

__attribute__((noinline)) void operator delete[](void* block, std::align_val_t) noexcept
{
    std::free(block);
}

__attribute__((noinline)) void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

__attribute__((noinline)) void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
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
