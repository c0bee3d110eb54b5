// The cull zone file "DATA\cullzone.dat": its cull and attribute zones, index entries and slot
// maps, applied to the world's hideable buildings and updated with the camera inside and outside.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "camera/Camera.h"
#include "world/CullZoneSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/cullzone.dat", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::World);
    CCullZoneSet::Load();
    for (int frame = 0; frame < 8; frame++)
        CCullZoneSet::Update();
    return 0;
}
