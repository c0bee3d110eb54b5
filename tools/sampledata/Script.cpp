// The mission script "data\main.scm", assembled from the source below. The main thread puts the
// camera over the city, makes the player on the street before it, declares the mission flag and
// the courier contact, starts the clock keeper
// and offers the courier run (mission 0), with its title, briefs, blip and two mission
// recordings, whenever no mission runs, until it has been passed once. A player who comes to the
// street corner at (50, 50) while no mission runs sees the stake-out there once (mission 1, the
// cutscene "B1_STAKE"), and one who comes to the junction at (-150, -150) the chase once (mission
// 2, the recorded chase cars round the roads).
#include "sampledata/Script.h"

#include <string>

#include "sampledata/SampleData.h"
#include "support/ScriptAssembler.h"

namespace sample {

namespace {

constexpr const char* kMainScript = R"(
GLOBAL onMission courierFlag courierRuns courierPassed minutes courierBlip player stakeSeen
GLOBAL stakePlayer stakeCop stakeFace stakeTime chaseSeen
    SCRIPT_NAME "main"
; A new game opens above the street of the north-south road between block columns 2 and 3
; (x -50), south in row 1, looking north along it at the buildings on both sides; the player
; stands on the road's west half ahead, on the ground.
    SET_FIXED_CAMERA_POSITION -47.5 -245.0 12.0 0.0 0.0 0.0
    POINT_CAMERA_AT_POINT -50.0 -160.0 3.0 2
    CREATE_PLAYER 0 -53.0 -225.0 -100.0 $player
    DECLARE_MISSION_FLAG $onMission
    DECLARE_MISSION_FLAG_FOR_CONTACT 0 $courierFlag
    DECLARE_BASE_BRIEF_ID_FOR_CONTACT 0 100
    START_NEW_SCRIPT keeper 1000
offer:
    WAIT 500
    IS_INT_VAR_EQUAL_TO_NUMBER $onMission 0
    GOTO_IF_FALSE offer
    IS_INT_VAR_GREATER_THAN_NUMBER $stakeSeen 0
    GOTO_IF_TRUE courier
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
courier:
    IS_INT_VAR_GREATER_THAN_NUMBER $courierPassed 0
    GOTO_IF_TRUE offer
    LOAD_AND_LAUNCH_MISSION_INTERNAL 0
    GOTO offer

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

MISSION
; The courier run: three drops a second apart, each told by a brief, with the drop point on the
; radar, the contact's call at the start and an answer from the drop point. Should the player be wasted or busted on the way, the run comes back behind its GOSUB
; without being passed.
    SCRIPT_NAME "courier"
    SET_VAR_INT $onMission 1
    SET_VAR_INT $courierFlag 1
    ADD_VAL_TO_INT_VAR $courierRuns 1
    PRINT_BIG "COURIER" 3000 2
    ADD_BLIP_FOR_COORD -50.0 -160.0 3.0 $courierBlip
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
    SET_LVAR_INT @0 0
drop:
    WAIT 1000
    ADD_VAL_TO_INT_LVAR @0 1
    PRINT_WITH_NUMBER_NOW "COUR_DR" @0 1000 1
    IS_INT_LVAR_GREATER_OR_EQUAL_TO_NUMBER @0 3
    GOTO_IF_FALSE drop
; The one who takes the last drop answers from the drop point.
    LOAD_MISSION_AUDIO "bk1_2"
    SET_MISSION_AUDIO_POSITION -50.0 -160.0 3.0
answer:
    WAIT 0
    HAS_MISSION_AUDIO_LOADED
    GOTO_IF_FALSE answer
    PLAY_MISSION_AUDIO
    SET_VAR_INT $courierPassed 1
    RETURN
finish:
    REMOVE_BLIP $courierBlip
    IS_INT_VAR_GREATER_THAN_NUMBER $courierPassed 0
    GOTO_IF_FALSE over
    PRINT_BIG "M_PASS" 3000 1
over:
    SET_VAR_INT $onMission 0
    SET_VAR_INT $courierFlag 0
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

void WriteScript(SampleFolder& folder)
{
    test::AssembledScript script;
    std::string error;
    if (!test::AssembleScript(kMainScript, script, error)) {
        folder.Fail("cannot assemble data/main.scm: " + error);
        return;
    }
    folder.Write("data/main.scm", script.Text());
}

const SampleFamily gScript("script", 500, WriteScript);

}  // namespace

const char* SampleMainScript()
{
    return kMainScript;
}

}  // namespace sample
