/*
 * Steps civilian peds on top of the common ped logic. StepLogic runs the base step, does an extra
 * for the state it finds afterwards, and then lets ReactToThreats scan the surroundings. The
 * scan's result picks one reaction, which reads its subject from the ped's own fields and ends in
 * fleeing, attacking, looking or running to a phone. The phone errand spans several steps:
 * RunToPhone sets the goal, StepSeekExtra claims the phone on arrival, and the states for facing
 * and using it follow. A service in the player's car is paced by timers kept in the player's
 * state.
 */
#include "peds/CivilPed.h"

#include <algorithm>
#include <cmath>

#include "core/General.h"
#include "core/GameLevel.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/PayPhones.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

// The ped pool's slots are as large as its largest class; a civilian adds nothing to the ped.
static_assert(sizeof(CCivilPed) <= CPools::CPedPool::kSlotSize);

namespace {

constexpr uint32_t kGunfireThreatBit = 0x100000;
constexpr uint32_t kExplosionBit = 0x800000;
constexpr uint32_t kDeadPedBit = 0x2000000;
constexpr int16_t kScream = 110;  // the comment of a fright
constexpr float kTwoPi = 6.2831853f;

// Game times are compared as the game does: a time is passed once now is beyond it.
bool Passed(uint32_t time)
{
    return time < CTimer::timeInMilliseconds;
}

float SquaredDistanceXY(const CVector& a, float x, float y)
{
    // Height is ignored and no root is taken, so callers compare with squares: 25 stands for 5
    // units, 100 for 10, 400 for 20 and 1600 for 40.
    return (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y);
}

CPed* AsPed(CEntity* entity)
{
    return entity && entity->type == ENTITY_TYPE_PED ? static_cast<CPed*>(entity) : nullptr;
}

// The personality values, compared as signed bytes.
int32_t Fear(const CPed& ped)
{
    // A stored byte of 200 reads as -56. A ped without stats gets 0 for all three values, which
    // sends ReactToGunfire to its last branch.
    return ped.m_pStats ? static_cast<int8_t>(ped.m_pStats->fear) : 0;
}
int32_t Temper(const CPed& ped)
{
    return ped.m_pStats ? static_cast<int8_t>(ped.m_pStats->temper) : 0;
}
int32_t ThirdByte(const CPed& ped)
{
    return ped.m_pStats ? static_cast<int8_t>(ped.m_pStats->thirdByte) : 0;
}

bool HoldsMelee(const CPed& ped)
{
    return ped.m_aWeapons[ped.m_nCurrentWeaponSlot].IsTypeMelee();
}

// The player pursued by at least one policeman.
bool IsPursuedPlayer(const CPed& ped)
{
    return ped.IsPlayer() && static_cast<const CPlayerPed&>(ped).m_Wanted.pursuitCount > 0;
}

// The wander direction 0..7 nearest to facing the point from `from` (direction d leads along
// (sin d pi/4, cos d pi/4)): the heading towards the point, taken to 0..2 pi, rounded to the
// nearest of the eight.
int32_t WanderDirectionTowards(const CVector& from, float x, float y)
{
    float heading = AngleBetweenPointsRad(x, y, from.x, from.y);
    // std::fmod keeps the sign of its argument, so a negative heading stays negative and needs the
    // turn added below.
    heading = std::fmod(heading, kTwoPi);
    if (heading < 0.0f)
        heading += kTwoPi;
    // A heading h faces (-sin h, cos h): the direction's angle is 2 pi - h.
    const int32_t nearest = static_cast<int32_t>(std::lround((kTwoPi - heading) / (kTwoPi / 8.0f)));
    // A heading of pi/2 faces (-1, 0) and gives 3 pi/2 divided by pi/4, which is direction 6. A
    // heading of 0 gives 8, which the remainder brings back to 0.
    return nearest % 8;
}

bool IsPhoneIndex(int32_t index)
{
    // Rejects the -1 of a forgotten phone, and bounds the index by the array size as well as by
    // the count.
    return index >= 0 && index < CPayPhones::numPhones && index < CPayPhones::kMaxPhones;
}

}  // namespace

CCivilPed::CCivilPed(int32_t pedType, int32_t modelId) : CPed(pedType)
{
    AssignModel(modelId);
    // StepGangGroup walks the whole array and takes a non-null slot for a ped.
    for (CPed*& nearby : m_apNearbyPeds)
        nearby = nullptr;
}

void CCivilPed::StepLogic()
{
    // 1, 2. Another level sleeps; the ped's own logic, unless it waits for the second pass.
    if (level > 0 && level != CGameLevel::GetCurrentLevel())
        return;
    CPed::StepLogic();
    if (flags.needsSecondLogicPass)
        return;
    // 3, 4.
    if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD)
        return;
    m_aWeapons[m_nCurrentWeaponSlot].Update(audioEntity);

    // 5. The state's extra.
    switch (m_nPedState) {
    case PED_ROAM:
    case PED_WANDER_PATH:
        if (InViewIfDrawn())
            DecideCivilianAction();
        break;
    case PED_SEEK_ENTITY:
        // The target may be gone by now, and its position is read just below.
        if (!m_pSeekEntity) {
            ReturnToStoredState();
            break;
        }
        // The target can move, so the seek point is renewed before Seek uses it.
        m_vecSeekPoint = m_pSeekEntity->matrix.position;
        StepSeekExtra();
        break;
    case PED_SEEK_POS:
        StepSeekExtra();
        break;
    case PED_FACE_PHONE:
        if (StepFacePhone())
            m_nPedState = PED_USE_PHONE;
        break;
    case PED_USE_PHONE:
        // Scales the random number to a wander direction: 16384 / 32768 * 8 gives 4, and 32767
        // still gives 7.
        if (StepUsePhone())
            StartWanderPath(static_cast<int32_t>(static_cast<float>(GetRandomNumber()) / 32768.0f * 8.0f));
        break;
    case PED_SOLICIT:
        StepSolicit();
        break;
    case PED_GANG_GROUP:
        StepGangGroup();
        break;
    case PED_DRIVING:
        // EndService clears servicePed, so this test stops the service from the next step on.
        if (m_nPedType == PEDTYPE_PROSTITUTE && gPlayers[FocusPlayerIndex].servicePed == this)
            StepService();
        break;
    default:
        break;
    }

    // 6, 7, 8.
    if (IsInControl())
        ReactToThreats();
    // A time of 0 counts as passed too, so without a crossing this sets the same zeros again.
    if (Passed(m_nCrossingTime)) {
        m_bCrossingFlag = 0;
        m_nCrossingTime = 0;
    }
    if (m_vecMoveOffset.Magnitude() > 0.0f)
        SidestepPedAhead();
}

void CCivilPed::StepSeekExtra()
{
    if (!Seek())
        return;
    // Arriving with a path node still set just drops the node and keeps the state. The ped goes
    // idle at a later arrival, when no node is left.
    if ((m_nObjective == OBJ_GO_TO_POINT_ON_FOOT || m_nObjective == OBJ_RUN_TO_POINT) && m_pNextPathNode) {
        m_pNextPathNode = nullptr;
        return;
    }
    if (m_nAttractorKind == 1) {
        // A phone another ped took meanwhile is not shared: this one goes back and forgets it.
        if (IsPhoneIndex(m_nAttractorIndex) && CPayPhones::phones[m_nAttractorIndex].state == PHONE_FREE) {
            // The phone is claimed here and not in RunToPhone, so several peds may run for the
            // same one and the first to arrive gets it.
            CPayPhones::phones[m_nAttractorIndex].state = PHONE_IN_USE;
            m_nPedState = PED_FACE_PHONE;
        } else {
            ReturnToStoredState();
            m_nAttractorIndex = -1;
        }
        return;
    }
    CPed* target = AsPed(m_pObjectiveEntity);
    switch (m_nObjective) {
    // An attacker stays in its seek state, where the default case would send it back to the stored
    // one.
    case OBJ_KILL_PED_ON_FOOT:
    case OBJ_KILL_PED_ANY_MEANS:
        break;
    case OBJ_FOLLOW_IN_FORMATION:
        if (target && m_vecMoveOffset.Magnitude() == 0.0f && target->m_nGait == GAIT_STILL)
            m_fWantedHeading = target->m_fHeading;
        break;
    case OBJ_GO_TO_PED:
        // Keeps pace with a target that moves; once the target stands still or is gone, the
        // approach is over.
        if (target && target->m_nGait != GAIT_STILL)
            SetGait(target->m_nGait);
        else
            ReturnToStoredState();
        break;
    case OBJ_GO_TO_POINT_ON_FOOT:
    case OBJ_RUN_TO_POINT:
        GoIdle();
        break;
    default:
        ReturnToStoredState();
        break;
    }
}

void CCivilPed::StepGangGroup()
{
    StepIdle();
    int32_t standing = 0;
    for (CPed* nearby : m_apNearbyPeds) {
        if (nearby && nearby->m_nPedType == m_nPedType && nearby->m_nPedState == PED_GANG_GROUP)
            standing++;
    }
    // The size is tested once, before anyone joins, so all wandering peds of this type nearby join
    // together even if fewer would do.
    if (standing >= kGroupSize)
        return;
    for (CPed* nearby : m_apNearbyPeds) {
        if (nearby && nearby->m_nPedType == m_nPedType && nearby->m_nPedState == PED_WANDER_PATH)
            nearby->m_nPedState = PED_GANG_GROUP;
    }
}

void CCivilPed::EndService()
{
    SetPedFlag(PEDFLAG_F0);
    gPlayers[FocusPlayerIndex].servicePed = nullptr;
    GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, m_pVehicle);
}

// Two timers run side by side, one for the service and one for the charge, and serviceInterval
// links them. It shrinks with each service step, and at 250 the next service step that passes the
// place checks ends the service.
void CCivilPed::StepService()
{
    CPlayerState& player = gPlayers[FocusPlayerIndex];
    const uint32_t now = CTimer::timeInMilliseconds;
    CVehicle* vehicle = m_pVehicle;

    // 1. The service step.
    if (Passed(player.nextServiceTime)) {
        CPed* driver = vehicle ? vehicle->m_pDriver : nullptr;
        // A null vehicle gives a null driver and ends the service here, so the code below can use
        // both pointers.
        if (!driver || !driver->IsPlayer() || driver->m_nPedState != PED_DRIVING) {
            EndService();
        } else {
            CCollisionPoint hit;
            CEntity* ground = nullptr;
            // The ground decides whether the place will do, and so does the speed: 0.0001 is the
            // square of 0.01, so the car must be almost at rest.
            const bool found = CWorld::CastDown(vehicle->matrix.position, -100.0f, hit, ground, true, false, false,
                                                false, false, false, nullptr);
            const uint8_t surface = hit.surfaceB;
            // Ground the probe does not find is no place for it either: the service pauses.
            if (vehicle->moveSpeed.MagnitudeSqr() >= 0.0001f || !found || surface == 0 || surface == 1 ||
                surface == 5) {
                player.nextServiceTime = now + 3000;
                // An interval of 600 drops to 250 at the first pause; if the place still will not
                // do 3 seconds later, 250 fails the test and the interval starts over at 1200.
                player.serviceInterval =
                    player.serviceInterval > 250 && player.serviceInterval < 1000 ? 250 : 1200;
            } else if (!vehicle->HasRoof()) {
                // Without a roof the service ends at once and health is set to 125, instead of
                // rising by 1 a step.
                EndService();
                driver->m_fHealth = 125.0f;
            } else {
                const float r = static_cast<float>(GetRandomNumber()) / 32768.0f;
                const CVector& her = matrix.position;
                const CVector& car = vehicle->matrix.position;
                // The push lies between -0.8 and -1.2 times the ped's own mass, so r = 0.5 gives
                // -1.0 times it. It acts at her place relative to the car's centre, with the
                // height left out.
                vehicle->PushAngular(CVector(0.0f, 0.0f, (-0.8f - 0.4f * r) * mass),
                                     CVector(her.x - car.x, her.y - car.y, 0.0f));
                GetLinks().QueueAudioEvent(vehicle->audioEntity, 21, 0.0f);
                if (player.money >= 10 && player.serviceInterval > 250) {
                    player.nextServiceTime = now + player.serviceInterval;
                    // Steps shrink by 30 down to 350 and by 10 below it: 370 goes to 340, then
                    // 330. The floor of 250 is hit exactly, which the test for equality below
                    // relies on.
                    const uint32_t drop = player.serviceInterval < 350 ? 10 : 30;
                    player.serviceInterval = std::max<uint32_t>(player.serviceInterval - drop, 250);
                    driver->m_fHealth = std::min(driver->m_fHealth + 1.0f, 125.0f);
                    if (player.serviceInterval == 250)
                        player.nextServiceTime = now + 3000;
                } else {
                    EndService();
                }
            }
        }
    }

    // 2. The charge step.
    if (Passed(player.nextChargeTime)) {
        // The last unit of money is not taken. Setting the interval to 250 instead makes the next
        // service step end the service.
        if (player.money >= 2)
            player.money--;
        else
            player.serviceInterval = 250;
        // Counted from now and not from the old due time, so a late step does not charge for the
        // seconds it missed.
        player.nextChargeTime = now + 1000;
    }
}

// ---- threats ------------------------------------------------------------------------------------

void CCivilPed::FleeFrom(CEntity* entity, uint32_t ms, eGait gait)
{
    SetFleeFromEntity(entity, ms);
    SetPedFlag(PEDFLAG_D5);
    m_pNextPathNode = nullptr;
    // GAIT_NONE leaves the gait as it stands after the flee call.
    if (gait != GAIT_NONE)
        SetGait(gait);
}

void CCivilPed::FleeFromPoint(const CVector2D& point, uint32_t ms, eGait gait)
{
    SetFleeFromPosition(point, ms);
    SetPedFlag(PEDFLAG_D5);
    m_pNextPathNode = nullptr;
    if (gait != GAIT_NONE)
        SetGait(gait);
}

void CCivilPed::ReactToThreats()
{
    // While a flight lasts, or an objective holds without PEDFLAG_C1, a new threat may draw the
    // ped's gaze but does not restart its reaction.
    if (!(Passed(m_nFleeEndTime) && (m_nObjective == OBJ_NONE || TestPedFlag(PEDFLAG_C1)) && IsInControl())) {
        WatchThreats();
        return;
    }
    const uint32_t found = ScanForThreats();
    // The result is compared whole, not bit by bit, so any other nonzero value, even two of these
    // bits together, goes to ReactToThreatPed.
    if (found == kGunfireThreatBit)
        ReactToGunfire();
    else if (found == kExplosionBit)
        ReactToExplosion();
    else if (found == kDeadPedBit)
        ReactToDeadPed();
    else if (found != 0)
        ReactToThreatPed();
}

void CCivilPed::ReactToGunfire()
{
    CPed* threat = AsPed(m_pThreatEntity);
    if (!threat)
        return;
    const int32_t fear = Fear(*this), temper = Temper(*this), third = ThirdByte(*this);
    const CVector& at = threat->matrix.position;
    const float d2 = SquaredDistanceXY(matrix.position, at.x, at.y);
    // With fear 60 and a third byte of 50 the ped screams and flees: at 9 units (81) it sprints
    // for 10 seconds, at 12 units (144) it runs for 5.
    if (third < fear) {
        SpeakComment(kScream);
        if (d2 < 100.0f)
            FleeFrom(threat, 10000, GAIT_SPRINT);
        else
            FleeFrom(threat, 5000, GAIT_RUN);
    } else if (fear < temper) {
        // A ped with more temper than fear attacks when it has no objective, holds no melee weapon
        // and the threat is not a player under pursuit. Otherwise it flees too.
        if (m_nObjective != OBJ_NONE || HoldsMelee(*this)) {
            if (d2 < 400.0f) {
                FleeFrom(threat, 5000, GAIT_RUN);
                SpeakComment(kScream);
            } else {
                FleeFrom(threat, 5000, GAIT_WALK);
            }
        } else if (IsPursuedPlayer(*threat)) {
            FleeFrom(threat, 5000, d2 < 100.0f ? GAIT_RUN : GAIT_WALK);
        } else {
            GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, threat);
        }
    } else if (!(threat->IsPlayer() && RunToPhone(1.0f))) {
        // RunToPhone has already acted when the test above is made, so a ped that set off for a
        // phone skips this flight and keeps its seek.
        if (d2 >= 100.0f) {
            FleeFromPoint(CVector2D(at.x, at.y), 5000, GAIT_WALK);
        } else {
            SpeakComment(kScream);
            FleeFrom(threat, 10000, GAIT_NONE);
        }
    }
    SetLookAtEntity(threat, false);
    HoldGazeFor(500);
}

void CCivilPed::ReactToExplosion()
{
    const CVector2D event = m_vecEventPoint;
    const float d2 = SquaredDistanceXY(matrix.position, event.x, event.y);
    if (d2 < 400.0f) {
        SpeakComment(kScream);
        FleeFromPoint(event, 2000, GAIT_NONE);
        SetLookAtHeading(AngleBetweenPointsRad(event.x, event.y, matrix.position.x, matrix.position.y), true);
        HoldGazeFor(500);
    } else if (TestPedFlag(PEDFLAG_D1) && d2 < 1600.0f) {
        // A mission ped or gang member with PEDFLAG_D1 does nothing at this distance, since the
        // branch below is not tried for it.
        if (m_nCreator != PED_CREATOR_MISSION && !IsGangMember())
            SetEventReaction(13, event.x, event.y, 6.0f, 30000, 0.0f);
    } else if (d2 < 1600.0f) {
        // Away from the blast along the footpaths: the wander direction nearest to facing it.
        StartWanderPath(WanderDirectionTowards(matrix.position, event.x, event.y));
    }
}

void CCivilPed::ReactToDeadPed()
{
    CPed* body = AsPed(m_pDangerEntity);
    if (!body)
        return;
    const CVector& at = body->matrix.position;
    const float d2 = SquaredDistanceXY(matrix.position, at.x, at.y);
    // A gang member flees from a dead member of its own type within 5 units and otherwise takes no
    // notice of it.
    if (IsGangMember() && body->m_nPedType == m_nPedType) {
        if (d2 < 25.0f)
            FleeFrom(body, 2000, GAIT_RUN);
        return;
    }
    if (!IsGangMember() && d2 <= 25.0f) {
        FleeFrom(body, 5000, GAIT_RUN);
        return;
    }
    // Reached by civilians more than 5 units away and by gang members at a body of another type.
    // An attacker within 10 units of the body keeps them from reacting.
    CPed* attacker = AsPed(body->m_pThreatEntity);
    if (attacker && SquaredDistanceXY(attacker->matrix.position, at.x, at.y) < 100.0f)
        return;
    SetEventReaction(6, at.x, at.y, 1.0f, 20000, 0.0f);
}

void CCivilPed::ReactToThreatPed()
{
    CPed* threat = AsPed(m_pThreatEntity);
    if (!threat)
        return;
    // The hotter the threat's temper, the less fear it takes to flee: temper 70 leaves 30, so a
    // fear of 31 is enough. A policeman is fled from whatever the values.
    if (100 - Temper(*threat) < Fear(*this) || threat->m_nPedType == PEDTYPE_COP) {
        FleeFrom(threat, 10000, GAIT_WALK);
    } else if (HoldsMelee(*threat) && HoldsMelee(*this)) {
        // Two bare hands (or bats) are no reason to start a fight.
    } else if (IsPursuedPlayer(*threat)) {
        // A ped already out to kill gives up once the player is pursued; without such an objective
        // it does nothing.
        if (m_nObjective == OBJ_KILL_PED_ON_FOOT || m_nObjective == OBJ_KILL_PED_ANY_MEANS)
            FleeFrom(threat, 10000, GAIT_NONE);
    } else {
        GiveObjectiveOnEntity(OBJ_KILL_PED_ON_FOOT, threat);
    }
}

void CCivilPed::WatchThreats()
{
    if (m_nObjective == OBJ_GUARD_SPOT)
        return;
    // A ped out to kill a player is left alone, so that no other event turns its gaze.
    if ((m_nObjective == OBJ_KILL_PED_ON_FOOT || m_nObjective == OBJ_KILL_PED_ANY_MEANS) && AsPed(m_pObjectiveEntity) &&
        AsPed(m_pObjectiveEntity)->IsPlayer())
        return;
    if (!Passed(m_nLookTimer))
        return;
    const uint32_t found = ScanForThreats();
    if (found == kGunfireThreatBit) {
        SetLookAtEntity(m_pThreatEntity, true);
    } else if (found == kExplosionBit) {
        SetLookAtHeading(
            AngleBetweenPointsRad(m_vecEventPoint.x, m_vecEventPoint.y, matrix.position.x, matrix.position.y), true);
    } else {
        // Dead bodies and hostile peds do not draw the gaze here, so no hold is set for them.
        return;
    }
    HoldGazeFor(500);
}

bool CCivilPed::RunToPhone(float value)
{
    // A position already being sought would be overwritten by the phone's.
    if (m_nPedState == PED_SEEK_POS)
        return false;
    const int32_t phone = CPayPhones::FindNearestFreePhone(matrix.position);
    if (!IsPhoneIndex(phone) || CPayPhones::phones[phone].state != PHONE_FREE)
        return false;
    // StepSeekExtra tests this kind on arrival and then takes the phone by the index stored below,
    // so both must be set along with the seek.
    m_nAttractorKind = 1;
    SetGait(GAIT_RUN);
    SetSeekPosition(CPayPhones::phones[phone].position, 0.3f);
    m_nAttractorIndex = static_cast<int16_t>(phone);
    m_fAttractorValue = value;
    return true;
}
