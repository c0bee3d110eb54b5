#include "peds/Ped.h"

#include <cmath>

#include "core/Timer.h"

#include "anim/ClumpClipData.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"
#include "vehicles/Vehicle.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"

CPed::CPed(int32_t pedType) : m_nPedType(pedType)
{
    type = ENTITY_TYPE_PED;
    flags.isPedBody = true;
    flags.recordsContacts = true;
}

void CPed::MoveTo(float x, float y, float z)
{
    CWorld::RemoveEntity(this);
    matrix.position = CVector(x, y, z);
    m_aPedFlags[0] &= static_cast<uint8_t>(~0x01);  // off the ground
    m_nStateTimer = 0;
    m_vecDetourPoint = CVector2D();
    maxImpulseEntity = nullptr;
    CWorld::AddEntity(this);
}

// Getting in and out of vehicles plays clips on doors and seats that the vehicles do not have yet;
// until they do, these steps have nothing to move but the seated ped.
void CPed::AbortVehicleEntry()
{}

void CPed::LineUpWithTrainDoor()
{}

void CPed::OpenVehicleDoorStep()
{}

void CPed::StartBeingJacked()
{}

void CPed::UpdateVehicleDoorFromAnim()
{}

void CPed::PlaceInVehicleSeat()
{
    if (!m_pVehicle)
        return;
    matrix.CopyOnlyMatrix(m_pVehicle->matrix);
}

void CPed::HitByVehicle(CVehicle* vehicle, float)
{
    if (m_nPedState == PED_FALL || m_nPedState == PED_DYING) {
        if (!m_pCollapseEntity || vehicle->status == 0)
            m_pCollapseEntity = vehicle;
    }
}

void* CPed::PoolNew()
{
    return CPools::GetPedPool()->New();
}

void* CPed::PoolNewAtIndex(PoolHandle handle)
{
    return CPools::GetPedPool()->NewAt(handle);
}

void CPed::PoolDelete(void* ped)
{
    CEntityWatchPool::ForgetVariablesIn(ped, CPools::CPedPool::kSlotSize);
    CPools::GetPedPool()->Delete(static_cast<CPed*>(ped));
}

// No ped types, fight moves or door offsets are read yet.
void CPed::Initialise()
{}

// ---- damage and falls ------------------------------------------------------------------------------

int32_t CPed::GetLocalDirection(float x, float y) const
{
    constexpr float kTwoPi = 6.28318531f;
    // The heading of the vector (a heading h faces (-sin h, cos h)), against the ped's own.
    float angle = std::atan2(-x, y) - m_fHeading;
    while (angle < 0.0f)
        angle += kTwoPi;
    while (angle >= kTwoPi)
        angle -= kTwoPi;
    return static_cast<int32_t>((angle + kTwoPi / 8.0f) / (kTwoPi / 4.0f)) % 4;
}

void CPed::InflictDamage(CEntity*, int32_t, float amount, int32_t, int32_t)
{
    m_fHealth = amount >= m_fHealth ? 0.0f : m_fHealth - amount;
}

void CPed::StartFall(uint32_t time, int32_t, bool)
{
    m_nPedState = PED_FALL;
    m_nStateTimer = CTimer::timeInMilliseconds + time;
}

void CPed::WarnFriends(CEntity*)
{}

// ---- model and hand ------------------------------------------------------------------------------------

void CPed::AssignModel(int32_t model)
{
    CEntity::AssignModel(model);
    for (CClumpBone*& part : m_apBodyParts)
        part = nullptr;
    if (!renderObject || renderObject->type != kit::ObjectType::Clump)
        return;
    auto* clump = static_cast<kit::Clump*>(renderObject);
    if (InitClumpClipData(clump))
        IndexClumpBonesByFrameId(clump, m_apBodyParts, PED_BODY_PART_COUNT);
}

void CPed::AddWeaponModel(int32_t model)
{
    if (model == -1)
        return;
    CClumpBone* hand = m_apBodyParts[PED_BODY_RIGHT_HAND];
    CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (!hand || !hand->frame || !info || !renderObject || renderObject->type != kit::ObjectType::Clump)
        return;
    kit::Object* instance = info->CreateInstance();
    if (!instance)
        return;
    if (instance->type != kit::ObjectType::Atomic) {
        // A weapon is one atomic; anything else is not hung on a hand.
        if (instance->type == kit::ObjectType::Clump)
            kit::ClumpDestroy(static_cast<kit::Clump*>(instance));
        return;
    }
    auto* atomic = static_cast<kit::Atomic*>(instance);
    kit::Frame* own = kit::AtomicGetFrame(atomic);
    kit::AtomicSetFrame(atomic, hand->frame);
    if (own)
        kit::FrameDestroy(own);
    kit::ClumpAddAtomic(static_cast<kit::Clump*>(renderObject), atomic);
    m_nWeaponModelId = model;
}

void CPed::RemoveWeaponModel(int32_t)
{
    CClumpBone* hand = m_apBodyParts[PED_BODY_RIGHT_HAND];
    if (hand && hand->frame && renderObject && renderObject->type == kit::ObjectType::Clump) {
        // Taken out first: the frame's object list may not change while it is walked.
        kit::Atomic* found[16];
        int32_t count = 0;
        for (kit::FrameObject* object : hand->frame->objects) {
            if (object->type != kit::ObjectType::Atomic || count == 16)
                continue;
            auto* atomic = static_cast<kit::Atomic*>(object);
            if (CRenderPlugins::GetAtomicModelInfo(atomic) != 0)
                found[count++] = atomic;
        }
        for (int32_t i = 0; i < count; i++) {
            kit::ClumpRemoveAtomic(static_cast<kit::Clump*>(renderObject), found[i]);
            kit::AtomicSetFrame(found[i], nullptr);
            kit::AtomicDestroy(found[i]);
        }
    }
    m_nWeaponModelId = -1;
}

// ---- idling --------------------------------------------------------------------------------------------

void CPed::GoIdle()
{
    if (m_nPedState != PED_IDLE && m_nPedState != PED_STATE_21 && m_nPedState != PED_FLEE_ENTITY) {
        m_nPedState = PED_IDLE;
        m_nGait = GAIT_STILL;
    }
    if (m_nAmbientAction == 0)
        m_nAmbientActionTime =
            CTimer::timeInMilliseconds + 2000 + static_cast<uint32_t>(GetRandomNumber()) * 2000 / 32768;
}
