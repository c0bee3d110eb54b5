// CFires: the 40 fires of the world. A fire burns at a point (a Molotov's, a script's) or on a ped
// or a vehicle, which it follows: a burning ped runs away and loses health, a burning vehicle is
// damaged, and the player catches fire by walking into one. A fire ends after its time or when it
// is put out (water cannons, the area clear, the player's restart); a script's fire burns until
// the script removes it. Firemen and fire trucks look for the nearest or farthest fire, and the
// audio reads the table to play the fires' sounds. CFire: one fire.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;

class CFire
{
public:
    // The record, its fields in order.
    uint8_t burning = 0;      // the fire is live
    uint8_t scriptFire = 0;   // held by the mission script: no end time, not counted, not searched
    uint8_t starterFlag = 1;  // given by the starter, recorded only
    uint8_t audible = 1;      // the audio plays this fire's sound
    CVector position;
    CEntity* entity = nullptr;   // the burning ped or vehicle (watched)
    CEntity* creator = nullptr;  // who is blamed (watched)
    uint32_t endTime = 0;        // game ms at which it goes out
    uint32_t nextTick = 0;       // a 400 ms tick, moved on whenever it passes
    int32_t unusedCount = 1;
    uint32_t nextParticleTime = 0;  // game ms of the next flames and smoke
    int32_t firemenCount = 0;       // firemen dealing with it (the fireman's business)
    float strength = 0.8f;          // the size of the flames

    // Counted in (the count rises) and registered as a fire event at its position for 1000 ms.
    void RegisterAsEvent();
    // Puts a burning fire out: uncounted (unless a script holds it), no end time, and its entity
    // and creator let go; the entity, when this is its fire, loses it (a ped goes back to its
    // stored state).
    void Extinguish();
    // The fire's frame: it follows its entity and burns it, sets the player alight who comes too
    // close, throws flames, smoke, a glow and a light, and goes out at its end time.
    void Update();
};

class CFires
{
public:
    static constexpr int32_t kNumFires = 40;
    static constexpr int32_t kNoFire = -1;  // StartScriptFire with no record free

    static int32_t count;            // live fires that no script holds
    static CFire fires[kNumFires];   // read by the audio

    // Every record new and none counted; level load. Shutdown leaves them so too.
    static void Init();
    static void Shutdown();

    // The first record neither burning nor held by a script; null when none.
    static CFire* FindFreeFire();
    // CFire::Update for every burning record in index order; per frame.
    static void Update();
    // A point fire of the strength burning 10000 ms, with no entity or creator, counted and
    // registered as an event; nothing when no record is free.
    static void StartFire(float x, float y, float z, float strength, uint8_t starterFlag);
    // Sets a ped or a vehicle on fire, blamed on the creator: the fire, or null when refused (a
    // ped that burns already or is not in control, a vehicle that burns already, a car whose
    // engine is about to catch (status 225 and more), anything else) or no record is free.
    static CFire* StartFireOnEntity(CEntity* entity, CEntity* creator, float strength, uint8_t starterFlag);
    // Puts out every burning fire (script fires too) closer than the radius to the point.
    static void ExtinguishPoint(float x, float y, float z, float radius);
    // The burning fire no script holds that lies nearest across the ground, first among those
    // no fireman tends, then among those one fireman tends; its distance (999999 with none) goes
    // to `distance`.
    static CFire* FindNearestFire(float x, float y, float& distance);
    // The burning fire no script holds that lies farthest across the ground strictly between the
    // two distances; null with none.
    static CFire* FindFurthestFire(float x, float y, float minDistance, float maxDistance);

    // ---- the script's fires, by record index ------------------------------------------------------
    // A fire the script holds, at the position or on the entity (a burning one put out first; a
    // car about to catch set back to engine status 215): no end time, not counted, no event. The
    // index, or -1 when no record is free.
    static int32_t StartScriptFire(const CVector& position, CEntity* entity, float strength, uint8_t starterFlag);
    // An index outside the table or not held by the script is never live: these answer true and
    // touch nothing, so an old index never reaches a fire started since.
    static bool IsScriptFireExtinguished(int32_t index);
    // Puts the script's fire out and lets its record go.
    static void RemoveScriptFire(int32_t index);
    static void RemoveAllScriptFires();
    // Whether the audio plays the script's fire.
    static void SetScriptFireFlag(int32_t index, bool on);
};
