// The world the cranes are tested in: the garages' world (the player on foot at the origin with
// 5000 in money, cars, the garages' message) with the three crane models and the magnet declared
// by their names, the military models as cars, and the cranes' audio entities, their events and
// the game camera recorded.
#pragma once

#include <vector>

#include "gameplay/Cranes.h"
#include "gameplay/GarageWorld.h"
#include "world/Building.h"

namespace test {

struct CraneCalls
{
    struct AudioEntity
    {
        int32_t type;
        bool active;
        bool destroyed;
    };
    std::vector<AudioEntity> entities;  // by handle
    std::vector<int32_t> events;
    CVector camera;
};
inline CraneCalls gCraneCalls;

class CraneWorld : public GarageWorld
{
protected:
    static constexpr int32_t kCabModel = 930;
    static constexpr int32_t kTopModel = 931;
    static constexpr int32_t kMagnetModel = 932;
    static constexpr int32_t kMilitaryModels[7] = {97, 106, 117, 107, 122, 123, 116};

    void SetUp() override
    {
        GarageWorld::SetUp();
        if (HasFatalFailure())
            return;
        const std::pair<int32_t, const char*> named[] = {
            {kCabModel, "doc_crane_cab"}, {kTopModel, "cranetopa"}, {kMagnetModel, "magnet"}};
        for (const auto& [id, name] : named) {
            DeclareBoxModel(id, CVector(-1.0f, -1.0f, 0.0f), CVector(1.0f, 1.0f, 2.0f));
            CModelInfoStore::GetModelInfo(id)->SetName(name);
            CWellKnownModels::MatchName(name, id);
        }
        CColModel* carCol = CModelInfoStore::GetModelInfo(kCarModel)->colModel;
        for (int32_t model : kMilitaryModels) {
            if (CModelInfoStore::GetModelInfo(model))
                continue;
            CVehicleModelInfo* car = CModelInfoStore::AddVehicleModel(model);
            car->SetColModel(carCol, false);
            car->vehicleKind = VEHICLE_KIND_CAR;
        }
        gCraneCalls = CraneCalls();
        CCranesLinks links;
        links.createAudioEntity = [](int32_t type, void*) {
            gCraneCalls.entities.push_back({type, false, false});
            return static_cast<int32_t>(gCraneCalls.entities.size() - 1);
        };
        links.setAudioEntityActive = [](int32_t handle, bool active) { gCraneCalls.entities.at(handle).active = active; };
        links.destroyAudioEntity = [](int32_t handle) { gCraneCalls.entities.at(handle).destroyed = true; };
        links.queueAudioEvent = [](int32_t, int32_t event, float) { gCraneCalls.events.push_back(event); };
        links.getGameCamPosition = [] { return gCraneCalls.camera; };
        CCranes::SetLinks(links);
        CCranes::InitCranes();
        CTimer::timeStep = 1.0f;
    }

    void TearDown() override
    {
        CCranes::ShutdownCranes();
        CCranes::SetLinks(CCranesLinks{});
        GarageWorld::TearDown();
    }

    // A crane building of the model at the point, in the world (not registered yet).
    static CBuilding* CraneBuilding(const CVector& at, int32_t model = kTopModel)
    {
        auto* building = new CBuilding();
        building->AssignModelOnly(model);
        building->matrix.SetTranslate(at.x, at.y, at.z);
        CWorld::AddEntity(building);
        return building;
    }

    // Frames of the cranes' update, each 20 ms later.
    static void CraneFrames(int count)
    {
        for (int i = 0; i < count; i++) {
            CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
            CTimer::timeInMilliseconds += 20;
            CTimer::frameCounter++;
            CCranes::Update();
        }
    }
    // Frames until the crane reaches the status (at most `limit`); true when it did.
    static bool RunUntilStatus(const CCrane& crane, uint8_t status, int limit = 20000)
    {
        for (int i = 0; i < limit && crane.status != status; i++)
            CraneFrames(1);
        return crane.status == status;
    }
};

}  // namespace test
