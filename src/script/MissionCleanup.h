// What a mission holds on to: the cleanup list of the peds, vehicles and objects it created (all
// handed back to the random world when it ends, with the settings missions change put back), and
// the two car watches missions use, the flipped-car watch (read by the death-and-arrest check) and
// the stuck-car watch. The operations that hand one entity back, clear the place where a mission
// entity is put and test whether a subject has stopped are CTheScripts' (TheScripts.h), kept here.
#pragma once

#include <cstdint>

// Kinds of a cleanup entry.
enum : uint8_t
{
    CLEANUP_FREE = 0,
    CLEANUP_VEHICLE = 1,
    CLEANUP_PED = 2,
    CLEANUP_OBJECT = 3,
};

struct CMissionCleanupEntry
{
    uint8_t kind = CLEANUP_FREE;
    int32_t handle = 0;
};

class CMissionCleanupList
{
public:
    static constexpr int kNumEntries = 50;

    static CMissionCleanupEntry entries[kNumEntries];
    static uint8_t count;

    // Every entry free.
    static void Init();
    // Every entry free, as the program starts (Init's state).
    static void Shutdown();
    // Into the first free entry; a full list refuses it (traced).
    static void AddToCleanupList(int32_t handle, uint8_t kind);
    // Every entry of that handle and kind freed.
    static void Remove(int32_t handle, uint8_t kind);
    // The mission's end: the settings missions change back to the game's own, then every entry
    // whose handle still names its ped, vehicle or object hands it back to the random world
    // (CTheScripts::Mark...NoLongerNeeded) and is freed, the others freed as they are.
    static void Process();
};

struct CFlippedCar
{
    int32_t handle = -1;  // the vehicle's pool handle; -1 free
    int32_t flippedMs = 0;
};

class CFlippedCarWatch
{
public:
    static constexpr int kNumEntries = 6;
    static constexpr int32_t kFlippedAfterMs = 1000;

    static CFlippedCar entries[kNumEntries];

    static void Init();
    // Every entry free, as the program starts (Init's state).
    static void Shutdown();
    // Into the first free entry with no time flipped; a full watch refuses it (traced).
    static void Add(int32_t handle);
    static void Remove(int32_t handle);
    // The handle's entry has been on its roof for more than a second.
    static bool IsFlipped(int32_t handle);
    // Any watched vehicle has.
    static bool AnyFlipped();
    // Once per scripts' pass: entries of vehicles that are gone are freed; a vehicle on its roof
    // (its up axis's z at most -0.97) and at rest (moving below 0.01, turning below 0.02) counts
    // the frame's milliseconds, any other starts again from 0.
    static void Process(int32_t frameMs);
};

struct CStuckCar
{
    int32_t handle = -1;
    float x = -5000.0f;
    float y = -5000.0f;
    float z = -5000.0f;
    int32_t lastCheck = -1;  // game time (ms)
    float distance = 0.0f;
    int32_t interval = 0;    // ms between checks
    uint8_t stuck = 0;
};

class CStuckCarWatch
{
public:
    static constexpr int kNumEntries = 6;

    static CStuckCar entries[kNumEntries];

    static void Init();
    // Every entry free, as the program starts (Init's state).
    static void Shutdown();
    // For an existing vehicle, into the first free record from its position now; a full watch
    // refuses it (traced).
    static void Add(int32_t handle, float distance, int32_t interval);
    static void Remove(int32_t handle);
    // The stuck flag of the handle's first record; false when it has none.
    static bool IsStuck(int32_t handle);
    // Once per scripts' pass: each record whose interval has passed since its last check is stuck
    // when its vehicle moved less than its distance since then; a record whose vehicle is gone
    // is freed.
    static void Process();
};
