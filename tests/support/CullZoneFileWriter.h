// Builds "DATA\cullzone.dat": the cull zone count and all 512 cull zone records (52 bytes), the
// attribute zone count and all 288 attribute zone records (28 bytes), the 55000 index entries and
// the two slot maps (5500 building and 1214 road-piece entries), written field by field in
// little-endian order. Unset records are zero, unset map entries -1; the counts default to the
// numbers of records given and can be set to anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Vector.h"

namespace test {

class CullZoneFileWriter
{
public:
    static constexpr int kCullZones = 512;
    static constexpr int kAttributeZones = 288;
    static constexpr int kIndices = 55000;
    static constexpr int kBuildingSlots = 5500;
    static constexpr int kRoadSlots = 1214;

    struct CullZone
    {
        CVector reference;
        float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
        int32_t firstEntry = 0;
        int16_t numBuildings = 0;
        int16_t numCoveringRoads = 0;  // road pieces that also hide what stands on them
        int16_t numHiddenRoads = 0;
    };
    struct AttributeZone
    {
        float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
        int16_t flags = 0;
        int16_t value = 0;
    };

    std::vector<CullZone> cullZones;            // at most kCullZones written
    std::vector<AttributeZone> attributeZones;  // at most kAttributeZones written
    std::vector<uint16_t> indices = std::vector<uint16_t>(kIndices, 0);
    std::vector<int16_t> buildingPartners = std::vector<int16_t>(kBuildingSlots, -1);
    std::vector<int16_t> roadPartners = std::vector<int16_t>(kRoadSlots, -1);
    std::optional<int32_t> cullZoneCount;       // written instead of cullZones.size()
    std::optional<int32_t> attributeZoneCount;  // written instead of attributeZones.size()

    // The whole file, 158124 bytes.
    std::string Bytes() const;
};

}  // namespace test
