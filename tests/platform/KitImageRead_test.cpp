// The kit's BMP reading: the three depths it takes with their pixels, and the pictures it refuses
// before (or while) decoding them, each with its reason.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/kit/ImageRead.h"
#include "platform/kit/Raster.h"
#include "support/BmpWriter.h"
#include "support/KitFixture.h"
#include "support/TempFolder.h"

namespace {

using Pixel = std::array<uint8_t, 4>;

// Fixture whose two helpers let the tests stay free of file and depth details: one decodes bytes
// held in memory, the other turns a decoded pixel of either depth into red, green, blue, alpha.
class KitImageRead : public test::KitTest
{
protected:
    // The length is passed on its own, so zero bytes inside the picture do not end it. The caller
    // owns the image returned and gives it to ImageDestroy.
    static kit::Image* Read(const std::string& bytes, const char** why = nullptr)
    {
        return kit::ImageReadBmpBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), why);
    }

    // The pixel of a 32-bit image, or the palette colour of an 8-bit one.
    static Pixel At(const kit::Image* image, int x, int y)
    {
        // An 8-bit image stores one palette index a pixel, so the colour takes two lookups.
        // Neither branch checks x and y, which must lie inside the image.
        if (image->depth == 8) {
            const kit::Rgba& c = image->palette[image->pixels[size_t(y) * size_t(image->stride) + size_t(x)]];
            return {c.red, c.green, c.blue, c.alpha};
        }
        // Rows are found by the stride and not by width times 4, so padding at a row's end does no
        // harm.
        const uint8_t* p = image->pixels.data() + size_t(y) * size_t(image->stride) + size_t(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// A 3 x 2 picture (rows padded at 24 bits) with a colour of its own at each pixel.
test::BmpPicture Corners(int depth)
{
    test::BmpPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.depth = depth;
    // In row order, so pixel (x, y) is entry y * 3 + x: (2, 1) is entry 5, {10, 20, 30, 200}. The
    // alphas differ so that a lost or forced alpha shows.
    const Pixel colours[6] = {{250, 0, 0, 255},  {0, 250, 0, 128}, {0, 0, 250, 0},
                              {250, 250, 0, 64}, {0, 250, 250, 255}, {10, 20, 30, 200}};
    // Each pixel gets a palette entry of its own, index i for pixel i. The entries take three
    // channels, so the alphas above do not reach an 8-bit picture.
    if (depth == 8) {
        for (int i = 0; i < 6; ++i) {
            picture.palette.push_back({colours[i][0], colours[i][1], colours[i][2]});
            picture.indices.push_back(static_cast<uint8_t>(i));
        }
    } else {
        picture.pixels.assign(std::begin(colours), std::end(colours));
    }
    return picture;
}

TEST_F(KitImageRead, EightTwentyFourAndThirtyTwoBitPicturesGiveTheirPixels)
{
    const struct
    {
        const char* what;
        int depth;
        bool topDown;
        uint32_t headerSize;
        // The depth after decoding: 24-bit pictures are widened to 32 bits, 8-bit ones keep their
        // indices.
        int imageDepth;
        bool alphaKept;
    } cases[] = {
        {"8 bits, a palette", 8, false, 40, 8, false},
        {"24 bits", 24, false, 40, 32, false},
        {"24 bits, top row first", 24, true, 40, 32, false},
        {"24 bits, the longest header", 24, false, 124, 32, false},
        {"32 bits, with alpha", 32, false, 40, 32, true},
        {"32 bits, a 108-byte header", 32, false, 108, 32, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::BmpPicture picture = Corners(c.depth);
        picture.topDown = c.topDown;
        picture.headerSize = c.headerSize;
        // Starts as text so that the null check after the read proves a successful read clears the
        // reason.
        const char* why = "not cleared";
        kit::Image* image = Read(test::WriteBmp(picture), &why);
        ASSERT_NE(image, nullptr) << why;
        EXPECT_EQ(why, nullptr);
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->height, 2);
        EXPECT_EQ(image->depth, c.imageDepth);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Always taken from the 32-bit table, because the 8-bit picture fills its palette
                // and indices and leaves `pixels` empty. Using one table for both row orders also
                // proves that a top-down file does not come out flipped.
                const Pixel want = Corners(32).pixels[size_t(y * 3 + x)];
                const Pixel got = At(image, x, y);
                EXPECT_EQ(got[0], want[0]) << x << "," << y;
                EXPECT_EQ(got[1], want[1]) << x << "," << y;
                EXPECT_EQ(got[2], want[2]) << x << "," << y;
                // Pixel (1, 0) has alpha 128: it stays 128 from the 32-bit file and becomes 255
                // from the 24-bit one.
                EXPECT_EQ(got[3], c.alphaKept ? want[3] : 255) << x << "," << y;
            }
        kit::ImageDestroy(image);
    }
}

TEST_F(KitImageRead, AThirtyTwoBitPictureWithoutAlphaIsOpaque)
{
    test::BmpPicture picture = test::SolidBmp(2, 2, 20, 40, 60, 32);
    // Every alpha has to be 0 for the picture to count as opaque. A single zero among others is
    // kept, as pixel (2, 0) of Corners shows in the test above.
    for (Pixel& pixel : picture.pixels)
        pixel[3] = 0;
    kit::Image* image = Read(test::WriteBmp(picture));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(At(image, 1, 1), (Pixel{20, 40, 60, 255}));
    kit::ImageDestroy(image);
}

TEST_F(KitImageRead, PicturesTheKitDoesNotTakeGiveNoImageAndTheirReason)
{
    const std::string good = test::WriteBmp(test::SolidBmp(2, 2, 1, 2, 3));
    const std::string good8 = test::WriteBmp(Corners(8));
    test::BmpPicture wide = test::SolidBmp(1, 1, 0, 0, 0);
    // The indices still run to 5 while the header now admits two colours, so the headers pass and
    // the fault is met only while decoding.
    const std::string paletteOf2 = test::WithBmpField32(good8, test::BMP_COLOURS_USED, 2);
    // Each case spoils a valid file just enough to reach one check. The extremes guard the
    // arithmetic: height 0x80000000 has no positive counterpart in 32 bits, and offset 0xFFFFFFF0
    // plus the pixel size would wrap round to a small number. 8192 a side is within the size
    // limit, so the huge picture is refused for its missing bytes, while 8193 is refused for its
    // width.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* reason;  // a piece of the reason given
    } cases[] = {
        {"no bytes", "", "too short"},
        {"the headers cut short", good.substr(0, test::BMP_HEADERS_END - 1), "too short"},
        {"another mark", "XM" + good.substr(2), "\"BM\""},
        {"a 12-byte core header", test::WithBmpField32(good, test::BMP_HEADER_SIZE, 12), "information header"},
        {"a 64-byte header", test::WithBmpField32(good, test::BMP_HEADER_SIZE, 64), "information header"},
        {"a 124-byte header in a short file", test::WithBmpField32(good.substr(0, 100), test::BMP_HEADER_SIZE, 124),
         "past the end"},
        {"no width", test::WithBmpField32(good, test::BMP_WIDTH, 0), "width or height"},
        {"a negative width", test::WithBmpField32(good, test::BMP_WIDTH, 0xFFFFFFFEu), "width or height"},
        {"wider than a raster", test::WithBmpField32(good, test::BMP_WIDTH, 8193), "width or height"},
        {"no height", test::WithBmpField32(good, test::BMP_HEIGHT, 0), "width or height"},
        {"the lowest height", test::WithBmpField32(good, test::BMP_HEIGHT, 0x80000000u), "width or height"},
        {"two planes", test::WithBmpField16(good, test::BMP_PLANES, 2), "plane"},
        {"16 bits a pixel", test::WithBmpField16(good, test::BMP_DEPTH, 16), "bits a pixel"},
        {"4 bits a pixel", test::WithBmpField16(good8, test::BMP_DEPTH, 4), "bits a pixel"},
        {"run-length compressed", test::WithBmpField32(good8, test::BMP_COMPRESSION, 1), "compressed"},
        {"bit-field masks", test::WithBmpField32(good, test::BMP_COMPRESSION, 3), "compressed"},
        {"257 colours", test::WithBmpField32(good8, test::BMP_COLOURS_USED, 257), "more than 256"},
        {"pixels inside the palette", test::WithBmpField32(good8, test::BMP_PIXEL_OFFSET, 54 + 255 * 4), "begin inside"},
        {"pixels inside the headers", test::WithBmpField32(good, test::BMP_PIXEL_OFFSET, 20), "begin inside"},
        {"the last row one byte short", good.substr(0, good.size() - 1), "past the end"},
        {"pixels far past the end", test::WithBmpField32(good, test::BMP_PIXEL_OFFSET, 0xFFFFFFF0u), "past the end"},
        {"a huge picture in a small file",
         test::WithBmpField32(test::WithBmpField32(good, test::BMP_WIDTH, 8192), test::BMP_HEIGHT, 8192), "past the end"},
        {"an index past the two colours used", paletteOf2, "decoded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const char* why = nullptr;
        kit::Image* image = Read(c.bytes, &why);
        EXPECT_EQ(image, nullptr);
        // Null in a passing run, which ImageDestroy must accept; a picture wrongly decoded is
        // freed here.
        kit::ImageDestroy(image);
        // Stops the test before strstr, which must not be given null.
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::strstr(why, c.reason), nullptr) << why;
    }
    // A null pointer is refused even with a length that is not 0, and without a place for the
    // reason.
    EXPECT_EQ(kit::ImageReadBmpBytes(nullptr, 10), nullptr);
}

TEST_F(KitImageRead, AFileIsFoundByItsPathInAnyCaseAndReadNoFurtherThanItsPicture)
{
    test::TempFolder folder;
    folder.MakeFolder("Skins");
    // Bytes after the last row (a trailer some painters write) are not the picture's.
    folder.WriteFile("Skins/Blue.bmp", test::WriteBmp(test::SolidBmp(2, 2, 0, 0, 200)) + std::string(300, 'x'));
    // Backslashes and other letter case than on the disk, so the path has to be resolved before
    // opening, even where file names are case-sensitive.
    kit::Image* image = kit::ImageReadBmp((folder.Path() + "\\SKINS\\blue.BMP").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(At(image, 0, 0), (Pixel{0, 0, 200, 255}));
    kit::ImageDestroy(image);

    const char* why = nullptr;
    EXPECT_EQ(kit::ImageReadBmp(folder.Path("Skins/none.bmp").c_str(), &why), nullptr);
    EXPECT_STREQ(why, "the file cannot be opened");
    // Only the null is checked: some systems let a folder be opened and fail at the first read, so
    // the reason may differ.
    EXPECT_EQ(kit::ImageReadBmp(folder.Path("Skins").c_str(), &why), nullptr) << "a folder is no picture";
    // 60 bytes hold the 54 of the headers and six more, too few for two rows, so the headers are
    // read and the pixel range is what fails.
    folder.WriteFile("Skins/cut.bmp", test::WriteBmp(test::SolidBmp(2, 2, 0, 0, 200)).substr(0, 60));
    EXPECT_EQ(kit::ImageReadBmp(folder.Path("Skins/cut.bmp").c_str(), &why), nullptr);
    EXPECT_NE(std::strstr(why, "past the end"), nullptr) << why;
}

}  // namespace
