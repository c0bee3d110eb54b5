// CPedStats: the 35 personality records of the peds, read from "DATA\PEDSTATS.DAT": fear, temper,
// fighting strengths and behaviour bits. Every ped model names its record in the object-type
// file, and a ped keeps a pointer to it.
//
// "PEDSTATS.DAT" has a line per record, in record order: the name and nine values ("TOWNMALE 20.0
// 15.0 50 50 50 50 1.0 1.0 0").
#pragma once

#include <cstdint>

class CPedStats
{
public:
    static constexpr int32_t kNumPedStats = 35;
    static constexpr int32_t kNoPedStats = 35;  // FindByName: no record of that name
    static constexpr int32_t kNameSize = 24;    // a name of at most 23 characters

    // Bits of behaviourBits.
    static constexpr uint16_t kObjectiveDistances = 0x04;
    static constexpr uint16_t kEvades = 0x10;
    static constexpr uint16_t kFelledByBlow = 0x20;
    static constexpr uint16_t kFistFightAttack = 0x40;
    static constexpr uint16_t kReactsToAim = 0x80;

    int32_t index = 0;  // the record's own index: its place among the file's data lines
    char name[kNameSize] = "";
    float firstNumber = 20.0f;        // kept; no logic reads it
    float headingChangeRate = 15.0f;  // copied into a ped when its model is set
    uint8_t fear = 50;
    uint8_t temper = 50;
    uint8_t thirdByte = 50;  // weighed against fear by the civilians' reactions
    uint8_t attractiveness = 50;
    float attackStrength = 1.0f;
    float defendStrength = 1.0f;
    uint16_t behaviourBits = 0;

    // Traces "Initialising CPedStats...", gives every record its defaults, traces "Loading
    // pedstats data...", reads the file and traces "CPedStats ready"; the core set-up.
    static void Initialise();
    // Reads "DATA\PEDSTATS.DAT": its first 35 data lines fill records 0..34 in order, a line's
    // missing values keep their defaults, and a name is cut at 23 characters. Records the file
    // does not reach, and all of them when it is missing, are left as they are.
    static void LoadPedStats();
    // Traces "Shutting down CPedStats...", puts every record back to its defaults and traces
    // "CPedStats shut down"; the core shutdown.
    static void Shutdown();

    // The index of the first record whose name equals `name` exactly; kNoPedStats when none does.
    static int32_t FindByName(const char* name);
    // Record `index` 0..34; for any other index (kNoPedStats among them) a record of its own that
    // holds the defaults. Never null.
    static CPedStats* GetPedStats(int32_t index);

private:
    static CPedStats sPedStats[kNumPedStats];
    static CPedStats sDefaultRecord;
};
