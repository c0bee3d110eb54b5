// CFires: the fires burning in the world and on peds and vehicles. CFire: one fire.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;

class CFire
{
public:
    uint8_t burning = 0;      // the fire is live
    uint8_t scriptFire = 0;   // held by the mission script: not counted, no end time
    uint8_t starterFlag = 1;  // given by the starter, recorded only
    uint8_t audible = 1;      // the audio plays this fire's sound
    CVector position;
    CEntity* entity = nullptr;   // the burning ped or vehicle (watched)
    CEntity* creator = nullptr;  // who is blamed (watched)
    uint32_t endTime = 0;        // game ms at which it goes out
    uint32_t nextTick = 0;
    int32_t unusedCount = 1;
    uint32_t nextParticleTime = 0;
    int32_t firemenCount = 0;
    float strength = 0.8f;

    // Puts a burning fire out: uncounted (unless a script holds it), no end time; a ped on fire
    // goes back to its stored state and loses its fire, a vehicle loses its fire.
    void Extinguish();
};

class CFires
{
public:
    static int32_t count;  // live fires that no script holds

    // Per-frame update.
    static void Update();
    // Sets a ped or vehicle on fire by the culprit; one already burning is refused. No fire burns
    // yet, so nothing is set alight.
    static void StartFireOnEntity(CEntity* entity, CEntity* culprit, float strength, bool propagate);
    // Puts out every fire within the radius of the point.
    static void ExtinguishPoint(const CVector& point, float radius);
};
