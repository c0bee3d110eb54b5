/*
 * Creates, locks and releases textures whose pixels are kept in memory, and tracks the live ones
 * with their total size. Creation checks the size against the available video memory before
 * registering the texture, and release undoes both records. Writers lock one level, change its
 * pixels and unlock, which raises the version so that it differs from the one the device holds.
 */
#include "platform/kit/DeviceTexture.h"

#include <algorithm>
#include <unordered_set>

#include "platform/kit/KitDevice.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/VideoModes.h"

namespace kit {

namespace {

std::unordered_set<DeviceTexture*> gLiveTextures;
uint64_t gTextureBytes = 0;

// Counts halvings of the longer side: 256 x 64 has 9 levels, and 5 x 3 has 3 (5 x 3, 2 x 1, 1 x
// 1).
int FullChainLevels(int width, int height)
{
    int levels = 1;
    for (int size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    return levels;
}

// Used for both adding to and subtracting from gTextureBytes, so the level sizes must not change
// during a texture's life.
uint64_t TextureBytes(const DeviceTexture& texture)
{
    uint64_t bytes = 0;
    for (const auto& level : texture.levels)
        bytes += level.size();
    return bytes;
}

}  // namespace

int TextureFormatBytesPerPixel(TextureFormat format)
{
    switch (format) {
    case TextureFormat::B8G8R8A8:
    case TextureFormat::B8G8R8X8:
        return 4;
    case TextureFormat::L8:
        return 1;
    // Covers the 16-bit formats; a new format of another size needs its own case.
    default:
        return 2;
    }
}

bool TextureFormatHasAlpha(TextureFormat format)
{
    return format == TextureFormat::B8G8R8A8 || format == TextureFormat::B5G5R5A1 || format == TextureFormat::B4G4R4A4;
}

DeviceTexture* DeviceTextureCreate(int width, int height, int levels, TextureFormat format)
{
    if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize)
        return nullptr;
    const int fullChain = FullChainLevels(width, height);
    if (levels < 0 || levels > fullChain)
        return nullptr;
    if (levels == 0)
        levels = fullChain;

    auto* texture = new DeviceTexture();
    texture->width = width;
    texture->height = height;
    texture->format = format;
    texture->hasAlpha = TextureFormatHasAlpha(format);
    texture->levels.resize(levels);
    for (int i = 0; i < levels; ++i) {
        // The shorter side stops at 1 while the longer one goes on halving. An 8 x 2 B5G6R5
        // texture takes 32 + 8 + 4 + 2 = 46 bytes.
        const size_t w = std::max(1, width >> i);
        const size_t h = std::max(1, height >> i);
        texture->levels[i].assign(w * h * TextureFormatBytesPerPixel(format), 0);
    }
    const uint64_t bytes = TextureBytes(*texture);
    // Checked before the bytes are added to the total, so this texture does not count against
    // itself; as it is not registered yet, deleting it is enough.
    if (bytes > GetVideoMemory().available) {
        delete texture;
        return nullptr;
    }
    gTextureBytes += bytes;
    gLiveTextures.insert(texture);
    return texture;
}

void DeviceTextureRelease(DeviceTexture* texture)
{
    if (!texture)
        return;
    // The render state and the device let go first, while the texture still exists.
    if (RenderStateGetTexture() == texture)
        RenderStateSetTexture(nullptr);
    if (Device* device = CurrentDeviceObject())
        device->ReleaseTexture(*texture);
    gTextureBytes -= TextureBytes(*texture);
    gLiveTextures.erase(texture);
    delete texture;
}

int DeviceTextureLevelCount(const DeviceTexture* texture)
{
    return texture ? static_cast<int>(texture->levels.size()) : 0;
}

bool DeviceTextureLevelDesc(const DeviceTexture* texture, int level, TextureLevelDesc& desc)
{
    if (!texture || level < 0 || level >= DeviceTextureLevelCount(texture))
        return false;
    desc.width = std::max(1, texture->width >> level);
    desc.height = std::max(1, texture->height >> level);
    desc.format = texture->format;
    desc.size = static_cast<int>(texture->levels[level].size());
    return true;
}

uint8_t* DeviceTextureLock(DeviceTexture* texture, int level)
{
    // One lock at a time, even for the same level: a second call gets null until
    // DeviceTextureUnlock.
    if (!texture || texture->lockedLevel >= 0 || level < 0 || level >= DeviceTextureLevelCount(texture))
        return nullptr;
    texture->lockedLevel = level;
    return texture->levels[level].data();
}

void DeviceTextureUnlock(DeviceTexture* texture)
{
    if (!texture || texture->lockedLevel < 0)
        return;
    texture->lockedLevel = -1;
    // Raised after a lock used just for reading as well, since the lock does not record whether
    // pixels changed.
    ++texture->version;
}

int DeviceTextureLiveCount()
{
    return static_cast<int>(gLiveTextures.size());
}

// Puts each live texture back to its never-uploaded state: versions start at 1, so an uploaded
// version of 0 reads as out of date. Nothing is freed on the device here; the handles are simply
// dropped.
void ForgetDeviceTextureCopies()
{
    for (DeviceTexture* texture : gLiveTextures) {
        texture->deviceName = 0;
        texture->uploadedVersion = 0;
        texture->deviceSampling = 0;
    }
}

uint64_t DeviceTextureBytes()
{
    return gTextureBytes;
}

}  // namespace kit
