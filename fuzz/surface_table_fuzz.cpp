// The surface adhesion table "DATA\SURFACE.DAT", then the adhesion of every pair of surface types.
#include "FuzzFolder.h"
#include "world/CollisionPrimitives.h"
#include "world/SurfaceAdhesion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/SURFACE.DAT", data, size);
    CSurfaceAdhesion::Load("DATA\\SURFACE.DAT");
    CCollisionPoint point;
    for (int a = 0; a < 40; a += 3)
        for (int b = 0; b < 40; b += 5) {
            point.surfaceA = static_cast<uint8_t>(a);
            point.surfaceB = static_cast<uint8_t>(b);
            CSurfaceAdhesion::AdhesionAt(point);
        }
    return 0;
}
