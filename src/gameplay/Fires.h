// CFires: the fires burning in the world and on peds and vehicles.
#pragma once

class CEntity;
class CVector;

class CFires
{
public:
    // Per-frame update.
    static void Update();
    // Sets a ped or vehicle on fire by the culprit; one already burning is refused. No fire burns
    // yet, so nothing is set alight.
    static void StartFireOnEntity(CEntity* entity, CEntity* culprit, float strength, bool propagate);
    // Puts out every fire within the radius of the point.
    static void ExtinguishPoint(const CVector& point, float radius);
};
