// Scene files, which place the map and carry zones, cull zones, pickups and path groups, and
// map-zone files, which give every point of the city its level.
//
// As in the object-type files, every word of a line is read in full into a buffer as long as the
// line buffer, so no word can run past its buffer and the fields after an over-long word keep
// their places; a word is cut only where it is stored (a zone name at 7 characters).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/TextFields.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Kit.h"
#include "vehicles/PathGraph.h"
#include "world/Building.h"
#include "world/CullZoneSet.h"
#include "world/DormantObject.h"
#include "world/Treadable.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

// One word of a line; its buffer holds a whole line, so no word can be longer.
constexpr int32_t kWordSize = CDataFileLoader::kLineBufferSize;
// The scene files' name in the traces of refused values.
constexpr const char* kTable = "a scene file";

// A zone line: its name, type, the two corners of its box and its level; false without all nine.
bool ReadZoneLine(const char* line, char (&name)[kWordSize], int32_t& type, float (&corners)[6], int32_t& level)
{
    CTextFields fields(line, kTable);
    fields.Word(name, sizeof(name));
    fields.Int(type, "zone type");
    for (float& corner : corners)
        fields.Float(corner, "zone corner");
    fields.Int(level, "zone level");
    return fields.Count() == 9;
}
constexpr float kPi = 3.14159265358979323846f;
constexpr float kInvisibleDrawDistance = 2.0f;  // models drawn no farther than this are not drawn

enum class eSceneSection
{
    Outside,
    Inst,
    Zone,
    Cull,
    Pick,
    Path,
};

struct SceneSectionName
{
    const char* name;
    eSceneSection section;
};

constexpr SceneSectionName kSceneSections[] = {
    {"inst", eSceneSection::Inst}, {"zone", eSceneSection::Zone}, {"cull", eSceneSection::Cull},
    {"pick", eSceneSection::Pick}, {"path", eSceneSection::Path},
};

constexpr eWellKnownModel kGlassModels[] = {WKM_GLASSFX1,    WKM_GLASSFX2,    WKM_GLASSFX3,    WKM_GLASSFX4,
                                            WKM_GLASSFX55,   WKM_GLASSFXSUB1, WKM_GLASSFXSUB2, WKM_GLASSFX_COMPOSH};

bool IsGlassModel(int32_t id)
{
    for (eWellKnownModel glass : kGlassModels) {
        if (CWellKnownModels::Get(glass) == id)
            return true;
    }
    return false;
}

// A model whose first car or first ped path entry is a node carries paths: placed, it is a road
// piece. Only the ids below 4500 have path tables.
bool HasPathEntries(int32_t id)
{
    if (id >= CDataFileLoader::kNumPathModels)
        return false;
    const CPathEntry* car = CPathGraph::GetCarPathEntry(id, 0);
    const CPathEntry* ped = CPathGraph::GetPedPathEntry(id, 0);
    return (car && car->type != 0) || (ped && ped->type != 0);
}

// The placement of an instance line: a rotation about the axis by -(2 acos w) (in degrees), then
// the translation. A w outside -1..1 is taken at its bound, and an axis without length means no
// rotation.
void PlaceKitMatrix(kit::Matrix& matrix, const CVector& position, const CVector& axis, float w)
{
    if (!(w >= -1.0f))
        w = -1.0f;
    if (w > 1.0f)
        w = 1.0f;
    const float angle = (0.5f * kPi - std::atan2(w, std::sqrt(1.0f - w * w))) * 2.0f;
    const float length = axis.Magnitude();
    kit::MatrixSetIdentity(matrix);
    if (length > 0.0f && std::isfinite(length))
        kit::MatrixRotate(matrix, {axis.x, axis.y, axis.z}, -(angle * 180.0f / kPi), kit::Combine::Replace);
    kit::MatrixTranslate(matrix, {position.x, position.y, position.z}, kit::Combine::Postcombine);
}

// Into the entity's matrix, which no render object holds yet.
void CopyKitMatrix(CEntity& entity, kit::Matrix& matrix)
{
    const CMatrix placed(&matrix, false);
    entity.matrix.CopyOnlyMatrix(placed);
}

// A static map model: a road piece or a building, set up as its model says and added to the world.
void PlaceStaticInstance(int32_t id, CModelInfo& model, kit::Matrix& placement)
{
    CBuilding* building = nullptr;
    if (HasPathEntries(id)) {
        CTreadable* road = new CTreadable();
        if (!road) {
            TraceMessage("Treadables pool is full: model %d not placed\n", id);
            return;
        }
        CPathGraph::RegisterPathObject(road);
        building = road;
    } else {
        building = new CBuilding();
        if (!building) {
            TraceMessage("Buildings pool is full: model %d not placed\n", id);
            return;
        }
    }
    building->AssignModelOnly(id);
    CopyKitMatrix(*building, placement);
    building->level = static_cast<uint16_t>(CZoneSet::LevelAt(building->matrix.position));
    if (model.kind == MODEL_KIND_ATOMIC || model.kind == MODEL_KIND_TIMED) {
        const auto& atomic = static_cast<const CAtomicModelInfo&>(model);
        if (atomic.flags & CAtomicModelInfo::kBigBuilding)
            building->MakeLodBuilding();
        if (atomic.flags & CAtomicModelInfo::kHideable)
            building->flags.isHideableBuilding = true;
        if (atomic.GetDrawDistance() < kInvisibleDrawDistance)
            building->flags.isVisible = false;
    }
    CWorld::AddEntity(building);
}

// A dynamic object: dormant until the population brings it to life. Its level is set after it
// joins the world.
void PlaceDynamicInstance(int32_t id, kit::Matrix& placement)
{
    CDormantObject* dummy = new CDormantObject();
    if (!dummy) {
        TraceMessage("Dummys pool is full: model %d not placed\n", id);
        return;
    }
    dummy->AssignModelOnly(id);
    CopyKitMatrix(*dummy, placement);
    CWorld::AddEntity(dummy);
    if (IsGlassModel(id))
        dummy->flags.isVisible = false;
    dummy->level = static_cast<uint16_t>(CZoneSet::LevelAt(dummy->matrix.position));
}

// The scene readers by section; "path" groups are a header and 12 node lines, read past.
class CSceneReader
{
public:
    // Map-zone files have only zones, and what lies outside their "zone" section is no concern.
    explicit CSceneReader(bool mapZones) : mMapZones(mapZones) {}

    void ReadLine(const char* line)
    {
        if (line[0] == '\0' || line[0] == '#')
            return;
        if (mSection == eSceneSection::Outside) {
            for (const SceneSectionName& section : kSceneSections) {
                if (std::strncmp(line, section.name, 4) == 0 &&
                    (!mMapZones || section.section == eSceneSection::Zone)) {
                    mSection = section.section;
                    mPathLine = -1;
                    return;
                }
            }
            return;
        }
        if (std::strncmp(line, "end", 3) == 0) {
            mSection = eSceneSection::Outside;
            return;
        }
        switch (mSection) {
        case eSceneSection::Inst:
            CDataFileLoader::LoadSceneInstance(line);
            break;
        case eSceneSection::Zone:
            if (mMapZones)
                LoadMapZone(line);
            else
                CDataFileLoader::LoadSceneZone(line);
            break;
        case eSceneSection::Cull:
            CDataFileLoader::LoadSceneCullZone(line);
            break;
        case eSceneSection::Pick:
            CDataFileLoader::LoadScenePickup(line);
            break;
        case eSceneSection::Path:
            ReadPathLine(line);
            break;
        case eSceneSection::Outside:
            break;
        }
    }

private:
    // The header's kind word is read as the object-type files read it; nothing is kept.
    void ReadPathLine(const char* line)
    {
        if (mPathLine < 0) {
            char kind[kWordSize] = {};
            CDataFileLoader::ReadPathHeader(line, kind);
            [[maybe_unused]] const bool pedGroup = std::strcmp(kind, "ped") == 0;
            mPathLine = 0;
            return;
        }
        if (++mPathLine >= CDataFileLoader::kPathGroupNodes)
            mPathLine = -1;
    }

    static void LoadMapZone(const char* line)
    {
        char name[kWordSize] = {};
        int32_t type = 0, level = 0;
        float c[6] = {};
        if (ReadZoneLine(line, name, type, c, level))
            CZoneSet::CreateMapZone(name, type, c[0], c[1], c[2], c[3], c[4], c[5], level);
    }

    bool mMapZones;
    eSceneSection mSection = eSceneSection::Outside;
    int32_t mPathLine = -1;  // node line of the current path group; -1 before its header
};

void ReadSceneText(const char* path, bool mapZones)
{
    os::File* file = CFileAccess::OpenFile(path, "rb");
    if (!file) {
        TraceMessage("Failed to load %s", path);
        return;
    }
    CSceneReader reader(mapZones);
    while (const char* line = CDataFileLoader::ReadLine(file))
        reader.ReadLine(line);
    CFileAccess::CloseFile(file);
    TraceMessage("Finished loading IPL");
}

}  // namespace

void CDataFileLoader::LoadSceneFile(const char* path)
{
    TraceMessage("Creating objects from %s...", path);
    ReadSceneText(path, false);
}

void CDataFileLoader::LoadMapZones(const char* path)
{
    TraceMessage("Creating zones from %s...", path);
    ReadSceneText(path, true);
}

void CDataFileLoader::LoadSceneInstance(const char* line)
{
    int32_t id = -1;
    char name[kWordSize] = {};
    CVector position, scale, axis;
    float w = 1.0f;
    CTextFields fields(line, kTable);
    fields.Int(id, "model id");
    fields.Word(name, sizeof(name));
    for (auto [value, field] : {std::pair{&position.x, "x"}, {&position.y, "y"}, {&position.z, "z"},
                                {&scale.x, "scale x"}, {&scale.y, "scale y"}, {&scale.z, "scale z"},
                                {&axis.x, "axis x"}, {&axis.y, "axis y"}, {&axis.z, "axis z"}, {&w, "w"}})
        fields.Float(*value, field);
    if (fields.Count() < 12)
        return;
    CModelInfo* model = CModelInfoStore::GetModelInfo(id);
    if (!model)
        return;
    kit::Matrix* placement = kit::MatrixCreate();
    if (!placement)
        return;
    PlaceKitMatrix(*placement, position, axis, w);
    if (model->objectDataIndex == -1)
        PlaceStaticInstance(id, *model, *placement);
    else
        PlaceDynamicInstance(id, *placement);
    kit::MatrixDestroy(placement);
}

void CDataFileLoader::LoadSceneZone(const char* line)
{
    char name[kWordSize] = {};
    int32_t type = 0, level = 0;
    float c[6] = {};
    if (ReadZoneLine(line, name, type, c, level))
        CZoneSet::CreateZone(name, type, c[0], c[1], c[2], c[3], c[4], c[5], level);
}

// The box stands on the line as min x, min y, min z, max x, max y, max z; the cull zones take it
// as min x, max x, min y, max y, min z, max z.
void CDataFileLoader::LoadSceneCullZone(const char* line)
{
    CVector point;
    float box[6] = {};
    // The flags and the value are 16-bit fields, written signed or not.
    int32_t flags = 0, value = 0;
    CTextFields fields(line, kTable);
    for (auto [coordinate, field] : {std::pair{&point.x, "x"}, {&point.y, "y"}, {&point.z, "z"}})
        fields.Float(*coordinate, field);
    for (float& corner : box)
        fields.Float(corner, "cull zone corner");
    fields.Int(flags, INT16_MIN, UINT16_MAX, "cull zone flags");
    fields.Int(value, INT16_MIN, UINT16_MAX, "cull zone value");
    if (fields.Count() < 10)
        return;
    CCullZoneSet::AddCullLine(point, box[0], box[3], box[1], box[4], box[2], box[5], static_cast<int16_t>(flags),
                              static_cast<int16_t>(value));
}

// Pickups are placed by the scripts; a scene file's are read and kept nowhere.
void CDataFileLoader::LoadScenePickup(const char* line)
{
    int32_t kind = 0;
    CVector position;
    CTextFields fields(line, kTable);
    fields.Int(kind, "pickup kind");
    for (auto [coordinate, field] : {std::pair{&position.x, "x"}, {&position.y, "y"}, {&position.z, "z"}})
        fields.Float(*coordinate, field);
}
