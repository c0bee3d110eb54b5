// CPedStats: the personality records of the peds ("PEDSTATS.DAT"): fear, temper, fighting
// strengths and behaviour bits. Every ped model names its record, and the ped keeps a pointer to
// it. Until the file is read every record keeps its defaults.
#pragma once

#include <cstdint>

class CPedStats
{
public:
    static constexpr int32_t kNumPedStats = 35;
    static constexpr int32_t kNoPedStats = 35;  // FindByName: no record of that name
    static constexpr int32_t kNameSize = 24;

    // Bits of behaviourFlags.
    static constexpr uint16_t kObjectiveDistances = 0x04;
    static constexpr uint16_t kEvades = 0x10;
    static constexpr uint16_t kFelledByBlow = 0x20;
    static constexpr uint16_t kFistFightAttack = 0x40;
    static constexpr uint16_t kReactsToAim = 0x80;

    int32_t index = 0;  // the record's own index
    char name[kNameSize] = "";
    float firstValue = 20.0f;         // kept; no logic reads it
    float headingChangeRate = 15.0f;  // copied into a ped when its model is set
    uint8_t fear = 50;
    uint8_t temper = 50;
    uint8_t thirdValue = 50;  // weighed against fear by the civilians' reactions
    uint8_t attractiveness = 50;
    float attackStrength = 1.0f;
    float defendStrength = 1.0f;
    uint16_t behaviourFlags = 0;

    // Gives every record its defaults; core set-up.
    static void Initialise();
    // The same; core shutdown.
    static void Shutdown();

    // The index of the entry named exactly `name`; kNoPedStats when none is.
    static int32_t FindByName(const char* name);
    // Record `index`, or null outside 0..34.
    static CPedStats* GetPedStats(int32_t index);
};
