// CMovieEditor: the scene editor, a development tool for staging small scenes in the running game
// with the second pad. The user places up to five actors and five vehicles at a world cursor,
// gives them orders, places the camera, and records each step as one of at most 20 commands,
// which can be saved to "DATA\movie.dat", loaded and played back. It runs only while active, and
// only ResetMovie (the editor's own load, the end of a playback, tests) makes it active.
//
// Pad 1 drives it: the d-pad walks the command menu, face button 2 starts and confirms a command,
// face button 4 cancels it, the first shoulder buttons pick the previous and the next actor,
// vehicle, model or weapon, and the left stick moves the cursor across the ground.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CPed;
class CVehicle;
class CEntity;

// One recorded step, 36 bytes, stored in the file as it lies here (little-endian).
struct MovieCommand
{
    int32_t command = 0;       // 1..19, as the menu
    CVector position;          // New Actor, New Vehicle, the Goto target, the camera's position
    CVector cameraOffset;      // Position Camera: from the camera to what it looks at
    int16_t actor = -1;        // actor slot, -1 none
    int16_t secondActor = -1;  // Kill, Flee
    int16_t vehicle = -1;      // vehicle slot
    int16_t model = 0;         // New Actor, New Vehicle: the model; Give Weapon: the weapon
};
static_assert(sizeof(MovieCommand) == 36, "a movie command is 36 bytes");

class CMovieEditor
{
public:
    static constexpr int32_t kMaxActors = 5;
    static constexpr int32_t kMaxVehicles = 5;
    static constexpr int32_t kMaxCommands = 20;
    static constexpr int32_t kNumMenuCommands = 23;
    static constexpr int32_t kFileSize = kMaxCommands * 36 + 2;  // 722
    static constexpr const char* kFileName = "movie.dat";         // in the folder "DATA"
    static constexpr int32_t kPlaybackRounds = 1000;               // Give Weapon's ammunition in playback
    static constexpr float kGotoReach = 5.0f;                      // Goto (wait) ends within this
    static const char* const kCommandNames[kNumMenuCommands + 1];  // 0 "do-nothing" .. 23 "END"

    enum : int32_t
    {
        NEW_ACTOR = 1,
        MOVE_ACTOR,
        SELECT_ACTOR,
        DELETE_ACTOR,
        NEW_VEHICLE,
        MOVE_VEHICLE,
        SELECT_VEHICLE,
        DELETE_VEHICLE,
        GIVE_WEAPON,
        GOTO,
        GOTO_WAIT,
        GET_IN_CAR,
        GET_OUT_CAR,
        KILL,
        FLEE,
        WAIT,
        POSITION_CAMERA,
        SET_CAMERA_TARGET,
        SELECT_CAMERA_MODE,
        SAVE_MOVIE,
        LOAD_MOVIE,
        PLAY_MOVIE,
        END,
    };

    // The state, as the editor keeps it.
    static bool active;
    static bool editing;          // edit mode; false: playback
    static int16_t command;       // the menu's current command, 1..23 (0 none)
    static bool commandRunning;   // the command was started and waits for its confirm or cancel
    static CPed* actors[kMaxActors];            // watched: one deleted elsewhere empties its slot
    static int16_t actorCount;
    static CVehicle* vehicles[kMaxVehicles];    // watched
    static int16_t vehicleCount;
    static int16_t selectedActor;
    static int16_t secondActor;
    static int16_t selectedVehicle;
    static int32_t currentPedModel;
    static int32_t currentVehicleModel;
    static int16_t weapon;  // 1..11
    static CVector cursor;
    static CVector gotoTarget;
    static MovieCommand movie[kMaxCommands];
    static int16_t movieCount;
    static int16_t playbackIndex;

    // Inactive, edit mode, command 1, ped model 7, vehicle model 101, no selections, empty slots,
    // the cursor at the player; level load.
    static void Init();
    // Init's state without the world: nothing of the editor's is left.
    static void Shutdown();
    // Once a frame while active: the editor in edit mode, the recorded scene in playback.
    static void Process();
    // The command menu in edit mode; the 2D pass.
    static void Draw();
    // Active, edit mode, command 1, every actor and vehicle deleted, every record reset.
    static void ResetMovie();
    // ResetMovie keeping the records: before a playback.
    static void ResetScene();
    // "DATA\movie.dat", written whole to a temporary file first, then put in place. The game
    // folder is current again afterwards and the playback index 0.
    static bool SaveMovie();
    // ResetMovie, then the records of "DATA\movie.dat"; a missing or refused file leaves them
    // reset (traced). The game folder is current again afterwards and the playback index 0.
    static bool LoadMovie();
    // The records and count of a movie file in the current folder, read in binary. False (and
    // `records` and `count` untouched) for a missing file, one under 722 bytes, a count outside
    // 0..20 or a slot field outside -1..4; each refusal is traced.
    static bool ReadMovieFile(const char* path, MovieCommand* records, int16_t& count);
    // The next model id after `from` in the direction (+1 or -1) that is a ped model (forVehicle
    // false) or a vehicle model of a car or a boat (true); at ids 0 and 5499 the direction turns.
    // `from` when there is none.
    static int32_t NextModel(int32_t from, int32_t step, bool forVehicle);

private:
    static void EditStep();
    static void RunCommand();
    static void PlaybackStep();
    static void EndCommand();
    static bool GoesOn(bool cancelled);
};
