#include "platform/kit/ImageRead.h"

#include <memory>
#include <new>

#include "platform/kit/Raster.h"
#include "platform/os/sdl/BmpDecode.h"
#include "platform/os/Files.h"

namespace kit {

namespace {

// The file header (14 bytes) and the part of every information header the checks read (40).
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kHeadersRead = kFileHeaderSize + 40;

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Checks the headers at the start of a picture file of `fileSize` bytes (`data` holds at least
// its first kHeadersRead bytes, or all of a shorter file) and gives the bytes the picture spans,
// from the start of the file to the end of its last row. False with `why` set for a picture the
// kit does not read.
bool CheckHeaders(const uint8_t* data, size_t available, uint64_t fileSize, size_t& span, const char*& why)
{
    if (available < kHeadersRead || fileSize < kHeadersRead) {
        why = "the file is too short for a picture's headers";
        return false;
    }
    if (data[0] != 'B' || data[1] != 'M') {
        why = "the file does not begin with the picture mark \"BM\"";
        return false;
    }
    const uint32_t pixelOffset = U32(data + 10);
    const uint32_t headerSize = U32(data + 14);
    const int64_t width = static_cast<int32_t>(U32(data + 18));
    const int64_t height = static_cast<int32_t>(U32(data + 22));
    const uint16_t planes = U16(data + 26);
    const uint16_t depth = U16(data + 28);
    const uint32_t compression = U32(data + 30);
    const uint32_t coloursUsed = U32(data + 46);

    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        why = "the picture's information header has a size no picture header has";
        return false;
    }
    const uint64_t headersEnd = kFileHeaderSize + uint64_t(headerSize);
    if (headersEnd > fileSize) {
        why = "the picture's information header runs past the end of the file";
        return false;
    }
    const int64_t rows = height < 0 ? -height : height;
    if (width < 1 || width > kMaxRasterSize || rows < 1 || rows > kMaxRasterSize) {
        why = "the picture's width or height is outside the sizes of the kit's rasters";
        return false;
    }
    if (planes != 1) {
        why = "the picture has other than one plane";
        return false;
    }
    if (depth != 8 && depth != 24 && depth != 32) {
        why = "the picture has other than 8, 24 or 32 bits a pixel";
        return false;
    }
    if (compression != 0) {
        why = "the picture is compressed";
        return false;
    }
    uint64_t paletteEnd = headersEnd;
    if (depth == 8) {
        if (coloursUsed > 256) {
            why = "the picture's palette has more than 256 colours";
            return false;
        }
        paletteEnd += uint64_t(coloursUsed == 0 ? 256 : coloursUsed) * 4;
    }
    if (pixelOffset < paletteEnd) {
        why = "the picture's pixels begin inside its headers or palette";
        return false;
    }
    // Rows are padded to a multiple of 4 bytes.
    const uint64_t stride = (uint64_t(width) * depth + 31) / 32 * 4;
    const uint64_t end = uint64_t(pixelOffset) + stride * uint64_t(rows);
    if (end > fileSize) {
        why = "the picture's pixels run past the end of the file";
        return false;
    }
    span = static_cast<size_t>(end);
    return true;
}

}  // namespace

Image* ImageReadBmpBytes(const uint8_t* data, size_t size, const char** why)
{
    const char* reason = nullptr;
    size_t span = 0;
    Image* image = nullptr;
    if (!data)
        reason = "there are no bytes";
    else if (CheckHeaders(data, size, size, span, reason))
        image = bmp::Decode(data, span, &reason);
    if (why)
        *why = image ? nullptr : reason;
    return image;
}

Image* ImageReadBmp(const char* path, const char** why)
{
    const char* reason = nullptr;
    Image* image = nullptr;
    os::File* file = path ? os::OpenFile(path, "rb") : nullptr;
    if (!file || !os::IsRegularFile(file)) {
        reason = kImageFileNotOpened;
    } else {
        // The headers first, so that no more is read than the picture spans.
        uint8_t headers[kHeadersRead] = {};
        const size_t got = os::ReadFile(file, headers, sizeof headers);
        const int64_t fileSize = os::GetFileSize(file);
        size_t span = 0;
        if (fileSize < 0) {
            reason = "the file's length cannot be told";
        } else if (CheckHeaders(headers, got, uint64_t(fileSize), span, reason)) {
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[span]);
            if (!bytes)
                reason = "there is no memory for the picture";
            else if (!os::SeekFile(file, 0, 0) || os::ReadFile(file, bytes.get(), span) != span)
                reason = "the picture cannot be read";
            else
                image = bmp::Decode(bytes.get(), span, &reason);
        }
    }
    os::CloseFile(file);
    if (why)
        *why = image ? nullptr : reason;
    return image;
}

}  // namespace kit
