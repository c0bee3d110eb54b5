#include "anim/KeptBlocks.h"

#include <cstring>

namespace {

// The sizes kept (a few: the clip records and the bone arrays of the clumps' skeletons); blocks of
// other sizes go back to the heap. Each kept block starts with the next one's address.
constexpr int kSizes = 32;

struct KeptSize
{
    std::size_t size = 0;
    std::align_val_t alignment{};
    void* first = nullptr;
};

KeptSize gKept[kSizes];

// The kept size of the block, or null when it is not kept (and no entry is free for it when
// `make`).
KeptSize* Find(std::size_t size, std::align_val_t alignment, bool make)
{
    for (KeptSize& kept : gKept) {
        if (kept.size == size && kept.alignment == alignment)
            return &kept;
    }
    if (!make)
        return nullptr;
    for (KeptSize& kept : gKept) {
        if (kept.size == 0) {
            kept.size = size;
            kept.alignment = alignment;
            return &kept;
        }
    }
    return nullptr;
}

// Room for the link in every block.
std::size_t Padded(std::size_t size)
{
    return size < sizeof(void*) ? sizeof(void*) : size;
}

}  // namespace

void* CKeptBlocks::Take(std::size_t size, std::align_val_t alignment) noexcept
{
    size = Padded(size);
    if (KeptSize* kept = Find(size, alignment, false); kept && kept->first) {
        void* block = kept->first;
        std::memcpy(&kept->first, block, sizeof(void*));
        return block;
    }
    return ::operator new(size, alignment, std::nothrow);
}

void CKeptBlocks::Give(void* block, std::size_t size, std::align_val_t alignment) noexcept
{
    if (!block)
        return;
    size = Padded(size);
    KeptSize* kept = Find(size, alignment, true);
    if (!kept) {
        ::operator delete(block, alignment);
        return;
    }
    std::memcpy(block, &kept->first, sizeof(void*));
    kept->first = block;
}

void CKeptBlocks::Release() noexcept
{
    for (KeptSize& kept : gKept) {
        while (void* block = kept.first) {
            std::memcpy(&kept.first, block, sizeof(void*));
            ::operator delete(block, kept.alignment);
        }
        kept = KeptSize();
    }
}
