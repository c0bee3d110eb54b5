/*
 * Serialises the zone, index and partner vectors into one byte string in a single pass. Each
 * section runs over its fixed capacity and not over its vector's length, so a short vector is
 * padded, surplus entries are dropped and the size stays the same whatever is given.
 */
#include "support/CullZoneFileWriter.h"

#include "core/BoundedBytes.h"

namespace test {

std::string CullZoneFileWriter::Bytes() const
{
    std::string bytes;
    CBoundedWriter out(bytes);
    out.I32(cullZoneCount.value_or(static_cast<int32_t>(cullZones.size())));
    for (int i = 0; i < kCullZones; i++) {
        // With 3 zones given, i = 3 to 511 write a default CullZone, so the sections after it keep
        // their offsets.
        const CullZone zone = i < static_cast<int>(cullZones.size()) ? cullZones[size_t(i)] : CullZone{};
        out.Vector(zone.reference);
        out.F32(zone.minX);
        out.F32(zone.maxX);
        out.F32(zone.minY);
        out.F32(zone.maxY);
        out.F32(zone.minZ);
        out.F32(zone.maxZ);
        out.I32(zone.firstEntry);
        // Six bytes that no field of CullZone supplies; they complete the record: 12 + 24 + 4 + 6
        // + 6 = 52.
        out.Zeros(6);
        out.I16(zone.numBuildings);
        out.I16(zone.numCoveringRoads);
        out.I16(zone.numHiddenRoads);
    }
    out.I32(attributeZoneCount.value_or(static_cast<int32_t>(attributeZones.size())));
    for (int i = 0; i < kAttributeZones; i++) {
        const AttributeZone zone =
            i < static_cast<int>(attributeZones.size()) ? attributeZones[size_t(i)] : AttributeZone{};
        out.F32(zone.minX);
        out.F32(zone.maxX);
        out.F32(zone.minY);
        out.F32(zone.maxY);
        out.F32(zone.minZ);
        out.F32(zone.maxZ);
        out.I16(zone.flags);
        out.I16(zone.value);
    }
    for (int i = 0; i < kIndices; i++)
        out.U16(i < static_cast<int>(indices.size()) ? indices[size_t(i)] : 0);
    for (int i = 0; i < kBuildingSlots; i++)
        out.I16(i < static_cast<int>(buildingPartners.size()) ? buildingPartners[size_t(i)] : -1);
    for (int i = 0; i < kRoadSlots; i++)
        out.I16(i < static_cast<int>(roadPartners.size()) ? roadPartners[size_t(i)] : -1);
    return bytes;
}

}  // namespace test
