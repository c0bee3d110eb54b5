// The restart points' block "RST" of a saved game, given as the save file hands it over, over two
// map levels; a block that loads is asked for the nearest hospital and police points from a few
// places and written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzWorld.h"
#include "gameplay/Restart.h"
#include "world/ZoneSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::LoaderWorld world(fuzz::Stores::World);
    CZoneSet::CreateZone("IND_ZON", 0, -2000.0f, -2000.0f, -100.0f, 0.0f, 2000.0f, 100.0f, 1);
    CZoneSet::CreateZone("COM_ZON", 0, 0.0f, -2000.0f, -100.0f, 2000.0f, 2000.0f, 100.0f, 2);
    CRestart::Initialise();
    if (CRestart::Load(data, static_cast<uint32_t>(size))) {
        for (const CVector& from : {CVector(-100.0f, 0.0f, 0.0f), CVector(100.0f, 0.0f, 0.0f), CVector(9000.0f, 0.0f, 0.0f)}) {
            CVector point;
            float heading = 0.0f;
            CRestart::NearestHospitalRestart(from, point, heading);
            CRestart::NearestPoliceRestart(from, point, heading);
        }
        std::vector<uint8_t> block(CRestart::kSaveBlockBytes);
        uint32_t length = 0;
        CRestart::Save(block.data(), static_cast<uint32_t>(block.size()), length);
    }
    CRestart::Shutdown();
    return 0;
}
