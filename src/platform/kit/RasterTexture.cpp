/*
 * Keeps a device texture for each raster that is drawn or copied into, and converts raster pixels
 * to what the device takes. RasterDeviceTexture compares the raster's contentVersion with the one
 * stored beside its texture and, when they differ, picks a format, reuses or replaces the texture
 * and refills it. Camera-texture rasters skip the conversion: RasterRenderFast copies the current
 * frame into their texture, with the target taken from a stack of contexts. Both paths share one
 * map keyed by raster address, so ForgetRasterTexture has to run before a raster is freed.
 */
#include "platform/kit/RasterTexture.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/kit/KitDevice.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"

namespace kit {

namespace {

// A device texture together with the raster version its pixels were made from; a differing version
// means the texture is out of date.
struct Held
{
    DeviceTexture* texture = nullptr;
    uint32_t contentVersion = 0;
};

// Keyed by address and not owning the rasters. An entry's texture stays taken until it is replaced
// or forgotten.
std::unordered_map<const Raster*, Held> gHeld;
std::vector<Raster*> gContexts;
RasterTextureSource gSource;

// Uses the installed source if it has a `get`, otherwise creates the texture directly. Textures
// leave through GiveBackTexture, which makes the same choice with `put`.
DeviceTexture* TakeTexture(int width, int height, int levels, TextureFormat format)
{
    return gSource.get ? gSource.get(width, height, levels, format)
                       : DeviceTextureCreate(width, height, levels, format);
}

void GiveBackTexture(DeviceTexture* texture)
{
    if (!texture)
        return;
    if (gSource.put)
        gSource.put(texture);
    else
        DeviceTextureRelease(texture);
}

// Writes the word low byte first whatever the machine's byte order, giving B, G, R, A in memory:
// 0xFF102030 becomes 30 20 10 FF.
void PutWord(uint8_t* out, uint32_t argb)
{
    out[0] = uint8_t(argb);
    out[1] = uint8_t(argb >> 8);
    out[2] = uint8_t(argb >> 16);
    out[3] = uint8_t(argb >> 24);
}

uint32_t PaletteWord(const Rgba& c)
{
    return uint32_t(c.alpha) << 24 | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

// A 16-bit 5:6:5 colour as 0xFFRRGGBB.
uint32_t Expand565(uint16_t c)
{
    // The top bits of each channel are repeated in its low bits so that full intensity reaches
    // 255: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
    const uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Blends each colour channel by weight, rounding down, and sets alpha to opaque. With weights 2
// and 1 of 3, channels 255 and 0 give 170.
uint32_t Mix(uint32_t a, uint32_t b, int wa, int wb, int total)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * wa + cb * wb) / total) << shift;
    }
    return out;
}

// Block-compressed levels: 8-byte blocks of two 5:6:5 colours and 2-bit indices (type 1, with
// one-bit alpha when the first colour is not above the second), or 16-byte blocks of 4-bit alpha
// before such a colour block (type 3).
void DecodeBlocks(const std::vector<uint8_t>& level, int width, int height, uint8_t compression, uint8_t* out)
{
    const int blockBytes = compression == 1 ? 8 : 16;
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx) {
            // Blocks lie row by row, so in a level 8 pixels wide, block (1, 1) of type 1 starts at
            // (1 * 2 + 1) * 8 = 24.
            const size_t at = (size_t(by) * blocksWide + bx) * blockBytes;
            // Data that ends early stops the decoding; the pixels of the remaining blocks are not
            // written.
            if (at + blockBytes > level.size())
                return;
            const uint8_t* block = &level[at];
            const uint8_t* colourBlock = compression == 1 ? block : block + 8;
            const uint16_t c0 = uint16_t(colourBlock[0] | colourBlock[1] << 8);
            const uint16_t c1 = uint16_t(colourBlock[2] | colourBlock[3] << 8);
            uint32_t colours[4] = {Expand565(c0), Expand565(c1), 0, 0};
            // The order of the two colours selects the mode for type 1 alone. Type 3 carries its
            // own alpha, so it gets two blended colours in either order.
            if (c0 > c1 || compression != 1) {
                colours[2] = Mix(colours[0], colours[1], 2, 1, 3);
                colours[3] = Mix(colours[0], colours[1], 1, 2, 3);
            } else {
                colours[2] = Mix(colours[0], colours[1], 1, 1, 2);
                colours[3] = 0;  // transparent black
            }
            for (int py = 0; py < 4; ++py) {
                for (int px = 0; px < 4; ++px) {
                    const int x = bx * 4 + px, y = by * 4 + py;
                    // Blocks at the right and bottom edges reach past a level whose size is not a
                    // multiple of 4; writing those pixels would spill into the next row or beyond
                    // the buffer.
                    if (x >= width || y >= height)
                        continue;
                    // One byte per row with the leftmost pixel in the lowest two bits: 0xE4 gives
                    // indices 0, 1, 2, 3.
                    const int index = (colourBlock[4 + py] >> (px * 2)) & 0x3;
                    uint32_t argb = colours[index];
                    if (compression != 1) {
                        // Each row has two alpha bytes, the left pixel of a pair in the low four
                        // bits. Multiplying by 17 stretches 0..15 to 0..255, so 8 becomes 136.
                        const int nibble = (block[py * 2 + px / 2] >> ((px & 1) * 4)) & 0xF;
                        argb = (argb & 0x00FFFFFFu) | uint32_t(nibble * 17) << 24;
                    }
                    PutWord(out + (size_t(y) * width + x) * 4, argb);
                }
            }
        }
    }
}

// What the device keeps a raster's pixels in.
bool DeviceFormatOf(const Raster& raster, TextureFormat& format, bool& expand)
{
    // Palette and compressed rasters are expanded whatever their pixel bits say, so this is
    // settled before the switch looks at those bits.
    expand = raster.compression != 0 || (raster.format & (RASTER_FORMAT_PAL8 | RASTER_FORMAT_PAL4)) != 0;
    if (expand) {
        format = TextureFormat::B8G8R8A8;
        return true;
    }
    switch (raster.format & RASTER_FORMAT_PIXEL_MASK) {
    case RASTER_FORMAT_8888:
        format = TextureFormat::B8G8R8A8;
        return true;
    case RASTER_FORMAT_888:
        format = TextureFormat::B8G8R8X8;
        return true;
    case RASTER_FORMAT_1555:
        format = TextureFormat::B5G5R5A1;
        return true;
    case RASTER_FORMAT_565:
        format = TextureFormat::B5G6R5;
        return true;
    case RASTER_FORMAT_4444:
        format = TextureFormat::B4G4R4A4;
        return true;
    case RASTER_FORMAT_555:
        format = TextureFormat::B5G5R5X1;
        return true;
    case RASTER_FORMAT_LUM8:
        format = TextureFormat::L8;
        return true;
    }
    // Reached for a layout without a device counterpart; `format` is then left unset and must not
    // be used.
    return false;
}

// Copies (or expands) every level of the raster into the texture.
void Fill(DeviceTexture& texture, const Raster& raster, bool expand)
{
    // The texture may have fewer levels than the raster, as when mipmapping is off, so the smaller
    // count bounds the loop.
    const int levels = std::min(DeviceTextureLevelCount(&texture), RasterLevelCount(&raster));
    for (int level = 0; level < levels; ++level) {
        TextureLevelDesc desc;
        if (!DeviceTextureLevelDesc(&texture, level, desc))
            break;
        uint8_t* out = DeviceTextureLock(&texture, level);
        if (!out)
            break;
        const std::vector<uint8_t>& in = raster.levels[level];
        if (raster.compression != 0) {
            DecodeBlocks(in, desc.width, desc.height, raster.compression, out);
        } else if (expand) {
            const bool pal4 = (raster.format & RASTER_FORMAT_PAL4) != 0;
            const int stride = RasterLevelStride(&raster, level);
            for (int y = 0; y < desc.height; ++y) {
                for (int x = 0; x < desc.width; ++x) {
                    // In the 4-bit case two pixels share a byte: x = 3 reads byte 1 of the row
                    // and, being odd, takes its high four bits.
                    const size_t at = size_t(y) * stride + (pal4 ? x / 2 : x);
                    if (at >= in.size())
                        continue;
                    const int index = pal4 ? (in[at] >> ((x & 1) * 4)) & 0xF : in[at];
                    // An index past the end of the palette gives a default colour instead of
                    // reading beyond the vector.
                    const Rgba colour = size_t(index) < raster.palette.size() ? raster.palette[index] : Rgba{};
                    PutWord(out + (size_t(y) * desc.width + x) * 4, PaletteWord(colour));
                }
            }
        } else {
            // Same layout; rows may be padded in the raster.
            const int stride = RasterLevelStride(&raster, level);
            // Rows are written without gaps in the texture, while the raster is stepped by its own
            // stride, so the two offsets are computed separately.
            const size_t rowBytes = size_t(desc.width) * TextureFormatBytesPerPixel(texture.format);
            for (int y = 0; y < desc.height; ++y) {
                const size_t at = size_t(y) * stride;
                if (at + rowBytes > in.size())
                    break;
                std::copy_n(&in[at], rowBytes, out + y * rowBytes);
            }
        }
        DeviceTextureUnlock(&texture);
    }
}

// A camera-texture raster keeps no pixels of its own: its device texture is what frames were
// copied into.
DeviceTexture* CameraTexture(Raster* raster)
{
    // No version check is needed, since there are no raster pixels to compare with: the texture
    // itself is the content, and replacing it would lose the copied frame.
    auto found = gHeld.find(raster);
    if (found != gHeld.end())
        return found->second.texture;
    DeviceTexture* texture = TakeTexture(raster->width, raster->height, 1, TextureFormat::B8G8R8X8);
    if (texture)
        gHeld[raster] = Held{texture, raster->contentVersion};
    return texture;
}

}  // namespace

// Install the source before textures are taken: GiveBackTexture uses whichever source is set at
// that moment, not the one a texture came from.
void SetRasterTextureSource(const RasterTextureSource& source)
{
    gSource = source;
}

const DeviceTexture* RasterDeviceTexture(Raster* raster)
{
    if (raster && (raster->type & RASTER_TYPE_MASK) == RASTER_CAMERA_TEXTURE)
        return CameraTexture(raster);
    // A locked raster may be half written, so it yields no texture until RasterUnlock.
    if (!raster || raster->levels.empty() || raster->lockedLevel >= 0)
        return nullptr;
    auto found = gHeld.find(raster);
    if (found != gHeld.end() && found->second.contentVersion == raster->contentVersion)
        return found->second.texture;

    TextureFormat format;
    bool expand = false;
    if (!DeviceFormatOf(*raster, format, expand))
        return nullptr;
    // With mipmapping switched off the device keeps only the full-size level.
    const int levels = TextureMipmapping() ? RasterLevelCount(raster) : 1;
    DeviceTexture* texture = found != gHeld.end() ? found->second.texture : nullptr;
    // A texture of the same size, format and level count is refilled in place, so a raster whose
    // pixels change often does not need a new texture each time.
    if (!texture || texture->width != raster->width || texture->height != raster->height || texture->format != format ||
        DeviceTextureLevelCount(texture) != levels) {
        GiveBackTexture(texture);
        texture = TakeTexture(raster->width, raster->height, levels, format);
        if (!texture) {
            // The old texture was given back above, so the entry must go too, or the next call
            // would find a pointer that is no longer held.
            gHeld.erase(raster);
            return nullptr;
        }
    }
    Fill(*texture, *raster, expand);
    texture->hasAlpha = raster->hasAlpha;
    // The version is stored after filling, so the next call returns early until an unlock or image
    // copy raises it: held at 4, the texture is refilled once the raster reaches 5.
    gHeld[raster] = Held{texture, raster->contentVersion};
    return texture;
}

void ForgetRasterTexture(const Raster* raster)
{
    // Removes each occurrence, since the same raster can be pushed more than once, and does so
    // even for a raster that has no device texture.
    gContexts.erase(std::remove(gContexts.begin(), gContexts.end(), raster), gContexts.end());
    auto found = gHeld.find(raster);
    if (found == gHeld.end())
        return;
    // The render state lets go of the raster while its texture is still held, before the texture
    // is given back below.
    if (RenderStateGetRaster() == raster)
        RenderStateSetRaster(nullptr);
    GiveBackTexture(found->second.texture);
    gHeld.erase(found);
}

int RasterTextureCount()
{
    return static_cast<int>(gHeld.size());
}

// The stack stores the bare pointer and does not own the raster. Any type is accepted here;
// RasterRenderFast is what checks for a camera-texture raster.
bool RasterPushContext(Raster* raster)
{
    if (!raster)
        return false;
    gContexts.push_back(raster);
    return true;
}

bool RasterPopContext()
{
    if (gContexts.empty())
        return false;
    gContexts.pop_back();
    return true;
}

bool RasterRenderFast(Raster* source, int x, int y)
{
    Device* device = CurrentDeviceObject();
    Raster* target = gContexts.empty() ? nullptr : gContexts.back();
    // The camera must be updating because the pixels come from the frame in progress, not from the
    // source raster, which supplies just its type and size.
    if (!device || !UpdatingCamera() || !source || !target || (source->type & RASTER_TYPE_MASK) != RASTER_CAMERA ||
        (target->type & RASTER_TYPE_MASK) != RASTER_CAMERA_TEXTURE)
        return false;
    // Creates the target's texture on the first copy; later copies go into the same one.
    DeviceTexture* texture = CameraTexture(target);
    if (!texture)
        return false;
    device->CopyFrameToTexture(*texture, x, y, source->width, source->height);
    return true;
}

}  // namespace kit
