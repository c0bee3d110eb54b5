// The names of the textures the effects read from the "particle" dictionary: the particles' frame
// sets, single textures and the three they keep for others, the shadows' textures, those of
// the coronas and the clouds that the particles do not name, the skid marks' and the weapon
// effects'.
#pragma once

#include <cstdint>

namespace test {

inline constexpr const char* kParticleTextureNames[] = {
    "rainsmall",      "blood",          "bloodsplat2",  "gameleaf01_64", "gunge",        "flame1",       "flame5",
    "cloudmasked",    "collisionsmoke", "wake_old",     "gunshell",      "smoke1",       "smoke2",       "smoke3",
    "smoke4",         "smoke5",         "smokeII_1",    "smokeII_2",     "smokeII_3",    "smokeII_4",    "smokeII_5",
    "rubber1",        "rubber2",        "rubber3",      "rubber4",       "rubber5",      "splash1",      "splash2",
    "splash3",        "splash4",        "splash5",      "waterspray1",   "waterspray2",  "waterspray3",  "explo01",
    "explo02",        "explo03",        "explo04",      "explo05",       "explo06",      "gunflash1",    "gunflash2",
    "gunflash3",      "gunflash4",      "raindrop1",    "raindrop2",     "raindrop3",    "raindrop4",    "splash_up1",
    "splash_up2",     "birdf_01",       "birdf_02",     "birdf_03",      "birdf_04",     "cardebris_01", "cardebris_02",
    "cardebris_03",   "cardebris_04",   "carsplash_01", "carsplash_02",  "carsplash_03", "carsplash_04", "cloud3",
    "bullethitsmoke", "pointlight",
};

inline constexpr const char* kShadowTextureNames[] = {
    "shad_car",    "shad_ped",     "shad_heli",    "shad_exp", "headlight", "outline_64",  "outline2_64",
    "outline3_64", "bloodpool_64", "reflection01", "goal",     "walk_dont", "wincrack_32", "lamp_shad_64",
};

inline constexpr const char* kSkyTextureNames[] = {
    "coronastar", "corona",       "coronamoon",  "coronareflect", "coronaheadlightline", "coronahex", "coronacircle",
    "coronaringa", "streek",      "cloud1",      "cloud2",        "cloudhilit",
};

// The litter's own textures ("gameleaf01_64" is the particles').
inline constexpr const char* kLitterTextureNames[] = {"gameleaf02_64", "newspaper01_64", "newspaper02_64"};
// The skid marks' three textures.
inline constexpr const char* kSkidTextureNames[] = {"particleskid", "particleskidblood", "particleskidmud"};
// The target marker's and the water jets' textures.
inline constexpr const char* kWeaponEffectTextureNames[] = {"crosshair", "waterjet"};

// Adds the slot "particle" to the texture dictionary store (started by the caller) with a
// dictionary of a 2 x 2 texture of every name above; the slot, or -1 when it cannot be made.
int32_t MakeParticleDictionary();

}  // namespace test
