// "replay.rep" as F3 finds it in the user files folder: the file read into the ring, its buffers
// checked, and whatever plays played to its end (the live world set aside and put back).
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "core/FileAccess.h"
#include "core/Timer.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "save/Replay.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/VehicleKind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr int32_t kCarModel = 90;
    constexpr int32_t kMaxFrames = 8 * 100000 / 120;  // more than the ring can hold
    fuzz::GameFolder& folder = fuzz::GameFolder::Get();
    folder.Write("user/replay.rep", data, size);
    CFileAccess::SetUserFilesFolder(folder.Path("user").c_str());
    fuzz::LoaderWorld world(fuzz::Stores::World);
    CModelStreamer::Init();
    CHandlingTable::Init();
    CCar::Init();
    CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kCarModel);
    model->vehicleKind = VEHICLE_KIND_CAR;
    CModelStreamer::records[kCarModel].loadState = STREAMSTATE_LOADED;

    CReplay::Init();
    if (CReplay::LoadReplayFromFile()) {
        for (int frame = 0; frame < kMaxFrames && CReplay::Mode == CReplay::MODE_PLAYBACK; frame++)
            CReplay::PlayBackThisFrame();
    }
    CReplay::Shutdown();
    CFileAccess::SetUserFilesFolder("");
    CModelStreamer::Init();
    CModelStreamer::Shutdown();
    CTimer::Initialise();
    return 0;
}
