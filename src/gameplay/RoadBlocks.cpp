// The road blocks: the spots of the path graph, the frame's test of a sixteenth of them, the cars
// of a block and their officers.
#include "gameplay/RoadBlocks.h"

#include <cmath>
#include <numbers>

#include "core/Debug.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "peds/PedRoutes.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "platform/kit/Clump.h"
#include "render/RenderPlugins.h"
#include "vehicles/Car.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "world/ColModel.h"
#include "world/Treadable.h"
#include "world/World.h"

int16_t CRoadBlocks::numSpots = 0;
int16_t CRoadBlocks::spots[kMaxSpots] = {};
uint8_t CRoadBlocks::active[kMaxSpots] = {};
CRoadBlocksLinks CRoadBlocks::sLinks;

namespace {

// Each car position is tested for room 0.6 above the road piece's origin; CreateRoadBlockBetween
// takes this off again when it adds the car's own ride height.
constexpr float kPlacedHeight = 0.6f;
constexpr float kLeastUpright = 0.94f;
// Radians for each step of a draw from -128 to 127, so a car stands at most about 0.38, or 22
// degrees, off square.
constexpr float kHeadingJitter = 0.003f;
constexpr float kOfficerAcross = 1.5f;
constexpr float kOfficerAlong = 1.8f;

const CColModel* ColModelOf(int32_t model)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    return info ? info->colModel : nullptr;
}

// The bounding-sphere radius of the model's collision model; 0 without one.
float RadiusOf(int32_t model)
{
    const CColModel* col = ColModelOf(model);
    return col ? col->boundingSphere.radius : 0.0f;
}

// The heading whose rotation about the vertical (SetRotateZ) turns +y onto the forward axis.
float HeadingOf(const CVector& forward)
{
    return std::atan2(-forward.x, forward.y);
}

}  // namespace

// Spots fill in path object order, and marked objects past the 600th are dropped. Each spot starts
// active, so one the player is already near at load builds nothing until the player has left its
// range and come back.
void CRoadBlocks::Init()
{
    numSpots = 0;
    // Keeps every stored index inside sPathObjects, which CreateRoadBlockBetween relies on when it
    // looks a spot up.
    const int32_t objects = std::min(CPathGraph::sNumPathObjects, CPathGraph::kMaxPathObjects);
    for (int32_t i = 0; i < objects && numSpots < kMaxSpots; i++) {
        if (!(CPathGraph::sRoadBlockFlags[i] & CPathGraph::kRoadBlockSite))
            continue;
        spots[numSpots] = static_cast<int16_t>(i);
        active[numSpots] = 1;
        numSpots++;
    }
}

void CRoadBlocks::Shutdown()
{
    numSpots = 0;
    std::fill(std::begin(spots), std::end(spots), int16_t{0});
    std::fill(std::begin(active), std::end(active), uint8_t{0});
}

void CRoadBlocks::Update()
{
    CPlayerPed* player = GetPlayerPed();
    if (!player)
        return;
    // Sixteen consecutive frames cover the table once. 600 / 16 is 37.5, so a slice has 37 or 38
    // spots: phase 0 tests 0 to 36, phase 1 tests 37 to 74 and phase 15 ends at 599. Multiplying
    // before dividing leaves no gap between slices.
    const int32_t phase = static_cast<int32_t>(CTimer::frameCounter & 15);
    const int32_t first = phase * kMaxSpots / 16;
    const int32_t end = std::min<int32_t>((phase + 1) * kMaxSpots / 16, numSpots);
    CVector at;
    GetPlayerCoords(at);
    for (int32_t i = first; i < end; i++) {
        const int32_t object = spots[i];
        const CTreadable* spot = object >= 0 && object < CPathGraph::kMaxPathObjects ? CPathGraph::sPathObjects[object]
                                                                                      : nullptr;
        if (!spot)
            continue;
        const float dx = at.x - spot->matrix.GetPosition().x;
        const float dy = at.y - spot->matrix.GetPosition().y;
        // Height plays no part in the distance. Being found out of range here is what arms a spot
        // for its next approach.
        if (dx <= -kRange || dx >= kRange || dy <= -kRange || dy >= kRange || dx * dx + dy * dy >= kRange * kRange) {
            active[i] = 0;
            continue;
        }
        if (active[i])
            continue;
        // Set before the chance is drawn, so a failed draw, or an arrival on foot, uses up this
        // approach instead of being tried again every sixteen frames.
        active[i] = 1;
        // The draw is 0 to 127: a density of 0 never passes, and one of 32 passes 32 times in 128,
        // or one in four.
        if (player->m_bInVehicle && player->m_pVehicle &&
            (GetRandomNumber() & 127) < player->m_Wanted.roadBlockDensity)
            CreateRoadBlockBetween(i);
    }
}

void CRoadBlocks::CreateRoadBlockBetween(int32_t index)
{
    CPlayerPed* player = GetPlayerPed();
    if (!player || index < 0 || index >= numSpots)
        return;
    const CTreadable* spot = CPathGraph::sPathObjects[spots[index]];
    const CColModel* road = spot ? ColModelOf(spot->modelIndex) : nullptr;
    if (!road)
        return;
    const CWantedLevel& wanted = player->m_Wanted;
    // The first test that passes picks the car. GenerateRoadBlockCops turns the same model numbers
    // into officer kinds, so the two lists must change together.
    int32_t model = wanted.NeedsLevel6Units()   ? 123
                    : wanted.NeedsLevel5Units() ? 107
                    : wanted.NeedsLevel4Units() ? 117
                                                : kFallbackModel;
    // A collision model is required as well, because its radius sets both the spacing of the cars
    // and the room each one needs.
    if (!CModelStreamer::IsLoaded(model) || !ColModelOf(model))
        model = kFallbackModel;
    // Without the fall-back model there is no car to put across the road.
    if (!CModelStreamer::IsLoaded(model) || !ColModelOf(model))
        return;

    // The piece's box is taken as symmetric about its local x. With a car radius of 2.5 each car
    // takes 5.25, so a road 20 wide gives 20 / 5.25 = 3.8, cut to 3 cars. Above five nothing is
    // built, rather than a row with gaps.
    const float width = 2.0f * road->boundingBox.max.x;
    const float radius = RadiusOf(model);
    const float length = 2.0f * radius + 0.25f;
    const int32_t count = static_cast<int32_t>(width / length);
    if (count > kMaxCars || count < 1)
        return;

    const CMatrix& place = spot->matrix;
    const CVector camera = sLinks.getCameraPosition ? sLinks.getCameraPosition() : CVector();
    const CVector toCamera = camera - place.GetPosition();
    const bool cameraAhead = toCamera.x * place.GetForward().x + toCamera.y * place.GetForward().y > 0.0f;
    const bool alongY = (CPathGraph::sRoadBlockFlags[spots[index]] & CPathGraph::kRoadBlockAlongX) != 0;
    const float spotHeading = HeadingOf(place.GetForward());

    for (int32_t k = 0; k < count; k++) {
        // Turned left with the camera ahead, the car's left points back along the piece's forward
        // axis, away from the camera, so side is 0; changing either the turn or the camera's side
        // flips it.
        const bool turnedLeft = (GetRandomNumber() & 1) != 0;
        const float heading = (turnedLeft ? 0.5f : -0.5f) * std::numbers::pi_v<float> +
                              static_cast<float>((GetRandomNumber() & 255) - 128) * kHeadingJitter;
        // The officers take the side away from where the player comes from; the two turns put
        // a car's left on opposite sides of the road.
        const uint8_t side = turnedLeft == cameraAhead ? 0 : 1;
        // Centres the row on the piece: three cars with a length of 5.25 stand at -5.25, 0 and
        // 5.25.
        const float along = static_cast<float>(k) * length - 0.5f * length * static_cast<float>(count - 1);
        const CVector local = alongY ? CVector(0.0f, along, kPlacedHeight) : CVector(along, 0.0f, kPlacedHeight);
        const CVector position = place * local;

        // Only whether something touches matters, hence the limit of 1 and no list. The sphere is
        // 0.25 smaller than the car's own, which widens the margin to the neighbour already placed
        // in this row.
        int16_t touching = 0;
        CWorld::GatherTouchingSphere(position, radius - 0.25f, false, touching, 1, nullptr, false, true, true, true,
                                     false);
        if (touching > 0)
            continue;
        auto* car = new CCar(model, VEHICLE_CREATION_TRAFFIC);
        if (!car) {
            // Later cars would need the same pool, so the loop ends; those already placed stay.
            TraceMessage("A road block of %d cars ends at car %d: the vehicle pool is full\n", count, k);
            return;
        }
        car->status = STATUS_ABANDONED;
        car->matrix.SetRotateZ(spotHeading + heading);
        car->matrix.GetPosition() = position;
        // Replaces the test height by the car's ride height, giving SettleOnGround a start close
        // to the road.
        car->matrix.GetPosition().z += car->GetRideHeight() - kPlacedHeight;
        car->SettleOnGround();
        car->m_nDoorLock = CARLOCK_UNLOCKED;
        CTraffic::AttachCarToRoadNodes(car);
        car->m_bRemovalExempt = false;
        car->m_autoDriver.m_nMission = MISSION_NONE;
        car->m_autoDriver.m_nDriveStyle = 0;
        car->m_autoDriver.m_nCruiseSpeed = 0;
        car->m_bRoadBlockCar = true;
        if (CVehicle::UsesSiren(model))
            car->m_bSirenOrAlarm = (GetRandomNumber() & 1) != 0;
        // An up z of 0.94 is a tilt of about 20 degrees. The car has not joined the world yet, so
        // deleting it is all the undoing needed.
        if (car->matrix.GetUp().z <= kLeastUpright) {
            delete car;
            continue;
        }
        // Done before AddEntity, so the car is not first drawn solid in plain view.
        if (car->renderObject && car->renderObject->type == kit::ObjectType::Clump)
            CRenderPlugins::SetClumpAlpha(static_cast<kit::Clump*>(car->renderObject), 0);
        CWorld::AddEntity(car);
        // Leaves what GenerateRoadBlockCops needs on the car until the officers are due.
        // m_nRoadBlockCops holds the side, 0 or 1, not a number of officers.
        car->m_bRoadBlockCopsPending = true;
        car->m_nRoadBlockCops = side;
        car->m_nRoadBlockData = static_cast<uint16_t>(index);
    }
}

bool CRoadBlocks::GenerateRoadBlockCops(CVehicle* car, int32_t side, int32_t mode)
{
    if (!car)
        return true;
    CPlayerPed* player = GetPlayerPed();
    CEntity* target = GetPlayerVehicle() ? static_cast<CEntity*>(GetPlayerVehicle()) : player;
    const float fallbackRadius = RadiusOf(kFallbackModel);
    // The officer offsets suit the fall-back model and grow with the car: a radius 1.5 times as
    // large moves them from 1.5 and 1.8 out to 2.25 and 2.7. Without a fall-back radius they stay
    // unscaled, which also avoids dividing by zero.
    const float scale = fallbackRadius > 0.0f ? RadiusOf(car->modelIndex) / fallbackRadius : 1.0f;
    const float across = side == 0 ? -kOfficerAcross : kOfficerAcross;
    int32_t kind = car->modelIndex == 107 ? 1 : car->modelIndex == 117 ? 2 : car->modelIndex == 123 ? 3 : 0;
    if (!CModelStreamer::IsLoaded(CPolicePed::ModelOfKind(kind)))
        kind = 0;
    // Both officers stand on the same side, one toward the car's nose and one toward its tail.
    for (const float along : {kOfficerAlong, -kOfficerAlong}) {
        CVector point = car->matrix * (CVector(across, along, 0.0f) * scale);
        PutPointOnGroundForPed(point);
        auto* cop = new CPolicePed(kind);
        if (!cop) {
            TraceMessage("A road block's officers end early: the ped pool is full\n");
            break;
        }
        if (kind == 0)
            cop->SetCurrentWeapon(WEAPONTYPE_COLT45);
        cop->matrix.SetRotateZ(-0.5f * std::numbers::pi_v<float>);
        cop->matrix.GetPosition() = point;
        cop->GoIdle();
        cop->m_bAtRoadBlock = 1;
        cop->m_nRoadBlockIndex = static_cast<int16_t>(mode);
        if (mode != 2)
            cop->m_bRoadBlockExempt = 1;
        if (target) {
            cop->Watch(cop->m_pAimTarget, target);
            cop->StartAttack(target);
        }
        cop->Watch(cop->m_pVehicle, car);
        if (kit::Clump* clump = cop->GetClump())
            CRenderPlugins::SetClumpAlpha(clump, 0);
        CWorld::AddEntity(cop);
    }
    return true;
}
