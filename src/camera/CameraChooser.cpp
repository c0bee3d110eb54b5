// The view chooser: at the start of every camera frame it decides the mode of the active view from
// what the camera follows, the zoom buttons, garages, water, the player's state, aiming and fighting
// and what scripts asked for, and gets there by a cut or a smooth switch.
#include <cmath>
#include <initializer_list>

#include "camera/Camera.h"
#include "camera/CameraMaths.h"
#include "core/GameLevel.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "gameplay/Garage.h"
#include "gameplay/Garages.h"
#include "loading/ModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "save/Replay.h"
#include "script/MovieEditor.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CullZoneSet.h"
#include "world/World.h"

// Carries the mode chosen at the end of ChooseMode into the next frame as its starting value. Zero
// means nothing has been chosen yet, so the active view's own mode is used instead.
int16_t CCamera::wantedMode = 0;
// The player's state as of the last chooser run, kept so that the arrest and death rules can tell
// the first frame of a state from later ones. It is not updated while the target is a train.
int32_t CCamera::lastPlayerPedState = PED_NONE;
// Set once the fixed fight viewpoint has been worked out, so that it stays put while the ped and
// the aim point move. ChooseMode clears it in any frame that ends with a mode other than
// FromStoredPoint.
bool CCamera::fightViewPlaced = false;
float CCamera::fightDistance = 2.0f;
// The on-foot zoom goal inside a close zone, used when no script zoom is set.
float CCamera::zoneZoomTarget = 0.5f;

namespace {

// Car level 5 and on-foot level 4 have no entry in the tables below. The chooser checks the level
// before indexing, and at those levels the zoom target keeps its previous value.
constexpr float kPi = kCameraPi;

// The car zoom levels 0..5 and the on-foot levels 1..4.
constexpr float kCarZoomTargets[] = {0.0f, 0.05f, 1.9f, 3.9f, 1.0f};
constexpr float kPedZoomTargets[] = {0.0f, 0.25f, 1.5f, 2.9f};
// Compared with the top of the model's collision box, so it is a height in model space and not a
// world height.
constexpr float kTallVehicleHeight = 3.026f;

bool IsAnyOf(int16_t mode, std::initializer_list<int16_t> modes)
{
    for (const int16_t m : modes) {
        if (m == mode)
            return true;
    }
    return false;
}

bool IsFirstPersonWeapon(int16_t mode)
{
    // A range test: it relies on the five weapon modes having consecutive values in the enum, with
    // no other mode between them.
    return mode >= FirstPersonWeapon1 && mode <= FirstPersonWeapon5;
}

// The views that look through the ped's eyes or a sight.
bool IsFirstPersonView(int16_t mode)
{
    return IsAnyOf(mode, {SniperAim, HeadAim, InVehicle, HeadAimB, HeadAimC}) || IsFirstPersonWeapon(mode);
}

// A value moves toward its goal by 0.12 of a time step each frame and stops on it.
void Approach(float& value, float goal)
{
    // With a time step of 1, going from 1.9 to 3.9 takes 17 frames: sixteen steps cover 1.92 and
    // the last one is clamped to the goal. The clamp keeps the value from swinging around the
    // goal.
    const float step = 0.12f * CTimer::timeStep;
    if (value < goal)
        value = std::fmin(value + step, goal);
    else if (value > goal)
        value = std::fmax(value - step, goal);
}

bool RainBlocked()
{
    // Cover over either the camera or the player is enough, since a view from above would be
    // blocked in both cases.
    return CCullZoneSet::RainBlockedAtCamera() || CCullZoneSet::RainBlockedAtPlayer();
}

bool HeldFirstPersonWithMouseLook(int16_t wanted)
{
    // Callers skip PlaceBehindPlayer when this holds, so that a direction steered with the mouse
    // is not thrown away by a cut.
    return IsAnyOf(wanted, {PedFollow, HeadAimB, SniperAim, HeadAim}) && CFrontendMenu::IsMouseLookOn();
}

}  // namespace

// ---- the cut ------------------------------------------------------------------------------------------

void CCamera::CutToMode(int16_t mode, bool useStoredTarget)
{
    // The fields are filled in after Init, so they stand whatever Init writes. The view takes its
    // own copies of the camera's target and fixed source.
    CCameraView& view = GetActiveView();
    view.Init();
    view.mode = mode;
    jumpCut = 1;
    view.storedTargetPos = lookAtPoint;
    view.targetEntity = targetEntity;
    view.fixedSource = fixedSource;
    view.useStoredTarget = useStoredTarget;
    // The zoom values jump to their targets here; otherwise Approach would still be moving them
    // and the new view would open with a visible zoom.
    carZoomValue = carZoomTarget;
    pedZoomValue = pedZoomTarget;
    // A cut also ends any smooth switch that is still running, which is why the chooser may cut in
    // the middle of one.
    switching = 0;
    switchFromBlend = 0;
    // The camera's pointer and the view's pointer are separate variables, so both are registered
    // with the entity.
    if (targetEntity) {
        targetEntity->WatchPointer(&targetEntity);
        targetEntity->WatchPointer(&view.targetEntity);
    }
}

// ---- the garage view ----------------------------------------------------------------------------------

void CCamera::ChooseGarageView(int16_t& wanted, bool onFoot)
{
    // On foot the follow view is already wanted and the look-around and fight views chosen
    // before this must stand: leaving sends the ped back to its follow view only from the garage
    // view itself.
    auto leave = [&]() {
        // Read before the flag is cleared, because the on-foot case below depends on whether the
        // garage view was on when leaving began.
        const bool wasOn = garageViewOn != 0;
        if (garageViewOn) {
            garageViewEnded = 1;
            garageViewOn = 0;
        }
        // For a car or bike this is also the normal source of CarFollow: it replaces the mode
        // carried over from the last frame even when no garage was involved, and the zoom level
        // rules then refine it.
        if (!onFoot)
            wanted = CarFollow;
        else if (wasOn)
            wanted = PedFollow;
    };
    if (!targetEntity) {
        leave();
        return;
    }
    const CVector target = targetEntity->matrix.GetPosition();
    // In a vehicle the zone stays null, so only a garage can bring up the fixed view there.
    const CAttributeZone* zone = onFoot ? CCullZoneSet::PlayerInsideFlag02Zone() : nullptr;

    // The ped inside the one box of the second level where the locked mouse view keeps following.
    if (onFoot && CGameLevel::GetCurrentLevel() == 2 && GetActiveView().IsTargetLocked() && target.x >= 18.0f &&
        target.x <= 83.0f && target.y >= -390.0f && target.y <= -305.0f)
        zone = nullptr;

    // Forgetting the placement here lets the next garage or zone compute its own viewpoint. The
    // later exit keeps it, so stepping out of the box while still near the garage returns to the
    // same viewpoint.
    if (!CGarages::IsPointNearGarage(target) && !zone) {
        leave();
        garageViewPlaced = 0;
        return;
    }

    const bool held = followsPlayer || (!onFoot && controllerKind == 2);
    // The view stands outside the garage's door looking in: 13 from the box's middle towards its
    // first door (towards the target without one); inside a 0x02 zone on foot, without a garage,
    // 3.75 from the zone's middle on the side of the ped.
    if (!garageViewPlaced && held && (currentGarage || zone)) {
        // For a garage spanning 0 to 10 in x and y with its door at (5, 10), the centre is (5, 5),
        // the direction becomes (0, 1) and the source lands at (5, 18).
        CVector centre;
        CVector toward;
        float reach = 13.0f;
        float top = 0.0f;
        if (const CGarage* garage = currentGarage) {
            centre = CVector(garage->CentreX(), garage->CentreY(), (garage->z1 + garage->z2) * 0.5f);
            toward = garage->door1 ? CVector(garage->door1X - centre.x, garage->door1Y - centre.y, 0.0f)
                                   : CVector(target.x - centre.x, target.y - centre.y, 0.0f);
            top = garage->z2;
        } else {
            centre = CVector((zone->minX + zone->maxX) * 0.5f, (zone->minY + zone->maxY) * 0.5f,
                             (zone->minZ + zone->maxZ) * 0.5f);
            toward = CVector(target.x - centre.x, target.y - centre.y, 0.0f);
            reach = 3.75f;
            top = zone->maxZ;
        }
        // The z part is zero in all the cases above, so the reach is purely horizontal. The height
        // taken from the centre is replaced below.
        toward.Normalise();
        CVector source = centre + reach * toward;
        bool found = false;
        const float ground = FindGroundZFor3DCoord(target.x, target.y, target.z, &found);
        // With ground at 10 the view stands at 13.1. If no ground is found under the target, the
        // height falls back to just below the target's own position.
        source.z = found ? ground + 3.1f : target.z - 0.2f;
        // At on-foot level 4 the height follows the ped instead, but is capped at the top of the
        // garage or zone so the view does not rise above it.
        if (onFoot && pedZoomLevel == 4.0f)
            source.z = std::fmin(target.z + 2.1f, top);
        SetFixedView(source, CVector());
        garageViewPlaced = 1;
    }

    // The viewpoint is placed as soon as the target is near, but the view is not switched on until
    // the camera is inside a garage or the ped is in a zone.
    const bool inside = CGarages::IsCameraInGarage() || zone;
    if (!inside || !held || !garageViewPlaced) {
        leave();
        return;
    }
    wanted = FixedPoint;
    garageViewOn = 1;
}

// ---- the fight view -----------------------------------------------------------------------------------

void CCamera::ChooseFightView(int16_t& wanted)
{
    const CPlayerPed* player = GetPlayerPed();
    const CPed* opponent = player ? player->m_pFightOpponent : nullptr;
    // Without an opponent the mode chosen so far is left untouched, even though an aim mode was
    // requested.
    if (!opponent)
        return;
    const bool opponentDown = opponent->m_nPedState == PED_DYING || opponent->m_nPedState == PED_DEAD;
    // The reach for a downed opponent depends on the zoom: 2.25 at level 1, 4.0 at the others. It
    // serves both as the distance limit and as how far out the viewpoint is placed.
    const float limit = opponentDown ? (pedZoomLevel == 1.0f ? 2.25f : 4.0f) : fightDistance;
    wanted = aimModeRequest;

    const CCameraView& view = GetActiveView();
    const CVector ped = player->matrix.GetPosition();
    const float distance = HorizontalDistance(ped, aimPoint);
    const float towardAim = ArcTangentXY(aimPoint.x - ped.x, aimPoint.y - ped.y);
    if (view.mode != PedAimView) {
        // Wrapping matters near the half turn: an aim at 170 degrees and a front at -170 differ by
        // 340, which wraps to -20 and counts as in front.
        float difference = towardAim - HeadingOf(view.front);
        WrapAnglePi(difference);
        if (std::fabs(difference) < kPi / 2.0f && distance < 3.5f && aimPoint.z >= ped.z - 1.0f)
            wanted = PedTowardPoint;
    }
    // A running switch is not interrupted unless the view is already FromStoredPoint; otherwise
    // the mode would drop out during its own switch.
    if ((wanted == PedTowardPoint || wanted == PedAimView) && (!switching || view.mode == FromStoredPoint) &&
        distance < limit && opponentDown) {
        wanted = FromStoredPoint;
        if (!fightViewPlaced) {
            // The viewpoint lies on the line from the ped towards the aim point: at angle 0 with a
            // limit of 4 it is offset by (4, 0, 1.15) from the ped.
            CVector source = ped + CVector(limit * std::cos(towardAim), limit * std::sin(towardAim), 1.15f);
            CCollisionPoint hit;
            CEntity* entity = nullptr;
            // If something stands between the ped and the viewpoint, the view moves in to the
            // point of contact, so that the obstacle does not hide the ped.
            if (CWorld::CastLine(ped, source, hit, entity, true, false, false, true, false, false, false))
                source = hit.point;
            SetFixedView(source, CVector());
            fightViewPlaced = true;
        }
    }
}

// ---- the chooser --------------------------------------------------------------------------------------

void CCamera::ChooseMode()
{
    CCameraView& view = GetActiveView();
    CPlayerPed* player = GetPlayerPed();
    const CPad* pad = CPad::ForIndex(0);
    // Until a rule has chosen a mode the view keeps its own.
    int16_t wanted = wantedMode != 0 ? wantedMode : view.mode;

    // 1. This frame's flags start clear.
    cinematicVehicleWanted = 0;
    // These flags describe one frame. garageViewEnded, for example, is set by ChooseGarageView and
    // read further down by the cinematic and cut rules, so a leftover value would suppress them a
    // frame too long.
    headingPreset = 0;
    fixedViewActive = 0;
    garageViewEnded = 0;
    leftTrainCamera = 0;
    tallVehicleView = 0;
    if (!view.targetEntity && !targetEntity)
        SetTargetWatched(player);

    // 2. The check frame.
    if (++chooserCounter > chooserPeriod)
        chooserCounter = 1;
    // The counter runs from 1 to chooserPeriod; with a period of 3 it goes 1, 2, 3, 1. The close
    // zone is looked up on the last count, and inCloseZone holds its value in between.
    chooserCheckFrame = chooserCounter == chooserPeriod;
    if (chooserCheckFrame)
        inCloseZone = CCullZoneSet::PlayerFlag01();

    // 3.
    if (followsPlayer && player)
        player->flags.isVisible = true;

    const bool zoomButtons =
        CReplay::Mode != CReplay::MODE_PLAYBACK && (followsPlayer || controllerKind == 2) && !letterboxOn;

    // 4. What the target asks for.
    bool trainTarget = false;
    // During a user pause the target rules are skipped and trainTarget stays false, while the
    // arrest, death and switching rules below still run.
    if (!CTimer::userPause) {
        trainTarget = IsVehicleEntity(targetEntity) &&
                      static_cast<const CVehicle*>(targetEntity)->m_nVehicleKind == VEHICLE_KIND_TRAIN;
        // The target is no longer a train but the train camera is still on: control goes back to
        // the player before the new target is handled in the same frame.
        if (trainCameraOn && !trainTarget) {
            RestoreToPlayer();
            leftTrainCamera = 1;
            trainCameraOn = 0;
            DisableLetterbox();
        }

        if (trainTarget) {
            ProcessTrainCamera();
        } else if (IsVehicleEntity(targetEntity)) {
            const CVehicle* vehicle = static_cast<const CVehicle*>(targetEntity);
            if (zoomButtons) {
                if (pad->CycleCameraModeJustDown())
                    carZoomLevel -= 1.0f;
                if (pad->CycleCameraModeDownJustDown())
                    carZoomLevel += 1.0f;
            }
            // The level wraps in a close zone too: it stays 0..5 (a saved game keeps it).
            if (carZoomLevel > 5.0f)
                carZoomLevel = 0.0f;
            else if (carZoomLevel < 0.0f)
                carZoomLevel = 5.0f;
            if (inCloseZone && carZoomLevel != 0.0f && carZoomLevel != 4.0f)
                wanted = CarFollow;

            const int32_t kind = vehicle->m_nVehicleKind;
            // Must run before the level tests below, which read garageViewOn. It sets either
            // FixedPoint or CarFollow, so an earlier choice for a car or bike does not survive it.
            if (kind == VEHICLE_KIND_CAR || kind == VEHICLE_KIND_BIKE)
                ChooseGarageView(wanted, false);
            else if (kind == VEHICLE_KIND_BOAT)
                wanted = BoatFollow;

            const int level = static_cast<int>(carZoomLevel);
            if (level == 0 && !garageViewOn)
                wanted = InVehicle;
            if (level >= 0 && level <= 4)
                carZoomTarget = kCarZoomTargets[level];
            if (level == 4 && !garageViewOn)
                wanted = TopDownVehicle;

            // A car whose collision box reaches the height limit is shown from inside in these
            // zones, at whatever zoom level is set, unless the garage view is on.
            if (kind == VEHICLE_KIND_CAR && !garageViewOn && CCullZoneSet::PlayerFlag04() && garageDoorClosed == 0) {
                const CModelInfo* info = vehicle->GetModelInfo();
                if (info && info->colModel && info->colModel->boundingBox.max.z >= kTallVehicleHeight) {
                    wanted = InVehicle;
                    tallVehicleView = 1;
                }
            }
            // The view from above gives way under cover, and the view from inside takes its place.
            if (wanted == TopDownVehicle && (CCullZoneSet::PlayerFlag04() || RainBlocked()))
                wanted = InVehicle;

            // A script's zoom comes first, then the close zone's, then the one from the level. The
            // value glides to the winner, so entering a zone does not make the view jump.
            Approach(carZoomValue, scriptCarZoomSet ? scriptCarZoom : inCloseZone ? -0.65f : carZoomTarget);
            SmoothApproach(inCloseZone ? 0.65f : 0.0f, view.chooserValue, view.chooserValueRate, 0.1f, 0.25f, false);

            if (view.IsTargetInWater() && kind != VEHICLE_KIND_BOAT && !IsPedEntity(view.targetEntity))
                wanted = HeadingFollow;
        } else if (IsPedEntity(targetEntity)) {
            // Unlike in a vehicle, presses inside a close zone are ignored on foot and the level
            // stays as it was.
            if (zoomButtons && !inCloseZone) {
                const bool first = pad->CycleCameraModeJustDown();
                const bool second = pad->CycleCameraModeDownJustDown();
                // With control method 0 a press toggles between levels 1 and 4. Both buttons in
                // the same frame cancel out: 1 becomes 4 and then 1 again.
                if (CFrontendMenu::GetControlMethod() == 0) {
                    for (const bool press : {first, second}) {
                        if (press)
                            pedZoomLevel = pedZoomLevel == 1.0f ? 4.0f : 1.0f;
                    }
                } else {
                    if (first)
                        pedZoomLevel -= 1.0f;
                    if (second)
                        pedZoomLevel += 1.0f;
                }
                if (pedZoomLevel > 4.0f)
                    pedZoomLevel = 1.0f;
                else if (pedZoomLevel < 1.0f)
                    pedZoomLevel = 4.0f;
            }
            // On foot the carried-over mode is dropped each frame, so the views below last just as
            // long as their conditions hold.
            wanted = PedFollow;

            // Looking around on foot with the second stick.
            if (followsPlayer && !letterboxOn && !view.IsTargetLocked()) {
                if (pad->LookAroundLeftRight() != 0 || pad->LookAroundUpDown() != 0) {
                    lookAroundOn = 1;
                    lookAroundTime = CTimer::timeInMilliseconds;
                } else {
                    const CPadState& state = pad->NewState;
                    const bool walking = pad->GetPedWalkLeftRight() != 0 || pad->GetPedWalkUpDown() != 0;
                    const bool faceButton = state.FaceButton1 != 0 || state.FaceButton2 != 0 ||
                                            state.FaceButton3 != 0 || state.FaceButton4 != 0;
                    // The look-around outlives the stick by 2850 ms: with the last input at 10000
                    // it ends once the clock passes 12850, or earlier when the player walks or
                    // presses a face button.
                    if (walking || faceButton || CTimer::timeInMilliseconds - lookAroundTime > 2850)
                        lookAroundOn = 0;
                }
            }
            if (!player || !player->IsInControl())
                lookAroundOn = 0;
            if (lookAroundOn)
                wanted = InVehicle;

            const int level = static_cast<int>(pedZoomLevel);
            if (level >= 1 && level <= 3)
                pedZoomTarget = kPedZoomTargets[level];
            Approach(pedZoomValue, scriptPedZoomSet ? scriptPedZoom : inCloseZone ? zoneZoomTarget : pedZoomTarget);
            SmoothApproach(inCloseZone ? 0.7f : 0.0f, view.chooserHeight, view.chooserHeightRate, 0.1f, 0.025f, false);

            if (!lookAroundOn && player && !CFrontendMenu::IsMouseLookOn()) {
                const int32_t slot = player->m_nCurrentWeaponSlot;
                // A slot outside the weapon array reads as type 0, which keeps the index in
                // bounds.
                const int32_t weapon =
                    slot >= 0 && slot < CPed::kWeaponSlots ? static_cast<int32_t>(player->m_aWeapons[slot].type) : 0;
                if (player->m_nPedState == PED_FIST_FIGHT || (weapon == 1 && player->m_nPedState == PED_ATTACK))
                    wanted = PedFight;
            }

            // Comes after the look-around and fight choices, which it replaces only when the
            // garage view is on. The water and top-down rules follow and can still override it.
            ChooseGarageView(wanted, true);
            if (view.IsTargetInWater() && IsPedEntity(view.targetEntity))
                wanted = HeadingFollow;
            if (level == 4 && !CCullZoneSet::PlayerFlag04() && !RainBlocked() && !lookAroundOn && !garageViewOn)
                wanted = TopDownPed;

            // Aiming and fighting.
            if (!pad->GetTarget() && aimModeRequest != HeadAimC)
                ClearAimModeRequest();
            if (aimModeRequest != 0 && !CCullZoneSet::PlayerInsideFlag02Zone()) {
                const bool armed = view.GetTargetPedWeaponType() != 0;
                if (IsAnyOf(aimModeRequest, {SniperAim, HeadAim, HeadAimB, HeadAimC}) || armed) {
                    // While the ped is heading for a car, an unarmed request for one of the listed
                    // aim modes falls back to PedFollow, unless the view is from above.
                    if (player && player->m_nPedState == PED_SEEK_CAR)
                        wanted = wanted == TopDownPed || armed ? aimModeRequest : static_cast<int16_t>(PedFollow);
                    else
                        wanted = aimModeRequest;
                } else if (wanted != TopDownPed) {
                    ChooseFightView(wanted);
                }
            }
        }
    }

    if (!trainTarget) {
        // 5. The arrest.
        const int32_t playerState = player ? player->m_nPedState : PED_NONE;
        // Tested against the previous state, so the arrest view is tried in the first frame of the
        // arrest and not again. A player seated in a vehicle at level 0 keeps the inside view.
        if (playerState == PED_BEING_ARRESTED && lastPlayerPedState != PED_BEING_ARRESTED &&
            (IsPedEntity(targetEntity) || (IsVehicleEntity(targetEntity) && carZoomLevel != 0.0f))) {
            bool placed = false;
            if (!switching) {
                CCameraView& arrest = views[1];
                arrest.resetThisFrame = true;
                if (IsPedEntity(targetEntity)) {
                    placed = arrest.RunArrestView();
                    wanted = ArrestPed;
                } else {
                    placed = arrest.RunArrestVehicleView();
                    wanted = ArrestVehicle;
                }
            }
            // Reached when a switch is running or no arrest view could be placed; the current mode
            // is then kept.
            if (!placed)
                wanted = view.mode;
        }

        // 6. The death view: from the first frame dead only when nothing is found below the ped;
        // once in it, it stays.
        if (playerState == PED_DEAD) {
            // A null player reads as PED_NONE, so the player pointer can be used freely in this
            // branch.
            if (view.mode == DeadPed) {
                wanted = DeadPed;
            } else if (lastPlayerPedState != PED_DEAD) {
                bool found = false;
                const CVector& at = player->matrix.GetPosition();
                FindGroundZFor3DCoord(at.x, at.y, at.z, &found);
                if (!found)
                    wanted = DeadPed;
            }
        }
        lastPlayerPedState = playerState;
    }

    // 7. A restore with a cut.
    if (restoreWithCut) {
        // The ped-relative placement has to come before the cut, which starts the view afresh.
        // Rule 10 reads the view's mode after this, so it compares against the restored one.
        if (!HeldFirstPersonWithMouseLook(wanted))
            PlaceBehindPlayer();
        CutToMode(requestedMode, false);
        restoreWithCut = 0;
    }

    // 8. The cinematic camera.
    const bool cinematicAllowed =
        !(trainCameraOn || IsAnyOf(wanted, {PedTowardPoint, DeadPed, PedAimView, SniperAim, HeadAim, HeadingFollow,
                                            ArrestPed, ArrestVehicle, HeadAimB, FromStoredPoint, PedFight, HeadAimC}) ||
          IsFirstPersonWeapon(wanted) || controllerKind == 1 || garageViewEnded || garageViewOn);
    // Decides in rule 11 between a cut and a smooth switch. A garage view that interrupts the
    // cinematic camera sets it here, ahead of the other cut rules.
    bool cut = false;
    if (IsVehicleEntity(targetEntity) && carZoomLevel == 5.0f)
        cinematicVehicleWanted = 1;
    if (cinematicVehicleWanted && cinematicAllowed) {
        ChooseCinematicMode();
    } else {
        ClearCinematicStarted();
        if (garageViewOn && cinematicVehicleWanted)
            cut = true;
        // The zoom has left the cinematic step: its last shot gives the camera back at once, so
        // that the view of the new step is chosen in this frame.
        if (!cinematicVehicleWanted && controllerKind == 2)
            RestoreToPlayer();
    }

    // While the player is not followed, the mode chosen above is not applied; only a requested
    // change is, smoothly for style 1 and by a cut for style 2.
    if (!followsPlayer) {
        // 9. A script or a cutscene holds the camera.
        if (modeChangeRequested && switchStyle == 1) {
            if (switching)
                StartTransitionFromBlend(requestedMode);
            else
                StartTransition(requestedMode);
        } else if (modeChangeRequested && switchStyle == 2) {
            CutToMode(requestedMode, scriptTargetHeld != 0);
        }
    } else {
        // 10. A cut or a smooth switch.
        const int16_t active = view.mode;
        const bool pedTarget = IsPedEntity(targetEntity);
        // Going into a view from above or from inside is a cut, since there is no sensible path
        // between the two positions. Moving between the two top-down views, or from DeadPed to one
        // of them, is left to a smooth switch.
        if (IsAnyOf(wanted, {TopDownVehicle, InVehicle, TopDownPed}) &&
            !(wanted == TopDownVehicle && IsAnyOf(active, {TopDownPed, DeadPed})) &&
            !(wanted == TopDownPed && IsAnyOf(active, {TopDownVehicle, DeadPed})))
            cut = true;
        if (IsAnyOf(wanted, {CarFollow, BoatFollow}) && IsAnyOf(active, {TopDownVehicle, InVehicle, TopDownPed}))
            cut = true;
        if (wanted == FixedPoint && active == TopDownVehicle)
            cut = true;
        if (pedTarget && (IsAnyOf(wanted, {InVehicle, HeadAimB, SniperAim, HeadAim, HeadAimC, ArrestPed, ArrestVehicle}) ||
                          IsFirstPersonWeapon(wanted)))
            cut = true;
        if (wanted == FixedPoint && garageViewOn && IsVehicleEntity(targetEntity) &&
            ((IsFirstPersonView(active) || active == TopDownPed) || CCullZoneSet::PlayerInsideFlag02Zone()))
            cut = true;
        if (wanted == PedFollow && !garageViewEnded &&
            (IsAnyOf(active, {TopDownVehicle, DeadPed, 30, ArrestPed, ArrestVehicle, TopDownPed}) ||
             IsFirstPersonView(active))) {
            cut = true;
            if (IsFirstPersonView(active) && IsPedEntity(view.targetEntity)) {
                CPed* ped = static_cast<CPed*>(view.targetEntity);
                // The ped is turned to where its eyes were looking. Angles are measured from the x
                // axis while a heading of 0 faces +y, hence the quarter turn: a front of (0, 1)
                // gives heading 0. The wanted heading is set too, so the ped does not turn back.
                ped->m_fHeading = ArcTangentXY(view.front.x, view.front.y) - kPi / 2.0f;
                ped->m_fWantedHeading = ped->m_fHeading;
            }
            // The follow view starts on the side the old view came from: the camera's bearing from
            // the ped after a top-down view, otherwise opposite to the front. A front at angle 0
            // puts the camera at pi, behind the ped.
            headingPreset = 1;
            if (active == TopDownPed && player)
                view.resetBeta = ArcTangentXY(view.source.x - player->matrix.GetPosition().x,
                                              view.source.y - player->matrix.GetPosition().y);
            else
                view.resetBeta = HeadingOf(view.front) + kPi;
        }
        if (wanted == PedFight && active == InVehicle)
            cut = true;
        if (wanted != active && !view.targetEntity)
            cut = true;
        // The movie editor overrides all earlier choices, so this must stay after them.
        if (CMovieEditor::active)
            wanted = DebugFreeB;

        // 11. Apply.
        if ((!switching || cut) && wanted != active) {
            if (cut) {
                // An active garage view has its own fixed source, so it is not placed behind the
                // player.
                if (!(garageViewOn && !garageViewEnded) && !HeldFirstPersonWithMouseLook(wanted))
                    PlaceBehindPlayer();
                CutToMode(wanted, scriptTargetHeld != 0);
                modeChangeRequested = 0;
            } else if (!switchBlocked) {
                StartTransition(wanted);
            }
        } else if (wanted == active && wanted == FixedPoint && garageViewOn && view.targetEntity != targetEntity) {
            if (switching)
                StartTransitionFromBlend(FixedPoint);
            else
                StartTransition(FixedPoint);
        } else if (switching && wanted != active) {
            // While a switch to an aiming view is under way, a ped 17.5 or more from the camera
            // blocks further switches, so the blend is not restarted over that distance.
            if (pedTarget && HorizontalDistance(targetEntity->matrix.GetPosition(), GetPosition()) >= 17.5f &&
                (wanted == PedAimView || wanted == PedTowardPoint))
                switchBlocked = 1;
            if (wanted != PedFight && active != PedFight && !switchBlocked)
                StartTransitionFromBlend(wanted);
        }
    }

    // 12. The view's target, and the player's ped hidden in the views from its own eyes.
    modeChangeRequested = 0;
    // Fetched again because a switch above may have changed which view is active.
    CCameraView& shown = GetActiveView();
    if (!shown.targetEntity)
        shown.SetTarget(targetEntity);
    if (player) {
        // Step 3 made the ped visible earlier in the frame while it is followed; this is the final
        // word, so a ped hidden for its own eyes reappears as soon as the mode changes.
        const bool ownEyes = IsAnyOf(shown.mode, {InVehicle, SniperAim, HeadAimB, HeadAim}) && shown.targetEntity == player;
        player->flags.isVisible = !(ownEyes || shown.mode == CutscenePath);
    }
    // Uses the verdict from rule 8, so a mode that rules out the cinematic camera also takes the
    // camera back from it.
    if (!cinematicAllowed && controllerKind == 2)
        RestoreToPlayer();

    if (wanted != FromStoredPoint)
        fightViewPlaced = false;
    wantedMode = wanted;
}
