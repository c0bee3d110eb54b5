// Writes the last kept frame of the kit's device as a PNG.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/os/Files.h"

namespace kit {

bool WriteFramePng(const char* path)
{
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (!path || !ReadFrame(rgba, width, height))
        return false;

    // The picture is written through the C run-time for the PNG library; its path is found as
    // every other path of the game is.
    FILE* file = std::fopen(os::ResolvePath(path).c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The frame buffer's alpha says nothing about what the window shows, so the picture is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    for (int y = 0; y < height; ++y)
        png_write_row(png, &rgba[size_t(y) * width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace kit
