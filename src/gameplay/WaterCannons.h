// CWaterCannons: the water jets of the fire engines. A vehicle with a cannon sprays a jet: a ring
// of 16 points that fly under gravity, put out the fires they reach and knock peds over. The
// player aims the turret with the pad while holding fire; a driver of the traffic turns it by
// itself towards the farthest fire in reach. The jets are drawn as ribbons in the effects pass,
// and the audio reads each jet's owner and head.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CCar;

// What the jets ask of the camera, which stands above them. The game sets it at start-up; unset,
// the ribbons are drawn as if the camera looked along +y.
struct CWaterCannonsLinks
{
    CVector (*getCameraForward)() = nullptr;
};

class CWaterCannon
{
public:
    static constexpr int32_t kNumPoints = 16;
    static constexpr int32_t kNumSegments = 15;

    // The record, its fields in order.
    int32_t ownerId = 0;      // the owning vehicle's pool handle + 1 (never 0 for a vehicle); 0 free
    int16_t head = 0;         // the newest point
    uint32_t lastAddTime = 0; // game ms of the (re)initialisation
    CVector points[kNumPoints];
    CVector velocities[kNumPoints];  // units per unit of time step
    uint8_t used[kNumPoints] = {};

    // Free, head 0, no point used, the add time now.
    void Init();
    // Stores the point and its velocity at the head.
    void SetPoint(const CVector& point, const CVector& velocity);
    // The jet's frame: the head runs on once 150 ms have passed, the points fly, one of them puts
    // out fires, every fourth frame the jet pushes peds, and it is freed once no point is left.
    void Update(int32_t jetIndex);
    // Knocks over and puts out every ped within reach of a point of the jet.
    void PushHitEntities();
    // The ribbon of the jet, from the head back.
    void Render();
};

class CWaterCannons
{
public:
    static constexpr int32_t kNumJets = 3;
    static constexpr int32_t kCannonModel = 97;
    // The jets' texture, from the "particle" dictionary; without it no jet is drawn.
    static constexpr const char* kJetTexture = "waterjet";

    static CWaterCannon jets[kNumJets];

    // Every jet free; level load and re-initialise. Reads the jets' texture.
    static void Init();
    // Lets the texture go.
    static void Shutdown();
    // The jet of the owner gets the point; without one the first free jet is started for it;
    // with every jet busy nothing happens.
    static void AddJetPoint(int32_t ownerId, const CVector& point, const CVector& velocity);
    // Each jet with an owner runs its frame; per frame.
    static void Update();
    // Each jet with an owner is drawn; effects pass.
    static void Render();
    // The cannon of a model-97 car aimed and fired: by the pad for the player's car while fire
    // is held, by itself towards a fire for a physics-driven car; called from the car's frame.
    static void AimFromVehicle(CCar* car);
    // The owner id a vehicle's jet carries: its pool handle + 1.
    static int32_t OwnerIdOf(const CCar& car);

    static void SetLinks(const CWaterCannonsLinks& links);
    static const CWaterCannonsLinks& GetLinks() { return sLinks; }

private:
    static CWaterCannonsLinks sLinks;
};
