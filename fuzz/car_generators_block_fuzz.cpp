// The car generators' block ("CGN") of a saved game as the save file hands it over, over a world
// of one car in the vehicle pool (slot 0, which a record's handle may name): a block that loads is
// visited for 40 frames in frames of 100 ms (the forced countdown it brings running down, its
// records' handles resolved, their models asked for), switched by every index and written back.
#include <vector>

#include "FuzzWorld.h"
#include "core/Timer.h"
#include "vehicles/Car.h"
#include "vehicles/CarGenerator.h"
#include "world/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::LoaderWorld world(fuzz::Stores::World);
    auto* car = new CCar(90, VEHICLE_CREATION_PARKED);
    if (car)
        CWorld::AddEntity(car);
    CCarGenerator::InitAll();
    if (CCarGenerator::Load(data, static_cast<uint32_t>(size))) {
        for (int frame = 0; frame < 40; frame++) {
            CTimer::timeInMilliseconds += 100;
            CCarGenerator::ProcessAll();
        }
        for (int32_t index = -1; index <= CCarGenerator::kMaxGenerators; index++)
            CCarGenerator::SwitchCarGenerator(index, index & 1 ? 0 : 3);
        std::vector<uint8_t> block(CCarGenerator::kSaveBlockSize);
        uint32_t length = 0;
        CCarGenerator::Save(block.data(), static_cast<uint32_t>(block.size()), length);
    }
    CCarGenerator::ShutdownAll();
    if (car) {
        CWorld::RemoveEntity(car);
        delete car;
    }
    return 0;
}
