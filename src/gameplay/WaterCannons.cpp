/*
 * Simulates and draws the water jets of vehicles with a turret. AimFromVehicle turns the turret
 * and sends a nozzle point with its velocity to AddJetPoint, which finds or claims the jet of that
 * vehicle. Each jet is a ring of points: Update moves them, puts out fires and knocks peds over,
 * and Render joins neighbouring points into a ribbon. An owner id of 0 marks a free jet
 * throughout, and a jet frees itself once its last point is gone. Init must run before drawing, as
 * it loads the texture.
 */
#include "gameplay/WaterCannons.h"

#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "loading/TexDictionaryStore.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Train.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "vehicles/Car.h"

CWaterCannon CWaterCannons::jets[kNumJets];
CWaterCannonsLinks CWaterCannons::sLinks;

namespace {

constexpr uint32_t kHeadHoldTime = 150;      // ms before the head starts to run on every frame
constexpr float kGravity = 0.009f;           // taken from a point's upward speed per unit of time step
constexpr float kExtinguishRadius = 3.0f;
constexpr float kPushReachSquared = 5.0f;
constexpr float kPushUp = 2.0f;
constexpr float kPushCarry = 0.6f;           // of a point's horizontal speed given to the ped hit
constexpr uint32_t kKnockOverTime = 2000;
constexpr int32_t kClipKnockOver = 25;       // + the side of the ped the world's x axis points to
constexpr float kSideHalfWidth = 0.05f;

// The player's turret.
constexpr float kPlayerTurnRate = 0.00025f;
constexpr float kPlayerPitchRate = 0.0001f;
constexpr float kLowestPitch = 0.05f;
constexpr float kHighestPitch = 0.3f;
const CVector kPlayerNozzle(0.0f, 1.5f, 1.9f);
// A driver's turret: it turns to the farthest fire in this band, sweeping its pitch.
constexpr float kNearestFire = 10.0f;
constexpr float kFarthestFire = 35.0f;
constexpr float kDriverTurnRate = 0.01f;
const CVector kDriverNozzle(0.0f, 0.0f, 2.2f);

constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};
constexpr float kSideV[2] = {0.0f, 1.0f};  // the v of the ribbon's two edges

kit::Texture* gJetTexture = nullptr;
bool gToldNoTexture = false;

int32_t Previous(int32_t index)
{
    // Adding kNumPoints - 1 instead of subtracting 1 keeps the left side of the remainder from
    // going negative at index 0.
    return (index + CWaterCannon::kNumPoints - 1) % CWaterCannon::kNumPoints;
}

CVector CameraForward()
{
    const CWaterCannonsLinks& links = CWaterCannons::GetLinks();
    // With no camera link the view is taken to be along the world's y axis, so Render still has a
    // direction to work with.
    return links.getCameraForward ? links.getCameraForward() : CVector(0.0f, 1.0f, 0.0f);
}

}  // namespace

// ---- one jet ------------------------------------------------------------------------------------

void CWaterCannon::Init()
{
    ownerId = 0;
    head = 0;
    lastAddTime = CTimer::timeInMilliseconds;
    // Clearing the flags is enough: points and velocities are read only where used is set.
    std::fill(std::begin(used), std::end(used), uint8_t{0});
}

void CWaterCannon::SetPoint(const CVector& point, const CVector& velocity)
{
    // The point goes into the head slot without moving the head, so a second call before the next
    // Update replaces the first.
    points[head] = point;
    velocities[head] = velocity;
    used[head] = 1;
}

void CWaterCannon::Update(int32_t jetIndex)
{
    // After the first moments the head runs on every frame: the aiming writes a new point there
    // each frame, so a point lives at most 16 frames.
    if (CTimer::timeInMilliseconds - lastAddTime > kHeadHoldTime) {
        // The head steps onto the oldest slot and empties it. If no new point arrives the slot
        // stays empty, so a jet that is no longer fed loses a point each frame until none is left,
        // and a short pause shows as a gap in the ribbon.
        head = static_cast<int16_t>((head + 1) % kNumPoints);
        used[head] = 0;
    }
    const float step = CTimer::timeStep;
    for (int32_t i = 0; i < kNumPoints; i++) {
        if (!used[i])
            continue;
        // Gravity acts before the move: at a time step of 1.0 an upward speed of 0.2 becomes
        // 0.191, and the point rises by that much.
        velocities[i].z -= kGravity * step;
        points[i] += velocities[i] * step;
    }
    // One slot picked at random is tried against the fires each frame, which spreads the work over
    // time. The mask covers every slot only while kNumPoints is a power of two.
    const int32_t probe = GetRandomNumber() & (kNumPoints - 1);
    if (used[probe])
        CFires::ExtinguishPoint(points[probe].x, points[probe].y, points[probe].z, kExtinguishRadius);
    // The search through the ped pool runs on every fourth frame, shifted by the jet's index: jet
    // 0 on frames 0 and 4, jet 1 on 3 and 7.
    if (((CTimer::frameCounter + static_cast<uint32_t>(jetIndex)) & 3) == 0)
        PushHitEntities();
    // This gives the jet back, so that AddJetPoint can hand it to another vehicle.
    if (std::none_of(std::begin(used), std::end(used), [](uint8_t u) { return u != 0; }))
        ownerId = 0;
}

void CWaterCannon::PushHitEntities()
{
    // The box starts inside out so that the first point sets both corners; with no points it stays
    // so and no ped can lie in it.
    CVector low(10000.0f, 10000.0f, 10000.0f);
    CVector high(-10000.0f, -10000.0f, -10000.0f);
    for (int32_t i = 0; i < kNumPoints; i++) {
        if (!used[i])
            continue;
        low = CVector(std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z));
        high = CVector(std::max(high.x, points[i].x), std::max(high.y, points[i].y), std::max(high.z, points[i].z));
    }
    CPools::CPedPool* peds = CPools::GetPedPool();
    if (!peds)
        return;
    const float step = CTimer::timeStep;
    for (int32_t slot = peds->NextUsedSlot(0); slot < peds->GetSize(); slot = peds->NextUsedSlot(slot + 1)) {
        CPed* ped = peds->GetSlot(slot);
        const CVector& at = ped->matrix.position;
        // A cheap test first: only a ped whose position lies inside the box is compared with the
        // single points.
        if (at.x < low.x || at.x > high.x || at.y < low.y || at.y > high.y || at.z < low.z || at.z > high.z)
            continue;
        for (int32_t i = 0; i < kNumPoints; i++) {
            // The limit is a squared distance, so the reach is about 2.24 units.
            if (!used[i] || (points[i] - at).MagnitudeSqr() >= kPushReachSquared)
                continue;
            ped->ClearPedFlag(PEDFLAG_A0);
            ped->PushLinear(CVector(0.0f, 0.0f, kPushUp * step));
            // The new speed is the average of the ped's own and 0.6 of the water's: a ped standing
            // still, hit by a point moving at 0.5, gets 0.15.
            ped->moveSpeed.x = (ped->moveSpeed.x + kPushCarry * velocities[i].x) * 0.5f;
            ped->moveSpeed.y = (ped->moveSpeed.y + kPushCarry * velocities[i].y) * 0.5f;
            ped->StartFall(kKnockOverTime, kClipKnockOver + ped->GetLocalDirection(1.0f, 0.0f), false);
            if (ped->m_pFire)
                ped->m_pFire->Extinguish();
            // The first point within reach is enough; going on would push the same ped again for
            // each further point.
            break;
        }
    }
}

void CWaterCannon::Render()
{
    if (!gJetTexture) {
        // Render runs every frame, so the message is held back after the first time until Init
        // clears the flag.
        if (!gToldNoTexture)
            TraceMessage("CWaterCannons: no \"%s\" texture in the \"particle\" dictionary: the jets are not drawn\n",
                         CWaterCannons::kJetTexture);
        gToldNoTexture = true;
        return;
    }
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::TextureAddress, kit::TEXTURE_ADDRESS_WRAP);
    kit::RenderStateSetRaster(gJetTexture->raster);

    // A new random u each frame makes the texture flicker along the jet. Numbers above 256 give a
    // u beyond 1, which is why wrapping is switched on above.
    const float u = static_cast<float>(GetRandomNumber()) / 256.0f;
    const CVector forward = CameraForward();
    kit::Im3DVertex quad[4];
    for (int32_t corner = 0; corner < 4; corner++) {
        quad[corner].u = u;
        quad[corner].v = kSideV[corner & 1];
    }
    bool haveSide = false;
    CVector side;
    int32_t newer = head;
    // The walk goes from the newest point back to older ones. k also counts the segments skipped
    // for an empty slot, so width and fade follow a segment's age and not the number drawn.
    for (int32_t k = 0; k < kNumSegments; k++) {
        const int32_t older = Previous(newer);
        const int32_t from = newer;
        newer = older;
        if (!used[from] || !used[older])
            continue;
        const CVector& a = points[from];
        const CVector& b = points[older];
        // The first segment drawn sets the sideways direction for the whole ribbon, so it does not
        // twist from one segment to the next.
        if (!haveSide) {
            side = CrossProduct(b - a, forward);
            // A segment along the line of sight has no side of its own: take one across it.
            if (side.MagnitudeSqr() < 1.0e-12f)
                side = CrossProduct(CVector(0.0f, 0.0f, 1.0f), forward);
            // Looking straight up or down leaves the second cross product at zero as well; the
            // world's x axis then stands in, so that Normalise never gets a zero vector.
            if (side.MagnitudeSqr() < 1.0e-12f)
                side = CVector(1.0f, 0.0f, 0.0f);
            side.Normalise();
            side = side * kSideHalfWidth;
            haveSide = true;
        }
        const float kf = static_cast<float>(k);
        // The jet widens and fades with age: at k = 8 the half width is 0.05 * (512 / 300 + 1),
        // about 0.135, and the level is 0.75 * 255, cut to 191.
        const CVector half = side * (kf * kf * kf / 300.0f + 1.0f);
        const float fade = kf * 0.0625f;
        const uint8_t level = static_cast<uint8_t>((1.0f - fade * fade) * 255.0f);
        const uint32_t colour = kit::PackColour(level, level, level, level);
        const CVector corners[4] = {a + half, a - half, b + half, b - half};
        for (int32_t corner = 0; corner < 4; corner++) {
            quad[corner].position = {corners[corner].x, corners[corner].y, corners[corner].z};
            quad[corner].colour = colour;
        }
        // Im3DEnd belongs to a successful transform, so a failed one skips both the drawing and
        // the end call.
        if (kit::Im3DTransform(quad, 4, nullptr, kit::IM3D_VERTEX_UV)) {
            kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, kQuadIndices, 6);
            kit::Im3DEnd();
        }
    }

    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
}

// ---- the three jets -------------------------------------------------------------------------------

void CWaterCannons::Init()
{
    for (CWaterCannon& jet : jets)
        jet.Init();
    // Init may run again, so the texture of the last run is given up before a new one is read.
    kit::TextureDestroy(gJetTexture);
    gJetTexture = nullptr;
    gToldNoTexture = false;
    // The caller's current dictionary is saved here and put back below, even when "particle" is
    // not found.
    CTexDictionaryStore::PushCurrent();
    const int32_t slot = CTexDictionaryStore::FindSlot("particle");
    if (slot >= 0) {
        CTexDictionaryStore::MakeCurrent(slot);
        gJetTexture = kit::TextureRead(kJetTexture, nullptr);
    }
    CTexDictionaryStore::PopCurrent();
}

void CWaterCannons::Shutdown()
{
    kit::TextureDestroy(gJetTexture);
    gJetTexture = nullptr;
    // With no owners left, Render passes over the jets and does not come upon the missing texture.
    for (CWaterCannon& jet : jets)
        jet.Init();
}

void CWaterCannons::SetLinks(const CWaterCannonsLinks& links)
{
    sLinks = links;
}

void CWaterCannons::AddJetPoint(int32_t ownerId, const CVector& point, const CVector& velocity)
{
    if (ownerId == 0)
        return;
    CWaterCannon* jet = nullptr;
    // All jets are searched for the owner before a free one is taken; otherwise a vehicle could
    // claim a second jet that lies before its own.
    for (CWaterCannon& candidate : jets) {
        if (candidate.ownerId == ownerId) {
            jet = &candidate;
            break;
        }
    }
    if (!jet) {
        for (CWaterCannon& candidate : jets) {
            if (candidate.ownerId == 0) {
                // Init sets the owner id to 0, so the new id must be written after it.
                candidate.Init();
                candidate.ownerId = ownerId;
                jet = &candidate;
                break;
            }
        }
    }
    // When every jet belongs to another vehicle the point is dropped.
    if (jet)
        jet->SetPoint(point, velocity);
}

void CWaterCannons::Update()
{
    for (int32_t i = 0; i < kNumJets; i++) {
        if (jets[i].ownerId != 0)
            jets[i].Update(i);
    }
}

void CWaterCannons::Render()
{
    for (CWaterCannon& jet : jets) {
        if (jet.ownerId != 0)
            jet.Render();
    }
}

int32_t CWaterCannons::OwnerIdOf(const CCar& car)
{
    const CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    if (!vehicles || !vehicles->Holds(&car))
        return 0;
    // Adding 1 keeps a handle of 0 apart from the id that means no owner.
    return static_cast<int32_t>(CPools::GetVehicleHandle(&car)) + 1;
}

void CWaterCannons::AimFromVehicle(CCar* car)
{
    if (!car)
        return;
    const float step = CTimer::timeStep;
    CVector nozzle;
    if (car->status == STATUS_PLAYER) {
        const CPad* pad = CPad::ForIndex(0);
        // Without the fire button the turret does not turn either, as the stick is read only after
        // this test.
        if (!pad || !pad->GetShoot())
            return;
        // A stick reading of 100 at a time step of 1.0 turns the turret by 0.025 radians. The
        // heading has no limit, unlike the pitch.
        car->m_fCannonHeading += kPlayerTurnRate * step * static_cast<float>(pad->GetCarGunLeftRight());
        car->m_fCannonPitch += kPlayerPitchRate * step * static_cast<float>(pad->GetCarGunUpDown());
        car->m_fCannonPitch = std::clamp(car->m_fCannonPitch, kLowestPitch, kHighestPitch);
        nozzle = MultiplyMatrixVector(car->matrix, kPlayerNozzle);
    } else if (car->status == STATUS_PHYSICS) {
        const CVector& at = car->matrix.position;
        const CFire* fire = CFires::FindFurthestFire(at.x, at.y, kNearestFire, kFarthestFire);
        if (!fire)
            return;
        const CVector& forward = car->matrix.forward;
        const float wanted = ArcTangentXY(forward.x, forward.y) -
                             ArcTangentXY(fire->position.x - at.x, fire->position.y - at.y);
        // Wrapping the difference makes the turret take the shorter way round. The turn is then
        // held to 0.01 per unit of time step, so 0.5 radians take 50 units.
        const float turn = WrapAngleRadians(wanted - car->m_fCannonHeading);
        const float most = kDriverTurnRate * step;
        car->m_fCannonHeading += std::clamp(turn, -most, most);
        const uint32_t now = CTimer::timeInMilliseconds;
        // The pitch swings between 0 and 0.4 radians once every 4096 ms.
        car->m_fCannonPitch = 0.2f * std::sin(static_cast<float>(now & 4095) * 6.28f / 4096.0f) + 0.2f;
        // The water stops for the first 1024 ms of each swing, while the pitch climbs from 0.2 to
        // 0.4. The heading has been updated by then, so the turret goes on turning towards the
        // fire.
        if (((now >> 10) & 3) == 0)
            return;
        nozzle = MultiplyMatrixVector(car->matrix, kDriverNozzle);
    } else {
        return;
    }
    const float heading = car->m_fCannonHeading;
    const float pitch = car->m_fCannonPitch;
    // Heading 0 and pitch 0 point along the car's own forward axis. The vector has length 1 and
    // serves as the water's velocity; the car's speed is not added.
    CVector direction = Multiply3x3(car->matrix, CVector(std::sin(heading) * std::cos(pitch),
                                                         std::cos(heading) * std::cos(pitch), std::sin(pitch)));
    // Up to 0.015 of extra rise, chosen anew each time, roughens the player's jet.
    if (car->status == STATUS_PLAYER)
        direction.z += static_cast<float>(GetRandomNumber() & 15) * 0.001f;
    // A car outside the vehicle pool gets id 0, which AddJetPoint ignores.
    AddJetPoint(OwnerIdOf(*car), nozzle, direction);
}
