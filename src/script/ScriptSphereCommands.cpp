// The commands that change the visible world until they are undone: marker spheres kept on screen,
// buildings given another model, and entities hidden. The swaps and the hidden entities are noted
// in the scripts' tables, so that a restart (and the saved game) can undo them.
#include <bit>

#include "core/Debug.h"
#include "loading/ModelInfoStore.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "world/Building.h"
#include "world/Entity.h"
#include "world/PtrNode.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

constexpr int16_t kMaxGathered = 16;

int32_t* Args()
{
    return CTheScripts::scriptArgs;
}

float FloatArg(int i)
{
    return std::bit_cast<float>(CTheScripts::scriptArgs[i]);
}

// The point of three float operands, a z of -100 or less standing for the ground there.
CVector GroundedPoint(int first)
{
    CVector point(FloatArg(first), FloatArg(first + 1), FloatArg(first + 2));
    if (point.z <= -100.0f)
        point.z = CWorld::GroundHeightAt(point.x, point.y);
    return point;
}

// The entity of the model nearest to the point within the radius: of the buildings (and with
// `objects` the objects and dummies) in the sectors, and of the big buildings of the point's level.
// Null when there is none.
CEntity* NearestOfModel(int32_t model, const CVector& point, float radius, bool objects)
{
    CEntity* found[kMaxGathered];
    int16_t count = 0;
    CWorld::GatherModelNear(model, point, radius, false, count, kMaxGathered, found, true, false, false, objects,
                            objects);
    if (const CPtrNodeList* bigBuildings = CWorld::GetBigBuildingList(CZoneSet::LevelOfPoint(point)))
        CWorld::GatherModelNearList(*bigBuildings, model, point, radius, false, count, kMaxGathered, found);
    CEntity* nearest = nullptr;
    float nearestSquared = 0.0f;
    for (int16_t i = 0; i < count; i++) {
        const float squared = (found[i]->matrix.GetPosition() - point).MagnitudeSqr();
        if (nearest == nullptr || squared < nearestSquared) {
            nearest = found[i];
            nearestSquared = squared;
        }
    }
    return nearest;
}

}  // namespace

int8_t CScriptThread::ProcessSphereAndSwapCommand(int32_t command)
{
    switch (command) {
    case 867: {  // SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE
        CollectArguments(6);
        if (mFaulted)
            return 0;
        int32_t model = 0;
        if (!CTheScripts::ResolveModel(Args()[4], model)) {
            Refuse("SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE of a used object beyond the script's");
            return 0;
        }
        CEntity* entity = NearestOfModel(model, GroundedPoint(0), FloatArg(3), true);
        if (entity == nullptr)
            return 0;
        const bool visible = Args()[5] != 0;
        // Noted first: what the table cannot take back is not done.
        if (!CTheScripts::RecordHiddenEntity(entity, visible)) {
            Refuse("SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE with no hidden-entity slot left");
            return 0;
        }
        entity->flags.isVisible = visible;
        return 0;
    }
    case 950: {  // SWAP_NEAREST_BUILDING_MODEL
        CollectArguments(6);
        if (mFaulted)
            return 0;
        int32_t oldModel = 0;
        int32_t newModel = 0;
        if (!CTheScripts::ResolveModel(Args()[4], oldModel) || !CTheScripts::ResolveModel(Args()[5], newModel)) {
            Refuse("SWAP_NEAREST_BUILDING_MODEL of a used object beyond the script's");
            return 0;
        }
        CEntity* entity = NearestOfModel(oldModel, GroundedPoint(0), FloatArg(3), false);
        if (entity == nullptr) {
            TraceMessage("Failed to find building\n");
            return 0;
        }
        // A model the building cannot take would leave a record of a swap that never happened.
        if (CModelInfoStore::GetModelInfo(newModel) == nullptr) {
            Refuse("SWAP_NEAREST_BUILDING_MODEL to a model that does not exist");
            return 0;
        }
        auto* building = static_cast<CBuilding*>(entity);
        if (!CTheScripts::RecordBuildingSwap(building, oldModel, newModel)) {
            Refuse("SWAP_NEAREST_BUILDING_MODEL with 25 buildings swapped");
            return 0;
        }
        building->SwapModel(newModel);
        return 0;
    }
    case 956: {  // ADD_SPHERE
        CollectArguments(4);
        if (mFaulted)
            return 0;
        const CVector point = GroundedPoint(0);
        Args()[0] = CTheScripts::AddScriptSphere(static_cast<int32_t>(CallSiteId()), point.x, point.y, point.z,
                                                 FloatArg(3));
        if (Args()[0] == -1)
            Refuse("ADD_SPHERE with 16 spheres in use");
        StoreResults(1);
        return 0;
    }
    case 957:  // REMOVE_SPHERE
        CollectArguments(1);
        if (!mFaulted)
            CTheScripts::RemoveScriptSphere(Args()[0]);
        return 0;
    default:
        return -1;
    }
}
