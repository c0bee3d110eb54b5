#include "world/LiftBridge.h"

#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/Stats.h"
#include "loading/WellKnownModels.h"
#include "vehicles/PathGraph.h"
#include "world/Building.h"

CBuilding* CLiftBridge::liftSection = nullptr;
CBuilding* CLiftBridge::counterweight = nullptr;
CBuilding* CLiftBridge::subLift = nullptr;
float CLiftBridge::liftBaseZ = 0.0f;
float CLiftBridge::subLiftBaseZ = 0.0f;
float CLiftBridge::weightBaseZ = 0.0f;
float CLiftBridge::lastOffset = -1.0f;
int32_t CLiftBridge::state = 0;
int32_t CLiftBridge::previousState = 0;
uint32_t CLiftBridge::cycleStart = 0;

namespace {

constexpr uint32_t kCycleMask = 0xFFFF;  // the cycle repeats every 65,536 ms
constexpr uint32_t kLoweredAt = 10000;
constexpr uint32_t kClosingAt = 40000;
constexpr uint32_t kRisingAt = 50000;
constexpr uint32_t kRaisedAt = 60000;
constexpr float kLiftPerMs = CLiftBridge::kFullLift * 0.0001f;

void SwitchBridgeLinks(bool off)
{
    CPathGraph::ToggleRoadNodesInBox(CLiftBridge::kBoxMinX, CLiftBridge::kBoxMaxX, CLiftBridge::kBoxMinY,
                                     CLiftBridge::kBoxMaxY, off);
}

void MovePiece(CBuilding* piece, float z)
{
    piece->matrix.GetPosition().z = z;
    piece->matrix.UpdateRwMatrix();
    piece->SyncFrame();
}

}  // namespace

void CLiftBridge::FindPieces()
{
    liftSection = counterweight = subLift = nullptr;
    CPools::CBuildingPool* pool = CPools::GetBuildingPool();
    if (!pool)
        return;
    const int32_t liftModel = CWellKnownModels::Get(WKM_BRIDGE_LIFTSEC);
    const int32_t weightModel = CWellKnownModels::Get(WKM_BRIDGE_LIFTWEIGHT);
    const int32_t subModel = CWellKnownModels::Get(WKM_SUBBRIDGE_LIFT);
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CBuilding* building = pool->GetSlot(i);
        if (!building || building->modelIndex < 0)
            continue;
        if (building->modelIndex == liftModel)
            liftSection = building;
        else if (building->modelIndex == weightModel)
            counterweight = building;
        else if (building->modelIndex == subModel)
            subLift = building;
    }
}

// The cycle starts afresh with every level, so a state or start time of the last game never
// carries over into this one.
void CLiftBridge::Init()
{
    FindPieces();
    lastOffset = -1.0f;
    state = 0;
    previousState = 0;
    cycleStart = 0;
    if (liftSection && counterweight) {
        liftBaseZ = liftSection->matrix.GetPosition().z;
        if (subLift)
            subLiftBaseZ = subLift->matrix.GetPosition().z;
        weightBaseZ = counterweight->matrix.GetPosition().z;
        SwitchBridgeLinks(true);
    }
}

void CLiftBridge::Shutdown()
{
    liftSection = counterweight = subLift = nullptr;
    liftBaseZ = subLiftBaseZ = weightBaseZ = 0.0f;
    lastOffset = -1.0f;
    state = 0;
    previousState = 0;
    cycleStart = 0;
}

void CLiftBridge::Update()
{
    if (!liftSection || !counterweight)
        return;
    previousState = state;
    float offset = kFullLift;
    if (CStats::progressMade == 0) {
        cycleStart = 0;
        state = 0;
    } else {
        if (cycleStart == 0)
            cycleStart = CTimer::timeInMilliseconds;
        const uint32_t t = (CTimer::timeInMilliseconds - cycleStart) & kCycleMask;
        if (t < kLoweredAt) {
            state = 2;
            offset = kFullLift - static_cast<float>(t) * kLiftPerMs;
        } else if (t < kClosingAt) {
            state = 3;
            offset = 0.0f;
        } else if (t < kRisingAt) {
            state = 4;
            offset = 0.0f;
        } else if (t < kRaisedAt) {
            state = 5;
            offset = static_cast<float>(t - kRisingAt) * kLiftPerMs;
        } else {
            state = 1;
        }
    }

    // The pieces move in place: they stay in the sectors they were linked into.
    if (offset != lastOffset) {
        MovePiece(liftSection, liftBaseZ + offset);
        if (subLift)
            MovePiece(subLift, subLiftBaseZ + offset);
        MovePiece(counterweight, weightBaseZ - offset);
        lastOffset = offset;
    }

    // The links are on exactly while the bridge is down and open: on as the state enters 3, off as
    // it leaves it, whichever state it goes to. The cycle itself goes 2 to 3 and 3 to 4; a jump of
    // game time (a loaded game) or the progress value back at 0 must not leave them on under a
    // raised bridge.
    if (state == 3 && previousState != 3)
        SwitchBridgeLinks(false);
    else if (state != 3 && previousState == 3)
        SwitchBridgeLinks(true);
}

bool CLiftBridge::IsPieceRaised(int32_t model)
{
    if (model < 0)
        return false;
    if (model != CWellKnownModels::Get(WKM_SUBBRIDGE_LIFT) && model != CWellKnownModels::Get(WKM_BRIDGE_LIFTSEC))
        return false;
    return state == 4 || state == 5;
}
