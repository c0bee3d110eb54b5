// CRoadBlocks: the police road blocks. The map marks suitable road pieces (path objects with
// their road-block bit) as spots; while the player drives with a wanted level, a spot the player
// comes within 80 of may get police cars parked across the road, their officers made beside
// them once the traffic finds the player near (GenerateRoadBlockCops).
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CVehicle;

// What the road blocks ask of the camera, which stands above them. The game sets it at start-up;
// unset, the camera stands at the origin.
struct CRoadBlocksLinks
{
    CVector (*getCameraPosition)() = nullptr;
};

class CRoadBlocks
{
public:
    static constexpr int32_t kMaxSpots = 600;
    static constexpr float kRange = 80.0f;
    static constexpr int32_t kMaxCars = 5;  // a road needing six cars or more gets none
    static constexpr int32_t kFallbackModel = 116;

    static int16_t numSpots;
    // Per spot: the index of its object in the path graph's object list, and 1 while the player
    // is within range of it (a spot builds at most one block per approach).
    static int16_t spots[kMaxSpots];
    static uint8_t active[kMaxSpots];

    // Every path object marked as a road-block spot (up to 600), each active; level load and map
    // reload.
    static void Init();
    // No spots, as before Init.
    static void Shutdown();
    static void SetLinks(const CRoadBlocksLinks& links) { sLinks = links; }
    static const CRoadBlocksLinks& GetLinks() { return sLinks; }
    // A sixteenth of the spots per frame: a spot leaving the range is inactive again; one coming
    // into range while the player drives may get a block by the wanted record's chance.
    static void Update();
    // The police cars of a block across the spot's road, those that fit and find their place
    // clear. A road too wide for five cars, or a fall-back model 116 that is not loaded, gets none;
    // a full vehicle pool ends the block there.
    static void CreateRoadBlockBetween(int32_t spot);
    // Two officers beside the road-block car, on its side (0 left, 1 right), attacking the
    // player; given the spot index in `mode` (2: without the flag that keeps them when far). A
    // full ped pool makes fewer. True.
    static bool GenerateRoadBlockCops(CVehicle* car, int32_t side, int32_t mode);

private:
    static CRoadBlocksLinks sLinks;
};
