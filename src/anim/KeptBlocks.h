// The memory of the clips a ped starts and ends many times a second (the instances, their bone
// states, a clump's clip data and bones) is kept when given back, by size and alignment, and
// handed out again to the next taker of the same size, so that a game in steady state plays its
// clips without the heap.
#pragma once

#include <cstddef>
#include <new>

class CKeptBlocks
{
public:
    // A block of `size` bytes at the alignment (a kept one when there is one); null when memory
    // runs out.
    static void* Take(std::size_t size, std::align_val_t alignment) noexcept;
    // Gives back a block Take returned with the same size and alignment; null does nothing.
    static void Give(void* block, std::size_t size, std::align_val_t alignment) noexcept;
    // Frees every kept block.
    static void Release() noexcept;
};
