// The two camera directors that take the camera from the player's views: the cinematic camera,
// which cuts between shots placed around the player's moving vehicle, and the train ride camera,
// which shows the train from the camera nodes of its track's node file.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "camera/Camera.h"
#include "camera/CameraMaths.h"
#include "core/FileAccess.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/Hud.h"
#include "frontend/TextTable.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"

int32_t CCamera::cinematicIndex = -1;
uint32_t CCamera::cinematicShotStart = 0;

namespace {

// The shot type at each place of the sequence; the fallback follows at place 14.
constexpr int32_t kShotSequence[CCamera::kCinematicShots] = {0, 7, 3, 1, 3, 8, 2, 3, 8, 7, 2, 3, 5, 3};
constexpr int32_t kFallbackShot = 6;
constexpr int32_t kCutStyle = 2;
constexpr int32_t kCinematicKind = 2;
constexpr int32_t kTrainKind = 1;
constexpr int32_t kTankModel = 122;  // no body-mounted shot of it
constexpr float kMountedNearClip = 0.6f;
constexpr float kLookAtTrain = 999.0f;  // a node's look-at of 999 in all three: the train itself
constexpr float kMovingForward = 0.001f;
constexpr int32_t kNodeFileBytes = 20000;
constexpr int32_t kNodeFields = 14;
constexpr int32_t kNumberChars = 31;  // a number's text is cut to this many characters

// The shot at a place of the sequence; -1 before the first.
int32_t ShotAt(int32_t index)
{
    if (index >= 0 && index < CCamera::kCinematicShots)
        return kShotSequence[index];
    return index == CCamera::kCinematicShots ? kFallbackShot : -1;
}

// Line tests of the cinematic shots: buildings only.
bool IsBuildingLineClear(const CVector& from, const CVector& to)
{
    return CWorld::IsLineClear(from, to, true, false, false, false, false, false, false);
}

// What the shots are placed by: the player's position (vehicle or ped), its horizontal velocity
// made unit ((1, 0, 0) standing still) and the direction to its right.
struct ShotFrame
{
    CVector position;
    CVector speed;
    CVector ahead;
    CVector right;
    CVehicle* vehicle = nullptr;
    bool inBoat = false;
};

ShotFrame PlayerShotFrame()
{
    ShotFrame f;
    GetPlayerCoords(f.position);
    f.speed = *GetPlayerSpeed();
    f.ahead = CVector(f.speed.x, f.speed.y, 0.0f);
    f.ahead.Normalise();
    f.right = CVector(f.ahead.y, -f.ahead.x, 0.0f);
    f.vehicle = GetPlayerVehicle();
    f.inBoat = f.vehicle && f.vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT;
    return f;
}

// The ground under the point: the first building below it from 5 above, else any ground found
// from 5 below.
float GroundUnder(const CVector& point)
{
    bool found = false;
    const float height = CWorld::GroundHeightBelow(point.x, point.y, point.z + 5.0f, &found);
    if (found)
        return height;
    return FindGroundZFor3DCoord(point.x, point.y, point.z - 5.0f, &found);
}

// The player moves away from the point: its velocity points away from it across the ground.
bool MovesAwayFrom(const ShotFrame& f, const CVector& point)
{
    return f.speed.x * (f.position.x - point.x) + f.speed.y * (f.position.y - point.y) > 0.0f;
}

// A road-side point may stay while the line to it is clear and, when it is farther than `limit`
// across the ground, the player does not move away from it; `nearest` > 0 also refuses one
// nearer than that.
bool IsRoadsidePointGood(const ShotFrame& f, const CVector& point, float limit, float nearest)
{
    if (!IsBuildingLineClear(f.position, point))
        return false;
    const float d = HorizontalDistance(f.position, point);
    if (d > limit && MovesAwayFrom(f, point))
        return false;
    return d >= nearest;
}

// The law car the police shots look from: the last automobile of the pool that is not the
// player's, has a law officer aboard, stands within 30 of the player behind its vehicle and heads
// the way it does.
CVehicle* FindPursuingLawCar(const CVehicle* playerVehicle)
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool || !playerVehicle)
        return nullptr;
    const CVector& p = playerVehicle->matrix.GetPosition();
    const CVector& forward = playerVehicle->matrix.GetForward();
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CVehicle* car = pool->GetSlot(i);
        if (!car || car == playerVehicle || car->m_nVehicleKind != VEHICLE_KIND_CAR || !car->m_bLawOfficerAboard)
            continue;
        const CVector offset = car->matrix.GetPosition() - p;
        if (offset.Magnitude() < 30.0f && DotProduct(offset, forward) < 0.0f &&
            DotProduct(car->matrix.GetForward(), forward) > 0.8f)
            return car;
    }
    return nullptr;
}

// The body-mounted point of a car: beside its left rear, a little up.
CVector MountedPoint(const CVehicle* car)
{
    return car->matrix.GetPosition() + Multiply3x3(car->matrix, CVector(-1.4f, -2.3f, 0.3f));
}

}  // namespace

// ---- the cinematic camera -----------------------------------------------------------------------------

void CCamera::ChooseCinematicMode()
{
    if (!cinematicStarted) {
        cinematicIndex = -1;
        CHud::ShowHelp(CTextTable::Get("CINCAM"));
    }
    if (!cinematicStarted || IsCinematicShotValid(ShotAt(cinematicIndex), cinematicShotStart)) {
        int32_t tries = 0;
        for (;;) {
            cinematicIndex = (cinematicIndex + 1) % kCinematicShots;
            if (TryCinematicShot(kShotSequence[cinematicIndex]) || ++tries > kCinematicShots)
                break;
        }
        cinematicShotStart = CTimer::timeInMilliseconds;
        if (tries > kCinematicShots - 1) {
            cinematicIndex = kCinematicShots;
            TryCinematicShot(kFallbackShot);
        }
    }
    controllerMode = cinematicIndex;
    cinematicStarted = true;
}

bool CCamera::TryCinematicShot(int32_t type)
{
    const ShotFrame f = PlayerShotFrame();
    // A road-side point: the fixed view from it at the player.
    const auto fixedAt = [&](const CVector& point) {
        SetFixedView(point, CVector());
        TakeControl(nullptr, FixedPoint, kCutStyle, kCinematicKind);
        return true;
    };
    switch (type) {
    case 0:
        if (!f.vehicle || f.inBoat || f.vehicle->modelIndex == kTankModel ||
            !IsBuildingLineClear(f.vehicle->matrix.GetPosition(), MountedPoint(f.vehicle)))
            return false;
        TakeControl(f.vehicle, BodyMounted, kCutStyle, kCinematicKind);
        return true;
    case 1:
    case 2: {
        if (f.inBoat)
            return false;
        const bool far = type == 1;
        CVector x = f.position + (far ? 20.0f : 16.0f) * f.ahead + (far ? 3.0f : 2.5f) * f.right;
        x.z = GroundUnder(x) + (far ? 1.5f : 0.5f);
        if (!IsRoadsidePointGood(f, x, far ? 20.0f : 19.0f, far ? 1.6f : 0.0f))
            return false;
        return fixedAt(x);
    }
    case 3: {
        const CVector x = f.position + 30.0f * f.ahead + 8.0f * f.right + CVector(0.0f, 0.0f, 16.0f);
        if (!IsBuildingLineClear(f.position, x))
            return false;
        return fixedAt(x);
    }
    case 4:
        TakeControl(nullptr, InVehicle, kCutStyle, kCinematicKind);
        return true;
    case 5: {
        if (f.inBoat)
            return false;
        CVector x = f.position + 30.0f * f.ahead - 6.0f * f.right;
        x.z = GroundUnder(x) + 3.5f;
        if (!IsBuildingLineClear(f.position, x))
            return false;
        return fixedAt(x);
    }
    case 6:
        TakeControl(nullptr, CarFollow, kCutStyle, kCinematicKind);
        return true;
    case 7:
    case 8: {
        const CPlayerPed* player = GetPlayerPed();
        if (!player || player->m_Wanted.level < 1 || !f.vehicle || f.inBoat)
            return false;
        CVehicle* law = FindPursuingLawCar(f.vehicle);
        if (!law)
            return false;
        if (type == 7) {
            TakeControl(law, CarFollow, kCutStyle, kCinematicKind);
            return true;
        }
        if (!IsBuildingLineClear(law->matrix.GetPosition(), MountedPoint(law)))
            return false;
        TakeControl(law, BodyMounted, kCutStyle, kCinematicKind);
        return true;
    }
    default:
        return false;
    }
}

bool CCamera::IsCinematicShotValid(int32_t type, uint32_t shotStart)
{
    if (cinematicIndex < 0 || type < 0)
        return true;
    const uint32_t elapsed = CTimer::timeInMilliseconds - shotStart;
    const ShotFrame f = PlayerShotFrame();
    const CVector& x = fixedSource;
    const auto lineToViewBlocked = [&]() {
        return !targetEntity || !IsBuildingLineClear(targetEntity->matrix.GetPosition(), GetActiveView().source);
    };
    switch (type) {
    case 0: {
        if (!f.vehicle || f.inBoat || f.vehicle->modelIndex == kTankModel || lineToViewBlocked() || elapsed > 5000)
            return true;
        SetKitNearClip(kMountedNearClip);
        return false;
    }
    case 1:
        return !IsRoadsidePointGood(f, x, 20.0f, 1.6f);
    case 2: {
        if (!IsRoadsidePointGood(f, x, 19.0f, 0.0f))
            return true;
        const float d = HorizontalDistance(f.position, x);
        if (d < 2.0f)
            SetKitNearClip(std::fmax(0.05f, 0.5f * d));
        return false;
    }
    case 3:
    case 5:
        return !IsBuildingLineClear(f.position, x) ||
               (HorizontalDistance(f.position, x) > 28.0f && MovesAwayFrom(f, x));
    case 4:
    case 6:
        return elapsed > 3000;
    case 7:
        return elapsed > 2000 && (!f.vehicle || !f.vehicle->InView());
    case 8:
        return f.inBoat || lineToViewBlocked() || elapsed > 1000;
    default:
        return true;
    }
}

// ---- the train ride camera ----------------------------------------------------------------------------

void CCamera::ProcessTrainCamera()
{
    fixedViewActive = 1;
    if (!IsVehicleEntity(targetEntity) ||
        static_cast<const CVehicle*>(targetEntity)->m_nVehicleKind != VEHICLE_KIND_TRAIN)
        return;
    CTrain* train = static_cast<CTrain*>(targetEntity);
    if (train->m_nTrackId == 0 && !trainNodesLoaded) {
        LoadTrainNodes("Train");
        trainNodesLoaded = 1;
        train2NodesLoaded = 0;
        trainCurrentNode = 0;
    } else if (train->m_nTrackId == 1 && !train2NodesLoaded) {
        LoadTrainNodes("Train2");
        train2NodesLoaded = 1;
        trainNodesLoaded = 0;
        trainCurrentNode = 0;
    }
    trainCameraOn = 1;

    bool hit = false;
    int32_t node = trainCurrentNode;
    for (int32_t i = 0; i < trainNodeCount; i++, node = (node + 1) % trainNodeCount) {
        if (node < 0 || node >= trainNodeCount)
            node = 0;
        const CTrainCameraNode& n = trainNodes[node];
        if (train->InBox3D(n.boxCorner1.x, n.boxCorner1.y, n.boxCorner1.z, n.boxCorner2.x, n.boxCorner2.y,
                           n.boxCorner2.z)) {
            trainCurrentNode = node;
            hit = true;
            break;
        }
    }

    const bool movingForward = DotProduct(train->moveSpeed, train->matrix.GetForward()) >= kMovingForward;
    if (hit)
        EnableLetterbox();
    if (hit && movingForward) {
        const CTrainCameraNode& n = trainNodes[trainCurrentNode];
        SetFixedView(n.source, CVector());
        if (n.lookAt.x == kLookAtTrain && n.lookAt.y == kLookAtTrain && n.lookAt.z == kLookAtTrain)
            TakeControl(targetEntity, FixedPoint, kCutStyle, kTrainKind);
        else
            TakeControlAtPoint(n.lookAt, kCutStyle, kTrainKind);
        SetKitNearClip(n.nearClip);
    } else if (!movingForward) {
        // Standing (or backing): the player's ped is shown, and the bars go when the doors open.
        TakeControl(GetPlayerPed(), PedFollow, kCutStyle, kTrainKind);
        if (train->AreDoorsFullyOpen())
            DisableLetterbox();
    }
}

void CCamera::LoadTrainNodes(const char* name)
{
    // The file's text, read into static storage: the ride loads it while the game runs.
    static char sText[kNodeFileBytes + 1];
    char path[64];
    std::snprintf(path, sizeof(path), "%s.dat", name);
    CFileAccess::SetDir("data");
    trainNodeCount = 0;
    int32_t length = CFileAccess::LoadFile(path, sText, kNodeFileBytes + 1, "r");
    if (length < 0)
        length = 0;
    for (CTrainCameraNode& node : trainNodes) {
        const CVector source = node.source;
        node = CTrainCameraNode();
        node.source = source;
    }
    ParseTrainNodes(sText, length);
    CFileAccess::SetDir("");
}

void CCamera::ParseTrainNodes(const char* text, int32_t length)
{
    char number[kNumberChars + 1];
    int32_t numberLength = 0;
    int32_t field = 0;
    for (int32_t i = 0; i < length && trainNodeCount < kTrainNodes; i++) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            if (numberLength < kNumberChars)
                number[numberLength++] = c;
            continue;
        }
        if ((c != ',' && c != ';') || numberLength == 0)
            continue;
        number[numberLength] = '\0';
        numberLength = 0;
        const float value = std::strtof(number, nullptr);
        CTrainCameraNode& node = trainNodes[trainNodeCount];
        float* fields[kNodeFields] = {&node.source.x,     &node.source.y,     &node.source.z,     &node.lookAt.x,
                                      &node.lookAt.y,     &node.lookAt.z,     &node.boxCorner1.x, &node.boxCorner1.y,
                                      &node.boxCorner1.z, &node.boxCorner2.x, &node.boxCorner2.y, &node.boxCorner2.z,
                                      &node.unused,       &node.nearClip};
        *fields[field] = value;
        if (++field == kNodeFields) {
            field = 0;
            trainNodeCount++;
        }
    }
}
