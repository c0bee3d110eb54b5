// Evasion, chatting, pay phones and watching: getting out of the way of a vehicle or a person
// (stepping aside, waving, cowering, the hands up and the dive), chatting with another ped, turning
// to and using a pay phone, the head turned to what is worth a look (a passer-by, a dear car, a
// marked place of the scenery) and the event lookups of the threat scan.
#include "peds/Ped.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/PayPhones.h"
#include "gameplay/WantedLevel.h"
#include "loading/2dEffect.h"
#include "loading/ModelInfo.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int16_t kEvadeComment = 125;
constexpr int16_t kLookAtFemaleComment = 131;
constexpr int16_t kChatComment = 133;
constexpr int32_t kCrimeCopDodged = 8;  // a policeman had to get out of the player's way
constexpr int32_t kCrimeCopNearlyRunDown = 9;
constexpr int32_t kModelToyCar = 131;
constexpr uint32_t kChatGestureBlock = 0x100;  // a clip that keeps the chat's gestures off

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

const CVehicle* AsVehicle(const CEntity* entity)
{
    return entity && entity->type == ENTITY_TYPE_VEHICLE ? static_cast<const CVehicle*>(entity) : nullptr;
}

// A car sounding its horn.
bool HornSounds(const CEntity* entity)
{
    const CVehicle* vehicle = AsVehicle(entity);
    return vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_CAR && vehicle->m_nHornFrames != 0;
}

// The heading along the entity's horizontal motion; a building, which does not move, faces 0.
float HeadingAlongMotion(const CEntity* entity)
{
    if (entity->type != ENTITY_TYPE_VEHICLE && entity->type != ENTITY_TYPE_PED && entity->type != ENTITY_TYPE_OBJECT)
        return 0.0f;
    const CVector& speed = static_cast<const CPhysicalEntity*>(entity)->moveSpeed;
    return std::atan2(-speed.x, speed.y);
}

// The folded difference 0..pi between two headings.
float HeadingDifference(float a, float b)
{
    return std::fabs(WrapAngleRadians(WrapAngleRadians(a) - WrapAngleRadians(b)));
}

}  // namespace

void CPed::SetEvasiveStep(CEntity* entity, int32_t mode)
{
    if (!entity || m_nPedState == PED_EVADE_STEP || !IsInControl())
        return;
    if (mode == 0 && (IsPlayer() || !TestPedFlag(PEDFLAG_C1)))
        return;
    const CVector& at = entity->matrix.GetPosition();
    const float towards = AngleBetweenPointsRad(at.x, at.y, matrix.position.x, matrix.position.y);
    m_fHeading = WrapAngleRadians(m_fHeading);
    const float difference = HeadingDifference(towards, m_fHeading);
    const bool horn = HornSounds(entity);
    if (horn && !IsPlayer())
        mode = 1;
    const bool toyCar = entity->modelIndex == kModelToyCar;
    if (difference > kPi / 2.0f && !toyCar && !horn && mode == 0)
        return;  // behind the ped and silent

    SetLookAtEntity(entity, true);
    int32_t clipId = CLIP_IDLE_TAXI;  // a wave, facing what comes
    float heading = towards;
    if ((GetRandomNumber() & 1) == 0 || toyCar || mode != 0) {
        clipId = mode == 2 ? CLIP_HANDSCOWER : CLIP_EV_STEP;
        heading = HeadingAlongMotion(entity);
    }
    kit::Clump* clump = GetClump();
    if (clump && FindClipAssociation(clump, clipId))
        return;
    if (clump) {
        if (CClipInstance* clip = BlendInClip(clump, 0, clipId, 8.0f)) {
            clip->flags &= ~CClipInstance::kDeleteWhenBlendedOut;
            SetClipEndHandler(clip, EvadeClipCB, this);
        }
    }
    if (mode == 0)
        SpeakComment(kEvadeComment);
    m_fHeading = WrapAngleRadians(heading);
    ClearAim();
    StorePreviousState();
    m_nPedState = PED_EVADE_STEP;
}

void CPed::EvadeEntity(CEntity* entity, int32_t mode)
{
    if (!entity || !IsInControl() || !TestPedFlag(PEDFLAG_C1))
        return;
    const CVehicle* vehicle = AsVehicle(entity);
    // A car sounding its horn is a warning to any ped but the player.
    if (HornSounds(entity) && !IsPlayer())
        mode = 1;

    float heading = m_fHeading;
    bool handsUp = false;
    if (mode == 0) {
        if (IsPlayer()) {
            // The player's own control chooses between the jump and the dive.
            if (vehicle) {
                auto* player = static_cast<CPlayerPed*>(this);
                player->m_nDiveWindow = 5;
                player->Watch(player->m_pDiveVehicle, const_cast<CVehicle*>(vehicle));
            }
            return;
        }
        const CVector& at = entity->matrix.GetPosition();
        const float towards = AngleBetweenPointsRad(at.x, at.y, matrix.position.x, matrix.position.y);
        const float difference = HeadingDifference(towards, m_fHeading);
        if (difference <= kPi / 2.0f) {
            handsUp = (GetRandomNumber() & 1) != 0;
        } else if ((GetRandomNumber() & 7) != 0) {
            return;  // behind the ped: seen only now and then
        }
        SpeakComment(kEvadeComment);
        heading = towards;
    } else {
        // Across the entity's path, to one side or the other.
        heading = HeadingAlongMotion(entity) + ((GetRandomNumber() & 1) ? kPi : 0.0f) - kPi / 2.0f;
    }
    if (!IsPlayer() && m_pStats && (m_pStats->behaviourBits & CPedStats::kEvades))
        handsUp = true;

    m_fHeading = WrapAngleRadians(heading);
    ClearLookAt();
    ClearAim();
    kit::Clump* clump = GetClump();
    if (handsUp) {
        SetLookAtEntity(entity, true);
        if (!clump || FindClipAssociation(clump, CLIP_HANDSUP))
            return;
        if (CClipInstance* clip = BlendInClip(clump, 0, CLIP_HANDSUP, 8.0f)) {
            clip->flags &= ~CClipInstance::kDeleteWhenBlendedOut;
            SetClipEndHandler(clip, EvadeClipCB, this);
        }
        StorePreviousState();
        m_nPedState = PED_EVADE_STEP;
    } else {
        StorePreviousState();
        m_nPedState = PED_DIVE;
        if (clump) {
            if (CClipInstance* dive = BlendInClip(clump, 0, CLIP_EV_DIVE, 8.0f))
                SetClipEndHandler(dive, EvadeClipCB, this);
        }
    }

    // A policeman jumping out of the way of the player's car.
    if (vehicle && vehicle->m_pDriver && vehicle->m_pDriver->IsPlayer() && m_nPedType == PEDTYPE_COP) {
        if (CPlayerPed* player = GetPlayerPed()) {
            const uint32_t key = CWantedLevel::CrimeEntityOf(this);
            player->m_Wanted.QueueCrimeAndReport(kCrimeCopDodged, matrix.position, key, false);
            player->m_Wanted.QueueCrimeAndReport(kCrimeCopNearlyRunDown, matrix.position, key, false);
        }
    }
}

void CPed::EvadeClipCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    if (clip && clip->animId == CLIP_EV_DIVE) {
        // Down on the ground: up again a quarter turn on, at the next fall step.
        ped->SetPedFlag(PEDFLAG_C4);
        ped->ClearLookAt();
        if (ped->m_nPedState == PED_DIVE) {
            ped->m_nGetUpTime = CTimer::timeInMilliseconds + 1;
            ped->m_nPedState = PED_FALL;
        }
        clip->flags &= ~CClipInstance::kBlendOutWhenFinished;
        clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        return;
    }
    if (clip && !(clip->flags & CClipInstance::kBlendOutWhenFinished)) {
        if (ped->m_nPedState == PED_BEING_ARRESTED)
            return;
        clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        if (clip->blendDelta >= 0.0f)
            clip->blendDelta = -4.0f;
    }
    ped->ClearLookAt();
    if (ped->m_nPedState == PED_DIVE || ped->m_nPedState == PED_EVADE_STEP)
        ped->ReturnToStoredState();
}

// ---- chatting ------------------------------------------------------------------------------------

void CPed::SetChat(CPed* partner, uint32_t ms)
{
    if (!partner)
        return;
    if (m_nPedState != PED_CHAT)
        StorePreviousState();
    m_nPedState = PED_CHAT;
    SetGait(GAIT_STILL);
    // The chat's look is taken whatever look pause the ped keeps: without it the chat has no
    // partner and ends at its first step (a male civilian's look about has just set a pause).
    m_nLookTimer = 0;
    SetLookAtEntity(partner, true);
    m_nChatTime = CTimer::timeInMilliseconds + ms;
    m_nLookTimer = CTimer::timeInMilliseconds + 3000;
}

void CPed::StepChat()
{
    // 1. Turned to the partner first.
    if (TestPedFlag(PEDFLAG_A4) && TurnTowardsLookTarget())
        ClearLookAt();

    // 2. The partner still there and chatting.
    CEntity* look = m_pLookEntity;
    if (!look || look->type != ENTITY_TYPE_PED) {
        EndChat();
        return;
    }
    CPed* partner = static_cast<CPed*>(look);
    if (partner->m_nPedState != PED_CHAT) {
        EndChat();
        // The partner turned to attack or flee somebody: this ped takes that one for an attacker.
        if (partner->m_pObjectiveEntity &&
            (partner->m_nObjective == OBJ_KILL_PED_ON_FOOT || partner->m_nObjective == OBJ_FLEE_PED))
            ReactToAttackingPed(partner->m_pObjectiveEntity);
        return;
    }

    kit::Clump* clump = GetClump();
    const bool blocked = clump && FindClipWithFlags(clump, kChatGestureBlock);
    if (!TestPedFlag(PEDFLAG_B2)) {
        // 3. Listening: now and then a scratch of the head; the turn to talk when the partner is
        // silent.
        if (GetRandomNumber() < 20 && !blocked && clump)
            BlendInClip(clump, 0, CLIP_XPRESSSCRATCH, 4.0f);
        if (!partner->TestPedFlag(PEDFLAG_B2) && !blocked) {
            if (clump) {
                if (CClipInstance* talk = BlendInClip(clump, 0, CLIP_IDLE_CHAT, 4.0f))
                    SetClipTime(talk, static_cast<float>(GetRandomNumber()) * 3.0f / 32768.0f);
            }
            SetPedFlag(PEDFLAG_B2);
            SpeakComment(kChatComment);
        }
    } else if (GetRandomNumber() < 512) {
        // 4. Talking, until it falls silent.
        if (CClipInstance* talk = clump ? FindClipAssociation(clump, CLIP_IDLE_CHAT) : nullptr) {
            talk->blendDelta = -4.0f;
            talk->flags |= CClipInstance::kDeleteWhenBlendedOut;
        }
        ClearPedFlag(PEDFLAG_B2);
    } else {
        SpeakComment(kChatComment);
    }

    // 5. The chat's time is up; no new chat for 30 s.
    if (m_nChatTime != 0 && HasPassed(m_nChatTime)) {
        EndChat();
        m_nChatTime = CTimer::timeInMilliseconds + 30000;
    }
}

void CPed::EndChat()
{
    if (kit::Clump* clump = GetClump()) {
        if (CClipInstance* talk = FindClipAssociation(clump, CLIP_IDLE_CHAT)) {
            talk->blendDelta = -8.0f;
            talk->flags |= CClipInstance::kDeleteWhenBlendedOut;
        }
    }
    ClearPedFlag(PEDFLAG_B2);
    ClearLookAt();
    ReturnToStoredState();
}

// ---- watching ------------------------------------------------------------------------------------

// States 2 and 3 have no step of their own: the look ends them (EndLookState).
void CPed::StepLook()
{}

void CPed::EndLookState()
{
    ReturnToStoredState();
    ClearLookAt();
}

void CPed::LookAtNearbyFemale()
{
    if ((!IsInControl() && m_nPedState != PED_DRIVING) || !HasPassed(m_nLookTimer) || m_nPedType != PEDTYPE_CIVMALE)
        return;
    const uint8_t own = m_pStats ? m_pStats->attractiveness : CPedStats().attractiveness;
    const CVector& at = matrix.GetPosition();
    for (int32_t i = 0; i < m_nNearbyPedCount && i < kNearbyPeds; i++) {
        CPed* other = m_apNearbyPeds[i];
        if (!other || !IsFacingPoint(other, kPi / 3.0f) || (other->matrix.GetPosition() - at).Magnitude() >= 10.0f)
            continue;
        const uint8_t theirs = other->m_pStats ? other->m_pStats->attractiveness : CPedStats().attractiveness;
        if (theirs <= own || other->m_nPedType != PEDTYPE_CIVFEMALE)
            continue;
        SetLookAtEntity(other, false);
        m_nLookTimer = CTimer::timeInMilliseconds + 4000;
        SpeakComment(kLookAtFemaleComment);
        return;
    }
    m_nLookTimer = CTimer::timeInMilliseconds + 10000;
}

void CPed::LookAtValuableVehicle()
{
    if ((!IsInControl() && m_nPedState != PED_DRIVING) || !HasPassed(m_nLookTimer))
        return;
    constexpr int16_t kGathered = 6;
    CEntity* vehicles[kGathered];
    int16_t count = 0;
    CWorld::GatherNear(matrix.GetPosition(), 10.0f, true, count, kGathered, vehicles, false, true, false, false,
                       false);
    CVehicle* best = nullptr;
    uint32_t bestValue = 0;
    for (int16_t i = 0; i < count; i++) {
        CVehicle* vehicle = static_cast<CVehicle*>(vehicles[i]);
        if (vehicle == m_pVehicle || !vehicle->m_pHandling)
            continue;
        if (!best || vehicle->m_pHandling->m_nMonetaryValue > bestValue) {
            best = vehicle;
            bestValue = vehicle->m_pHandling->m_nMonetaryValue;
        }
    }
    if (best && bestValue > 40000)
        SetLookAtEntity(best, false);
    m_nLookTimer = CTimer::timeInMilliseconds + 10000;
}

namespace {

constexpr float kAttractionSearch = 15.0f;  // the sectors searched reach this far in x and y
constexpr float kAttractionReach = 8.0f;    // an attraction point closer than this is taken

struct CAttractionFound
{
    const CEntity* entity = nullptr;
    const C2dEffect* effect = nullptr;
};

int32_t AttractionSector(float coordinate)
{
    return CWorld::ClampSectorIndex(static_cast<int32_t>(coordinate * 0.025f + 50.0f));
}

// The first attraction point of the entities of the list that is likely enough and near enough.
bool FindAttractionInList(const CPtrNodeList& list, const CVector& at, int32_t chance, CAttractionFound& found)
{
    for (const CPtrNode* node = list.first; node; node = node->next) {
        const CEntity* entity = node->entity;
        const CModelInfo* model = entity ? entity->GetModelInfo() : nullptr;
        if (!model)
            continue;
        for (int32_t i = 0; i < model->num2dEffects; i++) {
            const C2dEffect* effect = model->Get2dEffect(i);
            if (!effect || effect->type != EFFECT_ATTRACTOR || effect->attractor.probability < chance)
                continue;
            const CVector point = MultiplyMatrixVector(entity->matrix, effect->position);
            if ((point - at).Magnitude() < kAttractionReach) {
                found.entity = entity;
                found.effect = effect;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool CPed::LookForAttractions()
{
    if (((randomSeed + CTimer::frameCounter) & 7) != 0 || !HasPassed(m_nChatTime))
        return false;
    const int32_t chance = GetRandomNumber() & 255;
    const CVector& at = matrix.GetPosition();
    const int32_t x0 = AttractionSector(at.x - kAttractionSearch);
    const int32_t x1 = AttractionSector(at.x + kAttractionSearch);
    const int32_t y0 = AttractionSector(at.y - kAttractionSearch);
    const int32_t y1 = AttractionSector(at.y + kAttractionSearch);
    static constexpr eSectorList kLists[] = {SECTOR_LIST_VEHICLES, SECTOR_LIST_OBJECTS, SECTOR_LIST_BUILDINGS_OVERLAP,
                                             SECTOR_LIST_BUILDINGS};
    CAttractionFound found;
    for (int32_t y = y0; y <= y1 && !found.effect; y++) {
        for (int32_t x = x0; x <= x1 && !found.effect; x++) {
            const CWorldSector* sector = CWorld::GetSector(x, y);
            for (eSectorList list : kLists) {
                if (FindAttractionInList(sector->lists[list], at, chance, found))
                    break;
            }
        }
    }
    if (!found.effect)
        return false;

    const CVector direction = Multiply3x3(found.entity->matrix, found.effect->attractor.direction);
    const float heading = std::atan2(-direction.x, direction.y);
    const uint32_t now = CTimer::timeInMilliseconds;
    if ((GetRandomNumber() & 255) <= (randomSeed & 255)) {
        // A look along the point's direction only.
        m_nChatTime = now + 2000;
        SetLookAtHeading(heading, true);
        HoldGazeFor(1000);
        return false;
    }
    const CVector point = MultiplyMatrixVector(found.entity->matrix, found.effect->position);
    // For these kinds the reaction's value is the heading to face at the point.
    switch (found.effect->attractor.attractorType) {
    case 0:
        SetEventReaction(18, point.x, point.y, 0.1f, 15000, heading);
        break;
    case 1: {
        const uint32_t range = 10u * found.effect->attractor.probability + 500u;
        const uint32_t ms = 8000 + static_cast<uint32_t>(static_cast<uint64_t>(GetRandomNumber()) * range / 32768u);
        SetEventReaction(20, point.x, point.y, 1.0f, ms, heading);
        break;
    }
    default:
        break;
    }
    return true;
}

// ---- the event lookups of the threat scan ---------------------------------------------------------

bool CPed::FindExplosionOrFireEvent(CVector2D& point)
{
    const CVector& at = matrix.GetPosition();
    int32_t index = 0;
    if (CEventList::FindClosestEvent(EVENT_EXPLOSION, at.x, at.y, at.z, index)) {
        const CEvent& event = CEventList::events[index];
        point = CVector2D(event.position.x, event.position.y);
        CEntity* entity = nullptr;
        switch (event.entityKind) {
        case EVENT_ENTITY_PED:
            entity = CPools::GetPed(event.entityHandle);
            break;
        case EVENT_ENTITY_VEHICLE:
            entity = CPools::GetVehicle(event.entityHandle);
            break;
        case EVENT_ENTITY_OBJECT:
            entity = CPools::GetObject(event.entityHandle);
            break;
        default:
            break;
        }
        if (entity) {
            Watch(m_pDangerEntity, entity);
            SetPedFlag(PEDFLAG_D1);
        } else {
            ClearPedFlag(PEDFLAG_D1);
        }
        CEventList::ClearEvent(index);
        return true;
    }
    if (CEventList::FindClosestEvent(EVENT_FIRE, at.x, at.y, at.z, index)) {
        const CEvent& event = CEventList::events[index];
        point = CVector2D(event.position.x, event.position.y);
        CEventList::ClearEvent(index);
        ClearPedFlag(PEDFLAG_D1);
        return true;
    }
    ClearPedFlag(PEDFLAG_D1);
    return false;
}

CPed* CPed::FindShooterEvent()
{
    const CVector& at = matrix.GetPosition();
    int32_t index = 0;
    ClearPedFlag(PEDFLAG_D1);
    if (CEventList::FindClosestEventAbout(EVENT_GUNSHOT, EVENT_ENTITY_PED, at.x, at.y, at.z, index))
        return CPools::GetPed(CEventList::events[index].entityHandle);
    return nullptr;
}

CPed* CPed::FindDeadPedEvent()
{
    const CVector& at = matrix.GetPosition();
    int32_t index = 0;
    if (CEventList::FindClosestEventAbout(EVENT_DEAD_PED_LONG, EVENT_ENTITY_PED, at.x, at.y, at.z, index)) {
        SetPedFlag(PEDFLAG_D1);
        return CPools::GetPed(CEventList::events[index].entityHandle);
    }
    ClearPedFlag(PEDFLAG_D1);
    return nullptr;
}

// ---- pay phones ---------------------------------------------------------------------------------

bool CPed::StepFacePhone()
{
    m_vecMoveOffset = CVector2D(0.0f, 0.0f);
    if (m_nAttractorIndex < 0 || m_nAttractorIndex >= CPayPhones::numPhones)
        return false;
    const CVector& phone = CPayPhones::phones[m_nAttractorIndex].position;
    const float target = AngleBetweenPointsRad(phone.x, phone.y, matrix.position.x, matrix.position.y);
    SetLookAtHeading(target, false);
    constexpr float kDegrees = 180.0f / 3.14159265f;
    const float h = m_fHeading * kDegrees;
    float t = target * kDegrees;
    while (t > h + 180.0f)
        t -= 360.0f;
    while (t < h - 180.0f)
        t += 360.0f;
    if (std::fabs(h - t) < 0.75f) {
        GoIdle();
        ClearLookAt();
        m_nAttractorTime = CTimer::timeInMilliseconds + 10000;
        return true;
    }
    // The ped wants the heading it turned to, so that its own turn does not take it back.
    m_fHeading = (h - 0.2f * (h - t)) / kDegrees;
    m_fWantedHeading = m_fHeading;
    return false;
}

bool CPed::StepUsePhone()
{
    if (m_nAttractorTime >= CTimer::timeInMilliseconds)
        return false;
    GoIdle();
    if (m_nAttractorIndex >= 0 && m_nAttractorIndex < CPayPhones::numPhones)
        CPayPhones::phones[m_nAttractorIndex].state = PHONE_FREE;
    m_nAttractorIndex = -1;
    return true;
}
