// CReplay: the replay recorder and player. Every frame the recorder writes a compact record of the
// camera, the clock, the weather, the game time, every vehicle and ped with a render object and
// the live bullet traces into a ring of 8 fixed buffers. F1 plays the ring back (the live world set
// aside while it plays), F2 writes it to "replay.rep" in the user files folder and F3 reads that
// file back and plays it. All its state is static.
//
// A buffer is a run of packets, each starting with its type byte and padded to its fixed size;
// frames end with an end-of-frame packet, and the byte after the last frame is 0. Every reader of
// the buffers walks them through CheckPacket, which refuses a packet that would read outside its
// buffer or name a slot, model, trace or clip that does not exist; a buffer is cut at the last
// whole frame before such a packet.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CPed;
class CVehicle;
class CCar;

// The packet types.
enum ReplayPacketType : uint8_t
{
    REPLAYPACKET_END = 0,          // end of buffer: only its type byte is written
    REPLAYPACKET_VEHICLE = 1,
    REPLAYPACKET_PED_HEADER = 2,   // a ped's first mention in a buffer
    REPLAYPACKET_PED_UPDATE = 3,
    REPLAYPACKET_GENERAL = 4,      // camera and focus
    REPLAYPACKET_CLOCK = 5,
    REPLAYPACKET_WEATHER = 6,
    REPLAYPACKET_ENDOFFRAME = 7,
    REPLAYPACKET_TIMER = 8,
    REPLAYPACKET_BULLET_TRACES = 9,
    REPLAYPACKET_NUM_TYPES = 10,
};

// The clips of a ped set aside for a playback, kept while its render object is gone: its first
// three whole-body and first six partial clips in the clump's order. A missing clip is id 173,
// time 0, speed 85, callback 0 and flags 0. Time, speed and blend are stored x 63.75 (0..4 s),
// x 85 (0..3) and x 127.5 (0..2); the callback is the handler's number in ClipCallbackTable, with
// bit 7 for a handler called at the clip's end (a handler called at its deletion is the plain
// number; a handler without a number is 0).
struct PedClipState
{
    static constexpr int32_t kWholeClips = 3;
    static constexpr int32_t kPartialClips = 6;
    static constexpr uint8_t kNoClip = 173;
    static constexpr uint8_t kAtTheEnd = 0x80;

    uint8_t ids[kWholeClips];
    uint8_t times[kWholeClips];
    uint8_t speeds[kWholeClips];
    uint8_t blends[kWholeClips];
    uint8_t callbacks[kWholeClips];
    uint8_t unused;
    uint16_t flags[kWholeClips];
    uint8_t partialIds[kPartialClips];
    uint8_t partialTimes[kPartialClips];
    uint8_t partialSpeeds[kPartialClips];
    uint8_t partialBlends[kPartialClips];
    uint8_t partialCallbacks[kPartialClips];
    uint16_t partialFlags[kPartialClips];
};
static_assert(sizeof(PedClipState) == 64, "a ped's clips are kept in 64 bytes");

class CReplay
{
public:
    static constexpr int32_t kNumBuffers = 8;
    static constexpr uint32_t kBufferSize = 100000;
    // A buffer is closed after a frame that ends past this offset.
    static constexpr uint32_t kCloseOffset = 97000;
    // The most a frame can take with full pools (110 vehicles, 140 peds each announced, 16 traces),
    // with the end-of-buffer marker after it: a buffer with less room left is closed before the
    // frame.
    static constexpr uint32_t kMaxFrameSize = 88 + 4 + 8 + 8 + 110 * 48 + 140 * (8 + 40) + 16 * 28 + 4 + 4;
    static constexpr int32_t kMaxVehicleSlots = 110;
    static constexpr int32_t kMaxPedSlots = 140;
    static constexpr int32_t kNumBulletTraces = 16;
    // Vehicles of these models are never recorded.
    static constexpr int16_t kUnrecordedModelA = 140;
    static constexpr int16_t kUnrecordedModelB = 124;
    // Move speed is kept as clamp(v, -4, 4) x 31.75 in a signed byte.
    static constexpr float kMoveSpeedScale = 31.75f;
    static constexpr int32_t kFileMagicSize = 8;
    static constexpr const char* kFileMagic = "krv3_7f";
    static constexpr const char* kFileName = "replay.rep";

    enum : uint8_t
    {
        MODE_RECORD = 0,
        MODE_PLAYBACK = 1,
    };
    // BufferStatus values.
    enum : uint8_t
    {
        REPLAYBUFFER_UNUSED = 0,
        REPLAYBUFFER_PLAYBACK = 1,  // full: holds older frames
        REPLAYBUFFER_RECORD = 2,    // the one being written
    };

    // ---- state of the recorder ------------------------------------------------------------------
    static uint8_t Buffers[kNumBuffers * kBufferSize];  // buffer i starts at i x kBufferSize
    static uint8_t BufferStatus[kNumBuffers];
    static uint8_t Mode;            // MODE_RECORD or MODE_PLAYBACK
    static uint8_t RecordBuffer;    // the buffer being written
    static uint32_t RecordOffset;   // write offset in it
    static uint8_t ReplaysEnabled;  // 1 after Init; lets the replay keys work (recording goes on)
    static uint8_t PlaybackBuffer;  // the position of the next frame to play
    static uint32_t PlaybackOffset;
    static uint8_t PlayingFromFile; // the running playback came from "replay.rep"

    // ---- state of the player --------------------------------------------------------------------
    static uint8_t ReplayCameraMode;  // 0 recorded camera, 1 top-down, 2 fixed point
    static CVector ReplayCameraPoint;
    static CVector FocusPoint;         // the recorded player coordinates of the frame shown
    static uint8_t RemoteControlRecorded;
    static uint8_t ReloadSceneOnFinish;
    static CVector SceneCentre;        // the camera position when playback started
    static int32_t SavedRadioStation;
    static int32_t LookAroundFrames;   // frames left of mouse control of the view; 0 idle
    static float LookAroundHeading;    // kept from one playback to the next
    static float LookAroundPitch;
    static float LookAroundDistance;

    // ---- lifetime -------------------------------------------------------------------------------
    // An empty ring recording into buffer 0, the keys enabled, no playback; level load and the end
    // of a playback from file.
    static void Init();
    // Ends a playback (the world put back) and leaves the state as the program starts with it.
    static void Shutdown();
    // Unless a replay plays back: the ring emptied, recording into buffer 0, every ped announced
    // again.
    static void EmptyReplayBuffer();
    static void EnableReplays() { ReplaysEnabled = 1; }
    static void DisableReplays() { ReplaysEnabled = 0; }

    // ---- the frame ------------------------------------------------------------------------------
    // Records or plays one frame (nothing during a cutscene or a pause), then the replay keys.
    static void Update();
    // Appends one frame at RecordOffset; closes the buffer before a frame that might not fit and
    // after one that ends past kCloseOffset. Allocates nothing.
    static void RecordThisFrame();
    // Clears every ped's announcement, so the next buffer announces each ped again.
    static void MarkEverythingAsNew();
    // The bytes of a packet of the type; 0 for an unknown type.
    static uint32_t PacketSize(uint8_t type);
    // "REPLAY", blinking every 32 frames, while a replay plays back; 2D pass.
    static void Display();

    // ---- the replay file ------------------------------------------------------------------------
    // The magic and the buffers from the oldest to the current, to a temporary file renamed to
    // "replay.rep" once whole. False, with the old file kept, when anything fails.
    static bool SaveReplayToFile();
    // Reads "replay.rep" into the ring and plays it. A short last block is dropped (traced), each
    // buffer is cut at its last whole frame, and a file with no whole frame does not play (the
    // ring is then emptied). False when nothing plays.
    static bool LoadReplayFromFile();

    // ---- the packet walker ----------------------------------------------------------------------
    // Checks the packet at `offset` of buffer `index`: a known type that lies inside the buffer, and
    // slots, models, trace index and clips that exist. True with its type; false with the reason.
    static bool CheckPacket(int32_t index, uint32_t offset, uint8_t& type, const char*& fault);
    // Cuts buffer `index` after its last whole frame of good packets (a 0 written there); traces
    // the first bad packet. The number of whole frames it keeps.
    static int32_t CheckBuffer(int32_t index);

    // ---- playback -------------------------------------------------------------------------------
    // Starts playing the ring from its oldest frame (ignored unless recording): the buffers cut
    // at their last whole frame, the live world set aside, the models streamed, the scene moved
    // to the first recorded focus unless `keepScene`. Camera mode 0 the recorded camera, 1 top-down
    // over the focus, 2 from (x, y, z) at the focus.
    static void TriggerPlayback(uint8_t cameraMode, float x, float y, float z, bool keepScene);
    // One frame and the look-around view; the end of the newest buffer ends the playback.
    static void PlayBackThisFrame();
    // Plays one frame from the position (buffer, offset), which it advances; true when playback
    // ended. Every blended value becomes (1 - f) x its current value + f x the recorded one.
    static bool PlayFrame(uint8_t& buffer, uint32_t& offset, float f, uint32_t* gameTime);
    // Ends a playback (ignored unless playing): the played-back entities deleted, the game state
    // put back, the scene reloaded where the playback moved it; a playback from file empties the
    // ring.
    static void FinishPlayback();
    // The live vehicles and peds out of the world and set aside with their pools' storage, each
    // letting go of its render object and audio entity (a ped's clips kept as its PedClipState);
    // the camera, the radar blips, the timer, clock and weather kept. RestoreGameState puts all of
    // it back: the records into their pools and the world, their models loaded, render objects
    // and clips rebuilt, damage looks set again, new audio entities; it frees what the store took.
    static void StoreGameState();
    static void RestoreGameState();
    // Every vehicle, then every ped, of the pools removed from the world and deleted, highest
    // slot first. During a playback these are the played-back ones.
    static void EmptyPedsAndVehiclePools();
    // The models of every vehicle and new-ped packet in the buffers in use, loaded at once.
    static void StreamAllNecessaryModels();
    // The player coordinates of the first general packet of the buffers in use (index order), or
    // the origin.
    static void FindFirstFocusPoint(CVector& point);
    // False while a playback holds the camera.
    static bool ShouldStandardCameraBeProcessed();
    // At each played frame's end: the top-down or fixed-point camera (modes 1, 2), the game
    // position and the frustum.
    static void ProcessReplayCamera();
    // Mouse movement steers an orbit around the focus for 60 frames (both buttons held change its
    // distance); the orbit stops short of buildings.
    static void ProcessLookAroundCamera();
    // The car's panel word made `word`, nibble by nibble, each changed panel's look updated.
    static void ApplyPanelDamage(uint32_t word, CCar* car, bool noFlyingParts);
    // A ped's clips as kept while it is set aside, and blended in again from what was kept (the
    // handlers from ClipCallbackTable with the ped as their data).
    static void StorePedClips(const CPed* ped, PedClipState& state);
    static void RestorePedClips(CPed* ped, const PedClipState& state);

private:
    static uint8_t* Buffer(int32_t index) { return Buffers + static_cast<uint32_t>(index) * kBufferSize; }
    static void CloseRecordBuffer();
    static void ProcessPedUpdate(CPed* ped, float f, const uint8_t* packet);
    static void ProcessVehicleUpdate(CVehicle* vehicle, float f, const uint8_t* packet);
    static void RetrievePedClips(CPed* ped, const uint8_t* packet);
};
