// CGangs: the nine gangs: their vehicles, weapons and peds.
#pragma once

#include <cstdint>

// One gang's record; gang g (0..8) belongs to ped type 7 + g, and its two ped models are the
// fixed ids 10 + 2g and 11 + 2g.
struct CGangInfo
{
    int32_t vehicleModel = 121;  // model id of the gang's car; -1 none
    // -1 either of the gang's two ped models at random, 0 the first, any other value the second.
    int8_t pedModelOverride = -1;
    uint8_t spareByte = 0;  // not interpreted; kept in saves
    int16_t spareHalf = 0;
    int32_t weapon1 = 0;  // the weapons (eWeaponType) of the gang's members
    int32_t weapon2 = 0;
};

class CGangs
{
public:
    static constexpr int32_t kNumGangs = 9;

    static CGangInfo gangs[kNumGangs];

    // Gives every gang its default vehicle model (the last two none); level load and
    // re-initialise.
    static void Initialise();
    // Every gang back to the record the program starts with.
    static void Shutdown();
    // The gang's vehicle model; -1 for a gang outside 0..8, and for a record whose model is no
    // vehicle's (a script's or a saved game's), so that nothing builds a car of it.
    static int32_t GetVehicleModel(int32_t gang);
    // The scripts' setters: the gang's car model (one that is neither -1 nor a vehicle's is kept
    // and traced), its members' two weapons (kept as given: the weapon slots refuse a type that
    // has none), and which of its two ped models it makes (-1 either, 0 the first, any other
    // value the second; the record keeps the value's low byte). A gang outside 0..8 changes nothing (traced).
    static void SetVehicleModel(int32_t gang, int32_t model);
    static void SetWeapons(int32_t gang, int32_t weapon1, int32_t weapon2);
    static void SetPedModelOverride(int32_t gang, int32_t which);
    // The gang's override; -1 for a gang outside 0..8 (traced).
    static int8_t GetPedModelOverride(int32_t gang);

    // The "GNG" save block: the tag, the length after it and the nine records (152 bytes).
    static constexpr uint32_t kSaveBlockSize = 152;
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // Initialise, then the nine records back field by field; a block shorter than the nine is
    // refused (traced) and changes nothing. The tag and the length word are not read; a record's
    // car model that is no vehicle's is traced as the setter traces it.
    static bool Load(const uint8_t* buffer, uint32_t length);
};
