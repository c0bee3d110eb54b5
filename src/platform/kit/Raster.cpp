/*
 * Creates, measures, locks and frees rasters and images, and copies images into texture rasters.
 * RasterCreate works out a level count and hands over to RasterCreateLevels, which checks the
 * request, fills in defaults and allocates zeroed buffers for the types that keep pixels. The
 * RasterLevel functions give the size of those buffers, so width, height, depth and compression
 * must be set before allocation and stay as they are afterwards. RasterUnlock and
 * RasterSetFromImage raise contentVersion, which is how the device side learns that its copy is
 * stale.
 */
#include "platform/kit/Raster.h"

#include "platform/kit/Camera.h"
#include "platform/kit/PluginRegistry.h"
#include "platform/kit/RasterTexture.h"

namespace kit {

namespace {

// Decides which types get level buffers. The other types keep `levels` empty, which is what makes
// RasterLock and RasterSetFromImage refuse them.
bool HasPixelsHere(uint32_t type)
{
    return type == RASTER_TEXTURE || type == RASTER_NORMAL;
}

// Checks a depth the caller gave against the format: 565 takes 16 alone, while 888 takes 32 or 24.
bool DepthSuitsFormat(int depth, uint32_t format)
{
    const int own = RasterFormatDepth(format);
    if (own == 0)
        return false;
    if (depth == own)
        return true;
    if ((format & RASTER_FORMAT_PAL4) && depth == 8)
        return true;  // one index a byte
    // The palette flags must be ruled out because a palette format can carry 888 as well, and its
    // levels then hold indices, not 24-bit pixels.
    return (format & RASTER_FORMAT_PIXEL_MASK) == RASTER_FORMAT_888 && depth == 24 &&
           !(format & (RASTER_FORMAT_PAL8 | RASTER_FORMAT_PAL4));
}

Raster* NewRaster(int width, int height, uint32_t type, uint32_t format)
{
    auto* raster = new Raster();
    raster->parent = raster;
    raster->type = type;
    raster->format = format;
    raster->width = width;
    raster->height = height;
    // Runs with type, format and size filled in, while depth, compression and levels still hold
    // their defaults.
    CreateExtension(ObjectType::Raster, raster);
    return raster;
}

// Relies on size, depth and compression being set, since RasterLevelSize reads them. A 4 x 2
// raster of depth 32 with three levels gets buffers of 32, 8 and 4 bytes.
void AllocateLevels(Raster* raster, int levelCount)
{
    raster->levels.resize(size_t(levelCount));
    for (int level = 0; level < levelCount; ++level)
        raster->levels[size_t(level)].assign(size_t(RasterLevelSize(raster, level)), 0);
    if (raster->format & RASTER_FORMAT_PAL8)
        raster->palette.assign(256, Rgba{});
    else if (raster->format & RASTER_FORMAT_PAL4)
        raster->palette.assign(16, Rgba{});
}

}  // namespace

int RasterFullChainLength(int width, int height)
{
    // Halves the longer side, rounding down, until it is 1, in step with the shifts in
    // RasterLevelWidth: 5 x 3 goes 5, 2, 1 and gives 3 levels.
    int levels = 1;
    for (int size = width > height ? width : height; size > 1; size /= 2)
        ++levels;
    return levels;
}

int RasterFormatDepth(uint32_t format)
{
    // Palette flags are tested before the pixel layout because the levels then hold indices: PAL8
    // combined with 8888 is 8 bits a pixel, not 32.
    if (format & RASTER_FORMAT_PAL8)
        return 8;
    if (format & RASTER_FORMAT_PAL4)
        return 4;
    switch (format & RASTER_FORMAT_PIXEL_MASK) {
    case RASTER_FORMAT_DEFAULT:
    case RASTER_FORMAT_8888:
    case RASTER_FORMAT_888:
        return 32;
    case RASTER_FORMAT_1555:
    case RASTER_FORMAT_565:
    case RASTER_FORMAT_4444:
    case RASTER_FORMAT_555:
        return 16;
    case RASTER_FORMAT_LUM8:
        return 8;
    default:
        return 0;
    }
}

uint32_t RasterFormatChosen(uint32_t type, uint32_t requested)
{
    // Mipmap flags are dropped here, so a caller that wants levels has to add them to the result
    // again.
    uint32_t format = requested & (RASTER_FORMAT_PIXEL_MASK | RASTER_FORMAT_PAL8 | RASTER_FORMAT_PAL4);
    if ((type & RASTER_TYPE_MASK) == RASTER_TEXTURE && (format & RASTER_FORMAT_PIXEL_MASK) == 0)
        format |= RASTER_FORMAT_8888;
    // The device draws palette textures from 32-bit copies.
    if ((type & RASTER_TYPE_MASK) == RASTER_TEXTURE && (format & (RASTER_FORMAT_PAL8 | RASTER_FORMAT_PAL4)))
        format = RASTER_FORMAT_8888;
    return format;
}

Raster* RasterCreate(int width, int height, int depth, uint32_t typeAndFormat)
{
    const bool mipmapped = (typeAndFormat & RASTER_FORMAT_MIPMAP) != 0;
    // A size below 1 skips the chain calculation and goes on with one level; RasterCreateLevels
    // then refuses it.
    const int levels = mipmapped && width > 0 && height > 0 ? RasterFullChainLength(width, height) : 1;
    return RasterCreateLevels(width, height, depth, typeAndFormat, 0, levels);
}

Raster* RasterCreateLevels(int width, int height, int depth, uint32_t typeAndFormat, uint8_t compression,
                           int levelCount)
{
    if (width < 1 || height < 1 || width > kMaxRasterSize || height > kMaxRasterSize)
        return nullptr;
    const uint32_t type = typeAndFormat & RASTER_TYPE_MASK;
    uint32_t format = typeAndFormat & ~RASTER_TYPE_MASK;
    // Types without pixels here leave before the level count and pixel format are checked, so
    // neither can make them fail. They get no buffers, and a depth of 0 becomes 32.
    if (!HasPixelsHere(type)) {
        if (compression != 0 || (depth != 0 && depth != 16 && depth != 24 && depth != 32))
            return nullptr;
        Raster* raster = NewRaster(width, height, type, format);
        raster->depth = depth ? depth : 32;
        return raster;
    }
    // The full chain ends at 1 x 1, so an 8 x 8 raster accepts 1 to 4 levels.
    if (levelCount < 1 || levelCount > RasterFullChainLength(width, height))
        return nullptr;
    // Filled in before the depth and alpha decisions below, which both read the pixel bits. A
    // request without a layout thus becomes 32-bit with alpha.
    if ((format & RASTER_FORMAT_PIXEL_MASK) == 0)
        format |= RASTER_FORMAT_8888;
    if ((format & RASTER_FORMAT_PAL8) && (format & RASTER_FORMAT_PAL4))
        return nullptr;
    // Block sizes depend on the compression type alone, so depth is not checked against the format
    // here; RasterLevelStride never reads it for a compressed raster.
    if (compression != 0) {
        if ((compression != 1 && compression != 3) || (format & (RASTER_FORMAT_PAL8 | RASTER_FORMAT_PAL4)))
            return nullptr;
        if (depth == 0)
            depth = 16;
    } else {
        if (depth == 0)
            depth = RasterFormatDepth(format);
        if (!DepthSuitsFormat(depth, format))
            return nullptr;
    }
    Raster* raster = NewRaster(width, height, type, format);
    raster->depth = depth;
    raster->compression = compression;
    const uint32_t pixel = format & RASTER_FORMAT_PIXEL_MASK;
    // Judged from the format, not from the pixels: a palette or 8888 raster counts as having alpha
    // even if its contents are opaque.
    raster->hasAlpha = (format & (RASTER_FORMAT_PAL8 | RASTER_FORMAT_PAL4)) || pixel == RASTER_FORMAT_8888 ||
                       pixel == RASTER_FORMAT_1555 || pixel == RASTER_FORMAT_4444;
    AllocateLevels(raster, levelCount);
    return raster;
}

void RasterDestroy(Raster* raster)
{
    if (!raster)
        return;
    // Must come before the delete: the device textures are looked up by raster address, and a
    // later raster at the same address would otherwise find this one's texture.
    ForgetRasterTexture(raster);
    // The owner link is cleared before the camera is called, and the camera then lets go of the
    // raster in whichever role it holds it, so it keeps no pointer to freed memory.
    if (Camera* camera = raster->owner) {
        raster->owner = nullptr;
        if (camera->frameBuffer == raster)
            CameraSetRaster(camera, nullptr);
        if (camera->zBuffer == raster)
            CameraSetZRaster(camera, nullptr);
    }
    DestroyExtension(ObjectType::Raster, raster, nullptr);
    delete raster;
}

// Allows one locked level at a time per raster and ignores the flags. The pointer leads straight
// into the level's buffer, so writes need no copying back.
uint8_t* RasterLock(Raster* raster, int level, uint32_t)
{
    if (!raster || raster->lockedLevel >= 0 || level < 0 || level >= int(raster->levels.size()))
        return nullptr;
    raster->lockedLevel = level;
    return raster->levels[size_t(level)].data();
}

void RasterUnlock(Raster* raster)
{
    if (!raster || raster->lockedLevel < 0)
        return;
    raster->lockedLevel = -1;
    // Every unlock counts as a change, even after a lock meant for reading, and so leads to a new
    // upload when the raster is next drawn.
    ++raster->contentVersion;
}

int RasterLevelCount(const Raster* raster)
{
    return raster ? int(raster->levels.size()) : 0;
}

int RasterLevelWidth(const Raster* raster, int level)
{
    // Small levels shift down to 0 and are raised to 1: a width of 5 gives 5, 2, 1 and then 1
    // again. The raster must not be null here, unlike in RasterLevelCount.
    const int width = raster->width >> level;
    return width > 0 ? width : 1;
}

int RasterLevelHeight(const Raster* raster, int level)
{
    const int height = raster->height >> level;
    return height > 0 ? height : 1;
}

int RasterLevelStride(const Raster* raster, int level)
{
    const int width = RasterLevelWidth(raster, level);
    // Partial blocks count as whole ones: a width of 5 needs 2 blocks, which is 16 bytes for type
    // 1 and 32 for type 3.
    if (raster->compression)
        return (width + 3) / 4 * (raster->compression == 1 ? 8 : 16);
    // Rounds up to whole bytes, so 5 pixels of 4 bits take 3 bytes.
    return (width * raster->depth + 7) / 8;
}

int RasterLevelSize(const Raster* raster, int level)
{
    const int height = RasterLevelHeight(raster, level);
    const int rows = raster->compression ? (height + 3) / 4 : height;
    return RasterLevelStride(raster, level) * rows;
}

// ---- images -----------------------------------------------------------------------------------

Image* ImageCreate(int width, int height, int depth)
{
    if (width < 1 || height < 1 || width > kMaxRasterSize || height > kMaxRasterSize ||
        (depth != 4 && depth != 8 && depth != 32))
        return nullptr;
    auto* image = new Image();
    image->width = width;
    image->height = height;
    image->depth = depth;
    // 4-bit images also spend a whole byte on each index, so their stride equals the width.
    image->stride = depth == 32 ? width * 4 : width;
    CreateExtension(ObjectType::Image, image);
    return image;
}

bool ImageAllocatePixels(Image* image)
{
    if (!image)
        return false;
    // Calling this again wipes earlier pixels and palette entries back to their defaults.
    image->pixels.assign(size_t(image->stride) * size_t(image->height), 0);
    if (image->depth != 32)
        image->palette.assign(image->depth == 8 ? 256 : 16, Rgba{});
    return true;
}

void ImageDestroy(Image* image)
{
    if (!image)
        return;
    DestroyExtension(ObjectType::Image, image, nullptr);
    delete image;
}

// The output arguments are written only on success; on false they keep what the caller put in
// them.
bool ImageFindRasterFormat(const Image* image, uint32_t rasterType, int& width, int& height, int& depth,
                           uint32_t& format)
{
    if (!image || (rasterType & RASTER_TYPE_MASK) != RASTER_TEXTURE)
        return false;
    width = image->width;
    height = image->height;
    if (image->depth == 32) {
        format = RASTER_FORMAT_8888;
        depth = 32;
    } else {
        format = RASTER_FORMAT_PAL8 | RASTER_FORMAT_8888;
        depth = 8;
    }
    return true;
}

Raster* RasterSetFromImage(Raster* raster, const Image* image)
{
    // The pixel count check also turns away an image whose pixels were not allocated yet.
    if (!raster || !image || raster->levels.empty() || raster->compression || raster->width != image->width ||
        raster->height != image->height || image->pixels.size() < size_t(image->stride) * size_t(image->height))
        return nullptr;
    const uint32_t pixel = raster->format & RASTER_FORMAT_PIXEL_MASK;
    std::vector<uint8_t>& level = raster->levels[0];
    const int stride = RasterLevelStride(raster, 0);
    // Depth 32 is required besides the format because an 888 raster may have 24-bit pixels, and
    // this loop writes four bytes for each.
    if (image->depth == 32 && raster->depth == 32 && !(raster->format & (RASTER_FORMAT_PAL8 | RASTER_FORMAT_PAL4)) &&
        (pixel == RASTER_FORMAT_8888 || pixel == RASTER_FORMAT_888)) {
        for (int y = 0; y < image->height; ++y) {
            const uint8_t* source = image->pixels.data() + size_t(y) * size_t(image->stride);
            uint8_t* target = level.data() + size_t(y) * size_t(stride);
            for (int x = 0; x < image->width; ++x) {
                // Images store R, G, B, A and raster levels B, G, R, A, so red and blue change
                // places.
                target[x * 4 + 0] = source[x * 4 + 2];
                target[x * 4 + 1] = source[x * 4 + 1];
                target[x * 4 + 2] = source[x * 4 + 0];
                target[x * 4 + 3] = pixel == RASTER_FORMAT_8888 ? source[x * 4 + 3] : 255;
            }
        }
    } else if (image->depth == 8 && (raster->format & RASTER_FORMAT_PAL8) && raster->depth == 8) {
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                level[size_t(y) * size_t(stride) + size_t(x)] =
                    image->pixels[size_t(y) * size_t(image->stride) + size_t(x)];
        raster->palette = image->palette;
        // Guarantees an entry for each possible index byte, even if the image's palette was
        // shorter.
        raster->palette.resize(256);
    } else {
        return nullptr;
    }
    // The pixels were written without RasterLock, so the version has to be raised by hand for the
    // device to notice.
    ++raster->contentVersion;
    return raster;
}

Raster* RasterCreateFromImage(const Image* image)
{
    int width = 0;
    int height = 0;
    int depth = 0;
    uint32_t format = 0;
    if (!ImageFindRasterFormat(image, RASTER_TEXTURE, width, height, depth, format))
        return nullptr;
    Raster* raster = RasterCreate(width, height, depth, RASTER_TEXTURE | format);
    // A raster that could not be filled is destroyed here, so the caller gets either a complete
    // raster or null and has nothing to clean up.
    if (raster && !RasterSetFromImage(raster, image)) {
        RasterDestroy(raster);
        raster = nullptr;
    }
    return raster;
}

}  // namespace kit
