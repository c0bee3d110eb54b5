// The follow views: behind the ped on foot (mode 4, with its mouse-look form) and behind a car or
// bike (modes 18 and 3), with their shared working routines and the obstacle heights the camera
// works out after every frame of the active view.
#include <algorithm>
#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "camera/Camera.h"
#include "camera/CameraMaths.h"
#include "camera/CameraView.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CullZoneSet.h"
#include "world/World.h"

// Places the camera behind a followed ped or vehicle: a view takes its heading from where the
// camera stood last frame, corrects it for centring requests and obstacles, then writes source,
// lookAt and front. followState is static, so every view shares its turn, pitch and lift values,
// and a reset clears just some of them. On foot, camera height depends on the ped, vehicle and
// ground adjustments left by UpdateObstacleHeights. The car views call their routines in a fixed
// order, each working on the source the previous one moved. resetThisFrame must stay set until the
// routines that test it have run.
CFollowViewState CCameraView::followState;

namespace {

constexpr float kPi = kCameraPi;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kDegree = kPi / 180.0f;
constexpr float kSearchStep = 0.087266f;  // 5 degrees
constexpr float kLowestMousePitch = -1.5620697f;  // -89.5 degrees
constexpr float kChooserHeightOn = 0.00001f;     // above it the on-foot views take their short distances
constexpr float kPivotDistance = 1.85f;

// Angles here are radians counted from the x axis, and the result is a flat unit vector, so
// multiplying it by a length gives a horizontal offset.
CVector Direction(float angle)
{
    return CVector(std::cos(angle), std::sin(angle), 0.0f);
}

// The nearest building surface straight below the point down to -1000, else above it up to +1000.
bool BuildingSurfaceUnderOrOver(const CVector& point, float& height, uint8_t& surface)
{
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    // The upward cast runs only when the downward one misses. When both miss, height and surface
    // keep the caller's values, so callers must test the result or preset them.
    if (CWorld::CastDown(point, -1000.0f, hit, entity, true, false, false, false, false, false, nullptr) ||
        CWorld::CastDown(point, 1000.0f, hit, entity, true, false, false, false, false, false, nullptr)) {
        height = hit.point.z;
        surface = hit.surfaceB;
        return true;
    }
    return false;
}

bool IsAnySurface(uint8_t surface, std::initializer_list<uint8_t> surfaces)
{
    return std::find(surfaces.begin(), surfaces.end(), surface) != surfaces.end();
}

// Surfaces on which the ground lift on foot is worked out every frame and rises faster.
bool IsLiftingSurface(uint8_t surface)
{
    return IsAnySurface(surface, {2, 3, 4, 11, 23, 26});
}

// Without a render camera there is no clip distance to read, so 0.9 stands in for it.
float KitNearClip()
{
    return TheCamera.renderCamera ? kit::CameraGetNearClipPlane(TheCamera.renderCamera) : 0.9f;
}

// Gives null for a null entity, an entity without model info or a model without collision data, so
// one test by the caller covers all three.
const CColModel* ColModelOf(const CEntity* entity)
{
    const CModelInfo* info = entity ? entity->GetModelInfo() : nullptr;
    return info ? info->colModel : nullptr;
}

// The order of the tests matters: the vehicle pointer is followed only once the player, the
// in-vehicle flag and the pointer itself have been checked.
bool PlayerRidesVehicleOfKind(int32_t kind)
{
    const CPlayerPed* player = GetPlayerPed();
    return player && player->m_bInVehicle && player->m_pVehicle && player->m_pVehicle->m_nVehicleKind == kind;
}

bool RainBlocked()
{
    return CCullZoneSet::RainBlockedAtCamera() || CCullZoneSet::RainBlockedAtPlayer();
}

}  // namespace

void CCameraView::PedFollowRoutine(const CVector& targetPosition, float targetHeading, float smoothedRatio,
                                   float speedRatio)
{
    if (CFrontendMenu::IsMouseLookOn())
        RunPedFollowMouse(targetPosition, targetHeading, smoothedRatio, speedRatio);
    else
        RunPedFollow(targetPosition, targetHeading, smoothedRatio, speedRatio);
}

// ---- shared on-foot routines ----------------------------------------------------------------------------

CVector CCameraView::AverageTargetPosition(const CVector& position)
{
    // After a reset the first position is returned unaveraged. The second frame returns the mean
    // of two, and from the third on the older entry is dropped first, so the result remains the
    // mean of the last two positions and trails a moving target by half a frame's movement.
    if (resetThisFrame) {
        historyIndex = 0;
        historyCount = 1;
    }
    // A count of 3 means both slots are filled. Before that historyIndex picks the slot: 0 on the
    // first frame, 1 on the second.
    if (historyCount == 3) {
        targetHistory[0] = targetHistory[1];
        targetHistory[1] = position;
    } else {
        targetHistory[historyIndex] = position;
    }
    CVector sum;
    for (int32_t i = 0; i <= historyIndex; i++)
        sum += targetHistory[i];
    const CVector mean = sum * (1.0f / static_cast<float>(historyIndex + 1));
    historyIndex = std::min(historyIndex + 1, 1);
    historyCount = std::min(historyCount + 1, 3);
    return mean;
}

// Searches about the present beta, so the result can be added to beta directly.
float CCameraView::FindClearAngle(const CVector& from, float length, float startAngle, bool buildings, bool vehicles,
                                  bool peds, bool objects, bool dummies)
{
    return FindClearAngleAbout(beta, from, length, startAngle, buildings, vehicles, peds, objects, dummies);
}

// Swings a horizontal line of the given length in 5 degree steps until it is clear and returns the
// offset from base + startAngle, not from base. Zero has two meanings: the starting line was clear
// already, or no clear line was found within half a turn. Callers treat both as no turn.
float CCameraView::FindClearAngleAbout(float base, const CVector& from, float length, float startAngle,
                                       bool buildings, bool vehicles, bool peds, bool objects, bool dummies) const
{
    const auto clear = [&](float offset) {
        const CVector end = from + length * Direction(base + startAngle + offset);
        return CWorld::IsLineClear(from, end, buildings, vehicles, peds, objects, dummies, true, true);
    };
    float upward = 0.0f;
    float downward = 0.0f;
    // A startAngle of zero tries both sides in turn: 0, +5, -5, +10 degrees and so on. A positive
    // one tries just falling offsets and a negative one just rising offsets, so a side search
    // moves back toward the base line first and then past it.
    for (float swept = 0.0f; swept <= kPi; swept += kSearchStep) {
        if (startAngle <= 0.0f) {
            if (clear(upward))
                return upward;
            upward += kSearchStep;
        }
        if (startAngle >= 0.0f) {
            if (clear(downward))
                return downward;
            downward -= kSearchStep;
        }
    }
    return 0.0f;
}

// ---- mode 4 -------------------------------------------------------------------------------------------

void CCameraView::RunPedFollow(const CVector& targetPosition, float targetHeading, float, float)
{
    // The static_cast below relies on this test. For any other target the view keeps its last
    // placement.
    if (!IsPedEntity(targetEntity))
        return;
    CFollowViewState& state = followState;
    const CPed* ped = static_cast<const CPed*>(targetEntity);
    const CPad* pad = CPad::ForIndex(0);
    fov = 70.0f;

    // 1. The search constants.
    testIdealPosition = false;
    const bool raised = chooserHeight > kChooserHeightOn;
    const int zoom = static_cast<int>(TheCamera.pedZoomLevel);
    // nearReach and farReach are multiples of testDistance. At zoom 2 the far search runs 1.35 *
    // 3.34973, about 4.52, and with the raised height 1.25 * 1.7016, about 2.13.
    float nearReach = 0.8f;  // A
    float farReach = 1.35f;  // B
    float sideAngle = 0.45f;
    float margin = 0.4325467f;
    if (raised) {
        nearReach = 0.55f;
        farReach = 1.25f;
        sideAngle = 0.9f;
        margin = 0.8825467f;
    } else if (zoom == 1 || zoom == 4) {
        nearReach = 1.25f;
        farReach = 1.6f;
    }
    float testDistance = zoom == 2 ? 3.34973f : zoom == 3 ? 4.704914f : 2.0905559f;
    if (raised)
        testDistance = 1.7016f;

    // 2.
    if (resetThisFrame) {
        // With the check frame forced, the obstacle search below runs on the first frame instead
        // of waiting for the next scheduled one.
        state.desiredBeta = 0.0f;
        autoTurnActive = false;
        state.turnTargetChosen = false;
        state.wasObstructed = false;
        state.lowerDelayed = false;
        isCheckFrame = true;
    }

    // 3. 4. The averaged target and the pivot 1.85 from it toward the source.
    CVector target = AverageTargetPosition(targetPosition + CVector(0.0f, 0.0f, targetHeightOffset));
    // The ground lift is added after averaging, so the stored history holds unlifted positions.
    // Step 13 takes the same amount off again.
    target.z += groundHeightAdjust;
    CVector pivot;
    // Only the direction of the old source survives from frame to frame. The pivot is set afresh
    // at a fixed distance, so a walking ped drags the camera along behind instead of carrying it
    // at a fixed heading.
    const CVector away(source.x - target.x, source.y - target.y, 0.0f);
    if (resetThisFrame && TheCamera.headingPreset)
        pivot = target + kPivotDistance * Direction(resetBeta);
    else if (away.x == 0.0f && away.y == 0.0f)
        pivot = target + CVector(1.0f, 1.0f, 0.0f);
    else
        pivot = target + kPivotDistance * Unit(away);
    distance = HorizontalDistance(pivot, target);

    // 5.
    beta = HeadingOf(pivot - target);
    if (TheCamera.placeBehindPlayer) {
        beta = kPi + targetHeading;
        isCheckFrame = true;
    }
    if (TheCamera.resetHeadingBehindPlayer) {
        beta = targetHeading;
        isCheckFrame = true;
    }
    WrapAnglePi(beta);
    const bool onTrain = PlayerRidesVehicleOfKind(VEHICLE_KIND_TRAIN);

    // 6. A gun fired turns the camera like the centre button.
    const int32_t weapon = GetTargetPedWeaponType();
    const bool firing = weapon != WEAPONTYPE_UNARMED && weapon != WEAPONTYPE_BASEBALLBAT &&
                        weapon != WEAPONTYPE_DETONATOR && pad->GetShoot() != 0;
    const bool centre = pad->GetCameraCentre();
    const bool behindWanted = centre || firing;

    // 7. The turn test, from a little below the averaged target.
    CVector testFrom = target;
    testFrom.z -= 0.1f;
    // With the raised height the test line starts at the unlifted level again, so that the ground
    // lift does not carry it over low obstacles.
    if (raised)
        testFrom.z -= groundHeightAdjust;
    float turn = 0.0f;
    bool turnFromFarSearch = false;
    bool obstructed = false;
    // Feels for a wall on one side by starting sideAngle to the left and to the right of base. A
    // turn results only when exactly one side gave an offset. If both or neither did, the answer
    // is 0, as a turn away from one wall would lead toward the other.
    const auto sideSearch = [&](float base) {
        const float r2 = FindClearAngleAbout(base, testFrom, nearReach * testDistance, sideAngle, true, false, false,
                                             true, false);
        const float r3 = FindClearAngleAbout(base, testFrom, nearReach * testDistance, -sideAngle, true, false, false,
                                             true, false);
        // Example: the line at +0.45 is blocked and comes clear after two steps, so r2 is about
        // -0.17, while r3 is 0. The camera turns by -0.17, away from the blocked side.
        if ((r2 != 0.0f) != (r3 != 0.0f))
            return r2 != 0.0f ? r2 : r3;
        return 0.0f;
    };
    if (behindWanted) {
        isCheckFrame = true;
        const float goal = kPi + targetHeading;
        const float r1 =
            FindClearAngleAbout(goal, testFrom, farReach * testDistance, 0.0f, true, false, false, true, false);
        if (r1 == 0.0f) {
            turn = sideSearch(goal);
        } else {
            // The margin carries the camera past the edge of the obstacle instead of stopping just
            // where the line comes clear: one step of 0.087 becomes 0.087 + 0.433, about 0.52.
            turn = r1 < 0.0f ? r1 - margin : r1 + margin;
            turnFromFarSearch = true;
        }
        // The goal is chosen once and then held while the button stays down, so small changes in
        // the search do not swing it about. It is replaced during the turn only when the way
        // straight behind the ped is clear.
        if (!state.turnTargetChosen) {
            state.desiredBeta = goal + turn;
            state.turnTargetChosen = true;
        } else if (turn == 0.0f) {
            state.desiredBeta = goal;
        }
        autoTurnActive = true;
    } else {
        const float r0 = FindClearAngle(testFrom, farReach * testDistance, 0.0f, true, false, false, true, false);
        // The side searches cost many line tests, so they wait for a check frame unless something
        // was in the way last frame or the raised height is on. A blocked view line, r0 not zero,
        // is acted on at once.
        if (isCheckFrame || state.wasObstructed || r0 != 0.0f || raised) {
            if (r0 != 0.0f) {
                turn = r0;
                turnFromFarSearch = true;
            } else {
                turn = sideSearch(beta);
                if (turn != 0.0f && chooserHeight > 0.0f)
                    TheCamera.SetKitNearClip(0.7f);
            }
            // Kept as wasObstructed for the next frame, so the search goes on each frame until the
            // camera is free.
            obstructed = turn != 0.0f || r0 != 0.0f;
        }
    }

    // 8. The share of the line toward the turn that is free.
    if (turn != 0.0f) {
        autoTurnActive = true;
        if (!behindWanted)
            state.desiredBeta = beta + turn;
        const float length = (turnFromFarSearch ? farReach : nearReach) * testDistance;
        // Stays 1 when the line is clear. The line is cast at beta - turn, the mirror image of the
        // turn about the present heading, and a hit gives the share of its length reached before
        // the obstacle.
        obstructionRatio = 1.0f;
        CCollisionPoint hit;
        if (length > 0.0f && CameraLineHit(targetPosition, targetPosition + length * Direction(beta - turn), hit))
            obstructionRatio = HorizontalDistance(hit.point, targetPosition) / length;
        obstructionRatio = std::clamp(obstructionRatio, 0.0f, 1.0f);
    }

    // 9. How fast it turns.
    float acceleration = 0.0f;
    float gain = 0.0f;
    // The shorter the free share, the faster the turn. At a share of 1, r squared is 0.0025 and
    // barely counts. At 0.5 it is 0.3025, giving an acceleration of about 0.15 and a gain of about
    // 0.41 without the raised height. At 0 both limits below apply.
    const float r = obstructionRatio - 1.05f;
    // Firing takes precedence over the centre button, so a shot during centring uses the rates of
    // the other branches.
    if (centre && !firing) {
        acceleration = 0.051f;
        gain = 0.18f;
    } else if (turn == 0.0f) {
        acceleration = raised ? 0.022f : 0.025f;
        gain = raised ? 0.04f : 0.09f;
    } else if (raised) {
        acceleration = 0.045f + 0.7f * r * r;
        gain = 0.15f + 1.6f * r * r;
    } else {
        acceleration = 0.045f + 0.35f * r * r;
        gain = 0.15f + 0.85f * r * r;
    }
    acceleration = std::fmin(acceleration, 0.3f);
    gain = std::fmin(gain, 0.65f);

    // 10. Walking off cancels a turn that only a blocked line of sight asked for.
    if (ped->m_nGait != GAIT_NONE && ped->m_nGait != GAIT_STILL && !behindWanted) {
        autoTurnActive = false;
        betaRate = 0.0f;
    }

    // 11. 12. The turn, then the requests and the train ride.
    bool placed = false;
    // A turn begun by a button goes on after its release while the ped stands still. Its progress
    // lives in source: each frame beta is read back from the camera's position and moved on a
    // little.
    if (autoTurnActive) {
        testIdealPosition = true;
        // On a reset there is no earlier position worth easing from, so the camera jumps to the
        // goal.
        if (resetThisFrame) {
            beta = state.desiredBeta;
            betaRate = 0.0f;
        } else {
            SmoothApproach(state.desiredBeta, beta, betaRate, gain, acceleration, true);
        }
        source.x = target.x + distance * std::cos(beta);
        source.y = target.y + distance * std::sin(beta);
        placed = true;
        float left = state.desiredBeta - beta;
        WrapAnglePi(left);
        // Within one degree the turn is finished. Clearing turnTargetChosen lets the next request,
        // or the same button still held, choose a fresh goal.
        if (std::fabs(left) < kDegree) {
            state.turnTargetChosen = false;
            autoTurnActive = false;
            betaRate = 0.0f;
        }
    }
    // Done after the smoothed turn so that a request or a train ride overrides it. If several
    // apply the last one wins, and the train comes last.
    if (TheCamera.placeBehindPlayer || TheCamera.resetHeadingBehindPlayer || onTrain) {
        if (TheCamera.placeBehindPlayer)
            beta = kPi + targetHeading;
        if (TheCamera.resetHeadingBehindPlayer)
            beta = targetHeading;
        if (onTrain) {
            beta = kPi + targetHeading;
            vehicleHeightAdjust = 0.0f;
            heightSmoothed = 0.0f;
            heightRate = 0.0f;
        }
        source.x = target.x + distance * std::cos(beta);
        source.y = target.y + distance * std::sin(beta);
        placed = true;
    }
    // With neither a turn nor a request, the camera takes the pivot's position and so keeps its
    // old direction from the target.
    if (!placed) {
        source.x = pivot.x;
        source.y = pivot.y;
        betaRate = 0.0f;
    }

    // 13. The height, backed away along the view line by the zoom distance.
    const float zoomDistance = TheCamera.pedZoomValue;
    // Works from the unlifted level, because the ground lift comes back in step 14 through
    // heightSmoothed and would otherwise count twice.
    const float base = target.z - groundHeightAdjust;
    const CVector baseTarget(target.x, target.y, base);
    // Example with a zoom distance of 2.5 and a pivot at 1.85: the camera starts 0.25 below base,
    // backing away along the line lowers it by a further 0.33, and the next term adds 0.75. It
    // ends about 0.17 above base and 4.33 away horizontally, before chooserHeight.
    source.z = base + (2.5f - zoomDistance) * 0.2f - 0.25f;
    const CVector towardTarget = Unit(baseTarget - source);
    source -= zoomDistance * towardTarget;
    source.z += (zoomDistance - 1.0f) * 0.5f + chooserHeight;

    // 14. The lift over what stands near.
    const float need = std::fmax(groundHeightAdjust + vehicleHeightAdjust, pedHeightAdjust);
    // The extra height still missing, since source.z already holds the zoom height. It can be
    // negative, which is why the lowering branch limits it to 0.
    const float wanted = targetPosition.z + need - source.z;
    if (wanted > heightSmoothed) {
        // The exact comparisons work because fmax returns one of its arguments unchanged. The
        // ground case below needs a vehicle share of zero, as otherwise the sum differs from
        // groundHeightAdjust.
        if (need == pedHeightAdjust && need > heightSmoothed)
            SmoothApproach(wanted, heightSmoothed, heightRate, 0.2f, 0.04f, false);
        else if (need == groundHeightAdjust && need > heightSmoothed && IsLiftingSurface(ped->lastContactSurface))
            SmoothApproach(wanted, heightSmoothed, heightRate, 0.4f, 0.05f, false);
        else
            SmoothApproach(wanted, heightSmoothed, heightRate, 0.2f, 0.025f, false);
        state.lowerDelayed = false;
    } else if (!state.lowerDelayed) {
        // The camera does not sink on the first frame that needs less height. It notes the time
        // and starts down once the clock has moved on, and more slowly than it rises, which damps
        // bobbing over brief obstacles.
        state.lowerDelayed = true;
        state.lowerDelayStart = CTimer::timeInMilliseconds;
    } else if (CTimer::timeInMilliseconds != state.lowerDelayStart) {
        SmoothApproach(std::fmax(wanted, 0.0f), heightSmoothed, heightRate, 0.2f, 0.01f, false);
    }
    source.z += heightSmoothed;

    // 15. Never inside a wall.
    if (behindWanted || turn != 0.0f || resetThisFrame || (raised && heightSmoothed > 0.001f)) {
        CCollisionPoint hit;
        if (CameraLineHit(baseTarget, source, hit)) {
            source = hit.point;
            if (HorizontalDistance(source, target) < 1.0f)
                TheCamera.SetKitNearClip(0.05f);
        }
    }

    // 16. 17.
    lookAt = baseTarget + CVector(0.0f, 0.0f, std::fmin(1.0f, 0.5f * heightSmoothed));
    front = lookAt - source;
    idealDistance = lastDistance = std::sqrt(front.x * front.x + front.y * front.y);
    ResetUpVector();
    // The requests are good for one frame. Left set, they would force the heading again on the
    // next one.
    TheCamera.placeBehindPlayer = 0;
    TheCamera.resetHeadingBehindPlayer = 0;
    state.wasObstructed = obstructed;
    resetThisFrame = false;
}

// Here beta and alpha are the direction of view itself and are changed by input, not read back
// from the camera's position. The source is then derived from them, so pulling the camera in for
// an obstacle does not disturb the player's aim.
void CCameraView::RunPedFollowMouse(const CVector& targetPosition, float targetHeading, float, float)
{
    if (!IsPedEntity(targetEntity))
        return;
    CPed* ped = static_cast<CPed*>(targetEntity);
    const CPad* pad = CPad::ForIndex(0);
    fov = 70.0f;

    // 1.
    if (resetThisFrame) {
        autoTurnActive = false;
        isCheckFrame = true;
        CPad::ClearMouseHistory();
        resetThisFrame = false;
    }

    // 2. 3. 4. Turn and pitch by the mouse or the look-around stick; a fade levels the pitch.
    const float fovScale = fov / 80.0f;
    float turnBy = 0.0f;
    float pitchBy = 0.0f;
    // Mouse movement is already an amount per frame, while a stick reading is a rate and has to be
    // multiplied by the time step. At a fov of 70 the scale is 0.875, so a stick reading of 100
    // turns by 0.0625 radians per unit of timeStep.
    if ((CPad::mouseNew.X != 0.0f || CPad::mouseNew.Y != 0.0f) && pad->DisabledFlags == 0) {
        turnBy = -2.5f * CPad::mouseNew.X * TheCamera.mouseLookScaleX * fovScale;
        pitchBy = 4.0f * CPad::mouseNew.Y * TheCamera.mouseLookScaleY * fovScale;
    } else {
        turnBy = -0.01f * static_cast<float>(pad->LookAroundLeftRight()) * 0.0714286f * fovScale * CTimer::timeStep;
        pitchBy = 0.01f * static_cast<float>(pad->LookAroundUpDown()) * 0.0428571f * fovScale * CTimer::timeStep;
    }
    // Replaces the player's pitch input while the screen is dark, moving alpha toward -0.22 by at
    // most 0.05 a frame: from 0.3 it steps by -0.05, from -0.20 by the remaining -0.02.
    if ((TheCamera.IsScreenFading() && TheCamera.GetScreenFadeStatus() == 1 && fadeAlphaByte > 45) ||
        fadeAlphaByte > 200)
        pitchBy = std::clamp(-0.22f - alpha, -0.05f, 0.05f);
    beta += turnBy;
    while (beta >= kTwoPi)
        beta -= kTwoPi;
    while (beta < 0.0f)
        beta += kTwoPi;
    // The lower limit stops short of straight down, where the view would lose its horizontal
    // direction.
    alpha = std::clamp(alpha + pitchBy, kLowestMousePitch, kPi / 4.0f);

    // 5. 6.
    const CVector target = AverageTargetPosition(targetPosition + CVector(0.0f, 0.0f, 0.8f));
    // Looking up puts the camera below the target, so it closes in three times as fast in angle:
    // 3.7 when level, about 3.43 at 10 degrees up and 1.7 from 30 degrees up. Looking down it
    // shrinks more gently, to 2.7 at 60 degrees.
    const float a = alpha > 0.0f ? std::fmin(3.0f * alpha, kHalfPi) : alpha;
    const float dist = 1.7f + 2.0f * std::cos(a);

    // 7.
    if (TheCamera.headingPreset)
        beta = HeadingOf(-Direction(resetBeta));
    if (TheCamera.placeBehindPlayer)
        beta = TheCamera.playerHeadingForReset;
    if (TheCamera.resetHeadingBehindPlayer)
        beta = kPi + TheCamera.playerHeadingForReset;
    if (PlayerRidesVehicleOfKind(VEHICLE_KIND_TRAIN))
        beta = targetHeading;

    // 8.
    front = CVector(std::cos(beta) * std::cos(alpha), std::sin(beta) * std::cos(alpha), std::sin(alpha));
    source = target - dist * front;
    lookAt = target;

    // 9. The line of sight, the target left out; a ped in the way pulls the camera in only when
    // little of the line lies behind it or the rest of the line is blocked too.
    const auto pullIn = [&](const CVector& point) {
        source = point;
        const float h = (point - target).Magnitude();
        // Keeps the near plane 0.3 short of the target, so at a distance of 0.8 it becomes 0.5,
        // with 0.05 as the floor.
        if (h < 1.2f)
            TheCamera.SetKitNearClip(std::fmax(0.05f, h - 0.3f));
    };
    // A shared static: the line starts inside the target and would hit it at once. It must be null
    // again after the last cast, or later casts elsewhere would pass through this entity.
    CWorld::sIgnoredEntity = targetEntity;
    CCollisionPoint hit;
    CEntity* hitEntity = nullptr;
    if (CWorld::CastLine(target, source, hit, hitEntity, true, true, true, true, false, true, true)) {
        const float h = (hit.point - target).Magnitude();
        // A ped within 1 of the camera is handled like a wall. One farther off may stand between
        // camera and target, provided that the rest of the line is clear. With dist 3.7 and a hit
        // at 2.5, 1.2 is left and the near plane goes to 0.85, just short of that ped.
        if (!IsPedEntity(hitEntity) || dist - h <= 1.0f) {
            pullIn(hit.point);
        } else {
            // The ped hit is left out of the second line as the target was of the first.
            CWorld::sIgnoredEntity = hitEntity;
            CCollisionPoint second;
            CEntity* secondEntity = nullptr;
            if (CWorld::CastLine(hit.point, source, second, secondEntity, true, true, true, true, false, true, true))
                pullIn(second.point);
            else
                TheCamera.SetKitNearClip(std::fmin(0.9f, dist - h - 0.35f));
        }
    }
    CWorld::sIgnoredEntity = nullptr;

    // 10. The near plane kept clear of what touches it.
    const float halfWidth = std::tan(fov * 0.5f * kDegree) * (CFrontendMenu::GetWideScreen() ? 16.0f * 1.05f / 9.0f
                                                                                             : 4.0f * 1.05f / 3.0f);
    float nearClip = KitNearClip();
    // halfWidth is half the picture's width at distance 1, enlarged by 5 percent. At a fov of 70
    // and 4:3 it is about 0.98, so a near plane at 0.9 gets a sphere of radius 0.88.
    float radius = nearClip * halfWidth;
    // Narrowing the plane or moving the camera can leave something else touching, so the test is
    // repeated, but at most six times to bound the cost per frame.
    for (int i = 0; i < 6; i++) {
        const CVector centreOfPlane = source + nearClip * front;
        CVector touch;
        if (!CWorld::FirstEntityTouchingSphere(centreOfPlane.x, centreOfPlane.y, centreOfPlane.z, radius, nullptr, true,
                                               true, false, true, false, true, &touch))
            break;
        const float offLine = CrossProduct(touch - source, front).Magnitude();
        // Picks the depth at which the picture is just as wide as the touched point is far from
        // the view line: a point 0.49 off the line gives 0.5.
        const float clip = std::clamp(offLine / halfWidth, 0.1f, nearClip);
        if (clip < nearClip) {
            nearClip = clip;
            TheCamera.SetKitNearClip(nearClip);
        }
        // When the plane cannot come closer, the camera moves 30 percent of the way to the target.
        // That step runs along the view line, so front and lookAt remain right.
        if (clip <= 0.1f)
            source += 0.3f * (target - source);
        radius = nearClip * std::tan(fov * 0.5f * kDegree);
    }

    // 11. A ped throwing pulls the near clip in.
    if (const kit::Clump* clump = ped->GetClump()) {
        bool throwing = false;
        for (const int32_t clip : {CLIP_WEAPON_PUMP, CLIP_WEAPON_THROW, CLIP_WEAPON_THROWU, CLIP_WEAPON_START_THROW})
            throwing = throwing || FindClipAssociation(clump, clip) != nullptr;
        const CPlayerPed* player = GetPlayerPed();
        if (throwing && player) {
            // The closer the camera, the nearer the plane: at 2.2 it is 0.42, and close up it
            // stops at 0.1.
            const float d = HorizontalDistance(source, player->matrix.GetPosition());
            if (d < 2.75f)
                TheCamera.SetKitNearClip(std::fmax(0.1f, d / 2.75f * 0.9f - 0.3f));
        }
    }

    // 12. 13. The ped in a free-turn state faces the way the camera looks.
    TheCamera.placeBehindPlayer = 0;
    TheCamera.resetHeadingBehindPlayer = 0;
    ResetUpVector();
    // The ped is not turned while the screen is almost fully faded. With a fade status of 0 the
    // limit is stricter, 100 instead of 250.
    if (ped->IsInFreeTurnState() && fadeAlphaByte < 250 &&
        (TheCamera.GetScreenFadeStatus() != 0 || fadeAlphaByte <= 100))
        TurnTargetPedToFront(front);
}

// ---- the obstacle heights -------------------------------------------------------------------------------

void CCameraView::UpdateObstacleHeights()
{
    // Runs after the view, so its results take effect in the next frame's view. The adjustments
    // are members, and a step skipped this frame leaves its earlier value standing.
    if (!IsPedEntity(targetEntity))
        return;
    CFollowViewState& state = followState;
    const CVector target = targetEntity->matrix.GetPosition();
    const CVector& camera = TheCamera.gamePosition;

    // 1.
    nearTrainSide = false;
    const CVector v = target - camera;
    // The horizontal distance from camera to ped, limited to 10 so that the probes below stay near
    // the ped when the camera is far away.
    const float reach = std::fmin(std::sqrt(v.x * v.x + v.y * v.y), 10.0f);
    const float a = ArcTangentXY(v.x, v.y);
    const CPlayerPed* player = GetPlayerPed();
    const bool inBoat = PlayerRidesVehicleOfKind(VEHICLE_KIND_BOAT);
    const int zoom = static_cast<int>(TheCamera.pedZoomLevel);

    // 2. A ped close to the camera.
    if (mode == PedFollow || mode == PedFight) {
        const CPed* nearest = nullptr;
        float nearestDistance = 0.0f;
        if (player) {
            for (const CPed* other : player->m_apNearbyPeds) {
                // The list is weeded of removed peds only when the player's ped next updates it.
                if (!other || !CPed::IsPointerValid(other) || other->m_nPedState == PED_DEAD)
                    continue;
                // Measured from the camera, not from the player: what counts is who could block
                // the view.
                const float d = HorizontalDistance(other->matrix.GetPosition(), camera);
                if (!nearest || d < nearestDistance) {
                    nearest = other;
                    nearestDistance = d;
                }
            }
        }
        pedHeightAdjust = 0.0f;
        if (nearest && nearestDistance < 2.1f) {
            // nearest can only be set when player exists, so player needs no test here. A height
            // difference of more than 1.2 counts as none, so a ped on another level does not move
            // the camera.
            float base = (nearest->m_aPedFlags[0] & 1) != 0 ? nearest->matrix.GetPosition().z - player->matrix.GetPosition().z
                                                              : 0.0f;
            if (base > 1.2f || base < -1.2f)
                base = 0.0f;
            if (mode == PedFollow) {
                // 0.4761905 is 1 / 2.1, so f runs from 0 at the edge to 1 at the camera. At a
                // distance of 1.05 and zoom 1 the height is 1.3 + 0.5 * 0.45 = 1.525 plus base.
                const float f = (2.1f - nearestDistance) * 0.4761905f;
                const float k = zoom == 1 ? 0.45f : zoom == 2 ? 0.35f : zoom == 3 ? 0.25f : 0.0f;
                pedHeightAdjust = 1.3f + base + f * k;
                const CVector w = nearest->matrix.GetPosition() - camera;
                // More than a quarter turn between the directions to this ped and to the target
                // means the ped stands behind the camera, which then goes a little higher.
                if (std::fabs(AngleBetweenPointsRad(w.x, w.y, v.x, v.y)) > kHalfPi)
                    pedHeightAdjust += 0.3f;
            } else {
                pedHeightAdjust = 1.3f + 0.5f + base;
            }
        }
    }

    // 3. A vehicle beside or behind the ped, on check frames.
    if ((mode == PedFollow || mode == PedFight) && isCheckFrame) {
        // The lines run from the ped back toward the camera and, while the distance is within the
        // limit, 1.25 beyond it. The side lines are 28 degrees off, to catch a vehicle the middle
        // one misses.
        const float length = 1.25f + reach;
        float tallest = -1.0f;
        for (const float k : {0.0f, 0.4886922f, -0.4886922f}) {
            CVector end = target - length * Direction(a + k);
            end.z = target.z - 0.15f;
            CCollisionPoint hit;
            CEntity* entity = nullptr;
            if (!CWorld::CastLine(target, end, hit, entity, false, true, false, false, false, false, false) ||
                !IsVehicleEntity(entity))
                continue;
            if (const CColModel* col = ColModelOf(entity))
                tallest = std::fmax(tallest, col->boundingBox.max.z - col->boundingBox.min.z);
            if (static_cast<const CVehicle*>(entity)->m_nVehicleKind == VEHICLE_KIND_TRAIN)
                nearTrainSide = true;
        }
        // Uses the full height of the tallest box found: 1.5 gives 1.6, or 2.35 in the fight view.
        // The starting value of -1 marks that none was found, which sets the adjustment to 0.
        vehicleHeightAdjust = tallest >= 0.0f ? 0.1f + tallest + (mode == PedFight ? 0.75f : 0.0f) : 0.0f;
    }

    // 4. 5. The ground behind the ped.
    if (mode == PedFollow || mode == PedFight || mode == PedAimView || mode == PedTowardPoint ||
        mode == FromStoredPoint) {
        const uint8_t standingOn = static_cast<const CPed*>(targetEntity)->lastContactSurface;
        // On a check frame, while a lift is active or on a lifting surface, the ground is probed.
        // With the raised height on or rain blocked at the player it is skipped, and the last
        // adjustment stays.
        if ((isCheckFrame || state.groundLiftActive || IsLiftingSurface(standingOn)) && chooserHeight < 0.0001f &&
            !CCullZoneSet::RainBlockedAtPlayer()) {
            const CVector probe = target - reach * Direction(a);
            groundHeightAdjust = 0.0f;
            float ground = 0.0f;
            uint8_t surface = 0;
            const bool found = BuildingSurfaceUnderOrOver(probe, ground, surface);
            // Example: with a clearance of 0.9 and ground 0.4 below the probe, the lift is 0.5.
            // The active flag falls only on a check frame, so probing goes on in between.
            if (found && probe.z - ground < state.groundClearance) {
                groundHeightAdjust = ground + state.groundClearance - probe.z;
                state.groundLiftActive = true;
            } else if (isCheckFrame) {
                state.groundLiftActive = false;
            }
            if (found && state.groundLiftActive) {
                // The listed surfaces get an extra amount that grows with the zoom level, and
                // their lift has no limit. On others it stops at 1.4, so a high building surface
                // under the probe cannot throw the camera upward.
                if (IsAnySurface(surface, {1, 2, 3, 4, 11, 26})) {
                    if (mode == PedFollow && zoom >= 1 && zoom <= 3)
                        groundHeightAdjust += zoom == 1 ? 0.2f : zoom == 2 ? 0.5f : 0.95f;
                } else {
                    groundHeightAdjust = std::fmin(groundHeightAdjust, 1.4f);
                }
            }
        }
    }

    // 6.
    if (inBoat) {
        // In a boat fixed values replace everything worked out above, so this must stay last.
        groundHeightAdjust = 0.0f;
        vehicleHeightAdjust = 1.0f;
        pedHeightAdjust = 0.0f;
    }
}

// ---- modes 18 and 3 -------------------------------------------------------------------------------------

void CCameraView::RunCarFollow(const CVector& targetPosition, float targetHeading, float, float)
{
    if (!IsVehicleEntity(targetEntity))
        return;
    // A model without a collision model has no size to follow it by: the view keeps still.
    const CColModel* col = ColModelOf(targetEntity);
    if (!col)
        return;
    CFollowViewState& state = followState;
    fov = 70.0f;

    if (resetThisFrame) {
        alphaRate = 0.0f;
        state.pitchGoal = 0.0f;
        state.pitchGain = 0.0f;
        state.pitchAcceleration = 0.0f;
        state.lowCeiling = false;
    }

    // The diagonal of the box's footprint sets how far back the camera stays, and its height sets
    // how far up the aim point lies.
    const CVector size = col->boundingBox.max - col->boundingBox.min;
    const float length = std::sqrt(size.x * size.x + size.y * size.y);
    const float boxHeight = size.z;

    const CVector target = targetPosition + CVector(0.0f, 0.0f, boxHeight - 0.1f);
    // Points from the camera to the vehicle, so a beta equal to the vehicle's heading means
    // standing right behind it.
    beta = HeadingOf(target - source);
    WrapAnglePi(alpha);
    WrapAnglePi(beta);
    distance = HorizontalDistance(source, target);

    // The order matters: the string fixes the horizontal distance, the pitch turns that distance
    // into a height, the swing moves the camera round at the same distance, and the last two
    // correct the finished position. front is taken after them so that it includes their
    // corrections.
    SetStringLength(target, length);
    UpdateCarFollowPitch(target, targetHeading, boxHeight);
    SwingBehindVehicle(target, targetHeading);
    PullInForLineOfSight(target, boxHeight, targetHeading);
    LiftOverVehicle(target);

    lookAt = target;
    front = Unit(target - source);
    ResetUpVector();
    resetThisFrame = false;
}

void CCameraView::RunCarFollowOnString(const CVector& targetPosition, float targetHeading, float, float)
{
    if (!IsVehicleEntity(targetEntity))
        return;
    fov = 70.0f;
    CVector target = targetPosition - CVector(0.0f, 0.0f, 0.2f);
    minDistance = 8.5f;
    maxDistance = 9.95f;

    // The floor keeps the division below away from zero when the camera stands exactly over the
    // target.
    const float d = std::fmax(HorizontalDistance(target, source), 0.002f);
    distance = d;
    beta = HeadingOf(target - source);
    // Between the two limits the camera stays put and the vehicle pulls away or closes up. Outside
    // them the offset is scaled: at 12 it is multiplied by 9.95 / 12, which keeps the direction
    // and so beta.
    if (d > maxDistance || d < minDistance) {
        const float keep = d > maxDistance ? maxDistance : minDistance;
        source.x = target.x + (source.x - target.x) * keep / d;
        source.y = target.y + (source.y - target.y) * keep / d;
    }

    // Raised only after the string has been applied, giving an aim point 0.6 above the vehicle's
    // position for the height and the line of sight.
    target.z += 0.8f;
    UpdateStringHeight(target);
    SwingBehindVehicle(target, targetHeading);
    PullInForLineOfSight(target, 1.2f, targetHeading);

    front = target - source;
    lookAt = target;
    resetThisFrame = false;
    ResetUpVector();
}

// ---- the car views' working routines --------------------------------------------------------------------

void CCameraView::SetStringLength(const CVector& target, float length)
{
    maxDistance = 0.1f + length + TheCamera.carZoomValue;
    // For a length of 5 the floor of 3.5 applies, as 0.6 * 5 is only 3. For a length of 8 the
    // minimum is 4.8.
    minDistance = std::fmax(3.5f, 0.6f * length);
    // On a reset the camera is pushed far out along its own direction, so that a horizontal offset
    // of 1 or more is cut back to exactly maxDistance below.
    if (resetThisFrame)
        source = target + (1.0f + maxDistance) * (source - target);

    float d = HorizontalDistance(target, source);
    if (d < 0.001f) {
        // Right over the target the offset has no direction, so the camera goes behind the vehicle
        // along its flattened forward vector.
        CVector forward = targetEntity->matrix.GetForward();
        forward.z = 0.0f;
        forward.Normalise();
        source = target - maxDistance * forward;
        d = HorizontalDistance(target, source);
    }
    if (d > maxDistance || d < minDistance) {
        const float keep = d > maxDistance ? maxDistance : minDistance;
        source.x = target.x + (source.x - target.x) * keep / d;
        source.y = target.y + (source.y - target.y) * keep / d;
    }
}

// Eases the camera round behind the vehicle, or jumps there on request, keeping its horizontal
// distance. Returns false when nothing asked for a swing.
bool CCameraView::SwingBehindVehicle(const CVector& target, float heading)
{
    const float d = HorizontalDistance(source, target);
    float diff = heading - beta;
    WrapAnglePi(diff);

    const CPhysicalEntity* vehicle = static_cast<const CPhysicalEntity*>(targetEntity);
    const float forwardSpeed = DotProduct(vehicle->matrix.GetForward(), vehicle->moveSpeed + vehicle->queuedMove);
    // Starts once the camera is more than 20 degrees off while the vehicle moves forward, and the
    // flag then stays set until less than 2 degrees are left. The gap between the limits stops the
    // swing from switching on and off.
    if (std::fabs(diff) > 0.3490658f && forwardSpeed > 0.02f && !TheCamera.switching)
        testIdealPosition = true;

    const CPad* pad = CPad::ForIndex(0);
    // No look button is held but the last look direction was not ahead: the player has just let
    // go, so the view returns behind the vehicle at once instead of swinging.
    if (!pad->GetLookBehindForCar() && !pad->GetLookBehindForPed() && !pad->GetLookLeft() && !pad->GetLookRight() &&
        lookDirection != LOOK_AHEAD)
        TheCamera.placeBehindPlayer = 1;

    const bool requested = TheCamera.headingPreset || TheCamera.placeBehindPlayer || TheCamera.resetHeadingBehindPlayer;
    if (!testIdealPosition && !requested)
        return false;

    const bool active = this == &TheCamera.GetActiveView();
    if (testIdealPosition || (requested && active)) {
        SmoothApproach(heading, beta, betaRate, 0.15f, 0.007f, true);
        // Only the active view may jump. The smoothed value is overwritten here, and with several
        // requests the preset heading wins, being tested last.
        if (active) {
            if (TheCamera.placeBehindPlayer)
                beta = heading;
            if (TheCamera.resetHeadingBehindPlayer)
                beta = kPi + heading;
            if (TheCamera.headingPreset)
                beta = resetBeta;
        }
        // Subtracted, because beta points from the camera to the vehicle.
        source.x = target.x - d * std::cos(beta);
        source.y = target.y - d * std::sin(beta);
        float left = heading - beta;
        WrapAnglePi(left);
        if (std::fabs(left) < 0.0349066f)
            testIdealPosition = false;
    }
    TheCamera.placeBehindPlayer = 0;
    TheCamera.resetHeadingBehindPlayer = 0;
    return true;
}

// Works out a goal for alpha on check frames and moves toward it on every frame. The camera's
// height comes from alpha + basePitch, so alpha is the departure from the pitch belonging to the
// zoom level.
void CCameraView::UpdateCarFollowPitch(const CVector& target, float heading, float boxHeight)
{
    CFollowViewState& state = followState;
    const float zoomDistance = std::fmax(TheCamera.carZoomValue, 0.1f);
    const int level = static_cast<int>(TheCamera.carZoomLevel);
    float basePitch = 0.0f;
    if (level == 1)
        basePitch = ArcTangentXY(23.0f, zoomDistance);
    else if (level == 2)
        basePitch = ArcTangentXY(10.8f, zoomDistance);
    else if (level == 3)
        basePitch = ArcTangentXY(7.0f, zoomDistance);
    const float d = HorizontalDistance(source, target);

    // The goal is stored as an absolute pitch but used as a difference, so between check frames
    // the approach continues toward the same pitch with the same rates.
    float goal = state.pitchGoal - alpha;
    float gain = state.pitchGain;
    float acceleration = state.pitchAcceleration;
    if (!isCheckFrame) {
        if (state.lowCeiling)
            TheCamera.SetKitNearClip(0.9f);
    } else {
        // The vehicle's slope, seen from where the camera stands.
        const CVector forward = targetEntity->matrix.GetForward();
        float slope = ArcTangentXY(std::sqrt(forward.x * forward.x + forward.y * forward.y), forward.z);
        WrapAnglePi(slope);
        const float c = std::cos(beta - heading);
        if (c > 0.0f)
            slope = -slope;
        // Seen from behind, a nose-down slope of 0.2 raises the camera's pitch by 0.2, while a
        // nose-up one lowers it by no more than 0.01. From the side the cosine is near 0 and the
        // slope has no effect.
        slope = std::fmax(slope * std::fabs(c), -0.01f);
        float delta = slope - alpha;
        WrapAnglePi(delta);
        constexpr float kDeadBand = 0.0314159f;
        // Departures under 1.8 degrees are ignored and larger ones shortened by that much, so a
        // delta of 0.05 becomes about 0.019 and small bumps do not rock the view.
        goal = delta >= kDeadBand ? delta - kDeadBand : delta < -kDeadBand ? delta + kDeadBand : 0.0f;
        gain = 0.15f;
        acceleration = 0.015f;

        // A ceiling over the vehicle and the ground under the camera.
        const float lowZ = target.z - 0.5f * boxHeight;
        bool overFound = false;
        const float over = FindGroundZFor3DCoord(target.x, target.y, lowZ, &overFound);
        // Probes 2.5 to either side of the vehicle. Without a surface over the camera, the one
        // over the vehicle counts only if a side probe found something too.
        const CVector side = 2.5f * Direction(HeadingOf(targetEntity->matrix.GetForward()) + kHalfPi);
        bool sideFound = false;
        bool found = false;
        FindGroundZFor3DCoord(target.x + side.x, target.y + side.y, lowZ, &found);
        sideFound = found;
        FindGroundZFor3DCoord(target.x - side.x, target.y - side.y, lowZ, &found);
        sideFound = sideFound || found;
        const float cameraZ = d * std::sin(alpha + basePitch) + target.z + chooserValue;
        bool groundFound = false;
        const float ground = CWorld::GroundHeightBelow(source.x, source.y, cameraZ, &groundFound);
        bool roofFound = false;
        float roof = 0.0f;
        float reference = target.z;
        if (groundFound) {
            roof = FindGroundZFor3DCoord(source.x, source.y, ground + boxHeight, &roofFound);
            reference = ground + 0.5f * boxHeight + boxHeight + 0.1f;
        }
        bool limited = false;
        float limit = 0.0f;
        if (roofFound) {
            // The highest pitch that leaves 1.5 free under the lower of the two surfaces. With
            // maxDistance 7 and a gap of 3 it is the arc tangent of 1.5 / 7, about 0.21. Later it
            // is kept from falling below -7 degrees.
            limit = ArcTangentXY(maxDistance, (overFound ? std::fmin(roof, over) : roof) - reference - 1.5f);
            limited = true;
        } else if (overFound && sideFound) {
            limit = ArcTangentXY(maxDistance, over - reference - 1.5f);
            limited = true;
        }
        if (limited) {
            WrapAnglePi(limit);
            limit = std::fmax(limit, -0.12217306f);
        }
        // A ceiling matters only if it lies below the usual pitch. The goal then brings alpha +
        // basePitch down to the limit, at twice the usual rates.
        if (limited && limit < basePitch) {
            state.lowCeiling = true;
            TheCamera.SetKitNearClip(0.9f);
            goal = limit - (alpha + basePitch);
            WrapAnglePi(goal);
            gain = 0.3f;
            acceleration = 0.03f;
        } else {
            state.lowCeiling = false;
            // The height the camera would reach if the goal were met, so rising ground is noticed
            // before the camera gets there.
            const float z = d * std::sin(alpha + goal + basePitch) + target.z + chooserValue;
            bool underFound = false;
            float under = CWorld::GroundHeightBelow(source.x, source.y, z, &underFound);
            if (!underFound) {
                under = std::fmin(FindGroundZFor3DCoord(source.x, source.y, z, &underFound), target.z + 3.5f);
            }
            if (underFound && z - under < 1.5f) {
                // The same flag also serves for ground close under the camera. It makes the frames
                // up to the next check repeat the near clip setting.
                state.lowCeiling = true;
                TheCamera.SetKitNearClip(0.9f);
                const float h = 1.5f + under - target.z;
                float pitch = alpha;
                if (d != 0.0f && h != 0.0f) {
                    pitch = ArcTangentXY(d, h);
                    WrapAnglePi(pitch);
                }
                goal = pitch - alpha;
            }
        }
        // Kept as an absolute pitch, since alpha will have moved by the time it is used again.
        state.pitchGoal = goal + alpha;
        state.pitchGain = gain;
        state.pitchAcceleration = acceleration;
    }

    WrapAnglePi(goal);
    SmoothApproach(alpha + goal, alpha, alphaRate, gain, acceleration, true);
    // Replaces the old height outright, so lifts added after this point have to be applied anew
    // each frame.
    source.z = d * std::sin(alpha + basePitch) + target.z + chooserValue;
}

void CCameraView::UpdateStringHeight(const CVector& target)
{
    CFollowViewState& state = followState;
    if (resetThisFrame) {
        alpha = 0.4363323f;
        alphaRate = 0.0f;
        state.stringGroundLift = 0.0f;
        state.stringGroundLiftRate = 0.0f;
    }
    // Eases between 25 degrees in the open and 14 degrees where rain is blocked. At a maxDistance
    // of 9.95 that puts the camera about 4.2 or 2.4 above the target.
    SmoothApproach(RainBlocked() ? 0.2443461f : 0.4363323f, alpha, alphaRate, 0.1f, 0.05f, true);
    source.z = target.z + maxDistance * std::sin(alpha);

    float lift = 0.0f;
    bool probed = false;
    uint8_t surface = 0;
    if (const CPlayerPed* player = GetPlayerPed(); player && player->m_bInVehicle) {
        groundHeightAdjust = 0.0f;
        float ground = 0.0f;
        probed = BuildingSurfaceUnderOrOver(source, ground, surface);
        // Keeps the camera 0.9 above the ground: with the surface 0.5 below it, the lift is 0.4.
        if (probed && source.z - ground < 0.9f) {
            lift = ground + 0.9f - source.z;
            state.stringGroundLiftActive = true;
        } else if (isCheckFrame) {
            state.stringGroundLiftActive = false;
        }
    }
    // The lift rises at once, so the camera does not sink into a slope, and falls smoothly when
    // the ground drops away.
    if (lift <= state.stringGroundLift)
        SmoothApproach(lift, state.stringGroundLift, state.stringGroundLiftRate, 0.27f, 0.1f, false);
    else
        state.stringGroundLift = lift;
    if (probed && !IsAnySurface(surface, {1, 2, 3, 4, 5, 11, 26}))
        state.stringGroundLift = std::fmin(state.stringGroundLift, 1.4f);
    source.z += state.stringGroundLift;
}

// Tests the line to the camera and, during a swing, the line to where the swing will end. Returns
// true when either was blocked and the source has been moved.
bool CCameraView::PullInForLineOfSight(const CVector& target, float heightOffset, float heading)
{
    CFollowViewState& state = followState;
    CVector from = target;
    if (mode == CarFollowOnString || mode == CarFollow)
        from.z += 0.5f * heightOffset;
    const bool fromVehicle = mode == CarFollow;
    const CVector vehicleAt = targetEntity->matrix.GetPosition();

    bool directBlocked = false;
    bool idealBlocked = false;
    float directReach = 0.0f;
    float idealReach = 0.0f;
    CCollisionPoint hit;
    // After a hit the test runs every frame until the line is clear. Otherwise it waits for a
    // check frame, and the function returns false in between.
    if (isCheckFrame || state.pullInBlocked) {
        directBlocked = CameraLineHit(fromVehicle ? vehicleAt : from, source, hit);
        if (directBlocked) {
            directReach = HorizontalDistance(from, hit.point);
        } else if (testIdealPosition) {
            // The point straight behind the vehicle at the present distance and height. Testing it
            // early lets the camera close in before the swing reaches the obstacle.
            CVector ideal = from - HorizontalDistance(from, source) * Direction(heading);
            ideal.z = source.z;
            idealBlocked = CameraLineHit(fromVehicle ? vehicleAt : from, ideal, hit);
            if (idealBlocked)
                idealReach = HorizontalDistance(from, hit.point);
        }
        state.pullInBlocked = directBlocked || idealBlocked;
        if (state.pullInBlocked)
            state.pullInHit = hit.point;
    }
    if (!directBlocked && !idealBlocked)
        return false;

    if (directBlocked) {
        // The string view takes the whole hit point, height included. The other one slides in
        // along beta and keeps its own height.
        if (mode == CarFollowOnString) {
            source = hit.point;
        } else {
            source.x = from.x - directReach * std::cos(beta);
            source.y = from.y - directReach * std::sin(beta);
        }
    } else {
        // Nothing blocks the present view yet, so the distance shrinks gradually instead of at
        // once.
        SmoothApproach(idealReach, distance, distanceRate, 0.2f, 0.025f, false);
        source.x = from.x - distance * std::cos(beta);
        source.y = from.y - distance * std::sin(beta);
    }
    // On a reset the camera goes straight to the hit, and the smoothing restarts from rest so that
    // no old speed carries over.
    if (resetThisFrame) {
        distance = HorizontalDistance(source, from);
        distanceRate = 0.0f;
        source.x = hit.point.x;
        source.y = hit.point.y;
    }
    return true;
}

// Raises the camera when another vehicle stands between it and the followed one. It has to run
// after the source is final, as the line and the missing height are both measured from there.
void CCameraView::LiftOverVehicle(const CVector& target)
{
    CFollowViewState& state = followState;
    float lift = 0.0f;
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    // The followed vehicle itself is left out: the line starts inside it.
    CWorld::sIgnoredEntity = targetEntity;
    if (CWorld::CastLine(target, source, hit, entity, false, true, false, false, false, false, false)) {
        // The box's top plus 1, taken from the target's height: with a top of 0.8 and the camera 1
        // above the target, the lift is 0.8. A camera already higher gets none.
        if (const CColModel* col = ColModelOf(entity))
            lift = std::fmax(0.0f, col->boundingBox.max.z + 1.0f + target.z - source.z);
    }
    CWorld::sIgnoredEntity = nullptr;
    // Runs even when nothing was hit, so an earlier lift sinks back to 0 gradually.
    SmoothApproach(lift, state.vehicleLift, state.vehicleLiftRate, 0.2f, 0.025f, false);
    source.z += state.vehicleLift;
}
