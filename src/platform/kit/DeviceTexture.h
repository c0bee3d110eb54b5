// Textures of the device itself: the pixel storage that texture rasters are drawn from, and that a
// texture pool may keep and hand out again. The kit keeps each level's pixels (so a texture
// survives the device and a null device can answer what it holds); the device uploads a texture
// when it is next drawn with after a level was unlocked.
//
// Pixel layouts, rows top first, tightly packed:
//   B8G8R8A8: 32-bit little-endian words 0xAARRGGBB; B8G8R8X8: the same, alpha unused;
//   B5G5R5A1, B5G6R5, B4G4R4A4, B5G5R5X1: 16-bit little-endian words, alpha in the top bits;
//   L8: one byte of luminance.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

enum class TextureFormat : uint8_t
{
    B8G8R8A8,
    B8G8R8X8,
    B5G5R5A1,
    B5G6R5,
    B4G4R4A4,
    B5G5R5X1,
    L8,
};

struct DeviceTexture
{
    int width = 0;  // of level 0
    int height = 0;
    TextureFormat format = TextureFormat::B8G8R8A8;
    std::vector<std::vector<uint8_t>> levels;  // level i is max(1, width >> i) x max(1, height >> i)
    bool hasAlpha = false;                     // some pixel may be less than opaque: drawing with it blends
    int lockedLevel = -1;
    uint32_t version = 1;          // raised by every unlock
    uint32_t deviceName = 0;       // the device's own handle, 0 while it holds none
    uint32_t uploadedVersion = 0;  // the version the device holds
    uint64_t deviceSampling = 0;   // the device's key of the sampling it last set on its copy, 0: none
};

struct TextureLevelDesc
{
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::B8G8R8A8;
    int size = 0;  // bytes
};

constexpr int kMaxTextureSize = 4096;  // the largest width and height the device takes

// A texture of `levels` levels (0: every level down to 1 x 1), zeroed. Null for a size outside
// 1..kMaxTextureSize, more levels than the size has, or when the available video memory is used
// up.
DeviceTexture* DeviceTextureCreate(int width, int height, int levels, TextureFormat format);
// Frees the texture and its device copy; a texture still set as the texture raster is unset.
void DeviceTextureRelease(DeviceTexture* texture);
int DeviceTextureLevelCount(const DeviceTexture* texture);
// False for a level the texture does not have.
bool DeviceTextureLevelDesc(const DeviceTexture* texture, int level, TextureLevelDesc& desc);
// The level's pixels for writing (or reading) until DeviceTextureUnlock; null for a level the
// texture does not have or while another level is locked.
uint8_t* DeviceTextureLock(DeviceTexture* texture, int level);
void DeviceTextureUnlock(DeviceTexture* texture);

// Where the texture rasters' device textures come from and go back to: the device itself
// (DeviceTextureCreate and DeviceTextureRelease) unless a source is set, such as a pool that
// keeps textures for reuse. `get` answers a texture of that size, level count and format, which
// the raster then holds alone (null when none can be had); `put` takes one back that its raster
// no longer needs. An empty source (the default) is the device.
struct RasterTextureSource
{
    DeviceTexture* (*get)(int width, int height, int levels, TextureFormat format) = nullptr;
    void (*put)(DeviceTexture* texture) = nullptr;
};
void SetRasterTextureSource(const RasterTextureSource& source);

int TextureFormatBytesPerPixel(TextureFormat format);
bool TextureFormatHasAlpha(TextureFormat format);

// Textures created and not yet released, and the bytes they hold (taken from the available video
// memory, GetVideoMemory).
int DeviceTextureLiveCount();
uint64_t DeviceTextureBytes();

}  // namespace kit
