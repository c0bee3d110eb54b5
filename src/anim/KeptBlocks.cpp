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
    int made = 0;  // blocks of the size made, taken or kept
};

// Kept blocks of a size that run dry grow by half of those made (at least this many).
constexpr int kLeastGrowth = 8;

void Push(KeptSize& kept, void* block)
{
    std::memcpy(block, &kept.first, sizeof(void*));
    kept.first = block;
}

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
    KeptSize* kept = Find(size, alignment, true);
    if (!kept)
        return ::operator new(size, alignment, std::nothrow);
    if (!kept->first) {
        const int more = kept->made / 2 > kLeastGrowth ? kept->made / 2 : kLeastGrowth;
        for (int i = 0; i < more; i++) {
            void* block = ::operator new(size, alignment, std::nothrow);
            if (!block)
                break;
            Push(*kept, block);
            kept->made++;
        }
        if (!kept->first)
            return nullptr;
    }
    void* block = kept->first;
    std::memcpy(&kept->first, block, sizeof(void*));
    return block;
}

void CKeptBlocks::Give(void* block, std::size_t size, std::align_val_t alignment) noexcept
{
    if (!block)
        return;
    size = Padded(size);
    KeptSize* kept = Find(size, alignment, false);
    if (!kept) {
        ::operator delete(block, alignment);
        return;
    }
    Push(*kept, block);
}

void CKeptBlocks::Release() noexcept
{
    // A size with blocks still taken keeps its entry, so that they come back to it.
    for (KeptSize& kept : gKept) {
        while (void* block = kept.first) {
            std::memcpy(&kept.first, block, sizeof(void*));
            ::operator delete(block, kept.alignment);
            kept.made--;
        }
        if (kept.made == 0)
            kept = KeptSize();
    }
}
