/*
 * Keeps the fixture ped's frames but replaces its atomics and geometries with one box hung on the
 * torso.
 */
#include "support/FlatPedClump.h"

namespace test {

FixtureClump MakeFlatPedClump(const std::array<uint8_t, 3>& colour)
{
    FixtureClump ped = MakePedFixtureClump();
    // Both lists are emptied, so the box becomes geometry 0.
    ped.atomics.clear();
    ped.geometries.clear();
    FixtureGeometry body;
    const std::array<float, 3>& h = kFlatPedHalfSize;
    body.mesh = PrelitBoxMesh({-h[0], -h[1], -h[2]}, {h[0], h[1], h[2]}, colour);
    ped.geometries.push_back(body);
    FixtureAtomic atomic;
    atomic.frame = kPedFrameTorso;
    ped.atomics.push_back(atomic);
    return ped;
}

}  // namespace test
