// CCar: the automobile (vehicle kind 0).
#pragma once

#include <cstdint>

#include "vehicles/DamageState.h"
#include "vehicles/Vehicle.h"

class CCar : public CVehicle
{
public:
    static constexpr int kWheels = 4;

    CDamageState m_damageState;
    // How far along its suspension line each wheel touches: 0 at the top, 1.0 fully out (no
    // contact).
    float m_afSuspensionRatio[kWheels] = {1.0f, 1.0f, 1.0f, 1.0f};
    // How far the front windows are open for the driver's drive-by, 0 closed .. 1 open; a side
    // the driver does not look to closes again.
    float m_fWindowOpenLeft = 0.0f;
    float m_fWindowOpenRight = 0.0f;
    // 0 none, 1 timed bomb fitted, 2 ignition bomb fitted, 3 set off by its owner, 4 timed bomb
    // running, 5 ignition bomb armed.
    uint8_t m_nBombType = 0;
    CEntity* m_pBombOwner = nullptr;  // who fitted the bomb; blamed when it goes off
    float m_fBurnTimer = 0.0f;        // ms the car has been burning
    CEntity* m_pFireCulprit = nullptr;  // who is blamed for the car's damage and fire (watched)
    bool m_bGarageFlag5 = false;        // the respray keeps the car's colours

    // A car of the model: its handling record, vehicle kind car.
    CCar(int32_t modelIndex, uint8_t creationType);

    // Out of the world, level and facing north at the point, at rest with its wheels let down,
    // back into the world.
    void MoveTo(float x, float y, float z) override;

    // The damage record cleared (a respray); the burst tyres keep their grip.
    void Fix();

    // The cars whose wheels roll over the dead ped get a bump; car collisions are not built yet,
    // so no car is bumped.
    static void BumpCarsOverPed(CPed* ped);
};
