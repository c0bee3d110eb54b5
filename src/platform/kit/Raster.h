// Kit rasters (pixel buffers the device draws from or into) and images (pixels in memory).
//
// A texture raster keeps its pixels here, one byte buffer per mipmap level, for the device to
// upload; each unlock bumps `contentVersion` so the device knows to upload again. Camera and z
// rasters are the device's own buffers and keep only their size.
//
// Pixel layouts in a level, rows top first, `RasterLevelStride` bytes a row:
//   8888: 32-bit little-endian words 0xAARRGGBB (bytes B, G, R, A); 888: the same with A unused;
//   1555, 565, 4444, 555: 16-bit little-endian words, alpha (when there is one) in the top bits;
//   LUM8: one byte of luminance; 8-bit palette: one index byte; 4-bit palette: two indices a
//   byte, the first pixel in the low four bits. Block-compressed levels hold 8 (type 1) or 16
//   (type 3) bytes per 4 x 4 block.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/Kit.h"

namespace kit {

// Raster types (the low three bits) and the format bits OR'ed onto them.
enum : uint32_t
{
    RASTER_NORMAL = 0,
    RASTER_ZBUFFER = 1,
    RASTER_CAMERA = 2,
    RASTER_TEXTURE = 4,
    RASTER_CAMERA_TEXTURE = 5,
    RASTER_TYPE_MASK = 0x7,

    RASTER_FORMAT_DEFAULT = 0x0000,
    RASTER_FORMAT_1555 = 0x0100,
    RASTER_FORMAT_565 = 0x0200,
    RASTER_FORMAT_4444 = 0x0300,
    RASTER_FORMAT_LUM8 = 0x0400,
    RASTER_FORMAT_8888 = 0x0500,
    RASTER_FORMAT_888 = 0x0600,
    RASTER_FORMAT_555 = 0x0A00,
    RASTER_FORMAT_PIXEL_MASK = 0x0F00,
    RASTER_FORMAT_AUTO_MIPMAP = 0x1000,
    RASTER_FORMAT_PAL8 = 0x2000,
    RASTER_FORMAT_PAL4 = 0x4000,
    RASTER_FORMAT_MIPMAP = 0x8000,
};

constexpr int kMaxRasterSize = 8192;  // widths and heights above this are refused

struct Camera;

struct Raster
{
    Raster* parent = nullptr;  // the raster itself (the kit makes no sub-rasters)
    Camera* owner = nullptr;   // the camera that made the raster for itself, or null
    uint32_t type = RASTER_NORMAL;
    uint32_t format = 0;  // pixel format and palette / mipmap flags
    int width = 0;
    int height = 0;
    int depth = 0;                             // bits a pixel
    uint8_t compression = 0;                   // 0 none, 1 or 3 block-compressed
    std::vector<std::vector<uint8_t>> levels;  // texture rasters only
    std::vector<Rgba> palette;                 // 256 or 16 entries for palette formats
    bool hasAlpha = false;                     // some pixel may be less than opaque
    int lockedLevel = -1;
    uint32_t contentVersion = 0;
};

// What a raster lock is for.
enum : uint32_t
{
    RASTER_LOCK_WRITE = 0x1,
    RASTER_LOCK_READ = 0x2,
};

// A raster of `typeAndFormat` (a type above OR'ed with format bits); depth 0 takes the format's
// own. Texture rasters get zeroed pixels for one level, or for every level down to 1 x 1 with
// RASTER_FORMAT_MIPMAP. Null for sizes outside 1..kMaxRasterSize or a depth that does not suit
// the format.
Raster* RasterCreate(int width, int height, int depth, uint32_t typeAndFormat);
// As RasterCreate with a given number of levels (1 up to the full chain down to 1 x 1), and
// block-compressed when `compression` is 1 or 3 (the depth is then kept as given).
Raster* RasterCreateLevels(int width, int height, int depth, uint32_t typeAndFormat, uint8_t compression,
                           int levelCount);
// A raster a camera made for itself is first taken from the camera.
void RasterDestroy(Raster* raster);

// The pixels of a level for reading or writing until RasterUnlock; null for a raster without
// pixels here, a level it does not have, or one already locked.
uint8_t* RasterLock(Raster* raster, int level, uint32_t lockFlags);
void RasterUnlock(Raster* raster);

int RasterLevelCount(const Raster* raster);
int RasterLevelWidth(const Raster* raster, int level);
int RasterLevelHeight(const Raster* raster, int level);
// Bytes a row of the level (compressed: a row of 4 x 4 blocks).
int RasterLevelStride(const Raster* raster, int level);
// Bytes of the whole level.
int RasterLevelSize(const Raster* raster, int level);
// The bits a pixel a format uses, 0 for a format the kit does not know.
int RasterFormatDepth(uint32_t format);
// Levels of a full mipmap chain of that size.
int RasterFullChainLength(int width, int height);
// The format our device really uses for a raster of `type` asked for with `requested`: the
// device keeps every pixel format it is given, and draws palette textures as 8888.
uint32_t RasterFormatChosen(uint32_t type, uint32_t requested);

// ---- images -----------------------------------------------------------------------------------

// Pixels in memory: 32-bit images hold bytes R, G, B, A; 8-bit and 4-bit images hold palette
// indices (one a byte) and a palette of 256 or 16 colours.
struct Image
{
    int width = 0;
    int height = 0;
    int depth = 0;   // 4, 8 or 32
    int stride = 0;  // bytes a row
    std::vector<uint8_t> pixels;
    std::vector<Rgba> palette;
};

// An image without pixels; null for sizes outside 1..kMaxRasterSize or another depth.
Image* ImageCreate(int width, int height, int depth);
// Allocates zeroed pixels (and the palette of a palette image).
bool ImageAllocatePixels(Image* image);
void ImageDestroy(Image* image);
// The raster that holds the image without loss: width, height, depth and format.
bool ImageFindRasterFormat(const Image* image, uint32_t rasterType, int& width, int& height, int& depth,
                           uint32_t& format);
// Copies the image into level 0 of a texture raster of the same size (8888, 888 or an 8-bit
// palette raster from an 8-bit image). Null when it cannot.
Raster* RasterSetFromImage(Raster* raster, const Image* image);
// A texture raster of ImageFindRasterFormat's format with the image copied in; null when it
// cannot be made.
Raster* RasterCreateFromImage(const Image* image);

}  // namespace kit
