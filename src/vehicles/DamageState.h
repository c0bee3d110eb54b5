// CDamageState: a car's damage bookkeeping. The engine status, four wheels, six doors (bonnet,
// boot and the four side doors), and the lights and panels packed into bit fields; and the rule
// that turns a collision impulse on a numbered damage component into one step of damage on the
// right part.
#pragma once

#include <cstdint>

// Groups of the damage components.
enum : int32_t
{
    DAMAGE_GROUP_PANELS = 0,
    DAMAGE_GROUP_WHEELS = 1,
    DAMAGE_GROUP_DOORS = 2,
    DAMAGE_GROUP_BONNET = 3,
    DAMAGE_GROUP_BOOT = 4,
    DAMAGE_GROUP_LIGHTS = 5,  // a light, then its panel
    DAMAGE_GROUP_BODY = 6,
};

class CDamageState
{
public:
    static constexpr int32_t kNumWheels = 4;
    static constexpr int32_t kNumDoors = 6;        // 0 bonnet, 1 boot, 2..5 the side doors
    static constexpr int32_t kNumLights = 16;      // 2 bits each
    static constexpr int32_t kNumPanels = 8;       // 4 bits each
    static constexpr int32_t kLastComponent = 18;  // a higher component is outside the record
    static constexpr int32_t kNoIndex = 254;       // the index of a component without a group
    static constexpr uint8_t kMaxEngineStatus = 250;
    static constexpr float kBurstTyreGrip = 0.75f;  // what a new car's burst tyres grip with

    float m_fBurstTyreGrip = 0.0f;            // a burst wheel's adhesion is multiplied by it
    uint8_t m_nEngineStatus = 0;              // 0 intact .. 250
    uint8_t m_aWheelStatus[kNumWheels] = {};  // 0 intact, 1 burst, 2 gone
    uint8_t m_aDoorStatus[kNumDoors] = {};    // 0 closed and intact, 1 damaged, 2 open, 3 gone
    uint32_t m_nLightStatus = 0;              // light i in bits 2i, 2i + 1: 0 intact, 1 broken
    uint32_t m_nPanelStatus = 0;              // panel i in bits 4i .. 4i + 3: 0 intact .. 3 most damaged

    // Every field 0, the burst-tyre grip included.
    void Reset();

    // ---- the parts --------------------------------------------------------------------------------
    // A wheel, door, light or panel outside its range reads 0 and is never written.
    uint32_t GetEngineStatus() const { return m_nEngineStatus; }
    // Above 250 is stored as 250.
    void SetEngineStatus(uint32_t status);
    uint8_t GetWheelStatus(int32_t wheel) const;
    void SetWheelStatus(int32_t wheel, uint8_t status);
    uint8_t GetDoorStatus(int32_t door) const;
    void SetDoorStatus(int32_t door, uint8_t status);
    // The light's 2-bit field; the value is kept to its two bits, the neighbours untouched.
    uint32_t GetLightStatus(int32_t light) const;
    void SetLightStatus(int32_t light, uint32_t status);
    // The panel's 4-bit field, likewise.
    uint32_t GetPanelStatus(int32_t panel) const;
    void SetPanelStatus(int32_t panel, uint32_t status);

    // ---- damage steps -----------------------------------------------------------------------------
    // 32 to 63 more (random); a step never pushes the engine past 224 by itself. True.
    bool ProgressEngineDamage();
    // One status further; false when the part is already at its last (wheel 2, door 3, panel 3)
    // or outside its range.
    bool ProgressWheelDamage(int32_t wheel);
    bool ProgressDoorDamage(int32_t door);
    bool ProgressPanelDamage(int32_t panel);

    // The group and the index within it of a damage component (0..18); false, with the index 254
    // and the group untouched, for one below 0 or above 18.
    static bool GetComponentGroup(int32_t component, int32_t& group, int32_t& index);
    // One step of damage on the component from the impulse, scaled by its group's multiplier:
    // true when the scaled impulse is above 150 (also when the part was already at its last
    // status). The third value (the car's collision damage multiplier) is not read.
    bool ApplyDamageToComponent(int32_t component, float impulse, float unused);
    // A car that has just blown up: wheel 0 gone, every door gone, lights and panels cleared,
    // the engine at 250; the other wheels keep their status.
    void SetBlownUpDamage();
};
