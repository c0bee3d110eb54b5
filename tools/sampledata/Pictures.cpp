/*
 * Paints the sample city's textures in code, with integer arithmetic only, and packs them into
 * texture dictionaries. A painter starts from a filled Picture, roughens it with Grain or Hash,
 * draws its details on top and returns it by value. Hash depends on nothing but its arguments, so
 * the same arguments give the same pixels on every run. DictionaryBuilder gathers finished
 * pictures as texture headers and pixel data in two parallel lists, which Bytes writes out
 * together.
 */
#include "sampledata/Pictures.h"

#include <algorithm>
#include <cstdlib>

namespace sample {

namespace {

// A bare cast would wrap, turning 260 into 4 and a highlight into a dark speck.
uint8_t Clamp255(int value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

// Lightens or darkens by the same step in each colour channel and leaves alpha alone. Channels
// clamp separately, so a large step can shift the hue.
Colour Shade(Colour c, int delta)
{
    return {Clamp255(c.r + delta), Clamp255(c.g + delta), Clamp255(c.b + delta), c.a};
}

// Integer square root, rounded down.
int Root(int value)
{
    // Counts up one at a time, which is cheap for the small distances used here: 50 gives 7. Zero
    // and negative values give 0.
    int root = 0;
    while ((root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

}  // namespace

// Four bytes per pixel, rows from the top without padding.
Picture::Picture(int width, int height, Colour fill) : mWidth(width), mHeight(height), mBgra(size_t(width * height) * 4)
{
    Fill(0, 0, width, height, fill);
}

// Unlike Set, this does no bounds check: the caller must keep x and y inside the picture.
Colour Picture::Get(int x, int y) const
{
    // Pixels are stored blue, green, red, alpha, so red and blue swap places on the way in and
    // out.
    const uint8_t* p = &mBgra[(size_t(y) * size_t(mWidth) + size_t(x)) * 4];
    return {p[2], p[1], p[0], p[3]};
}

void Picture::Set(int x, int y, Colour colour)
{
    // Pixels outside are dropped, so painters may draw over the edge.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    uint8_t* p = &mBgra[(size_t(y) * size_t(mWidth) + size_t(x)) * 4];
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
    p[3] = colour.a;
}

// x1 and y1 are exclusive, and the rectangle is clipped to the picture; an empty or reversed one
// draws nothing. Pixels are replaced, alpha included, not blended.
void Picture::Fill(int x0, int y0, int x1, int y1, Colour colour)
{
    for (int y = std::max(0, y0); y < std::min(mHeight, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(mWidth, x1); ++x)
            Set(x, y, colour);
}

// The hash less 128 runs from -128 to 127, so an amount of 10 shifts a pixel by -10 to 9. All
// three channels move together, which gives light and dark grain without coloured specks.
void Picture::Grain(uint32_t seed, int amount)
{
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            Set(x, y, Shade(Get(x, y), (Hash(x, y, seed) - 128) * amount / 128));
}

// Returns 0 to 255. The arithmetic is unsigned so that overflow wraps in a defined way, and the
// shifts fold high bits into the low byte that is kept. Changing a constant changes every painted
// texture that uses it.
int Hash(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 0xFFu);
}

// The weight runs from 0, all a, to 256, all b: 100 and 200 at weight 128 give 150. Alpha is mixed
// too.
Colour Mix(Colour a, Colour b, int weight)
{
    auto mix = [weight](int p, int q) { return Clamp255((p * (256 - weight) + q * weight) / 256); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// ---- dictionaries ----

void DictionaryBuilder::Add(const std::string& name, const Picture& picture, bool withAlpha, const std::string& mask)
{
    test::FixtureTexture texture;
    texture.name = name;
    texture.mask = mask;
    texture.width = picture.Width();
    texture.height = picture.Height();
    std::vector<uint8_t> level;
    if (withAlpha) {
        texture.rasterFormat = 0x0500;
        texture.depth = 32;
        level = picture.Bgra();
    } else {
        // Without alpha a texel takes two bytes instead of four, and the picture's alpha is lost.
        texture.rasterFormat = 0x0200;
        texture.depth = 16;
        level.reserve(size_t(picture.Width() * picture.Height()) * 2);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const Colour c = picture.Get(x, y);
                // Five bits of red, six of green, five of blue: 255, 128, 0 becomes 0xFC00, stored
                // low byte first as 00 FC.
                const uint16_t texel = uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
                level.push_back(uint8_t(texel & 0xFF));
                level.push_back(uint8_t(texel >> 8));
            }
    }
    // Header and pixels must be added together, as the same index in both lists means the same
    // texture.
    mTextures.push_back(texture);
    mLevels.push_back(std::move(level));
}

std::vector<uint8_t> DictionaryBuilder::Bytes() const
{
    return test::WriteTexDictionary(mTextures, mLevels);
}

// ---- painters ----

Picture FacadePicture(Colour wall, Colour window, int style, bool lit, uint32_t seed)
{
    constexpr int kSize = 64;
    Picture picture(kSize, kSize, wall);
    picture.Grain(seed, 10);
    // Two floors of 32 pixels, two bays of 32; the window's size and frame depend on the style.
    const int inset = 4 + (style % 3) * 2;
    // For styles from 0 up, the top is 6 or 8 and the bottom 23 to 26, so a window is at least 15
    // rows high and the gradient below never divides by zero. Style 3 gives a window 24 wide and
    // 15 high.
    const int top = 6 + (style % 2) * 2;
    const int bottom = 26 - (style % 4);
    const Colour frame = Shade(wall, -50);
    for (int floor = 0; floor < 2; ++floor)
        for (int bay = 0; bay < 2; ++bay) {
            const int x0 = bay * 32 + inset, x1 = bay * 32 + 32 - inset;
            const int y0 = floor * 32 + top, y1 = floor * 32 + bottom;
            // One pixel larger on each side than the glass, which is painted over it and leaves
            // only the rim.
            picture.Fill(x0 - 1, y0 - 1, x1 + 1, y1 + 1, frame);
            // In a lit picture about three windows in four are on; the hash fixes which.
            const bool on = !lit || Hash(floor, bay, seed) < 190;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    Colour glass = window;
                    // Lit glass brightens from top to bottom. Other glass darkens by one step per
                    // row, with every ninth diagonal lightened as a reflection.
                    if (lit && on)
                        glass = Mix(Colour{255, 214, 120, 255}, Colour{255, 246, 200, 255}, (y - y0) * 256 / (y1 - y0));
                    else
                        glass = Shade(window, (x - x0 + y - y0) % 9 == 0 ? 30 : -(y - y0));
                    picture.Set(x, y, glass);
                }
            if (style >= 3)  // a bar across the window
                picture.Fill(x0, (y0 + y1) / 2, x1, (y0 + y1) / 2 + 1, frame);
        }
    return picture;
}

// For buildings seen from afar: four window bands, each two rows high, instead of single windows.
// The weight of 180 makes them about 70 per cent window colour.
Picture FarFacadePicture(Colour wall, Colour window)
{
    Picture picture(16, 16, wall);
    for (int band = 0; band < 4; ++band)
        picture.Fill(0, band * 4 + 1, 16, band * 4 + 3, Mix(wall, window, 180));
    return picture;
}

Picture RoofPicture(Colour base, uint32_t seed)
{
    Picture picture(32, 32, base);
    picture.Grain(seed, 24);
    // The border is drawn after the grain, so it keeps an even tone.
    picture.Fill(0, 0, 32, 2, Shade(base, -40));
    picture.Fill(0, 30, 32, 32, Shade(base, -40));
    picture.Fill(0, 0, 2, 32, Shade(base, -40));
    picture.Fill(30, 0, 32, 32, Shade(base, -40));
    picture.Fill(10, 10, 18, 16, Shade(base, -25));  // a vent
    return picture;
}

Picture RoadPicture()
{
    Picture picture(64, 64, Colour{58, 58, 62, 255});
    picture.Grain(11, 12);
    const Colour paint{226, 226, 214, 255};
    picture.Fill(2, 0, 4, 64, paint);    // the kerb-side lines
    picture.Fill(60, 0, 62, 64, paint);
    // Covers rows 0 to 37 and leaves 38 to 63 bare, so the repeating texture makes a dashed line.
    picture.Fill(31, 0, 33, 38, paint);  // the broken middle line
    return picture;
}

Picture JunctionPicture()
{
    Picture picture(64, 64, Colour{58, 58, 62, 255});
    picture.Grain(12, 12);
    const Colour paint{226, 226, 214, 255};
    for (int stripe = 0; stripe < 8; ++stripe)  // crossings along two sides
        picture.Fill(4 + stripe * 7, 1, 8 + stripe * 7, 7, paint);
    return picture;
}

Picture PavementPicture(uint32_t seed)
{
    Picture picture(64, 64, Colour{168, 164, 156, 255});
    picture.Grain(seed, 14);
    // Joints lie only on the left and top edge of each 16-pixel slab, so repeated tiles do not
    // double them at the seam.
    for (int i = 0; i < 64; i += 16) {
        picture.Fill(i, 0, i + 1, 64, Colour{128, 124, 118, 255});
        picture.Fill(0, i, 64, i + 1, Colour{128, 124, 118, 255});
    }
    return picture;
}

Picture GrassPicture(uint32_t seed)
{
    Picture picture(64, 64, Colour{70, 128, 52, 255});
    // The strongest grain of all the painters, as grass has no other detail.
    picture.Grain(seed, 30);
    return picture;
}

Picture SandPicture(uint32_t seed)
{
    Picture picture(64, 64, Colour{214, 196, 148, 255});
    picture.Grain(seed, 18);
    return picture;
}

Picture BarkPicture()
{
    Picture picture(32, 32, Colour{96, 68, 44, 255});
    // The hash is shared by blocks four wide and eight high and shifts the pattern by 0 to 7.
    // Within a block at most one column matches, which gives short vertical cracks that jump
    // sideways from block to block.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x * 5 + Hash(x / 4, y / 8, 3) / 32) % 8 == 0)
                picture.Set(x, y, Colour{62, 42, 26, 255});
    return picture;
}

Picture LeavesPicture(Colour leaf, uint32_t seed)
{
    constexpr int kSize = 64;
    Picture picture(kSize, kSize, Colour{0, 0, 0, 0});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int dx = x - kSize / 2, dy = y - kSize / 2;
            const int distance = Root(dx * dx + dy * dy);
            // The rim lies 26 to 31 pixels from the middle and changes in blocks of six, so the
            // crown looks ragged yet stays inside the picture. About one pixel in six within it is
            // left clear as a gap. The seed offsets keep rim, gaps and shading independent.
            const int edge = 26 + Hash(x / 6, y / 6, seed) / 48;
            if (distance < edge && Hash(x, y, seed + 1) > 40)
                picture.Set(x, y, Shade(leaf, Hash(x / 3, y / 3, seed + 2) / 6 - 20 - distance / 3));
        }
    return picture;
}

Picture MetalPicture(Colour base)
{
    Picture picture(16, 16, base);
    // A highlight runs down column 5 at +24 and falls by 6 per column, to -6 at the left edge and
    // -36 at the right, so a flat face looks rounded.
    for (int x = 0; x < 16; ++x)
        picture.Fill(x, 0, x + 1, 16, Shade(base, 24 - std::abs(x - 5) * 6));
    return picture;
}

Picture GlowPicture(Colour colour)
{
    Picture picture(16, 16, colour);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int d = Root((x - 8) * (x - 8) + (y - 8) * (y - 8));
            // From +40 at the middle down to -26 in the far corner; alpha stays that of the
            // colour.
            picture.Set(x, y, Shade(colour, 40 - d * 6));
        }
    return picture;
}

Picture PaintPicture(Colour base, uint32_t seed)
{
    Picture picture(32, 32, base);
    picture.Grain(seed, 4);
    picture.Fill(0, 15, 32, 16, Shade(base, -60));  // the panel seam
    // Ends at row 14, where it meets the seam.
    picture.Fill(15, 0, 16, 15, Shade(base, -60));  // the door line
    return picture;
}

Picture GlassPicture()
{
    // Translucent, which survives only when the picture is added with alpha. The glint on the
    // diagonal is slightly more opaque.
    Picture picture(16, 16, Colour{40, 56, 72, 160});
    for (int i = 0; i < 16; ++i)
        picture.Set(i, 15 - i, Colour{160, 190, 210, 180});
    return picture;
}

Picture ClothPicture(Colour cloth, Colour skin)
{
    Picture picture(32, 32, cloth);
    picture.Grain(21, 10);
    // The skin band has to come before the eyes, which are painted onto it.
    picture.Fill(0, 0, 32, 8, skin);                       // face and neck band
    picture.Fill(10, 2, 13, 4, Colour{40, 30, 30, 255});  // eyes
    picture.Fill(19, 2, 22, 4, Colour{40, 30, 30, 255});
    picture.Fill(0, 28, 32, 32, Colour{40, 36, 34, 255});  // shoes
    return picture;
}

Picture ClockFacePicture()
{
    Picture picture(32, 32, Colour{0, 0, 0, 0});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int d = Root((x - 16) * (x - 16) + (y - 16) * (y - 16));
            // Distances up to 13 are the face, 14 is the dark rim, and anything beyond stays
            // transparent.
            if (d < 15)
                picture.Set(x, y, d > 13 ? Colour{40, 40, 40, 255} : Colour{240, 236, 220, 255});
        }
    picture.Fill(15, 6, 17, 17, Colour{20, 20, 20, 255});   // the hour hand at twelve
    picture.Fill(16, 15, 25, 17, Colour{20, 20, 20, 255});  // the minute hand at three
    return picture;
}

Picture SplashPicture(int number, int size)
{
    // The remainders vary the sky from one number to the next while keeping it dark and bluish at
    // the top and warm below, with every channel within a byte. Number 3 gives a top of 81, 109,
    // 143.
    const Colour top{uint8_t(30 + (number * 37) % 60), uint8_t(40 + (number * 23) % 70), uint8_t(110 + (number * 11) % 100),
                     255};
    const Colour bottom{uint8_t(200 + (number * 13) % 55), uint8_t(120 + (number * 29) % 90), uint8_t(70 + (number * 7) % 60),
                        255};
    Picture picture(size, size);
    for (int y = 0; y < size; ++y)
        picture.Fill(0, y, size, y + 1, Mix(top, bottom, y * 256 / size));
    // The skyline: towers of hashed heights, a few lit windows in each.
    const int ground = size * 13 / 16;
    int x = 0;
    while (x < size) {
        // At size 512 a tower is 32 to 83 pixels wide. The size must be at least 16: below that
        // the width can be 0 and x would stop advancing.
        const int width = size / 16 + Hash(x, number, 5) % (size / 10 + 1);
        const int height = size / 8 + Hash(x, number, 6) * (size / 2) / 256;
        const Colour tower = Mix(Colour{18, 20, 30, 255}, Colour{40, 44, 60, 255}, Hash(x, number, 7));
        // One column short of the width, so a strip of sky separates neighbouring towers.
        picture.Fill(x, ground - height, x + width - 1, ground, tower);
        for (int wy = ground - height + 3; wy < ground - 2; wy += 4)
            for (int wx = x + 2; wx < x + width - 3; wx += 3)
                if (Hash(wx, wy, uint32_t(number)) < 70)
                    picture.Set(wx, wy, Colour{250, 220, 130, 255});
        x += width;
    }
    picture.Fill(0, ground, size, size, Colour{24, 26, 34, 255});
    // A band for the game's own mark: the bar and three squares of the city's colours.
    picture.Fill(size / 8, size * 29 / 32, size * 7 / 8, size * 30 / 32, Colour{243, 237, 71, 255});
    return picture;
}

Picture SpritePicture(int shape, Colour colour, int size)
{
    Picture picture(size, size, Colour{0, 0, 0, 0});
    const int half = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = x - half, dy = y - half;
            // Corners go beyond 256, about 360 at size 64, and there the formulas fall below zero.
            // The size must be at least 2, or half is zero and this divides by it.
            const int d = Root(dx * dx + dy * dy) * 256 / half;  // 0 at the middle, 256 at the edge
            int alpha = 0;
            switch (shape % 7) {
            case 0:  // soft spot
                alpha = 255 - d;
                break;
            case 1:  // ring
                alpha = 255 - std::abs(d - 180) * 4;
                // Brightest at 180 and visible from 117 to 243.
                break;
            case 2:  // star: a spot with two crossed rays
                // The spot ends halfway out, while the rays, three pixels wide, reach the rim.
                alpha = std::max(255 - d * 2, (std::abs(dx) < 2 || std::abs(dy) < 2) ? 255 - d : 0);
                break;
            case 3:  // hard disc
                alpha = d < 200 ? 255 : 0;
                break;
            case 4:  // streak: a horizontal bar that fades to its ends
                alpha = std::abs(dy) * 4 < size ? 255 - std::abs(dx) * 256 / half : 0;
                break;
            case 5:  // dark blot for shadows
                alpha = (255 - d) * 3 / 4;
                break;
            default: {  // cloud puff: a smooth fall to nothing at the rim, in its colour too
                const int t = std::max(0, 256 - d);
                // A smoothstep in integers: t of 128 gives 128 and 256 gives 256, which the clamp
                // below brings to 255.
                alpha = t * t * (768 - 2 * t) / (256 * 256);
                break;
            }
            }
            // Skipped pixels keep the transparent black of the initial fill.
            if (alpha <= 0)
                continue;
            // A puff's colour fades with its alpha, so that drawn added to the sky, which
            // takes no alpha, it has no rim either.
            const auto faded = [&](uint8_t c) { return shape % 7 == 6 ? Clamp255(c * alpha / 255) : c; };
            picture.Set(x, y, Colour{faded(colour.r), faded(colour.g), faded(colour.b), Clamp255(alpha)});
        }
    return picture;
}

}  // namespace sample
