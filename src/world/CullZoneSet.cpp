#include "world/CullZoneSet.h"

#include <algorithm>
#include <vector>

#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "peds/PlayerState.h"
#include "world/Building.h"
#include "world/Treadable.h"

CCullZone CCullZoneSet::sCullZones[kNumCullZones];
int32_t CCullZoneSet::sNumCullZones = 0;
CAttributeZone CCullZoneSet::sAttributeZones[kNumAttributeZones];
int32_t CCullZoneSet::sNumAttributeZones = 0;
uint16_t CCullZoneSet::sIndices[kNumIndices];
int16_t CCullZoneSet::sBuildingPartners[kNumBuildingSlots];
int16_t CCullZoneSet::sRoadPartners[kNumRoadSlots];
int32_t CCullZoneSet::sCurrentZone = -1;
int16_t CCullZoneSet::sCameraFlags = 0;
int16_t CCullZoneSet::sPlayerFlags = 0;
int16_t CCullZoneSet::sValueAtPlayer = 0;
bool CCullZoneSet::sHideablesShown = false;
bool CCullZoneSet::sHideablesApplied = false;

namespace {

constexpr const char* kFileName = "DATA\\cullzone.dat";

// Two reference points of the map's cull lines lie where no camera ever stands; they are moved
// to the spots the zones were made for.
struct MovedPoint
{
    CVector from;
    CVector to;
};
constexpr MovedPoint kMovedPoints[] = {
    {{1032.14f, -624.255f, 24.9294f}, {1061.7f, -613.0f, 19.0f}},
    {{1029.48f, -495.757f, 21.9804f}, {1061.4f, -506.0f, 18.5f}},
};

// What an index entry names, by its place among the zone's entries.
enum class EntryKind
{
    Building,
    CoveringRoad,  // a road piece that also hides what stands on it
    HiddenRoad,
};

CBuilding* BuildingInSlot(int32_t slot)
{
    CPools::CBuildingPool* pool = CPools::GetBuildingPool();
    return pool && slot >= 0 && slot < CCullZoneSet::kNumBuildingSlots ? pool->GetSlot(slot) : nullptr;
}

CTreadable* RoadInSlot(int32_t slot)
{
    CPools::CTreadablePool* pool = CPools::GetTreadablePool();
    return pool && slot >= 0 && slot < CCullZoneSet::kNumRoadSlots ? pool->GetSlot(slot) : nullptr;
}

void HideBuilding(int32_t slot, bool hide)
{
    if (CBuilding* building = BuildingInSlot(slot))
        building->flags.hiddenByCullZone = hide;
}

// Marks (or unmarks) what one entry names. A group entry stands for the three entries at its
// position, each of the same kind; `depth` counts the groups around it.
void ApplyEntry(uint16_t entry, EntryKind kind, bool hide, int32_t depth)
{
    if (entry >= CCullZoneSet::kFirstGroup) {
        const int32_t at = entry - CCullZoneSet::kFirstGroup;
        if (depth >= CCullZoneSet::kMaxGroupDepth || at + 3 > CCullZoneSet::kNumIndices)
            return;
        for (int32_t i = 0; i < 3; i++)
            ApplyEntry(CCullZoneSet::sIndices[at + i], kind, hide, depth + 1);
        return;
    }
    if (kind == EntryKind::Building) {
        if (entry >= CCullZoneSet::kNumBuildingSlots)
            return;
        HideBuilding(entry, hide);
        HideBuilding(CCullZoneSet::sBuildingPartners[entry], hide);
        return;
    }
    if (entry >= CCullZoneSet::kNumRoadSlots)
        return;
    if (CTreadable* road = RoadInSlot(entry)) {
        road->flags.hiddenByCullZone = hide;
        if (kind == EntryKind::CoveringRoad || !hide)
            road->flags.hidesWhatStandsOnIt = hide;
    }
    HideBuilding(CCullZoneSet::sRoadPartners[entry], hide);
}

void ApplyZone(int32_t zone, bool hide)
{
    if (zone < 0 || zone >= CCullZoneSet::sNumCullZones)
        return;
    const CCullZone& cull = CCullZoneSet::sCullZones[zone];
    int32_t at = cull.firstEntry;
    const struct
    {
        int16_t count;
        EntryKind kind;
    } runs[] = {{cull.numBuildings, EntryKind::Building},
                {cull.numCoveringRoads, EntryKind::CoveringRoad},
                {cull.numHiddenRoads, EntryKind::HiddenRoad}};
    for (const auto& run : runs) {
        for (int32_t i = 0; i < run.count; i++, at++)
            ApplyEntry(CCullZoneSet::sIndices[at], run.kind, hide, 0);
    }
}

bool InsideStrictly(const CAttributeZone& zone, float x, float y, float z)
{
    return x > zone.minX && x < zone.maxX && y > zone.minY && y < zone.maxY && z > zone.minZ && z < zone.maxZ;
}

template <class Pool> void ShowHideablesOfPool(Pool* pool, bool show)
{
    if (!pool)
        return;
    for (int32_t i = 0; i < pool->GetSize(); i++) {
        CEntity* entity = pool->GetSlot(i);
        if (entity && entity->flags.isHideableBuilding)
            entity->flags.isVisible = show;
    }
}

// The six floats of a zone's box, in their stored order.
template <class Zone> void SetBox(Zone& zone, float minX, float maxX, float minY, float maxY, float minZ, float maxZ)
{
    zone.minX = minX;
    zone.maxX = maxX;
    zone.minY = minY;
    zone.maxY = maxY;
    zone.minZ = minZ;
    zone.maxZ = maxZ;
}

template <class Zone> void ReadBox(CBoundedReader& in, Zone& zone)
{
    const float minX = in.F32(), maxX = in.F32(), minY = in.F32(), maxY = in.F32(), minZ = in.F32(), maxZ = in.F32();
    SetBox(zone, minX, maxX, minY, maxY, minZ, maxZ);
}

void ReadCullZone(CBoundedReader& in, CCullZone& zone)
{
    zone.referenceX = in.F32();
    zone.referenceY = in.F32();
    zone.referenceZ = in.F32();
    ReadBox(in, zone);
    zone.firstEntry = in.I32();
    for (int16_t& word : zone.unused)
        word = in.I16();
    zone.numBuildings = in.I16();
    zone.numCoveringRoads = in.I16();
    zone.numHiddenRoads = in.I16();
    // Entries that do not lie wholly in the index array are none of this zone's.
    const int64_t end = int64_t(zone.firstEntry) + zone.numBuildings + zone.numCoveringRoads + zone.numHiddenRoads;
    if (zone.firstEntry < 0 || zone.numBuildings < 0 || zone.numCoveringRoads < 0 || zone.numHiddenRoads < 0 ||
        end > CCullZoneSet::kNumIndices) {
        zone.numBuildings = 0;
        zone.numCoveringRoads = 0;
        zone.numHiddenRoads = 0;
    }
}

void ReadAttributeZone(CBoundedReader& in, CAttributeZone& zone)
{
    ReadBox(in, zone);
    zone.flags = in.I16();
    zone.value = in.I16();
}

}  // namespace

// ---- tables --------------------------------------------------------------------------------------

void CCullZoneSet::Init()
{
    sNumCullZones = 0;
    sNumAttributeZones = 0;
    sCurrentZone = -1;
    sCameraFlags = 0;
    sPlayerFlags = 0;
    sValueAtPlayer = 0;
    sHideablesShown = false;
    sHideablesApplied = false;
    std::fill(std::begin(sBuildingPartners), std::end(sBuildingPartners), int16_t(-1));
    std::fill(std::begin(sRoadPartners), std::end(sRoadPartners), int16_t(-1));
}

void CCullZoneSet::Shutdown()
{
    for (CCullZone& zone : sCullZones)
        zone = CCullZone();
    for (CAttributeZone& zone : sAttributeZones)
        zone = CAttributeZone();
    std::fill(std::begin(sIndices), std::end(sIndices), uint16_t(0));
    // No zones counted, no partners and nothing found at the camera or the player.
    Init();
}

void CCullZoneSet::Load()
{
    CFileAccess::SetDir("");
    os::File* file = CFileAccess::OpenFile(kFileName, "rb");
    if (!file) {
        TraceMessage("Failed to load %s\n", kFileName);
        return;
    }
    std::vector<uint8_t> bytes(kFileSize);
    const uint32_t read = CFileAccess::Read(file, bytes.data(), kFileSize);
    CFileAccess::CloseFile(file);
    if (read < kFileSize) {
        TraceMessage("%s holds %u of its %u bytes; the cull zones stay as the scene files made them\n", kFileName,
                     read, kFileSize);
        return;
    }

    const int32_t current = sCurrentZone;
    UnmarkZone(current);
    CBoundedReader in(bytes.data(), bytes.size());
    sNumCullZones = std::clamp(in.I32(), 0, kNumCullZones);
    for (CCullZone& zone : sCullZones)
        ReadCullZone(in, zone);
    sNumAttributeZones = std::clamp(in.I32(), 0, kNumAttributeZones);
    for (CAttributeZone& zone : sAttributeZones)
        ReadAttributeZone(in, zone);
    for (uint16_t& entry : sIndices)
        entry = in.U16();
    for (int16_t& partner : sBuildingPartners)
        partner = in.I16();
    for (int16_t& partner : sRoadPartners)
        partner = in.I16();
    MarkZone(current);
}

void CCullZoneSet::AddCullLine(const CVector& point, float minX, float maxX, float minY, float maxY, float minZ,
                               float maxZ, int16_t flags, int16_t value)
{
    if (!(flags & kNoCullZone)) {
        if (sNumCullZones >= kNumCullZones) {
            TraceMessage("Size of this thing:%d needs increasing", kNumCullZones);
        } else {
            CVector p = point;
            for (const MovedPoint& moved : kMovedPoints) {
                if ((p - moved.from).Magnitude() < 1.0f)
                    p = moved.to;
            }
            CCullZone& zone = sCullZones[sNumCullZones++];
            zone = CCullZone();
            zone.referenceX = std::clamp(p.x, minX, std::max(minX, maxX));
            zone.referenceY = std::clamp(p.y, minY, std::max(minY, maxY));
            zone.referenceZ = std::clamp(p.z, minZ, std::max(minZ, maxZ));
            SetBox(zone, minX, maxX, minY, maxY, minZ, maxZ);
        }
    }
    if (flags & ~kNoCullZone) {
        if (sNumAttributeZones >= kNumAttributeZones) {
            TraceMessage("Size of this thing:%d needs increasing", kNumAttributeZones);
            return;
        }
        CAttributeZone& zone = sAttributeZones[sNumAttributeZones++];
        SetBox(zone, minX, maxX, minY, maxY, minZ, maxZ);
        zone.flags = flags;
        zone.value = value;
    }
}

// ---- look-ups ------------------------------------------------------------------------------------

int32_t CCullZoneSet::FindZoneAt(float x, float y, float z)
{
    for (int32_t i = 0; i < sNumCullZones; i++) {
        const CCullZone& zone = sCullZones[i];
        if (x >= zone.minX && x <= zone.maxX && y >= zone.minY && y <= zone.maxY && z >= zone.minZ && z <= zone.maxZ)
            return i;
    }
    return -1;
}

int16_t CCullZoneSet::AttributesAt(float x, float y, float z, int16_t* value)
{
    int16_t flags = 0;
    int16_t largest = 0;
    for (int32_t i = 0; i < sNumAttributeZones; i++) {
        const CAttributeZone& zone = sAttributeZones[i];
        if (!InsideStrictly(zone, x, y, z))
            continue;
        flags = static_cast<int16_t>(flags | zone.flags);
        largest = std::max(largest, zone.value);
    }
    if (value)
        *value = largest;
    return flags;
}

const CAttributeZone* CCullZoneSet::PlayerInsideFlag02Zone()
{
    CVector player;
    GetPlayerCoords(player);
    for (int32_t i = 0; i < sNumAttributeZones; i++) {
        const CAttributeZone& zone = sAttributeZones[i];
        if ((zone.flags & kAttribute02) && InsideStrictly(zone, player.x, player.y, player.z))
            return &zone;
    }
    return nullptr;
}

// ---- hiding --------------------------------------------------------------------------------------

void CCullZoneSet::SetCurrentZoneAt(float x, float y, float z)
{
    const int32_t zone = FindZoneAt(x, y, z);
    if (zone == sCurrentZone)
        return;
    UnmarkZone(sCurrentZone);
    MarkZone(zone);
    sCurrentZone = zone;
}

void CCullZoneSet::MarkZone(int32_t zone)
{
    ApplyZone(zone, true);
}

void CCullZoneSet::UnmarkZone(int32_t zone)
{
    ApplyZone(zone, false);
}

// No train runs yet, so only the map's hideable buildings and road pieces change.
void CCullZoneSet::ShowHideableBuildings(bool show)
{
    ShowHideablesOfPool(CPools::GetBuildingPool(), show);
    ShowHideablesOfPool(CPools::GetTreadablePool(), show);
}

void CCullZoneSet::Update()
{
    const CVector& camera = TheCamera.GetPosition();
    switch (CTimer::frameCounter % 8) {
    case 0:
    case 4:
        SetCurrentZoneAt(camera.x, camera.y, camera.z);
        break;
    case 2: {
        sCameraFlags = AttributesAt(camera.x, camera.y, camera.z, nullptr);
        // The first time after Init the state is applied whatever it is, so that the hideable
        // buildings start hidden unless the camera stands where they show.
        const bool show = (sCameraFlags & kShowHideables) != 0;
        if (show != sHideablesShown || !sHideablesApplied) {
            ShowHideableBuildings(show);
            sHideablesShown = show;
            sHideablesApplied = true;
        }
        break;
    }
    case 6: {
        CVector player;
        GetPlayerCoords(player);
        sPlayerFlags = AttributesAt(player.x, player.y, player.z, &sValueAtPlayer);
        break;
    }
    default:
        break;
    }
}
