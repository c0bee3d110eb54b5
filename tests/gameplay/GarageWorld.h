// The world the garages are tested in: the physics tests' world with garage door models declared
// by their names (a box 4 wide and 3 high, one without a collision model, the crusher's two
// parts), cars of a few models with two collision spheres each, a ped model, the colour table
// with two colour pairs for each car model, the statistics, the pads, the streamer started with
// no archive (so that a car model not marked as read in never arrives), and the garages with
// their calls to the audio, the HUD and the camera recorded. The player stands on foot at the
// origin with 5000 in money.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/Garages.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/Stats.h"
#include "loading/ModelStreamer.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/StreamingRecord.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Train.h"
#include "gameplay/WeaponInfo.h"
#include "support/CarColoursWriter.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "world/CollisionTests.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/PhysicsFixture.h"

namespace test {

// What the garages asked of the audio, the HUD and the camera.
struct GarageCalls
{
    struct AudioEntity
    {
        int32_t type;
        bool active;
        bool destroyed;
    };
    std::vector<AudioEntity> entities;  // by handle
    std::vector<int32_t> doorSounds;    // events of the garages' entity
    std::vector<int32_t> frontEndSounds;
    std::vector<std::string> help;
    int32_t cameraSwings = 0;
    CVector cameraPosition;
};
inline GarageCalls gGarageCalls;

inline CGaragesLinks RecordingGarageLinks()
{
    CGaragesLinks links;
    links.createAudioEntity = [](int32_t type, void*) {
        gGarageCalls.entities.push_back({type, false, false});
        return static_cast<int32_t>(gGarageCalls.entities.size() - 1);
    };
    links.setAudioEntityActive = [](int32_t handle, bool active) { gGarageCalls.entities.at(handle).active = active; };
    links.destroyAudioEntity = [](int32_t handle) { gGarageCalls.entities.at(handle).destroyed = true; };
    links.queueAudioEvent = [](int32_t handle, int32_t event, float parameter) {
        EXPECT_EQ(parameter, 1.0f);
        EXPECT_EQ(handle, CGarages::audioEntity);
        gGarageCalls.doorSounds.push_back(event);
    };
    links.queueFrontEndEvent = [](int32_t event, uint32_t) { gGarageCalls.frontEndSounds.push_back(event); };
    links.showHelp = [](const char* key) { gGarageCalls.help.emplace_back(key); };
    links.getCameraPosition = [] { return gGarageCalls.cameraPosition; };
    links.placeCameraBehindPlayer = [] { gGarageCalls.cameraSwings++; };
    return links;
}

class GarageWorld : public PhysicsWorld
{
protected:
    // Doors: 4 wide along x, 0.3 deep, 3 high from their origin (a travel of 2.9).
    static constexpr int32_t kDoorModel = 900;      // "door5_garage"
    static constexpr int32_t kOtherDoorModel = 901; // "door6_garage"
    static constexpr int32_t kBareDoorModel = 902;  // "door7_garage": no collision model
    static constexpr int32_t kCrusherArmModel = 903;
    static constexpr int32_t kCrusherTopModel = 904;
    static constexpr int32_t kCrateModel = 905;     // an object that is no door
    static constexpr float kDoorTravel = 2.9f;
    static constexpr int32_t kPedModel = 906;
    // Cars: 2 wide, 4.4 long, spheres of 1.0 at y -1.2 and 1.2, 0.7 up. Model 120 is marked read
    // in for the streamer; 121 never arrives.
    static constexpr int32_t kCarModel = 120;
    static constexpr int32_t kStreamingCarModel = 121;
    static constexpr int32_t kColours = 12;

    void SetUp() override
    {
        PhysicsWorld::SetUp();
        if (HasFatalFailure())
            return;
        CPad::ResetAll();
        CStats::Init();
        CKillFrenzy::Init();
        CHandlingTable::Init();
        FocusPlayerIndex = 0;
        gPlayers[0].Clear();
        gPlayers[0].money = 5000;
        CTimer::timeInMilliseconds = 100000;
        CTimer::previousTimeInMilliseconds = 100000;
        CTimer::frameCounter = 1;  // no clean-up and no crusher damage unless a test asks

        DeclareDoor(kDoorModel, "door5_garage");
        DeclareDoor(kOtherDoorModel, "door6_garage");
        CModelInfoStore::AddAtomicModel(kBareDoorModel)->SetName("door7_garage");
        CWellKnownModels::MatchName("door7_garage", kBareDoorModel);
        DeclareDoor(kCrusherArmModel, "crushercrush");
        DeclareDoor(kCrusherTopModel, "crushertop");
        DeclareBoxModel(kCrateModel, CVector(-0.5f, -0.5f, 0.0f), CVector(0.5f, 0.5f, 1.0f));
        CPedModelInfo* ped = CModelInfoStore::AddPedModel(kPedModel);
        ped->SetName("player");
        ped->SetColModel(&CCollisionTests::pedModel, false);

        // One collision model for every car model, owned by the first.
        auto* carCol = new CColModel();
        carCol->boundingBox.Set(CVector(-1.0f, -2.2f, 0.0f), CVector(1.0f, 2.2f, 1.4f), 0, 0);
        carCol->boundingSphere.Set(2.5f, CVector(0.0f, 0.0f, 0.7f), 0, 0);
        carCol->spheres = new CCollisionSphere[2];
        carCol->spheres[0].Set(1.0f, CVector(0.0f, -1.2f, 0.7f), 0, 0);
        carCol->spheres[1].Set(1.0f, CVector(0.0f, 1.2f, 0.7f), 0, 0);
        carCol->numSpheres = 2;
        CarColoursFile colours;
        for (int i = 0; i < kColours; i++)
            colours.colours.push_back({20 * i, 10 * i, 255 - 20 * i});
        for (int32_t model : {kCarModel, kStreamingCarModel, 90, 100, 113, 115, 116, 118}) {
            CVehicleModelInfo* car = CModelInfoStore::AddVehicleModel(model);
            const std::string name = "car" + std::to_string(model);
            car->SetName(name.c_str());
            car->SetColModel(carCol, model == kCarModel);
            car->vehicleKind = VEHICLE_KIND_CAR;
            colours.models.push_back({name, {{1, 2}, {3, 4}}});
        }
        mFolder.WriteFile("DATA/CARCOLS.DAT", WriteCarColours(colours));
        CVehicleModelInfo::LoadVehicleColours();

        CModelStreamer::Init();
        CModelStreamer::records[kCarModel].loadState = STREAMSTATE_LOADED;  // read in before the test

        gGarageCalls = GarageCalls();
        CGarages::SetLinks(RecordingGarageLinks());
        CGarages::Init();
        mPlayer = new CPlayerPed();
        mPlayer->modelIndex = kPedModel;
        mPlayer->flags.usesCollision = true;
        mPlayer->matrix.SetTranslate(0.0f, 0.0f, 1.0f);
        CWorld::AddEntity(mPlayer);
        gPlayers[0].ped = mPlayer;
    }

    void TearDown() override
    {
        CGarages::Shutdown();
        CGarages::SetLinks(CGaragesLinks{});
        gPlayers[0].Clear();
        // The streamer forgets the requests and reads of the test.
        CModelStreamer::Init();
        CModelStreamer::Shutdown();
        // Without its file the colour table is empty again.
        std::remove(mFolder.Path("DATA/CARCOLS.DAT").c_str());
        CVehicleModelInfo::LoadVehicleColours();
        CHandlingTable::Init();
        CKillFrenzy::Shutdown();
        CStats::Shutdown();
        CPad::ResetAll();
        PhysicsWorld::TearDown();
    }

    static void DeclareDoor(int32_t id, const char* name)
    {
        DeclareBoxModel(id, CVector(-2.0f, -0.15f, 0.0f), CVector(2.0f, 0.15f, 3.0f));
        CModelInfoStore::GetModelInfo(id)->SetName(name);
        CWellKnownModels::MatchName(name, id);
    }

    // A door of the model standing at the point, facing +y: an object, or a dummy.
    static CEntity* Door(const CVector& at, int32_t model = kDoorModel, bool dummy = false)
    {
        CEntity* door = dummy ? static_cast<CEntity*>(new CDummy()) : static_cast<CEntity*>(new CObject());
        door->AssignModelOnly(model);
        door->matrix.SetTranslate(at.x, at.y, at.z);
        if (!dummy)
            static_cast<CObject*>(door)->placementMatrix = door->matrix;
        CWorld::AddEntity(door);
        return door;
    }

    // A car of the model at the point facing +y, at rest, in the world.
    static CCar* Car(const CVector& at, int32_t model = kCarModel, uint8_t creation = VEHICLE_CREATION_TRAFFIC)
    {
        auto* car = new CCar(model, creation);
        car->matrix.SetTranslate(at.x, at.y, at.z);
        car->status = STATUS_ABANDONED;
        CWorld::AddEntity(car);
        return car;
    }

    // A ped of its own at the point.
    static CPed* Ped(const CVector& at)
    {
        auto* ped = new CPed(PEDTYPE_CIVMALE);
        ped->modelIndex = kPedModel;
        ped->matrix.SetTranslate(at.x, at.y, at.z);
        CWorld::AddEntity(ped);
        return ped;
    }

    // The player at the wheel of the car, where the car stands.
    void Seat(CVehicle* car)
    {
        mPlayer->m_bInVehicle = 1;
        mPlayer->Watch(mPlayer->m_pVehicle, car);
        mPlayer->m_nPedState = PED_DRIVING;
        mPlayer->matrix.position = car->matrix.position;
        car->m_pDriver = mPlayer;
        car->status = STATUS_PLAYER;
    }
    // Out of the car and standing at the point.
    void Unseat(const CVector& at)
    {
        if (CVehicle* car = mPlayer->m_pVehicle) {
            car->m_pDriver = nullptr;
            car->status = STATUS_ABANDONED;
        }
        mPlayer->m_bInVehicle = 0;
        mPlayer->m_pVehicle = nullptr;
        mPlayer->m_nPedState = PED_IDLE;
        mPlayer->matrix.SetTranslate(at.x, at.y, at.z);
    }
    void Walk(const CVector& at) { mPlayer->matrix.SetTranslate(at.x, at.y, at.z); }

    // Frames of the garages' update, each `ms` later with the frame counter moved on; never on a
    // frame whose counter would start a clean-up or crush the player unless `anyFrame`.
    static void Frames(int count, uint32_t ms = 20, bool anyFrame = false)
    {
        for (int i = 0; i < count; i++) {
            CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
            CTimer::timeInMilliseconds += ms;
            CTimer::frameCounter++;
            while (!anyFrame && ((CTimer::frameCounter & 15) == 12 || (CTimer::frameCounter & 31) == 23))
                CTimer::frameCounter++;
            CGarages::Update();
        }
    }
    // Frames until the garage's door reaches the state (at most `limit`); true when it did.
    static bool RunUntil(const CGarage& garage, GarageDoorState state, int limit = 2000)
    {
        for (int i = 0; i < limit; i++) {
            if (garage.doorState == state)
                return true;
            Frames(1);
        }
        return garage.doorState == state;
    }

    static bool Frozen()
    {
        return (CPad::ForIndex(0)->DisabledFlags & CPad::DISABLED_GARAGE) != 0 &&
               (GetPlayerPed()->m_Wanted.flags & CWantedLevel::kPoliceIgnoreByScript) != 0;
    }
    static bool IsInPool(const CVehicle* vehicle)
    {
        CPools::CVehiclePool* pool = CPools::GetVehiclePool();
        for (int32_t i = 0; i < pool->GetSize(); i++)
            if (pool->GetSlot(i) == vehicle)
                return true;
        return false;
    }
    static int32_t VehiclesInPool() { return CPools::GetVehiclePool()->GetNoOfUsedSpaces(); }

    // A garage over the box, its index checked; the record.
    static CGarage& Garage(const CVector& low, const CVector& high, GarageKind kind, int32_t targetModel = 0)
    {
        const int16_t index = CGarages::AddGarage(low.x, low.y, low.z, high.x, high.y, high.z, kind, targetModel);
        EXPECT_GE(index, 0);
        return CGarages::garages[index < 0 ? 0 : index];
    }

    CPlayerPed* mPlayer = nullptr;
};

}  // namespace test
