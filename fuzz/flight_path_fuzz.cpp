// A flight path file: the input stands as the airport circuit ("data\paths\flight.dat") and as the
// script's incoming path ("data\paths\flight3.dat"); the aircraft are made over an empty world,
// and every aircraft then flies steps at times across the cycles (the airliners through their
// take-off and landing, the incoming aircraft to its arrival), so that whatever the points hold
// goes through the profile, the segment searches and the placement. Then all is taken down.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "core/Timer.h"
#include "support/VehiclePool.h"
#include "vehicles/Plane.h"
#include "vehicles/Train.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder& folder = fuzz::GameFolder::Get();
    folder.Write("data/paths/flight3.dat", data, size);
    folder.Write("data/paths/flight.dat", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::World);
    CTimer::Initialise();
    CTimer::timeStep = 1.0f;
    CPlane::InitPlanes();
    CPlane::CreateIncomingCesna();
    for (uint32_t step = 0; step < 24; step++) {
        CTimer::timeInMilliseconds = step * 22000u + 7u;
        CTimer::frameCounter = step;
        CPlane::UpdatePathDistances();
        test::StepEveryVehicle();
    }
    test::DeleteEveryVehicle();
    CPlane::FreeFlightPaths();
    CTimer::Initialise();
    return 0;
}
