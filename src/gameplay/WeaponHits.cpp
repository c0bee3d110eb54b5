// The weapons that hit at once: the melee swing and the instant-hit gunshot with its muzzle
// effects, the impact of a shot's line (what it does to peds, vehicles, objects and buildings),
// the AI's vertical aim, the warning of peds along a line of fire and the explosive props.
#include "gameplay/Weapon.h"

#include <algorithm>
#include <cmath>

#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/EventList.h"
#include "gameplay/Explosion.h"
#include "gameplay/HitEffects.h"
#include "gameplay/Stats.h"
#include "gameplay/WeaponInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "platform/kit/Clump.h"
#include "render/BreakableGlass.h"
#include "render/Particle.h"
#include "render/PointLights.h"
#include "render/SpecialEffects.h"
#include "vehicles/Helicopter.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/World.h"

using combat::AsPed;
using combat::BloodFromShot;
using combat::BulletDust;
using combat::Emit;
using combat::EmitMany;
using combat::Flinch;
using combat::IsDyingOrDead;
using combat::JerkOnTheFloor;
using combat::kParticleBlood;
using combat::kParticleBloodSmall;
using combat::kParticleSpark;
using combat::LoosenAndPush;
using combat::AsVehicle;
using combat::HeadingDirectionOf;
using combat::Horizontal;
using combat::HorizontalUnit;
using combat::IsPlayerPed;
using combat::RandomFraction;
using combat::TargetOf;

// Resolves attacks that land in the frame they are made, from finding what is struck to the
// damage, sounds and particles that follow. A melee swing tests the attacker's nearby peds against
// collision spheres and deals with each victim in place. An instant shot first settles its line by
// one of four ways of aiming, casts it, then draws the muzzle effects and hands the result to the
// impact code, which finishes with the hit sound and explosive props. The shot counts and the last
// flash position are static, so all shooters share them; they thin out the muzzle effects and need
// a reset to start afresh. The helpers in the combat namespace hold the reactions to a hit.
uint32_t CWeapon::sShotCounts[WEAPONTYPE_TOTALWEAPONS] = {};
// Where the shooter stood at the last full muzzle flash, whoever that shooter was.
CVector CWeapon::sLastFlashPosition;

namespace {

// Clips of the standard ped clip group, by the side of the victim the hit comes from.
constexpr int32_t kClipKnockOver = 25;  // + side: "KO_skid_front", "KO_spin_R", "KO_skid_back", "KO_spin_L"
constexpr int32_t kClipShotReaction = 29;  // + side: "SHOT_partial", "SHOT_leftP", "SHOT_partial", "SHOT_rightP"
constexpr int32_t kClipFloorHit = 37;      // "FLOOR_hit"
constexpr int32_t kClipFloorHitFront = 43;  // "FLOOR_hit_f"
constexpr uint32_t kFlagFallsForward = 0x800;  // the clip flag of the clips a ped falls forward with

// Particle types.
constexpr ParticleType kParticleGunFlash = 13;
constexpr ParticleType kParticleGunSmoke = 15;
constexpr ParticleType kParticleBulletDust = 60;
constexpr ParticleType kParticleMuzzleFlash = 61;
constexpr ParticleType kParticleMuzzleFlashSmall = 62;

// Sounds.
constexpr int32_t kSoundBulletHitPed = 55;
constexpr int32_t kSoundBulletHitVehicle = 56;
constexpr int32_t kScriptSoundBulletHitBuilding = 106;
constexpr int32_t kScriptSoundBulletHitObject = 107;
constexpr int32_t kScriptSoundBulletHitDummy = 108;
constexpr int16_t kCommentHit = 101;

constexpr uint32_t kMeleeEventTime = 2000;
constexpr uint32_t kGunshotEventTime = 1000;
constexpr uint32_t kShotEventTime = 10000;
constexpr float kFlashMoveRange = 1.5f;  // the shooter moved less since its last full flash: the small one
// Far beyond any real position, yet the three differences taken from it still add up within a
// float's range.
constexpr float kNoFlashYet = 1.0e30f;

// Counts dying peds as well as fallen and dead ones, so a victim still going down is treated as
// lying.
bool IsOnTheGround(const CPed& ped)
{
    return ped.m_nPedState == PED_FALL || IsDyingOrDead(ped);
}

// Despite its name, away points from the victim to the attacker, so the factor of -5 drives the
// victim off. The attacker is dereferenced and must not be null. With fall false only the push is
// given, and fallTime and side go unused.
void KnockOver(CPed& victim, CEntity* attacker, float up, uint32_t fallTime, int32_t side, bool fall)
{
    const CVector away = HorizontalUnit(attacker->matrix.GetPosition() - victim.matrix.GetPosition());
    victim.ClearPedFlag(PEDFLAG_A0);
    victim.PushLinear(CVector(-5.0f * away.x, -5.0f * away.y, up));
    if (fall)
        victim.StartFall(fallTime, kClipKnockOver + side, false);
}

// Sets lift, the upward speed the blast gives the prop, only when it returns true. The tests for
// an index of at least 0 keep an unresolved model from matching an object whose own index is
// negative.
bool IsExplosiveModel(int32_t model, float& lift)
{
    const int32_t barrel = CWellKnownModels::Get(WKM_BARREL4);
    const int32_t pump = CWellKnownModels::Get(WKM_PETROLPUMP);
    if (barrel >= 0 && model == barrel) {
        lift = 0.75f;
        return true;
    }
    if (pump >= 0 && model == pump) {
        lift = 0.45f;
        return true;
    }
    return false;
}

// Gun flashes along the heading from `from`: sizes[i] at the place reached after steps[0..i-1].
void FlashesAlong(const CVector& from, const CVector& heading, const float* sizes, const float* steps, int count)
{
    if (!CParticle::freeList)
        return;  // none of them would be made
    CVector at = from;
    // steps needs one entry fewer than sizes. With steps of 0.06 and 0.04 the three flashes sit 0,
    // 0.06 and 0.10 along the heading.
    for (int i = 0; i < count; i++) {
        if (i > 0)
            at += heading * steps[i - 1];
        Emit(kParticleGunFlash, at, CVector(), sizes[i]);
    }
}

}  // namespace

// ---- the shared hit rules ------------------------------------------------------------------------

namespace combat {

// Asks the pool about the pointer itself and reads nothing from the entity, so no type check is
// needed before the cast.
bool InPedPool(const CEntity* entity)
{
    return entity && CPools::GetPedPool()->Holds(reinterpret_cast<const CPed*>(entity));
}

// Live means that the pool slot is in use, not that the ped has health: a ped in the dead state is
// still returned. Membership is tested first because a slot index has meaning only for a pointer
// into the pool.
CPed* LivePed(CEntity* entity)
{
    if (!InPedPool(entity))
        return nullptr;
    auto* pool = CPools::GetPedPool();
    auto* ped = reinterpret_cast<CPed*>(entity);
    return pool->IsFreeSlot(pool->GetIndex(ped)) ? nullptr : ped;
}

bool IsDyingOrDead(const CPed& ped)
{
    return ped.m_nPedState == PED_DYING || ped.m_nPedState == PED_DEAD;
}

// With no free particle the pool refuses every emission before it draws a random number or
// changes anything: those emissions are not made.
void Emit(ParticleType type, const CVector& at, const CVector& velocity, float size)
{
    if (CParticle::freeList)
        CParticle::EmitWithDefaultColour(type, at, velocity, nullptr, size);
}

void EmitMany(int count, ParticleType type, const CVector& at, const CVector& velocity)
{
    // The free list is looked at before each particle, since the one just made may have used up
    // the last.
    for (int i = 0; i < count && CParticle::freeList; i++)
        CParticle::EmitWithDefaultColour(type, at, velocity);
}

// The drops start at `at`, while hitPoint serves only to give their direction: outwards from the
// victim's centre through the point struck. A hit 0.3 to one side gives a sideways speed of 0.003;
// the upward speed is fixed at 0.01.
void BloodFromShot(const CPed& victim, int count, const CVector& at, const CVector& hitPoint)
{
    if (!gGoreEnabled || !victim.InView())
        return;
    CVector velocity = (hitPoint - victim.matrix.GetPosition()) * 0.01f;
    velocity.z = 0.01f;
    EmitMany(count, kParticleBloodSmall, at, velocity);
}

void JerkOnTheFloor(CPed& victim)
{
    kit::Clump* clump = victim.GetClump();
    if (!clump)
        return;
    const int32_t clip = FindClipWithFlags(clump, kFlagFallsForward) ? kClipFloorHitFront : kClipFloorHit;
    // The clip is rewound and set playing so that each new hit jerks the body from the start, even
    // if the clip was already there. Clearing the blend-out flag lets it stay on once it has
    // finished.
    if (CClipInstance* instance = BlendInClip(clump, 0, clip, 8.0f)) {
        instance->currentTime = 0.0f;
        instance->flags |= CClipInstance::kPlaying;
        instance->flags &= ~CClipInstance::kBlendOutWhenFinished;
    }
}

// side is added to the first reaction clip and must be 0 to 3, giving clips 29 to 32. The attack
// clip is finished first, even when there is no clump to flinch with.
void Flinch(CPed& victim, int32_t side)
{
    victim.FinishAttackAnim();
    kit::Clump* clump = victim.GetClump();
    if (!clump)
        return;
    // A clip started at blend 0 shows once it blends in: at 8.0 a second.
    if (CClipInstance* instance = StartClip(clump, 0, kClipShotReaction + side))
        instance->SetBlendLevels(0.0f, 8.0f);
}

void BulletDust(const CVector& hitPoint, const CVector& start, const CVector& heading, float least)
{
    // The dust is set back from the surface towards the shooter by a fifth of the shot's length,
    // but by no less than the given least. With a least of 2, a shot of 30 units puts it 6 back,
    // while one of 5 units would give 1 and gets 2.
    const float back = std::max(0.2f * (hitPoint - start).Magnitude(), least);
    CVector at = hitPoint - heading * back;
    at.x += RandomFraction() * 0.4f - 0.2f;
    at.y += RandomFraction() * 0.4f - 0.2f;
    at.z += RandomFraction() * 0.4f - 0.2f;
    Emit(kParticleBulletDust, at, CVector());
}

// A fixed object is left alone. A static one is freed only if its uproot limit is zero or less,
// and must then join the moving list; with a positive limit it stays static and gets no push. The
// push goes against the surface normal, into the object.
void LoosenAndPush(CObject& object, const CVector& normal, float push)
{
    if (object.physicalFlags.isFixed)
        return;
    if (object.flags.isStatic && object.uprootLimit <= 0.0f) {
        object.flags.isStatic = false;
        object.JoinMovingList();
    }
    if (!object.flags.isStatic)
        object.PushLinear(normal * -push);
}

}  // namespace combat

// Vehicles and peds sound through their own audio entity and are silent while that index is
// negative; the other types play a script sound at the point. A ped makes its comment either way.
void CWeapon::PlayHitSound(CEntity& hit, const CVector& at)
{
    switch (hit.type) {
    case ENTITY_TYPE_BUILDING:
        sLinks.playScriptSoundAt(kScriptSoundBulletHitBuilding, at);
        break;
    case ENTITY_TYPE_VEHICLE:
        if (static_cast<CVehicle&>(hit).audioEntity >= 0)
            sLinks.queueAudioEvent(static_cast<CVehicle&>(hit).audioEntity, kSoundBulletHitVehicle, 1.0f);
        break;
    case ENTITY_TYPE_PED: {
        auto& ped = static_cast<CPed&>(hit);
        if (ped.audioEntity >= 0)
            sLinks.queueAudioEvent(ped.audioEntity, kSoundBulletHitPed, 1.0f);
        ped.SpeakComment(kCommentHit);
        break;
    }
    case ENTITY_TYPE_OBJECT:
        sLinks.playScriptSoundAt(kScriptSoundBulletHitObject, at);
        break;
    case ENTITY_TYPE_DUMMY:
        sLinks.playScriptSoundAt(kScriptSoundBulletHitDummy, at);
        break;
    default:
        break;
    }
}

void CWeapon::ResetMuzzleMemory()
{
    // Counts of zero also make the next shot of each gun an even one, which the AK47 and M16 need
    // to show their effects.
    std::fill(std::begin(sShotCounts), std::end(sShotCounts), 0u);
    // No shooter is within the flash range of this point, so the next muzzle flash is a full one.
    sLastFlashPosition = CVector(kNoFlashYet, kNoFlashYet, kNoFlashYet);
}

// ---- the melee swing ----------------------------------------------------------------------------

bool CWeapon::FireMelee(CEntity* shooter, const CVector& firePoint)
{
    // The result is true whether or not anyone is struck, and also for a shooter that is no ped.
    // Contact shows only in the weapon's state.
    CPed* attacker = AsPed(shooter);
    if (!attacker)
        return true;
    const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(type);
    kit::Clump* clump = attacker->GetClump();
    // A swing is heavy while the weapon's second clip is on the attacker's clump. This raises the
    // damage of a player's bat and spares a dying victim the extra push.
    const bool heavy = clump && FindClipAssociation(clump, info->secondClipId);
    const bool bat = type == WEAPONTYPE_BASEBALLBAT;
    CPlayerPed* playerAttacker = attacker->IsPlayer() ? dynamic_cast<CPlayerPed*>(attacker) : nullptr;

    // The loop does not stop at the first victim, so one swing can strike several peds. Both
    // limits are needed to stay inside the array, and entries may be null.
    for (int32_t i = 0; i < attacker->m_nNearbyPedCount && i < CPed::kNearbyPeds; i++) {
        CPed* victim = attacker->m_apNearbyPeds[i];
        if (!victim)
            continue;
        // Its own kind (but for its target) and its leader it strikes only now and then.
        const bool friendly = victim == attacker->m_pLeader ||
                              (victim->m_nPedType == attacker->m_nPedType && victim != TargetOf(attacker));
        // Lets about one swing in 32 through against a friendly ped. The random number is drawn
        // only for friendly ones.
        if (friendly && (GetRandomNumber() & 31) != 0)
            continue;
        // The sphere model has to match the pose: a victim that is down, or whose head is not
        // above the -0.3 limit, is tested with the lying spheres.
        const bool lying = IsOnTheGround(*victim) || !victim->IsHeadHigherThan(-0.3f);
        const CColModel& shape = lying ? CCollisionTests::lyingModel : CCollisionTests::pedModel;
        // Peds without collision are passed over, except the dead and those driving, who can still
        // be struck.
        if (!victim->flags.usesCollision && victim->m_nPedState != PED_DEAD && victim->m_nPedState != PED_DRIVING)
            continue;
        const CVector& at = victim->matrix.GetPosition();
        // A cheap test against the whole ped before its single spheres are tried.
        if (!((at - firePoint).Magnitude() < info->radius + victim->GetSphereRadius()))
            continue;

        bool struck = false;
        CVector d;
        // The first sphere in the model's order that is touched wins, not the nearest. Centres are
        // moved to the victim's position but not turned with it. d runs from the fire point to
        // that centre and later gives both the hit point and the direction of the blood.
        for (int16_t s = 0; s < shape.numSpheres; s++) {
            const CCollisionSphere& sphere = shape.spheres[s];
            const CVector centre = sphere.centre + at;
            if ((centre - firePoint).Magnitude() < sphere.radius + info->radius) {
                struck = true;
                d = centre - firePoint;
                break;
            }
        }
        // A player who is getting up cannot be struck, which gives them time to rise.
        if (!struck || (victim->IsPlayer() && victim->m_nPedState == PED_GET_UP))
            continue;

        // Must be read before the damage is dealt, because the knockdown test below compares the
        // two values.
        const float healthBefore = victim->m_fHealth;
        // Places the hit 70% of the way to the sphere's centre: with the centre 0.5 off, it lies
        // 0.35 from the fire point.
        const CVector hitPoint = firePoint + d * 0.7f;
        const CVector toAttacker = Horizontal(shooter->matrix.GetPosition() - at);
        const int32_t side = victim->GetLocalDirection(toAttacker.x, toAttacker.y);
        if (!IsDyingOrDead(*victim))
            victim->ReactToAttackingPed(shooter);
        victim->ReactToFightHit(side, bat && IsOnTheGround(*victim) ? 1 : 4, 10);

        // The state is read again at each step, since the reactions above and the damage itself
        // may change it.
        if (!IsDyingOrDead(*victim)) {
            // At most one of these rules applies, in this order. For a weapon damage of 20, a
            // player's heavy bat swing deals 100 in its place, a player with the time scale active
            // deals 70, and a bat used on a player deals 40.
            float amount = static_cast<float>(info->damage);
            if (playerAttacker && bat && heavy)
                amount = 100.0f;
            else if (playerAttacker && playerAttacker->m_bTimeScaleActive)
                amount *= 3.5f;
            else if (victim->IsPlayer() && bat)
                amount *= 2.0f;
            victim->InflictDamage(shooter, type, amount, 0, side);
        }

        if (gGoreEnabled && victim->InView()) {
            const float length = d.Magnitude();
            // Dividing by ten times the length gives a speed of 0.1 whatever the distance. The
            // test for zero avoids a division by zero when the fire point lies on the sphere's
            // centre.
            CVector velocity = length > 0.0f ? d * (1.0f / (10.0f * length)) : CVector();
            EmitMany(3, kParticleBlood, hitPoint, velocity);
            if (bat) {
                // The offsets add up, so the second drop strays from the first one's course and
                // not from the original.
                for (int k = 0; k < 2; k++) {
                    velocity.x += RandomFraction() * 0.1f - 0.05f;
                    velocity.y += RandomFraction() * 0.1f - 0.05f;
                    Emit(kParticleBlood, hitPoint, velocity);
                }
            }
        }

        // A victim still standing and alive goes down when this blow takes its health across 20,
        // as from 24 to 16; a further blow from 16 no longer meets that test. A bat knocks down
        // anyone but a player at each such blow, and for 3000 instead of 1500.
        if (!IsOnTheGround(*victim) && victim->m_fHealth > 0.0f &&
            ((healthBefore > 20.0f && victim->m_fHealth < 20.0f) || (bat && !victim->IsPlayer()))) {
            KnockOver(*victim, shooter, 3.0f, bat && !victim->IsPlayer() ? 3000 : 1500, side, true);
            attacker->Watch(attacker->m_pSeekEntity, static_cast<CEntity*>(victim));
        } else if (victim->m_nPedState == PED_DYING && !heavy) {
            // Push only: the victim is already dying, so no fall is started.
            KnockOver(*victim, shooter, 3.0f, 0, side, false);
        }

        state = WEAPONSTATE_MELEE_MADECONTACT;
        CEventList::RegisterEvent(victim->m_nPedType == PEDTYPE_COP ? EVENT_HIT_COP : EVENT_HIT_PED, EVENT_ENTITY_PED,
                                  victim, attacker, kMeleeEventTime);
    }
    return true;
}

// ---- the instant hit ----------------------------------------------------------------------------

bool CWeapon::FireInstantHit(CEntity* shooter, const CVector& firePoint)
{
    // Returns false only when the line meets the shooter's own leader. In that case there is no
    // gunshot event, muzzle effect or impact.
    const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(type);
    const CVector heading = HeadingDirectionOf(*shooter);
    CPed* ped = AsPed(shooter);
    CEntity* target = TargetOf(shooter);

    // Only the crosshair branch moves start away from the muzzle. The effects, the warning and the
    // impact keep using firePoint.
    CVector start = firePoint;
    CVector end;
    bool deadPeds = false;
    bool againstHelis = false;
    // While the arm has not yet reached its aim, the shot follows the hand's own x axis, wherever
    // that points, and not the target.
    if (ped && target && !(ped->m_aimJoints.jointFlags & CPedAimJoints::kAimReached)) {
        // Along the weapon in the hand.
        const CClumpBone* hand = ped->m_apBodyParts[PED_BODY_RIGHT_HAND];
        if (hand && hand->frame) {
            const kit::Matrix frame = GetFrameWorldMatrix(hand->frame);
            const kit::V3d p = kit::TransformPoint(frame, kit::V3d{info->range, 0.0f, 0.0f});
            end = CVector(p.x, p.y, p.z);
        } else {
            end = firePoint + heading * info->range;
        }
    } else if (ped && target) {
        // Accuracy above 100 is capped so that the error cannot go negative.
        const int32_t error = 100 - std::min<int32_t>(ped->m_nWeaponAccuracy, 100);
        CVector aim = target->matrix.GetPosition();
        if (CPed* targetPed = AsPed(target)) {
            aim = targetPed->m_aimJoints.GetComponentPosition(PED_BODY_MID);
            targetPed->ReactToBeingAimedAt(ped);
        }
        CVector towards = aim - firePoint;
        const float length = towards.Magnitude();
        // The line is stretched to the weapon's full range through the aim point. If that point
        // coincides with the muzzle there is no direction to scale, so the heading is used.
        end = firePoint + (length > 0.0f ? towards * (info->range / length) : heading * info->range);
        // The scatter is applied at full range, so it shrinks for nearer targets. An accuracy of
        // 60 leaves an error of 40, which moves the end by up to 8 units in x and y and up to 4 in
        // z; halfway along the line the shot is off by half that.
        if (error != 0) {
            const float e = static_cast<float>(error);
            end.x += (RandomFraction() * 0.4f - 0.2f) * e;
            end.y += (RandomFraction() * 0.4f - 0.2f) * e;
            end.z += (RandomFraction() * 0.2f - 0.1f) * e;
        }
        deadPeds = true;
    } else if (ped && ped->IsPlayer() && sLinks.isCameraTargetLocked()) {
        sLinks.findCrosshairAimLine(info->range, firePoint, start, end);
        deadPeds = true;
        againstHelis = true;
    } else {
        // With no target and no locked camera the shot goes along the heading, and for a ped only
        // its height is then corrected.
        end = firePoint + heading * info->range;
        if (ped)
            AutoAimVertical(shooter, firePoint, end);
        againstHelis = true;
    }

    CCollisionPoint point;
    CEntity* hit = nullptr;
    CastFireLine(start, end, point, hit, nullptr, deadPeds);
    // Helicopters are tested apart from the cast and along the whole line, so one shot can hit a
    // helicopter and something else too. The damage is held at 0 or more because a negative value
    // would become huge as an unsigned number.
    CVector heliPoint;
    if (againstHelis &&
        CHelicopter::TestLineAgainstHelis(start, end, heliPoint, static_cast<uint32_t>(std::max(0, info->damage))))
        EmitMany(16, kParticleSpark, heliPoint, CVector());

    if (ped && hit && hit == ped->m_pLeader)
        return false;

    if (ped) {
        CEventList::RegisterEvent(EVENT_GUNSHOT, EVENT_ENTITY_PED, ped, ped, kGunshotEventTime);
        if (ped->IsPlayer()) {
            CStats::bulletsFired++;
            // Warning walks the whole ped pool, so it is done only for shots fired in one frame
            // out of four.
            if ((CTimer::frameCounter & 3) == 0)
                WarnPedsNearLine(shooter, firePoint, end);
        }
    }
    AddMuzzleEffects(shooter, firePoint, heading);
    DoBulletImpact(shooter, hit, firePoint, end, point, heading.x, heading.y);
    return true;
}

void CWeapon::AddMuzzleEffects(CEntity* shooter, const CVector& firePoint, const CVector& heading)
{
    // type is about to index the shot counts, so it must be in range.
    if (type < 0 || type >= WEAPONTYPE_TOTALWEAPONS)
        return;
    // The count before this shot: the first shot after a reset is number 0 and therefore even.
    const uint32_t shot = sShotCounts[type]++;
    CVector moveSpeed;
    // Only these three types are cast for their speed; for others the default vector stays.
    if (shooter->type == ENTITY_TYPE_PED || shooter->type == ENTITY_TYPE_VEHICLE || shooter->type == ENTITY_TYPE_OBJECT)
        moveSpeed = static_cast<const CPhysicalEntity*>(shooter)->moveSpeed;
    const bool moving = moveSpeed.x != 0.0f && moveSpeed.y != 0.0f;
    // The flashes are moved ahead by one and a half times the level speed so that they keep up
    // with a moving shooter. Only the Colt and the Uzi start from here.
    const CVector flashStart = moving ? firePoint + CVector(moveSpeed.x, moveSpeed.y, 0.0f) * 1.5f : firePoint;
    // Across the heading, level.
    const CVector across = HorizontalUnit(CrossProduct(heading, CVector(0.0f, 0.0f, 5.0f)));
    // The puff leaves along the heading at a speed between 0.05 and 0.25.
    const auto oneRisingPuff = [&] {
        Emit(kParticleGunSmoke, firePoint, heading * (RandomFraction() * 0.2f + 0.05f));
    };

    switch (type) {
    case WEAPONTYPE_COLT45: {
        const float sizes[] = {0.06f, 0.04f, 0.02f};
        const float steps[] = {0.06f, 0.04f};
        FlashesAlong(flashStart, heading, sizes, steps, 3);
        const float puffSpeeds[] = {0.1f, 0.15f, 0.2f};
        const float puffSizes[] = {0.005f, 0.015f, 0.025f};
        for (int i = 0; i < 3; i++)
            Emit(kParticleGunSmoke, firePoint, heading * puffSpeeds[i], puffSizes[i]);
        AddMuzzleFlash(shooter, firePoint - heading * 0.2f, across, 0.015f);
        break;
    }
    case WEAPONTYPE_UZI: {
        const float sizes[] = {0.07f, 0.05f, 0.04f, 0.03f, 0.03f, 0.02f, 0.01f};
        const float steps[] = {0.06f, 0.04f, 0.04f, 0.03f, 0.03f, 0.02f};
        FlashesAlong(flashStart, heading, sizes, steps, 7);
        oneRisingPuff();
        AddMuzzleFlash(shooter, firePoint - heading * 0.2f, across, 0.015f);
        break;
    }
    case WEAPONTYPE_AK47: {
        // Odd shots leave here, so every second shot of this gun has no flash, smoke or light.
        if (shot & 1)
            return;
        const float sizes[] = {0.1f, 0.08f, 0.06f, 0.04f};
        const float steps[] = {0.06f, 0.05f, 0.04f};
        FlashesAlong(firePoint + heading * 0.06f, heading, sizes, steps, 4);
        oneRisingPuff();
        AddMuzzleFlash(shooter, firePoint - heading * 0.5f, across, 0.018f);
        break;
    }
    case WEAPONTYPE_M16: {
        if (shot & 1)
            return;
        const float sizes[] = {0.08f, 0.06f, 0.06f, 0.06f};
        const float steps[] = {0.06f, 0.06f, 0.06f};
        FlashesAlong(firePoint, heading, sizes, steps, 4);
        // A cross of flashes round a point just behind the muzzle.
        const CVector middle = firePoint - heading * 0.1f;
        const float reaches[] = {0.04f, 0.08f, 0.11f};
        const float upSizes[] = {0.04f, 0.02f, 0.02f};
        for (int i = 0; i < 3; i++) {
            Emit(kParticleGunFlash, middle + CVector(0.0f, 0.0f, reaches[i]), CVector(), upSizes[i]);
            Emit(kParticleGunFlash, middle - CVector(0.0f, 0.0f, reaches[i]), CVector(), upSizes[i]);
        }
        const float sideways[] = {0.06f, 0.10f, 0.13f};
        const float sideSizes[] = {0.04f, 0.03f, 0.02f};
        for (int i = 0; i < 3; i++) {
            Emit(kParticleGunFlash, middle + across * sideways[i], CVector(), sideSizes[i]);
            Emit(kParticleGunFlash, middle - across * sideways[i], CVector(), sideSizes[i]);
        }
        oneRisingPuff();
        AddMuzzleFlash(shooter, firePoint - heading * 0.65f, across, 0.02f);
        break;
    }
    default:
        // Other weapon types leave without the light below.
        return;
    }
    // Reached by each Colt and Uzi shot, but only by the even shots of the AK47 and M16.
    CPointLights::Add(POINTLIGHT_POINT, firePoint.x, firePoint.y, firePoint.z, 0.0f, 0.0f, 0.0f, 5.0f, 1.0f, 0.8f,
                      0.0f, POINTLIGHT_FOG_NONE, 0);
}

void CWeapon::AddMuzzleFlash(CEntity* shooter, const CVector& point, const CVector& direction, float size)
{
    if (!shooter)
        return;
    const CVector& at = shooter->matrix.GetPosition();
    // Distance is the sum of the three axis differences. The position is stored only with a full
    // flash, so small moves add up: after steps of 1.0 and then 0.6 along one axis the sum is 1.6,
    // and the full flash shows again.
    const CVector moved = at - sLastFlashPosition;
    ParticleType flash = kParticleMuzzleFlash;
    if (std::fabs(moved.x) + std::fabs(moved.y) + std::fabs(moved.z) < kFlashMoveRange)
        flash = kParticleMuzzleFlashSmall;
    else
        sLastFlashPosition = at;
    const CVector velocity(0.05f * direction.x, 0.05f * direction.y, RandomFraction() * 0.06f + 0.02f);
    // Gives a whole number from -20 to 19 for fractions below 1.
    const int32_t spin = static_cast<int32_t>(RandomFraction() * 40.0f) - 20;
    CParticle::EmitWithDefaultColour(flash, point, velocity, nullptr, size, spin);
}

// ---- the impact ---------------------------------------------------------------------------------

void CWeapon::DoBulletImpact(CEntity* shooter, CEntity* hitEntity, const CVector& start, const CVector& end,
                             const CCollisionPoint& point, float headingX, float headingY)
{
    const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(type);
    const CVector heading(headingX, headingY, 0.0f);
    // Has meaning only when something was hit; without a hit the trace uses end instead.
    const CVector& hitPoint = point.point;
    CPed* attacker = AsPed(shooter);
    const bool byPlayer = IsPlayerPed(shooter);
    const uint32_t now = CTimer::timeInMilliseconds;

    if (!hitEntity) {
        CSpecialEffects::AddBulletTrace(start, end);
    } else {
        if (hitEntity->type == ENTITY_TYPE_OBJECT)
            CBreakableGlass::OnBulletHit(static_cast<CObject*>(hitEntity), hitPoint);
        CSpecialEffects::AddBulletTrace(start, hitPoint);
        if (byPlayer && (hitEntity->type == ENTITY_TYPE_PED || hitEntity->type == ENTITY_TYPE_VEHICLE))
            CStats::bulletsHit++;
    }

    CPed* victim = AsPed(hitEntity);
    const bool heavyGun = type == WEAPONTYPE_SHOTGUN || type == WEAPONTYPE_HELICANNON;
    if (victim) {
        // Peds of one type do not hurt each other, PEDTYPE_PLAYER2 excepted. Such a hit still
        // leaves its trace and sound but causes no reaction or damage. A shot without a ped behind
        // it counts as another kind.
        const bool otherKind = !attacker || victim->m_nPedType != attacker->m_nPedType ||
                               victim->m_nPedType == PEDTYPE_PLAYER2;
        // A ped already dying or dead takes no more damage: it only bleeds, from slightly above
        // the hit, and jerks once it is dead.
        if (otherKind && (IsDyingOrDead(*victim) || victim == shooter)) {
            if (gGoreEnabled) {
                BloodFromShot(*victim, 8, hitPoint + CVector(0.0f, 0.0f, 0.15f), hitPoint);
                if (victim->m_nPedState == PED_DEAD)
                    JerkOnTheFloor(*victim);
            }
        } else if (otherKind && victim->GetHeadHeightClass(hitPoint) != 0) {
            victim->ReactToAttackingPed(shooter);
            // Without a shooter the direction is a zero vector, so the side no longer depends on
            // where the shot came from.
            const CVector toShooter = shooter ? HorizontalUnit(shooter->matrix.GetPosition() - victim->matrix.GetPosition())
                                              : CVector();
            const int32_t side = victim->GetLocalDirection(toShooter.x, toShooter.y);
            if (!victim->IsInControl() || victim->TestPedFlag(PEDFLAG_E4)) {
                // Damage alone.
            } else if (heavyGun) {
                // KnockOver dereferences the attacker, so a shot without a shooter does its damage
                // without the fall.
                if (shooter)
                    KnockOver(*victim, shooter, 5.0f, 1500, side, true);
            } else if (!victim->IsPlayer()) {
                Flinch(*victim, side);
            } else if (auto* player = dynamic_cast<CPlayerPed*>(victim)) {
                // Limits how often a player flinches, so that rapid fire cannot hold them in the
                // reaction clip. Hit by an M16 at time 10000, the player flinches again only after
                // 12500; hits in between still do their damage.
                if (now > player->m_nHitReactionTime) {
                    Flinch(*victim, side);
                    const bool rifle = type == WEAPONTYPE_AK47 || type == WEAPONTYPE_M16;
                    player->m_nHitReactionTime = now + (rifle ? 2500 : 1000);
                }
            }
            // Damage follows the choice of reaction, so that choice rests on the victim's state
            // before this shot.
            victim->InflictDamage(shooter, type, static_cast<float>(info->damage), point.pieceB, side);
            CEventList::RegisterEvent(victim->m_nPedType == PEDTYPE_COP ? EVENT_SHOOT_COP : EVENT_SHOOT_PED,
                                      EVENT_ENTITY_PED, victim, attacker, kShotEventTime);
            BloodFromShot(*victim, heavyGun ? 32 : 8, hitPoint, hitPoint);
        }
    } else if (hitEntity) {
        switch (hitEntity->type) {
        case ENTITY_TYPE_BUILDING:
            EmitMany(16, kParticleSpark, hitPoint, point.normal * 0.05f);
            BulletDust(hitPoint, start, heading, 2.0f);
            break;
        case ENTITY_TYPE_VEHICLE: {
            auto* vehicle = static_cast<CVehicle*>(hitEntity);
            vehicle->InflictWeaponDamage(shooter, type, static_cast<float>(info->damage));
            EmitMany(16, kParticleSpark, hitPoint, point.normal * 0.05f);
            BulletDust(hitPoint, start, heading, 0.5f);
            // When both low flag bits are set and the shot struck some vehicle other than the
            // target, bit 0 is cleared and the pause time is set 15 seconds ahead. Later stray
            // hits do not extend the pause until that bit is set again.
            if (attacker && (attacker->m_nVehicleAttackFlags & 3) == 3 && vehicle != TargetOf(attacker)) {
                attacker->m_nVehicleAttackFlags &= static_cast<uint8_t>(~1u);
                attacker->m_nVehicleAttackPauseTime = now + 15000;
            }
            break;
        }
        case ENTITY_TYPE_OBJECT: {
            EmitMany(8, kParticleSpark, hitPoint, point.normal * 0.05f);
            LoosenAndPush(*static_cast<CObject*>(hitEntity), point.normal, 4.0f);
            break;
        }
        default:
            break;
        }
    }

    if (hitEntity)
        PlayHitSound(*hitEntity, hitPoint);

    if (byPlayer)
        ShakePadAt(*shooter);
    // Called for whatever was hit, including nothing; the method itself sorts out null and other
    // types.
    BlowUpExplosiveObject(hitEntity);
}

// ---- aiming and warning -------------------------------------------------------------------------

void CWeapon::AutoAimVertical(CEntity* shooter, const CVector& start, CVector& end)
{
    // Changes only the height of end, never its direction across the ground, so the shot can still
    // pass beside the target. When no candidate fits, end stays as it was.
    CPed* ped = AsPed(shooter);
    if (!ped || ped->TestPedFlag(PEDFLAG_E3))
        return;
    constexpr int16_t kMaxCandidates = 15;
    CEntity* near[kMaxCandidates];
    int16_t count = 0;
    CWorld::GatherNear(start, (end - start).Magnitude(), true, count, kMaxCandidates, near, false, true, true, false,
                       false);
    const CVector& from = shooter->matrix.GetPosition();
    CEntity* best = nullptr;
    float bestDistance = 10000.0f;
    for (int16_t i = 0; i < count; i++) {
        CEntity* candidate = near[i];
        // The angle is an eighth of pi, or 22.5 degrees.
        if (candidate == shooter || !ped->IsFacingPoint(candidate, 3.14159265f / 8.0f))
            continue;
        if (candidate->status >= 6 && candidate->status <= 9)
            continue;
        const CVector offset = candidate->matrix.GetPosition() - from;
        // Rejects targets too steeply above or below: one 10 units higher must be more than 15
        // away on the level.
        if (!(Horizontal(offset).Magnitude() > 1.5f * std::fabs(offset.z)))
            continue;
        const float distance = offset.Magnitude();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    if (!best || !(bestDistance < 9000.0f))
        return;

    const CVector& at = best->matrix.GetPosition();
    // Aims a little above the target's origin. For a ped with PEDFLAG_E4 set the point drops to
    // 0.5 below it.
    float aimZ = at.z + 0.3f;
    if (const CPed* targetPed = AsPed(best); targetPed && targetPed->TestPedFlag(PEDFLAG_E4))
        aimZ -= 0.8f;
    const float toTarget = Horizontal(at - start).Magnitude();
    const float toEnd = Horizontal(end - start).Magnitude();
    // Scales the rise by similar triangles so that the line passes through aimZ at the target's
    // distance. From height 10 to an aim of 12 at 20 units, an end 50 units away gets 10 + 2 * 50
    // / 20 = 15. The test avoids dividing by zero for a target straight above or below.
    if (toTarget > 0.0f)
        end.z = start.z + (aimZ - start.z) * toEnd / toTarget;
}

void CWeapon::WarnPedsNearLine(CEntity* shooter, const CVector& start, const CVector& end)
{
    // The zone is a box along the axes and not a band along the line. A diagonal shot from (0, 0)
    // to (40, 40) therefore also takes in a ped at (35, 5).
    const CVector low(std::min(start.x, end.x) - 2.0f, std::min(start.y, end.y) - 2.0f, std::min(start.z, end.z) - 2.0f);
    const CVector high(std::max(start.x, end.x) + 2.0f, std::max(start.y, end.y) + 2.0f,
                       std::max(start.z, end.z) + 2.0f);
    const CPlayerPed* player = GetPlayerPed();
    auto* pool = CPools::GetPedPool();
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CPed* ped = pool->GetSlot(i);
        if (!ped || ped == player)
            continue;
        const CVector& p = ped->matrix.GetPosition();
        if (p.x < low.x || p.x > high.x || p.y < low.y || p.y > high.y || p.z < low.z || p.z > high.z)
            continue;
        // Each ped in the box has about one chance in 32 to evade per call, so a crowd does not
        // scatter all at once.
        if (((GetRandomNumber() ^ ped->randomSeed) & 31) == 0)
            ped->EvadeEntity(shooter, 1);
    }
}

// ---- explosive props ----------------------------------------------------------------------------

void CWeapon::BlowUpExplosiveObject(CEntity* entity)
{
    if (!entity || entity->type != ENTITY_TYPE_OBJECT)
        return;
    auto* object = static_cast<CObject*>(entity);
    float lift = 0.0f;
    if (!IsExplosiveModel(object->modelIndex, lift) || (object->objectFlags & CObject::kBlownUp))
        return;
    // Set before the explosion is made, so that a blast leading back to this same object finds it
    // already blown up and stops.
    object->objectFlags |= CObject::kBlownUp;
    // The player's ped is passed along whoever fired the shot.
    CExplosion::AddExplosion(object, GetPlayerPed(), EXPLOSION_BARREL,
                             object->matrix.GetPosition() + CVector(0.0f, 0.0f, 0.5f), 100);
    object->moveSpeed.z += lift;
    // The random byte less 128 runs from -128 to 127, so the sideways kick stays between -0.0256
    // and 0.0254.
    object->moveSpeed.x += static_cast<float>((GetRandomNumber() & 255) - 128) * 0.0002f;
    object->moveSpeed.y += static_cast<float>((GetRandomNumber() & 255) - 128) * 0.0002f;
    // The impact may already have loosened the object, so it joins the moving list only if it is
    // still static. Without joining, a static prop would keep the new speed but not be among the
    // moving objects.
    if (object->flags.isStatic) {
        object->flags.isStatic = false;
        object->JoinMovingList();
    }
}
