// CChaseRecording: the recorded car chases of the scripted missions. Up to 20 chase cars are
// posed every frame from paths recorded earlier ("data\paths\chase<slot>.dat"), 15 frames to a
// second of chase time, each pose blended between two recorded frames, until 80 s of chase time
// have passed; the cars then rest on their last frame until the scene is cleaned up.
#pragma once

#include <cstdint>

class CVehicle;

class CChaseRecording
{
public:
    static constexpr int32_t kNumSlots = 20;
    static constexpr int32_t kFramesInFile = 2400;       // records of a path file; every second one is used
    static constexpr int32_t kFramesInBlock = 1200;      // the frames kept of a path file
    static constexpr int32_t kFrameSize = 28;            // bytes of a record, in the file and in a block
    static constexpr int32_t kBlockSize = kFramesInBlock * kFrameSize;  // 33600
    // The bytes a path file needs for its used records: the record after the last one used is
    // skipped and need not be there.
    static constexpr int32_t kNeededFileSize = (2 * kFramesInBlock - 1) * kFrameSize;  // 67172
    static constexpr float kFramesPerSecond = 15.0f;
    static constexpr float kPlaybackSeconds = 80.0f;     // chase time after which the cars rest
    static constexpr float kJumpDistance = 15.0f;        // a move longer than this between poses is a jump
    static constexpr float kHealthFloor = 500.0f;        // health of a posed car never drops below it

    // States.
    static constexpr uint8_t kOff = 0;
    static constexpr uint8_t kStarting = 2;  // playback begins with the next frame
    static constexpr uint8_t kPlaying = 3;

    static uint8_t state;                     // kOff, kStarting or kPlaying; the timer reads it
    static CVehicle* cars[kNumSlots];         // the chase cars, watched; null for an empty slot
    static uint8_t* paths[kNumSlots];         // each slot's path block (kBlockSize bytes), or null
    static float chaseTime;                   // seconds of playback, counted in unclipped steps
    static float speed;                       // the speed the scene was started with; kept, not used

    // One decoded frame of a path block.
    struct Frame
    {
        float velocity[3];  // move speed, units per step unit
        float right[3];     // the car's axes
        float forward[3];
        float steer;        // steering angle, radians
        float gas;          // throttle, -1..1
        float brake;        // 0..1
        bool handbrake;
        float position[3];
    };

    // ---- lifetime -------------------------------------------------------------------------------
    // State off, every slot empty, every path block freed; level load. Cars still in the world
    // stay there as ordinary mission cars.
    static void Init();
    // Init's state: nothing held, as the program starts.
    static void Shutdown();

    // ---- the scene (the script's commands) ----------------------------------------------------
    // Makes the chase cars of the scene's table, keeps the chase roads' collision, reads each
    // car's path file and starts the playback with the next frame. A scene already running is
    // cleaned up first. A car whose model cannot be loaded is not made; a car without a path
    // file, or whose file is short or holds a position that is not a number, has no path (traced)
    // and stands where it was made.
    static void StartChaseScene(float startSpeed);
    // The cars of the scene's table, in its order.
    static void SetUpChaseCars();
    // The road models' collision stays loaded while the collision of every other level goes:
    // the 16 named roads are put into the shared level, the other levels' collision is freed,
    // then they go back to level 2. Names no model has are passed over.
    static void KeepChaseRoadCollision();
    // Only while a scene runs: state off, every chase car removed and deleted, every path block
    // freed.
    static void CleanUpChaseScene();
    // Every slot's car out of the world and deleted, its slot emptied.
    static void RemoveAllChaseCars();
    // The same for slot n; nothing for an empty slot or one outside 0..19.
    static void RemoveChaseCar(int32_t n);
    // Empties slot n and hands its car back as an ordinary car (status 3, driven by its AI with
    // full physics); null for an empty slot or one outside 0..19. Its path block stays until the
    // scene is cleaned up.
    static CVehicle* ReleaseChaseCar(int32_t n);
    // A car of the model (requested and loaded at once) at the point, turned to the heading
    // (degrees), in the colours, stored in `slot` as a watched reference; status 1 (played back).
    // Nothing is made, and the slot is left as it was, when the model cannot be loaded or the
    // vehicle pool is full (traced).
    static void CreateChaseCar(int32_t model, float x, float y, float z, float heading, CVehicle*& slot,
                               uint8_t colour1, uint8_t colour2);

    // ---- playback -----------------------------------------------------------------------------
    // Poses the car by the frame: its axes and position, move speed (turn speed 0), steering and
    // pedals; a car that jumped more than 15 gets new colours (slot 14's car 58 and 1, any other
    // its model's next pair); health at least 500. With `stop`, the car stands: no pedals, no
    // move speed, handbrake off.
    static void ApplyChaseFrame(CVehicle* car, const Frame& frame, bool stop);
    // Frame `index` (0..1199) of a path block.
    static Frame DecodeFrame(const uint8_t* block, int32_t index);
    // Per frame, from the world update: the starting scene begins to play; a playing one moves
    // its chase time on by the unclipped step and poses each car that has a path.
    static void PlaybackUpdate();
    // Per frame while the scene plays: each chase car's own step (in the world's cutscene mode,
    // where the world steps nothing else).
    static void DriveRecordedCars();
    // Per-frame step while a chase is recorded: nothing records chases, so it does nothing.
    static void RecordUpdate();

private:
    // Reads slot n's path file from the current folder into a new block; null without a usable
    // file.
    static uint8_t* ReadPath(int32_t n);
    static void FreePaths();
    // Removes and deletes the car of a slot and empties it; nothing for an empty slot.
    static void DeleteCar(CVehicle*& slot);
};
