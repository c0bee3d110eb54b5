// CCullZoneSet: the cull zones and attribute zones of the map ("DATA\cullzone.dat").
//
// A cull zone is a box: while the camera stands in it, the map buildings and road pieces its
// precomputed entries name are hidden (and for some road pieces, whatever stands on them too).
// An attribute zone is a box with flag bits and a value that tell the camera, weather, water,
// audio and renderer about the place at the camera and at the player.
#pragma once

#include <cstdint>

class CVector;

struct CCullZone
{
    float referenceX = 0.0f;  // a point inside the box; the look-ups do not use it
    float referenceY = 0.0f;
    float referenceZ = 0.0f;
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
    int32_t firstEntry = 0;  // position of the zone's first entry in the index array
    int16_t unused[3] = {};
    // The entries, in this order from firstEntry: buildings, road pieces that also hide what
    // stands on them, road pieces that are only hidden.
    int16_t numBuildings = 0;
    int16_t numCoveringRoads = 0;
    int16_t numHiddenRoads = 0;
};

struct CAttributeZone
{
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
    int16_t flags = 0;  // CCullZoneSet::kAttribute...
    int16_t value = 0;
};

class CCullZoneSet
{
public:
    static constexpr int32_t kNumCullZones = 512;
    static constexpr int32_t kNumAttributeZones = 288;
    static constexpr int32_t kNumIndices = 55000;
    static constexpr int32_t kNumBuildingSlots = 5500;  // the Buildings pool
    static constexpr int32_t kNumRoadSlots = 1214;      // the Treadables pool
    static constexpr uint16_t kFirstGroup = 6000;       // entries from here name three entries
    static constexpr int32_t kMaxGroupDepth = 16;       // groups in groups, at most
    static constexpr uint32_t kFileSize = 158124;       // "DATA\cullzone.dat"

    // Attribute flag bits.
    static constexpr int16_t kAttribute01 = 0x01;
    static constexpr int16_t kAttribute02 = 0x02;
    static constexpr int16_t kAttribute04 = 0x04;
    static constexpr int16_t kRainBlocked = 0x08;  // under cover
    static constexpr int16_t kAttribute10 = 0x10;
    static constexpr int16_t kNoCullZone = 0x20;  // on a "cull" line: no cull zone from it
    static constexpr int16_t kAttribute40 = 0x40;
    static constexpr int16_t kShowHideables = 0x80;  // at the camera: the hideable buildings show

    static CCullZone sCullZones[kNumCullZones];
    static int32_t sNumCullZones;
    static CAttributeZone sAttributeZones[kNumAttributeZones];
    static int32_t sNumAttributeZones;
    static uint16_t sIndices[kNumIndices];
    static int16_t sBuildingPartners[kNumBuildingSlots];  // by building slot: a building hidden with it, -1
    static int16_t sRoadPartners[kNumRoadSlots];          // by road-piece slot: a building hidden with it, -1
    static int32_t sCurrentZone;                          // -1 none
    static int16_t sCameraFlags;
    static int16_t sPlayerFlags;
    static int16_t sValueAtPlayer;  // the largest value at the player
    static bool sHideablesShown;    // what ShowHideableBuildings last applied
    static bool sHideablesApplied;  // whether it has been applied since Init

    // ---- tables --------------------------------------------------------------------------------
    // No zones, no current zone, no flags, the hideable buildings counted as hidden, both slot
    // maps -1; level start and restart.
    static void Init();
    // No zones, indices or partners and nothing found at the camera or the player, as the program starts.
    static void Shutdown();
    // Reads "DATA\cullzone.dat" from the game folder, replacing the tables; the current zone's
    // marks go before and come back from the new tables. Counts are cut to the tables, a zone
    // whose entries run past the index array is left empty. A file that cannot be opened or is
    // short is traced, and the tables stay as the scene files' "cull" lines made them.
    static void Load();
    // From a scene file's "cull" line: a cull zone (unless flags has kNoCullZone) around the
    // point, which two known spots move and which is kept inside the box; and an attribute zone
    // when flags has any other bit. A full table is traced and refuses.
    static void AddCullLine(const CVector& point, float minX, float maxX, float minY, float maxY, float minZ,
                            float maxZ, int16_t flags, int16_t value);

    // ---- look-ups ------------------------------------------------------------------------------
    // The first cull zone holding the point, bounds included; -1 for none.
    static int32_t FindZoneAt(float x, float y, float z);
    // The flags of every attribute zone holding the point strictly inside its box, or'ed; the
    // largest value among them goes to `value` (0 when none) unless it is null.
    static int16_t AttributesAt(float x, float y, float z, int16_t* value);
    // The first attribute zone with bit 0x02 holding the player's position, or null.
    static const CAttributeZone* PlayerInsideFlag02Zone();

    // ---- hiding --------------------------------------------------------------------------------
    // The zone at the point becomes the current one: the old one's entities unmarked first.
    static void SetCurrentZoneAt(float x, float y, float z);
    // Hides (or shows again) the zone's buildings and road pieces and those mapped to them.
    // Slots outside their pool or without an entity, and groups past the index array, are passed
    // over; groups nest kMaxGroupDepth deep at most.
    static void MarkZone(int32_t zone);
    static void UnmarkZone(int32_t zone);
    // isVisible of every hideable building and road piece.
    static void ShowHideableBuildings(bool show);
    // By the frame counter modulo 8: 0 and 4 the current zone at the camera; 2 the flags at the
    // camera (and the hideable buildings after them); 6 the flags and value at the player.
    static void Update();

    // ---- the flags at the player and the camera --------------------------------------------------
    static bool PlayerFlag01() { return (sPlayerFlags & kAttribute01) != 0; }
    static bool PlayerFlag02() { return (sPlayerFlags & kAttribute02) != 0; }
    static bool PlayerFlag04() { return (sPlayerFlags & kAttribute04) != 0; }
    static bool PlayerFlag10() { return (sPlayerFlags & kAttribute10) != 0; }
    static bool PlayerFlag40() { return (sPlayerFlags & kAttribute40) != 0; }
    static bool RainBlockedAtPlayer() { return (sPlayerFlags & kRainBlocked) != 0; }
    static bool RainBlockedAtCamera() { return (sCameraFlags & kRainBlocked) != 0; }
    static int16_t ValueAtPlayer() { return sValueAtPlayer; }
};
