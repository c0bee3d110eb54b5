#include "render/D3DTexturePool.h"

#include <cstddef>

#include "platform/kit/DeviceTexture.h"

CD3DTexturePool::Pool CD3DTexturePool::sPools[kMaxPools];
int32_t CD3DTexturePool::sPoolCount = 0;
bool CD3DTexturePool::sActive = true;
std::vector<int32_t> CD3DTexturePool::sFreeIds;
int32_t CD3DTexturePool::sNextId = 0;

namespace {

// The kit's texture rasters take their device textures through the pool.
kit::DeviceTexture* TakeRasterTexture(int width, int height, int levels, kit::TextureFormat format)
{
    kit::DeviceTexture* texture = nullptr;
    CD3DTexturePool::GetTexture(width, height, levels, format, &texture);
    return texture;
}

}  // namespace

// ---- lifecycle ----------------------------------------------------------------------------------

// The active flag is set again here so that a render side started after a shutdown pools again.
void CD3DTexturePool::Initialise()
{
    sFreeIds.clear();
    sFreeIds.reserve(kIdRecyclerCapacity);
    sNextId = 0;
    sActive = true;
    kit::SetRasterTextureSource(kit::RasterTextureSource{TakeRasterTexture, PutTexture});
}

// From here the rasters take their textures from the device and give them back to it, as the
// inactive pool would.
void CD3DTexturePool::Shutdown()
{
    kit::SetRasterTextureSource(kit::RasterTextureSource{});
    for (int32_t i = 0; i < sPoolCount; ++i) {
        for (kit::DeviceTexture* texture : sPools[i].textures)
            kit::DeviceTextureRelease(texture);
        sPools[i] = Pool{};
    }
    sPoolCount = 0;
    sActive = false;
    sFreeIds.clear();
    sFreeIds.shrink_to_fit();
}

// ---- textures -----------------------------------------------------------------------------------

CD3DTexturePool::Pool* CD3DTexturePool::FindPool(int32_t size, int32_t singleLevel, kit::TextureFormat format)
{
    for (int32_t i = 0; i < sPoolCount; ++i) {
        Pool& pool = sPools[i];
        if (pool.size == size && pool.singleLevel == singleLevel && pool.format == format)
            return &pool;
    }
    return nullptr;
}

int32_t CD3DTexturePool::GetTexture(int width, int height, int levels, kit::TextureFormat format,
                                    kit::DeviceTexture** out)
{
    if (!out)
        return TEXTURE_POOL_CREATE_FAILED;
    // A pool's single-level value is compared with the level count asked for, so only requests
    // for one level are served from the pools.
    if (width == height) {
        for (int32_t i = 0; i < sPoolCount; ++i) {
            Pool& pool = sPools[i];
            if (pool.size != width || pool.singleLevel != levels || pool.format != format || pool.textures.empty())
                continue;
            *out = pool.textures.back();
            pool.textures.pop_back();
            pool.pressure--;
            return TEXTURE_POOL_OK;
        }
    }
    *out = kit::DeviceTextureCreate(width, height, levels, format);
    return *out ? TEXTURE_POOL_OK : TEXTURE_POOL_CREATE_FAILED;
}

void CD3DTexturePool::PutTexture(kit::DeviceTexture* texture)
{
    if (!texture)
        return;
    const int32_t singleLevel = kit::DeviceTextureLevelCount(texture) <= 1 ? 1 : 0;
    kit::TextureLevelDesc desc;
    if (!kit::DeviceTextureLevelDesc(texture, 0, desc)) {
        kit::DeviceTextureRelease(texture);
        return;
    }
    const bool square = desc.width == desc.height;

    if (Pool* pool = square ? FindPool(desc.width, singleLevel, desc.format) : nullptr) {
        pool->pressure++;
        if (static_cast<int32_t>(pool->textures.size()) < pool->capacity) {
            pool->textures.push_back(texture);
            return;
        }
        // Full: grow only when far more textures came back than were taken since.
        if (pool->pressure > pool->capacity * 3 / 2) {
            pool->capacity *= 2;
            pool->textures.reserve(static_cast<std::size_t>(pool->capacity));
            pool->pressure--;
            pool->textures.push_back(texture);
            return;
        }
        kit::DeviceTextureRelease(texture);
        return;
    }

    const bool pooledSize = desc.width == 64 || desc.width == 128 || desc.width == 256;
    if (sPoolCount < kMaxPools && sActive && singleLevel == 1 && square && pooledSize) {
        Pool& pool = sPools[sPoolCount++];
        pool.format = desc.format;
        pool.size = desc.width;
        pool.singleLevel = 1;
        pool.capacity = kPoolCapacity;
        pool.pressure = 0;
        pool.textures.reserve(kPoolCapacity);
        pool.textures.push_back(texture);
        return;
    }
    kit::DeviceTextureRelease(texture);
}

// ---- raster ids ---------------------------------------------------------------------------------

int32_t CD3DTexturePool::GetRasterId()
{
    if (!sFreeIds.empty()) {
        const int32_t id = sFreeIds.back();
        sFreeIds.pop_back();
        return id;
    }
    return sNextId++;
}

void CD3DTexturePool::PutRasterId(int32_t id)
{
    if (sActive)
        sFreeIds.push_back(id);
}
