// The world the fires, the explosions and the instant hits are tested in: the effects' screen and
// world (a camera at the origin looking along +y, the floor, grid and car models of
// support/EffectsModels.h), a standing ped model, the event list, the fires, the explosions with
// their links recorded (audio entities, camera shakes), the pads, the time at 10 s. Peds and cars
// are made in the world and taken down with it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Pad.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/Coronas.h"
#include "render/EffectsWorldFixture.h"
#include "render/PointLights.h"
#include "render/Shadows.h"
#include "support/PadFixture.h"
#include "vehicles/Car.h"
#include "world/CollisionTests.h"

namespace test {

// What the explosions asked of the audio and the camera.
struct CombatRecord
{
    struct Entity
    {
        int32_t type;
        bool active;
        bool destroyed;
    };
    std::vector<Entity> audioEntities;  // by handle
    std::vector<std::pair<float, CVector>> shakes;
};
inline CombatRecord gCombat;

inline CExplosionLinks RecordingExplosionLinks()
{
    CExplosionLinks links;
    links.createAudioEntity = [](int32_t type, void*) {
        gCombat.audioEntities.push_back({type, false, false});
        return static_cast<int32_t>(gCombat.audioEntities.size() - 1);
    };
    links.setAudioEntityActive = [](int32_t handle, bool active) { gCombat.audioEntities.at(handle).active = active; };
    links.destroyAudioEntity = [](int32_t handle) { gCombat.audioEntities.at(handle).destroyed = true; };
    links.getCameraPosition = [] { return TheCamera.GetPosition(); };
    links.startCameraShakeAtPoint = [](float strength, const CVector& at) { gCombat.shakes.push_back({strength, at}); };
    return links;
}

// The events of the type in the list.
inline std::vector<CEvent> EventsOf(int32_t type)
{
    std::vector<CEvent> found;
    for (const CEvent& event : CEventList::events)
        if (event.type == type)
            found.push_back(event);
    return found;
}

// The one live explosion in the table, null when there is none (a second is a failure).
inline const CExplosion* OnlyExplosion()
{
    const CExplosion* found = nullptr;
    for (int32_t i = 0; i < CExplosion::kNumExplosions; i++) {
        const CExplosion* explosion = CExplosion::GetExplosion(i);
        if (explosion->counter == 0)
            continue;
        EXPECT_EQ(found, nullptr) << "more than one explosion";
        found = explosion;
    }
    return found;
}

class CombatWorld : public EffectsWorldFixture
{
protected:
    static constexpr int32_t kPedModel = 805;  // standing, no clump
    static constexpr int32_t kCivilian = PEDTYPE_CIVMALE;
    static constexpr float kFloorZ = 0.0f;

    void SetUp() override
    {
        StartWorld();
        if (HasFatalFailure())
            return;
        ResetPadsAndWhatTheyRead();
        CPedModelInfo* ped = CModelInfoStore::AddPedModel(kPedModel);
        ped->SetName("walker");
        ped->SetColModel(&CCollisionTests::pedModel, false);
        gCombat = CombatRecord();
        CExplosion::SetLinks(RecordingExplosionLinks());
        CEventList::Initialise();
        CFires::Init();
        CExplosion::Initialise();
        CCoronas::Init();
        SetTime(10000);
        // The floor under the origin: its block is 20 x 20 around its position.
        PlaceBuilding(kFloorModel, CVector(0.0f, 0.0f, kFloorZ));
        PlaceCamera(CVector(0.0f, 0.0f, 2.0f));
    }

    void TearDown() override
    {
        if (mWorldStarted) {
            CCoronas::Shutdown();
            CExplosion::Shutdown();
            CExplosion::SetLinks(CExplosionLinks{});
            CFires::Shutdown();
            CEventList::Shutdown();
            ResetPadsAndWhatTheyRead();
        }
        EffectsWorldFixture::TearDown();
    }

    static void SetTime(uint32_t now)
    {
        CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
        CTimer::timeInMilliseconds = now;
    }
    // One frame later by `ms`, the frame counter moved on and the frame's lights forgotten.
    static void NextFrame(uint32_t ms)
    {
        SetTime(CTimer::timeInMilliseconds + ms);
        CTimer::frameCounter++;
        CPointLights::ClearLights();
    }

    // A ped of the type standing at the point, facing +y, in the world.
    static CPed* Ped(const CVector& at, int32_t pedType = kCivilian)
    {
        CPed* ped = new CPed(pedType);
        ped->modelIndex = kPedModel;
        ped->flags.usesCollision = true;
        ped->matrix.SetTranslate(at.x, at.y, at.z);
        CWorld::AddEntity(ped);
        return ped;
    }
    // The focus player's ped at the point.
    static CPlayerPed* Player(const CVector& at)
    {
        auto* player = new CPlayerPed();
        player->modelIndex = kPedModel;
        player->flags.usesCollision = true;
        player->matrix.SetTranslate(at.x, at.y, at.z);
        CWorld::AddEntity(player);
        gPlayers[FocusPlayerIndex].ped = player;
        return player;
    }
    static CCar* Car(const CVector& at)
    {
        auto* car = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
        car->matrix.SetTranslate(at.x, at.y, at.z);
        CWorld::AddEntity(car);
        return car;
    }

    // Out of the world and deleted.
    static void Remove(CEntity* entity)
    {
        CWorld::RemoveEntity(entity);
        delete entity;
    }

    static int32_t LiveExplosions()
    {
        int32_t live = 0;
        for (int32_t i = 0; i < CExplosion::kNumExplosions; i++)
            live += CExplosion::GetExplosion(i)->counter != 0;
        return live;
    }
    static int32_t PermanentShadows()
    {
        int32_t used = 0;
        for (const CPermanentShadow& shadow : CShadows::permanentShadows)
            used += shadow.type != 0;
        return used;
    }
    static const CRegisteredCorona* Corona(uintptr_t id)
    {
        for (const CRegisteredCorona& corona : CCoronas::coronas)
            if (corona.id == id)
                return &corona;
        return nullptr;
    }
    static int32_t Burning()
    {
        int32_t burning = 0;
        for (const CFire& fire : CFires::fires)
            burning += fire.burning;
        return burning;
    }
};

}  // namespace test
