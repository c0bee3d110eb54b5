// What the physics tests stand on: the world with its pools and model stores, the timer at its
// start, sphere and box collision models declared by id, and stand-ins of the physical classes
// whose contacts a test scripts pair by pair (they keep no data of their own, so that they fit
// their class's pool slots).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "core/FileAccess.h"
#include "core/Timer.h"
#include "game/Game.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "support/SurfaceTableWriter.h"
#include "support/TempFolder.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/SurfaceAdhesion.h"
#include "world/World.h"

namespace test {

// The contacts each stand-in finds with another entity, by (asker, other), and how often it asked.
// A script holds while the asker stands where it stood when it was scripted, or anywhere.
struct ScriptedContacts
{
    struct Script
    {
        std::vector<CCollisionPoint> points;
        CVector where;
        bool anywhere = false;
    };
    std::map<std::pair<const CEntity*, const CEntity*>, Script> scripts;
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
        const auto found = table.scripts.find({this, other});
        if (found == table.scripts.end())
            return 0;
        const ScriptedContacts::Script& script = found->second;
        if (!script.anywhere && (this->matrix.position - script.where).MagnitudeSqr() > 1e-10f)
            return 0;
        int32_t n = 0;
        for (const CCollisionPoint& point : script.points) {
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
        CGame::ConnectLinks();  // the world reaches the audio, the chase recording and the replay through them
        CTimer::Initialise();
        CWellKnownModels::Init();
        ScriptedContacts::Get() = ScriptedContacts();
        CCollisionTests::Init();
        ASSERT_TRUE(mWorld.Started());
        LoadAdhesion(0.5f);
    }

    void TearDown() override
    {
        ScriptedContacts::Get() = ScriptedContacts();
        CCollisionTests::Shutdown();
        CWellKnownModels::Shutdown();
        CWorld::Init();
        CTimer::Initialise();
        CGame::DisconnectLinks();
        os::Shutdown();
    }

    // An atomic model whose collision model is one sphere of the radius about `centre` (of the
    // surface type), inside a box that just holds it.
    static CColModel* DeclareSphereModel(int32_t id, float radius, const CVector& centre = CVector(),
                                         uint8_t surface = 0)
    {
        const CVector half(radius, radius, radius);
        CColModel* col = DeclareBoxModel(id, centre - half, centre + half);
        col->boundingSphere.Set(radius, centre, 0, 0);
        col->spheres = new CCollisionSphere[1];
        col->spheres[0].Set(radius, centre, surface, 0);
        col->numSpheres = 1;
        return col;
    }

    // A level square floor of two triangles at z 0, `half` from the origin each way, of the
    // surface type.
    static CColModel* DeclareFloorModel(int32_t id, float half, uint8_t surface = 0)
    {
        CColModel* col = DeclareBoxModel(id, CVector(-half, -half, -1.0f), CVector(half, half, 0.0f));
        col->vertices = new CVector[4]{{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
        col->triangles = new CCollisionTriangle[2];
        col->triangles[0].Set(col->vertices, 0, 2, 1, surface, 0);
        col->triangles[1].Set(col->vertices, 0, 3, 2, surface, 0);
        col->numTriangles = 2;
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

    // Every pair of surface groups grips with the same adhesion.
    void LoadAdhesion(float adhesion)
    {
        SurfaceTableFile file;
        for (auto& row : file.values)
            row.fill(adhesion);
        mFolder.MakeFolder("DATA");
        mFolder.WriteFile("DATA/SURFACE.DAT", WriteSurfaceTable(file));
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        CSurfaceAdhesion::Load("DATA\\SURFACE.DAT");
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

    // The contacts the asker finds with the other while it stands where it stands now, or (with
    // `anywhere`) wherever it goes.
    static void Script(const CEntity* asker, const CEntity* other, std::vector<CCollisionPoint> points,
                       bool anywhere = false)
    {
        ScriptedContacts::Get().scripts[{asker, other}] = {std::move(points), asker->matrix.position, anywhere};
    }

    static int CallsOf(const CEntity* asker, const CEntity* other)
    {
        const auto& calls = ScriptedContacts::Get().calls;
        const auto found = calls.find({asker, other});
        return found == calls.end() ? 0 : found->second;
    }

    TempFolder mFolder;
    WorldScope mWorld;
};

}  // namespace test
