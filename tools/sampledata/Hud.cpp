// The HUD's pictures, drawn by code: "MODELS/HUD.TXD" with the weapon icons, the radar's ring,
// the pager, the sights and the radar's sprites (the player's arrow, north, the save house, the
// spray shop, the weapon shop, the bomb shop, the police car and the mission givers' faces), and
// the radar's 64 map tiles "radar00".."radar63" in the model archive, painted from the city's
// street plan: the sea, the shore, the roads, the pavements, the buildings and the parks.
#include <cmath>
#include <cstdio>
#include <string>

#include "frontend/Radar.h"
#include "sampledata/CityPlan.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"
#include "support/ArchiveWriter.h"

namespace sample {

namespace {

constexpr const char* kArchive = "MODELS/KRV3.IMG";
constexpr int kIconSize = 32;
constexpr int kIslandTileSize = 128;  // a tile over the island, about 4 units a pixel
constexpr int kSeaTileSize = 8;       // a tile of open sea
constexpr float kTileSpan = 500.0f;
constexpr float kMapHalf = 2000.0f;

constexpr Colour kClear{0, 0, 0, 0};
constexpr Colour kMetal{70, 74, 82, 255};
constexpr Colour kWood{140, 96, 52, 255};
constexpr Colour kSea{38, 74, 120, 255};
constexpr Colour kSand{196, 180, 130, 255};
constexpr Colour kRoad{60, 62, 66, 255};
constexpr Colour kPavement{150, 150, 144, 255};
constexpr Colour kLawn{70, 130, 60, 255};

// A weapon's silhouette on a clear ground: a barrel and a grip of its own lengths, or a thrown
// shape for the thrown ones.
struct Icon
{
    const char* name;
    const char* mask;
    int barrel;  // 0: a round thrown shape
    int grip;
    Colour colour;
};
constexpr Icon kIcons[] = {
    {"fist", "fistm", 0, 0, {220, 170, 130, 255}},       {"bat", "batm", 26, 0, kWood},
    {"pistol", "pistolm", 10, 8, kMetal},                {"uzi", "uzim", 14, 10, kMetal},
    {"shotgun", "shotgunm", 24, 8, kWood},               {"ak47", "ak47m", 22, 10, kWood},
    {"m16", "m16m", 24, 10, kMetal},                     {"sniper", "sniperm", 28, 8, kWood},
    {"rocket", "rocketm", 28, 10, {90, 110, 60, 255}},   {"flame", "flamem", 20, 10, {200, 80, 30, 255}},
    {"molotov", "molotovm", 0, 0, {90, 150, 60, 255}},   {"grenade", "grenadem", 0, 0, {70, 90, 50, 255}},
    {"detonator", "detonator_mask", 6, 12, {180, 30, 30, 255}},
};

Picture IconPicture(const Icon& icon)
{
    Picture picture(kIconSize, kIconSize, kClear);
    if (icon.barrel == 0) {
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x) {
                const int dx = x - 16, dy = y - 18;
                if (dx * dx + dy * dy <= 81)
                    picture.Set(x, y, icon.colour);
            }
        picture.Fill(14, 4, 18, 10, icon.colour);  // a neck, a pin or a thumb
        return picture;
    }
    const int left = (kIconSize - icon.barrel) / 2;
    picture.Fill(left, 12, left + icon.barrel, 17, icon.colour);
    if (icon.grip > 0)
        picture.Fill(left + 2, 17, left + 7, 17 + icon.grip, icon.colour);
    return picture;
}

// A ring: opaque between the radii, clear elsewhere.
Picture RingPicture(int size, float inner, float outer, Colour colour)
{
    Picture picture(size, size, kClear);
    const float middle = (static_cast<float>(size) - 1.0f) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) - middle, static_cast<float>(y) - middle);
            if (d >= inner && d <= outer)
                picture.Set(x, y, colour);
        }
    return picture;
}

// The pager: a dark body with a green window.
Picture PagerPicture()
{
    Picture picture(64, 32, Colour{40, 40, 46, 255});
    picture.Fill(8, 6, 58, 24, Colour{20, 60, 30, 255});
    return picture;
}

// A sight: a ring with cross hairs through it.
Picture SightPicture(int size)
{
    Picture picture = RingPicture(size, static_cast<float>(size) * 0.40f, static_cast<float>(size) * 0.45f,
                                  Colour{255, 255, 255, 255});
    picture.Fill(size / 2 - 1, 0, size / 2 + 1, size, Colour{255, 255, 255, 255});
    picture.Fill(0, size / 2 - 1, size, size / 2 + 1, Colour{255, 255, 255, 255});
    return picture;
}

// A radar sprite: a coloured disc with a letter-like mark; the arrow points up.
Picture RadarSpritePicture(int number)
{
    Picture picture(16, 16, kClear);
    if (number == CRadar::RADAR_SPRITE_CENTRE) {
        for (int y = 2; y < 14; ++y) {
            const int half = (y - 2) / 2;
            picture.Fill(8 - half - 1, y, 8 + half + 1, y + 1, Colour{255, 255, 255, 255});
        }
        return picture;
    }
    const Colour colour{static_cast<uint8_t>(60 + (number * 37) % 190), static_cast<uint8_t>(60 + (number * 71) % 190),
                        static_cast<uint8_t>(60 + (number * 113) % 190), 255};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            if (dx * dx + dy * dy <= 225)
                picture.Set(x, y, dx * dx + dy * dy >= 150 ? Colour{0, 0, 0, 255} : colour);
        }
    picture.Fill(7, 4, 9, 12, Colour{255, 255, 255, 255});
    return picture;
}

void WriteHudDictionary(SampleFolder& folder)
{
    DictionaryBuilder hud;
    for (const Icon& icon : kIcons)
        hud.Add(icon.name, IconPicture(icon), true, icon.mask);
    hud.Add("radardisc", RingPicture(64, 27.0f, 31.5f, Colour{255, 255, 255, 255}), true, "radardisc");
    hud.Add("pager", PagerPicture(), false, "pagerm");
    hud.Add("bleeder", RingPicture(16, 0.0f, 7.5f, Colour{150, 0, 0, 255}), true);
    hud.Add("sitesniper", SightPicture(64), true, "sitesniperm");
    hud.Add("siteM16", SightPicture(32), true, "siteM16m");
    hud.Add("siterocket", SightPicture(32), true, "siterocket");
    for (int number = 1; number <= CRadar::kNumSprites; ++number)
        hud.Add(CRadar::kSpriteNames[number - 1], RadarSpritePicture(number), true);
    folder.Write("MODELS/HUD.TXD", AsText(hud.Bytes()));
}

// ---- the map tiles ----

bool NearRoad(float v)
{
    for (int line = 0; line <= kBlocksPerSide; ++line)
        if (std::fabs(v - RoadLine(line)) <= kRoadWidth * 0.5f)
            return true;
    return false;
}

// What the map shows at a world point.
Colour MapColour(float x, float y)
{
    if (std::fabs(x) > kIslandHalf || std::fabs(y) > kIslandHalf)
        return kSea;
    if (std::fabs(x) > kShoreInner || std::fabs(y) > kShoreInner)
        return kSand;
    const CityPlan& city = City();
    for (const Building& building : city.buildings)
        if (x >= building.x0 && x <= building.x1 && y >= building.y0 && y <= building.y1) {
            const Colour tint = city.blocks[static_cast<size_t>(building.block)].tint;
            return Mix(tint, Colour{90, 90, 96, 255}, 160);
        }
    for (const Block& block : city.blocks)
        if (std::fabs(x - block.x) <= kSlabHalf && std::fabs(y - block.y) <= kSlabHalf)
            return block.kind == BlockKind::Park && std::fabs(x - block.x) <= kLotHalf &&
                           std::fabs(y - block.y) <= kLotHalf
                       ? kLawn
                       : kPavement;
    return NearRoad(x) || NearRoad(y) ? kRoad : kPavement;
}

bool TouchesIsland(int column, int row)
{
    const float left = kTileSpan * static_cast<float>(column) - kMapHalf;
    const float top = kMapHalf - kTileSpan * static_cast<float>(row);
    return left < kIslandHalf && left + kTileSpan > -kIslandHalf && top > -kIslandHalf && top - kTileSpan < kIslandHalf;
}

Picture TilePicture(int column, int row)
{
    const int size = TouchesIsland(column, row) ? kIslandTileSize : kSeaTileSize;
    Picture picture(size, size, kSea);
    const float left = kTileSpan * static_cast<float>(column) - kMapHalf;
    const float top = kMapHalf - kTileSpan * static_cast<float>(row);
    const float step = kTileSpan / static_cast<float>(size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px)
            picture.Set(px, py, MapColour(left + (static_cast<float>(px) + 0.5f) * step,
                                          top - (static_cast<float>(py) + 0.5f) * step));
    return picture;
}

void WriteHud(SampleFolder& folder)
{
    WriteHudDictionary(folder);
    test::ArchiveWriter& archive = folder.Archive(kArchive);
    for (int row = 0; row < CRadar::kTilesPerSide; ++row)
        for (int column = 0; column < CRadar::kTilesPerSide; ++column) {
            char name[16];
            std::snprintf(name, sizeof name, "radar%02d", row * CRadar::kTilesPerSide + column);
            DictionaryBuilder tile;
            tile.Add(name, TilePicture(column, row));
            archive.Add(std::string(name) + ".txd", AsText(tile.Bytes()));
        }
}

const SampleFamily gHud("hud", 240, WriteHud);

}  // namespace

}  // namespace sample
