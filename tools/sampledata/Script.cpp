// The mission script "data\main.scm", assembled from the source below. The main thread makes the
// player on the west pavement of the north-south road at x -50, facing north, hands pad 0 the
// control and the camera's follow view behind it, parks two saloons at the kerbs, lets the
// population and the traffic fill the streets at their full densities, declares the mission flag
// and the courier contact, starts the clock keeper and puts the courier's contact on the radar: a
// marker on the pavement 20 units ahead of the player. A player who walks into the marker while no
// mission runs starts the courier run (mission 0): the taxi parked across the road is named and
// marked; once the player sits in it, the drop point up the road goes on the radar, the pager and
// the on-screen countdown start, and stopping at the drop within 60 s passes the run ($1000, a
// passed mission and progress in the statistics); a wrecked taxi or the time run out fail it with
// their reason, and the contact offers it again. A player who comes to the street corner at
// (50, 50) while no mission runs sees the stake-out there once (mission 1, the cutscene
// "B1_STAKE"), and one who comes to the junction at (-150, -150) the chase once (mission 2, the
// recorded chase cars round the roads).
#include "sampledata/Script.h"

#include <string>

#include "sampledata/SampleData.h"
#include "support/ScriptAssembler.h"

namespace sample {

namespace {

// The main thread, first in the script: the start of a new game and the missions' offers. Other
// script sources of the city start their threads here, with a START_NEW_SCRIPT line each before
// "offer:".
constexpr const char* kMainThread = R"(
GLOBAL onMission courierFlag courierRuns courierPassed minutes courierBlip player stakeSeen
GLOBAL stakePlayer stakeCop stakeFace stakeTime chaseSeen
GLOBAL contactBlip courierCar courierTime courierFails courierResult parkedNorth parkedSouth
    SCRIPT_NAME "main"
; A new game: the player on the west pavement of the road at x -50 in row 1 (clear of the lamp posts at the kerb), facing north along
; it, in control, the camera behind; the HUD and the radar show over the city.
    CREATE_PLAYER 0 -58.0 -225.0 -100.0 $player
    SET_PLAYER_HEADING $player 0.0
    SET_PLAYER_CONTROL $player 1
    SET_CAMERA_BEHIND_PLAYER
    RESTORE_CAMERA_WITH_CUT
    SET_PED_DENSITY_MULTIPLIER 1.0
    SET_CAR_DENSITY_MULTIPLIER 1.0
; Two saloons parked at the west kerb, facing north: one just ahead of the player, one a block on.
    WAIT 0
    REQUEST_MODEL 90
    REQUEST_MODEL 110
    LOAD_ALL_MODELS_NOW
    CREATE_CAR 90 -52.5 -212.0 -100.0 $parkedNorth
    SET_CAR_HEADING $parkedNorth 0.0
    CREATE_CAR 90 -52.5 -140.0 -100.0 $parkedSouth
    SET_CAR_HEADING $parkedSouth 0.0
    DECLARE_MISSION_FLAG $onMission
    DECLARE_MISSION_FLAG_FOR_CONTACT 0 $courierFlag
    DECLARE_BASE_BRIEF_ID_FOR_CONTACT 0 100
    SET_TOTAL_PROGRESS 3
    ADD_BLIP_FOR_COORD -58.0 -205.0 0.0 $contactBlip
    START_NEW_SCRIPT keeper 1000
offer:
    WAIT 0
    IS_INT_VAR_EQUAL_TO_NUMBER $onMission 0
    GOTO_IF_FALSE offer
    IS_INT_VAR_GREATER_THAN_NUMBER $stakeSeen 0
    GOTO_IF_TRUE chase
    LOCATE_PLAYER_ANY_MEANS_2D $player 50.0 50.0 4.0 4.0 0
    GOTO_IF_FALSE chase
    LOAD_AND_LAUNCH_MISSION_INTERNAL 1
    GOTO offer
chase:
    IS_INT_VAR_GREATER_THAN_NUMBER $chaseSeen 0
    GOTO_IF_TRUE courier
    LOCATE_PLAYER_ANY_MEANS_2D $player -150.0 -150.0 4.0 4.0 0
    GOTO_IF_FALSE courier
    LOAD_AND_LAUNCH_MISSION_INTERNAL 2
    GOTO offer
; The courier's contact: its marker on the pavement while the run is not passed; a player on foot
; in it starts the run.
courier:
    IS_INT_VAR_GREATER_THAN_NUMBER $courierPassed 0
    GOTO_IF_TRUE offer
    LOCATE_PLAYER_ON_FOOT_3D $player -58.0 -205.0 1.25 1.5 1.5 2.0 1
    GOTO_IF_FALSE offer
    LOAD_AND_LAUNCH_MISSION_INTERNAL 0
    GOTO offer
)";

// The other threads, which the main thread starts.
constexpr const char* kThreads = R"(
; The city's minutes from timer A, one for every length of local 0 in milliseconds.
keeper:
    SCRIPT_NAME "keeper"
    SET_LVAR_INT @16 0
tick:
    WAIT 250
    IS_INT_LVAR_GREATER_OR_EQUAL_TO_INT_LVAR @16 @0
    GOTO_IF_FALSE tick
    SUB_INT_LVAR_FROM_INT_LVAR @16 @0
    ADD_VAL_TO_INT_VAR $minutes 1
    GOTO tick
)";

// The missions, numbered from 0 in their order here; other script sources append theirs behind.
constexpr const char* kMissions = R"(
MISSION
; The courier run: the contact's call, the taxi across the road named and marked, then, with the
; player in it, the drop point up the road on the radar, the pager's message and 60 s on the
; countdown. Stopping at the drop in the taxi passes the run; a wrecked taxi or the time run out
; fail it, each with its reason. Should the player be wasted or busted on the way, the run comes
; back behind its GOSUB without being passed. Whatever the end, the taxi is left to the city and
; the contact's marker comes back while the run is not passed.
    SCRIPT_NAME "courier"
    SET_VAR_INT $onMission 1
    SET_VAR_INT $courierFlag 1
    SET_VAR_INT $courierResult 0
    ADD_VAL_TO_INT_VAR $courierRuns 1
    REMOVE_BLIP $contactBlip
    PRINT_BIG "COURIER" 3000 2
    CREATE_CAR 110 -47.5 -195.0 -100.0 $courierCar
    SET_CAR_HEADING $courierCar 0.0
    ADD_BLIP_FOR_CAR $courierCar $courierBlip
    PRINT_NOW "COUR_CR" 5000 1
; The contact's call, heard wherever the player is.
    LOAD_MISSION_AUDIO "bk1_1"
call:
    WAIT 0
    HAS_MISSION_AUDIO_LOADED
    GOTO_IF_FALSE call
    PLAY_MISSION_AUDIO
    GOSUB run
    GOTO finish
run:
    WAIT 0
    IS_CAR_DEAD $courierCar
    GOTO_IF_TRUE wrecked
    IS_PLAYER_IN_CAR $player $courierCar
    GOTO_IF_FALSE run
    REMOVE_BLIP $courierBlip
    ADD_BLIP_FOR_COORD -47.5 -110.0 0.0 $courierBlip
    SET_VAR_INT $courierTime 60000
    DISPLAY_ONSCREEN_TIMER $courierTime
    ADD_PAGER_MESSAGE "COUR_PG" 140 100 0
    PRINT_NOW "COUR_GO" 5000 1
drive:
    WAIT 0
    IS_CAR_DEAD $courierCar
    GOTO_IF_TRUE wrecked
    IS_INT_VAR_GREATER_THAN_NUMBER $courierTime 0
    GOTO_IF_FALSE late
    LOCATE_STOPPED_PLAYER_IN_CAR_3D $player -47.5 -110.0 0.0 4.0 6.0 3.0 1
    GOTO_IF_FALSE drive
    IS_PLAYER_IN_CAR $player $courierCar
    GOTO_IF_FALSE drive
; The one who takes the parcel answers from the drop point.
    LOAD_MISSION_AUDIO "bk1_2"
    SET_MISSION_AUDIO_POSITION -47.5 -110.0 1.0
answer:
    WAIT 0
    HAS_MISSION_AUDIO_LOADED
    GOTO_IF_FALSE answer
    PLAY_MISSION_AUDIO
    SET_VAR_INT $courierPassed 1
    SET_VAR_INT $courierResult 1
    RETURN
wrecked:
    PRINT_NOW "COUR_FW" 5000 1
    SET_VAR_INT $courierResult 2
    RETURN
late:
    PRINT_NOW "COUR_FT" 5000 1
    SET_VAR_INT $courierResult 3
    RETURN
finish:
    REMOVE_BLIP $courierBlip
    CLEAR_ONSCREEN_TIMER $courierTime
    MARK_CAR_AS_NO_LONGER_NEEDED $courierCar
    IS_INT_VAR_GREATER_THAN_NUMBER $courierPassed 0
    GOTO_IF_FALSE failed
    PRINT_BIG "M_PASS" 5000 1
    PRINT_WITH_NUMBER_NOW "COUR_PD" 1000 5000 1
    ADD_SCORE $player 1000
    REGISTER_MISSION_PASSED "COURIER"
    ADD_TO_PROGRESS_MADE 1
    PLAY_MISSION_PASSED_TUNE 1
    GOTO over
failed:
    PRINT_BIG "M_FAIL" 5000 1
    ADD_VAL_TO_INT_VAR $courierFails 1
    ADD_BLIP_FOR_COORD -58.0 -205.0 0.0 $contactBlip
over:
    SET_VAR_INT $onMission 0
    SET_VAR_INT $courierFlag 0
    MISSION_HAS_FINISHED
    TERMINATE_THIS_SCRIPT
MISSION
; The stake-out: the officer's model and the player's talking face loaded, the cutscene at the
; corner with the player and the officer in it, played to its end and cleared again.
    SCRIPT_NAME "stake"
    SET_VAR_INT $onMission 1
    REQUEST_MODEL 1
    REQUEST_MODEL 247
    LOAD_ALL_MODELS_NOW
    LOAD_CUTSCENE "B1_STAKE"
    SET_CUTSCENE_OFFSET 50.0 50.0 0.125
    CREATE_CUTSCENE_OBJECT 0 $stakePlayer
    SET_CUTSCENE_ANIM $stakePlayer "player"
    CREATE_CUTSCENE_OBJECT 1 $stakeCop
    SET_CUTSCENE_ANIM $stakeCop "cop"
    CREATE_CUTSCENE_HEAD $stakePlayer 247 $stakeFace
    SET_CUTSCENE_HEAD_ANIM $stakeFace "PLAYER"
    START_CUTSCENE
play:
    WAIT 0
    GET_CUTSCENE_TIME $stakeTime
    HAS_CUTSCENE_FINISHED
    GOTO_IF_FALSE play
    CLEAR_CUTSCENE
    MARK_MODEL_AS_NO_LONGER_NEEDED 1
    MARK_MODEL_AS_NO_LONGER_NEEDED 247
    SET_VAR_INT $stakeSeen 1
    SET_VAR_INT $onMission 0
    MISSION_HAS_FINISHED
    TERMINATE_THIS_SCRIPT

MISSION
; The chase: the police car and the taxis race round the city's roads along their recorded paths
; for the 80 s the paths hold, stand a few seconds on their last frames and are cleared away.
    SCRIPT_NAME "chase"
    SET_VAR_INT $onMission 1
    START_CHASE_SCENE 1.0
    WAIT 85000
    STOP_CHASE_SCENE
    SET_VAR_INT $chaseSeen 1
    SET_VAR_INT $onMission 0
    MISSION_HAS_FINISHED
    TERMINATE_THIS_SCRIPT
)";

// The whole source, in the order the assembler needs: the main thread, the other threads, the
// missions.
const std::string& Source()
{
    static const std::string source = std::string(kMainThread) + kThreads + kMissions;
    return source;
}

void WriteScript(SampleFolder& folder)
{
    test::AssembledScript script;
    std::string error;
    if (!test::AssembleScript(Source(), script, error)) {
        folder.Fail("cannot assemble data/main.scm: " + error);
        return;
    }
    folder.Write("data/main.scm", script.Text());
}

const SampleFamily gScript("script", 500, WriteScript);

}  // namespace

const char* SampleMainScript()
{
    return Source().c_str();
}

}  // namespace sample
