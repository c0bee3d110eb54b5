// The ped record: construction and destruction, the pool, the class set-up, the model, the
// personality, teleporting, dropping the current behaviour and the state predicates.
#include "peds/Ped.h"

#include <bitset>

#include "anim/ClipIds.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "gameplay/Fires.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/FightMove.h"
#include "peds/PedStats.h"
#include "peds/PedType.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "platform/kit/Clump.h"
#include "render/RenderPlugins.h"
#include "vehicles/Vehicle.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"

CPedLinks CPed::sLinks;

namespace {

constexpr float kPedMass = 70.0f;
constexpr float kPedTurnMass = 100.0f;
// 0.4 / 70 gives about 0.0057.
constexpr float kPedAirResistance = 0.4f / kPedMass;
constexpr float kPedElasticity = 0.05f;
constexpr int32_t kAudioEntityPed = 0;
constexpr int32_t kBlipKindPed = 2;

// The models whose bones gave a frame id beyond the body parts, each traced once; so are the models
// whose ped type or personality lies outside its table.
std::bitset<CModelInfoStore::kNumModels> gTracedBoneIdModels;
std::bitset<CModelInfoStore::kNumModels> gTracedPedTypeModels;
std::bitset<CModelInfoStore::kNumModels> gTracedPersonalityModels;

// True the first time for a model id of the set.
bool FirstTimeFor(std::bitset<CModelInfoStore::kNumModels>& traced, int32_t model)
{
    // The range is checked before the bit is read, so an id outside the table counts as already
    // seen and is not traced.
    if (model < 0 || model >= CModelInfoStore::kNumModels || traced.test(size_t(model)))
        return false;
    traced.set(size_t(model));
    return true;
}

}  // namespace

uint8_t CPed::DoorBit(int16_t door)
{
    switch (door) {
    case 11:
        return 4;
    case 12:
        return 8;
    case 15:
        return 1;
    case 16:
        return 2;
    default:
        return 0;
    }
}

// ---- construction and destruction ----------------------------------------------------------------

CPed::CPed(int32_t pedType) : m_nPedType(pedType)
{
    type = ENTITY_TYPE_PED;
    status = 0;
    flags.usesCollision = true;
    flags.recordsContacts = true;
    flags.isPedBody = true;
    mass = kPedMass;
    turnMass = kPedTurnMass;
    airResistance = kPedAirResistance;
    elasticity = kPedElasticity;

    // The flag bytes start at zero, so these bits are the first ones set. AddPed of the injured
    // list depends on G1.
    SetPedFlag(PEDFLAG_C1);
    SetPedFlag(PEDFLAG_C2);
    SetPedFlag(PEDFLAG_G1);
    // The low two random bits are both zero in one case of four, so about a quarter of the peds
    // get D0.
    if ((GetRandomNumber() & 3) == 0)
        SetPedFlag(PEDFLAG_D0);

    audioEntity = sLinks.CreateAudioEntity(kAudioEntityPed, this);
    if (audioEntity >= 0)
        sLinks.SetAudioEntityActive(audioEntity, true);

    m_nThreatMask = CPedType::GetThreatMask(pedType);

    for (CWeapon& weapon : m_aWeapons)
        weapon = CWeapon();
    // The slots are emptied first, because resetting them afterwards would wipe out the unarmed
    // entry given here.
    GiveWeapon(0, 0);
    m_nWeaponAccuracy = 60;
    m_nLostLimb = -1;
    m_nWeaponModelId = -1;

    // False adds this ped to the count of its type; the destructor passes true to take it off
    // again.
    CPopulation::UpdatePedCount(pedType, false);
}

CPed::~CPed()
{
    CWorld::RemoveEntity(this);
    for (CPlayerState& player : gPlayers) {
        if (player.ped && player.ped != this)
            player.ped->ForgetNearbyPed(this);
    }
    // A handle is asked for only when the pool holds this ped, since blips name a ped by its pool
    // handle.
    if (CPools::CPedPool* pool = CPools::GetPedPool(); pool && pool->Holds(this))
        sLinks.RemoveEntityBlips(kBlipKindPed, static_cast<int32_t>(pool->GetHandle(this)));

    if (m_bInVehicle && m_pVehicle) {
        CVehicle* vehicle = m_pVehicle;
        // The bit is worked out from m_nVehicleDoor for the release below: door 12 gives 8, so the
        // mask is combined with 0xF7 and other doors in use keep their bits.
        const uint8_t doorBit = DoorBit(m_nVehicleDoor);
        if (vehicle->m_pDriver == this) {
            vehicle->m_pDriver = nullptr;
        } else {
            // Every seat, not only those of the model: a train seats its passengers past them.
            for (CPed*& seat : vehicle->m_apPassengers) {
                if (seat != this)
                    continue;
                seat = nullptr;
                // The check keeps the count from dropping below zero when it disagrees with the
                // seats.
                if (vehicle->m_nPassengerCount > 0)
                    vehicle->m_nPassengerCount--;
            }
        }
        if (m_nPedState == PED_EXIT_VEHICLE || m_nPedState == PED_PULLED_OUT)
            vehicle->m_nDoorsInUseExiting &= static_cast<uint8_t>(~doorBit);
        m_bInVehicle = 0;
        // A ped still getting in has m_bInVehicle 0 and holds no seat yet, so what it reserved is
        // given back by AbortVehicleEntry instead.
        m_pVehicle = nullptr;
    } else if (m_nPedState == PED_ENTER_VEHICLE || m_nPedState == PED_JACK_VEHICLE) {
        AbortVehicleEntry();
    }

    LeaveCover();  // its place behind a car is given back
    if (m_pFire)
        m_pFire->Extinguish();
    CPopulation::UpdatePedCount(m_nPedType, true);
    if (audioEntity >= 0)
        sLinks.DestroyAudioEntity(audioEntity);
    audioEntity = CPedLinks::kNoAudioEntity;
}

// ---- the pool ------------------------------------------------------------------------------------

void* CPed::PoolNew()
{
    CPools::CPedPool* pool = CPools::GetPedPool();
    // Class operator new is noexcept, so a null result makes the new expression skip the
    // constructor and yield null; callers must test for it.
    return pool ? pool->New() : nullptr;
}

void* CPed::PoolNewAtIndex(PoolHandle handle)
{
    CPools::CPedPool* pool = CPools::GetPedPool();
    return pool ? pool->NewAt(handle) : nullptr;
}

void CPed::PoolDelete(void* ped)
{
    // Watched pointers are registered by their address inside the ped. They must be dropped before
    // the slot is freed, or a later deletion of a watched entity would write null into whatever
    // ped reuses it. The whole slot is covered because a derived ped may be larger than CPed.
    CEntityWatchPool::ForgetVariablesIn(ped, CPools::CPedPool::kSlotSize);
    CPools::GetPedPool()->Delete(static_cast<CPed*>(ped));
}

// ---- the class -----------------------------------------------------------------------------------

uint16_t CPed::objectiveRangeFactor = 1;
uint16_t CPed::gatherRangeFactor = 1;

void CPed::Initialise()
{
    TraceMessage("Initialising CPed...\n");
    objectiveRangeFactor = 1;
    gatherRangeFactor = 1;
    CPedType::Initialise();
    LoadFightMoves();
    InitDoorOffsets();
    sRippleTime = sFoamTime = 0;
    TraceMessage("CPed ready\n");
}

void CPed::Shutdown()
{
    CPedType::Shutdown();
    ResetFightMoves();
    objectiveRangeFactor = 1;
    gatherRangeFactor = 1;
    for (CVector& offset : sDoorOffsets)
        offset = CVector();
    sRippleTime = sFoamTime = 0;
    // With the sets emptied, each faulty model is traced once more after the next start.
    gTracedBoneIdModels.reset();
    gTracedPedTypeModels.reset();
    gTracedPersonalityModels.reset();
}

void CPed::SetLinks(const CPedLinks& links)
{
    sLinks = links;
}

// ---- the model -----------------------------------------------------------------------------------

kit::Clump* CPed::GetClump() const
{
    // The cast is valid only after the type tag has been checked, as a render object may be of
    // another kind.
    return renderObject && renderObject->type == kit::ObjectType::Clump ? static_cast<kit::Clump*>(renderObject)
                                                                        : nullptr;
}

void CPed::AssignModel(int32_t model)
{
    CEntity::AssignModel(model);
    // The bone pointers lead into the clump's clip data, so they are looked up again as soon as
    // the base class has set the new model.
    FindBodyParts();
    kit::Clump* clump = GetClump();

    const CModelInfo* info = GetModelInfo();
    if (!info || info->kind != MODEL_KIND_PED)
        return;  // no ped information: the defaults stay
    // The kind check above makes this downcast valid.
    const auto* pedInfo = static_cast<const CPedModelInfo*>(info);
    // A ped of the model's type reads the record of zeros: no flag bit, no threats.
    const bool typeOutside = pedInfo->pedType < 0 || pedInfo->pedType >= CPedType::kNumPedTypes;
    if (typeOutside && FirstTimeFor(gTracedPedTypeModels, model))
        TraceMessage("Ped model %d has ped type %d, which has no record; its peds read one of zeros", model,
                     pedInfo->pedType);
    SetPedStats(pedInfo->statistics);
    // The turn rate is copied out of the personality, so SetPedStats has to come first.
    m_fTurnRate = m_pStats->headingChangeRate;
    m_nClipGroup = pedInfo->clipGroup;
    if (clump) {
        StartClip(clump, m_nClipGroup, CLIP_IDLE_STANCE);
        // The clip system is pointed at this ped's own field. The pointer belongs to the clump's
        // data, so it must be set again for every new clump.
        if (CClumpClipData* data = GetClumpClipData(clump))
            data->rootDisplacement = &m_vecClipRootMove;
    }
}

void CPed::FindBodyParts()
{
    // Cleared first, so a model without a clump, or lacking some bones, leaves null parts and no
    // pointers into an old clump.
    for (CClumpBone*& part : m_apBodyParts)
        part = nullptr;
    kit::Clump* clump = GetClump();
    if (clump && InitClumpClipData(clump)) {
        const CClumpClipData* data = GetClumpClipData(clump);
        bool strayId = false;
        for (int32_t i = 0; i < data->boneCount; i++) {
            const CRenderPlugins::Word id = CRenderPlugins::GetFrameModelInfo(data->bones[i].frame);
            // Ids 0 to 11 fit the array: id 6 fills the right hand's place, while id 12 only sets
            // strayId and writes nothing. If two bones share an id, the later one stays.
            if (id < CRenderPlugins::Word(PED_BODY_PART_COUNT))
                m_apBodyParts[id] = &data->bones[i];
            else
                strayId = true;
        }
        if (strayId && FirstTimeFor(gTracedBoneIdModels, modelIndex))
            TraceMessage("Ped model %d has a bone beyond the body parts\n", modelIndex);
    }
}

void CPed::SetAside()
{
    if (audioEntity >= 0)
        sLinks.DestroyAudioEntity(audioEntity);
    audioEntity = CPedLinks::kNoAudioEntity;
    // The bones go with the clump, so the part pointers are cleared straight after.
    // m_nWeaponModelId is left alone because PutBack needs it.
    DestroyRenderObject();
    for (CClumpBone*& part : m_apBodyParts)
        part = nullptr;
}

void CPed::PutBack()
{
    const int32_t weapon = m_nWeaponModelId;
    // The base version is called by name, because CPed::AssignModel would also start the idle clip
    // and overwrite the personality, turn rate and clip group.
    CEntity::AssignModel(modelIndex);
    FindBodyParts();
    if (kit::Clump* clump = GetClump()) {
        // The rebuilt clump has new clip data, which does not yet know where to write the root
        // movement.
        if (CClumpClipData* data = GetClumpClipData(clump))
            data->rootDisplacement = &m_vecClipRootMove;
    }
    if (weapon >= 0)
        AddWeaponModel(weapon);
    audioEntity = sLinks.CreateAudioEntity(kAudioEntityPed, this);
    if (audioEntity >= 0)
        sLinks.SetAudioEntityActive(audioEntity, true);
}

void CPed::SetPedStats(int32_t index)
{
    m_pStats = CPedStats::GetPedStats(index);
    // The range test comes first, so a model is marked as traced only when its index is really
    // outside. The message uses modelIndex, which the base AssignModel must have set.
    if ((index < 0 || index >= CPedStats::kNumPedStats) && FirstTimeFor(gTracedPersonalityModels, modelIndex))
        TraceMessage("Ped model %d has personality %d, which has no record; it takes the defaults", modelIndex, index);
}

// ---- placing and clearing ------------------------------------------------------------------------

void CPed::MoveTo(float x, float y, float z)
{
    // The ped is out of the world's sector lists while its position changes, and AddEntity files
    // it again by the new one.
    CWorld::RemoveEntity(this);
    matrix.position = CVector(x, y, z);
    ClearPedFlag(PEDFLAG_A0);  // off the ground
    m_nStateTimer = 0;
    m_vecDetourPoint = CVector2D();
    maxImpulseEntity = nullptr;
    CWorld::AddEntity(this);
}

void CPed::ClearAll()
{
    // A dead ped fails IsInControl, so it is admitted separately. A ped in state 36, for example,
    // returns here with nothing changed.
    if (!IsInControl() && m_nPedState != PED_DEAD)
        return;
    // The state becomes 0, not the stored one; m_nStoredState and the objective are not touched.
    m_nPedState = PED_NONE;
    m_nGait = GAIT_NONE;
    m_pSeekEntity = nullptr;
    m_vecSeekPoint = CVector();
    m_vecFleePoint = CVector2D();
    m_pFleeEntity = nullptr;
    m_nFleeEndTime = 0;
    // Collision is switched on again, since an interrupted behaviour may have left it off.
    flags.usesCollision = true;
    ClearAim();
    ClearLookAt();
    ClearPedFlag(PEDFLAG_A3);
    SetPedFlag(PEDFLAG_C2);
    ClearPedFlag(PEDFLAG_H0);
    m_pCollapseEntity = nullptr;
}

// ---- state predicates ----------------------------------------------------------------------------

bool CPed::CanStorePreviousState() const
{
    // These six lie within 0 to 34, so they are picked out before the range test: 16 gives false,
    // 15 and 34 give true, 35 gives false.
    switch (m_nPedState) {
    case PED_LOOK_ENTITY:
    case PED_AIM_FIRST_PERSON:
    case PED_ATTACK:
    case PED_FIST_FIGHT:
    case PED_AIM_GUN:
    case PED_EVADE_STEP:
        return false;
    default:
        return m_nPedState <= PED_STATE_34;
    }
}

bool CPed::IsNotDeadOrEntering() const
{
    // Being pulled out (51) and getting out (54) are not listed, so both answer true.
    switch (m_nPedState) {
    case PED_DYING:
    case PED_DEAD:
    case PED_JACK_VEHICLE:
    case PED_ENTER_VEHICLE:
    case PED_STATE_53:
    case PED_BEING_ARRESTED:
        return false;
    default:
        return true;
    }
}

bool CPed::IsInFreeTurnState() const
{
    // The states are listed one by one, so a state added to the enum answers false until it is
    // named here.
    switch (m_nPedState) {
    case PED_NONE:
    case PED_IDLE:
    case PED_FLEE_POS:
    case PED_FLEE_ENTITY:
    case PED_ATTACK:
    case PED_FIST_FIGHT:
    case PED_AIM_GUN:
    case PED_JUMP:
        return true;
    default:
        return false;
    }
}
