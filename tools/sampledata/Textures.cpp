// The loose texture dictionaries: the generic textures merged in by the level list
// ("MODELS/GENERIC.TXD"), the small effect sprites ("MODELS/PARTICLE.TXD") and the loading and
// level splash screens ("TXD/<name>.txd", one texture of the same name in each).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sampledata/ModelFiles.h"
#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"
#include "sampledata/SampleTextures.h"
#include "support/ParticleTextures.h"

namespace sample {

namespace {

constexpr int kSplashSize = 128;
constexpr int kLoadingSplashes = 26;  // "loadsc0" .. "loadsc25": every number the picker gives
constexpr int kSpriteSize = 32;

struct Sprite
{
    const char* name;
    int shape;
    Colour colour;
};

// The effect sprites the built code reads from the "particle" dictionary: the coronas' and the
// shadows' textures (which the lights of the object types name too), the point lights' haze, the
// sky's clouds (soft puffs: the low layer is drawn added to the sky) and the litter's leaves and
// newspapers.
constexpr Sprite kSprites[] = {
    {"coronastar", 2, {255, 255, 255, 255}},    {"corona", 0, {255, 255, 255, 255}},
    {"coronamoon", 3, {255, 255, 240, 255}},    {"coronareflect", 0, {255, 255, 255, 255}},
    {"coronaheadlightline", 4, {255, 255, 255, 255}}, {"coronahex", 1, {255, 255, 255, 255}},
    {"coronacircle", 1, {255, 255, 255, 255}},  {"coronaringa", 1, {255, 255, 255, 255}},
    {"streek", 4, {255, 255, 255, 255}},        {"shad_car", 5, {0, 0, 0, 255}},
    {"shad_ped", 5, {0, 0, 0, 255}},            {"shad_heli", 5, {0, 0, 0, 255}},
    {"shad_exp", 0, {255, 200, 150, 255}},      {"headlight", 0, {255, 255, 230, 255}},
    {"lamp_shad_64", 0, {255, 240, 200, 255}},  {"pointlight", 0, {255, 255, 255, 255}},
    {"outline_64", 1, {255, 255, 255, 255}},    {"outline2_64", 1, {255, 255, 255, 255}},
    {"outline3_64", 1, {255, 255, 255, 255}},   {"bloodpool_64", 5, {120, 0, 0, 255}},
    {"reflection01", 0, {255, 255, 255, 255}},  {"goal", 1, {255, 255, 255, 255}},
    {"walk_dont", 3, {255, 60, 40, 255}},       {"wincrack_32", 2, {220, 230, 240, 255}},
    {"cloud1", 6, {240, 240, 245, 255}},        {"cloud2", 6, {225, 228, 235, 255}},
    {"cloud3", 6, {210, 215, 225, 255}},        {"cloudhilit", 1, {255, 255, 255, 255}},
    {"gameleaf02_64", 3, {170, 120, 40, 255}},  {"newspaper01_64", 5, {235, 235, 225, 255}},
    {"newspaper02_64", 5, {225, 220, 200, 255}},
    {"crosshair", 1, {255, 255, 255, 255}},  // the target marker, drawn added over the target
};

void WriteGeneric(SampleFolder& folder)
{
    DictionaryBuilder generic;
    Picture kiosk = PaintPicture(Colour{120, 60, 40, 255}, 41);
    kiosk.Fill(4, 6, 28, 14, Colour{200, 210, 220, 255});  // the serving hatch
    generic.Add(kKioskTexture, kiosk);
    Picture awning(32, 32, Colour{230, 230, 220, 255});
    for (int stripe = 0; stripe < 32; stripe += 8)
        awning.Fill(stripe, 0, stripe + 4, 32, Colour{40, 130, 60, 255});
    generic.Add(kAwningTexture, awning);
    generic.Add(kClockPostTexture, MetalPicture(Colour{40, 60, 50, 255}));
    generic.Add(kClockFaceTexture, ClockFacePicture(), true);
    Picture tyre(32, 32, Colour{26, 26, 28, 255});
    tyre.Fill(8, 8, 24, 24, Colour{170, 170, 176, 255});  // the hub
    generic.Add(kTyreTexture, tyre);
    folder.Write("MODELS/GENERIC.TXD", AsText(generic.Bytes()));
    folder.AddLine("DATA/DEFAULT.DAT", "TEXDICTION MODELS\\GENERIC.TXD");
}

// The shape of a particle texture by its name: stars for flashes and sparks, rings for splashes,
// hard discs for drops, debris and shells, soft spots for smoke and the rest.
int ParticleSpriteShape(const std::string& name)
{
    for (const char* star : {"gunflash", "explo", "flame", "rainsmall"})
        if (name.rfind(star, 0) == 0)
            return 2;
    for (const char* ring : {"splash", "carsplash", "waterspray"})
        if (name.rfind(ring, 0) == 0)
            return 1;
    for (const char* disc : {"raindrop", "blood", "gunge", "gunshell", "cardebris", "birdf", "gameleaf"})
        if (name.rfind(disc, 0) == 0)
            return 3;
    return 0;
}

// The water's ripples: pale, so that the water colour of the hour shows through them.
Picture WaterPicture()
{
    Picture water(kSpriteSize, kSpriteSize, Colour{206, 214, 220, 255});
    for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x)
            if ((x + 2 * y + Hash(x / 4, y, 17) / 64) % 11 == 0)
                water.Set(x, y, Colour{236, 242, 246, 255});
    water.Grain(23, 10);
    return water;
}

// The water jets' ribbon: across it (v) a soft band, along it (u) faint streaks, so that the
// random shift along the ribbon each frame makes the water run.
Picture WaterJetPicture()
{
    Picture jet(kSpriteSize, kSpriteSize, Colour{0, 0, 0, 0});
    const int half = kSpriteSize / 2;
    for (int y = 0; y < kSpriteSize; ++y) {
        const int across = 255 - std::abs(y - half) * 255 / half;
        for (int x = 0; x < kSpriteSize; ++x) {
            const int streak = (Hash(x, y / 3, 29) & 63) - 32;
            const uint8_t alpha = static_cast<uint8_t>(std::clamp(across + streak, 0, 255));
            jet.Set(x, y, Colour{220, 235, 255, alpha});
        }
    }
    return jet;
}

}  // namespace

std::vector<uint8_t> SampleParticleDictionary()
{
    DictionaryBuilder sprites;
    for (const Sprite& sprite : kSprites)
        sprites.Add(sprite.name, SpritePicture(sprite.shape, sprite.colour, kSpriteSize), true);
    // The particles' own textures (the point lights' haze is among the sprites above); the frames
    // of a set fade a little from one to the next.
    int frame = 0;
    std::string previousSet;
    for (const std::string name : test::kParticleTextureNames) {
        if (name == "pointlight" || name == "cloud3")
            continue;
        const std::string set = name.substr(0, name.find_last_not_of("0123456789") + 1);
        frame = set == previousSet ? frame + 1 : 0;
        previousSet = set;
        const uint8_t level = static_cast<uint8_t>(255 - 24 * frame);
        sprites.Add(name, SpritePicture(ParticleSpriteShape(name), Colour{level, level, level, 255}, kSpriteSize),
                    true);
    }
    sprites.Add("water_old", WaterPicture());
    sprites.Add("waterjet", WaterJetPicture(), true);
    return sprites.Bytes();
}

namespace {

void WriteParticles(SampleFolder& folder)
{
    folder.Write("MODELS/PARTICLE.TXD", AsText(SampleParticleDictionary()));
}

void WriteSplash(SampleFolder& folder, const std::string& name, int number)
{
    DictionaryBuilder splash;
    splash.Add(name, SplashPicture(number, kSplashSize));
    folder.Write("TXD/" + name + ".txd", AsText(splash.Bytes()));
}

void WriteSplashes(SampleFolder& folder)
{
    for (int number = 0; number < kLoadingSplashes; ++number)
        WriteSplash(folder, "loadsc" + std::to_string(number), number);
    WriteSplash(folder, "mainsc1", 40);
    WriteSplash(folder, "mainsc2", 41);
    for (int level = 1; level <= 3; ++level)
        WriteSplash(folder, "splash" + std::to_string(level), 50 + level);
    // A new loading picture while the level file is read.
    folder.AddLine("DATA/KRV3.DAT", "SPLASH");
}

void WriteTextures(SampleFolder& folder)
{
    WriteGeneric(folder);
    WriteParticles(folder);
    WriteSplashes(folder);
}

const SampleFamily gTextures("textures", 150, WriteTextures);

}  // namespace

}  // namespace sample
