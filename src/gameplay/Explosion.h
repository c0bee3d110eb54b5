// CExplosion: the table of explosions going off in the world. Any code may start one with
// AddExplosion: grenades, Molotovs and rockets, exploding cars, boats, helicopters and planes,
// explosive pickups and props, the player's vehicle shell and the mission scripts. An explosion
// blasts the entities around it once (at its start, or when its delay runs out), registers an
// event, shakes the camera and the pad and leaves a scorch mark; then it shows its light, coronas
// and particles for a time that depends on its kind while its radius grows. The audio reads the
// table, by record index, to play the explosions' sounds.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;

// eExplosionType: the callers' kinds (the scripts may pass any).
enum eExplosionType : int32_t
{
    EXPLOSION_GRENADE = 0,
    EXPLOSION_MOLOTOV = 1,
    EXPLOSION_ROCKET = 2,
    EXPLOSION_CAR = 3,
    EXPLOSION_CAR_QUICK = 4,  // the destroyed automobile's second path
    EXPLOSION_HELI = 5,       // a helicopter or plane destroyed
    EXPLOSION_MINE = 6,       // an exploding pickup
    EXPLOSION_BARREL = 7,     // an explosive object hit by a weapon
    EXPLOSION_TANK_GRENADE = 8,  // the shell fired from the player's vehicle
    EXPLOSION_HELI_BOMB = 9,  // a helicopter crash
};

// What the explosions ask of the audio and the camera, which stand above them. The game sets them
// at start-up; unset, no audio entity is made (the handle stays -5), the camera stands at the
// origin and shakes nothing.
struct CExplosionLinks
{
    // An audio entity of the type for the owner: a handle, negative when none was made; switched
    // on and off; released.
    int32_t (*createAudioEntity)(int32_t type, void* owner) = nullptr;
    void (*setAudioEntityActive)(int32_t handle, bool active) = nullptr;
    void (*destroyAudioEntity)(int32_t handle) = nullptr;
    // The camera's position, and its shake of the strength from a point.
    CVector (*getCameraPosition)() = nullptr;
    void (*startCameraShakeAtPoint)(float strength, const CVector& point) = nullptr;
};

class CExplosion
{
public:
    static constexpr int kNumExplosions = 48;
    static constexpr int32_t kNoAudioEntity = -5;
    static constexpr int32_t kAudioEntityType = 1;  // the audio's type of the explosions' entity

    // The record, its fields in order. The times are game ms kept as whole numbers, so that they
    // keep their last millisecond however long the game runs.
    int32_t type = 0;               // eExplosionType
    CVector position;               // centre
    float radius = 1.0f;            // grows by expansionRate x time step per frame
    float expansionRate = 0.0f;
    CEntity* creator = nullptr;     // who is blamed (watched)
    CEntity* victim = nullptr;      // the exploding entity, or null (watched)
    uint32_t endTime = 0;           // creation + delay + duration
    uint8_t counter = 0;            // 0 free; 1 when started, +1 every processed frame (wraps to 0)
    uint8_t soundPending = 0;       // 1 when started; the audio clears it after playing
    uint32_t nextBurstTime = 0;     // the car kinds' next particle burst
    uint32_t activateTime = 0;      // at which a delayed explosion blasts; 0 once it has (or none)
    float force = 0.0f;             // blast force; 0 no blast
    int32_t noBurnFx = 0;           // 1 for a boat's explosion: none of the car kinds' burning
    float groundZ = 0.0f;           // the Molotov's ground under the centre

    // Every record free (radius 1.0, everything else 0), and the explosions' audio entity made
    // and switched on; level load.
    static void Initialise();
    // Every record free again, and the audio entity released (its handle -5).
    static void Shutdown();
    static void SetLinks(const CExplosionLinks& links);
    static const CExplosionLinks& GetLinks() { return sLinks; }

    // Starts an explosion of the type at the position, blasting after `delayMs` (at once for 0):
    // the scorch mark below it (also when nothing else comes of it), then the first free record
    // with the kind's radius, force and duration, its first effects and its event, the blast and
    // the shakes. False when all 48 records are in use, or for a Molotov over no ground or over
    // ground under less than 6.0 of water. An unknown type goes to the error hook and lives with
    // radius 1.0 and no force until its delay has passed.
    static bool AddExplosion(CEntity* victim, CEntity* creator, int32_t type, const CVector& position,
                             uint32_t delayMs);
    // Per frame from CWeapon::UpdateWeapons: a delayed explosion blasts when its time comes (and
    // does nothing else that frame); a live one grows, shows its kind's light, coronas and
    // particles and ages, and is freed at its end time or when its counter wraps.
    static void Update();
    // Whether a live explosion of the type has its centre in the box (bounds included, each pair
    // taken in either order); a script condition.
    static bool TestForExplosionInArea(int32_t type, float x1, float x2, float y1, float y2, float z1, float z2);
    // Frees every live explosion whose centre is closer than the radius to the point.
    static void RemoveAllInArea(const CVector& centre, float radius);

    // For the audio, by record index 0..47 (another index answers 0, or the origin).
    static uint8_t GetExplosionSoundPending(int32_t index);
    static void ClearExplosionSoundPending(int32_t index);
    static int32_t GetExplosionType(int32_t index);
    static CVector GetExplosionPosition(int32_t index);
    static int32_t GetAudioEntity() { return sAudioEntity; }

    static CExplosion* GetExplosion(int32_t index) { return &sExplosions[index]; }
    // The ids of a record's two coronas (bright and wide): the same every frame it lives.
    static uintptr_t CoronaId(int32_t index, int32_t corona);

private:
    static CExplosion sExplosions[kNumExplosions];
    static int32_t sAudioEntity;
    static CExplosionLinks sLinks;
};
