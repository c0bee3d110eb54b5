/*
 * Runs a fixed table of 48 explosion records, where a counter of 0 marks a free slot and any other
 * value a live one. AddExplosion claims the first free slot, fills it from a per-kind table, fires
 * the first effects and, without a delay, blasts at once. Update then walks the table each frame:
 * a delayed record only waits for its blast, while a live one grows, draws its effects and ages
 * until it is freed. The camera and the audio are reached through the links, so SetLinks has to
 * come before Initialise for an audio entity to be made.
 */
#include "gameplay/Explosion.h"

#include <cmath>
#include <iterator>

#include "core/Debug.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/EventList.h"
#include "gameplay/Fires.h"
#include "peds/Ped.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/Coronas.h"
#include "render/Particle.h"
#include "render/PointLights.h"
#include "render/RenderPlugins.h"
#include "render/Shadows.h"
#include "render/WaterLevels.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/Entity.h"
#include "world/World.h"

CExplosion CExplosion::sExplosions[kNumExplosions];
int32_t CExplosion::sAudioEntity = CExplosion::kNoAudioEntity;
CExplosionLinks CExplosion::sLinks;

using combat::AsPed;
using combat::AsVehicle;
using combat::RandomFraction;
using combat::Watch;

namespace {

// Per kind: the starting radius, the blast force and how long it lasts.
struct CExplosionKind
{
    // Starting radius. The blast uses it as it stands for an undelayed explosion, and for a
    // delayed one too, since Update does not grow a waiting record.
    float radius;
    float force;
    uint32_t duration;  // ms
};

// Indexed directly by eExplosionType, so the order has to match the enum. A new kind needs a row
// here as well as a case in StartEffects and in Update; without the row AddExplosion treats it as
// undefined.
constexpr CExplosionKind kKinds[] = {
    {9.0f, 300.0f, 750},   // grenade
    {6.0f, 0.0f, 3000},    // Molotov
    {10.0f, 300.0f, 750},  // rocket
    {9.0f, 300.0f, 4250},  // car
    {9.0f, 300.0f, 4250},  // car, second path
    {6.0f, 300.0f, 750},   // helicopter or plane
    {10.0f, 150.0f, 750},  // pickup
    {7.0f, 150.0f, 750},   // object
    {10.0f, 150.0f, 750},  // vehicle shell
    {8.0f, 50.0f, 750},    // helicopter crash
};

constexpr float kExpansionRate = 0.5f;
// Out of the 4250 ms of a car explosion this leaves the first 750 ms for fire and flash.
constexpr uint32_t kCarSmokeTime = 3500;      // the car kinds' last ms: smoke instead of fire
constexpr float kMolotovMinWaterDepth = 6.0f;  // ground under less water than this puts a Molotov out
constexpr float kSmokeCameraRange = 40.0f;

// Particle types.
constexpr ParticleType kParticleExplosionMedium = 33;
constexpr ParticleType kParticleExplosionLarge = 34;
constexpr ParticleType kParticleExplosionMediumB = 35;
constexpr ParticleType kParticleSmoke = 36;
constexpr ParticleType kParticleEngineSmoke = 49;

// The vehicle component the car kinds burn at: the engine's; a bike's is another.
constexpr int32_t kEngineComponent = 14;
constexpr int32_t kBikeEngineComponent = 3;

// The coronas' ids: small numbers, below any address an owner's id is made of.
constexpr uintptr_t kCoronaIdBase = 0x2000;

// ((random & 255) - 128), the spread of the explosions' particles.
float RandomSpread()
{
    // Gives whole numbers from -128 to 127. Scaled by 0.05, as for the helicopter, that is an
    // offset of -6.4 to 6.35 on each axis.
    return static_cast<float>((GetRandomNumber() & 255) - 128);
}

// Zeroing the counter is what releases the slot. The type, position and soundPending are left
// alone, so the index getters still answer for a finished explosion until AddExplosion reuses the
// record.
void Free(CExplosion& explosion)
{
    explosion.counter = 0;
    explosion.creator = nullptr;
    explosion.victim = nullptr;
}

// Where the victim's effects go: the victim, or the centre when there is none (a script's car
// explosion) or it has been deleted.
CVector VictimPoint(const CExplosion& explosion)
{
    return explosion.victim ? explosion.victim->matrix.GetPosition() : explosion.position;
}

// The first frame of the tree from `frame` (and its siblings), depth first, with the frame id.
kit::Frame* FindInTree(kit::Frame* frame, int32_t id)
{
    // The loop covers the siblings and the recursion the children. A null frame falls straight
    // through to the null result, so a leaf needs no test of its own.
    for (; frame; frame = frame->next) {
        if (CRenderPlugins::GetFrameModelInfo(frame) == static_cast<CRenderPlugins::Word>(id))
            return frame;
        if (kit::Frame* below = FindInTree(frame->child, id))
            return below;
    }
    return nullptr;
}

// The world position of the vehicle's engine component (by the frames of its clump up to the
// root, placed by the vehicle's matrix); false when it has no clump or no such component.
bool EnginePosition(const CVehicle* vehicle, CVector& position)
{
    // The object type is checked before the cast below, because a render object need not be a
    // clump. On every false return the output position is left unwritten, so callers may use it
    // only after true.
    if (!vehicle || !vehicle->renderObject || vehicle->renderObject->type != kit::ObjectType::Clump)
        return false;
    kit::Frame* root = kit::ClumpGetFrame(static_cast<kit::Clump*>(vehicle->renderObject));
    if (!root)
        return false;
    const int32_t id = vehicle->m_nVehicleKind == VEHICLE_KIND_BIKE ? kBikeEngineComponent : kEngineComponent;
    kit::Frame* frame = FindInTree(root->child, id);
    if (!frame)
        return false;
    // The frame's own position is relative to its parent, so each parent's matrix is applied in
    // turn on the way up. The root is left out, because the vehicle's matrix takes its place in
    // the last step; a component directly under the root skips the loop.
    kit::V3d p = kit::FrameGetMatrix(frame)->pos;
    for (kit::Frame* parent = kit::FrameGetParent(frame); parent && parent != root; parent = kit::FrameGetParent(parent))
        p = kit::TransformPoint(*kit::FrameGetMatrix(parent), p);
    position = vehicle->matrix * CVector(p.x, p.y, p.z);
    return true;
}

void Emit(ParticleType type, const CVector& at, float size, const CVector& velocity = CVector())
{
    CParticle::EmitWithDefaultColour(type, at, velocity, nullptr, size);
}

// A particle with a random spin and turn, as the burning rings and balls of fire have.
void EmitTurning(ParticleType type, const CVector& at)
{
    // The casts cut towards zero, so any spin between -1 and 1 becomes 0.
    const int32_t spin = static_cast<int32_t>(RandomFraction() * 6.0f - 3.0f);
    const int32_t rotation = static_cast<int32_t>(RandomFraction() * 360.0f - 180.0f);
    CParticle::EmitWithDefaultColour(type, at, CVector(), nullptr, 0.0f, spin, rotation);
}

bool CameraWithin(const CVector& point, float range)
{
    const CExplosionLinks& links = CExplosion::GetLinks();
    // With no camera link the distance is measured from the world origin, so smoke then depends on
    // how close the explosion is to it.
    const CVector camera = links.getCameraPosition ? links.getCameraPosition() : CVector();
    return (camera - point).Magnitude() < range;
}

void SmokeCloud(const CVector& at)
{
    if (CameraWithin(at, kSmokeCameraRange))
        CParticle::Emit(kParticleSmoke, at, CVector(), nullptr, 5.5f, CRGBA(160, 160, 160, 255));
}

// Called exactly once per explosion that has force: from AddExplosion when there is no delay,
// otherwise from Update when the delay has run out. A Molotov has force 0 and never gets here; it
// harms through fire instead.
void Blast(const CExplosion& explosion)
{
    bool shorten = false;
    switch (explosion.type) {
    case EXPLOSION_ROCKET:
    case EXPLOSION_CAR_QUICK:
    case EXPLOSION_MINE:
    case EXPLOSION_BARREL:
    case EXPLOSION_TANK_GRENADE:
    case EXPLOSION_HELI_BOMB:
        shorten = true;
        break;
    default:
        break;
    }
    CWorld::BlastEntities(explosion.position, explosion.radius, explosion.force, explosion.creator, shorten);
}

// The first effects and the event of a new explosion; false for a Molotov that has no ground to
// burn on.
bool StartEffects(CExplosion& explosion)
{
    const CVector& centre = explosion.position;
    // Only the car kinds pass this on, and only when they have a victim. Events at a point carry
    // no criminal, so they put no crime on the player's record.
    CPed* blamed = AsPed(explosion.creator);
    switch (explosion.type) {
    case EXPLOSION_GRENADE: {
        bool found = false;
        // The probe starts 3.0 above the centre so that ground slightly higher than the explosion
        // is still found. The event is placed on that ground, or at the centre's own height when
        // there is none.
        const float ground = CWorld::GroundHeightBelow(centre.x, centre.y, centre.z + 3.0f, &found);
        CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, centre.x, centre.y, found ? ground : centre.z, 250);
        SmokeCloud(centre);
        return true;
    }
    case EXPLOSION_MOLOTOV: {
        bool found = false;
        const float ground = CWorld::GroundHeightBelow(centre.x, centre.y, centre.z + 3.0f, &found);
        // Returning false makes AddExplosion free the record it has just filled, so nothing may be
        // started before these checks that would have to be undone.
        if (!found)
            return false;
        float water = 0.0f;
        if (CWaterLevels::GetLevelNoWaves(centre.x, centre.y, ground, &water) && ground < water &&
            water - ground < kMolotovMinWaterDepth)
            return false;
        CFires::StartFire(centre.x, centre.y, ground, 1.8f, 0);
        return true;
    }
    case EXPLOSION_ROCKET:
        CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, centre.x, centre.y, centre.z, 250);
        SmokeCloud(centre);
        return true;
    case EXPLOSION_CAR:
    case EXPLOSION_CAR_QUICK: {
        // An event about the vehicle can name who is to blame, which one at a point cannot. The
        // point is the fallback for an explosion without a vehicle, such as a script's.
        if (explosion.victim)
            CEventList::RegisterEvent(EVENT_EXPLOSION, EVENT_ENTITY_VEHICLE, explosion.victim, blamed, 1000);
        else
            CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, centre.x, centre.y, centre.z, 1000);
        if (!explosion.noBurnFx) {
            const CVector at = VictimPoint(explosion);
            // Two or three rounds, each with one fireball and one smoke puff at the same place.
            for (int i = (GetRandomNumber() & 1) + 2; i > 0; i--) {
                Emit(kParticleExplosionMedium, at, 3.5f);
                Emit(kParticleSmoke, at, 5.5f);
            }
            CVector engine;
            if (EnginePosition(AsVehicle(explosion.victim), engine)) {
                for (int i = (GetRandomNumber() & 1) + 1; i > 0; i--)
                    CParticle::AddExplosionBurst(engine, 1.4f, 0.0f);
            }
        }
        return true;
    }
    case EXPLOSION_HELI:
        // Each round draws three separate random points, so fire, smoke and bursts are scattered
        // independently instead of stacking up.
        for (int i = 0; i < 10; i++) {
            const CVector a = centre + CVector(RandomSpread(), RandomSpread(), RandomSpread()) * 0.05f;
            Emit(kParticleExplosionMediumB, a, 2.5f);
            const CVector b = centre + CVector(RandomSpread(), RandomSpread(), RandomSpread()) * 0.05f;
            Emit(kParticleSmoke, b, 5.0f);
            const CVector c = centre + CVector(RandomSpread(), RandomSpread(), RandomSpread()) * 0.05f;
            CParticle::AddExplosionBurst(c, 1.4f, 3.0f);
        }
        CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, centre.x, centre.y, centre.z, 1000);
        return true;
    case EXPLOSION_BARREL:
        for (int i = 0; i < 6; i++) {
            // The vertical spread is twice the sideways one: about 2.5 to each side, but about 5.1
            // up and down.
            const CVector spread(RandomSpread() * 0.02f, RandomSpread() * 0.02f, RandomSpread() * 0.04f);
            Emit(kParticleExplosionMedium, centre + spread, 0.0f);
        }
        CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, centre.x, centre.y, centre.z, 250);
        return true;
    case EXPLOSION_MINE:
    case EXPLOSION_TANK_GRENADE:
    case EXPLOSION_HELI_BOMB:
        CEventList::RegisterEventAtPoint(EVENT_EXPLOSION, centre.x, centre.y, centre.z, 250);
        return true;
    default:
        return true;
    }
}

// The light and the two coronas of a live explosion this frame: on odd frames the light and the
// bright first corona, on even ones the dimmer first corona; the wide second one every frame.
struct CFlash
{
    float lightRadius;
    float lightRed, lightGreen, lightBlue;
    uint8_t bright[3];
    float brightSize;
    uint8_t dim[3];
    float dimSize;
    float farClip;
    uint8_t wide[3];
};

constexpr CFlash kBlastFlash = {20.0f, 1.0f, 1.0f, 0.5f, {255, 255, 200}, 8.0f, {128, 128, 100}, 8.0f, 120.0f,
                                {30, 30, 25}};
// The dim corona is the larger one here, 8.0 against 6.0, so the glow changes size as well as
// colour from frame to frame.
constexpr CFlash kCarFlash = {15.0f, 1.0f, 0.0f, 0.0f, {200, 100, 0}, 6.0f, {128, 0, 0}, 8.0f, 80.0f, {30, 15, 0}};

void ShowFlash(const CExplosion& explosion, int32_t index, const CFlash& flash)
{
    const CVector& centre = explosion.position;
    // Taken from the global frame counter, not the record's own, so all flashes showing in one
    // frame are in the same phase.
    const bool odd = (CTimer::frameCounter & 1) != 0;
    if (odd)
        CPointLights::Add(POINTLIGHT_POINT, centre.x, centre.y, centre.z, 0.0f, 0.0f, 0.0f, flash.lightRadius,
                          flash.lightRed, flash.lightGreen, flash.lightBlue, POINTLIGHT_FOG_NONE, 1);
    const uint8_t* first = odd ? flash.bright : flash.dim;
    // Both phases use the same corona id, so they are one flickering corona and not two. The wide
    // one below has its own id and takes the explosion's current radius as its size, so it swells
    // with it.
    CCoronas::RegisterWithTexture(CExplosion::CoronaId(index, 0), first[0], first[1], first[2], 255, centre,
                                  odd ? flash.brightSize : flash.dimSize, flash.farClip, CCoronas::textures[0], 1, 1,
                                  0, 0, 0.0f);
    CCoronas::RegisterWithTexture(CExplosion::CoronaId(index, 1), flash.wide[0], flash.wide[1], flash.wide[2], 255,
                                  centre, explosion.radius, flash.farClip, CCoronas::textures[1], 0, 1, 0, 0, 0.0f);
}

void UpdateMolotov(CExplosion& explosion)
{
    const CVector& centre = explosion.position;
    // Igniting goes on for every live frame, within a fixed 6.0 that ignores the growing radius.
    // The ring of flames further down stops once the counter reaches 10.
    CWorld::IgnitePedsNear(centre.x, centre.y, centre.z, 6.0f, explosion.creator);
    CWorld::IgniteVehiclesNear(centre.x, centre.y, centre.z, 6.0f, explosion.creator);
    if (explosion.counter >= 10)
        return;
    // The ground is looked up once, on the first live frame, and kept in the record for the later
    // rings. This also works after a delay, because the counter stays at 1 while the record waits.
    if (explosion.counter == 1) {
        CCollisionPoint hit;
        CEntity* ground = nullptr;
        if (CWorld::CastDown(centre + CVector(0.0f, 0.0f, 5.0f), -1000.0f, hit, ground, true, false, false, false,
                             false, false, nullptr))
            explosion.groundZ = hit.point.z;
    }
    // A ring of fire spreading over the ground.
    const float ringRadius = static_cast<float>(explosion.counter) * 0.55f;
    // Five flames for each rounded unit of radius, so the ring stays about equally dense as it
    // widens. At counter 1 the radius 0.55 rounds to 1 and gives 5 flames; at counter 9 the radius
    // 4.95 rounds to 5 and gives 25.
    const int32_t flames = static_cast<int32_t>(std::lround(ringRadius)) * 5;
    for (int32_t i = 0; i < flames; i++) {
        const float angle = static_cast<float>(GetRandomNumber()) * 0.02453125f;
        const CVector at(centre.x + ringRadius * std::cos(angle), centre.y + ringRadius * std::sin(angle),
                         explosion.groundZ + 0.5f);
        EmitTurning(kParticleExplosionMedium, at);
    }
}

void UpdateCar(CExplosion& explosion, int32_t index, uint32_t now)
{
    const CVector at = VictimPoint(explosion);
    // Chooses the phase by the time left: fire and flash while at least 3500 ms remain, then
    // smoke. With 4000 ms left the car still burns; with 3000 ms left it only smokes.
    if (explosion.endTime - now >= kCarSmokeTime) {
        if (!explosion.noBurnFx) {
            CVector engine;
            // The random test comes first so that the search through the vehicle's frames runs on
            // about one frame in sixteen.
            if ((GetRandomNumber() & 15) == 0 && EnginePosition(AsVehicle(explosion.victim), engine))
                CParticle::AddExplosionBurst(engine, 0.5f, 0.0f);
            if (now >= explosion.nextBurstTime) {
                // The next burst follows after 125 to 252 ms, which keeps the rate of bursts
                // largely independent of the frame rate.
                explosion.nextBurstTime = now + 125 + static_cast<uint32_t>(GetRandomNumber() & 127);
                for (int i = (GetRandomNumber() & 1) + 1; i > 0; i--) {
                    Emit(kParticleExplosionMedium, at, 3.5f);
                    Emit(kParticleExplosionLarge, at, 5.5f);
                }
            }
        }
        ShowFlash(explosion, index, kCarFlash);
    } else if (explosion.counter & 1) {
        Emit(kParticleEngineSmoke, at, RandomFraction() * 0.3f + 0.5f);
        Emit(kParticleEngineSmoke, explosion.position + CVector(0.0f, 0.0f, 1.0f), RandomFraction() * 1.5f + 0.5f,
             CVector(0.0f, 0.0f, 0.11f));
    }
}

// The burning balls that a vehicle's shell or a falling helicopter throws upwards.
void UpdateFireball(const CExplosion& explosion)
{
    // Only counters 1 to 4 throw balls. The record stays live after that until its end time but
    // draws nothing.
    if (explosion.counter >= 5)
        return;
    const float counter = static_cast<float>(explosion.counter);
    // Number and distance both grow with the counter. At counter 1, 0.65 rounds to 1 for 10 balls
    // at a reach of 0.26; at counter 4, 2.6 rounds to 3 for 30 balls at a reach of 2.6.
    const int32_t balls = static_cast<int32_t>(std::lround(counter * 0.65f)) * 10;
    const float reach = (counter + 1.0f) * counter * 0.65f * 0.2f;
    for (int32_t i = 0; i < balls; i++) {
        CVector direction(RandomFraction() * 2.0f - 1.0f, RandomFraction() * 2.0f - 1.0f, RandomFraction());
        // A direction of almost no length cannot be normalised sensibly, so it is replaced by
        // straight up.
        if (direction.MagnitudeSqr() < 1e-6f)
            direction = CVector(0.0f, 0.0f, 1.0f);
        direction.Normalise();
        EmitTurning(kParticleExplosionLarge, explosion.position + direction * reach + CVector(0.0f, 0.0f, 0.5f));
    }
}

bool IsValidIndex(int32_t index)
{
    return index >= 0 && index < CExplosion::kNumExplosions;
}

}  // namespace

void CExplosion::Initialise()
{
    TraceMessage("Initialising CExplosion...\n");
    for (CExplosion& explosion : sExplosions)
        explosion = CExplosion();
    // The handle is tested first so that a second Initialise without a Shutdown keeps the existing
    // audio entity and does not make another.
    if (sAudioEntity < 0 && sLinks.createAudioEntity) {
        sAudioEntity = sLinks.createAudioEntity(kAudioEntityType, &sExplosions);
        if (sAudioEntity >= 0 && sLinks.setAudioEntityActive)
            sLinks.setAudioEntityActive(sAudioEntity, true);
    }
    TraceMessage("CExplosion ready\n");
}

void CExplosion::Shutdown()
{
    TraceMessage("Shutting down CExplosion...\n");
    for (CExplosion& explosion : sExplosions)
        explosion = CExplosion();
    if (sAudioEntity >= 0 && sLinks.destroyAudioEntity)
        sLinks.destroyAudioEntity(sAudioEntity);
    // Reset even when there was nothing to release, so that the next Initialise sees a negative
    // handle and makes a new entity. The links are kept across a shutdown.
    sAudioEntity = kNoAudioEntity;
    TraceMessage("CExplosion shut down\n");
}

void CExplosion::SetLinks(const CExplosionLinks& links)
{
    sLinks = links;
}

uintptr_t CExplosion::CoronaId(int32_t index, int32_t corona)
{
    // Two neighbouring ids per record: index 0 has 0x2000 and 0x2001, index 47 has 0x205E and
    // 0x205F. A corona number other than 0 or 1 would run into the next record's ids.
    return kCoronaIdBase + static_cast<uintptr_t>(index) * 2 + static_cast<uintptr_t>(corona);
}

bool CExplosion::AddExplosion(CEntity* victim, CEntity* creator, int32_t type, const CVector& position,
                              uint32_t delayMs)
{
    // The scorch mark is left whatever becomes of the explosion.
    CShadows::AddPermanentShadow(SHADOWTYPE_DARK, CShadows::explosionTexture, position + CVector(0.0f, 0.0f, 5.0f),
                                 8.0f, 0.0f, 0.0f, -8.0f, 200, 0, 0, 0, 10.0f, 30000);

    // Slots are taken in index order and a live explosion is never pushed out to make room.
    CExplosion* explosion = nullptr;
    for (CExplosion& record : sExplosions) {
        if (record.counter == 0) {
            explosion = &record;
            break;
        }
    }
    if (!explosion)
        return false;

    const uint32_t now = CTimer::timeInMilliseconds;
    *explosion = CExplosion();
    explosion->type = type;
    explosion->position = position;
    Watch(creator, explosion->creator);
    Watch(victim, explosion->victim);
    // From here on the slot counts as taken, so an explosion started from within the effects or
    // the blast below would get a different record.
    explosion->counter = 1;
    explosion->soundPending = 1;
    explosion->activateTime = delayMs != 0 ? now + delayMs : 0;
    // Has to be set before StartEffects, which reads it to decide on the car kinds' burning.
    if (const CVehicle* vehicle = AsVehicle(victim); vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT)
        explosion->noBurnFx = 1;

    // The type may come from a script with any value, so it is checked before it indexes the
    // table.
    if (type >= 0 && type < static_cast<int32_t>(std::size(kKinds))) {
        explosion->radius = kKinds[type].radius;
        explosion->force = kKinds[type].force;
        explosion->expansionRate = kExpansionRate;
        // The delay is added so that the effects keep their full duration after the blast. A car
        // explosion created at 10000 with a delay of 1000 blasts on the first update after 11000
        // and ends at 15250.
        explosion->endTime = now + kKinds[type].duration + delayMs;
        if (type >= EXPLOSION_CAR && type <= EXPLOSION_HELI)
            explosion->nextBurstTime = now;
        // The first effects and the event happen at creation even when the blast itself is
        // delayed.
        if (!StartEffects(*explosion)) {
            Free(*explosion);
            return false;
        }
    } else {
        ReportError("Undefined explosion type, AddExplosion, Explosion");
        explosion->endTime = now + delayMs;
    }

    if (explosion->force != 0.0f && delayMs == 0)
        Blast(*explosion);
    // Both shakes also come at creation, whatever the delay.
    if (sLinks.startCameraShakeAtPoint)
        sLinks.startCameraShakeAtPoint(0.6f, position);
    CPad::ForIndex(0)->StartShakeIfNear(300, 128, position.x, position.y, position.z);
    return true;
}

// Records are handled in index order. The end time is compared as a signed difference, so the test
// still works when the millisecond clock wraps: an end time of 5 seen at 0xFFFFFFFF still has 6 ms
// left.
void CExplosion::Update()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    for (int32_t index = 0; index < kNumExplosions; index++) {
        CExplosion& explosion = sExplosions[index];
        if (explosion.counter == 0)
            continue;
        if (explosion.activateTime != 0) {
            // The comparison is strict, so the blast comes on the first update later than the
            // activation time. Clearing the time is what stops a second blast and lets the record
            // go live on the next update.
            if (now > explosion.activateTime) {
                explosion.activateTime = 0;
                if (explosion.force != 0.0f)
                    Blast(explosion);
            }
            continue;
        }
        // Scaled by the time step so that growth follows game time and not the number of frames.
        // It comes before the drawing, so the wide corona shows this frame's radius.
        explosion.radius += explosion.expansionRate * CTimer::timeStep;
        switch (explosion.type) {
        case EXPLOSION_GRENADE:
        case EXPLOSION_ROCKET:
        case EXPLOSION_HELI:
        case EXPLOSION_MINE:
        case EXPLOSION_BARREL:
            ShowFlash(explosion, index, kBlastFlash);
            break;
        case EXPLOSION_MOLOTOV:
            UpdateMolotov(explosion);
            break;
        case EXPLOSION_CAR:
        case EXPLOSION_CAR_QUICK:
            UpdateCar(explosion, index, now);
            break;
        case EXPLOSION_TANK_GRENADE:
        case EXPLOSION_HELI_BOMB:
            UpdateFireball(explosion);
            break;
        default:
            ReportError("Undefined explosion type, AddExplosion, Explosion");
            break;
        }
        // The end time counts in whole ms; the counter is one byte, and a record whose counter
        // wraps is freed with it.
        if (static_cast<int32_t>(explosion.endTime - now) < 1)
            Free(explosion);
        else if (++explosion.counter == 0)
            Free(explosion);
    }
}

bool CExplosion::TestForExplosionInArea(int32_t type, float x1, float x2, float y1, float y2, float z1, float z2)
{
    // Accepts the two bounds in either order: 5 lies within 10 and -10 just as within -10 and 10.
    const auto within = [](float value, float a, float b) {
        return a <= b ? value >= a && value <= b : value >= b && value <= a;
    };
    for (const CExplosion& explosion : sExplosions) {
        const CVector& p = explosion.position;
        // An explosion still waiting for its delay counts too, since its counter is already 1.
        if (explosion.counter != 0 && explosion.type == type && within(p.x, x1, x2) && within(p.y, y1, y2) &&
            within(p.z, z1, z2))
            return true;
    }
    return false;
}

// A delayed explosion removed here never blasts. Events already registered and fires already
// started are not taken back.
void CExplosion::RemoveAllInArea(const CVector& centre, float radius)
{
    for (CExplosion& explosion : sExplosions) {
        if (explosion.counter != 0 && (explosion.position - centre).Magnitude() < radius)
            Free(explosion);
    }
}

uint8_t CExplosion::GetExplosionSoundPending(int32_t index)
{
    // Does not check whether the record is live, so a sound still pending when the explosion ends
    // can be picked up until the slot is reused.
    return IsValidIndex(index) ? sExplosions[index].soundPending : 0;
}

void CExplosion::ClearExplosionSoundPending(int32_t index)
{
    if (IsValidIndex(index))
        sExplosions[index].soundPending = 0;
}

int32_t CExplosion::GetExplosionType(int32_t index)
{
    // The 0 for a bad index is also the value of EXPLOSION_GRENADE, so a caller cannot tell the
    // two apart.
    return IsValidIndex(index) ? sExplosions[index].type : 0;
}

CVector CExplosion::GetExplosionPosition(int32_t index)
{
    return IsValidIndex(index) ? sExplosions[index].position : CVector();
}
