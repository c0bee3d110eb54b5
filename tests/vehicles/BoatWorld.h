// What the boat tests stand on: the ped world, water at level 0 over the whole map (its waves at
// rest), a boat model of a 2 x 6 box with its handling record, a second boat model whose clump has
// a body and a moving part ("boat_moving_hi", component 1), scripted pads, and the vehicle links
// recording the sound events and the camera's shakes. The boats a test makes are taken down again
// after it, the fires, explosions, particles and kill counts started and ended with it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/GameLevel.h"
#include "core/Pools.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/Stats.h"
#include "loading/DataFileLoader.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PedWorld.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/KitHelpers.h"
#include "render/Particle.h"
#include "render/WaterLevels.h"
#include "render/Weather.h"
#include "support/CarClump.h"
#include "support/KitStreamWriter.h"
#include "support/WaterLevelsWriter.h"
#include "vehicles/Boat.h"
#include "vehicles/HandlingTable.h"
#include "world/Object.h"

namespace test {

struct BoatLinksSeen
{
    struct Event
    {
        int32_t event;
        float parameter;
    };
    std::vector<Event> events;
    std::vector<float> shakes;
    bool overhead = false;

    static BoatLinksSeen& Get()
    {
        static BoatLinksSeen seen;
        return seen;
    }
    int Count(int32_t event) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.event == event;
        return n;
    }
};

class BoatWorld : public PedWorld
{
protected:
    static constexpr int32_t kBoatModel = 740;      // a box 2 wide, 6 long, -0.5 to 1 high
    static constexpr int32_t kPartBoatModel = 741;  // the same box, with a clump and a moving part
    static constexpr int32_t kHandlingIndex = 9;
    static constexpr float kMass = 1000.0f;

    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CHandlingTable::Init();
        CStats::Init();
        CKillFrenzy::Init();
        CFires::Init();
        CExplosion::Initialise();
        CParticle::Initialise();
        mHandling = CHandlingTable::GetEntry(kHandlingIndex);
        mHandling->m_fMass = kMass;
        mHandling->m_fTurnMass = 3000.0f;
        mHandling->m_vecDimensions = CVector(2.0f, 6.0f, 1.5f);
        mHandling->m_vecCentreOfMass = CVector(0.0f, 0.0f, -0.2f);
        mHandling->m_fBuoyancyConstant = 0.008f * kMass * 2.0f;
        mHandling->m_fCollisionDamageMultiplier = 1.0f;
        mHandling->m_fSteeringLock = 30.0f;
        mHandling->m_transmission.m_fEngineAcceleration = 0.0005f;
        mHandling->m_fBrakeDeceleration = 0.05f;
        mHandling->m_fTractionLoss = 0.5f;
        BoxModel(kBoatModel);
        Water();
        BoatLinksSeen::Get() = BoatLinksSeen();
        CVehicleLinks links;
        links.queueAudioEvent = [](int32_t, int32_t event, float parameter) {
            BoatLinksSeen::Get().events.push_back({event, parameter});
        };
        links.startCameraShakeAtPoint = [](float strength, const CVector&) {
            BoatLinksSeen::Get().shakes.push_back(strength);
        };
        links.isCameraOverBoatSpray = [] { return BoatLinksSeen::Get().overhead; };
        CVehicle::SetLinks(links);
        CPad::pads[0].Mode = 1;  // the stick steers, buttons 1 and 3 brake and accelerate
        CTimer::timeStep = 1.0f;
    }
    void TearDown() override
    {
        for (CBoat* boat : mBoats) {
            CWorld::RemoveEntity(boat);
            delete boat;
        }
        for (CObject* object : Temporaries()) {
            CWorld::RemoveEntity(object);
            delete object;
        }
        CBoat::FillBoatList();
        CWaterLevels::Shutdown();
        CWeather::Shutdown();
        CParticle::Shutdown();
        CExplosion::Shutdown();
        CFires::Shutdown();
        CKillFrenzy::Shutdown();
        CStats::Shutdown();
        ResetCheats();
        CGameLevel::SetCurrentLevel(0);
        CPad::ResetAll();
        CVehicle::SetLinks(CVehicleLinks{});
        BoatLinksSeen::Get() = BoatLinksSeen();
        CHandlingTable::Init();
        PedWorld::TearDown();
    }

    static CVehicleModelInfo* BoxModel(int32_t id)
    {
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
        model->vehicleKind = VEHICLE_KIND_BOAT;
        model->handlingId = kHandlingIndex;
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -3.0f, -0.5f), CVector(1.0f, 3.0f, 1.0f), 0, 0);
        col->boundingSphere.Set(3.3f, CVector(), 0, 0);
        model->SetColModel(col, true);
        return model;
    }

    // The boat model whose clump has a body ("boat_hi") and the moving part on its own frame.
    static void LoadPartBoatModel()
    {
        if (CModelInfoStore::GetModelInfo(kPartBoatModel))
            return;
        CVehicleModelInfo* model = BoxModel(kPartBoatModel);
        model->SetName("partboat");
        carclump::ClumpFixture clump("partboat");
        clump.Part("boat_hi", 0);
        clump.Part("boat_moving_hi", 0, {carclump::kPlain}, 0.0f, 1.0f, 1.5f);
        const std::vector<uint8_t> bytes = clump.Bytes();
        ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kPartBoatModel));
    }

    // Water at level 0 everywhere, the waves at rest.
    void Water()
    {
        WaterLevelsWriter file;
        file.numHeights = 1;
        file.heights[0] = 0.0f;
        file.Fill(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 0);
        mFolder.WriteFile("DATA/waterpro.dat", file.Bytes());
        CWeather::Init();
        CWeather::wind = 0.0f;
        CWaterLevels::Initialise();
        CTimer::timeInMilliseconds = 4096 * 5;
    }

    // A boat of the model in the status at the point (by default sitting in the water as it floats),
    // facing north, in the world.
    CBoat* MakeBoat(uint8_t status, const CVector& at = CVector(0.0f, 0.0f, -0.3f), int32_t model = kBoatModel)
    {
        auto* boat = new CBoat(model, VEHICLE_CREATION_MISSION);
        mBoats.push_back(boat);
        boat->matrix.SetTranslate(at.x, at.y, at.z);
        boat->status = status;
        boat->audioEntity = 5;
        CWorld::AddEntity(boat);
        return boat;
    }
    // A boat out of the world, for the tests of its pieces.
    CBoat* LooseBoat(int32_t model = kBoatModel)
    {
        auto* boat = new CBoat(model, VEHICLE_CREATION_MISSION);
        mBoats.push_back(boat);
        return boat;
    }
    void Forget(CBoat* boat) { std::erase(mBoats, boat); }

    // The player's ped, driving the boat.
    CPlayerPed* PlayerDrives(CBoat* boat)
    {
        CPlayerPed* player = Player(boat->matrix.position);
        player->m_bInVehicle = 1;
        // Watched, so that a boat deleted before the ped leaves it pointing at nothing.
        player->Watch(player->m_pVehicle, static_cast<CVehicle*>(boat));
        player->m_nPedState = PED_DRIVING;
        boat->SetDriver(player);
        boat->status = STATUS_PLAYER;
        return player;
    }
    CPed* CivilianDrives(CBoat* boat)
    {
        CPed* driver = Civilian(boat->matrix.position);
        driver->m_bInVehicle = 1;
        driver->Watch(driver->m_pVehicle, static_cast<CVehicle*>(boat));
        driver->m_nPedState = PED_DRIVING;
        boat->SetDriver(driver);
        return driver;
    }

    // Pad 0's pedals and stick (mode 1).
    static void Pedals(int16_t accelerate, int16_t brake, int16_t steer = 0)
    {
        CPadState& s = CPad::pads[0].NewState;
        s.FaceButton3 = accelerate;
        s.FaceButton1 = brake;
        s.LeftStickX = steer;
    }

    static std::vector<CObject*> Temporaries()
    {
        std::vector<CObject*> found;
        CPools::CObjectPool* pool = CPools::GetObjectPool();
        for (int32_t slot = 0; pool && slot < pool->GetSize(); slot++) {
            CObject* object = pool->GetSlot(slot);
            if (object && object->creationKind == OBJECT_KIND_TEMPORARY)
                found.push_back(object);
        }
        return found;
    }
    static int LiveParticles(int32_t type)
    {
        int n = 0;
        for (const CParticle* p = CParticle::FirstOfType(type); p; p = p->next)
            n++;
        return n;
    }

    CHandlingEntry* mHandling = nullptr;
    std::vector<CBoat*> mBoats;
};

}  // namespace test
