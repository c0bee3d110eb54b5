/*
 * Decodes a BMP held in memory by letting SDL build a surface from it and copying that surface's
 * rows into a new image. An 8-bit surface with a palette keeps its indices and colours, while one
 * without a palette goes through a four-byte RGBA copy first. The caller sets `*why` to null
 * beforehand, because a reason already there is kept and success leaves it untouched.
 */
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/kit/Raster.h"
#include "platform/os/sdl/BmpDecode.h"

namespace kit::bmp {

namespace {

// The loader's own words, kept for the caller's trace until the next refusal on this thread.
const char* LoaderError(const char* what)
{
    thread_local char text[160];
    std::snprintf(text, sizeof text, "%s: %s", what, SDL_GetError());
    return text;
}

// The surface's pixels row by row into the image: one byte a pixel for an 8-bit image, four
// (R, G, B, A) for a 32-bit one.
bool CopyRows(SDL_Surface* surface, Image* image, int bytesPerPixel)
{
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    // Only the visible pixels are copied, as either side may pad its rows: an 8-bit row 5 pixels
    // wide moves 5 bytes even when the surface's pitch is 8.
    const size_t rowBytes = size_t(image->width) * size_t(bytesPerPixel);
    for (int y = 0; y < image->height; ++y)
        std::memcpy(image->pixels.data() + size_t(y) * size_t(image->stride),
                    pixels + size_t(y) * size_t(surface->pitch), rowBytes);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return true;
}

}  // namespace

Image* Decode(const uint8_t* data, size_t size, const char** why)
{
    if (size > size_t(SDL_MAX_SINT32)) {
        *why = "the picture is too large to read";
        return nullptr;
    }
    // SDL reads `data` in place, so the bytes must stay valid until the load below returns.
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!source) {
        *why = LoaderError("the picture's bytes cannot be opened");
        return nullptr;
    }
    // The 1 makes SDL close `source`, on failure too, so it is not closed here.
    SDL_Surface* surface = SDL_LoadBMP_RW(source, 1);
    if (!surface) {
        *why = LoaderError("the picture cannot be decoded");
        return nullptr;
    }

    Image* image = nullptr;
    const SDL_Palette* palette = surface->format->palette;
    if (surface->format->BitsPerPixel == 8 && palette) {
        image = ImageCreate(surface->w, surface->h, 8);
        if (image && ImageAllocatePixels(image)) {
            // A palette of 16 colours sets entries 0 to 15 and leaves the rest as ImageCreate made
            // them.
            const int colours = palette->ncolors < 256 ? palette->ncolors : 256;
            for (int i = 0; i < colours; ++i) {
                const SDL_Color& c = palette->colors[i];
                image->palette[size_t(i)] = Rgba{c.r, c.g, c.b, 255};
            }
            if (!CopyRows(surface, image, 1)) {
                ImageDestroy(image);
                image = nullptr;
            }
        }
    } else if (!palette) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba) {
            *why = LoaderError("the picture's pixels cannot be converted");
        } else {
            image = ImageCreate(rgba->w, rgba->h, 32);
            if (image && (!ImageAllocatePixels(image) || !CopyRows(rgba, image, 4))) {
                ImageDestroy(image);
                image = nullptr;
            }
            SDL_FreeSurface(rgba);
        }
    }
    if (!image && !*why)
        *why = "the picture has a form the kit's images do not take";
    SDL_FreeSurface(surface);
    return image;
}

}  // namespace kit::bmp
