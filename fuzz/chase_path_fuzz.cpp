// "data\paths\chase0.dat" as the chase scene finds it for its first car: the scene started, the
// playback stepped across its 80 s (each frame posing the car between two of the file's frames,
// then at rest on the last), a car released and the scene cleaned up.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "core/Timer.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "save/ChaseRecording.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr int32_t kLeaderModel = 116;  // the model of the scene's slot 0
    fuzz::GameFolder::Get().Write("data/paths/chase0.dat", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::World);
    CModelStreamer::Init();
    CHandlingTable::Init();
    CCar::Init();
    CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kLeaderModel);
    model->vehicleKind = VEHICLE_KIND_CAR;
    CModelStreamer::records[kLeaderModel].loadState = STREAMSTATE_LOADED;

    CChaseRecording::Init();
    CChaseRecording::StartChaseScene(1.0f);
    // Steps of 0.7 s, then one to the end: frames throughout the path, the last ones blended and
    // the rest.
    for (int frame = 0; frame < 120; frame++) {
        CTimer::timeStepNonClipped = frame == 118 ? 500.0f : 35.0f;
        CChaseRecording::PlaybackUpdate();
    }
    if (CVehicle* released = CChaseRecording::ReleaseChaseCar(0)) {
        CWorld::RemoveEntity(released);
        delete released;
    }
    CChaseRecording::CleanUpChaseScene();
    CChaseRecording::Shutdown();
    CModelStreamer::Init();
    CModelStreamer::Shutdown();
    CTimer::Initialise();
    return 0;
}
