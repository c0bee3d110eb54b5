// Textures of the sample city, drawn by code: facades with rows of windows, roofs, road and
// pavement surfaces, grass, bark and leaves, metal, paint, the loading screens and the small
// effect sprites. Every picture is made from integer hashes and fixed arithmetic only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sampledata/Mesh.h"

namespace sample {

class Picture
{
public:
    Picture(int width, int height, Colour fill = {});

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Colour Get(int x, int y) const;
    void Set(int x, int y, Colour colour);
    // Fills x0 <= x < x1, y0 <= y < y1 (clipped to the picture).
    void Fill(int x0, int y0, int x1, int y1, Colour colour);
    // Darkens or lightens every pixel by a hashed amount of up to `amount` (0..255) either way.
    void Grain(uint32_t seed, int amount);
    // The pixels as the kit stores 32-bit texels: blue, green, red, alpha; top row first.
    const std::vector<uint8_t>& Bgra() const { return mBgra; }

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mBgra;
};

// A hash of three integers, 0..255.
int Hash(int x, int y, uint32_t seed);
Colour Mix(Colour a, Colour b, int weight256);  // weight256 of b, the rest of a

// A texture dictionary put together one picture at a time. Opaque pictures are stored as 16-bit
// texels (5, 6 and 5 bits of red, green and blue), pictures with alpha as 32-bit ones.
class DictionaryBuilder
{
public:
    // A mask name, when given, is stored with the texture as the kit's dictionaries keep it.
    void Add(const std::string& name, const Picture& picture, bool withAlpha = false, const std::string& mask = "");
    std::vector<uint8_t> Bytes() const;
    size_t Count() const { return mTextures.size(); }

private:
    std::vector<test::FixtureTexture> mTextures;
    std::vector<std::vector<uint8_t>> mLevels;
};

// ---- the painters ----

// A wall 8 units square: two floors of two windows each over the wall colour. Lit windows glow.
Picture FacadePicture(Colour wall, Colour window, int style, bool lit, uint32_t seed);
// The same wall as seen from afar: a flat wall with darker bands of windows.
Picture FarFacadePicture(Colour wall, Colour window);
Picture RoofPicture(Colour base, uint32_t seed);
// A road 10 units wide: kerb lines at the sides, a broken line in the middle (v runs along).
Picture RoadPicture();
Picture JunctionPicture();
Picture PavementPicture(uint32_t seed);
Picture GrassPicture(uint32_t seed);
Picture SandPicture(uint32_t seed);
Picture BarkPicture();
Picture LeavesPicture(Colour leaf, uint32_t seed);
Picture MetalPicture(Colour base);
Picture GlowPicture(Colour colour);
Picture PaintPicture(Colour base, uint32_t seed);  // a car's panels
Picture GlassPicture();                             // see-through dark glass
Picture ClothPicture(Colour cloth, Colour skin);    // a ped's clothes with face and hands
Picture ClockFacePicture();
// A loading screen: a sky over the city's skyline, its colours varied by the number.
Picture SplashPicture(int number, int size);
// A round sprite of the effects by `shape`: 0 soft spot, 1 ring, 2 star, 3 hard disc, 4 streak,
// 5 dark blot, 6 cloud puff (its colour fading with its alpha).
Picture SpritePicture(int shape, Colour colour, int size);

}  // namespace sample
