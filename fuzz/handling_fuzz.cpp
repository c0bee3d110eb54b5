// The handling file "DATA\HANDLING.CFG", read as the core set-up reads it; then every record's
// gearbox is driven through its gears at speeds across its range, and every identifier is looked
// up, as the vehicles and the object-type reader use them.
#include "FuzzFolder.h"
#include "vehicles/HandlingTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/HANDLING.CFG", data, size);
    CHandlingTable::Init();
    volatile float sum = 0.0f;
    for (int32_t i = 0; i < CHandlingTable::kNumHandlingEntries; i++) {
        CTransmission gearbox = CHandlingTable::GetEntry(i)->m_transmission;
        sum = sum + static_cast<float>(CHandlingTable::FindHandlingIndex(CHandlingTable::kIdentifiers[i]));
        for (float speed : {-0.3f, -0.005f, 0.0f, 0.1f, 0.5f, 1.0f, 2.0f, gearbox.m_fMaxVelocity}) {
            for (uint8_t gear : {uint8_t(0), uint8_t(1), uint8_t(5), uint8_t(6), uint8_t(255)}) {
                uint8_t current = gear;
                sum = sum + gearbox.CalculateDriveAcceleration(1.0f, current, speed, speed > 0.4f);
                sum = sum + gearbox.CalculateDriveAcceleration(-1.0f, current, speed, false);
                current = gear;
                gearbox.CalculateGearForSpeed(speed, current);
                sum = sum + static_cast<float>(current);
            }
        }
    }
    CHandlingTable::Shutdown();
    return 0;
}
