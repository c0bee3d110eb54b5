/*
 * Describes three font textures and their pixels in two vectors matched by index, then has
 * WriteTexDictionary turn them into the bytes of one dictionary.
 */
#include "support/SolidFonts.h"

#include <cstdint>
#include <vector>

#include "support/KitStreamWriter.h"

namespace test {

std::string SolidFontDictionary()
{
    std::vector<FixtureTexture> textures(3);
    std::vector<std::vector<uint8_t>> pixels(3);
    const char* names[3][2] = {{"font2", "font2_mask"}, {"pager", "pager_mask"}, {"font1", "font1_mask"}};
    for (int i = 0; i < 3; ++i) {
        textures[size_t(i)].name = names[i][0];
        textures[size_t(i)].mask = names[i][1];
        textures[size_t(i)].width = 512;
        textures[size_t(i)].height = 256;
        // Four bytes a pixel, all 255, make 524288 bytes for each texture; this must follow the
        // width and height above.
        pixels[size_t(i)].assign(size_t(512 * 256 * 4), 255);
    }
    const std::vector<uint8_t> bytes = WriteTexDictionary(textures, pixels);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace test
