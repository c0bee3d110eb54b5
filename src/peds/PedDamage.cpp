// Damage and death: every harm done to a ped goes through InflictDamage, which applies the ped's
// proofs and resistance, lets armour soak the blow, picks the clip the ped dies with by the kind,
// the body part and the side the blow came from, may sever limbs, and decides death. A seated ped
// survives everything but water. Beside it the scripted kill with its burst of effects and the two
// tests of the head's height.
#include "peds/Ped.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/Stats.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedAimJoints.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Frame.h"
#include "render/Particle.h"
#include "vehicles/Vehicle.h"

namespace {

// The damage kinds beyond the weapon types 0..13.
constexpr int32_t kDamageHitByVehicle = 16;
constexpr int32_t kDamageRunOver = 17;
constexpr int32_t kDamageExplosion = 18;
constexpr int32_t kDamageDriveBy = 19;
constexpr int32_t kDamageDrowning = 20;
constexpr int32_t kDamageCollision = 21;
constexpr int32_t kDamageLastKind = 22;  // an occupant destroyed with its vehicle

// Sides of the ped a blow comes from.
constexpr int32_t kFront = 0;
constexpr int32_t kLeft = 1;
constexpr int32_t kBehind = 2;
constexpr int32_t kRight = 3;

// Body parts of a hit.
constexpr int32_t kHitTorso = 0;
constexpr int32_t kHitStomach = 1;
constexpr int32_t kHitLeftArm = 2;
constexpr int32_t kHitRightArm = 3;
constexpr int32_t kHitLeftLeg = 4;
constexpr int32_t kHitRightLeg = 5;
constexpr int32_t kHitHead = 6;

constexpr float kPlayerResistance = 0.33f;
constexpr float kLyingHeadHeight = 0.3f;
constexpr uint32_t kFaceDownClipFlag = 0x800;

// Particle types of the scripted kill.
constexpr int32_t kParticleBloodSpurt = 5;
constexpr int32_t kParticleBloodDrops = 8;
constexpr int32_t kParticleBloodBurst = 65;

// The knock-down clip by the side the blow came from: front, left, back, right.
constexpr int32_t kKnockDownBySide[4] = {CLIP_KO_SKID_FRONT, CLIP_KO_SPIN_R, CLIP_KO_SKID_BACK, CLIP_KO_SPIN_L};

CPlayerPed* PlayerRecordOf(CPed* ped)
{
    return ped->IsPlayer() ? dynamic_cast<CPlayerPed*>(ped) : nullptr;
}

// How fast the attacker moves: vehicles, peds and objects move; anything else stands.
float MoveSpeedOf(const CEntity& entity)
{
    if (entity.type != ENTITY_TYPE_VEHICLE && entity.type != ENTITY_TYPE_PED && entity.type != ENTITY_TYPE_OBJECT)
        return 0.0f;
    return static_cast<const CPhysicalEntity&>(entity).moveSpeed.Magnitude();
}

// The clip a vehicle hit knocks the ped down with, by the side, the vehicle's side code s and a
// random r of 0..3.
int32_t VehicleHitClip(const CPed& ped, int32_t side, int32_t s, int32_t r)
{
    const bool diving = ped.m_nPedState == PED_DIVE;
    switch (side) {
    case kLeft:
        return diving ? CLIP_KD_LEFT : CLIP_KO_SPIN_R;
    case kBehind:
        if ((s == 2 && r > 1) || (s == 1 && r == 1))
            return CLIP_KD_LEFT;
        if ((s == 3 && r > 1) || (s == 1 && r == 2))
            return CLIP_KD_RIGHT;
        return CLIP_KO_SKID_BACK;
    case kRight:
        return diving ? CLIP_KD_RIGHT : CLIP_KO_SPIN_L;
    default:
        if ((s == 2 && r > 1) || (s == 1 && r == 1))
            return CLIP_KO_SPIN_R;
        if ((s == 3 && r > 1) || (s == 1 && r == 2))
            return CLIP_KO_SPIN_L;
        return CLIP_KO_SKID_FRONT;
    }
}

}  // namespace

bool CPed::InflictDamage(CEntity* attacker, int32_t kind, float amount, int32_t bodyPart, int32_t direction)
{
    // A negative or non-finite amount comes only from a faulty caller: it changes nothing.
    if (!std::isfinite(amount) || amount < 0.0f)
        return false;
    if (kind < 0 || kind > kDamageLastKind) {
        TraceMessage("Damage kind %d is unknown, InflictDamage, PedDamage: taken as a plain hit\n", kind);
        kind = kDamageLastKind;
    }
    if (bodyPart < kHitTorso || bodyPart > kHitHead)
        bodyPart = kHitTorso;
    if (direction < kFront || direction > kRight)
        direction = kFront;

    int32_t clip = CLIP_KO_SHOT_FRONT;
    float blendDelta = 4.0f;
    float speed = 0.0f;
    bool limbLost = false;
    bool headShot = false;
    CPlayerPed* player = PlayerRecordOf(this);

    // 1. The player who cannot be hurt takes nothing.
    if (player) {
        if (player->m_bCanBeHurt == 0)
            return false;
        player->StepPersonalityByte(false);
    }
    // 2-4. Dying or dead, without collision (but for water), or hurt only by the player.
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD)
        return false;
    if (!flags.usesCollision && kind != kDamageDrowning)
        return false;
    if (flags.onlyDamagedByPlayer && kind != kDamageDrowning && kind != kDamageExplosion) {
        CPlayerPed* playerPed = GetPlayerPed();
        const bool byPlayer = attacker && ((playerPed && attacker == playerPed) ||
                                           (GetPlayerVehicle() && attacker == static_cast<CEntity*>(GetPlayerVehicle())));
        if (!byPlayer)
            return false;
    }

    // 5. Resistance.
    if (IsPlayer())
        amount *= kPlayerResistance;
    else if (m_pStats)
        amount *= m_pStats->defendStrength;

    // 6. A ped lying on the ground dies where it lies, whatever it is proof against.
    kit::Clump* clump = GetClump();
    const bool lying = (m_nPedState == PED_FALL || m_nPedState == PED_GET_UP) && !IsHeadHigherThan(kLyingHeadHeight);
    if (lying) {
        clip = clump && FindClipWithFlags(clump, kFaceDownClipFlag) ? CLIP_FLOOR_HIT_F : CLIP_FLOOR_HIT;
        blendDelta = 8.0f;
        speed = 0.5f;
    } else if (m_nPedState == PED_FALL) {
        clip = CLIP_NONE;
    } else {
        // 7. By kind.
        switch (kind) {
        case WEAPONTYPE_UNARMED:
        case WEAPONTYPE_BASEBALLBAT:
            if (flags.meleeProof)
                return false;
            clip = kKnockDownBySide[direction];
            break;
        case WEAPONTYPE_COLT45:
        case WEAPONTYPE_UZI:
        case WEAPONTYPE_SHOTGUN:
        case WEAPONTYPE_AK47:
        case WEAPONTYPE_M16:
        case WEAPONTYPE_SNIPERRIFLE: {
            if (flags.bulletProof)
                return false;
            bool partSpecific = false;
            if (!IsPlayer() && !TestPedFlag(PEDFLAG_I1)) {
                if (kind == WEAPONTYPE_SNIPERRIFLE || kind == WEAPONTYPE_M16)
                    partSpecific = true;
                else if (kind == WEAPONTYPE_SHOTGUN)
                    partSpecific = (GetRandomNumber() & 7) == 0;
                else
                    partSpecific = (GetRandomNumber() & 15) == 0;
            }
            if (!partSpecific) {
                if (kind == WEAPONTYPE_SHOTGUN)
                    clip = kKnockDownBySide[direction];
                break;
            }
            // With the gore setting off nothing is severed, yet the limb counts as lost and the
            // hit kills: a part-specific limb hit is always deadly.
            switch (bodyPart) {
            case kHitStomach:
                clip = CLIP_KO_SHOT_STOM;
                break;
            case kHitLeftArm:
                SeverBodyPart(PED_BODY_UPPER_ARM_L, direction);
                clip = CLIP_KO_SHOT_ARML;
                limbLost = true;
                break;
            case kHitRightArm:
                SeverBodyPart(PED_BODY_UPPER_ARM_R, direction);
                clip = CLIP_KO_SHOT_ARMR;
                limbLost = true;
                break;
            case kHitLeftLeg:
                SeverBodyPart(PED_BODY_UPPER_LEG_L, direction);
                clip = CLIP_KO_SHOT_LEGL;
                limbLost = true;
                break;
            case kHitRightLeg:
                SeverBodyPart(PED_BODY_UPPER_LEG_R, direction);
                clip = CLIP_KO_SHOT_LEGR;
                limbLost = true;
                break;
            case kHitHead:
                SeverBodyPart(PED_BODY_HEAD, direction);
                clip = CLIP_KO_SHOT_FACE;
                limbLost = true;
                headShot = true;
                break;
            default:
                clip = CLIP_KO_SHOT_FRONT;
                break;
            }
            break;
        }
        case WEAPONTYPE_FLAMETHROWER:
            if (flags.fireProof)
                return false;
            clip = CLIP_KO_SHOT_FRONT;
            break;
        case WEAPONTYPE_ROCKETLAUNCHER:
        case WEAPONTYPE_GRENADE:
        case kDamageExplosion:
            if (flags.explosionProof)
                return false;
            if (gGoreEnabled && !IsPlayer() && !m_bInVehicle && amount + 1.0f > m_fHealth + m_fArmour) {
                const int32_t r = GetRandomNumber();
                if (r & 1)
                    SeverBodyPart(PED_BODY_UPPER_ARM_L, direction);
                if (r & 2)
                    SeverBodyPart(PED_BODY_UPPER_LEG_R, direction);
                if (r & 4)
                    SeverBodyPart(PED_BODY_HEAD, direction);
                if (r & 8)
                    SeverBodyPart(PED_BODY_UPPER_ARM_R, direction);
                if (r & 16)
                    SeverBodyPart(PED_BODY_UPPER_LEG_L, direction);
                if (TestPedFlag(PEDFLAG_C5))
                    limbLost = true;
            }
            clip = kKnockDownBySide[direction];
            break;
        case WEAPONTYPE_MOLOTOV:
            if (flags.explosionProof)
                return false;
            clip = kKnockDownBySide[direction];
            break;
        case kDamageHitByVehicle:
        case kDamageRunOver: {
            if (flags.collisionProof)
                return false;
            const int32_t r = GetRandomNumber() & 3;
            clip = VehicleHitClip(*this, direction, bodyPart, r);
            if (attacker) {
                const float v = MoveSpeedOf(*attacker);
                if (kind == kDamageHitByVehicle) {
                    blendDelta = 8.0f * v + 4.0f;
                } else {
                    blendDelta = 12.0f * v + 4.0f;
                    speed = 16.0f * v + 1.0f;
                }
            }
            break;
        }
        case kDamageDrowning:
            clip = CLIP_DROWN;
            break;
        case kDamageCollision:
            if (flags.collisionProof)
                return false;
            clip = kKnockDownBySide[direction];
            break;
        default:  // 12..15, 19 and the unknown kinds: no proof applies
            clip = CLIP_KO_SHOT_FRONT;
            break;
        }
    }

    // 8. Armour soaks the blow first.
    if (m_fArmour != 0.0f && kind != kDamageDrowning) {
        if (player)
            if (CPlayerState* record = player->GetPlayerInfo())
                record->lastArmourLossTime = CTimer::timeInMilliseconds;
        if (amount < m_fArmour) {
            m_fArmour -= amount;
            amount = 0.0f;
        } else {
            amount -= m_fArmour;
            m_fArmour = 0.0f;
        }
    }
    // 9.
    if (amount > 0.0f) {
        if (player)
            if (CPlayerState* record = player->GetPlayerInfo())
                record->lastHealthLossTime = CTimer::timeInMilliseconds;
        m_nLastHitPart = static_cast<uint8_t>(kind);
    }
    // 10.
    if (!(m_fHealth - amount < 1.0f) && !limbLost) {
        m_fHealth -= amount;
        return false;
    }

    // 11. Death on foot.
    if (!m_bInVehicle) {
        m_fHealth = 0.0f;
        SetDying(clip, blendDelta, speed);
        CPlayerPed* playerPed = GetPlayerPed();
        CVehicle* playerVehicle = GetPlayerVehicle();
        if ((playerPed && attacker == playerPed) ||
            (attacker && playerVehicle && attacker == static_cast<CEntity*>(playerVehicle))) {
            CKillFrenzy::PedKilledByPlayer(this, kind, headShot);
            Watch(m_pThreatEntity, static_cast<CPed*>(playerPed));
        } else {
            CKillFrenzy::PedKilledByOther(this, kind);
        }
        if (kind == kDamageDrowning)
            ClearPedFlag(PEDFLAG_B3);
        return true;
    }

    // 12. Seated: only water kills.
    if (kind == kDamageDrowning) {
        m_fHealth = 0.0f;
        if (player && m_pVehicle)
            m_pVehicle->status = STATUS_PLAYER_DISABLED;
        SetDying(CLIP_NONE, 4.0f, 0.0f);
        return true;
    }
    m_fHealth = 1.0f;
    return false;
}

void CPed::KillWithEffects(const CVector& position, bool evenPlayer)
{
    if (IsPlayer() && !evenPlayer)
        return;
    CStats::specialKills++;
    if (m_nPedState != PED_DYING && m_nPedState != PED_DEAD)
        SetDying(CLIP_KO_SHOT_FRONT, 4.0f, 0.0f);
    SetPedFlag(PEDFLAG_C5);
    m_nStateTimer = CTimer::timeInMilliseconds + 150;
    const CVector at(position.x, position.y, position.z + 0.1f);
    CParticle::EmitWithDefaultColour(kParticleBloodBurst, at, CVector(), nullptr, 0.2f);
    if (InView()) {
        for (int i = 0; i < 32; i++)
            CParticle::EmitWithDefaultColour(kParticleBloodSpurt, position, CVector(0.0f, 0.0f, 0.03f));
        for (int i = 0; i < 16; i++)
            CParticle::EmitWithDefaultColour(kParticleBloodDrops, position, CVector(0.0f, 0.0f, 0.01f));
    }
}

bool CPed::IsHeadHigherThan(float height) const
{
    // A model without a head frame has its head where the ped stands.
    float head = matrix.GetPosition().z;
    if (const CClumpBone* bone = m_apBodyParts[PED_BODY_HEAD]; bone && bone->frame)
        head = GetFrameWorldMatrix(bone->frame).pos.z;
    return head > matrix.GetPosition().z + height;
}

int32_t CPed::GetHeadHeightClass(const CVector& point) const
{
    const CClumpBone* bone = m_apBodyParts[PED_BODY_HEAD];
    if (m_nPedState == PED_FALL || !bone || !bone->frame)
        return 1;
    const float head = GetFrameWorldMatrix(bone->frame).pos.z;
    if (point.z < head)
        return 1;
    return point.z <= head + 0.2f ? 2 : 0;
}
