// The decoder behind the kit's ImageReadBmp: SDL's own BMP loader, over bytes whose headers were
// checked. It sits with the other SDL backend sources; its interface names only the kit's types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

struct Image;

namespace bmp {

// The picture of the bytes as a kit image; null (with `why` set) when the loader refuses it or
// it comes out in a form the kit's images do not take.
Image* Decode(const uint8_t* data, size_t size, const char** why);

}  // namespace bmp

}  // namespace kit
