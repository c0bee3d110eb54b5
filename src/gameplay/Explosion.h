// CExplosion: the explosions going off in the world.
#pragma once

class CVector;

class CExplosion
{
public:
    // Switches off every live explosion within the radius of the point; none goes off yet.
    static void RemoveAllInArea(const CVector& centre, float radius);
};
