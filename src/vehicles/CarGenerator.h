// CCarGenerator: the generators that park cars and boats at fixed places the mission scripts
// give. A generator switched on places a vehicle of its model at its spot, facing its heading,
// when the player comes near and the spot is free; once the player drives off in one it waits a
// minute and until the player has left the area before it makes another. The records and
// counters go into the save file.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CCarGenerator
{
public:
    static constexpr int32_t kMaxGenerators = 160;
    static constexpr int32_t kUnlimited = -1;       // remaining: no end to the vehicles made
    static constexpr int32_t kLimitedCounts = 100;  // a switch count above this means no end
    static constexpr int32_t kMaxParkedVehicles = 10;
    static constexpr float kRange = 120.0f;  // x the camera's distance factor
    static constexpr float kUnseenRing = 20.0f;
    static constexpr uint32_t kTakenWait = 60000;  // ms after the player drove one off
    // The save block: its tag, 8 header bytes, the 12 bytes of counters and the records.
    static constexpr uint32_t kRecordSize = 72;
    static constexpr uint32_t kCountersSize = 12;
    static constexpr uint32_t kRecordsSize = kMaxGenerators * kRecordSize;
    static constexpr uint32_t kSaveBlockSize = 28 + kRecordsSize;  // 11548

    int32_t model = -1;
    CVector position;      // a z of -100 or less asks for the ground height instead
    float heading = 0.0f;  // degrees
    int16_t colour1 = -1;  // -1 keeps the colours the vehicle chose
    int16_t colour2 = -1;
    uint8_t spareByte = 0;    // given by the script, kept, not used
    uint8_t alarmChance = 0;  // per cent
    uint8_t lockChance = 0;   // per cent
    int16_t minDelay = 0;     // given by the script, kept, not used
    int16_t maxDelay = 0;
    uint32_t nextTime = 0;       // game ms before which it makes nothing
    int32_t vehicleHandle = -1;  // vehicle pool handle of the last vehicle made, -1 none
    int16_t remaining = 0;       // 0 off, -1 without end, 1..100 that many
    uint8_t playerTookIt = 0;    // 1 from the player driving one off until the player leaves the range
    CVector boxMin;              // the model's collision box
    CVector boxMax;
    float radius = 0.0f;  // the longer of boxMin and boxMax

    static CCarGenerator generators[kMaxGenerators];
    static int32_t numGenerators;  // records 0 .. numGenerators - 1, handed out in order
    static int32_t numActive;      // those switched on
    static uint8_t visitIndex;     // 0..3: the quarter of the records visited this frame
    // Frames during which the generators near the player make their vehicles at once; random
    // traffic starts it at 20 once it has filled the streets at the start of a game.
    static int32_t forcedCountdown;

    // Every record cleared, the counters, visit index and forced countdown 0; level load, new
    // game, before a load.
    static void InitAll();
    // The same, as the program ends.
    static void ShutdownAll();
    // Per frame, but not while the player rides a train or a cutscene runs: a quarter of the
    // records (visit index, + 4, ...), and the forced countdown down by one.
    static void ProcessAll();
    // The "CGN" block of 11548 bytes: the counters and all 160 records field by field.
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // Reads a block Save wrote. One of another length, tag or part sizes, or whose count passes
    // 160 or active count lies outside 0..count, is refused (traced) and nothing of it is kept.
    static bool Load(const uint8_t* buffer, uint32_t length);

    // The next record set up with the values, switched off: its number, or -1 (traced) with all
    // 160 in use or for a model that is neither a car nor a boat.
    static int32_t CreateCarGenerator(float x, float y, float z, float heading, int32_t model, int32_t colour1,
                                      int32_t colour2, int32_t spare, int32_t alarmChance, int32_t lockChance,
                                      int32_t minDelay, int32_t maxDelay);
    // The scripts' switch: 0 off; 1..100 on for that many vehicles; above 100 on without end. A
    // number that names no generator is refused (traced).
    static void SwitchCarGenerator(int32_t index, int32_t count);

    // Fills the record, switched off, due from the next ms, its box from the model's collision
    // model.
    void Setup(float x, float y, float z, float heading, int32_t model, int32_t colour1, int32_t colour2,
               int32_t spare, int32_t alarmChance, int32_t lockChance, int32_t minDelay, int32_t maxDelay);
    // On without end (due in 4 ms); the active count grows only when it was off.
    void SwitchOn();
    // Off; the active count falls only when it was on.
    void SwitchOff();
    // Due again 4 ms from now.
    void CalcNextGen();
    // One visit: a vehicle made when none stands, the generator is due, on and the player in
    // range; the last vehicle forgotten once it is gone, or once the player drives it (then a
    // minute's wait).
    void Process();
    // The player is far enough to miss the vehicle appearing yet near enough, and not moving
    // away (at once while the forced countdown runs); at the range or beyond the player's taking
    // is forgotten.
    bool IsPlayerInRange();
    // A vehicle or ped touches the sphere of the record's radius round its position.
    bool IsSpaceBlocked() const;
    // Makes the vehicle when the spot is free, fewer than 10 parked vehicles stand and the model
    // is loaded: a boat on the water, a car on the ground below the spot ("can't find ground z"
    // printed, and the try still counted, where there is none); alarm, locks and colours by the
    // record.
    void DoInternalProcessing();
};
