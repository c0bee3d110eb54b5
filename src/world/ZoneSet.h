// CZoneSet: the named boxes of the map. Zones name parts of the city and carry the population
// settings for day and night; they nest in a containment tree under the root zone "CITYZON",
// which covers the whole map, so that the innermost zone at a point is found by walking down the
// tree. Map zones tell which level (map area) a point belongs to. The whole state goes into the
// "ZNS" block of a saved game.
#pragma once

#include <cstdint>

#include "core/Vector.h"

// One zone or map zone.
struct CZone
{
    static constexpr int32_t kNameSize = 8;  // up to 7 characters, upper case, and the terminator

    char name[kNameSize] = {};  // also the text key of the zone's display name
    CVector min;                // the box's smaller corner
    CVector max;                // its larger corner
    int32_t type = 0;           // 0..2 have density records; 0 is also listed for the police radio
    int32_t level = 0;          // the level of a map zone (0 = all levels)
    uint16_t dayDensity = 0;    // index of the day CZoneDensity record (types 0..2)
    uint16_t nightDensity = 0;  // index of the night record
    CZone* child = nullptr;     // first zone directly inside this one
    CZone* parent = nullptr;    // the zone directly containing this one
    CZone* next = nullptr;      // next zone with the same parent
};

// The population values of a zone at one time of day. #0 and #17 are the ped and car amounts,
// #1..#16 cumulative thresholds out of 1000, #19..#27 gang values, #28 the ped group.
struct CZoneDensity
{
    static constexpr int32_t kNumValues = 29;

    uint16_t values[kNumValues] = {};

    // 10; 166, 332, 498, 664, 664, 664; 830 ten times; 12; 50; 0 ten times.
    void SetDefaults();
};

class CZoneSet
{
public:
    static constexpr int32_t kNumZones = 50;
    static constexpr int32_t kNumMapZones = 25;
    static constexpr int32_t kNumDensities = 100;
    static constexpr int32_t kNumRadioZones = 36;
    static constexpr uint32_t kSaveBlockSize = 10100;  // the "ZNS" block

    static CZone sZones[kNumZones];
    static int32_t sZoneCount;
    static CZone sMapZones[kNumMapZones];
    static int32_t sMapZoneCount;
    static CZoneDensity sDensities[kNumDensities];
    static int32_t sDensityCount;                 // record 0 is the default where no zone applies
    static int16_t sRadioZones[kNumRadioZones];  // zone indices, -1 none
    static int32_t sRadioZoneCount;
    static CZone* sCurrentZone;
    static int32_t sCurrentLevel;
    static int16_t sLastFoundIndex;  // what the last FindByName found

    // ---- lifetime --------------------------------------------------------------------------------
    // Zone 0 "CITYZON" and map zone 0 "THEMAP", both (-4000, -4000, -500) to (4000, 4000, 500) at
    // level 0; every density record at its defaults (one in use); no radio zones; the current
    // zone is zone 0 and the current level 0. Level start, and before a saved game is read.
    static void Init();
    // No zones, densities or radio zones and no current zone, as the program starts.
    static void Shutdown();
    // The zone and the level at the player; per frame.
    static void Update();

    // ---- building the tables -------------------------------------------------------------------
    // From a scene file's "zone" line: the name upper-cased (a..z only) and cut to 7 characters,
    // the corners sorted per axis; a zone of type 0..2 takes the next two density records (day,
    // then night). A full table (or fewer than two density records left for a type 0..2 zone) is
    // traced and the zone refused.
    static void CreateZone(const char* name, int32_t type, float x1, float y1, float z1, float x2, float y2, float z2,
                           int32_t level);
    // The same for the map-zone table, without density records.
    static void CreateMapZone(const char* name, int32_t type, float x1, float y1, float z1, float x2, float y2,
                              float z2, int32_t level);
    // Every zone after zone 0 in table order into the tree, then the radio zone list.
    static void BuildTree();
    static void InsertZone(CZone* zone);
    // Under `parent`, or under the first of its children that takes it; then the later siblings
    // that lie inside the zone move under it. False when the zone does not lie inside `parent`.
    static bool InsertUnder(CZone* zone, CZone* parent);
    // The type 0 zones, each after its children, zone 0 last.
    static void CollectRadioZones();

    // ---- boxes ---------------------------------------------------------------------------------
    // Bounds included.
    static bool Contains(const CVector& point, const CZone* zone);
    static bool ZoneInsideZone(const CZone* inner, const CZone* outer);

    // ---- look-ups ------------------------------------------------------------------------------
    // The innermost zone holding the point; zone 0 when no other does.
    static CZone* FindInnermostZone(const CVector& point);
    // The innermost zone of type 0..2 holding the point, or null.
    static CZone* FindInnermostDensityZone(const CVector& point);
    // The innermost zone of the type holding the point, or null.
    static CZone* FindZoneOfTypeAt(const CVector& point, int32_t type);
    // The level of the first map zone after map zone 0 that holds the point; else map zone 0's.
    static int32_t LevelAt(const CVector& point);
    // 1 in the zone "IND_ZON", else 2 in "COM_ZON", else 3 in "SUB_ZON", else 0.
    static int32_t LevelOfPoint(const CVector& point);
    // The index of the zone whose name equals the first 8 bytes of `name`, or -1; remembered in
    // sLastFoundIndex.
    static int32_t FindByName(const char* name);
    // Index and zone for each other; null for an index outside the table in use, -1 for null.
    static CZone* GetZone(int32_t index);
    static CZone* IndexToZone(int32_t index);
    static int32_t ZoneToIndex(const CZone* zone);
    // The zone's display name from the text table.
    static const char16_t* GetZoneText(const CZone* zone);
    // The day or night record of the innermost density zone at the point; record 0 when none.
    static const CZoneDensity& GetDensityRecordAt(const CVector& point, bool day);
    // The values at the point for the clock's hour: the day record from 8 to 19, the night record
    // from 22 to 5, blended over the three hours between (truncated); the ped group is the day
    // record's from 5 to 19.
    static void CurrentDensities(const CVector& point, CZoneDensity& out);
    // The position in the radio list of the first listed zone holding the point, or -1.
    static int32_t FindRadioZone(const CVector& point);

    // ---- script commands on a zone's day (`day`) or night record; -1 keeps a value -------------
    // #0 = value0 and #1 = value1; then #k = #(k - 1) + share k for k = 2..16, the old share kept
    // where it is -1. Any zone type.
    static void SetDensityShares(int32_t zone, bool day, int32_t value0, int32_t share8, int32_t share9,
                                 int32_t share10, int32_t share11, int32_t share12, int32_t share13, int32_t share14,
                                 int32_t share15, int32_t share16, int32_t share7, int32_t value1, int32_t share2,
                                 int32_t share3, int32_t share4, int32_t share5, int32_t share6);
    static void SetDensityGroupValues(int32_t zone, bool day, int32_t value17, int32_t value19, int32_t value20,
                                      int32_t value21, int32_t value22, int32_t value23, int32_t value24,
                                      int32_t value25, int32_t value26, int32_t value27, int32_t value18);
    // #0, #17 and #28 (the ped group): zones of type 0..2 only.
    static void SetDensityValue0(int32_t zone, bool day, int32_t value);
    static void SetDensityValue17(int32_t zone, bool day, int32_t value);
    static void SetPedGroup(int32_t zone, bool day, int32_t value);

    // ---- saved games -----------------------------------------------------------------------------
    // Writes the "ZNS" block (kSaveBlockSize bytes); false, writing nothing, when it does not fit.
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // Init, then every field back from a "ZNS" block. A block with another tag or length, a count
    // past its table, an index past its table (zone links, the current zone, density records,
    // radio entries) or zone links that are not one tree under zone 0 is refused: false, and the
    // state is Init's.
    static bool Load(const uint8_t* buffer, uint32_t length);
};
