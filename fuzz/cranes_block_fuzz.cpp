// The cranes' block of a saved game as the save file hands it over, over a world of one top crane
// and two cars: the loaded cranes then run 200 frames (their status steps, the hook, a hooked car)
// and are released.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "core/Timer.h"
#include "gameplay/Cranes.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Enter();
    fuzz::LoaderWorld world(fuzz::Stores::World);
    // The block's references reach into these pools: a crane building in slot 0, cars in slots 0
    // and 1.
    auto* building = new CBuilding();
    if (building) {
        building->AssignModelOnly(0);
        CWorld::AddEntity(building);
    }
    CCar* cars[2] = {};
    for (CCar*& car : cars)
        if ((car = new CCar(90, VEHICLE_CREATION_MISSION)))
            CWorld::AddEntity(car);
    CCranes::InitCranes();
    if (CCranes::Load(data, static_cast<uint32_t>(size))) {
        CTimer::timeStep = 1.0f;
        for (int frame = 0; frame < 200; frame++) {
            CTimer::timeInMilliseconds += 20;
            CCranes::Update();
        }
    }
    CCranes::ShutdownCranes();
    for (CCar* car : cars)
        if (car) {
            CWorld::RemoveEntity(car);
            delete car;
        }
    if (building) {
        CWorld::RemoveEntity(building);
        delete building;
    }
    return 0;
}
