// CTransmission: the gearbox of a handling record. Up to five forward gears and the reverse gear,
// each with the speeds at which the box shifts, and the engine's pull and speed limits. Every
// vehicle of a model shares its record's gearbox; the current gear lives in the vehicle.
//
// Speeds are world units per fiftieth of a second along the vehicle's forward axis (below 0:
// backwards).
#pragma once

#include <cstdint>

// One row of the gear table.
struct CTransmissionGear
{
    float m_fMaxVelocity = 0.0f;        // the gear's highest speed
    float m_fShiftUpVelocity = 0.0f;    // above this speed the box shifts up
    float m_fShiftDownVelocity = 0.0f;  // below this speed the box shifts down
};

class CTransmission
{
public:
    static constexpr int32_t kMaxGears = 5;  // forward gears; row 0 of the table is reverse

    CTransmissionGear m_aGears[kMaxGears + 1];
    char m_nDriveType = 0;         // '4' every wheel driven, 'F' the front wheels, 'R' the rear
    char m_nSecondType = 0;        // the handling file's second gearbox character, kept only
    uint8_t m_nNumberOfGears = 0;  // forward gears, 1..5
    uint8_t m_nGearboxFlags = 0;   // bit 0: strong first gear; bit 1: strong low gears
    float m_fEngineAcceleration = 0.0f;
    float m_fMaxVelocity = 0.0f;  // highest forward speed
    float m_fTopSpeed = 0.0f;     // the drag-limited speed the AI drives by; the box ignores it
    float m_fMaxReverseVelocity = 0.0f;
    float m_fCurrentVelocity = 0.0f;  // the last speed either gear operation was given

    // Builds the table from the gear count, the maximum velocity and the reverse limit. A gear
    // count outside 1..5 is first clamped into it (traced), so no row past the sixth is written.
    void SetupGearRatios();

    // The drive acceleration of this frame for the throttle (-1..1) at the forward speed; the
    // gear (the vehicle's current gear) shifts as the speed crosses its limits, and the
    // operation starts again after each shift. A speed outside the reverse limit .. maximum
    // velocity gives 0 and no shift. Boost stretches every gear's speeds by 1.2. The gear is kept
    // in 0..number of gears.
    float CalculateDriveAcceleration(float throttle, uint8_t& gear, float speed, bool boost);

    // Shifts the gear at most one step for the speed, never below reverse nor past the top gear
    // (a speed above the maximum velocity would otherwise keep climbing).
    void CalculateGearForSpeed(float speed, uint8_t& gear);
};
