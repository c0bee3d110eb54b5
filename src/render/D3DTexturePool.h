// CD3DTexturePool: device textures kept for reuse instead of being released, and a recycler of
// raster ids.
//
// Square single-level textures of 64, 128 or 256 pixels are kept in up to 12 pools, one per size
// and format, and handed out again when a texture of that size, level count and format is asked
// for. A pool that is full releases what it is given, unless the puts have run well ahead of the
// takes (its pressure), in which case it doubles.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {
struct DeviceTexture;
enum class TextureFormat : uint8_t;
}  // namespace kit

// What GetTexture answers.
enum : int32_t
{
    TEXTURE_POOL_OK = 0,
    TEXTURE_POOL_CREATE_FAILED = -1,  // the device could not make the texture
};

class CD3DTexturePool
{
public:
    static constexpr int32_t kMaxPools = 12;
    static constexpr int32_t kPoolCapacity = 16;         // slots of a new pool
    static constexpr int32_t kIdRecyclerCapacity = 100;  // free ids kept before the stack grows

    // ---- lifecycle ----
    // Creates the id recycler (next fresh id 0), lets the pools take textures again and becomes
    // where the kit's texture rasters take their device textures from and give them back to;
    // start of the render side.
    static void Initialise();
    // Releases every held texture and frees the pools and the id recycler; from then on put
    // textures are released and put ids are forgotten, and the rasters use the device directly.
    // End of the render side.
    static void Shutdown();

    // ---- textures ----
    // A texture of width x height with `levels` levels (0: the whole chain) in `format` into
    // `out`: a held one when the size is square and a pool of that size, single-level value and
    // format has one, else a new one from the device. TEXTURE_POOL_CREATE_FAILED (and `out` null)
    // when the device cannot make it.
    static int32_t GetTexture(int width, int height, int levels, kit::TextureFormat format, kit::DeviceTexture** out);
    // Keeps the texture in its pool, or releases it. Null does nothing.
    static void PutTexture(kit::DeviceTexture* texture);

    // ---- raster ids ----
    // A free id when one was put back, else the next fresh id.
    static int32_t GetRasterId();
    // Keeps the id for reuse while the pool is active.
    static void PutRasterId(int32_t id);

private:
    struct Pool
    {
        kit::TextureFormat format{};
        int32_t size = 0;         // width = height in pixels
        int32_t singleLevel = 0;  // 1 for textures of one level, 0 for a mip chain
        int32_t capacity = 0;
        int32_t pressure = 0;                       // +1 on every put attempt, -1 on every successful take
        std::vector<kit::DeviceTexture*> textures;  // the held textures, a stack
    };

    static Pool* FindPool(int32_t size, int32_t singleLevel, kit::TextureFormat format);

    static Pool sPools[kMaxPools];
    static int32_t sPoolCount;
    static bool sActive;
    static std::vector<int32_t> sFreeIds;
    static int32_t sNextId;
};
