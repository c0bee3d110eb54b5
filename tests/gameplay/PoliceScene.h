// A player on foot at the origin with room for police around it: the pools, the watch pool, the
// cull zones, the kill frenzy, the event list and the wanted caps started and stopped around a
// test, and the crimes the wanted record tells the police radio kept in order.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/Pools.h"
#include "core/Timer.h"
#include "core/Vector.h"
#include "gameplay/EventList.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/WantedLevel.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "vehicles/Car.h"
#include "world/CullZoneSet.h"
#include "world/EntityWatchPool.h"

namespace test {

struct ReportedCrime
{
    int32_t type;
    CVector position;
};

class PoliceScene : public ::testing::Test
{
protected:
    static constexpr uint32_t kStart = 100000;

    void SetUp() override
    {
        CPools::Initialise();
        CEntityWatchPool::Init();
        CCullZoneSet::Init();
        CKillFrenzy::Init();
        CEventList::Initialise();
        CWantedLevel::ResetCaps();
        Reported().clear();
        CWantedLevelLinks links;
        links.reportCrime = [](int32_t type, const CVector& position) { Reported().push_back({type, position}); };
        CWantedLevel::SetLinks(links);
        CTimer::timeInMilliseconds = kStart;
        player = new CPlayerPed();
        gPlayers[FocusPlayerIndex].ped = player;
    }
    void TearDown() override
    {
        gPlayers[FocusPlayerIndex].Clear();
        for (CPed* ped : mPeds)
            delete ped;
        for (CVehicle* vehicle : mVehicles)
            delete vehicle;
        delete player;
        CWantedLevel::SetLinks(CWantedLevelLinks{});
        CWantedLevel::ResetCaps();
        CEventList::Shutdown();
        CKillFrenzy::Shutdown();
        CCullZoneSet::Init();
        CEntityWatchPool::Init();
        CPools::Shutdown();
    }

    static std::vector<ReportedCrime>& Reported()
    {
        static std::vector<ReportedCrime> reported;
        return reported;
    }

    // A policeman (model 1 unless another is given), or a ped of type 4, standing at the point.
    CPolicePed* Cop(const CVector& at, int16_t model = 1) { return Place(new CPolicePed(0), at, model); }
    CPed* Ped(const CVector& at, int16_t model) { return Place(new CPed(4), at, model); }
    // A car of the model with a driver (status 2, simple) at the point.
    CCar* Car(const CVector& at, int32_t model)
    {
        auto* car = new CCar(model, VEHICLE_CREATION_TRAFFIC);
        car->status = 2;
        car->matrix.position = at;
        mVehicles.push_back(car);
        return car;
    }
    // Deletes a ped this scene made before the end of the test.
    void Delete(CPed* ped)
    {
        std::erase(mPeds, ped);
        delete ped;
    }
    // The cull-zone value at the player: an attribute zone of it round the origin, read as the
    // cull zones read it every eighth frame.
    static void SetZoneValueAtPlayer(int16_t value)
    {
        CCullZoneSet::Init();
        CCullZoneSet::AddCullLine(CVector(), -10, 10, -10, 10, -10, 10,
                                  CCullZoneSet::kNoCullZone | CCullZoneSet::kAttribute40, value);
        const uint32_t frame = CTimer::frameCounter;
        CTimer::frameCounter = 6;
        CCullZoneSet::Update();
        CTimer::frameCounter = frame;
    }

    template <class T> T* Place(T* ped, const CVector& at, int16_t model)
    {
        ped->modelIndex = model;
        ped->matrix.position = at;
        mPeds.push_back(ped);
        return ped;
    }

    CPlayerPed* player = nullptr;
    std::vector<CPed*> mPeds;
    std::vector<CVehicle*> mVehicles;
};

}  // namespace test
