// The cranes: finding them in the map, the scripts' operations, each crane's frame (the status
// step, the hook's swing, the hooked car) and the save block.
#include "gameplay/Cranes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/General.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/Garages.h"
#include "loading/ModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/Object.h"
#include "world/World.h"

// Keeps a fixed table of cranes and moves them frame by frame. InitCranes fills the table from the
// map, and ActivateCrane gives the nearest crane a pickup area and a drop point. CCranes::Update
// then runs CCrane::Update, where StatusStep goes from looking to approaching, lifting, carrying,
// lowering and rising, and back to looking. Those steps change just the arm's angle, distance and
// height. The hook is pulled after the arm, and the car, the building and the hook object are
// placed from the result, so that order matters. Save and Load store pool slots instead of
// pointers, so the pools must be filled before Load.
CCrane CCranes::cranes[kMaxCranes];
int32_t CCranes::numCranes = 0;
// One bit for each military model already delivered, shared by all cranes. LookForCar reads it to
// refuse a second car of the same model.
uint32_t CCranes::militaryMask = 0;
CCranesLinks CCranes::sLinks;

namespace {

constexpr float kTwoPi = 6.283f;          // the arm angle's range
// Twice this is exactly kTwoPi, so WrapArm and WrapDifference agree on the length of a full turn.
constexpr float kPi = 3.1415f;            // the short way round
// The three rates are multiplied by the speed argument and CTimer::timeStep. At speed 0.3 and a
// time step of 1 the arm turns 0.0012 radians, the hook slides 0.03 and rises 0.018.
constexpr float kArmRate = 0.004f;        // radians per step at speed 1
constexpr float kDistanceRate = 0.1f;
constexpr float kHeightRate = 0.06f;
constexpr float kIdleTurn = 0.002f;
constexpr float kTurnRate = 0.0035f;      // the hooked car's turn toward the drop heading
constexpr float kSwingPull = 0.001f;
constexpr float kSwingDamping = 0.98f;
// The fixed vertical part of the up vector in HangFrom. A hook trailing its target by 2 units
// leans by atan(2 / 20), about 5.7 degrees.
constexpr float kHangHeight = 20.0f;      // the tilt of the hook and the car: up toward the arm
constexpr float kScriptRange = 100.0f;
constexpr float kActiveRange = 150.0f;    // an active crane works near the camera
constexpr float kCabCraneRange = 300.0f;  // a cab crane is updated near the camera
constexpr float kStillSpeed = 0.01f;
constexpr float kLeastHealth = 250.0f;
// Compared with a squared distance, so the hook must be within 0.5 of the roof.
constexpr float kHookOnRoofSquared = 0.25f;
constexpr float kPlayerNearDrop = 5.0f;
constexpr float kCrusherPickupHeight = -0.951f;
constexpr float kMilitaryPickupHeight = 10.7862f;
constexpr uint32_t kRestAfterDrop = 10000;
constexpr uint16_t kMessageMs = 4000;
constexpr int32_t kMaxVehiclesSeen = 64;

// The military list, in the order of the mask's bits.
constexpr int32_t kMilitaryModels[] = {97, 106, 117, 107, 122, 123, 116};
constexpr int32_t kNotCrushed[] = {97, 98, 102, 118, 121, 122, 126};

// Into 0..6.283; a value that is no finite number becomes 0.
float WrapArm(float angle)
{
    // A NaN here would stay in armAngle for good and spread to the hook, the car and the
    // building's matrix.
    if (!std::isfinite(angle))
        return 0.0f;
    angle = std::fmod(angle, kTwoPi);
    // fmod keeps the sign of its input, so a negative remainder is moved up one turn: -1.0 becomes
    // 5.283.
    return angle < 0.0f ? angle + kTwoPi : angle;
}

// Into -3.1415..3.1415.
float WrapDifference(float difference)
{
    if (!std::isfinite(difference))
        return 0.0f;
    // Takes the arm across the seam at 0 instead of the long way back. With the arm at 6.0 and a
    // target of 0.2 the difference is -5.8, which becomes 0.483.
    difference = std::fmod(difference, 2.0f * kPi);
    if (difference > kPi)
        difference -= 2.0f * kPi;
    else if (difference < -kPi)
        difference += 2.0f * kPi;
    return difference;
}

// The value moved toward the target by at most `most`; true when it got there.
bool Approach(float& value, float target, float most)
{
    // The last step lands exactly on the target instead of overshooting it, so callers may wait
    // for true. From 10.0 toward 10.15 by at most 0.1 the value goes to 10.1, then to 10.15.
    const float difference = target - value;
    if (std::fabs(difference) <= most) {
        value = target;
        return true;
    }
    value += difference > 0.0f ? most : -most;
    return false;
}

// The top of the model's collision box above its origin, or 0 without a collision model. The roof
// the hook aims for and the car's hanging height both use it, so the car does not jump when it is
// hooked.
float CollisionTop(const CEntity* entity)
{
    const CModelInfo* info = entity->GetModelInfo();
    return info && info->colModel ? info->colModel->boundingBox.max.z : 0.0f;
}

// An axis system whose up leans from the vertical toward the arm: up the unit vector of
// (target - hook, 20), right := forward x up, forward := up x right.
void HangFrom(CMatrix& matrix, const CVector& target, const CVector& hook)
{
    // The constant height keeps this vector from having zero length, even when the hook is right
    // under the arm.
    CVector up(target.x - hook.x, target.y - hook.y, kHangHeight);
    up.Normalise();
    // The old forward axis goes into the new one, so the heading survives the tilt and the small
    // turns made by RotateCarToHeading add up over the frames.
    CVector right = CrossProduct(matrix.GetForward(), up);
    right.Normalise();
    matrix.GetUp() = up;
    matrix.GetRight() = right;
    matrix.GetForward() = CrossProduct(up, right);
}

// Catches a player who is still getting in. StatusStep has already let go of a car with a driver,
// so this covers the time before there is one.
bool IsPlayerEntering(const CVehicle* vehicle)
{
    const CPlayerPed* player = GetPlayerPed();
    return player && player->m_nPedState == PED_ENTER_VEHICLE && player->m_pVehicle == vehicle;
}

// Each axis is tested by itself. The search passes false and the approach passes true, so a speed
// of exactly 0.01 does not get a car chosen but does not lose one already chosen either.
bool IsStill(const CVehicle* vehicle, bool boundsIncluded)
{
    const CVector& speed = vehicle->moveSpeed;
    if (boundsIncluded)
        return std::fabs(speed.x) <= kStillSpeed && std::fabs(speed.y) <= kStillSpeed &&
               std::fabs(speed.z) <= kStillSpeed;
    return std::fabs(speed.x) < kStillSpeed && std::fabs(speed.y) < kStillSpeed && std::fabs(speed.z) < kStillSpeed;
}

// Slot + 1, so that 0 can stand for none: slot 0 is saved as 1. An entity that the pool does not
// hold is also saved as 0.
template <class T> uint32_t Reference(const T* entity, auto* pool)
{
    return entity && pool && pool->Holds(entity) ? static_cast<uint32_t>(pool->GetIndex(entity)) + 1 : 0;
}

// The entity of a saved reference: slot + 1 of the pool, 0 for none; a reference past the pool or
// to a free slot gives none (traced).
template <class Pool> auto* Referenced(Pool* pool, uint32_t reference, const char* what, int32_t crane)
{
    // The cast gives this return the same pointer type as the one below, which the deduced return
    // type requires.
    if (reference == 0 || !pool)
        return static_cast<decltype(pool->GetSlot(0))>(nullptr);
    // The limit keeps a huge saved number from turning into a negative slot: reference 0xFFFFFFFF
    // asks for slot INT32_MAX, not -2.
    auto* entity = pool->GetSlot(static_cast<int32_t>(std::min<uint32_t>(reference - 1, INT32_MAX)));
    if (!entity)
        TraceMessage("Crane %d names %s slot %u, which holds none\n", crane, what, reference - 1);
    return entity;
}

}  // namespace

// ---- the crane --------------------------------------------------------------------------------------

CVector CCrane::Position() const
{
    return building ? building->matrix.GetPosition() : CVector();
}

// Angle 0 points along +x, and hookHeight is a world height, not one relative to the building. A
// crane at (100, 50) with angle 0 and distance 30 has its hook at (130, 50).
CVector CCrane::HookPositionFromArm() const
{
    const CVector at = Position();
    return CVector(at.x + std::cos(armAngle) * hookDistance, at.y + std::sin(armAngle) * hookDistance, hookHeight);
}

// The reverse of HookPositionFromArm: turns a world point into the angle, distance and height that
// GoTowards takes. The height is passed through as a world height.
void CCrane::CraneTargetFromPoint(const CVector& point, float& angle, float& distance, float& height) const
{
    const CVector at = Position();
    const float dx = point.x - at.x;
    const float dy = point.y - at.y;
    angle = ArcTangentXY(dx, dy);
    distance = std::sqrt(dx * dx + dy * dy);
    height = point.z;
}

// Moves angle, distance and height at the same time, each at its own rate, and returns true once
// all three have arrived. It has to be called every frame until then.
bool CCrane::GoTowards(float angle, float distance, float height, float speed)
{
    const float step = CTimer::timeStep;
    const float most = speed * step * kArmRate;
    const float difference = WrapDifference(angle - armAngle);
    bool turned = true;
    if (std::fabs(difference) <= most) {
        armAngle = WrapArm(angle);
    } else {
        armAngle = WrapArm(armAngle + (difference > 0.0f ? most : -most));
        turned = false;
    }
    // Both results are stored before they are combined. Written straight into the return
    // expression, && would hold the hook still until the arm had finished turning.
    const bool out = Approach(hookDistance, distance, speed * step * kDistanceRate);
    const bool up = Approach(hookHeight, height, speed * step * kHeightRate);
    return turned && out && up;
}

bool CCrane::RaiseHook(float height, float speed)
{
    return Approach(hookHeight, height, speed * CTimer::timeStep * kHeightRate);
}

bool CCrane::RotateCarToHeading()
{
    // A drop heading of 0 or less means that any heading will do, so the turn counts as done at
    // once.
    if (dropHeading <= 0.0f || !hookedVehicle)
        return true;
    const CVector& forward = hookedVehicle->matrix.GetForward();
    float difference = dropHeading - ArcTangentXY(forward.x, forward.y);
    // The car may face either way: the difference within a quarter turn.
    if (std::isfinite(difference)) {
        // With a drop heading of 3.0 and the car at 0.2 the difference is 2.8. That is over a
        // quarter turn, so it becomes about -0.342 and the car ends up facing the opposite way
        // along the same line.
        difference = std::fmod(difference, std::numbers::pi_v<float>);
        if (difference > 0.5f * std::numbers::pi_v<float>)
            difference -= std::numbers::pi_v<float>;
        else if (difference < -0.5f * std::numbers::pi_v<float>)
            difference += std::numbers::pi_v<float>;
    } else {
        difference = 0.0f;
    }
    const float most = kTurnRate * CTimer::timeStep;
    // The remaining angle is left as it is, at most 0.0035 radians for a time step of 1.
    if (std::fabs(difference) <= most)
        return true;
    // The position is kept aside and put back, so the rotation changes just the car's axes.
    const CVector at = hookedVehicle->matrix.GetPosition();
    hookedVehicle->matrix.RotateZ(difference > 0.0f ? most : -most);
    hookedVehicle->matrix.GetPosition() = at;
    return false;
}

// The hook leaves the world before its matrix changes and is added again afterwards, so that the
// sector lists it stands in match its new position.
void CCrane::UpdateHookObject()
{
    if (!hookObject)
        return;
    CWorld::RemoveEntity(hookObject);
    CMatrix& matrix = hookObject->matrix;
    // The heading is set afresh each time, so the hook does not turn with the arm and no rounding
    // builds up. HangFrom then needs this level forward axis to tilt it.
    matrix.SetRotateZ(-0.5f * std::numbers::pi_v<float>);
    HangFrom(matrix, hookTarget, hookPosition);
    matrix.GetPosition() = hookPosition;
    matrix.UpdateRwMatrix();
    hookObject->SyncFrame();
    CWorld::AddEntity(hookObject);
}

// A crusher takes everything outside its refusal list, a military crane just the listed models,
// and other cranes take any model. The crusher test comes first and decides for a crane with both
// flags.
bool CCrane::IsAcceptableModel(int32_t model) const
{
    if (isCrusher)
        return std::find(std::begin(kNotCrushed), std::end(kNotCrushed), model) == std::end(kNotCrushed);
    if (isMilitary)
        return CCranes::MilitaryBit(model) != 0;
    return true;
}

void CCrane::LetGo()
{
    // A car lifted off the ground has its collision off: it goes back on, or the car would fall
    // through the map.
    if (hookedVehicle && status >= CRANE_CARRYING && status <= CRANE_LOWERING)
        hookedVehicle->flags.usesCollision = true;
    hookedVehicle = nullptr;
    // The rest timer is not touched, so after losing a car the crane may look again as soon as its
    // arm is back over the pickup area.
    status = CRANE_LOOKING;
}

// Takes the first suitable car in sector order, not the nearest one, and leaves the status
// unchanged when there is none.
void CCrane::LookForCar()
{
    const float minX = std::min(pickupX1, pickupX2);
    const float maxX = std::max(pickupX1, pickupX2);
    const float minY = std::min(pickupY1, pickupY2);
    const float maxY = std::max(pickupY1, pickupY2);
    // A car can stand in the lists of several sectors. The mark lets it be judged once per search.
    const uint16_t mark = CWorld::AdvanceScanMark();
    for (int32_t y = CWorld::GetSectorY(minY); y <= CWorld::GetSectorY(maxY); y++) {
        for (int32_t x = CWorld::GetSectorX(minX); x <= CWorld::GetSectorX(maxX); x++) {
            for (int32_t list : {SECTOR_LIST_VEHICLES, SECTOR_LIST_VEHICLES_OVERLAP}) {
                for (CPtrNode* node = CWorld::GetSector(x, y)->lists[list].first; node; node = node->next) {
                    auto* vehicle = static_cast<CVehicle*>(node->entity);
                    if (vehicle->visitMark == mark)
                        continue;
                    vehicle->visitMark = mark;
                    const CVector& at = vehicle->matrix.GetPosition();
                    if (!(at.x > pickupX1 && at.x < pickupX2 && at.y > pickupY1 && at.y < pickupY2))
                        continue;
                    if (vehicle->m_pDriver || !IsStill(vehicle, false) || vehicle->m_nVehicleKind != VEHICLE_KIND_CAR ||
                        vehicle->status == STATUS_WRECKED || vehicle->m_fHealth < kLeastHealth)
                        continue;
                    const bool delivered = isMilitary && (CCranes::militaryMask & CCranes::MilitaryBit(vehicle->modelIndex));
                    if (!IsAcceptableModel(vehicle->modelIndex) || delivered) {
                        // The search can run every frame while the car stands there, so the flag
                        // on the car keeps the refusal message from being repeated.
                        if (!vehicle->m_bCraneMessageDone) {
                            vehicle->m_bCraneMessageDone = true;
                            CGarages::TriggerMessage(!isMilitary ? "CR_1" : delivered ? "GA_20" : "GA_19", -1,
                                                     kMessageMs, -1);
                        }
                        continue;
                    }
                    hookedVehicle = vehicle;
                    // The car is told about this pointer because it may go away while the crane is
                    // still working. StatusStep tests the pointer for null before using it.
                    vehicle->WatchPointer(reinterpret_cast<CEntity**>(&hookedVehicle));
                    status = CRANE_GOING_TO_CAR;
                    return;
                }
            }
        }
    }
}

void CCrane::StatusStep()
{
    // The approach and lowering cases below use hookedVehicle without a test of their own and rely
    // on this one. A car that is gone or has been given a driver ends the job here.
    if (status >= CRANE_GOING_TO_CAR && status <= CRANE_LOWERING && (!hookedVehicle || hookedVehicle->m_pDriver)) {
        LetGo();
        return;
    }
    const float crusher = isCrusher ? 1.0f : 0.0f;
    switch (status) {
    case CRANE_LOOKING:
        // Waits 4 units above the pickup height, a crusher 8.5. GoTowards stands first in the
        // condition, so the arm returns even while the rest after a delivery is still running.
        if (GoTowards(pickupAngle, pickupDistance, pickupHeight + 4.0f + 4.5f * crusher, 1.0f) &&
            CTimer::timeInMilliseconds > timer) {
            // Switched off: it stops here and looks for no more cars.
            if (activity == CRANE_SWITCHING_OFF)
                activity = CRANE_IDLE;
            else
                LookForCar();
        }
        break;
    case CRANE_GOING_TO_CAR: {
        const CVector at = hookedVehicle->matrix.GetPosition();
        // The car is checked again on every frame of the approach, since it may be pushed, driven
        // out of the area or entered before the hook arrives.
        if (!(at.x >= pickupX1 && at.x <= pickupX2 && at.y >= pickupY1 && at.y <= pickupY2) ||
            !IsStill(hookedVehicle, true) || IsPlayerEntering(hookedVehicle)) {
            LetGo();
            break;
        }
        const CVector roof(at.x, at.y, at.z + CollisionTop(hookedVehicle));
        float angle = 0.0f, distance = 0.0f, height = 0.0f;
        CraneTargetFromPoint(roof, angle, distance, height);
        // The arm being there is not enough, because the hook swings behind it. hookPosition still
        // holds the last frame's value here, as Update moves it after this step.
        if (GoTowards(angle, distance, height, 1.0f) && (hookPosition - roof).MagnitudeSqr() < kHookOnRoofSquared) {
            status = CRANE_LIFTING;
            // Taking away 60 percent of the swing speed keeps the car from swaying with all the
            // motion the hook gathered on its way.
            swingSpeedX *= 0.4f;
            swingSpeedY *= 0.4f;
            // From the next steps on Update sets the car's matrix from the hook, so the car must
            // pass through whatever is in its way. A finished delivery switches the collision on
            // again.
            hookedVehicle->flags.usesCollision = false;
            if (isCrusher)
                hookedVehicle->flags.collisionProof = true;
            if (CCranes::GetLinks().queueAudioEvent)
                CCranes::GetLinks().queueAudioEvent(audioEntity, CCranes::kSoundHookCar, 0.0f);
        }
        break;
    }
    case CRANE_LIFTING:
        RotateCarToHeading();
        // Straight up at a constant angle and distance, so the car is clear of the ground before
        // the arm turns.
        if (RaiseHook(pickupHeight + (isCrusher ? 7.0f : 4.0f), 0.3f))
            status = CRANE_CARRYING;
        break;
    case CRANE_CARRYING:
        RotateCarToHeading();
        // Stops 2 units above the drop height, a crusher 5. The turn's result is not needed yet,
        // because lowering waits for it.
        if (GoTowards(dropAngle, dropDistance, dropHeight + 2.0f + 3.0f * crusher, 0.3f))
            status = CRANE_LOWERING;
        break;
    case CRANE_LOWERING: {
        // Called before the condition so that the car goes on turning while the arm is still
        // moving. Both must be done before the drop.
        const bool turned = RotateCarToHeading();
        if (!GoTowards(dropAngle, dropDistance, dropHeight, 0.3f) || !turned)
            break;
        CVector player;
        GetPlayerCoords(player);
        const CVector& at = hookedVehicle->matrix.GetPosition();
        const float dx = at.x - player.x;
        const float dy = at.y - player.y;
        // A crane that has ever been military holds the car while the player is within 5 units: at
        // a distance of 3, 9 is not above 25, so it tries again next frame. Other cranes drop it
        // regardless.
        if (!(dx * dx + dy * dy > kPlayerNearDrop * kPlayerNearDrop || !wasMilitary))
            break;
        status = CRANE_RISING;
        CVehicle* car = hookedVehicle;
        // Cleared before the car may be deleted below, so the crane keeps no pointer to it.
        hookedVehicle = nullptr;
        car->flags.usesCollision = true;
        car->restCounter = 0;
        carsDelivered++;
        if (isMilitary) {
            CCranes::militaryMask |= CCranes::MilitaryBit(car->modelIndex);
            // The delivery that completes the list brings neither money nor message here. The car
            // is removed in both cases.
            if (CCranes::militaryMask != CCranes::kMilitaryComplete) {
                gPlayers[FocusPlayerIndex].AddMoney(CCranes::kReward);
                CGarages::TriggerMessage("GA_10", CCranes::kReward, kMessageMs, -1);
            }
            CWorld::RemoveEntity(car);
            delete car;
        }
        break;
    }
    case CRANE_RISING:
        // Angle and distance stay those of the drop point, so the hook goes straight up before the
        // arm swings back. The 10 second rest starts at the top.
        if (GoTowards(dropAngle, dropDistance, dropHeight + (isCrusher ? 7.0f : 2.0f), 0.3f)) {
            status = CRANE_LOOKING;
            timer = CTimer::timeInMilliseconds + kRestAfterDrop;
        }
        break;
    default:
        break;
    }
}

void CCrane::Update()
{
    if (!building)
        return;
    const CVector at = Position();
    const CVector camera = CCranes::GameCamPosition();
    const bool near = std::fabs(at.x - camera.x) < kActiveRange && std::fabs(at.y - camera.y) < kActiveRange;
    const float step = CTimer::timeStep;
    // Starting a new job takes an active crane and a camera within 150 units on both axes. A crane
    // already at work continues through the last branch below, so a car is not left hanging when
    // the camera moves away.
    if ((activity == CRANE_ACTIVE || activity == CRANE_SWITCHING_OFF) && near) {
        StatusStep();
    } else if (status == CRANE_LOOKING) {
        // Time is cut into slots of 2048 ms, sixteen to a cycle, and the building's seed shifts
        // the cycle so that cranes do not move in unison. At 20480 ms the slot is 10: seed byte 0
        // gives 10 and a forward turn, seed byte 5 gives 15 and a pause.
        const uint32_t s = ((CTimer::timeInMilliseconds >> 11) + (building->randomSeed & 0xFF)) & 15;
        if (s <= 3)
            armAngle = WrapArm(armAngle - kIdleTurn * step);
        else if (s >= 6 && s <= 11)
            armAngle = WrapArm(armAngle + kIdleTurn * step);
        hookTarget = HookPositionFromArm();
        // Starting from zero each frame, the hook of an idle crane creeps after the slow arm and
        // does not begin to sway.
        swingSpeedX = 0.0f;
        swingSpeedY = 0.0f;
    } else {
        StatusStep();
    }

    // The hook swings after the arm.
    const CVector target = HookPositionFromArm();
    hookTarget = target;
    // A pull in proportion to how far the hook trails: 10 units behind at a time step of 1 adds
    // 0.01 to the speed.
    swingSpeedX += (target.x - hookPosition.x) * step * kSwingPull;
    swingSpeedY += (target.y - hookPosition.y) * step * kSwingPull;
    // Raising to the power of the time step makes the decay independent of the frame rate: two
    // half steps damp as much as one whole step.
    const float damping = std::pow(kSwingDamping, step);
    swingSpeedX *= damping;
    swingSpeedY *= damping;
    hookPosition.x += swingSpeedX * step;
    hookPosition.y += swingSpeedY * step;
    // Only the horizontal part swings. The height follows the arm at once.
    hookPosition.z = target.z;

    // A car that the crane is merely approaching also sits in hookedVehicle, so the status decides
    // whether it hangs.
    if (hookedVehicle && (status == CRANE_CARRYING || status == CRANE_LIFTING || status == CRANE_LOWERING)) {
        CMatrix& matrix = hookedVehicle->matrix;
        HangFrom(matrix, target, hookPosition);
        matrix.GetPosition() = CVector(hookPosition.x, hookPosition.y, hookPosition.z - CollisionTop(hookedVehicle));
        // Its place comes from the hook alone, so any speed gathered in the meantime is dropped
        // and cannot throw it when it is released.
        hookedVehicle->moveSpeed = CVector();
    }

    CMatrix& matrix = building->matrix;
    const float c = std::cos(armAngle);
    const float s = std::sin(armAngle);
    // The arm lies along the building's right axis. All three axes are built anew from the angle,
    // so rounding does not pile up.
    matrix.GetRight() = CVector(c, s, 0.0f);
    matrix.GetForward() = CVector(-s, c, 0.0f);
    matrix.GetUp() = CVector(0.0f, 0.0f, 1.0f);
    matrix.UpdateRwMatrix();
    building->SyncFrame();
    UpdateHookObject();
}

// ---- the cranes -------------------------------------------------------------------------------------

CVector CCranes::GameCamPosition()
{
    // Without the link the distance tests measure from the world's origin.
    return sLinks.getGameCamPosition ? sLinks.getGameCamPosition() : CVector();
}

// The position in the list gives the bit: model 117 stands at index 2 and gives 4. An unlisted
// model gives 0, which callers read as not wanted.
uint32_t CCranes::MilitaryBit(int32_t model)
{
    for (uint32_t i = 0; i < std::size(kMilitaryModels); i++)
        if (kMilitaryModels[i] == model)
            return 1u << i;
    return 0;
}

// Gives up what the crane holds: the sound and the hook object are destroyed, while the car is let
// go and lives on. The slot itself is not reset here.
void CCranes::Release(CCrane& crane)
{
    if (crane.audioEntity >= 0 && sLinks.destroyAudioEntity)
        sLinks.destroyAudioEntity(crane.audioEntity);
    crane.audioEntity = -1;
    if (CObject* hook = crane.hookObject) {
        // The pointer is cleared before the delete so that the crane never refers to a destroyed
        // hook.
        crane.hookObject = nullptr;
        CWorld::RemoveEntity(hook);
        delete hook;
    }
    if (crane.hookedVehicle)
        crane.LetGo();
}

void CCranes::InitCranes()
{
    // Releases earlier cranes first, since RegisterCrane overwrites its slot without freeing what
    // was in it.
    ShutdownCranes();
    const int32_t cab = CWellKnownModels::Get(WKM_DOC_CRANE_CAB);
    const int32_t topB = CWellKnownModels::Get(WKM_CRANETOPB);
    const int32_t topA = CWellKnownModels::Get(WKM_CRANETOPA);
    auto isCrane = [&](const CEntity* entity) {
        const int32_t model = entity->modelIndex;
        // Without the test for a negative number, an entity with model -1 would count as a crane
        // whenever a lookup gave -1.
        return model >= 0 && (model == cab || model == topB || model == topA);
    };
    auto registerList = [&](const CPtrNodeList& list) {
        for (CPtrNode* node = list.first; node; node = node->next)
            if (isCrane(node->entity))
                RegisterCrane(node->entity);
    };
    for (CWorldSector& sector : CWorld::sSectors)
        registerList(sector.lists[SECTOR_LIST_BUILDINGS]);
    for (const CPtrNodeList& list : CWorld::sBigBuildingLists)
        registerList(list);
}

void CCranes::ShutdownCranes()
{
    // Goes through all slots, not just the counted ones. The military deliveries are forgotten as
    // well.
    for (CCrane& crane : cranes) {
        Release(crane);
        crane = CCrane();
    }
    numCranes = 0;
    militaryMask = 0;
}

void CCranes::RegisterCrane(CEntity* building)
{
    if (!building || numCranes >= kMaxCranes)
        return;
    // The same building may be met more than once in the lists, and must not take a second slot.
    for (int32_t i = 0; i < numCranes; i++)
        if (cranes[i].building == building)
            return;
    const int32_t index = numCranes++;
    CCrane& crane = cranes[index];
    crane = CCrane();
    crane.building = building;
    // The index serves as the starting angle in radians, so the cranes do not all point the same
    // way. Index 7 becomes 0.717.
    crane.armAngle = WrapArm(static_cast<float>(index));
    crane.hookDistance = CCrane::kHookStart;
    crane.hookHeight = CCrane::kHookStart;
    if (sLinks.createAudioEntity) {
        // The sound keeps the address of the slot. This holds because cranes are not moved within
        // the array.
        crane.audioEntity = sLinks.createAudioEntity(kAudioEntityType, &crane);
        if (crane.audioEntity >= 0 && sLinks.setAudioEntityActive)
            sLinks.setAudioEntityActive(crane.audioEntity, true);
        else if (crane.audioEntity < 0)
            crane.audioEntity = -1;
    }
    crane.craneType = building->modelIndex == CWellKnownModels::Get(WKM_DOC_CRANE_CAB) ? 0 : 1;
    const int32_t magnet = CWellKnownModels::Get(WKM_MAGNET);
    // A cab crane gets a hook object only north of y = 0, the other cranes anywhere. Without one
    // the crane still works, as UpdateHookObject returns at once.
    if ((crane.craneType == 1 || building->matrix.GetPosition().y > 0.0f) && magnet >= 0 && CPools::GetObjectPool()) {
        auto* hook = new CObject(magnet, true);
        if (hook) {
            hook->creationKind = OBJECT_KIND_MISSION;
            // The crane places the hook by itself every time, so neither collisions nor gravity
            // may move it.
            hook->flags.usesCollision = false;
            hook->physicalFlags.affectedByGravity = false;
            crane.hookObject = hook;
            hook->WatchPointer(reinterpret_cast<CEntity**>(&crane.hookObject));
            crane.hookTarget = crane.HookPositionFromArm();
            // Starting right at the target means that the first frame has no offset to pull on and
            // the hook begins at rest.
            crane.hookPosition = crane.hookTarget;
            crane.UpdateHookObject();
        }
    }
}

// Compares squared distances on the ground plane and gives null when no crane is closer than 100
// units. Of two equally near, the one registered first wins.
CCrane* CCranes::FindNearest(float x, float y)
{
    CCrane* nearest = nullptr;
    float best = kScriptRange * kScriptRange;
    for (int32_t i = 0; i < numCranes; i++) {
        if (!cranes[i].building)
            continue;
        const CVector& at = cranes[i].building->matrix.GetPosition();
        const float squared = (at.x - x) * (at.x - x) + (at.y - y) * (at.y - y);
        if (squared < best) {
            best = squared;
            nearest = &cranes[i];
        }
    }
    return nearest;
}

void CCranes::ActivateCrane(float x1, float x2, float y1, float y2, float dropX, float dropY, float dropZ,
                            float dropHeading, bool crusher, bool military, float craneX, float craneY)
{
    // A coordinate of -10000 or less means that no crane position was given, so the crane nearest
    // to the drop point is used.
    if (craneX <= -10000.0f || craneY <= -10000.0f) {
        craneX = dropX;
        craneY = dropY;
    }
    CCrane* crane = FindNearest(craneX, craneY);
    if (!crane)
        return;
    if (crane->hookedVehicle)
        crane->LetGo();
    crane->pickupX1 = x1;
    crane->pickupX2 = x2;
    crane->pickupY1 = y1;
    crane->pickupY2 = y2;
    crane->dropPoint = CVector(dropX, dropY, dropZ);
    crane->dropHeading = dropHeading;
    crane->activity = CRANE_ACTIVE;
    crane->hookedVehicle = nullptr;
    crane->carsDelivered = 0;
    crane->isCrusher = crusher;
    crane->isMilitary = military;
    // Stays set once it has been set, even if the crane is later given other work. The lowering
    // step reads it for the player's distance.
    crane->wasMilitary = military || crane->wasMilitary;
    crane->status = CRANE_LOOKING;
    crane->timer = 0;
    const CVector centre(0.5f * (x1 + x2), 0.5f * (y1 + y2), 0.0f);
    // Crusher and military cranes use fixed heights, with the crusher going first if both are set.
    // Other cranes take the ground height at the middle of the area.
    crane->pickupHeight = crusher    ? kCrusherPickupHeight
                          : military ? kMilitaryPickupHeight
                                     : CWorld::GroundHeightAt(centre.x, centre.y);
    float height = 0.0f;
    // The returned height is not used, because StatusStep adds its own offsets to pickupHeight.
    crane->CraneTargetFromPoint(CVector(centre.x, centre.y, crane->pickupHeight), crane->pickupAngle,
                                crane->pickupDistance, height);
    crane->CraneTargetFromPoint(crane->dropPoint, crane->dropAngle, crane->dropDistance, crane->dropHeight);
}

void CCranes::DeactivateCrane(float x, float y)
{
    if (CCrane* crane = FindNearest(x, y)) {
        // A car on the hook is let go rather than left hanging without its collision.
        crane->LetGo();
        // Not idle at once: the arm first returns over the pickup area, and StatusStep then
        // switches the crane to idle instead of searching.
        crane->activity = CRANE_SWITCHING_OFF;
        crane->status = CRANE_LOOKING;
    }
}

bool CCranes::IsCarLiftedNear(float x, float y, const CVehicle* vehicle)
{
    for (int32_t i = 0; i < numCranes; i++) {
        const CCrane& crane = cranes[i];
        if (!vehicle || crane.hookedVehicle != vehicle || !crane.building)
            continue;
        const CVector& at = crane.building->matrix.GetPosition();
        // Lifting does not count here, unlike in IsCarBeingLifted, so the answer turns true once
        // the car is on its way to the drop point.
        if ((at.x - x) * (at.x - x) + (at.y - y) * (at.y - y) < kScriptRange * kScriptRange &&
            (crane.status == CRANE_CARRYING || crane.status == CRANE_LOWERING))
            return true;
    }
    return false;
}

bool CCranes::IsCarBeingLifted(const CVehicle* vehicle)
{
    for (int32_t i = 0; i < numCranes; i++) {
        const CCrane& crane = cranes[i];
        if (vehicle && crane.hookedVehicle == vehicle &&
            (crane.status == CRANE_CARRYING || crane.status == CRANE_LIFTING || crane.status == CRANE_LOWERING))
            return true;
    }
    return false;
}

// Tests the pointer alone, so it is also true for a car that is still on the ground with the hook
// on its way.
bool CCranes::IsCarHooked(const CVehicle* vehicle)
{
    for (int32_t i = 0; i < numCranes; i++)
        if (vehicle && cranes[i].hookedVehicle == vehicle)
            return true;
    return false;
}

void CCranes::Update()
{
    const CVector camera = GameCamPosition();
    for (int32_t i = 0; i < numCranes; i++) {
        CCrane& crane = cranes[i];
        if (!crane.building)
            continue;
        const CVector& at = crane.building->matrix.GetPosition();
        // Cab cranes that are no crushers rest while the camera is 300 units or more away on
        // either axis. The others are updated at any distance.
        if (crane.craneType == 1 || crane.isCrusher ||
            (std::fabs(at.x - camera.x) < kCabCraneRange && std::fabs(at.y - camera.y) < kCabCraneRange))
            crane.Update();
    }
}

// ---- the save block ---------------------------------------------------------------------------------

bool CCranes::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    length = 0;
    // The space for the whole block is checked before anything is written, so a short buffer is
    // left untouched.
    if (!buffer || capacity < kSaveBlockBytes) {
        TraceMessage("The cranes' block needs %u bytes, %u are free\n", kSaveBlockBytes, capacity);
        return false;
    }
    CPools::CBuildingPool* buildings = CPools::GetBuildingPool();
    CPools::CObjectPool* objects = CPools::GetObjectPool();
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    CBoundedWriter out(buffer, capacity);
    out.I32(numCranes);
    out.U32(militaryMask);
    // Unused slots are written too, which keeps the block the same size for any number of cranes.
    for (const CCrane& crane : cranes) {
        // The pointer is a general entity, so its type is checked before the cast. Anything but a
        // building is saved as none.
        const CBuilding* building = crane.building && crane.building->type == ENTITY_TYPE_BUILDING
                                        ? static_cast<const CBuilding*>(crane.building)
                                        : nullptr;
        out.U32(Reference(building, buildings));
        out.U32(Reference(static_cast<const CObject*>(crane.hookObject), objects));
        out.I32(crane.audioEntity);
        out.F32(crane.pickupX1);
        out.F32(crane.pickupX2);
        out.F32(crane.pickupY1);
        out.F32(crane.pickupY2);
        out.Vector(crane.dropPoint);
        out.F32(crane.dropHeading);
        out.F32(crane.pickupAngle);
        out.F32(crane.dropAngle);
        out.F32(crane.pickupDistance);
        out.F32(crane.dropDistance);
        out.F32(crane.pickupHeight);
        out.F32(crane.dropHeight);
        out.F32(crane.armAngle);
        out.F32(crane.hookDistance);
        out.F32(crane.hookHeight);
        out.Vector(crane.hookTarget);
        out.Vector(crane.hookPosition);
        out.F32(crane.swingSpeedX);
        out.F32(crane.swingSpeedY);
        out.U32(Reference(static_cast<const CVehicle*>(crane.hookedVehicle), vehicles));
        out.U32(crane.timer);
        out.U8(crane.activity);
        out.U8(crane.status);
        out.U8(crane.carsDelivered);
        out.U8(crane.isCrusher);
        out.U8(crane.isMilitary);
        out.U8(crane.wasMilitary);
        out.U8(crane.craneType);
        // Fills the single bytes up to eight. With three floats to a vector, a crane takes 128
        // bytes.
        out.U8(0);
    }
    length = static_cast<uint32_t>(out.Position());
    return !out.Failed();
}

bool CCranes::Load(const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length < kSaveBlockBytes) {
        TraceMessage("The cranes' block of %u bytes is shorter than its %u\n", length, kSaveBlockBytes);
        return false;
    }
    // The cranes of the game before go first: their audio entities are released, their hooks
    // and hooked cars are the loaded world's now.
    for (CCrane& crane : cranes) {
        if (crane.audioEntity >= 0 && sLinks.destroyAudioEntity)
            sLinks.destroyAudioEntity(crane.audioEntity);
        crane = CCrane();
    }
    CPools::CBuildingPool* buildings = CPools::GetBuildingPool();
    CPools::CObjectPool* objects = CPools::GetObjectPool();
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    CBoundedReader in(buffer, length);
    int32_t count = in.I32();
    if (count < 0 || count > kMaxCranes) {
        TraceMessage("The cranes' count %d is outside 0..%d: cut\n", count, kMaxCranes);
        count = std::clamp(count, 0, kMaxCranes);
    }
    numCranes = count;
    // Bits outside the complete list are dropped. With one of them set the mask could never equal
    // kMilitaryComplete.
    militaryMask = in.U32() & kMilitaryComplete;
    for (int32_t i = 0; i < kMaxCranes; i++) {
        CCrane& crane = cranes[i];
        const uint32_t building = in.U32();
        const uint32_t hook = in.U32();
        // Read and thrown away to keep the reader in step. A new audio entity is made further
        // down.
        in.I32();  // the audio entity of the game that was saved
        crane.pickupX1 = in.F32();
        crane.pickupX2 = in.F32();
        crane.pickupY1 = in.F32();
        crane.pickupY2 = in.F32();
        crane.dropPoint = in.Vector();
        crane.dropHeading = in.F32();
        crane.pickupAngle = in.F32();
        crane.dropAngle = in.F32();
        crane.pickupDistance = in.F32();
        crane.dropDistance = in.F32();
        crane.pickupHeight = in.F32();
        crane.dropHeight = in.F32();
        // Brings a damaged angle back into range before it can reach the matrices.
        crane.armAngle = WrapArm(in.F32());
        crane.hookDistance = in.F32();
        crane.hookHeight = in.F32();
        crane.hookTarget = in.Vector();
        crane.hookPosition = in.Vector();
        crane.swingSpeedX = in.F32();
        crane.swingSpeedY = in.F32();
        const uint32_t vehicle = in.U32();
        crane.timer = in.U32();
        crane.activity = in.U8();
        crane.status = in.U8();
        crane.carsDelivered = in.U8();
        crane.isCrusher = in.U8();
        crane.isMilitary = in.U8();
        crane.wasMilitary = in.U8();
        crane.craneType = in.U8();
        in.U8();
        // The record has been read in full by now. Slots past the count go back to their defaults,
        // so nothing left in them is used.
        if (i >= numCranes) {
            crane = CCrane();
            continue;
        }
        // A building that cannot be found leaves null here, and Update and FindNearest then pass
        // over the crane.
        crane.building = Referenced(buildings, building, "building", i);
        if (CObject* object = Referenced(objects, hook, "object", i)) {
            crane.hookObject = object;
            object->WatchPointer(reinterpret_cast<CEntity**>(&crane.hookObject));
        }
        if (CVehicle* car = Referenced(vehicles, vehicle, "vehicle", i)) {
            // The watch belongs to the address of this field, so it is registered anew for the
            // loaded car.
            crane.hookedVehicle = car;
            car->WatchPointer(reinterpret_cast<CEntity**>(&crane.hookedVehicle));
        }
        if (sLinks.createAudioEntity) {
            crane.audioEntity = sLinks.createAudioEntity(kAudioEntityType, &crane);
            if (crane.audioEntity < 0)
                crane.audioEntity = -1;
            else if (sLinks.setAudioEntityActive)
                sLinks.setAudioEntityActive(crane.audioEntity, true);
        }
    }
    return true;
}
