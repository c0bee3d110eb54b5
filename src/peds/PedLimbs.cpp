// Lost limbs: a limb severed by a shot or a blast is hidden on the ped, bleeds, and (but for the
// head) flies off as a loose copy, a temporary object built from copies of the limb's atomics on
// a frame tree of its own.
#include "peds/Ped.h"

#include "anim/ClumpClipData.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "peds/PedAimJoints.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/Particle.h"
#include "render/RenderPlugins.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

constexpr int32_t kParticleBloodSpurt = 5;
constexpr int32_t kParticleBloodBurst = 65;

// The models a severed limb flies as.
constexpr int32_t kLegModel = 196;
constexpr int32_t kArmModel = 197;

// The clump a limb copy is being built into; set only for the length of one copy.
kit::Clump* gLimbClump = nullptr;

bool HasAtomics(kit::Frame* frame)
{
    for (const kit::FrameObject* object : frame->objects) {
        if (object->type == kit::ObjectType::Atomic)
            return true;
    }
    return false;
}

}  // namespace

void CPed::SeverBodyPart(int32_t part, int32_t direction)
{
    // 1.
    if (part < 0 || part >= PED_BODY_PART_COUNT || !m_apBodyParts[part] || !m_apBodyParts[part]->frame) {
        DebugOutput("Trying to remove ped component");
        return;
    }
    // 2.
    if (!gGoreEnabled)
        return;
    kit::Frame* frame = m_apBodyParts[part]->frame;
    // 3. and 4.
    if (part != PED_BODY_HEAD)
        SpawnFlyingLimb(part, direction);
    HideFrameAtomics(frame);
    // 5.
    if (InView()) {
        const kit::Matrix world = GetFrameWorldMatrix(frame);
        const CVector at(world.pos.x, world.pos.y, world.pos.z);
        CParticle::EmitWithDefaultColour(kParticleBloodBurst, at, CVector(), nullptr, 0.1f);
        for (int i = 0; i < 16; i++)
            CParticle::EmitWithDefaultColour(kParticleBloodSpurt, at, CVector(0.0f, 0.0f, 0.03f));
    }
    // 6.
    SetPedFlag(PEDFLAG_C5);
    m_nLostLimb = static_cast<int8_t>(part);
}

void CPed::SpawnFlyingLimb(int32_t part, int32_t direction)
{
    // 1. Room for one more temporary object, and a limb that shows something.
    if (part < 0 || part >= PED_BODY_PART_COUNT || !m_apBodyParts[part] || !m_apBodyParts[part]->frame)
        return;
    kit::Frame* limb = m_apBodyParts[part]->frame;
    if (CObject::numTemporaries > CObject::kMaxTemporaries - 1 || !HasAtomics(limb))
        return;
    auto* object = new CObject();
    if (!object)
        return;  // no free object record
    kit::Frame* root = kit::FrameCreate();
    kit::Clump* clump = kit::ClumpCreate();
    if (!root || !clump) {
        if (clump)
            kit::ClumpDestroy(clump);
        if (root)
            kit::FrameDestroy(root);
        delete object;
        return;
    }

    // 2. The copy, placed where the limb is.
    const kit::Matrix world = GetFrameWorldMatrix(limb);
    *kit::FrameGetMatrix(root) = world;
    kit::FrameUpdateObjects(root);
    kit::ClumpSetFrame(clump, root);
    gLimbClump = clump;
    kit::FrameForAllObjects(limb, CloneLimbAtomicCB, root);
    kit::FrameForAllChildren(limb, CloneLimbFrameCB, root);
    gLimbClump = nullptr;

    // 3.
    const bool leg = part == PED_BODY_UPPER_LEG_L || part == PED_BODY_UPPER_LEG_R;
    object->AssignModelOnly(leg ? kLegModel : kArmModel);
    object->centreOfMass = CVector(leg ? 0.4f : 0.25f, 0.0f, 0.0f);
    object->SetSourceModel(modelIndex);
    object->AttachRenderObject(clump);
    object->matrix.UpdateFromRwMatrix();

    // 4.
    object->mass = 15.0f;
    object->turnMass = 5.0f;
    object->airResistance = 0.99f;
    object->elasticity = 0.03f;
    object->buoyancy = 0.008f * mass * 1.333333f;
    object->creationKind = OBJECT_KIND_TEMPORARY;
    object->flags.usesCollision = true;
    object->flags.isStatic = false;
    object->flags.isVisible = true;
    object->physicalFlags.affectedByGravity = true;
    CObject::numTemporaries++;
    const uint32_t life = CObject::numTemporaries <= 10 ? 60000 : CObject::numTemporaries <= 20 ? 30000 : 12000;
    object->removalTime = CTimer::timeInMilliseconds + life;

    // 5. Off along the ped's forward axis, spun about the shifted centre of mass.
    const float along = direction == 2 ? 1.0f : -1.0f;
    const CVector& forward = matrix.GetForward();
    object->moveSpeed = forward * (0.03f * along);
    object->moveSpeed.z = static_cast<float>(GetRandomNumber() & 63) * 0.001f;
    object->turnSpeed = CVector();
    object->PushAngular(forward * along, CVector());

    // 6.
    CWorld::AddEntity(object);
}

void CPed::HideFrameAtomics(kit::Frame* frame)
{
    if (!frame)
        return;
    kit::FrameForAllObjects(
        frame,
        [](kit::FrameObject* object, void*) {
            if (object->type == kit::ObjectType::Atomic) {
                auto* atomic = static_cast<kit::Atomic*>(object);
                kit::AtomicSetFlags(atomic, kit::AtomicGetFlags(atomic) & ~kit::ATOMIC_RENDER);
            }
            return true;
        },
        nullptr);
    kit::FrameForAllChildren(
        frame,
        [](kit::Frame* child, void*) {
            HideFrameAtomics(child);
            return true;
        },
        nullptr);
}

bool CPed::CloneLimbFrameCB(kit::Frame* frame, void* parent)
{
    kit::Frame* copy = kit::FrameCreate();
    if (!copy)
        return true;  // the rest of the limb is copied without this branch
    *kit::FrameGetMatrix(copy) = *kit::FrameGetMatrix(frame);
    kit::FrameUpdateObjects(copy);
    if (!kit::FrameAddChild(static_cast<kit::Frame*>(parent), copy)) {
        kit::FrameDestroy(copy);
        return true;
    }
    kit::FrameForAllObjects(frame, CloneLimbAtomicCB, copy);
    kit::FrameForAllChildren(frame, CloneLimbFrameCB, copy);
    return true;
}

bool CPed::CloneLimbAtomicCB(kit::FrameObject* object, void* frame)
{
    if (object->type != kit::ObjectType::Atomic || !gLimbClump)
        return true;
    kit::Atomic* copy = kit::AtomicClone(static_cast<kit::Atomic*>(object));
    if (!copy)
        return true;
    kit::AtomicSetFrame(copy, static_cast<kit::Frame*>(frame));
    kit::ClumpAddAtomic(gLimbClump, copy);
    CRenderPlugins::SetAtomicRenderCallback(copy, nullptr);
    return true;
}
