// Bumps and blows that are not fights: a ped running into another ped, a ped struck by a moving
// vehicle, and a ped in water climbing onto land near by.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfo.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/WaterLevels.h"
#include "vehicles/Car.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

// Picks a reaction to each contact from the gaits, positions, ped types, mission status and
// temperaments involved, or from the force of the blow, and carries it out through evasive steps,
// falls, clips and pushes. Between peds, m_nStateTimer serves as the shared pause that keeps a
// lasting contact from setting off many of the reactions again at once. A vehicle's blow passes
// from the impulse limits to the choice between sweeping the ped along and throwing it up, and
// then to InflictDamage. The vehicle may stay in m_pCollapseEntity, which the get-up code in
// PedIdleFall.cpp reads to tell whether the ped is pinned. Climbing out of water stands apart and
// shares no state with the rest.
constexpr float kPi = 3.14159265f;

constexpr int32_t kHeavyVehicleModel = 124;  // every hit of it sweeps the ped along
constexpr int32_t kDamageHitByVehicle = 16;
// The same number as kDamageCrushed in PedIdleFall.cpp, so InflictDamage gets one kind for a ped
// run over and for one pinned under a vehicle.
constexpr int32_t kDamageRunOver = 17;
constexpr int32_t kSoundBump = 39;
constexpr int32_t kSoundRunOverGore = 145;
constexpr uint32_t kBlendOutWhenFinished = CClipInstance::kBlendOutWhenFinished;

bool IsMissionPed(const CPed& ped)
{
    return ped.m_nCreator == PED_CREATOR_MISSION;
}

bool IsMoving(const CPed& ped)
{
    return ped.m_nGait > GAIT_STILL;
}

bool IsRunning(const CPed& ped)
{
    return ped.m_nGait == GAIT_RUN || ped.m_nGait == GAIT_SPRINT;
}

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

// Yields 0 for a ped that is not the player, so a comparison with a positive limit fails for it
// without a separate test.
float MoveMagnitude(const CPed& ped)
{
    const auto* player = ped.IsPlayer() ? dynamic_cast<const CPlayerPed*>(&ped) : nullptr;
    return player ? player->m_fMoveMagnitude : 0.0f;
}

// A ped without stats counts as one with the values of a default CPedStats, here and in Temper.
uint8_t Fear(const CPed& ped)
{
    return ped.m_pStats ? ped.m_pStats->fear : CPedStats().fear;
}

uint8_t Temper(const CPed& ped)
{
    return ped.m_pStats ? ped.m_pStats->temper : CPedStats().temper;
}

bool Unarmed(const CPed& ped)
{
    return ped.m_aWeapons[ped.m_nCurrentWeaponSlot].type == WEAPONTYPE_UNARMED;
}

// The ped turns at once to face the other.
void TurnTo(CPed& ped, const CPed& other)
{
    // Setting the wanted heading along with the current one leaves no turn to be made in later
    // steps.
    const CVector& at = ped.matrix.GetPosition();
    const CVector& there = other.matrix.GetPosition();
    ped.m_fWantedHeading = ped.m_fHeading = AngleBetweenPointsRad(there.x, there.y, at.x, at.y);
}

// The heading moved by the ped's turn rate (degrees a step), plus or minus.
void TurnByRate(CPed& ped, bool plus)
{
    // Degrees become radians here: a rate of 9 turns the heading by about 0.157. The wanted
    // heading is left alone.
    const float turn = kPi * ped.m_fTurnRate / 180.0f;
    ped.m_fHeading = WrapAngleRadians(ped.m_fHeading + (plus ? turn : -turn));
}

// The clip blended in (delta 8.0) to blend out when done.
void ShowBump(CPed& ped, int32_t clip)
{
    if (kit::Clump* clump = ped.GetClump()) {
        if (CClipInstance* instance = BlendInClip(clump, 0, clip, 8.0f))
            instance->flags |= kBlendOutWhenFinished;
    }
}

}  // namespace

// ---- one ped into another -----------------------------------------------------------------------

void CPed::ReactToPedCollision(CPed* other)
{
    if (!other || other == this)
        return;
    // Points from this ped to the other and is not normalised, since only the signs of its dot
    // products are used. A negative product with the other's forward vector means that the other
    // looks towards this ped, which is what facing stands for.
    const CVector d = other->matrix.GetPosition() - matrix.GetPosition();
    const bool ahead = DotProduct(d, matrix.GetForward()) > 0.0f;
    const bool facing = DotProduct(d, other->matrix.GetForward()) < 0.0f;
    const bool mission = IsMissionPed(*this);
    const bool otherMission = IsMissionPed(*other);
    const uint32_t now = CTimer::timeInMilliseconds;

    // 1. Out of the way of the player on the phone.
    if (!mission && other->IsPlayer() && other->m_nPedState == PED_USE_PHONE) {
        // Read before the flight starts, so that the choice of gait rests on how the ped moved at
        // the moment of contact.
        const bool wasRunning = IsRunning(*this);
        SetFleeFromEntity(other, 5000);
        SetPedFlag(PEDFLAG_D5);
        m_pNextPathNode = nullptr;
        if (!wasRunning)
            m_nGait = GAIT_WALK;
        return;
    }

    // 2. Standing.
    if (m_nGait == GAIT_NONE || m_nGait == GAIT_STILL) {
        // A standing ped reacts only when the other one is moving; two standing peds that touch
        // leave each other alone.
        if (!IsInControl() || !IsMoving(*other))
            return;
        // Two peds of one type, civilians excepted, make way without the fear test below. The
        // three seconds on the timer keep a ped from stepping aside again and again during one
        // contact.
        if (m_nPedType == other->m_nPedType && m_nPedType != PEDTYPE_CIVMALE && m_nPedType != PEDTYPE_CIVFEMALE) {
            if (facing && m_nPedState != PED_EVADE_STEP && other->m_nPedState != PED_EVADE_STEP &&
                HasPassed(m_nStateTimer)) {
                SetEvasiveStep(other, 1);
                m_nStateTimer = now + 3000;
            }
        } else if (!mission && facing && Fear(*this) > 100 - Temper(*other)) {
            if ((GetRandomNumber() & 1) && !HasPassed(m_nStateTimer)) {
                SetEvasiveStep(other, 2);
                m_nStateTimer = now + 3000;
            } else if (IsRunning(*other)) {
                const int32_t duration = 2000;
                SetAmbientAction(14, &duration);
            }
        }
        return;
    }

    // The player barges by the strength of the stick movement, other peds by their gait. Two
    // mission peds never barge each other, so they cannot knock one another about while running.
    const bool barging = (IsPlayer() && MoveMagnitude(*this) > 1.8f) ||
                         (!IsPlayer() && IsRunning(*this) && !(mission && otherMission));
    if (barging) {
        // 3. A frail ped is knocked over, any other jostled.
        const bool onRight = DotProduct(d, other->matrix.GetRight()) > 0.0f;
        // The pushes act on this ped, not on the one it runs into, and lift it slightly. When the
        // two face each other the push leads away from the other: with this ped at the origin
        // looking along +y and the other at (0.3, 1) looking back, d has a product of -0.3 with
        // the other's right vector, so pushLeft is taken.
        const CVector right = matrix.GetRight();
        const CVector pushRight(right.x, right.y, right.z + 0.1f);
        const CVector pushLeft(-right.x, -right.y, -right.z + 0.1f);
        const float frailty = other->m_pStats ? other->m_pStats->defendStrength : CPedStats().defendStrength;
        if (!otherMission && frailty > 1.5f) {
            int32_t clip;
            if (onRight) {
                PushLinear(pushRight);
                clip = facing ? CLIP_KO_SPIN_R : CLIP_KD_LEFT;
            } else {
                PushLinear(pushLeft);
                clip = facing ? CLIP_KO_SPIN_L : CLIP_KD_RIGHT;
            }
            // The other's control is asked for before StartFall, which changes its state.
            if (m_nPedState == PED_ATTACK && other->IsInControl())
                sLinks.QueueAudioEvent(audioEntity, kSoundBump, 0.0f);
            // Without force, a ped that is not in control does not fall. With a clip of one
            // second, a ped other than the player lies for 4000 to 4999 ms; for the player
            // StartFall ignores the 3000 and gives 1500.
            other->StartFall(3000, clip, false);
        } else {
            const bool otherRuns = IsRunning(*other);
            int32_t clip;
            if (facing && onRight) {
                PushLinear(pushRight);
                clip = otherRuns ? CLIP_SHOT_LEFTP : CLIP_HIT_L;
            } else if (facing) {
                PushLinear(pushLeft);
                clip = otherRuns ? CLIP_SHOT_RIGHTP : CLIP_HIT_R;
            } else {
                clip = otherRuns ? CLIP_SHOT_PARTIAL : CLIP_HIT_BACK;
            }
            // The timer of the ped that is hit limits the jostling to about once a second, whoever
            // bumps into it. The push on this ped above does not wait for it.
            if (other->IsInControl() && HasPassed(other->m_nStateTimer)) {
                ShowBump(*other, clip);
                other->m_nStateTimer = now + 1000;
                if (m_nPedState == PED_ATTACK)
                    sLinks.QueueAudioEvent(audioEntity, kSoundBump, 0.0f);
            }
        }
    } else if (m_nGait == GAIT_WALK &&
               (m_nObjective == OBJ_GO_TO_PED || m_nObjective == OBJ_FOLLOW_IN_FORMATION)) {
        // 4. On the way to a ped.
        if (other == m_pObjectiveEntity) {
            // The ped it is heading for is never shoved or turned aside, only stepped around, and
            // only while that ped looks this way.
            if (HasPassed(m_nStateTimer) && facing) {
                SetEvasiveStep(other, 1);
                m_nStateTimer = now + 3000;
            }
        } else if (ahead && IsInControl() && m_pStats != other->m_pStats) {
            // Peds that share one stats record do not get here, since the pointers are compared.
            // Being on the other's right gives a negative product, which is onLeft.
            const bool onLeft = DotProduct(d, other->matrix.GetRight()) < 0.0f;
            // The more hot-tempered this ped, the less fear the other needs to be shoved: a temper
            // of 60 asks for a fear above 40. The subtraction is done in int, so a temper above
            // 100 gives a negative limit that any fear passes.
            if (Fear(*other) > 100 - Temper(*this)) {
                SetLookAtEntity(other, false);
                TurnTo(*this, *other);
                ShowBump(*this, CLIP_FIGHTPPUNCH);
                if (!otherMission)
                    other->ReactToFightHit(other->GetLocalDirection(-d.x, -d.y), 4, 5);
            } else if (!other->IsPlayer()) {
                // A growing heading turns left, so a ped with this one on its right turns away
                // from it. The player's heading is not touched; there this ped turns instead, the
                // opposite way.
                TurnByRate(*other, onLeft);
            } else {
                TurnByRate(*this, !onLeft);
            }
        }
    } else if (HasPassed(m_nStateTimer)) {
        // 5. Any other moving ped.
        const bool otherStill = !IsMoving(*other);
        if (!otherMission && (mission || otherStill)) {
            // As this ped is not on a mission here, the outer test has already made sure that the
            // other stands still. A fight needs more temper than fear, two unarmed peds and
            // different ped types.
            if (Temper(*this) > Fear(*this) && Unarmed(*this) && !mission && other->m_nPedType != PEDTYPE_CIVFEMALE &&
                other->m_nPedType != m_nPedType && Unarmed(*other)) {
                TurnTo(*this, *other);
                StartAttack(other);
            } else {
                WalkAroundObstacle(other);
                SpeakComment(133);
            }
            // The pause is 250 to 449 ms; a draw of 16384 gives 350. The random part keeps peds in
            // a crowd from reacting in step.
            m_nStateTimer = now + 250 + static_cast<uint32_t>(GetRandomNumber()) * 200 / 32768;
        } else if (mission && (m_nPedState == PED_SEEK_POS || m_nPedState == PED_SEEK_ENTITY)) {
            if (otherStill) {
                WalkAroundObstacle(other);
            } else if (!other->IsPlayer() || CPad::ForIndex(0)->DisabledFlags != 0) {
                // Of two moving peds, the one nearer to this ped's seek point goes on and the
                // other waits, so they do not block each other. Squared distances in the ground
                // plane are enough for that: at 3 and 5 units, 9 against 25 makes the other wait a
                // second. A tie counts in favour of this ped. The player is made to wait only
                // while the pad has disabled flags set.
                const CVector& seek = m_vecSeekPoint;
                const CVector mine = matrix.GetPosition() - seek;
                const CVector theirs = other->matrix.GetPosition() - seek;
                const bool closer = mine.x * mine.x + mine.y * mine.y <= theirs.x * theirs.x + theirs.y * theirs.y;
                if (closer) {
                    const int32_t duration = 1000;
                    other->SetAmbientAction(3, &duration);
                    other->m_nStateTimer = now + duration;
                } else {
                    const int32_t duration = 500;
                    SetAmbientAction(3, &duration);
                    m_nStateTimer = now + duration;
                }
            }
        } else if (!mission && Fear(*this) > 100 - Temper(*other) &&
                   ((!other->IsPlayer() && IsMoving(*other)) || (other->IsPlayer() && MoveMagnitude(*other) > 1.0f))) {
            SetEvasiveStep(other, 2);
        } else {
            WalkAroundObstacle(other);
            if (!mission)
                SpeakComment(133);
        }
    }

    // 6.
    if (IsPlayer()) {
        // A player standing still has already returned in step 2, so the glance belongs to a
        // moving player.
        SetLookAtEntity(other, true);
        HoldGazeFor(800);
    }
}

// ---- struck by a vehicle ------------------------------------------------------------------------

void CPed::HitByVehicle(CVehicle* vehicle, float impulse)
{
    if (!vehicle)
        return;
    // 1.
    if (m_nPedState == PED_FALL || m_nPedState == PED_DYING) {
        // A ped already down takes no further damage or push from the contact. The first vehicle
        // stays noted unless the new one has status 0, which replaces it.
        if (!m_pCollapseEntity || vehicle->status == 0)
            Watch(m_pCollapseEntity, static_cast<CEntity*>(vehicle));  // the get-up step reads it
        return;
    }
    if (m_nPedState == PED_DEAD)
        return;
    // 2.
    if (m_pStandingOn && m_pStandingOn->type == ENTITY_TYPE_VEHICLE &&
        (static_cast<CVehicle*>(m_pStandingOn)->m_nVehicleKind == VEHICLE_KIND_BOAT || IsPlayer()))
        return;

    const bool heavyModel = vehicle->modelIndex == kHeavyVehicleModel;
    const bool normalDown = maxImpulseNormal.z < -0.8f;
    // The full offset is kept for measuring against the vehicle's box, while the normalised copy
    // gives the direction in which the vehicle is pushed back.
    CVector offset = matrix.GetPosition() - vehicle->matrix.GetPosition();
    CVector away = offset;
    away.Normalise();

    // 3. A light hit.
    if ((impulse <= 12.0f && !heavyModel) || IsPlayer()) {
        // The player always takes this branch, however hard the hit. An impulse of 8 fells another
        // ped but not the player, unless the contact normal points steeply down, when anything
        // above 3 is enough.
        if (!(impulse > (IsPlayer() ? 10.0f : 6.0f) || (normalDown && impulse > 3.0f)))
            return;
        ClearPedFlag(PEDFLAG_A0);
        // The speed is negated to get the side the blow comes from. That number is added to the
        // first skid clip below, so those clip ids must follow one another in the order of the
        // directions.
        const int32_t direction = GetLocalDirection(-vehicle->moveSpeed.x, -vehicle->moveSpeed.y);
        InflictDamage(vehicle, kDamageHitByVehicle, IsPlayer() && heavyModel ? 150.0f : 30.0f, 0, direction);
        // The damage comes first: if it kills, StartFall refuses a dying or dead ped even with
        // force, and the death clip is left alone. Force lets a ped fall that is not in control.
        StartFall(1000, CLIP_KO_SKID_FRONT + direction, true);
        const bool down = m_nPedState == PED_FALL || m_nPedState == PED_DYING || m_nPedState == PED_DEAD;
        if (down && !m_pCollapseEntity && (!IsPlayer() || flags.touchingStatic || heavyModel || normalDown))
            Watch(m_pCollapseEntity, static_cast<CEntity*>(vehicle));
        ClearPedFlag(PEDFLAG_H0);
        // A ped pressed against something static is not given the vehicle's speed, which would
        // drive it into the obstacle.
        if (!heavyModel && !flags.touchingStatic)
            moveSpeed = vehicle->moveSpeed * 0.75f;
        moveSpeed.z = 0.0f;
        vehicle->PushLinear(away * -60.0f);
        SpeakComment(117);
        return;
    }

    // 4. A heavy hit.
    const int32_t r = GetRandomNumber() & 3;
    int32_t kind = kDamageHitByVehicle;
    // Stays 0 for a vehicle that moves backwards or has no collision model, unless it is the heavy
    // one. The ped then keeps its own speed but still takes the full damage.
    int32_t sideCode = 0;
    const float speed = vehicle->moveSpeed.Magnitude();
    // a.
    if (vehicle == GetPlayerVehicle() && vehicle->mass > 0.0f) {
        // At a speed of 0.5 and a mass of 2000 the strength is 50 + 80 = 130 and the duration 307.
        // The cap of 250 keeps the strength within a uint8_t, and the floor of 80 keeps the
        // duration at 500 or less.
        const float strength = std::min(100.0f * speed * 2000.0f / vehicle->mass + 80.0f, 250.0f);
        CPad::ForIndex(0)->StartShake(static_cast<int16_t>(40000.0f / strength), static_cast<uint8_t>(strength));
    }
    // b.
    ClearPedFlag(PEDFLAG_A0);
    int32_t direction = GetLocalDirection(-vehicle->moveSpeed.x, -vehicle->moveSpeed.y);
    // Swept along with the vehicle.
    auto sweep = [&](int32_t code) {
        // Changes kind, sideCode and direction of the enclosing method by reference, so it must
        // run before the damage is dealt. A blow from either side is turned into direction 2.
        moveSpeed = vehicle->moveSpeed * 0.9f;
        moveSpeed.z = 0.0f;
        if (direction == 1 || direction == 3)
            direction = 2;
        kind = kDamageRunOver;
        sideCode = code;
        if (gGoreEnabled)
            sLinks.QueueAudioEvent(vehicle->audioEntity, kSoundRunOverGore, 0.0f);
    };
    const CModelInfo* info = vehicle->GetModelInfo();
    const CColModel* col = info ? info->colModel : nullptr;
    const CVector& right = vehicle->matrix.GetRight();
    const CVector& forward = vehicle->matrix.GetForward();
    const CVector& up = vehicle->matrix.GetUp();
    if (heavyModel) {
        // c.
        sweep(2);
    } else if (col && DotProduct(vehicle->moveSpeed, forward) >= 0.0f) {
        // d. Only while the vehicle moves forward.
        const CCollisionBox& box = col->boundingBox;
        // The offset is measured along the vehicle's own axes, because the box limits are in model
        // space.
        const float alongRight = DotProduct(offset, right);
        const float alongForward = DotProduct(offset, forward);
        const float alongUp = DotProduct(offset, up);
        // Beyond the side of the box the ped was caught by a flank. It is swept along unless it is
        // level with the foremost part: with box.max.y at 2, from 1.7 on it keeps its speed and
        // only the side code is noted.
        if (alongRight > 0.99f * box.max.x || alongRight < 0.99f * box.min.x) {
            sideCode = alongRight <= 0.0f ? 3 : 4;
            if (alongForward < 0.85f * box.max.y)
                sweep(sideCode);
        } else if (r != 0 && (alongUp <= 0.1f || r == 1)) {
            // With r at 1 the ped is always swept along and with 0 always thrown. For 2 and 3 its
            // height decides, so a low ped is swept in three cases of four and a higher one in one
            // of four.
            sweep(2);
        } else {
            // Thrown onto the vehicle.
            sideCode = 1;
            // The height to clear is the top of the box, raised by whichever end stands higher:
            // the rear when the nose points down, the front when it points up.
            float roof = vehicle->matrix.GetPosition().z + box.max.z * up.z;
            float length = box.max.y;
            if (forward.z < -0.2f) {
                roof += box.min.y * forward.z;
                length = box.max.y - box.min.y;
            } else if (forward.z > 0.1f) {
                roof += box.max.y * forward.z;
                CVector& at = matrix.GetPosition();
                if (at.z < roof) {
                    // This writes through to the ped's position. With the ped at 0 and the roof at
                    // 2, the ped rises to 1 and the roof value to 2.25, which leaves 1.25 to
                    // climb.
                    at.z += (roof - at.z) * 0.5f;
                    roof += (roof - at.z) * 0.25f;
                }
            }
            // A vehicle at rest, or one without length, launches nothing.
            if (length > 0.0f && speed > 0.0f) {
                // The climb is divided by the time the vehicle takes to cover its length. A gap of
                // 1.2, a length of 2 and a speed of 0.5 give 1.5 * 1.2 / 4 = 0.45 at the lowest
                // draw; the factor reaches 2.01 at the highest. A fifth of the result goes along
                // the vehicle's path, and a blow from the side throws half as high again.
                const float launch = (static_cast<float>(GetRandomNumber() & 255) * 0.002f + 1.5f) *
                                     (roof - matrix.GetPosition().z) / (length / speed);
                const CVector heading = vehicle->moveSpeed * (1.0f / speed);
                moveSpeed = heading * (0.2f * launch);
                moveSpeed.z += direction == 1 || direction == 3 ? 1.5f * launch : launch;
            }
            // Turns the direction to the opposite side, 0 to 2 and 1 to 3, for the damage call
            // below.
            direction = (direction + 2) % 4;
            if (vehicle->m_nVehicleKind == VEHICLE_KIND_CAR) {
                if (CObject* bonnet = static_cast<CCar*>(vehicle)->TearOffSwingingBonnet()) {
                    const float side = (GetRandomNumber() & 1) ? 0.1f : -0.1f;
                    // Takes the ped's speed as its base, so it has to come after the launch, and
                    // the bonnet flies off along with the ped.
                    bonnet->moveSpeed = moveSpeed + right * side + up * 0.5f;
                    bonnet->PushAngular(up * 10.0f, CVector());
                }
            }
        }
    }
    // e.
    if (CPed* driver = vehicle->m_pDriver) {
        CEventList::RegisterEvent(m_nPedType == PEDTYPE_COP ? EVENT_RUN_OVER_COP : EVENT_RUN_OVER_PED, EVENT_ENTITY_PED,
                                  this, driver, 1000);
    }
    // f.
    constexpr int32_t kPartBySideCode[5] = {1, 1, 6, 2, 3};
    // Kind, side code and direction must be final by now. The side code has to stay within 0 to 4,
    // as it indexes the table directly.
    InflictDamage(vehicle, kind, 1000.0f, kPartBySideCode[sideCode], direction);
    // g.
    if ((m_nPedState == PED_DYING || m_nPedState == PED_DEAD) && TestPedFlag(PEDFLAG_D4) && !m_pCollapseEntity)
        Watch(m_pCollapseEntity, static_cast<CEntity*>(vehicle));
    // h.
    SetPedFlag(PEDFLAG_H0, sideCode == 1);
    vehicle->PushLinear(away * -100.0f);
    SpeakComment(117);
}

// ---- out of the water ---------------------------------------------------------------------------

bool CPed::ClimbOutOfWater()
{
    const CVector& at = matrix.GetPosition();
    float water = 0.0f;
    // The level found is the base for the search sphere and for both ends of the casts below.
    CWaterLevels::GetLevelNoWaves(at.x, at.y, at.z, &water);
    CVector touch;
    if (!CWorld::FirstEntityTouchingSphere(at.x, at.y, water, 5.0f, nullptr, true, false, false, false, false, false,
                                           &touch))
        return false;
    // Flattened, so that the probes move only across the water and their height comes from the
    // water level alone.
    CVector towards(touch.x - at.x, touch.y - at.y, 0.0f);
    towards.Normalise();
    // The land just past the touching point, else further on.
    for (const CVector& probe : {touch + towards * 0.5f, at + towards * 5.0f}) {
        CCollisionPoint hit;
        CEntity* ground = nullptr;
        // The cast runs from 3 above the water to 1 below it, and ground under the surface is
        // refused. With water at 6, ground at 5.5 fails, while ground at 6.4 puts the ped at 7.2.
        const CVector from(probe.x, probe.y, water + 3.0f);
        if (CWorld::CastDown(from, water - 1.0f, hit, ground, true, false, false, false, false, false, nullptr) &&
            hit.point.z >= water) {
            matrix.GetPosition() = CVector(probe.x, probe.y, hit.point.z + 0.8f);
            SetPedFlag(PEDFLAG_A0);
            SetPedFlag(PEDFLAG_A1);
            return true;
        }
    }
    // Neither probe found dry ground, and the ped's position and flags are unchanged.
    return false;
}
