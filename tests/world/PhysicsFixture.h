// What the physics tests stand on: the world with its pools and model stores, the timer at its
// start, sphere and box collision models declared by id, and stand-ins of the physical classes
// whose contacts a test scripts pair by pair (they keep no data of their own, so that they fit
// their class's pool slots).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "platform/os/Os.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/Object.h"
#include "world/World.h"

namespace test {

// The contacts each stand-in finds with another entity, by (asker, other), and how often it asked.
struct ScriptedContacts
{
    std::map<std::pair<const CEntity*, const CEntity*>, std::vector<CCollisionPoint>> points;
    std::map<std::pair<const CEntity*, const CEntity*>, int> calls;

    static ScriptedContacts& Get()
    {
        static ScriptedContacts contacts;
        return contacts;
    }
};

inline CCollisionPoint Contact(const CVector& normal, float depth, const CVector& point = CVector())
{
    CCollisionPoint contact;
    contact.point = point;
    contact.normal = normal;
    contact.depth = depth;
    return contact;
}

template <class Base> class Scripted : public Base
{
public:
    using Base::Base;

    int32_t CollideWithEntity(CEntity* other, CCollisionPoint* points) override
    {
        ScriptedContacts& table = ScriptedContacts::Get();
        table.calls[{this, other}]++;
        const auto found = table.points.find({this, other});
        if (found == table.points.end())
            return 0;
        int32_t n = 0;
        for (const CCollisionPoint& point : found->second) {
            if (n == CPhysicalEntity::kCollisionPointCapacity)
                break;
            points[n++] = point;
        }
        return n;
    }
};

using ScriptedCar = Scripted<CCar>;
using ScriptedBoat = Scripted<CBoat>;
using ScriptedPed = Scripted<CPed>;
using ScriptedObject = Scripted<CObject>;
static_assert(sizeof(ScriptedCar) == sizeof(CCar) && sizeof(ScriptedBoat) == sizeof(CBoat) &&
              sizeof(ScriptedPed) == sizeof(CPed) && sizeof(ScriptedObject) == sizeof(CObject));

class PhysicsWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
        CTimer::Initialise();
        CWellKnownModels::Init();
        ScriptedContacts::Get() = ScriptedContacts();
        ASSERT_TRUE(mWorld.Started());
    }

    void TearDown() override
    {
        ScriptedContacts::Get() = ScriptedContacts();
        CWellKnownModels::Init();
        CTimer::Initialise();
        os::Shutdown();
    }

    // An atomic model whose collision model is one sphere of the radius about `centre`, inside a
    // box that just holds it.
    static CColModel* DeclareSphereModel(int32_t id, float radius, const CVector& centre = CVector())
    {
        const CVector half(radius, radius, radius);
        CColModel* col = DeclareBoxModel(id, centre - half, centre + half);
        col->boundingSphere.Set(radius, centre, 0, 0);
        return col;
    }

    // An atomic model whose collision model is the box, in the sphere around it.
    static CColModel* DeclareBoxModel(int32_t id, const CVector& min, const CVector& max)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        auto* col = new CColModel();
        col->boundingBox.Set(min, max, 0, 0);
        col->boundingSphere.Set((max - min).Magnitude() * 0.5f, (min + max) * 0.5f, 0, 0);
        model->SetColModel(col, true);
        return col;
    }

    // The entity with the model at the position, not yet in the world.
    template <class T> static T* Place(T* entity, int32_t model, const CVector& position)
    {
        entity->AssignModelOnly(model);
        entity->matrix.SetTranslate(position.x, position.y, position.z);
        return entity;
    }

    // The same, added to the world.
    template <class T> static T* Add(T* entity, int32_t model, const CVector& position)
    {
        Place(entity, model, position);
        CWorld::AddEntity(entity);
        return entity;
    }

    static void Script(const CEntity* asker, const CEntity* other, std::vector<CCollisionPoint> points)
    {
        ScriptedContacts::Get().points[{asker, other}] = std::move(points);
    }

    static int CallsOf(const CEntity* asker, const CEntity* other)
    {
        const auto& calls = ScriptedContacts::Get().calls;
        const auto found = calls.find({asker, other});
        return found == calls.end() ? 0 : found->second;
    }

    WorldScope mWorld;
};

}  // namespace test
