// The player's skins: the built-in look "models/generic/player.bmp" (the player's own clothes
// picture) and two skins of the folder "skins" that the player-setup page lists, laid out as the
// player model's clothes picture is (face band at the top, shoes at the foot): a dock hand in a
// bright orange jacket at 24 bits a pixel, and a night courier in dark green, 8 bits a pixel with
// a palette of its own.
#include <string>

#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"
#include "support/BmpWriter.h"

namespace sample {

namespace {

constexpr Colour kPlayerClothes{60, 70, 110, 255};
constexpr Colour kPlayerFace{222, 180, 150, 255};

test::BmpPicture TrueColour(const Picture& picture)
{
    test::BmpPicture bmp;
    bmp.width = picture.Width();
    bmp.height = picture.Height();
    bmp.depth = 24;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Colour c = picture.Get(x, y);
            bmp.pixels.push_back({c.r, c.g, c.b, 255});
        }
    return bmp;
}

// The picture with each colour in a palette of its own (at most 256 colours, which the painters
// below keep to).
test::BmpPicture Paletted(const Picture& picture)
{
    test::BmpPicture bmp;
    bmp.width = picture.Width();
    bmp.height = picture.Height();
    bmp.depth = 8;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Colour c = picture.Get(x, y);
            size_t index = 0;
            while (index < bmp.palette.size() &&
                   (bmp.palette[index][0] != c.r || bmp.palette[index][1] != c.g || bmp.palette[index][2] != c.b))
                ++index;
            if (index == bmp.palette.size() && index < 256)
                bmp.palette.push_back({c.r, c.g, c.b});
            bmp.indices.push_back(static_cast<uint8_t>(index < 256 ? index : 0));
        }
    return bmp;
}

// A jacket with a reflective band across the chest, over the player's face and shoes.
Picture DockhandPicture()
{
    Picture picture = ClothPicture(Colour{240, 120, 20, 255}, kPlayerFace);
    picture.Fill(0, 16, 32, 19, Colour{230, 230, 210, 255});  // the reflective band
    picture.Fill(0, 24, 32, 28, Colour{50, 60, 80, 255});      // work trousers
    return picture;
}

// Dark green with a satchel strap from shoulder to hip; few colours, so it keeps to a palette.
Picture NightCourierPicture()
{
    Picture picture(32, 32, Colour{30, 70, 45, 255});
    picture.Fill(0, 0, 32, 8, kPlayerFace);
    picture.Fill(10, 2, 13, 4, Colour{40, 30, 30, 255});
    picture.Fill(19, 2, 22, 4, Colour{40, 30, 30, 255});
    picture.Fill(0, 5, 32, 8, Colour{20, 25, 20, 255});  // a cap's shadow over the neck band
    for (int y = 8; y < 28; ++y)
        picture.Fill(y - 4, y, y, y + 1, Colour{120, 80, 40, 255});  // the strap
    picture.Fill(0, 28, 32, 32, Colour{40, 36, 34, 255});
    return picture;
}

void WriteSkins(SampleFolder& folder)
{
    Picture own = ClothPicture(kPlayerClothes, kPlayerFace);
    folder.Write("models/generic/player.bmp", test::WriteBmp(TrueColour(own)));
    folder.Write("skins/Dockhand.bmp", test::WriteBmp(TrueColour(DockhandPicture())));
    folder.Write("skins/Night_Courier.bmp", test::WriteBmp(Paletted(NightCourierPicture())));
}

const SampleFamily gSkins("skins", 225, WriteSkins);

}  // namespace

}  // namespace sample
