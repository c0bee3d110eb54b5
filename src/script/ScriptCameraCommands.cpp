// The camera, fade and screen commands: scripts hand the camera over and take it back, fix it at a
// point, shake it, fade the screen, switch the letterbox and the motion blur and read the debug
// view. Every one of them goes through the game's camera.
#include <bit>

#include "camera/Camera.h"
#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "vehicles/Vehicle.h"
#include "world/World.h"

namespace {

// The controller kind of a script that holds the camera.
constexpr int32_t kScriptController = 1;

int32_t* Args()
{
    return CTheScripts::scriptArgs;
}

float FloatArg(int i)
{
    return std::bit_cast<float>(CTheScripts::scriptArgs[i]);
}

void SetFloatArgs(const CVector& v)
{
    CTheScripts::scriptArgs[0] = std::bit_cast<int32_t>(v.x);
    CTheScripts::scriptArgs[1] = std::bit_cast<int32_t>(v.y);
    CTheScripts::scriptArgs[2] = std::bit_cast<int32_t>(v.z);
}

CVector PointArgs(int first)
{
    return CVector(FloatArg(first), FloatArg(first + 1), FloatArg(first + 2));
}

}  // namespace

int8_t CScriptThread::ProcessCameraCommand(int32_t command)
{
    switch (command) {
    case 3:  // SHAKE_CAMERA
        CollectArguments(1);
        if (!mFaulted)
            TheCamera.StartShake(static_cast<float>(Args()[0]) * 0.001f);
        return 0;
    case 310:  // SHAKE_CAMERA_WITH_POINT
        CollectArguments(4);
        if (!mFaulted)
            TheCamera.StartShakeAtPoint(static_cast<float>(Args()[0]) * 0.001f, FloatArg(1), FloatArg(2), FloatArg(3));
        return 0;
    case 343:    // POINT_CAMERA_AT_PLAYER
    case 344:    // POINT_CAMERA_AT_CAR
    case 345: {  // POINT_CAMERA_AT_CHAR
        CollectArguments(3);
        if (mFaulted)
            return 0;
        CEntity* entity = nullptr;
        if (command == 343) {
            const int32_t player = Args()[0];
            if (player < 0 || player >= CPlayerState::kPlayerCount) {
                Fault("a player outside 0..3");
                return 0;
            }
            CPlayerPed* ped = gPlayers[player].ped;
            entity = ped && ped->m_bInVehicle && ped->m_pVehicle ? static_cast<CEntity*>(ped->m_pVehicle) : ped;
        } else if (command == 344) {
            entity = CPools::GetVehicle(Args()[0]);
        } else {
            entity = CPools::GetPed(Args()[0]);
        }
        // A handle whose ped or vehicle is gone hands the camera to nobody.
        if (entity)
            TheCamera.TakeControl(entity, static_cast<int16_t>(Args()[1]), static_cast<int16_t>(Args()[2]),
                                  kScriptController);
        return 0;
    }
    case 346:  // RESTORE_CAMERA
        TheCamera.RestoreToPlayer();
        return 0;
    case 351:  // SET_FIXED_CAMERA_POSITION
        CollectArguments(6);
        if (!mFaulted)
            TheCamera.SetFixedView(PointArgs(0), PointArgs(3));
        return 0;
    case 352: {  // POINT_CAMERA_AT_POINT
        CollectArguments(4);
        if (mFaulted)
            return 0;
        CVector point = PointArgs(0);
        if (point.z <= -100.0f)
            point.z = CWorld::GroundHeightAt(point.x, point.y);
        TheCamera.TakeControlAtPoint(point, static_cast<int16_t>(Args()[3]), kScriptController);
        return 0;
    }
    case 361:  // SET_FADING_COLOUR
        CollectArguments(3);
        if (!mFaulted)
            TheCamera.SetFadeColour(static_cast<uint8_t>(Args()[0]), static_cast<uint8_t>(Args()[1]),
                                    static_cast<uint8_t>(Args()[2]));
        return 0;
    case 362:  // DO_FADE
        CollectArguments(2);
        if (!mFaulted)
            TheCamera.StartFade(static_cast<float>(Args()[0]) * 0.001f, static_cast<int16_t>(Args()[1]));
        return 0;
    case 363:  // GET_FADING_STATUS
        UpdateCompareFlag(TheCamera.IsScreenFading());
        return 0;
    case 675:  // SWITCH_LETTERBOX
        CollectArguments(1);
        if (mFaulted)
            return 0;
        if (Args()[0] != 0)
            TheCamera.EnableLetterbox();
        else
            TheCamera.DisableLetterbox();
        return 0;
    case 747:  // RESTORE_CAMERA_WITH_CUT
        TheCamera.RestoreToPlayerWithCut();
        return 0;
    case 810: {  // SET_CAMERA_ZOOM
        CollectArguments(1);
        if (mFaulted)
            return 0;
        const int16_t mode = TheCamera.GetActiveView().mode;
        if (mode == PedFollow)
            TheCamera.SetScriptPedZoom(static_cast<int16_t>(Args()[0]));
        else if (mode == CarFollow)
            TheCamera.SetScriptCarZoom(static_cast<int16_t>(Args()[0]));
        return 0;
    }
    case 883:  // SET_CAMERA_BEHIND_PLAYER
        TheCamera.PlaceBehindPlayer();
        return 0;
    case 884:  // SET_MOTION_BLUR
        // The script gives the kind alone: no colour and no alpha of its own, whatever the camera
        // held (the kinds with a colour of their own bring it when the blur is drawn).
        CollectArguments(1);
        if (!mFaulted)
            TheCamera.SetMotionBlur(0, 0, 0, 0, Args()[0]);
        return 0;
    case 968:  // SET_CAMERA_IN_FRONT_OF_PLAYER
        TheCamera.ResetHeadingBehindPlayer();
        return 0;
    case 1053:  // SET_NEAR_CLIP
        CollectArguments(1);
        if (!mFaulted)
            TheCamera.SetNearClipOverride(FloatArg(0));
        return 0;
    case 1108:  // GET_DEBUG_CAMERA_COORDINATES
    case 1109:  // GET_DEBUG_CAMERA_FRONT_VECTOR
    case 1123:  // GET_DEBUG_CAMERA_POINT_AT
    {
        const CCameraView& debug = TheCamera.views[CCameraState::kDebugView];
        SetFloatArgs(command == 1108 ? debug.source : command == 1109 ? debug.front : debug.source + debug.front);
        StoreResults(3);
        return 0;
    }
    case 1120:  // SET_CAMERA_TRANSITION_TIMING
        CollectArguments(2);
        if (!mFaulted) {
            // The operand is the share of the first phase; the camera takes both phases in percent.
            const float fraction = FloatArg(0);
            TheCamera.SetTransitionTiming(100.0f * fraction, 100.0f * (1.0f - fraction),
                                          static_cast<uint32_t>(Args()[1]));
        }
        return 0;
    default:
        return -1;
    }
}
