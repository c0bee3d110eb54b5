// A train track file: the input stands as both tracks ("data\paths\tracks.dat" and "tracks2.dat");
// the carriages are made over an empty world with the camera in the first track's area, and run
// steps at times across both tracks' cycles (stations, halts, doors, the far steps), so that
// whatever the points hold goes through the side shift, the profile and the segment searches.
// Then all is taken down.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "core/Timer.h"
#include "support/VehiclePool.h"
#include "vehicles/Train.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder& folder = fuzz::GameFolder::Get();
    folder.Write("data/paths/tracks.dat", data, size);
    folder.Write("data/paths/tracks2.dat", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::World);
    CVehicleLinks links;
    links.getCameraPosition = [] { return CVector(400.0f, 0.0f, 0.0f); };
    CVehicle::SetLinks(links);
    CTimer::Initialise();
    CTimer::timeStep = 1.0f;
    CTrain::InitTrains();
    for (uint32_t step = 0; step < 40; step++) {
        CTimer::timeInMilliseconds = step * 6700u + 3u;
        CTimer::frameCounter = step;
        CTrain::UpdateTrackDistances();
        test::StepEveryVehicle();
    }
    test::DeleteEveryVehicle();
    CTrain::FreeTracks();
    CVehicle::SetLinks(CVehicleLinks{});
    CTimer::Initialise();
    return 0;
}
