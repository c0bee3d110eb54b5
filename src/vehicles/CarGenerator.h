// CCarGenerator: the generators that park cars at fixed places. So far the scripts make them and
// switch them; no generator places a car yet, and none is saved.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CCarGenerator
{
public:
    static constexpr int32_t kMaxGenerators = 160;
    static constexpr int32_t kUnlimited = -1;       // remaining: no end to the cars made
    static constexpr int32_t kLimitedCounts = 100;  // a switch count above this means no end

    int32_t model = -1;
    CVector position;  // a z of -100 or less asks for the ground height instead
    float heading = 0.0f;  // degrees
    int16_t colour1 = -1;  // -1 keeps the colours the vehicle chose
    int16_t colour2 = -1;
    uint8_t spareByte = 0;    // given by the script, kept, not used
    uint8_t alarmChance = 0;  // per cent
    uint8_t lockChance = 0;   // per cent
    int16_t minDelay = 0;     // given by the script, kept, not used
    int16_t maxDelay = 0;
    uint32_t nextTime = 0;        // game ms before which it makes nothing
    int32_t vehicleHandle = -1;   // the last car made, -1 none
    int16_t remaining = 0;        // 0 off, -1 without end, 1..100 that many
    uint8_t playerTookIt = 0;
    CVector boxMin;  // the model's collision box
    CVector boxMax;
    float radius = 0.0f;  // the longer of boxMin and boxMax

    static CCarGenerator generators[kMaxGenerators];
    static int32_t numGenerators;  // records 0 .. numGenerators - 1, handed out in order
    static int32_t numActive;      // those switched on
    // Frames during which the generators near the player make their cars at once; random traffic
    // starts it at 20 once it has filled the streets at the start of a game.
    static int32_t forcedCountdown;

    // Clears every generator record and the counters (the forced countdown 0); level load and
    // re-initialise.
    static void InitAll();
    // The same, as the program ends.
    static void ShutdownAll();
    // Runs a quarter of the generator records; per frame. No generator places a car yet.
    static void ProcessAll();
    // The save block: none of its state is kept yet, so it writes no bytes, and a block with
    // bytes in it is refused (traced).
    static bool SaveAll(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool LoadAll(const uint8_t* buffer, uint32_t length);

    // The next record set up with the values, switched off: its number, or -1 (traced) with all
    // 160 in use or for a model that is no vehicle.
    static int32_t CreateCarGenerator(float x, float y, float z, float heading, int32_t model, int32_t colour1,
                                      int32_t colour2, int32_t spare, int32_t alarmChance, int32_t lockChance,
                                      int32_t minDelay, int32_t maxDelay);
    // The scripts' switch: 0 off; 1..100 on for that many cars; above 100 on without end. A number
    // that names no generator is refused (traced).
    static void SwitchCarGenerator(int32_t index, int32_t count);

    void Setup(float x, float y, float z, float heading, int32_t model, int32_t colour1, int32_t colour2,
               int32_t spare, int32_t alarmChance, int32_t lockChance, int32_t minDelay, int32_t maxDelay);
    void SwitchOn();
    void SwitchOff();
};
